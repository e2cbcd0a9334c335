/*
 * Turns each socket report, account answer and decoded snapshot into an Effects value, and
 * performs no input or output itself. A connection runs through connect_server, a hello sent by
 * network, and good_snapshot; a failure goes through retry, which either sets a back-off for
 * network to count down or falls back to practice. Call network once per frame before
 * good_snapshot, since it ages the silence clock that a good snapshot resets.
 */
#include "client_link.h"

#include <algorithm>

namespace client {

Link::Link(Config config, std::uint64_t seed) : config_(config), rng_(seed) {}

// Clears only what belongs to one socket. online_, retries_ and both clocks survive, so each
// caller settles those itself.
Effects Link::drop_socket() {
    Effects e;
    e.close = socket_;
    socket_ = false;
    hello_ = false;
    answered_ = false;
    return e;
}

Effects Link::connect_server() {
    Effects e = drop_socket();
    e.attempt = true;
    if (config_.android_account) {
        backoff_ = 0.0;
        awaiting_account_ = true;
        e.open_account = true;
        return e;
    }
    timeout_ = 0.0;
    socket_ = true;
    e.connect = true;
    return e;
}

// An answer nobody waits for is ignored, so a repeated one cannot open a second socket.
Effects Link::account_opened(std::string_view failure) {
    if (!awaiting_account_) return {};
    awaiting_account_ = false;
    if (!failure.empty()) {
        Effects e = retry(false);
        e.banner = std::string(failure);
        return e;
    }
    Effects e;
    timeout_ = 0.0;
    socket_ = true;
    e.connect = true;
    return e;
}

// Career never gives up: the waits are 0.65, 1.3, 1.95 and 2.6 s, then 3.0 s (5 * 0.65 = 3.25,
// capped). Otherwise two retries follow, after 0.18-0.55 s and 0.36-1.10 s, and the next failure
// ends in practice.
Effects Link::retry(bool full) {
    Effects e = drop_socket();
    if (config_.career) {
        online_ = false;
        retries_ = std::min(retries_ + 1, 5);
        backoff_ = std::min(retries_ * 0.65, 3.0);
        e.banner = std::string(BANNER_RECONNECT);
        if (full) {
            backoff_ = rng_.uniform(3.0, 5.0);
            e.banner = std::string(BANNER_FULL);
            e.stage_full = !world_shown_;
        }
        return e;
    }
    if (retries_ < 2) {
        retries_ += 1;
        backoff_ = rng_.uniform(0.18, 0.55) * retries_;
        return e;
    }
    // The third failure in a row: practice, or the practice room that already runs.
    backoff_ = 0.0;
    if (online_) e.toast = Toast{std::string(TOAST_LINK_LOST), 3.0};
    else e.toast = Toast{std::string(TOAST_NO_SERVER), 2.8};
    e.practice = !local_;
    if (e.practice) local_room_started(true);
    else online_ = false;
    return e;
}

Effects Link::network(double dt, const SocketState& socket) {
    // A frame time that is no time (negative, NaN) must not stall the clocks for good.
    if (!(dt > 0.0)) dt = 0.0;
    if (!socket_) {
        // A back-off of zero means that no attempt is planned, so an idle link stays idle until
        // connect_server is called.
        if (awaiting_account_ || switching_ || backoff_ <= 0.0) return {};
        backoff_ -= dt;
        return backoff_ <= 0.0 ? connect_server() : Effects{};
    }
    timeout_ += dt;
    const double limit = online_ ? SILENCE_ONLINE : SILENCE_FIRST;
    // A waiting message holds off the silence limit, so one long frame does not discard a snapshot
    // that has already arrived. A closed socket ends the attempt regardless.
    if (socket.closed || (!socket.message_waiting && timeout_ > limit))
        return retry(socket.closed && socket.close_code == CLOSE_ROOM_LIMIT);
    if (!socket.open || hello_) return {};
    hello_ = true;
    Effects e;
    e.send_hello = true;
    return e;
}

Effects Link::good_snapshot() {
    if (!socket_) return {};
    Effects e;
    // Outside career online_ stays true through a short outage, so retries_ > 0 is what marks the
    // reconnect as a join.
    e.joined = !online_ || retries_ > 0;
    if (e.joined && local_) {
        e.drop_local = true;
        local_ = practice_ = false;
    }
    online_ = true;
    answered_ = true;
    retries_ = 0;
    timeout_ = 0.0;
    return e;
}

void Link::local_room_started(bool practice) {
    local_ = true;
    practice_ = practice;
    online_ = false;
    if (practice) retries_ = 2;
}

Effects Link::go_online() {
    if (!local_ || !practice_ || socket_ || awaiting_account_) return {};
    // A fresh try from practice gets its three attempts, like the one at start-up.
    retries_ = 0;
    return connect_server();
}

Effects Link::guest_handoff() {
    Effects e = drop_socket();
    online_ = false;
    backoff_ = 0.0;
    e.hide_banner = true;
    return e;
}

Link::Phase Link::phase() const {
    if (awaiting_account_) return Phase::opening_account;
    if (socket_) return !hello_ ? Phase::connecting : answered_ ? Phase::online : Phase::greeting;
    if (backoff_ > 0.0) return Phase::waiting;
    return local_ ? Phase::offline_room : Phase::idle;
}

}  // namespace client
