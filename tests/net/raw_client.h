#pragma once
// A bare WebSocket peer over a TCP socket, for the peers a real client never is: one that
// floods control frames, never reads, never finishes its upgrade, or comes from another
// address (any 127.x.y.z is this machine).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace net::testing {

class RawClient {
public:
    // Connects to 127.0.0.1:port from `source`; a positive `receive_buffer` shrinks the
    // socket's receive buffer first.
    explicit RawClient(uint16_t port, const std::string& source = "127.0.0.1", int receive_buffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        timeval send_wait{0, 200'000};  // a flood never blocks its thread for long
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &send_wait, sizeof send_wait);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    // Sends the HTTP upgrade and waits for the server's 101 answer.
    bool upgrade(const std::string& path = "/", double seconds = 3) {
        const std::string request = "GET " + path +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        if (!write_all(request.data(), request.size())) return false;
        std::string answer;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (answer.find("\r\n\r\n") == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until || !wait_readable(10)) {
                if (std::chrono::steady_clock::now() >= until) return false;
                continue;
            }
            char c;
            if (::recv(fd_, &c, 1, 0) != 1) return false;  // byte by byte: no frame is taken with it
            answer += c;
        }
        return answer.rfind("HTTP/1.1 101", 0) == 0;
    }

    // Bytes as they are (a request cut short, say).
    bool send_raw(const std::string& bytes) { return write_all(bytes.data(), bytes.size()); }

    // `count` masked frames of one opcode with a payload of `size` bytes, in one write;
    // false once the server no longer takes them.
    bool frames(uint8_t opcode, int count, size_t size = 1) {
        std::vector<uint8_t> one{uint8_t(0x80 | opcode), uint8_t(0x80 | size), 0, 0, 0, 0};  // mask 0: payload as is
        one.resize(one.size() + size, 'x');
        std::vector<uint8_t> all;
        for (int i = 0; i < count; ++i) all.insert(all.end(), one.begin(), one.end());
        return write_all(all.data(), all.size());
    }

    // Reads and drops whatever comes until the server closes the connection; true when it
    // did within the time.
    bool closed_by_peer(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buf[4096];
        while (std::chrono::steady_clock::now() < until) {
            if (!wait_readable(10)) continue;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return true;
        }
        return false;
    }

    // Appends what has arrived within `ms` to out; false once the server has closed.
    bool read_some(std::string& out, int ms) {
        if (!wait_readable(ms)) return true;
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        out.append(buf, size_t(n));
        return true;
    }

private:
    bool write_all(const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    }
    bool wait_readable(int ms) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

    int fd_ = -1;
};

}  // namespace net::testing
