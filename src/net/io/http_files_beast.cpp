// Answers plain HTTP requests with the files of one folder, over Beast on the listener's context.
// A larger read buffer than Beast's 4 KiB: the client's WebAssembly file is megabytes, and every
// chunk is one handler of the frame's bounded share.
#define BOOST_BEAST_FILE_BUFFER_SIZE 65536
#include "net/io/http_files_beast.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace net::beast_link {

namespace {

// Whether a request line names a version of HTTP other than ours, well formed ("HTTP/2.0"):
// that is no bad request but one we do not speak.
bool other_version(std::string_view bytes) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos || end == 0 || bytes[end - 1] != '\r') return false;
    const std::string_view line = bytes.substr(0, end - 1);
    if (line.size() < 9) return false;
    const std::string_view v = line.substr(line.size() - 9);
    return v.substr(0, 6) == " HTTP/" && std::isdigit((unsigned char)v[6]) && v[7] == '.' &&
           std::isdigit((unsigned char)v[8]);
}

// The answer to a request the parser refused (`bytes`: what was read of it); nothing where no
// answer is owed: the peer went away, or what it sent is no HTTP at all.
std::optional<http::status> refusal(const beast::error_code& ec, std::string_view bytes) {
    if (ec.category() != http::make_error_code(http::error::bad_target).category()) return std::nullopt;
    switch (static_cast<http::error>(ec.value())) {
        case http::error::end_of_stream:
        case http::error::partial_message:
        case http::error::short_read:
        case http::error::bad_method:
            return std::nullopt;
        case http::error::header_limit:
            return http::status::request_header_fields_too_large;
        case http::error::bad_version:
            if (other_version(bytes)) return http::status::http_version_not_supported;
            return http::status::bad_request;
        default:
            return http::status::bad_request;
    }
}

}  // namespace

// One connection's requests, one after another (a browser loads the page's files over a few
// kept connections); each answer has its deadline, and an idle connection closes.
class FileSession : public std::enable_shared_from_this<FileSession> {
public:
    static constexpr int MAX_REQUESTS = 1000;  // on one connection
    static constexpr auto IDLE = std::chrono::seconds(5);
    static constexpr auto LINGER = std::chrono::seconds(1);
    static constexpr size_t LINGER_BYTES = 64 << 10;

    // What the connection is doing: only an answer under way counts as a session; a waiting
    // one gives way when a request needs room; a 503 is written and the connection closed.
    enum class Phase { answering, waiting, turning_away };
    // A connection that cannot be taken back holds its descriptor as a link does, and is
    // counted with them; a waiting one is not, as it goes whenever a request needs room (or
    // within 5 s), and counting it would shut the gate on players while browsers keep their
    // connections after a page load.
    static bool counted(Phase phase) { return phase != Phase::waiting; }

    FileSession(std::shared_ptr<FileServer> server, tcp::socket socket, beast::flat_buffer buffer, std::string peer)
        : server_(std::move(server)), stream_(std::move(socket)), buffer_(std::move(buffer)), peer_(std::move(peer)) {
        server_->hold(*this);
    }
    ~FileSession() { close(); }

    const std::string& peer() const { return peer_; }
    Phase phase() const { return phase_; }

