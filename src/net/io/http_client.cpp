// HTTP and HTTPS requests over Beast on their own io_context, polled by the caller.
#include "net/io/http_client.h"

#include <algorithm>
#include <cctype>

#include "net/io/beast_link.h"
#include "net/io/tls.h"

namespace net {

namespace {

using namespace beast_link;

// Shared by the request facade and the handlers in flight.
template <class Stream>
struct Exchange : std::enable_shared_from_this<Exchange<Stream>> {
    // The arguments go straight to the stream: an io_context for a plain socket, an io_context and
    // a TLS context for a TLS stream.
    template <class... A>
    explicit Exchange(A&&... a) : stream(std::forward<A>(a)...) {}

    std::shared_ptr<asio::ssl::context> tls;  // before the stream, which refers to it
    Stream stream;
    std::optional<tcp::resolver> resolver;
    std::optional<asio::steady_timer> deadline;
    http::request<http::string_body> request;
    beast::flat_buffer buffer;
    std::optional<http::response_parser<http::string_body>> parser;
    HttpResponse response;
    std::string error;
    // finished is set by success, failure, timeout or the facade's destruction, and every handler
    // tests it before acting; answered is set only once a whole response has been stored.
    bool finished = false, answered = false;

    // Runs resolve, connect, handshake, write and read as one chain, each step started by the
    // handler before it. The request must be filled in beforehand: the write sends it and the
    // timeout text reads its Host field.
    void start(const Address& a, const HttpCall& call) {
        auto self = this->shared_from_this();
        deadline.emplace(stream.get_executor());
        // One deadline covers the whole chain, not each step. A timeout of 0 or less becomes 0.1
        // seconds.
        deadline->expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::max(0.1, call.timeout_seconds))));
        deadline->async_wait([self](beast::error_code ec) {
            if (!ec && !self->finished) self->fail("request to " + std::string(self->request[http::field::host]) + " timed out");
        });
        parser.emplace();
        // A body over the limit ends the read with an error, so the request fails instead of
        // returning a truncated body.
        parser->body_limit(call.body_limit);
        resolver.emplace(stream.get_executor());
        connect_stream(*resolver, stream, a.host, a.port, self, [self](const std::string& why, const tcp::endpoint&) {
            // The deadline may have fired while this step was completing; going on would use a
            // closed socket.
            if (self->finished) return;
            if (!why.empty()) return self->fail(why);
            http::async_write(self->stream, self->request, [self](beast::error_code ec, size_t) {
                if (self->finished) return;
                if (ec) return self->fail("sending the request failed: " + ec.message());
                http::async_read(self->stream, self->buffer, *self->parser, [self](beast::error_code ec2, size_t) {
                    if (self->finished) return;
                    if (ec2) return self->fail("reading the answer failed: " + ec2.message());
                    auto& res = self->parser->get();
                    self->response.status = int(res.result_int());
                    // A repeated header name gives one entry for each of its lines.
                    for (const auto& f : res) self->response.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
                    self->response.body = std::move(res.body());
                    self->answered = true;
                    self->finish();
                });
            });
        });
    }

    // The first outcome stands: a later failure cannot replace the error or undo an answer.
    void fail(std::string why) {
        if (finished) return;
        error = std::move(why);
        finish();
    }

    // Closing the socket and cancelling the timer and the resolver make pending operations
    // complete with errors, so their handlers let go of this object. It may run again from the
    // facade's destructor; socket errors are ignored.
    void finish() {
        finished = true;
        boost::system::error_code ec;
        if (deadline) deadline->cancel();
        if (resolver) resolver->cancel();
        beast::get_lowest_layer(stream).shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(stream).close(ec);
    }
};

