#pragma once
// Plain HTTP requests on the game port: the listener hands every request that is no WebSocket
// upgrade here, which answers it (and what follows on that connection) with files of the folder.
// Internal to the socket sources.

#include <memory>
#include <string>

#include "net/io/beast_link.h"
#include "net/io/http_files.h"

namespace net::beast_link {

class FileServer : public std::enable_shared_from_this<FileServer> {
public:
    FileServer(std::string root_real, const http_files::Limits& limits) : root_(std::move(root_real)), limits_(limits) {}

    // Answers a request whose header has been read (`buffer` holds what came after it), then
    // the connection's further requests while the peer keeps it, then closes the socket. With
    // `refused` (the parser's error) the request is answered with the matching refusal.
    void serve(tcp::socket socket, http::request<http::empty_body> request, beast::flat_buffer buffer,
               beast::error_code refused = {});

    const http_files::Limits& limits() const { return limits_; }
    int sessions() const { return sessions_; }

private:
    friend class FileSession;
    std::string root_;
    http_files::Limits limits_;
    int sessions_ = 0;
};

}  // namespace net::beast_link