    void answer(const http::request<http::empty_body>& req, bool too_many) {
        const unsigned version = req.version() == 10 ? 10 : 11;
        const bool head = req.method() == http::verb::head;
        keep_ = !too_many && req.keep_alive() && ++served_ < MAX_REQUESTS;
        if (too_many) return plain(http::status::service_unavailable, version, head);
        if (req.method() != http::verb::get && !head) return plain(http::status::method_not_allowed, version, false);
        // A GET carries no body; one that says it does is no request of a browser.
        if (req.has_content_length() || req.chunked()) return plain(http::status::bad_request, version, head);
        const auto name = http_files::normalise(std::string_view(req.target().data(), req.target().size()));
        if (!name) return plain(http::status::bad_request, version, head);
        const auto found = http_files::find(server_->root_, *name, server_->limits_.file_bytes);
        if (found.found == http_files::Found::forbidden) return plain(http::status::forbidden, version, head);
        if (found.found != http_files::Found::file) return plain(http::status::not_found, version, head);

        const std::string_view type = http_files::content_type(*name);
        if (head) {
            http::response<http::empty_body> res{http::status::ok, version};
            headers(res, type);
            res.content_length(found.size);
            return send(std::move(res));
        }
        beast::error_code ec;
        http::file_body::value_type body;
        body.open(found.path.c_str(), beast::file_mode::scan, ec);
        if (ec) return plain(http::status::not_found, version, false);
        http::response<http::file_body> res{std::piecewise_construct, std::make_tuple(std::move(body)),
                                            std::make_tuple(http::status::ok, version)};
        headers(res, type);
        res.prepare_payload();
        send(std::move(res));
    }

    // A request the parser refused; the connection closes after the answer, or at once when
    // none is owed.
    void refuse(const beast::error_code& ec) {
        const auto read = buffer_.data();
        if (const auto status = refusal(ec, {static_cast<const char*>(read.data()), read.size()}))
            return plain(*status, 11, false);
        close();
    }

    // Closes the socket (its descriptor goes at once) and lets the server forget it; the
    // handlers still pending end with it.
    void close() {
        if (closed_) return;
        closed_ = true;
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
        server_->release(*this);
    }

private:
    void enter(Phase phase) {
        if (!closed_ && counted(phase) != counted(phase_)) server_->count(counted(phase) ? 1 : -1);
        phase_ = phase;
    }

    template <class Res>
    void headers(Res& res, std::string_view type) const {
        res.set(http::field::server, "korveth");
        res.set(http::field::content_type, type);
        res.set(http::field::cache_control, "no-cache");
        res.set("X-Content-Type-Options", "nosniff");
        res.keep_alive(keep_);
    }

    void plain(http::status status, unsigned version, bool head) {
        // After a refusal the rest of what the peer sent is not worth reading; a 503 is not
        // even worth that: it comes when there is no room, and the peer may try again.
        if (status == http::status::service_unavailable) keep_ = false, enter(Phase::turning_away);
        else if (status != http::status::not_found) keep_ = false, linger_ = true;
        http::response<http::string_body> res{status, version};
        headers(res, "text/plain; charset=utf-8");
        if (status == http::status::method_not_allowed) res.set(http::field::allow, "GET, HEAD");
        res.body() = std::string(http::obsolete_reason(status)) + "\n";
        res.prepare_payload();
        if (head) {
            http::response<http::empty_body> bare{status, version};
            for (const auto& f : res) bare.set(f.name_string(), f.value());
            return send(std::move(bare));
        }
        send(std::move(res));
    }

