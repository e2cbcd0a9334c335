#pragma once
// The WebSocket link over Boost.Beast that the plain and the TLS forms share, run on one
// io_context that the main loop polls. Internal to the socket sources.

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "net/io/socket.h"

namespace net::beast_link {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using TlsStream = asio::ssl::stream<tcp::socket>;
// A plain socket on the context's own executor type rather than the type-erased one: its
// completions then run without being wrapped (an allocation each), and what it posts takes
// the handler's allocator.
using Socket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;

// Sets up a TLS client for the peer `host` (a name or an address) before its handshake: the
// name it asks for and the name or address its certificate must carry. False, with why, when
// OpenSSL refuses.
bool tls_expect_peer(SSL* ssl, const std::string& host, std::string& why);
// A readable text for a failed TLS handshake, with the certificate's verification result.
std::string tls_failure(const std::string& host, const beast::error_code& ec, SSL* ssl);

// Resolves host, connects the stream's socket and, for a TLS stream, checks the peer and shakes
// hands; then done(why, endpoint) with why empty on success. `keep` holds the owner of the
// resolver and the stream alive through the handlers.
template <class Stream, class Done>
void connect_stream(tcp::resolver& resolver, Stream& stream, const std::string& host, uint16_t port,
                    std::shared_ptr<void> keep, Done done) {
    resolver.async_resolve(host, std::to_string(port), [&stream, host, keep, done](beast::error_code ec,
                                                                                   tcp::resolver::results_type r) {
        if (ec) return done("cannot resolve " + host + ": " + ec.message(), tcp::endpoint());
        asio::async_connect(beast::get_lowest_layer(stream), r,
                            [&stream, host, keep, done](beast::error_code ec2, const tcp::endpoint& ep) {
            if (ec2) return done("cannot connect to " + host + ": " + ec2.message(), ep);
            // Input packets are a few bytes each: send them at once, not gathered.
            beast::error_code ignored;
            beast::get_lowest_layer(stream).set_option(tcp::no_delay(true), ignored);
            if constexpr (std::is_same_v<Stream, beast::lowest_layer_type<Stream>>) {
                done(std::string(), ep);
            } else {
                std::string why;
                if (!tls_expect_peer(stream.native_handle(), host, why)) return done(why, ep);
                stream.async_handshake(asio::ssl::stream_base::client,
                                       [&stream, host, keep, done, ep](beast::error_code ec3) {
                    done(ec3 ? tls_failure(host, ec3, stream.native_handle()) : std::string(), ep);
                });
            }
        });
    });
}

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

// A link's own memory for the handlers of its reads and writes and of the socket operations
// beneath them. Each message starts such operations, and the I/O library's recycled memory
// lives only as long as one poll: from a fixed block here they allocate nothing. A block
// serves one operation at a time; a larger or an extra one goes to the heap.
class HandlerMemory {
public:
    static constexpr size_t BLOCK = 1536;
    static constexpr size_t BLOCKS = 6;

    HandlerMemory() = default;
    HandlerMemory(const HandlerMemory&) = delete;
    HandlerMemory& operator=(const HandlerMemory&) = delete;

