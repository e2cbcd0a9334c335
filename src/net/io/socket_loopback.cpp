/*
 * Joins a client end and a server end in memory through one shared pipe, so no socket or thread
 * takes part. `connect` queues the pipe on the listener and hands back the client's end; `accept`
 * later takes the oldest pipe, gives it limits and opens it. A send appends to the other end's
 * queue and `receive` pops from its own. State, close code and reason live in the pipe, so
 * whatever one end sets the other sees at once.
 */
#include "net/io/socket_loopback.h"

namespace net {

// Both directions of one connection. Index 0 is the server's end, 1 the client's.
struct LoopbackPipe {
    std::deque<Message> queue[2];  // messages waiting to be received by end i
    // One state serves both ends. It leaves connecting only through `accept`, a refusal or a
    // close, and sends fail until it is open, so `limits` is filled in before a send consults it.
    LinkState state = LinkState::connecting;
    LinkLimits limits;
    std::string path, peer;
    bool upgrade = true;
    // 0 means that no close code has been set yet; the destructor of a link relies on this.
    int code = 0;
    std::string reason;
};

namespace {

class LoopbackLink final : public Link {
public:
    LoopbackLink(std::shared_ptr<LoopbackPipe> p, int side) : pipe_(std::move(p)), side_(side) {}
    // Dropping an end without `close` looks to the other end like a lost connection, hence 1006.
    // After a proper close the state is already closed, and the code and reason stay as they were.
    ~LoopbackLink() override {
        if (pipe_->state != LinkState::closed) {
            pipe_->state = LinkState::closed;
            if (pipe_->code == 0) pipe_->code = 1006;
        }
    }
    void poll() override {}
    LinkState state() const override { return pipe_->state; }
    // The state is not consulted, so messages queued before a close can still be drained after it.
    bool receive(Message& out) override {
        auto& q = pipe_->queue[side_];
        if (q.empty()) return false;
        out = std::move(q.front());
        q.pop_front();
        return true;
    }
    bool send(bool text, std::span<const uint8_t> data) override {
        if (pipe_->state != LinkState::open) return false;
        auto& q = pipe_->queue[1 - side_];
        // The server's end keeps the outbound limits; a client end models an eager peer.
        if (side_ == 0) {
            // With a limit of 2, a third send fails until the client receives one message; the
            // link stays open.
            if (q.size() >= pipe_->limits.outbound_messages) return false;
        } else if (data.size() > pipe_->limits.inbound_bytes) {
            pipe_->state = LinkState::closed;
            pipe_->code = 1009;
            return false;
        }
        q.push_back({text, std::vector<uint8_t>(data.begin(), data.end())});
        return true;
    }
    // Joins the first `prefix` bytes of the shared buffer and the tail into one message of its
    // own: a prefix of 10 and a tail of 4 queue 14 bytes. The shared buffer is only read, so other
    // links can go on using it.
    bool send_shared(std::shared_ptr<const std::vector<uint8_t>> shared, size_t prefix,
                     std::span<const uint8_t> tail) override {
        if (!shared || prefix > shared->size() || tail.size() > TAIL) return false;
        if (side_ != 0 || pipe_->state != LinkState::open) return Link::send_shared(std::move(shared), prefix, tail);
        auto& q = pipe_->queue[1];
        if (q.size() >= pipe_->limits.outbound_messages) return false;
        Message m;
        m.data.reserve(prefix + tail.size());
        m.data.assign(shared->begin(), shared->begin() + std::ptrdiff_t(prefix));
        m.data.insert(m.data.end(), tail.begin(), tail.end());
        q.push_back(std::move(m));
        return true;
    }
    void close(int code, std::string_view reason) override {
        if (pipe_->state == LinkState::closed) return;
        pipe_->state = LinkState::closed;
        pipe_->code = code;
        pipe_->reason = std::string(reason);
    }
    // What the server end has queued and the client has not yet taken.
    size_t queued_bytes() const override {
        size_t n = 0;
        for (const auto& m : pipe_->queue[1 - side_]) n += m.data.size();
        return side_ == 0 ? n : 0;
    }
    std::string requested_path() const override { return pipe_->path; }
    std::string peer_address() const override { return pipe_->peer; }
    int close_code() const override { return pipe_->code; }
    std::string close_reason() const override { return pipe_->reason; }

private:
    std::shared_ptr<LoopbackPipe> pipe_;
    int side_;
};

}  // namespace

// The port is only remembered, so asking for 0 also reports 0.
bool LoopbackListener::listen(const std::string&, uint16_t port, std::string& error) {
    if (!fail_with.empty()) {
        error = fail_with;
        return false;
    }
    port_ = port;
    return true;
}

std::unique_ptr<Link> LoopbackListener::connect(const std::string& path, const std::string& peer, bool upgrade) {
    auto p = std::make_shared<LoopbackPipe>();
    p->path = path;
    p->peer = peer;
    p->upgrade = upgrade;
    waiting_.push_back(p);
    return std::make_unique<LoopbackLink>(p, 1);
}

std::unique_ptr<Link> LoopbackListener::accept(const LinkLimits& limits) {
    if (waiting_.empty()) return nullptr;
    auto p = waiting_.front();
    waiting_.pop_front();
    // The client may have gone while its pipe waited. The caller still gets a link, already
    // closed, so that null keeps meaning that nothing was waiting.
    if (p->state == LinkState::closed) return std::make_unique<LoopbackLink>(p, 0);
    p->limits = limits;
    if (p->upgrade) p->state = LinkState::open;  // the handshake completes at once
    return std::make_unique<LoopbackLink>(p, 0);
}

std::string LoopbackListener::waiting_peer() const { return waiting_.empty() ? std::string() : waiting_.front()->peer; }

void LoopbackListener::refuse() {
    if (waiting_.empty()) return;
    // The client's end holds the same pipe, so the state and code must be set before the listener
    // lets go of it.
    waiting_.front()->state = LinkState::closed;
    waiting_.front()->code = 1006;
    waiting_.pop_front();
}

}  // namespace net