    template <class Res>
    void send(Res res) {
        auto held = std::make_shared<Res>(std::move(res));
        // The whole answer has one deadline, so a peer that reads slowly cannot hold it; a few
        // bytes of 503 get no more than the read-out of a refusal.
        if (phase_ == Phase::turning_away) stream_.expires_after(LINGER);
        else
            stream_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(server_->limits_.seconds)));
        auto self = shared_from_this();
        http::async_write(stream_, *held, [self, held](beast::error_code ec, size_t) {
            if (self->closed_) return;
            if (!ec && self->keep_) return self->read_next();
            if (!ec && self->linger_) return self->linger();
            self->close();
        });
    }

    void read_next() {
        enter(Phase::waiting);
        parser_.emplace();
        parser_->header_limit(uint32_t(server_->limits_.header_bytes));
        parser_->body_limit(0);
        stream_.expires_after(IDLE);
        auto self = shared_from_this();
        http::async_read(stream_, buffer_, *parser_, [self](beast::error_code ec, size_t) {
            if (self->closed_) return;
            const bool room = self->server_->may_answer(self->peer_);  // before this one counts
            self->enter(Phase::answering);
            if (ec && ec != http::error::body_limit) return self->refuse(ec);
            self->answer(self->parser_->get(), !room);
        });
    }

    // Closing with unread bytes would reset the connection, and the peer could lose the answer
    // with them: stop sending, read what is still coming for a moment, then close.
    void linger() {
        enter(Phase::waiting);
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.expires_after(LINGER);
        drain();
    }
    void drain() {
        auto self = shared_from_this();
        stream_.async_read_some(asio::buffer(scrap_), [self](beast::error_code ec, size_t n) {
            if (self->closed_) return;
            self->drained_ += n;
            if (ec || self->drained_ > LINGER_BYTES) return self->close();
            self->drain();
        });
    }

    std::shared_ptr<FileServer> server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;  // what the peer sent past the request being answered
    std::string peer_;           // its address
    std::optional<http::request_parser<http::empty_body>> parser_;
    Phase phase_ = Phase::answering;
    bool keep_ = false;
    bool linger_ = false;  // the answer was a refusal: read out the rest before closing
    bool closed_ = false;
    int served_ = 0;
    std::array<char, 4096> scrap_{};
    size_t drained_ = 0;
};

void FileServer::count(int change) {
    if (tally_) tally_->files = size_t(ptrdiff_t(tally_->files) + change);
}

void FileServer::hold(FileSession& session) {
    held_.push_back(&session);
    if (FileSession::counted(session.phase())) count(1);
}

void FileServer::release(FileSession& session) {
    const auto it = std::find(held_.begin(), held_.end(), &session);
    if (it == held_.end()) return;
    held_.erase(it);
    if (FileSession::counted(session.phase())) count(-1);
}

bool FileServer::may_answer(const std::string& peer) const {
    int all = 0, of_peer = 0;
    for (const FileSession* s : held_) {
        if (s->phase() != FileSession::Phase::answering) continue;
        ++all;
        if (s->peer() == peer) ++of_peer;
    }
    // One address may take every session but the share kept for the others.
    return all < limits_.sessions && of_peer < limits_.sessions - limits_.share;
}

bool FileServer::make_room(const std::string& peer) {
    // An address past its share gives up one of its own waiting connections, should it have
    // one; a full server one of the address that holds the most, so that a host keeping many
    // idle cannot keep the others out.
    const auto of_peer = std::count_if(held_.begin(), held_.end(), [&](const FileSession* s) { return s->peer() == peer; });
    if (of_peer >= limits_.share) close_waiting(&peer);
    if (held_.size() >= size_t(limits_.connections)) return close_waiting(nullptr);
    return true;
}

bool FileServer::close_waiting(const std::string* peer) {
    FileSession* victim = nullptr;
    long most = 0;
    for (FileSession* s : held_) {  // oldest first
        if (s->phase() != FileSession::Phase::waiting) continue;
        if (peer) {
            if (s->peer() != *peer) continue;
            victim = s;
            break;
        }
        const auto held = std::count_if(held_.begin(), held_.end(), [&](const FileSession* o) { return o->peer() == s->peer(); });
        if (held > most) most = held, victim = s;
    }
    if (!victim) return false;
    victim->close();
    return true;
}

void FileServer::serve(tcp::socket socket, http::request<http::empty_body> request, beast::flat_buffer buffer,
                       beast::error_code refused) {
    beast::error_code ec;
    const auto ep = socket.remote_endpoint(ec);
    std::string peer = ec ? std::string() : address_text(ep);
    const bool room = make_room(peer);
    const bool answer = room && may_answer(peer);
    auto session = std::make_shared<FileSession>(shared_from_this(), std::move(socket), std::move(buffer), std::move(peer));
    if (refused && room) return session->refuse(refused);
    session->answer(request, !answer);
}

}  // namespace net::beast_link
