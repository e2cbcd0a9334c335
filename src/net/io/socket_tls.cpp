// TLS for the native clients: OpenSSL under Asio, the peer checked against the system's CA store
// (and any extra trust given) and against the host name or address the caller asked for.
#include <algorithm>
#include <cctype>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "net/io/beast_link.h"
#include "net/io/tls.h"

namespace net {

namespace beast_link {

bool tls_expect_peer(SSL* ssl, const std::string& host, std::string& why) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    const bool address = !ec;
    // Borrowed from `ssl`, which keeps ownership; it must not be freed here.
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // A certificate for a name must carry that name; one for an address, that address.
    const bool expected = address ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                                  : SSL_set1_host(ssl, host.c_str()) == 1 &&
                                        SSL_set_tlsext_host_name(ssl, const_cast<char*>(host.c_str())) == 1;
    if (!expected) why = "TLS: cannot check the peer against \"" + host + "\"";
    return expected;
}

// The handshake error tells only that verification failed; the verify result adds the cause, such
// as an expired certificate. When the failure had nothing to do with the certificate the result is
// X509_V_OK and no suffix is added.
std::string tls_failure(const std::string& host, const beast::error_code& ec, SSL* ssl) {
    std::string text = "TLS handshake with " + host + " failed: " + ec.message();
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) text += std::string(" (certificate: ") + X509_verify_cert_error_string(verify) + ")";
    return text;
}

}  // namespace beast_link

// Returns null with `why` filled in when trust cannot be set up, so no connection is tried with a
// partly loaded store.
std::shared_ptr<boost::asio::ssl::context> make_tls_context(const TlsTrust& trust, std::string& why) {
    namespace ssl = boost::asio::ssl;
    auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
    boost::system::error_code ec;
    ctx->set_default_verify_paths(ec);
    if (ec) {
        why = "TLS: the system's CA store cannot be read: " + ec.message();
        return nullptr;
    }
    if (!trust.extra_ca_pem.empty()) {
        // Adds to the same store as the system's CAs, so the extra trust widens the set and does
        // not replace it.
        ctx->add_certificate_authority(boost::asio::buffer(trust.extra_ca_pem), ec);
        if (ec) {
            why = "TLS: the extra CA certificate cannot be read: " + ec.message();
            return nullptr;
        }
    }
    // An OpenSSL client does not insist on a valid certificate by default; without this line the
    // handshake would go through whatever the peer presents, and the host set by `tls_expect_peer`
    // would not be enforced.
    ctx->set_verify_mode(ssl::verify_peer);
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    return ctx;
}

namespace {

using namespace beast_link;

// A link that failed before it could start: closed, with the reason.
class FailedLink final : public Link {
public:
    // Lets `make_tls_client` return a link even when its context fails: the caller finds it closed
    // from the start and reads the cause from `error`.
    explicit FailedLink(std::string why) : why_(std::move(why)) {}
    void poll() override {}
    LinkState state() const override { return LinkState::closed; }
    bool receive(Message&) override { return false; }
    bool send(bool, std::span<const uint8_t>) override { return false; }
    void close(int, std::string_view) override {}
    size_t queued_bytes() const override { return 0; }
    std::string requested_path() const override { return "/"; }
    std::string peer_address() const override { return {}; }
    int close_code() const override { return 0; }
    std::string close_reason() const override { return {}; }
    std::string error() const override { return why_; }

private:
    std::string why_;
};

}  // namespace

std::unique_ptr<Link> make_tls_client(const std::string& host, uint16_t port, const std::string& path,
                                      const LinkLimits& limits, const TlsTrust& trust, const HeaderLines& headers) {
    std::string why;
    auto tls = make_tls_context(trust, why);
    if (!tls) return std::make_unique<FailedLink>(why);
    auto ctx = std::make_shared<Context>();
    // The link runs on the io_context inside `ctx`, so `ctx` is handed to the returned BeastLink
    // along with it.
    auto impl = std::make_shared<LinkImpl<TlsStream>>(ctx->ioc, std::move(tls), limits);
    impl->start_client(host, port, path, safe_header_lines(headers));
    return std::make_unique<BeastLink<TlsStream>>(std::move(ctx), std::move(impl));
}

std::optional<Address> parse_address(std::string_view url, bool web_socket) {
    Address a;
    const std::string_view plain = web_socket ? "ws://" : "http://", secure = web_socket ? "wss://" : "https://";
    if (url.starts_with(secure)) {
        a.secure = true;
        url.remove_prefix(secure.size());
    } else if (url.starts_with(plain)) {
        url.remove_prefix(plain.size());
    } else {
        return std::nullopt;
    }
    const size_t slash = url.find_first_of("/?");
    std::string_view authority = url.substr(0, slash);
    if (slash != std::string_view::npos) {
        a.target = std::string(url.substr(slash));
        if (a.target.front() == '?') a.target.insert(a.target.begin(), '/');
    }
    if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials in addresses
    std::string_view port;
    // An IPv6 address has colons of its own, so brackets mark where it ends: "[::1]:8080" gives
    // the host "::1" and the port "8080". Only a colon may follow the bracket.
    if (authority.starts_with("[")) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        a.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        const size_t colon = authority.rfind(':');
        a.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (a.host.empty()) return std::nullopt;
    a.port = a.secure ? 443 : 80;
    // An empty port, as in "example.org:", keeps the scheme's default.
    if (!port.empty()) {
        unsigned value = 0;
        for (char ch : port) {
            if (ch < '0' || ch > '9') return std::nullopt;
            value = value * 10 + unsigned(ch - '0');
            // Checked after each digit, so `value` never exceeds 655359 and cannot overflow,
            // however long the text is.
            if (value > 65535) return std::nullopt;
        }
        if (value == 0) return std::nullopt;
        a.port = uint16_t(value);
    }
    return a;
}

// Null means the address did not parse; a TLS set-up failure comes back as a closed link instead.
std::unique_ptr<Link> make_client(std::string_view url, const LinkLimits& limits, const TlsTrust& trust,
                                  const HeaderLines& headers) {
    auto a = parse_address(url, true);
    if (!a) return nullptr;
    if (a->secure) return make_tls_client(a->host, a->port, a->target, limits, trust, headers);
    return make_beast_client(a->host, a->port, a->target, limits, headers);
}

// Drops unfit lines silently and keeps the rest in order. A value such as "a\r\nHost: b" would
// otherwise start a second header line in the handshake request.
HeaderLines safe_header_lines(const HeaderLines& headers) {
    // A token of RFC 9110 for the name; any text but line breaks and NUL for the value.
    const auto token = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
            // The cast matters because isalnum is undefined for negative values, which bytes above
            // 127 have where char is signed.
            return std::isalnum((unsigned char)c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
        });
    };
    // The length of 3 is given because the set contains a NUL, at which a plain literal would end.
    const auto plain = [](std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; };
    HeaderLines out;
    for (const auto& [name, value] : headers)
        if (token(name) && plain(value)) out.emplace_back(name, value);
    return out;
}

}  // namespace net
