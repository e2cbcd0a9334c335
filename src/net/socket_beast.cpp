// WebSocket links over Boost.Beast, run on one io_context that the main loop polls.
#include "net/socket.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <array>
#include <chrono>
#include <deque>

namespace net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Owned jointly by a listener (or a client link) and every link facade made from it, so the
// io_context outlives every socket. Handlers own link state, never the context: no cycle.
struct Context {
    // One poll runs at most this many handlers, for at most this long: a peer whose bytes
    // keep arriving (a flood of control frames) cannot hold the loop, and the ticks go on.
    static constexpr int POLL_HANDLERS = 4096;
    static constexpr auto POLL_TIME = std::chrono::milliseconds(4);

    asio::io_context ioc{1};
    void poll() {
        const auto until = std::chrono::steady_clock::now() + POLL_TIME;
        for (int n = 0; n < POLL_HANDLERS; ++n) {
            if (ioc.stopped()) ioc.restart();
            if (ioc.poll_one() == 0) break;
            if (n % 16 == 15 && std::chrono::steady_clock::now() >= until) break;
        }
    }
};

constexpr size_t MAX_INBOUND_QUEUE = 32;  // reading pauses while this many wait unread

// One queued message: its own bytes, or the prefix of a shared buffer and a short tail.
struct Outgoing {
    bool text = false;
    std::vector<uint8_t> data;  // kept between uses, so its storage is reused
    std::shared_ptr<const std::vector<uint8_t>> shared;
    size_t prefix = 0;
    std::array<uint8_t, Link::TAIL> tail{};
    size_t tail_size = 0;

    size_t size() const { return shared ? prefix + tail_size : data.size(); }
    std::array<asio::const_buffer, 2> buffers() const {
        if (!shared) return {asio::buffer(data), asio::const_buffer()};
        return {asio::buffer(shared->data(), prefix), asio::buffer(tail.data(), tail_size)};
    }
};

// The outbound queue: a ring of a fixed number of slots, so that queueing allocates nothing.
class OutQueue {
public:
    explicit OutQueue(size_t slots) : ring_(slots ? slots : 1) {}
    bool full() const { return count_ == ring_.size(); }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    Outgoing& front() { return ring_[head_]; }
    Outgoing& push() { return ring_[(head_ + count_++) % ring_.size()]; }
    void pop_front() {
        ring_[head_].shared.reset();  // the room may reuse its buffer
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }
    Outgoing& back() { return ring_[(head_ + count_ - 1) % ring_.size()]; }
    void pop_back() {
        back().shared.reset();
        --count_;
    }

private:
    std::vector<Outgoing> ring_;
    size_t head_ = 0, count_ = 0;
};

