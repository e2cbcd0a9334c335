#pragma once
// The WebSocket links the game speaks over: one interface, Beast behind it natively and a
// loopback pair for tests. Everything is polled from the one main loop; nothing here
// starts a thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// Extra header lines of a client's opening handshake (name, value).
using HeaderLines = std::vector<std::pair<std::string, std::string>>;

enum class LinkState { connecting, open, closing, closed };

struct Message {
    bool text = false;
    std::vector<uint8_t> data;
};

// Buffer limits of one link, fixed when it is accepted or opened.
struct LinkLimits {
    size_t inbound_bytes = 4096;      // a longer message closes the link
    size_t outbound_bytes = 16384;    // queued bytes not yet written
    size_t outbound_messages = 32;    // queued messages not yet written
    // The kernel's send buffer asked for (0: the system's own, which grows to megabytes), so
    // that a peer that stops reading shows in `queued_bytes` within seconds.
    size_t send_buffer = 32768;
    // Ping, pong and close frames a peer may send in one second; more cut the link.
    int control_frames = 32;
    double connect_seconds = 10;      // a client link not open by then closes (resolving, TLS included)
    // A closing link whose peer has not taken the close within this long is cut off, its
    // socket closed, whatever is still being written.
    double close_seconds = 1.5;
};

class Link {
public:
    virtual ~Link() = default;

    // Runs pending network work for this link; cheap when there is none.
    // A link accepted by a listener is run by the listener's `poll`; its own does nothing.
    virtual void poll() = 0;
    virtual LinkState state() const = 0;

    // Takes the oldest received message; false when none is waiting.
    virtual bool receive(Message& out) = 0;

    // Queues a message; false when the link is not open or its outbound limits are reached
    // (the message is then not sent at all).
    virtual bool send(bool text, std::span<const uint8_t> data) = 0;
    bool send_text(std::string_view s) {
        return send(true, {reinterpret_cast<const uint8_t*>(s.data()), s.size()});
    }
    bool send_binary(std::span<const uint8_t> b) { return send(false, b); }

    // Queues the binary message of the first `prefix` bytes of a buffer that other links share,
    // then `tail` (at most TAIL bytes). The shared bytes are not copied; the buffer must not
    // change while any link still holds it (its use count tells).
    static constexpr size_t TAIL = 64;
    virtual bool send_shared(std::shared_ptr<const std::vector<uint8_t>> shared, size_t prefix,
                             std::span<const uint8_t> tail) {
        if (!shared || prefix > shared->size() || tail.size() > TAIL) return false;
        std::vector<uint8_t> whole(shared->begin(), shared->begin() + std::ptrdiff_t(prefix));
        whole.insert(whole.end(), tail.begin(), tail.end());
        return send(false, whole);
    }

    // Starts the closing handshake with a close code and a reason.
    virtual void close(int code, std::string_view reason) = 0;
    // Closes at once, with no handshake to wait out: the close frame is sent when it can go
    // out without waiting, and the socket is let go now. For a link that never carried a game,
    // so that one whose peer never answers the close holds no descriptor meanwhile.
    virtual void cut(int code) { close(code, ""); }

    // Bytes queued for sending and not yet handed to the network.
    virtual size_t queued_bytes() const = 0;

    // The path the peer asked for in its handshake ("/" when none).
    virtual std::string requested_path() const = 0;
    // The peer's address as text, without the port ("127.0.0.1", "::1").
    virtual std::string peer_address() const = 0;
    // The close code and reason the peer sent, once closed (0 and empty when none).
    virtual int close_code() const = 0;
    virtual std::string close_reason() const = 0;
    // Why the link cut the peer off itself ("control frames", "message too big"), else empty.
    virtual std::string abuse() const { return {}; }
    // Why the link closed before or instead of opening (name resolution, connection, TLS and its
    // certificate, the handshake), readable; empty when nothing failed so.
    virtual std::string error() const { return {}; }
};

