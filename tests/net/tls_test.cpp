// The native clients' TLS against a local server whose certificates are made here, at test time:
// a trusted chain and the right name open the link, every bad certificate is a clear error, and
// nothing falls back to plain text.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "http_test_server.h"
#include "net/io/http_client.h"
#include "net/io/socket.h"

namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// -- Certificates made with OpenSSL's API -------------------------------------------------------

struct KeyDel {
    // unique_ptr never calls this for null, and it lets the early returns of failing tests free
    // the OpenSSL objects.
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDel {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDel>;
using Cert = std::unique_ptr<X509, CertDel>;

// Owns a certificate with its private key. It can be moved but not copied, and a certificate being
// signed borrows its issuer by pointer only for the length of the issue() call.
struct Issued {
    Key key;
    Cert cert;
    std::string cert_pem() const {
        BIO* b = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(b, cert.get());
        char* data = nullptr;
        // The pointer leads into the BIO's own memory, so the text has to be copied out before
        // BIO_free.
        long n = BIO_get_mem_data(b, &data);
        std::string out(data, size_t(n));
        BIO_free(b);
        return out;
    }
    std::string key_pem() const {
        BIO* b = BIO_new(BIO_s_mem());
        // Without a cipher the key is written unencrypted, so the server can load it with no
        // password.
        PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        long n = BIO_get_mem_data(b, &data);
        std::string out(data, size_t(n));
        BIO_free(b);
        return out;
    }
};

// Returns void because ASSERT_NE can only be used in such a function; a failure therefore ends
// this call but not the caller.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer first, then the subject certificate; for a self-signed one both are the same object.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    ASSERT_NE(ext, nullptr) << value;
    // X509_add_ext stores a copy, so the extension made above is still ours to free. The -1
    // appends it.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `name` with the given alternative names, signed by `issuer` (itself when
// null), valid from `from_days` to `to_days` around now.
Issued issue(const char* name, const char* alt_names, const Issued* issuer, bool ca, long from_days = -1,
             long to_days = 30) {
    // Goes up with every certificate made in this process, so no two from the same issuer share a
    // serial number.
    static long serial = 1;
    Issued out;
    out.key.reset(EVP_EC_gen("P-256"));
    out.cert.reset(X509_new());
    X509* c = out.cert.get();
    // The field counts from zero: 2 means X.509 version 3, the one that has extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial++);
    // Offsets are in seconds from now, 86400 to a day. The defaults run from yesterday to 30 days
    // ahead; -30 and -1 give a certificate that ran out yesterday.
    X509_gmtime_adj(X509_getm_notBefore(c), from_days * 86400);
    X509_gmtime_adj(X509_getm_notAfter(c), to_days * 86400);
    X509_set_pubkey(c, out.key.get());
    X509_NAME* subject = X509_get_subject_name(c);
    // The subject must be filled in before the issuer name is set, because a self-signed
    // certificate copies its issuer name from its own subject.
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509* signer = issuer ? issuer->cert.get() : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    add_ext(c, signer, NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    // A certificate authority has to be allowed to sign certificates, or chains through it would
    // not verify.
    if (ca) add_ext(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    if (alt_names) add_ext(c, signer, NID_subject_alt_name, alt_names);
    // Comes last, because the signature covers everything set above; a later change would make it
    // invalid.
    X509_sign(c, issuer ? issuer->key.get() : out.key.get(), EVP_sha256());
    return out;
}

// -- A local TLS server: WebSocket echo, or one HTTP answer per connection ----------------------

class TlsServer {
public:
    // Decides what follows the TLS handshake: a WebSocket upgrade with an echo, or a plain HTTP
    // answer.
    enum class Mode { WebSocket, Http };

    TlsServer(const Issued& leaf, const std::string& chain_pem, Mode mode) : tls_(ssl::context::tls_server), mode_(mode) {
        // The server's own certificate has to come first in the chain, with any intermediates
        // after it.
        tls_.use_certificate_chain(asio::buffer(leaf.cert_pem() + chain_pem));
        tls_.use_private_key(asio::buffer(leaf.key_pem()), ssl::context::pem);
        net::testing::listen_on_loopback(acceptor_);
        accept();
    }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }
    void poll() {
        // The context stops when it runs out of work, and poll() would then return at once without
        // running handlers added later.
        if (ioc_.stopped()) ioc_.restart();
        ioc_.poll();
    }

private:
    // Everything one connection's asynchronous steps need. Each pending handler holds a shared
    // pointer to it, so it lives as long as a step is outstanding and is freed when a handler
    // starts no new one.
    struct Session {
        explicit Session(tcp::socket s, ssl::context& tls) : ws(std::move(s), tls) {}
        websocket::stream<ssl::stream<tcp::socket>> ws;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::response<http::string_body> response;
    };

    void accept() {
        acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
            if (ec) return;
            auto session = std::make_shared<Session>(std::move(s), tls_);
            // The TLS handshake belongs to the layer under the WebSocket stream and must be done
            // before any upgrade or HTTP data can pass.
            session->ws.next_layer().async_handshake(ssl::stream_base::server, [this, session](beast::error_code e) {
                if (e) return;  // the client refused our certificate
                if (mode_ == Mode::WebSocket) {
                    session->ws.async_accept([session](beast::error_code e2) {
                        if (!e2) echo(session);
                    });
                } else {
                    answer(session);
                }
            });
            // Waits for the next connection right away instead of after this session, so a slow or
            // failed handshake does not block others.
            accept();
        });
    }

    static void echo(std::shared_ptr<Session> s) {
        s->ws.async_read(s->buffer, [s](beast::error_code ec, size_t) {
            if (ec) return;
            // Answers in the kind it received, text for text and binary for binary.
            s->ws.text(s->ws.got_text());
            s->ws.async_write(s->buffer.data(), [s](beast::error_code e, size_t) {
                // The write reads straight from this buffer, so it may be emptied only once the
                // write has completed. Then the next read starts from an empty one.
                s->buffer.consume(s->buffer.size());
                if (!e) echo(s);
            });
        });
    }

    static void answer(std::shared_ptr<Session> s) {
        // Reads from the TLS layer directly; the WebSocket part of the session stays unused in
        // this mode.
        http::async_read(s->ws.next_layer(), s->buffer, s->request, [s](beast::error_code ec, size_t) {
            if (ec) return;
            s->response.result(http::status::created);
            s->response.version(11);
            // The answer repeats what arrived (host, token, method, target and body), so a test
            // can check from the client's side what was really sent.
            s->response.set("X-Seen-Host", std::string(s->request[http::field::host]));
            s->response.set("X-Seen-Token", std::string(s->request["X-Token"]));
            s->response.body() = std::string(s->request.method_string()) + " " + std::string(s->request.target()) +
                                 " " + s->request.body();
            // Sets the content length from the body, so it has to follow the body's assignment.
            s->response.prepare_payload();
            http::async_write(s->ws.next_layer(), s->response, [s](beast::error_code, size_t) {
                beast::error_code ignored;
                // Shutting down the TCP socket after the write is what limits a connection to one
                // answer.
                s->ws.next_layer().next_layer().shutdown(tcp::socket::shutdown_both, ignored);
            });
        });
    }

    // Declared before the acceptor, which is built on it.
    asio::io_context ioc_{1};
    ssl::context tls_;
    tcp::acceptor acceptor_{ioc_};
    Mode mode_;
};

using net::testing::pump;

// Members are initialised in the order declared, so ca has to stand before the certificates it
// signs.
struct Pki {
    Issued ca = issue("Test Root", nullptr, nullptr, true);
    Issued other_ca = issue("Other Root", nullptr, nullptr, true);
    Issued named = issue("localhost", "DNS:localhost", &ca, false);
    Issued addressed = issue("127.0.0.1", "IP:127.0.0.1", &ca, false);
    // Right name and right issuer, but valid only from 30 days ago until yesterday, so the date is
    // the one thing wrong with it.
    Issued expired = issue("localhost", "DNS:localhost", &ca, false, -30, -1);
    Issued self_signed = issue("localhost", "DNS:localhost", nullptr, false);
};

Pki& pki() {
    // Made on first use and shared by the tests, so the keys are generated only once.
    static Pki p;
    return p;
}

}  // namespace

