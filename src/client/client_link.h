#pragma once
// The client's link to the game server as a state machine without a socket: connection
// attempts, the back-off between them, the silence limits and the fall-back to the practice
// room. The glue owns the socket and the rooms; it reports what the socket did and carries out
// the effects each call hands back. Time is seconds of real time, stepped once per frame.

#include <optional>
#include <string>
#include <string_view>

#include <cstdint>

#include "sim/rng.h"

namespace client {

inline constexpr std::string_view BANNER_RECONNECT = "Восстанавливаем связь с твоим гаражом…";
inline constexpr std::string_view BANNER_FULL = "Все места заняты · Ищем свободное…";
inline constexpr std::string_view TOAST_NO_SERVER = "Сервер недоступен · тренировка";
inline constexpr std::string_view TOAST_LINK_LOST = "Связь прервалась · тренировка";
inline constexpr std::string_view TOAST_GUEST = "Второе окно · временный гость";

// The server refused: its rooms are full.
inline constexpr int CLOSE_ROOM_LIMIT = 1008;
// Silence limits: before the first good snapshot of a run, and once online.
inline constexpr double SILENCE_FIRST = 8.0;
inline constexpr double SILENCE_ONLINE = 4.5;

struct Toast {
    std::string text;
    double seconds = 0.0;
    bool operator==(const Toast&) const = default;
};

// What the glue does after a call, in this order: close, then connect / send / start.
struct Effects {
    bool close = false;         // close and drop the socket
    bool attempt = false;       // a new attempt: forget the last input packet, the timing window, the settle frames
    bool connect = false;       // make a new socket and connect it to the endpoint
    bool open_account = false;  // Android career: run the account's "open" request first
    bool send_hello = false;    // the hello text, then the control requests
    bool practice = false;      // start the practice room
    bool drop_local = false;    // save the local profile, drop the local room and profile
    bool joined = false;        // first good snapshot of a connection: reset playback, print JOINED
    bool stage_full = false;    // tell the page its rooms are full
    bool hide_banner = false;
    std::optional<std::string> banner;  // show the banner with this text
    std::optional<Toast> toast;
};

// What the socket looks like this frame.
struct SocketState {
    bool open = false;               // the handshake is done
    bool closed = false;             // closing or closed
    int close_code = 0;              // the close code when closed
    bool message_waiting = false;    // a message is waiting to be taken
};

class Link {
public:
    enum class Phase { idle, waiting, opening_account, connecting, greeting, online, offline_room };

    struct Config {
        bool career = false;
        bool android_account = false;  // Android career, not a trial: the account opens the way
    };

    // `seed` drives the random back-offs (the glue seeds it from the system's entropy).
    Link(Config config, std::uint64_t seed);

    // One connection attempt (`_connect_server`): any socket goes; the silence clock restarts.
    Effects connect_server();
    // The socket could not even be made.
    Effects connect_failed() { return retry(false); }
    // The account's "open" request answered: "" means success and the socket is made.
    Effects account_opened(std::string_view failure);
    // Ends the attempt and plans the next (`_retry`); full = refused with the room limit code.
    Effects retry(bool full = false);
    // The per-frame step (`_network`), before anything reads the frame state.
    Effects network(double dt, const SocketState& socket);
    // The newest snapshot of this frame decoded well.
    Effects good_snapshot();
    // An offline room now runs: practice (after `Effects::practice`, or --solo) or a hunt
    // scene / test drive (`practice` false), which never connect.
    void local_room_started(bool practice);
    // The "online" action op: only from an offline room with no socket (practice).
    Effects go_online();
    // An Android guest join reply hands off to the account form.
    Effects guest_handoff();
    // An Android account switch: the next good snapshot joins afresh.
    void go_offline() { online_ = false; }
    // An account request runs: the back-off clock stands still.
    void set_switching(bool on) { switching_ = on; }
    // The first world frame was shown (the page is told about full rooms only before it).
    void world_frame_shown() { world_shown_ = true; }

    Phase phase() const;
    bool online() const { return online_; }
    int retries() const { return retries_; }
    double backoff() const { return backoff_; }
    double timeout() const { return timeout_; }
    bool has_socket() const { return socket_; }
    bool hello() const { return hello_; }
    bool local_room() const { return local_; }

private:
    // Closes the socket of this attempt, if any.
    Effects drop_socket();

    Config config_;
    sim::Rng rng_;
    bool socket_ = false;
    bool awaiting_account_ = false;
    bool hello_ = false;
    bool online_ = false;
    bool answered_ = false;  // a good snapshot came on this socket
    int retries_ = 0;
    double backoff_ = 0.0;
    double timeout_ = 0.0;
    bool local_ = false;
    bool practice_ = false;
    bool switching_ = false;
    bool world_shown_ = false;
};

}  // namespace client
