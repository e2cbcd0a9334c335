// The browser build's HTTP client: none of ours (the page does its own fetching), so every
// request fails at once and its caller carries on as after any failed request.
#include "net/io/http_client.h"

namespace net {

namespace {

class NoRequest final : public HttpRequest {
public:
    void poll() override {}
    bool done() const override { return true; }
    bool answered() const override { return false; }
    const HttpResponse& response() const override { return response_; }
    std::string error() const override { return "no HTTP client in this build"; }

private:
    HttpResponse response_;
};

}  // namespace

std::unique_ptr<HttpRequest> make_http_request(const HttpCall& /*call*/, const TlsTrust& /*trust*/) {
    return std::make_unique<NoRequest>();
}

}  // namespace net
