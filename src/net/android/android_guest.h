#pragma once
// The Android account client: talks JSON to the account service on the game's web origin, keeps
// the rotating session cookie in a small private file, and gives the headers with which the
// client opens its game socket, so that the server knows whose garage to open. The cookie is a
// secret: it is never printed or logged.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/io/http_client.h"

namespace net {

class AndroidGuest {
public:
    static constexpr std::string_view ORIGIN = KORVETH_WEB_ORIGIN;
    static constexpr std::string_view ENDPOINT_PATH = "/tavrik/live";  // wss on the origin's host
    static constexpr std::string_view ACCOUNT_PATH = "/tavrik/account";
    static constexpr std::string_view COOKIE = "__Host-race-session=";
    static constexpr std::string_view STORE = "android_guest.dat";
    static constexpr std::size_t BODY_LIMIT = 8192;
    static constexpr double TIMEOUT = 12.0;  // s

    // The texts a request ends in.
    static constexpr std::string_view WAIT = "Подожди, соединяемся…";
    static constexpr std::string_view FAILED = "Не удалось связаться с гаражом. Повтори ещё раз.";
    static constexpr std::string_view NOT_SAVED = "Не удалось сохранить вход. Освободи место и повтори.";

    using Headers = std::vector<std::pair<std::string, std::string>>;
    using Fetch = std::function<std::unique_ptr<HttpRequest>(const HttpCall&)>;

    // origin: the game's web origin (tests give their local server's); file: the cookie file in
    // the app's own storage ("" for none); user_agent: the platform's (see `user_agent`).
    AndroidGuest(std::string origin = std::string(ORIGIN), std::string file = std::string(STORE),
                 std::string user_agent = user_agent_for("", ""), Fetch fetch = nullptr);

    // "Vantorix-APK/1 (Android <version>; <model> Build/1) Mobile" on Android (both given),
    // "Vantorix-APK/1 (Test)" elsewhere.
    static std::string user_agent_for(std::string_view version, std::string_view model);

    // Exactly COOKIE followed by 64 hexadecimal digits.
    static bool valid_cookie(std::string_view text);

    // The last valid session cookie among a reply's Set-Cookie lines (any letter case), or "".
    static std::string rotated(const Headers& reply_headers);

    // What one account reply says: the text it ends in ("" on success) and, on success, the
    // rotated cookie ("" when the held one stays), the address and the diagnostics flag.
    struct Reply {
        std::string text;
        std::string cookie;
        std::string email;
        bool diagnostics = false;
    };
    // holding: a cookie is held now (an "open" may then keep it).
    static Reply read_reply(const HttpResponse& reply, std::string_view op, bool holding);

    // The Origin, User-Agent and (with a cookie) Cookie lines, for requests and the game socket.
    Headers headers() const;

    // The game socket's address: wss (ws for an http test origin) on the origin's host.
    std::string endpoint() const;

    // Sends op ("open", "register", "login" or "logout"); done gets "" on success, else the text
    // for the player. width and height are the window's, reported by "open". A request already
    // under way, or one that cannot start, answers at once.
    void request(std::string_view op, int width, int height, std::string_view mail, std::string_view password,
                 std::function<void(const std::string&)> done);

    // Once a frame: advances the request under way.
    void poll();

    bool has_cookie() const { return !cookie_.empty(); }

    std::string email;
    bool diagnostics = false;
    bool busy = false;

private:
    std::string _finish(const HttpRequest& r);
    std::string _store();

    std::string cookie_, file_, origin_, agent_, op_;
    Fetch fetch_;
    std::unique_ptr<HttpRequest> request_;
    std::function<void(const std::string&)> done_;
};

}  // namespace net