// A TCP listener that hands out WebSocket links.
class Listener {
public:
    virtual ~Listener() = default;

    // Opens the listener; on failure returns false and sets error to a readable text.
    virtual bool listen(const std::string& address, uint16_t port, std::string& error) = 0;
    // The port actually bound (useful with port 0).
    virtual uint16_t port() const = 0;
    // Runs pending network work: accepts, reads and writes of every link it made. One call
    // does a bounded amount, so that no peer can keep it busy; the rest waits for the next.
    virtual void poll() = 0;
    // Answers the plain HTTP requests of accepted connections (no WebSocket upgrade) with the
    // files of `folder` (GET and HEAD only; nothing outside the folder); without it they are
    // closed. False, with why, when the folder cannot be served.
    virtual bool serve_files(const std::string& folder, std::string& error) {
        error = "cannot serve files from " + folder + " on this listener";
        return false;
    }
    // Connections kept waiting to be taken; beyond it a newcomer closes the newest waiting one
    // of the address that has the most waiting, or is closed itself when that is its own.
    virtual void set_waiting_limit(size_t) {}
    // Connections waiting to be taken.
    virtual size_t waiting() const = 0;
    // The peer address of the oldest waiting connection (empty when none or unknown).
    virtual std::string waiting_peer() const { return {}; }
    // Sockets of the links it made that are not closed yet, those still finishing a close
    // after their owner let them go included: each holds a descriptor until then.
    virtual size_t open_links() const { return 0; }
    // Sockets of the file server (see serve_files) that cannot be given up: an answer under
    // way or a 503 going out. Each holds a descriptor; those waiting between requests go
    // whenever a request needs room, and are not counted.
    virtual size_t open_files() const { return 0; }
    // Takes the oldest waiting connection and starts its WebSocket handshake with the given
    // limits; nullptr when none waits.
    virtual std::unique_ptr<Link> accept(const LinkLimits& limits) = 0;
    // Takes the oldest waiting connection and closes it before any handshake.
    virtual void refuse() = 0;
    virtual void stop() = 0;
};

// The native listener over Boost.Beast and Asio.
std::unique_ptr<Listener> make_beast_listener();

// A client link over Boost.Beast: connects to ws://host:port/path. Polled like a server link.
std::unique_ptr<Link> make_beast_client(const std::string& host, uint16_t port, const std::string& path,
                                        const LinkLimits& limits = {}, const HeaderLines& headers = {});

// Trust for TLS clients: the system's CA store, and the PEM certificates given here as well (a
// private deployment's own CA; tests). The peer's chain and its name are always checked.
struct TlsTrust {
    std::string extra_ca_pem;
};

// A client link over TLS: wss://host:port/path, the certificate chain checked against the trust
// and its name (or address) against host. A certificate that fails closes the link with `error`
// saying why; there is no falling back to plain text.
std::unique_ptr<Link> make_tls_client(const std::string& host, uint16_t port, const std::string& path,
                                      const LinkLimits& limits = {}, const TlsTrust& trust = {},
                                      const HeaderLines& headers = {});

// The address parts of a ws:// or wss:// (http:// or https://) address; nothing for any other.
struct Address {
    bool secure = false;
    std::string host;  // without the brackets of an IPv6 address
    uint16_t port = 0;
    std::string target = "/";  // path and query
};
std::optional<Address> parse_address(std::string_view url, bool web_socket);

// A client link for a ws:// or wss:// address: plain or TLS as the address says; nullptr for
// any other address. `headers` go with the opening handshake; a line whose name is not a plain
// token or whose value holds a line break is left out, so no line can be smuggled in.
std::unique_ptr<Link> make_client(std::string_view url, const LinkLimits& limits = {}, const TlsTrust& trust = {},
                                  const HeaderLines& headers = {});

// The header lines that may go out as they are (see make_client).
HeaderLines safe_header_lines(const HeaderLines& headers);

}  // namespace net
