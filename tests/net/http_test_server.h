#pragma once
// A plain HTTP server on a free loopback port for client tests: every request is handed to the
// test's answer function and recorded; one answer per connection. Polled from the test's loop.

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace net::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Opens the acceptor on a free loopback port.
inline void listen_on_loopback(tcp::acceptor& acceptor) {
    acceptor.open(tcp::v4());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor.listen();
}

// Polls everything until done() holds or five seconds pass.
inline bool pump(const std::function<void()>& poll, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class HttpTestServer {
public:
    using Request = http::request<http::string_body>;
    using Response = http::response<http::string_body>;
    using Answer = std::function<Response(const Request&)>;

    explicit HttpTestServer(Answer answer) : answer_(std::move(answer)) {
        listen_on_loopback(acceptor_);
        accept();
    }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
    void poll() {
        if (ioc_.stopped()) ioc_.restart();
        ioc_.poll();
    }
    std::vector<Request> seen;

    // A reply with a status, a body and extra header lines (repeats allowed).
    static Response reply(int status, std::string body, const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        Response r{http::status(status), 11};
        for (const auto& [k, v] : extra) r.insert(k, v);
        r.body() = std::move(body);
        r.prepare_payload();
        return r;
    }

private:
    struct Session {
        explicit Session(tcp::socket s) : socket(std::move(s)) {}
        tcp::socket socket;
        beast::flat_buffer buffer;
        Request request;
        Response response;
    };

    void accept() {
        acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
            if (ec) return;
            auto session = std::make_shared<Session>(std::move(s));
            http::async_read(session->socket, session->buffer, session->request, [this, session](beast::error_code e, size_t) {
                if (e) return;
                seen.push_back(session->request);
                session->response = answer_(session->request);
                http::async_write(session->socket, session->response, [session](beast::error_code, size_t) {
                    beast::error_code ignored;
                    session->socket.shutdown(tcp::socket::shutdown_both, ignored);
                });
            });
            accept();
        });
    }

    Answer answer_;
    asio::io_context ioc_{1};
    tcp::acceptor acceptor_{ioc_};
};

}  // namespace net::testing