template <class Stream>
class Request final : public HttpRequest {
public:
    Request(std::shared_ptr<Context> ctx, std::shared_ptr<Exchange<Stream>> x) : ctx_(std::move(ctx)), x_(std::move(x)) {}
    // Abandons a request still under way. Handlers left in the context then hold the exchange
    // until the context is destroyed.
    ~Request() override {
        if (x_) x_->finish();
    }
    void poll() override { ctx_->poll(); }
    // True after a failure too, so answered() tells the two apart; a 404 counts as answered.
    bool done() const override { return x_->finished; }
    bool answered() const override { return x_->answered; }
    const HttpResponse& response() const override { return x_->response; }
    std::string error() const override { return x_->error; }

private:
    std::shared_ptr<Context> ctx_;  // declared first: destroyed last
    std::shared_ptr<Exchange<Stream>> x_;
};

// A request refused before any network work: finished from the start, so callers handle it like
// one that failed later.
struct Failed final : HttpRequest {
    explicit Failed(std::string why) : why(std::move(why)) {}
    void poll() override {}
    bool done() const override { return true; }
    bool answered() const override { return false; }
    const HttpResponse& response() const override { return none; }
    std::string error() const override { return why; }
    std::string why;
    HttpResponse none;
};

// Accepts "GET" but not "get", "M-SEARCH" or an empty string. The cast matters because isupper is
// undefined for negative char values.
bool token_text(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return std::isupper((unsigned char)ch); });
}

// Header names and values must not carry line breaks into the request.
bool header_safe(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

template <class Stream>
std::unique_ptr<HttpRequest> start(std::shared_ptr<Exchange<Stream>> x, std::shared_ptr<Context> ctx, const Address& a,
                                   const HttpCall& call) {
    auto& req = x->request;
    req.method_string(call.method);
    req.target(a.target);
    req.version(11);
    const bool default_port = a.port == (a.secure ? 443 : 80);
    // A colon in the host means an IPv6 address, which needs brackets: "::1" on port 8080 gives
    // "[::1]:8080", while port 443 on a secure address is left out.
    const bool v6 = a.host.find(':') != std::string::npos;
    req.set(http::field::host, (v6 ? "[" + a.host + "]" : a.host) + (default_port ? "" : ":" + std::to_string(a.port)));
    // set replaces, so the caller's headers can override Host, and the last of two equal names
    // wins.
    for (const auto& [k, v] : call.headers) req.set(k, v);
    // POST and PUT get a Content-Length even when empty. It is computed after the caller's
    // headers, so it replaces any length they gave.
    if (!call.body.empty() || call.method == "POST" || call.method == "PUT") {
        req.body() = call.body;
        req.prepare_payload();
    }
    x->start(a, call);
    return std::make_unique<Request<Stream>>(std::move(ctx), std::move(x));
}

}  // namespace

// Never returns null: bad input gives a finished request with its reason. Handlers, the timeout's
// included, run only inside poll(), so a caller must keep polling until done().
std::unique_ptr<HttpRequest> make_http_request(const HttpCall& call, const TlsTrust& trust) {
    auto a = parse_address(call.url, false);
    if (!a) return std::make_unique<Failed>("not an http:// or https:// address: " + call.url);
    if (!token_text(call.method)) return std::make_unique<Failed>("not a request method: " + call.method);
    for (const auto& [k, v] : call.headers)
        if (k.empty() || !header_safe(k) || !header_safe(v)) return std::make_unique<Failed>("a header with a line break");
    auto ctx = std::make_shared<Context>();
    if (!a->secure) return start(std::make_shared<Exchange<tcp::socket>>(ctx->ioc), ctx, *a, call);
    std::string why;
    auto tls = make_tls_context(trust, why);
    if (!tls) return std::make_unique<Failed>(why);
    auto x = std::make_shared<Exchange<TlsStream>>(ctx->ioc, *tls);
    // Moving the pointer leaves the context itself in place, so the stream's reference stays
    // valid.
    x->tls = std::move(tls);
    return start(std::move(x), ctx, *a, call);
}

}  // namespace net
