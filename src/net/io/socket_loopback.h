#pragma once
// In-process links for tests: the two ends of a connection, and a listener that tests
// feed connections into. Same interface and limits as the network links.

#include "net/io/socket.h"

#include <deque>
#include <memory>

namespace net {

struct LoopbackPipe;

// A listener whose connections come from `connect`; it binds nothing.
class LoopbackListener final : public Listener {
public:
    bool listen(const std::string& address, uint16_t port, std::string& error) override;
    uint16_t port() const override { return port_; }
    void poll() override {}
    size_t waiting() const override { return waiting_.size(); }
    std::string waiting_peer() const override;
    size_t open_links() const override { return closing; }
    std::unique_ptr<Link> accept(const LinkLimits& limits) override;
    void refuse() override;
    void stop() override { waiting_.clear(); }

    // Opens a connection as a client would; the returned end is the client's. `refused`
    // on it reports whether the listener closed it before any handshake. Without `upgrade`
    // the connection never finishes its handshake: it stays connecting once accepted.
    std::unique_ptr<Link> connect(const std::string& path = "/", const std::string& peer = "127.0.0.1",
                                  bool upgrade = true);
    // Makes the next listen() fail with this text.
    std::string fail_with;
    // Sockets that tests count as still closing after their links were let go (loopback
    // links close at once, and so are not counted).
    size_t closing = 0;

private:
    std::deque<std::shared_ptr<LoopbackPipe>> waiting_;
    uint16_t port_ = 0;
};

}  // namespace net