TEST(TlsClient, WebSocketOpensOnlyOverAVerifiedChainAndName) {
    Pki& p = pki();
    const struct Case {
        const char* what;
        const Issued* leaf;
        // An empty string adds nothing, which leaves the system's store alone.
        const std::string trust;  // the extra CA the client trusts besides the system's store
        const char* host;
        const char* error;  // "" when the link must open
    } cases[] = {
        {"our CA, the name on the certificate", &p.named, p.ca.cert_pem(), "localhost", ""},
        {"our CA, the address on the certificate", &p.addressed, p.ca.cert_pem(), "127.0.0.1", ""},
        {"the system's store alone does not know our CA", &p.named, "", "localhost",
         "unable to get local issuer certificate"},
        {"trusting another CA", &p.named, p.other_ca.cert_pem(), "localhost", "unable to get local issuer certificate"},
        {"a certificate for a name, reached by address", &p.named, p.ca.cert_pem(), "127.0.0.1", "IP address mismatch"},
        {"a certificate for an address, reached by name", &p.addressed, p.ca.cert_pem(), "localhost",
         "hostname mismatch"},
        {"an expired certificate", &p.expired, p.ca.cert_pem(), "localhost", "certificate has expired"},
        {"a self-signed certificate", &p.self_signed, p.ca.cert_pem(), "localhost", "self-signed certificate"},
    };
    // Each case gets a server of its own, because the certificate is fixed when the server is
    // built.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlsServer server(*c.leaf, "", TlsServer::Mode::WebSocket);
        auto link = net::make_client("wss://" + std::string(c.host) + ":" + std::to_string(server.port()) + "/live",
                                     {}, {c.trust});
        ASSERT_TRUE(link);
        auto poll = [&] {
            server.poll();
            link->poll();
        };
        // Waits for either outcome; which one it should be is checked afterwards, so a wrong
        // result shows as a mismatch and not as a timeout.
        ASSERT_TRUE(pump(poll, [&] { return link->state() != net::LinkState::connecting; }));
        if (*c.error == '\0') {
            ASSERT_EQ(link->state(), net::LinkState::open) << link->error();
            EXPECT_EQ(link->error(), "");
            // Six letters but twelve bytes in UTF-8, so the echo also shows that text outside
            // ASCII survives.
            ASSERT_TRUE(link->send_text("привет"));
            net::Message m;
            ASSERT_TRUE(pump(poll, [&] { return link->receive(m); }));
            EXPECT_TRUE(m.text);
            EXPECT_EQ(std::string(m.data.begin(), m.data.end()), "привет");
        } else {
            EXPECT_EQ(link->state(), net::LinkState::closed);
            // The error must name the step and the host as well as the certificate's fault, which
            // the next check looks for.
            EXPECT_NE(link->error().find("TLS handshake with " + std::string(c.host) + " failed"), std::string::npos)
                << link->error();
            EXPECT_NE(link->error().find(c.error), std::string::npos) << link->error();
            EXPECT_FALSE(link->send_text("x"));
        }
    }
}