std::string address_text(const tcp::endpoint& ep) {
    auto a = ep.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

class LinkImpl : public std::enable_shared_from_this<LinkImpl> {
public:
    LinkImpl(asio::io_context& ioc, tcp::socket socket, const LinkLimits& limits)
        : ws_(std::move(socket)), limits_(limits), out_(limits.outbound_messages) {
        (void)ioc;
        boost::system::error_code ec;
        auto ep = ws_.next_layer().remote_endpoint(ec);
        if (!ec) peer_ = address_text(ep);
    }
    LinkImpl(asio::io_context& ioc, const LinkLimits& limits)
        : ws_(ioc), limits_(limits), out_(limits.outbound_messages) {}

    void configure(beast::role_type role) {
        websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(role);
        t.handshake_timeout = std::chrono::seconds(5);
        ws_.set_option(t);
        ws_.read_message_max(limits_.inbound_bytes);
        ws_.auto_fragment(false);
        boost::system::error_code ec;
        ws_.next_layer().set_option(tcp::no_delay(true), ec);
        if (limits_.send_buffer > 0)
            ws_.next_layer().set_option(asio::socket_base::send_buffer_size(int(limits_.send_buffer)), ec);
        // Beast answers control frames inside a read that never completes a message: they
        // are counted here, and a peer that floods them is cut off.
        ws_.control_callback([this](websocket::frame_type, beast::string_view) {
            const auto now = std::chrono::steady_clock::now();
            if (now - control_window_ >= std::chrono::seconds(1)) {
                control_window_ = now;
                control_count_ = 0;
            }
            if (++control_count_ > limits_.control_frames && abuse_.empty()) {
                abuse_ = "control frames";
                shutdown_socket();
            }
        });
    }

    void start_server() {
        configure(beast::role_type::server);
        parser_.emplace();
        parser_->header_limit(8192);
        parser_->body_limit(0);
        auto self = shared_from_this();
        http::async_read(ws_.next_layer(), rbuf_, *parser_, [self](beast::error_code ec, size_t) {
            if (ec || !websocket::is_upgrade(self->parser_->get())) return self->fail();
            self->path_ = std::string(self->parser_->get().target());
            if (self->path_.empty()) self->path_ = "/";
            self->ws_.async_accept(self->parser_->get(), [self](beast::error_code ec2) {
                if (ec2) return self->fail();
                self->opened();
            });
        });
    }

    void start_client(const std::string& host, uint16_t port, const std::string& path) {
        path_ = path.empty() ? "/" : path;
        host_ = host;
        resolver_.emplace(ws_.get_executor());
        auto self = shared_from_this();
        resolver_->async_resolve(host, std::to_string(port), [self](beast::error_code ec, tcp::resolver::results_type r) {
            if (ec) return self->fail();
            asio::async_connect(self->ws_.next_layer(), r, [self](beast::error_code ec2, const tcp::endpoint& ep) {
                if (ec2) return self->fail();
                self->peer_ = address_text(ep);
                self->configure(beast::role_type::client);
                self->ws_.async_handshake(self->host_, self->path_, [self](beast::error_code ec3) {
                    if (ec3) return self->fail();
                    self->opened();
                });
            });
        });
    }

    LinkState state() const { return state_; }

    bool receive(Message& out) {
        if (in_.empty()) return false;
        out = std::move(in_.front());
        in_.pop_front();
        if (state_ == LinkState::open && !reading_ && in_.size() < MAX_INBOUND_QUEUE) read_next();
        return true;
    }

    bool send(bool text, std::span<const uint8_t> data) {
        if (!room_for(data.size())) return false;
        Outgoing& o = out_.push();
        o.text = text;
        o.data.assign(data.begin(), data.end());
        queued(o);
        return true;
    }

    bool send_shared(std::shared_ptr<const std::vector<uint8_t>> shared, size_t prefix,
                     std::span<const uint8_t> tail) {
        if (!shared || prefix > shared->size() || tail.size() > Link::TAIL) return false;
        if (!room_for(prefix + tail.size())) return false;
        Outgoing& o = out_.push();
        o.text = false;
        o.data.clear();
        o.shared = std::move(shared);
        o.prefix = prefix;
        std::copy(tail.begin(), tail.end(), o.tail.begin());
        o.tail_size = tail.size();
        queued(o);
        return true;
    }

    void close(int code, std::string_view reason) {
        if (state_ == LinkState::closed) return;
        if (state_ == LinkState::connecting) {
            shutdown_socket();
            return;
        }
        if (closing_requested_) return;
        closing_requested_ = true;
        state_ = LinkState::closing;
        close_reason_out_ = websocket::close_reason(websocket::close_code(code), std::string(reason));
        // Unsent messages are dropped; the one being written finishes first.
        while (out_.size() > (writing_ ? 1u : 0u)) {
            out_bytes_ -= out_.back().size();
            out_.pop_back();
        }
        if (!writing_) start_close();
    }

    size_t queued_bytes() const { return out_bytes_; }
    const std::string& path() const { return path_; }
    const std::string& peer() const { return peer_; }
    int close_code() const { return close_code_; }
    const std::string& close_reason() const { return close_reason_; }
    const std::string& abuse() const { return abuse_; }

    // The facade is gone: finish a close handshake on our own, or cut the socket.
    void abandon() {
        if (state_ == LinkState::open) close(1001, "");
        else if (state_ == LinkState::connecting) shutdown_socket();
    }

private:
    bool room_for(size_t bytes) const {
        if (state_ != LinkState::open || closing_requested_) return false;
        if (out_.full()) return false;
        // One message larger than the whole buffer may still go out alone.
        return out_bytes_ == 0 || out_bytes_ + bytes <= limits_.outbound_bytes;
    }

    void queued(const Outgoing& o) {
        out_bytes_ += o.size();
        if (!writing_) write_next();
    }

    void opened() {
        state_ = LinkState::open;
        parser_.reset();
        rbuf_.consume(rbuf_.size());
        read_next();
    }

    void fail(beast::error_code ec = {}) {
        if (ec == websocket::error::message_too_big && abuse_.empty()) abuse_ = "message too big";
        if (state_ != LinkState::closed) {
            auto r = ws_.reason();
            if (r.code != websocket::close_code::none) {
                close_code_ = r.code;
                close_reason_ = std::string(r.reason.data(), r.reason.size());
            }
        }
        state_ = LinkState::closed;
        shutdown_socket();
    }

    void shutdown_socket() {
        state_ = LinkState::closed;
        boost::system::error_code ec;
        ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
        ws_.next_layer().close(ec);
    }

    void read_next() {
        reading_ = true;
        auto self = shared_from_this();
        ws_.async_read(rbuf_, [self](beast::error_code ec, size_t) {
            self->reading_ = false;
            if (ec) return self->fail(ec);
            Message m;
            m.text = self->ws_.got_text();
            auto bufs = self->rbuf_.data();
            m.data.resize(asio::buffer_size(bufs));
            asio::buffer_copy(asio::buffer(m.data), bufs);
            self->rbuf_.consume(self->rbuf_.size());
            if (self->state_ == LinkState::open) self->in_.push_back(std::move(m));
            if (self->state_ == LinkState::open && self->in_.size() < MAX_INBOUND_QUEUE) self->read_next();
            // While closing, keep reading so the peer's close frame completes the handshake.
            else if (self->state_ == LinkState::closing) self->read_next();
        });
    }

    void write_next() {
        writing_ = true;
        auto self = shared_from_this();
        ws_.text(out_.front().text);
        ws_.async_write(out_.front().buffers(), [self](beast::error_code ec, size_t) {
            self->writing_ = false;
            self->out_bytes_ -= self->out_.front().size();
            self->out_.pop_front();
            if (ec) return self->fail();
            if (self->closing_requested_) return self->start_close();
            if (!self->out_.empty()) self->write_next();
        });
    }

    void start_close() {
        if (state_ == LinkState::closed) return;
        auto self = shared_from_this();
        ws_.async_close(close_reason_out_, [self](beast::error_code) { self->shutdown_socket(); });
    }

    websocket::stream<tcp::socket> ws_;
    LinkLimits limits_;
    LinkState state_ = LinkState::connecting;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::optional<tcp::resolver> resolver_;
    beast::flat_buffer rbuf_;
    std::deque<Message> in_;
    OutQueue out_;
    size_t out_bytes_ = 0;
    bool reading_ = false, writing_ = false, closing_requested_ = false;
    websocket::close_reason close_reason_out_;
    std::string path_ = "/", peer_, host_;
    int close_code_ = 0;
    std::string close_reason_;
    std::string abuse_;
    std::chrono::steady_clock::time_point control_window_{};
    int control_count_ = 0;
};

class BeastLink final : public Link {
public:
    // A client link runs its own context; a server link's is run by its listener.
    BeastLink(std::shared_ptr<Context> ctx, std::shared_ptr<LinkImpl> impl, bool own_context)
        : ctx_(std::move(ctx)), impl_(std::move(impl)), own_context_(own_context) {}
    ~BeastLink() override {
        impl_->abandon();
        impl_.reset();  // handlers may keep it alive a little longer, on the shared context
    }
    void poll() override {
        if (own_context_) ctx_->poll();
    }
    LinkState state() const override { return impl_->state(); }
    bool receive(Message& out) override { return impl_->receive(out); }
    bool send(bool text, std::span<const uint8_t> data) override { return impl_->send(text, data); }
    bool send_shared(std::shared_ptr<const std::vector<uint8_t>> shared, size_t prefix,
                     std::span<const uint8_t> tail) override {
        return impl_->send_shared(std::move(shared), prefix, tail);
    }
    void close(int code, std::string_view reason) override { impl_->close(code, reason); }
    size_t queued_bytes() const override { return impl_->queued_bytes(); }
    std::string requested_path() const override { return impl_->path(); }
    std::string peer_address() const override { return impl_->peer(); }
    int close_code() const override { return impl_->close_code(); }
    std::string close_reason() const override { return impl_->close_reason(); }
    std::string abuse() const override { return impl_->abuse(); }

private:
    std::shared_ptr<Context> ctx_;  // declared first: destroyed last
    std::shared_ptr<LinkImpl> impl_;
    bool own_context_;
};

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
    void set_waiting_limit(size_t n) override { waiting_limit_ = n; }

    std::unique_ptr<Link> accept(const LinkLimits& limits) override {
        if (waiting_.empty()) return nullptr;
        auto impl = std::make_shared<LinkImpl>(ctx_->ioc, std::move(waiting_.front()), limits);
        waiting_.pop_front();
        impl->start_server();
        return std::make_unique<BeastLink>(ctx_, std::move(impl), false);
    }

    void refuse() override {
        if (waiting_.empty()) return;
        boost::system::error_code ec;
        waiting_.front().close(ec);
        waiting_.pop_front();
    }

    void stop() override {
        boost::system::error_code ec;
        acceptor_.close(ec);
        retry_.cancel();
        for (auto& s : waiting_) s.close(ec);
        waiting_.clear();
    }

private:

    void accept_next() {
        acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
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
            if (waiting_.size() < waiting_limit_) waiting_.push_back(std::move(s));
            else {
                boost::system::error_code ignored;
                s.close(ignored);
            }
            accept_next();
        });
    }

    std::shared_ptr<Context> ctx_;
    tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    std::deque<tcp::socket> waiting_;
    // Sockets beyond this many untaken ones are closed at once, so a burst cannot grow memory
    // without end; the server sets it to what it can take.
    size_t waiting_limit_ = 64;
    uint16_t port_ = 0;
};

}  // namespace

std::unique_ptr<Listener> make_beast_listener() { return std::make_unique<BeastListener>(); }

std::unique_ptr<Link> make_beast_client(const std::string& host, uint16_t port, const std::string& path,
                                        const LinkLimits& limits) {
    auto ctx = std::make_shared<Context>();
    auto impl = std::make_shared<LinkImpl>(ctx->ioc, limits);
    impl->start_client(host, port, path);
    return std::make_unique<BeastLink>(std::move(ctx), std::move(impl), true);
}

}  // namespace net