    void* allocate(size_t size, size_t align) {
        if (size <= BLOCK && align <= alignof(std::max_align_t))
            for (size_t i = 0; i < BLOCKS; ++i)
                if (!used_[i]) {
                    used_[i] = true;
                    return blocks_[i].bytes;
                }
        return ::operator new(size, std::align_val_t(std::max(align, alignof(std::max_align_t))));
    }
    void deallocate(void* p, size_t align) {
        for (size_t i = 0; i < BLOCKS; ++i)
            if (p == blocks_[i].bytes) {
                used_[i] = false;
                return;
            }
        ::operator delete(p, std::align_val_t(std::max(align, alignof(std::max_align_t))));
    }

private:
    struct alignas(std::max_align_t) Block {
        unsigned char bytes[BLOCK];
    };
    std::array<Block, BLOCKS> blocks_;
    std::array<bool, BLOCKS> used_{};
};

// The allocator a link binds to its handlers; the I/O library rebinds it for its operations.
template <class T>
class HandlerAllocator {
public:
    using value_type = T;
    explicit HandlerAllocator(HandlerMemory& memory) noexcept : memory_(&memory) {}
    template <class U>
    HandlerAllocator(const HandlerAllocator<U>& other) noexcept : memory_(other.memory_) {}
    T* allocate(size_t n) { return static_cast<T*>(memory_->allocate(sizeof(T) * n, alignof(T))); }
    void deallocate(T* p, size_t) noexcept { memory_->deallocate(p, alignof(T)); }
    template <class U>
    bool operator==(const HandlerAllocator<U>& other) const noexcept {
        return memory_ == other.memory_;
    }

private:
    template <class>
    friend class HandlerAllocator;
    HandlerMemory* memory_;
};

// The inbound queue: a ring of slots that keep their storage, so that a message read into
// one allocates nothing once the slot has held one as long. A slot that held a long message
// lets its storage go, so that idle links keep little.
class InQueue {
public:
    static constexpr size_t KEPT_BYTES = 1024;

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    bool full() const { return count_ == ring_.size(); }
    void push(bool text, asio::const_buffer bytes) {
        Message& m = ring_[(head_ + count_++) % ring_.size()];
        m.text = text;
        const auto* p = static_cast<const uint8_t*>(bytes.data());
        m.data.assign(p, p + bytes.size());
    }
    // Copies the oldest message into out, whose storage is reused, and drops it.
    void pop(Message& out) {
        Message& m = ring_[head_];
        out.text = m.text;
        out.data.assign(m.data.begin(), m.data.end());
        if (m.data.capacity() > KEPT_BYTES) std::vector<uint8_t>().swap(m.data);
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }

private:
    std::array<Message, MAX_INBOUND_QUEUE> ring_;
    size_t head_ = 0, count_ = 0;
};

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

// The sockets of a listener's links that are not closed yet, those whose owner has let go
// and that still finish their close included, and those of its file server that cannot be
// given up (an answer under way, a 503 going out): every one holds a descriptor.
struct SocketTally {
    size_t open = 0;
    size_t files = 0;
};

inline std::string address_text(const tcp::endpoint& ep) {
    auto a = ep.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

// One WebSocket link over Stream: a TCP socket, or a TLS stream over one (client only).
template <class Stream>
class LinkImpl : public std::enable_shared_from_this<LinkImpl<Stream>> {
public:
    using Lowest = beast::lowest_layer_type<Stream>;
    static constexpr bool TLS = !std::is_same_v<Stream, Lowest>;

    // A server link over an accepted socket, counted in `tally` until its socket closes.
    LinkImpl(Lowest socket, const LinkLimits& limits, std::shared_ptr<SocketTally> tally = nullptr)
        : ws_(std::move(socket)), limits_(limits), deadline_(ws_.get_executor()), out_(limits.outbound_messages),
          tally_(std::move(tally)) {
        if (tally_) ++tally_->open;
        boost::system::error_code ec;
        auto ep = lowest().remote_endpoint(ec);
        if (!ec) peer_ = address_text(ep);
    }
    // A client link; a TLS one keeps its context alive as long as its stream.
    LinkImpl(asio::io_context& ioc, const LinkLimits& limits) requires(!TLS)
        : ws_(ioc), limits_(limits), deadline_(ws_.get_executor()), out_(limits.outbound_messages) {}
    LinkImpl(asio::io_context& ioc, std::shared_ptr<asio::ssl::context> tls, const LinkLimits& limits) requires TLS
        : tls_(std::move(tls)), ws_(ioc, *tls_), limits_(limits), deadline_(ws_.get_executor()),
          out_(limits.outbound_messages) {}
    ~LinkImpl() { release_socket(); }
    LinkImpl(const LinkImpl&) = delete;
    LinkImpl& operator=(const LinkImpl&) = delete;

    void configure(beast::role_type role) {
        websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(role);
        t.handshake_timeout = std::chrono::seconds(5);
        // The server drops links that go silent itself; the stream's idle timer would be set
        // afresh, a timer wait made, on every message read.
        if (role == beast::role_type::server) t.idle_timeout = websocket::stream_base::none();
        ws_.set_option(t);
        ws_.read_message_max(limits_.inbound_bytes);
        ws_.auto_fragment(false);
        boost::system::error_code ec;
        lowest().set_option(tcp::no_delay(true), ec);
        if (limits_.send_buffer > 0)
            lowest().set_option(asio::socket_base::send_buffer_size(int(limits_.send_buffer)), ec);
        // Beast answers control frames inside a read that never completes a message: they
        // are counted here, and a peer that floods them is cut off.
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
            const auto now = std::chrono::steady_clock::now();
            if (now - control_window_ >= std::chrono::seconds(1)) {
                control_window_ = now;
                control_count_ = 0;
            }
            if (++control_count_ > limits_.control_frames && abuse_.empty()) {
                abuse_ = "control frames";
                shutdown_socket();
            }
            if (kind == websocket::frame_type::close) peer_closed();
        });
    }

