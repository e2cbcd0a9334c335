#pragma once
// One HTTP or HTTPS request from a native client, polled from the main loop like the sockets.
// https:// goes through TLS with the peer's chain and name checked (see TlsTrust); a peer that
// fails the check ends the request with `error` saying why, never as plain text.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/io/socket.h"

namespace net {

struct HttpCall {
    std::string method = "GET";
    std::string url;  // http:// or https://
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    size_t body_limit = 1u << 20;  // a longer answer fails the request
    double timeout_seconds = 15;   // the whole request, connection included
};

struct HttpResponse {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (any case); "" when none.
    std::string header(std::string_view name) const;
};

class HttpRequest {
public:
    virtual ~HttpRequest() = default;
    virtual void poll() = 0;
    // Answered or failed.
    virtual bool done() const = 0;
    // Answered (with any status); the response is then complete.
    virtual bool answered() const = 0;
    virtual const HttpResponse& response() const = 0;
    // Why it failed; "" while it runs or once answered.
    virtual std::string error() const = 0;
};

// Starts the request; a malformed address or method fails it at once (done, with the error).
std::unique_ptr<HttpRequest> make_http_request(const HttpCall& call, const TlsTrust& trust = {});

}  // namespace net
