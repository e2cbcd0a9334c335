/*
 * Carries one account request at a time from sending to verdict. request() builds the JSON call
 * and keeps the handle, the op and the callback; poll() advances it, and on completion _finish()
 * has read_reply() judge the answer, then takes over any new cookie and writes it to the file. The
 * constructor loads that same file, so a session outlives the program, and headers() offers the
 * held cookie. A result travels as a text, in which empty means success.
 */
#include "net/android/android_guest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "net/files.h"

namespace net {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool same_name(std::string_view a, std::string_view b) {
    // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

// A missing or malformed file counts as no cookie.
std::string stored_cookie(const std::string& file) {
    if (file.empty()) return {};
    const auto text = files::read(file, 256);
    // A valid cookie is 84 characters, 20 of name and 64 digits, and must match to the last byte:
    // even a trailing newline makes the file count as holding none.
    return text && AndroidGuest::valid_cookie(*text) ? *text : std::string();
}

}  // namespace

// cookie_ is declared before file_ and so initialised first, which lets stored_cookie() read the
// file name before it is moved from. Reordering those fields would break the load.
AndroidGuest::AndroidGuest(std::string origin, std::string file, std::string user_agent, Fetch fetch)
    : cookie_(stored_cookie(file)), file_(std::move(file)), origin_(std::move(origin)), agent_(std::move(user_agent)),
      fetch_(fetch ? std::move(fetch) : Fetch([](const HttpCall& c) { return make_http_request(c); })) {}

std::string AndroidGuest::user_agent_for(std::string_view version, std::string_view model) {
    if (version.empty() && model.empty()) return "Vantorix-APK/1 (Test)";
    return "Vantorix-APK/1 (Android " + std::string(version) + "; " + std::string(model) + " Build/1) Mobile";
}

bool AndroidGuest::valid_cookie(std::string_view text) {
    if (text.size() != COOKIE.size() + 64 || text.substr(0, COOKIE.size()) != COOKIE) return false;
    return std::all_of(text.begin() + COOKIE.size(), text.end(), [](char c) { return std::isxdigit((unsigned char)c); });
}

std::string AndroidGuest::rotated(const Headers& reply_headers) {
    std::string found;
    for (const auto& [name, value] : reply_headers) {
        if (!same_name(name, "set-cookie")) continue;
        std::string_view v = trim(value);
        // Attributes such as "; Path=/" are cut off at the first ';'. Without one, find gives npos
        // and the whole value stays.
        v = trim(v.substr(0, v.find(';')));
        if (valid_cookie(v)) found = std::string(v);
    }
    return found;
}

AndroidGuest::Headers AndroidGuest::headers() const {
    Headers h{{"Origin", origin_}, {"User-Agent", agent_}};
    if (!cookie_.empty()) h.emplace_back("Cookie", cookie_);
    return h;
}

std::string AndroidGuest::endpoint() const {
    const bool plain = origin_.rfind("http://", 0) == 0;
    // An origin without "://" is taken whole as the host and gets wss.
    const std::string host = origin_.substr(origin_.find("://") == std::string::npos ? 0 : origin_.find("://") + 3);
    return (plain ? "ws://" : "wss://") + host + std::string(ENDPOINT_PATH);
}

void AndroidGuest::request(std::string_view op, int width, int height, std::string_view mail,
                           std::string_view password, std::function<void(const std::string&)> done) {
    // The refused caller is answered before anything is touched, so the request under way keeps
    // its op_ and done_.
    if (busy) {
        if (done) done(std::string(WAIT));
        return;
    }
    nlohmann::json body{{"op", op}};
    if (op == "open") {
        // Two 32-bit ints of at most 11 characters, the x and the terminator need 24 bytes, so the
        // text is never cut.
        char screen[32];
        std::snprintf(screen, sizeof screen, "%dx%d", width, height);
        body["visit"] = {{"source", "Android APK"}, {"screen", screen}};
    } else if (op == "register" || op == "login") {
        body["email"] = std::string(trim(mail));
        body["password"] = std::string(password);
    }
    HttpCall call;
    call.method = "POST";
    call.url = origin_ + std::string(ACCOUNT_PATH);
    call.headers = headers();
    call.headers.emplace_back("Content-Type", "application/json");
    // Text that is not UTF-8 goes out replaced, never as an error.
    call.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    call.body_limit = BODY_LIMIT;
    call.timeout_seconds = TIMEOUT;
    request_ = fetch_(call);
    // The password lives no longer than the sending.
    std::fill(call.body.begin(), call.body.end(), '\0');
    // No handle, or one that ended without an answer, is reported here while busy and done_ are
    // still untouched. One already answered waits for the next poll().
    if (!request_ || (request_->done() && !request_->answered())) {
        request_.reset();
        if (done) done(std::string(FAILED));
        return;
    }
    op_ = std::string(op);
    done_ = std::move(done);
    busy = true;
}

void AndroidGuest::poll() {
    if (!request_) return;
    request_->poll();
    if (!request_->done()) return;
    const std::string message = _finish(*request_);
    request_.reset();
    busy = false;
    // The state is cleared and the callback moved out before the call, so done may start the next
    // request from inside; otherwise that request would be told to wait, or lose its own callback.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(message);
}

AndroidGuest::Reply AndroidGuest::read_reply(const HttpResponse& reply, std::string_view op, bool holding) {
    Reply out;
    // Failure is the default verdict, so a check that returns early needs no text of its own; it
    // is emptied at the end.
    out.text = std::string(FAILED);
    if (reply.body.size() > BODY_LIMIT) return out;
    const nlohmann::json doc = nlohmann::json::parse(reply.body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return out;
    if (reply.status != 200) {
        const auto m = doc.find("message");
        if (m != doc.end() && m->is_string()) out.text = m->get<std::string>();
        return out;
    }
    const auto mail = doc.find("email");
    // The key must be present but may be null, which becomes an empty address.
    if (mail == doc.end() || !(mail->is_string() || mail->is_null())) return out;
    out.cookie = rotated(reply.headers);
    // A register, login or logout must bring a new cookie; only an open with one already held may
    // do without.
    if (out.cookie.empty() && !(op == "open" && holding)) return out;
    out.email = mail->is_string() ? mail->get<std::string>() : std::string();
    const auto flag = doc.find("diagnostics");
    out.diagnostics = flag != doc.end() && flag->is_boolean() && flag->get<bool>();
    out.text.clear();
    return out;
}

std::string AndroidGuest::_finish(const HttpRequest& r) {
    if (!r.answered()) return std::string(FAILED);
    const Reply reply = read_reply(r.response(), op_, !cookie_.empty());
    if (!reply.text.empty()) return reply.text;
    if (!reply.cookie.empty()) cookie_ = reply.cookie;
    email = reply.email;
    diagnostics = reply.diagnostics;
    // The file is also rewritten when it differs from the held cookie, so a save that failed is
    // tried again after a later success. The cookie and address are in force by now, even if this
    // ends in NOT_SAVED.
    if (!file_.empty() && (!reply.cookie.empty() || stored_cookie(file_) != cookie_)) return _store();
    return {};
}

// The cookie file: private to its owner, replaced atomically, read back to be sure it holds.
std::string AndroidGuest::_store() {
    files::WriteOptions options;
    options.backup = false;
    options.mode = 0600;
    if (!files::write_atomic(file_, cookie_, options)) return std::string(NOT_SAVED);
    const auto back = files::read(file_, 256);
    if (!back || *back != cookie_) return std::string(NOT_SAVED);
    return {};
}

}  // namespace net