    void start_server() requires(!TLS) {
        server_ = true;
        configure(beast::role_type::server);
        parser_.emplace();
        parser_->header_limit(8192);
        parser_->body_limit(0);
        auto self = this->shared_from_this();
        http::async_read(ws_.next_layer(), rbuf_, *parser_, [self](beast::error_code ec, size_t) {
            // A plain request (the browser fetching the client's files) goes to the file server;
            // one that has a body it may not send is answered there too.
            // (A body is refused once the whole header has been read.)
            const bool header = !ec || ec == http::error::body_limit;
            if (header && self->plain_request && !websocket::is_upgrade(self->parser_->get())) return self->hand_over({});
            // So is one the parser refused, to be told why.
            if (ec && self->plain_request && ec.category() == http::make_error_code(http::error::bad_target).category())
                return self->hand_over(ec);
            if (ec || !websocket::is_upgrade(self->parser_->get())) return self->fail();
            self->path_ = std::string(self->parser_->get().target());
            if (self->path_.empty()) self->path_ = "/";
            self->ws_.async_accept(self->parser_->get(), [self](beast::error_code ec2) {
                if (ec2) return self->fail();
                self->opened();
            });
        });
    }

    void start_client(const std::string& host, uint16_t port, const std::string& path, HeaderLines headers = {}) {
        path_ = path.empty() ? "/" : path;
        headers_ = std::move(headers);
        host_ = host;
        resolver_.emplace(ws_.get_executor());
        auto self = this->shared_from_this();
        // A peer that takes the connection and then says nothing must not keep it connecting.
        deadline_.expires_after(seconds(std::max(0.05, limits_.connect_seconds)));
        std::weak_ptr<LinkImpl> weak = self;
        deadline_.async_wait([weak](beast::error_code ec) {
            auto me = weak.lock();
            if (!ec && me && me->state_ == LinkState::connecting) me->fail("connecting to " + me->host_ + " timed out");
        });
        connect_stream(*resolver_, ws_.next_layer(), host, port, self, [self](const std::string& why, const tcp::endpoint& ep) {
            if (!why.empty()) return self->fail(why);
            self->peer_ = address_text(ep);
            self->configure(beast::role_type::client);
            self->upgrade();
        });
    }

    LinkState state() const { return state_; }
    const std::string& error() const { return error_; }

    // Takes the socket, the request and what came after it of a connection that asked for no
    // WebSocket, or the parser's error for a request it refused; the link then reads as closed,
    // with nothing to say about it. Server links only.
    std::function<void(tcp::socket, http::request<http::empty_body>, beast::flat_buffer, beast::error_code)> plain_request;

    bool receive(Message& out) {
        if (in_.empty()) return false;
        in_.pop(out);
        if (state_ == LinkState::open && !reading_ && !in_.full()) read_next();
        return true;
    }

