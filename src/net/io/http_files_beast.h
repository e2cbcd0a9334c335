#pragma once
// Plain HTTP requests on the game port: the listener hands every request that is no WebSocket
// upgrade here, which answers it (and what follows on that connection) with files of the folder.
// Internal to the socket sources.

#include <memory>
#include <string>
#include <vector>

#include "net/io/beast_link.h"
#include "net/io/http_files.h"

namespace net::beast_link {

class FileSession;

class FileServer : public std::enable_shared_from_this<FileServer> {
public:
    // `tally` counts the listener's sockets: those held here are counted in its `files` while
    // they cannot be given up (an answer under way, a 503 going out).
    FileServer(std::string root_real, const http_files::Limits& limits, std::shared_ptr<SocketTally> tally = nullptr)
        : root_(std::move(root_real)), limits_(limits), tally_(std::move(tally)) {}

    // Answers a request whose header has been read (`buffer` holds what came after it), then
    // the connection's further requests while the peer keeps it, then closes the socket. With
    // `refused` (the parser's error) the request is answered with the matching refusal.
    void serve(tcp::socket socket, http::request<http::empty_body> request, beast::flat_buffer buffer,
               beast::error_code refused = {});

    const http_files::Limits& limits() const { return limits_; }

private:
    friend class FileSession;
    void count(int change);  // in the tally
    void hold(FileSession& session);
    void release(FileSession& session);
    // Whether a connection of `peer` may be taken, once a waiting one has been closed for it
    // where needed.
    bool make_room(const std::string& peer);
    // Closes the oldest waiting connection of `peer`, or (none given) of the address that
    // holds the most; false when there is none.
    bool close_waiting(const std::string* peer);
    // Whether a request of `peer` may be answered now rather than refused with 503.
    bool may_answer(const std::string& peer) const;

    std::string root_;
    http_files::Limits limits_;
    std::shared_ptr<SocketTally> tally_;
    std::vector<FileSession*> held_;  // in the order they came
};

}  // namespace net::beast_link
