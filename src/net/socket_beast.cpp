// WebSocket links over Boost.Beast, run on one io_context that the main loop polls.
#include "net/socket.h"

#include "net/beast_link.h"

namespace net {
namespace {

using namespace beast_link;

class BeastListener final : public Listener {
public:
    // `BeastLink` and listener work on one context, so a single `poll` of the listener moves the
    // accepting along.
    BeastListener() : ctx_(std::make_shared<Context>()), acceptor_(ctx_->ioc) {}
    ~BeastListener() override { stop(); }

    // Each step runs only while `ec` is clear, so the first failure is the one reported. The
    // acceptor is closed again then, because `open` fails on one that is already open.
    bool listen(const std::string& address, uint16_t port, std::string& error) override {
        boost::system::error_code ec;
        auto addr = asio::ip::make_address(address, ec);
        if (ec) {
            error = "bad address " + address + ": " + ec.message();
            return false;
        }
        tcp::endpoint ep(addr, port);
        acceptor_.open(ep.protocol(), ec);
        if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(ep, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            error = ec.message();
            boost::system::error_code ignored;
            acceptor_.close(ignored);
            return false;
        }
        // Read back from the socket rather than copied from the argument: with port 0 the system
        // chooses a free port.
        port_ = acceptor_.local_endpoint(ec).port();
        accept_next();
        return true;
    }

    uint16_t port() const override { return port_; }
    void poll() override { ctx_->poll(); }
    size_t waiting() const override { return waiting_.size(); }

    // Takes the sockets in order of arrival and returns null when none waits. The socket leaves
    // the queue here, which makes room below `MAX_WAITING`.
    std::unique_ptr<Link> accept(const LinkLimits& limits) override {
        if (waiting_.empty()) return nullptr;
        auto impl = std::make_shared<LinkImpl<tcp::socket>>(std::move(waiting_.front()), limits);
        waiting_.pop_front();
        impl->start_server();
        return std::make_unique<BeastLink<tcp::socket>>(ctx_, std::move(impl));
    }

    void refuse() override {
        if (waiting_.empty()) return;
        boost::system::error_code ec;
        waiting_.front().close(ec);
        waiting_.pop_front();
    }

    // Closing the acceptor aborts the pending accept, whose handler then starts no further one. A
    // second call, such as the destructor's after an explicit stop, finds nothing left to close.
    void stop() override {
        boost::system::error_code ec;
        acceptor_.close(ec);
        for (auto& s : waiting_) s.close(ec);
        waiting_.clear();
    }

private:
    // Sockets beyond this many untaken ones are closed at once, so a burst cannot grow memory.
    static constexpr size_t MAX_WAITING = 64;

    void accept_next() {
        acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
            // An accept that had already completed when the acceptor closed arrives without an
            // error, hence the second test.
            if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
            if (!ec) {
                if (waiting_.size() < MAX_WAITING) waiting_.push_back(std::move(s));
                else {
                    boost::system::error_code ignored;
                    s.close(ignored);
                }
            }
            // One accept is pending at a time. It is renewed after an error too, or one failed
            // connection would end all accepting.
            accept_next();
        });
    }

    // Declared before the acceptor and the waiting sockets, so it is destroyed after them; they
    // use its `io_context`.
    std::shared_ptr<Context> ctx_;
    tcp::acceptor acceptor_;
    std::deque<tcp::socket> waiting_;
    uint16_t port_ = 0;
};

}  // namespace

std::unique_ptr<Listener> make_beast_listener() { return std::make_unique<BeastListener>(); }

std::unique_ptr<Link> make_beast_client(const std::string& host, uint16_t port, const std::string& path,
                                        const LinkLimits& limits) {
    // A client gets a context of its own, so polling a listener does not move it.
    auto ctx = std::make_shared<Context>();
    auto impl = std::make_shared<LinkImpl<tcp::socket>>(ctx->ioc, limits);
    impl->start_client(host, port, path);
    return std::make_unique<BeastLink<tcp::socket>>(std::move(ctx), std::move(impl));
}

}  // namespace net
