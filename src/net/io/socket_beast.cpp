// WebSocket links over Boost.Beast, run on one io_context that the main loop polls.
#include "net/io/socket.h"

#include "net/io/beast_link.h"
#include "net/io/http_files_beast.h"

#include <map>
#include <string_view>

namespace net {
namespace {

using namespace beast_link;

class BeastListener final : public Listener {
public:
    BeastListener() : ctx_(std::make_shared<Context>()), acceptor_(ctx_->ioc), retry_(ctx_->ioc) {}
    ~BeastListener() override { stop(); }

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
        port_ = acceptor_.local_endpoint(ec).port();
        accept_next();
        return true;
    }

    uint16_t port() const override { return port_; }
    void poll() override { ctx_->poll(); }
    size_t waiting() const override { return waiting_.size(); }
    std::string waiting_peer() const override { return waiting_peers_.empty() ? std::string() : waiting_peers_.front(); }
    size_t open_links() const override { return tally_->open; }
    size_t open_files() const override { return tally_->files; }
    void set_waiting_limit(size_t n) override { waiting_limit_ = n; }

    std::unique_ptr<Link> accept(const LinkLimits& limits) override {
        if (waiting_.empty()) return nullptr;
        auto impl = std::make_shared<LinkImpl<Socket>>(std::move(waiting_.front()), limits, tally_);
        waiting_.pop_front();
        waiting_peers_.pop_front();
        if (files_)
            impl->plain_request = [files = files_](tcp::socket s, http::request<http::empty_body> r, beast::flat_buffer b,
                                                   beast::error_code refused) {
                files->serve(std::move(s), std::move(r), std::move(b), refused);
            };
        impl->start_server();
        return std::make_unique<BeastLink<Socket>>(ctx_, std::move(impl), false);
    }

    bool serve_files(const std::string& folder, std::string& error) override {
        const auto root = http_files::real_folder(folder);
        if (!root) {
            error = "cannot serve files from " + folder + ": no readable folder";
            return false;
        }
        files_ = std::make_shared<FileServer>(*root, http_files::Limits{}, tally_);
        return true;
    }

    void refuse() override {
        if (waiting_.empty()) return;
        boost::system::error_code ec;
        waiting_.front().close(ec);
        waiting_.pop_front();
        waiting_peers_.pop_front();
    }

    void stop() override {
        boost::system::error_code ec;
        acceptor_.close(ec);
        retry_.cancel();
        for (auto& s : waiting_) s.close(ec);
        waiting_.clear();
        waiting_peers_.clear();
    }

private:
    void accept_next() {
        acceptor_.async_accept([this](beast::error_code ec, Socket s) {
            if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
            if (ec) {
                // Out of descriptors, say: the pending connection stays readable, so an
                // immediate retry would only spin. Try again in a moment.
                retry_.expires_after(std::chrono::milliseconds(50));
                retry_.async_wait([this](beast::error_code wait) {
                    if (!wait && acceptor_.is_open()) accept_next();
                });
                return;
            }
            keep_waiting(std::move(s));
            accept_next();
        });
    }

    // A full queue makes room by address: the newest of the address with the most waiting goes
    // when that is another's and it has at least two more than the newcomer's, else the
    // newcomer, so that one address reconnecting fast cannot fill the queue ahead of others.
    void keep_waiting(Socket s) {
        boost::system::error_code ec;
        const auto ep = s.remote_endpoint(ec);
        std::string peer = ec ? std::string() : address_text(ep);
        if (waiting_.size() >= waiting_limit_) {
            std::map<std::string_view, size_t> count;
            std::string_view heaviest;
            for (const auto& p : waiting_peers_)
                if (++count[p] > count[heaviest]) heaviest = p;
            const size_t own = count.count(peer) ? count[peer] : 0;
            if (waiting_.empty() || heaviest == peer || count[heaviest] <= own + 1) {
                s.close(ec);
                return;
            }
            for (size_t i = waiting_.size(); i-- > 0;)
                if (waiting_peers_[i] == heaviest) {
                    waiting_[i].close(ec);
                    waiting_.erase(waiting_.begin() + std::ptrdiff_t(i));
                    waiting_peers_.erase(waiting_peers_.begin() + std::ptrdiff_t(i));
                    break;
                }
        }
        waiting_.push_back(std::move(s));
        waiting_peers_.push_back(std::move(peer));
    }

    std::shared_ptr<Context> ctx_;
    std::shared_ptr<SocketTally> tally_ = std::make_shared<SocketTally>();
    std::shared_ptr<FileServer> files_;  // answers plain requests; none: they are closed
    asio::basic_socket_acceptor<tcp, asio::io_context::executor_type> acceptor_;
    asio::steady_timer retry_;
    std::deque<Socket> waiting_;
    std::deque<std::string> waiting_peers_;  // the peer address of each of `waiting_`
    // Sockets beyond this many untaken ones are closed at once, so a burst cannot grow memory
    // without end; the server sets it to what it can take.
    size_t waiting_limit_ = 64;
    uint16_t port_ = 0;
};

}  // namespace

std::unique_ptr<Listener> make_beast_listener() { return std::make_unique<BeastListener>(); }

std::unique_ptr<Link> make_beast_client(const std::string& host, uint16_t port, const std::string& path,
                                        const LinkLimits& limits, const HeaderLines& headers) {
    auto ctx = std::make_shared<Context>();
    auto impl = std::make_shared<LinkImpl<Socket>>(ctx->ioc, limits);
    impl->start_client(host, port, path, safe_header_lines(headers));
    return std::make_unique<BeastLink<Socket>>(std::move(ctx), std::move(impl));
}

}  // namespace net
