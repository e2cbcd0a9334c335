#pragma once
// What the server benches share: the identity token of each client and a free loopback port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

// A distinct valid token per client number.
inline std::string token(int n) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%032x", unsigned(n + 1) * 2654435761u);
    return buf;
}

// A port nothing listens on now (another program may still take it first).
inline uint16_t free_port() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace bench