TEST(TlsClient, APlainServerAtASecureAddressIsAnErrorNotAFallBack) {
    auto plain = net::make_beast_listener();
    std::string err;
    ASSERT_TRUE(plain->listen("127.0.0.1", 0, err)) << err;
    // The client trusts our CA here, so the failure comes from the server not speaking TLS and not
    // from a missing authority.
    auto link = net::make_client("wss://127.0.0.1:" + std::to_string(plain->port()) + "/", {}, {pki().ca.cert_pem()});
    std::unique_ptr<net::Link> accepted;
    auto poll = [&] {
        plain->poll();
        link->poll();
        if (!accepted && plain->waiting()) accepted = plain->accept({});
        if (accepted) accepted->poll();
    };
    ASSERT_TRUE(pump(poll, [&] { return link->state() == net::LinkState::closed; }));
    EXPECT_NE(link->error().find("TLS handshake with 127.0.0.1 failed"), std::string::npos) << link->error();
    // The listener may or may not have had a connection to hand over by then; if it had, the link
    // must not have opened.
    EXPECT_TRUE(!accepted || accepted->state() != net::LinkState::open);
}

TEST(TlsClient, HttpsAnswersOverAVerifiedChainAndFailsClearlyOtherwise) {
    Pki& p = pki();
    TlsServer server(p.named, "", TlsServer::Mode::Http);
    const std::string base = "https://localhost:" + std::to_string(server.port());
    {
        net::HttpCall call;
        call.method = "POST";
        call.url = base + "/tavrik/account?op=open";
        // The body's type and a custom header are both passed on by the caller; the server repeats
        // the token so that its arrival can be checked.
        call.headers = {{"X-Token", "abc"}, {"Content-Type", "application/json"}};
        call.body = "{\"op\":\"open\"}";
        auto req = net::make_http_request(call, {p.ca.cert_pem()});
        ASSERT_TRUE(pump([&] { server.poll(); req->poll(); }, [&] { return req->done(); }));
        ASSERT_TRUE(req->answered()) << req->error();
        // 201 is what the local server sets, and not a value a client would be likely to fill in
        // by itself.
        EXPECT_EQ(req->response().status, 201);
        EXPECT_EQ(req->response().body, "POST /tavrik/account?op=open {\"op\":\"open\"}");
        // Looked up in lower case although the server sent X-Seen-Token: header names are matched
        // without regard to case.
        EXPECT_EQ(req->response().header("x-seen-token"), "abc");
        // The port is part of the Host header because it is not the scheme's default.
        EXPECT_EQ(req->response().header("X-Seen-Host"), "localhost:" + std::to_string(server.port()));
    }
    {
        net::HttpCall call;
        call.url = base + "/";
        auto req = net::make_http_request(call);  // the system's store only
        ASSERT_TRUE(pump([&] { server.poll(); req->poll(); }, [&] { return req->done(); }));
        EXPECT_FALSE(req->answered());
        // Status 0 tells a call that never got an answer from one the server refused.
        EXPECT_EQ(req->response().status, 0);
        EXPECT_NE(req->error().find("unable to get local issuer certificate"), std::string::npos) << req->error();
    }
    // Requests that cannot be made fail at once, saying why.
    for (const char* url : {"ftp://localhost/", "https://", "https://user@localhost/", "https://localhost:99999/"}) {
        net::HttpCall call;
        call.url = url;
        auto req = net::make_http_request(call);
        EXPECT_TRUE(req->done() && !req->answered() && !req->error().empty()) << url;
    }
    net::HttpCall bad;
    bad.url = base + "/";
    // The line break inside the value would start a second header line in the request, so the
    // value has to be rejected before anything is sent.
    bad.headers = {{"X-Token", "a\r\nX-Evil: 1"}};
    EXPECT_NE(net::make_http_request(bad)->error(), "");
}