    bool send(bool text, std::span<const uint8_t> data) {
        if (!room_for(data.size())) return false;
        Outgoing& o = out_.push();
        o.text = text;
        // A slot grows to a power of two, so messages of slowly varying sizes (bulletins) stop
        // growing it after a step or two instead of at each new longest one.
        if (o.data.capacity() < data.size()) o.data.reserve(std::bit_ceil(std::max<size_t>(data.size(), 1024)));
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
        arm_shutdown();
        if (!writing_) start_close();
    }

    size_t queued_bytes() const { return out_bytes_; }
    const std::string& path() const { return path_; }
    const std::string& peer() const { return peer_; }
    int close_code() const { return close_code_; }
    const std::string& close_reason() const { return close_reason_; }
    const std::string& abuse() const { return abuse_; }

    // Closes at once. A server's close frame (unmasked: FIN and close, the length, the code) is
    // written only when the socket takes it without waiting and nothing else is being written;
    // then the socket is let go, whether the peer answers or not.
    void cut(int code) {
        if (state_ == LinkState::closed) return;
        if (server_ && state_ == LinkState::open && !writing_ && !closing_requested_) {
            const std::array<uint8_t, 4> frame{0x88, 2, uint8_t((code >> 8) & 0xff), uint8_t(code & 0xff)};
            boost::system::error_code ec;
            lowest().non_blocking(true, ec);
            if (!ec) lowest().write_some(asio::buffer(frame), ec);
        }
        shutdown_socket();
    }

    // The facade is gone: finish a close handshake on our own, or cut the socket.
    void abandon() {
        if (state_ == LinkState::open) close(1001, "");
        else if (state_ == LinkState::connecting) shutdown_socket();
    }

private:
    Lowest& lowest() { return beast::get_lowest_layer(ws_); }

    static std::chrono::steady_clock::duration seconds(double s) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
    }

    // A closing link gets a little while to finish its write and its handshake, then its
    // socket is cut: a peer that stops reading would otherwise hold it until the idle timeout.
    void arm_shutdown() {
        deadline_.expires_after(seconds(std::max(0.0, limits_.close_seconds)));
        std::weak_ptr<LinkImpl> weak = this->shared_from_this();
        deadline_.async_wait([weak](beast::error_code ec) {
            auto me = weak.lock();
            if (!ec && me) me->shutdown_socket();
        });
    }

    // The peer's close frame ends the link for its owner at once, with the peer's code: a
    // peer (or a proxy before it) that keeps the connection open would otherwise hide it
    // until the teardown gave up. The teardown goes on in the background, bounded.
    void peer_closed() {
        if (state_ == LinkState::closed) return;
        const auto r = ws_.reason();
        if (r.code != websocket::close_code::none) {
            close_code_ = r.code;
            close_reason_ = std::string(r.reason.data(), r.reason.size());
        }
        if (!closing_requested_) arm_shutdown();  // our own close has one already
        state_ = LinkState::closed;
    }

    void release_socket() {
        if (tally_) --tally_->open;
        tally_.reset();
    }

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

    void upgrade() {
        if (!headers_.empty()) {
            ws_.set_option(websocket::stream_base::decorator([lines = headers_](websocket::request_type& req) {
                for (const auto& [name, value] : lines) req.set(name, value);
            }));
        }
        auto self = this->shared_from_this();
        ws_.async_handshake(host_, path_, [self](beast::error_code ec) {
            if (ec) return self->fail("WebSocket handshake with " + self->host_ + " failed: " + ec.message());
            self->opened();
        });
    }

    void opened() {
        deadline_.cancel();
        state_ = LinkState::open;
        parser_.reset();
        rbuf_.consume(rbuf_.size());
        read_next();
    }

    void hand_over(beast::error_code refused) {
        auto take = std::move(plain_request);
        plain_request = nullptr;
        take(tcp::socket(std::move(lowest())), parser_->release(), std::move(rbuf_), refused);
        fail();
    }

    void fail(std::string why = {}) {
        if (error_.empty() && !why.empty()) error_ = std::move(why);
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
        deadline_.cancel();
        boost::system::error_code ec;
        lowest().shutdown(tcp::socket::shutdown_both, ec);
        lowest().close(ec);
        release_socket();
    }

    // A handler that takes its memory from the link's own blocks.
    template <class F>
    auto bound(F&& f) {
        return asio::bind_allocator(HandlerAllocator<char>(memory_), std::forward<F>(f));
    }

    void read_next() {
        reading_ = true;
        auto self = this->shared_from_this();
        // The read buffer is the link's and keeps its storage between messages.
        ws_.async_read(rbuf_, bound([self](beast::error_code ec, size_t) {
            self->reading_ = false;
            if (ec == websocket::error::message_too_big && self->abuse_.empty()) self->abuse_ = "message too big";
            if (ec) return self->fail();
            if (self->state_ == LinkState::open) self->in_.push(self->ws_.got_text(), self->rbuf_.cdata());
            self->rbuf_.consume(self->rbuf_.size());
            if (self->state_ == LinkState::open && !self->in_.full()) self->read_next();
            // While closing, keep reading so the peer's close frame completes the handshake.
            else if (self->state_ == LinkState::closing) self->read_next();
        }));
    }

    void write_next() {
        writing_ = true;
        auto self = this->shared_from_this();
        ws_.text(out_.front().text);
        ws_.async_write(out_.front().buffers(), bound([self](beast::error_code ec, size_t) {
            self->writing_ = false;
            self->out_bytes_ -= self->out_.front().size();
            self->out_.pop_front();
            if (ec) return self->fail();
            if (self->closing_requested_) return self->start_close();
            if (!self->out_.empty()) self->write_next();
        }));
    }

    void start_close() {
        if (state_ == LinkState::closed) return;
        auto self = this->shared_from_this();
        ws_.async_close(close_reason_out_, [self](beast::error_code) { self->shutdown_socket(); });
    }

    std::shared_ptr<asio::ssl::context> tls_;  // before the stream, which refers to it
    HandlerMemory memory_;  // before the stream, whose pending operations may hold it
    websocket::stream<Stream> ws_;
    LinkLimits limits_;
    LinkState state_ = LinkState::connecting;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::optional<tcp::resolver> resolver_;
    // Connecting, the time to open; closing, the time to finish the close.
    asio::steady_timer deadline_;
    beast::flat_buffer rbuf_;
    InQueue in_;
    OutQueue out_;
    size_t out_bytes_ = 0;
    bool reading_ = false, writing_ = false, closing_requested_ = false;
    bool server_ = false;
    websocket::close_reason close_reason_out_;
    std::string path_ = "/", peer_, host_;
    HeaderLines headers_;  // extra lines of a client's handshake
    int close_code_ = 0;
    std::string close_reason_, error_;
    std::string abuse_;
    std::chrono::steady_clock::time_point control_window_{};
    int control_count_ = 0;
    std::shared_ptr<SocketTally> tally_;
};

template <class Stream>
class BeastLink final : public Link {
public:
    // A client link runs its own context; a server link's is run by its listener.
    BeastLink(std::shared_ptr<Context> ctx, std::shared_ptr<LinkImpl<Stream>> impl, bool own_context = true)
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
    void cut(int code) override { impl_->cut(code); }
    size_t queued_bytes() const override { return impl_->queued_bytes(); }
    std::string requested_path() const override { return impl_->path(); }
    std::string peer_address() const override { return impl_->peer(); }
    int close_code() const override { return impl_->close_code(); }
    std::string close_reason() const override { return impl_->close_reason(); }
    std::string error() const override { return impl_->error(); }
    std::string abuse() const override { return impl_->abuse(); }

private:
    std::shared_ptr<Context> ctx_;  // declared first: destroyed last
    std::shared_ptr<LinkImpl<Stream>> impl_;
    bool own_context_;
};

}  // namespace net::beast_link