TEST(TlsClient, AddressesParse) {
    const struct {
        const char* url;
        // Says which pair of schemes is acceptable, ws and wss or http and https; the same address
        // can pass with one and fail with the other.
        bool web_socket;
        bool ok;
        bool secure;
        const char* host;
        int port;
        const char* target;
    } cases[] = {
        {"wss://example.test/tavrik/vuda", true, true, true, "example.test", 443, "/tavrik/vuda"},
        {"ws://127.0.0.1:9687", true, true, false, "127.0.0.1", 9687, "/"},
        {"ws://[::1]:19687/x?y=1", true, true, false, "::1", 19687, "/x?y=1"},
        {"https://example.test?q", false, true, true, "example.test", 443, "/?q"},
        {"http://example.test:80/", false, true, false, "example.test", 80, "/"},
        {"https://example.test", true, false, false, "", 0, ""},  // not a WebSocket address
        {"wss://example.test", false, false, false, "", 0, ""},
        {"wss://:443/", true, false, false, "", 0, ""},
        {"wss://example.test:0/", true, false, false, "", 0, ""},
        {"wss://example.test:4x/", true, false, false, "", 0, ""},
        {"wss://[::1/", true, false, false, "", 0, ""},
    };
    // The good rows also pin the defaults: wss and https give port 443, a missing path becomes
    // "/", "?q" becomes "/?q", and the brackets around an IPv6 host are dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto a = net::parse_address(c.url, c.web_socket);
        ASSERT_EQ(a.has_value(), c.ok);
        // A rejected address has no parts to compare.
        if (!a) continue;
        EXPECT_EQ(a->secure, c.secure);
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->target, c.target);
    }
    // An address that is not a WebSocket one gives no link at all, unlike a failed connection,
    // which gives a link that reports an error.
    EXPECT_EQ(net::make_client("http://example.test/"), nullptr);
}

TEST(TlsClient, APeerThatSaysNothingTimesOut) {
    asio::io_context ioc;
    tcp::acceptor silent(ioc, {asio::ip::make_address("127.0.0.1"), 0});
    tcp::socket held(ioc);
    // The connection is accepted but nothing is read or written on it, so TCP connects and the
    // client is left waiting for the peer's first bytes.
    silent.async_accept(held, [](beast::error_code) {});
    net::LinkLimits limits;
    // Short, so that the test does not take long. The limit has to cover the whole opening and not
    // just the TCP connect, which succeeds here.
    limits.connect_seconds = 0.2;
    // With wss the wait is for the TLS handshake, with ws for the answer to the upgrade; both must
    // run into the same limit and message.
    for (const char* scheme : {"wss://", "ws://"}) {
        SCOPED_TRACE(scheme);
        auto link = net::make_client(std::string(scheme) + "127.0.0.1:" + std::to_string(silent.local_endpoint().port()),
                                     limits, {pki().ca.cert_pem()});
        ASSERT_TRUE(pump([&] { ioc.poll(); link->poll(); }, [&] { return link->state() == net::LinkState::closed; }))
            << int(link->state()) << " " << link->error();
        EXPECT_NE(link->error().find("connecting to 127.0.0.1 timed out"), std::string::npos) << link->error();
        // async_accept needs a socket that is not open, so the last connection is closed before
        // the next accept is set up for the second scheme.
        if (held.is_open()) held.close();
        silent.async_accept(held, [](beast::error_code) {});
    }
}
