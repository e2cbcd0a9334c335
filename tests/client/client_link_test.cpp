#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/client_link.h"

namespace client {
namespace {

constexpr double FRAME = 1.0 / 60.0;
const SocketState OPEN{.open = true};
const SocketState SILENT_OPEN{.open = true};
const SocketState CLOSED{.closed = true, .close_code = 1006};
const SocketState FULL{.closed = true, .close_code = CLOSE_ROOM_LIMIT};

// Steps frames until the link plans its next attempt (or gives up after a minute); the seconds
// that took come back in `took`.
Effects step_until_retry(Link& link, const SocketState& socket, double* took = nullptr) {
    double t = 0.0;
    while (t < 60.0) {
        t += FRAME;
        Effects e = link.network(FRAME, socket);
        if (!link.has_socket()) {
            if (took) *took = t;
            return e;
        }
    }
    ADD_FAILURE() << "the link never gave up";
    return {};
}

// Steps frames through the back-off until the next attempt starts; the wait comes back.
double wait_for_attempt(Link& link) {
    double t = 0.0;
    while (t < 60.0) {
        t += FRAME;
        const Effects e = link.network(FRAME, {});
        if (e.connect || e.open_account) return t;
    }
    ADD_FAILURE() << "no attempt followed";
    return t;
}

// A connection that comes up and gets its first good snapshot.
void come_online(Link& link) {
    ASSERT_TRUE(link.has_socket());
    EXPECT_TRUE(link.network(FRAME, OPEN).send_hello);
    EXPECT_TRUE(link.good_snapshot().joined);
    EXPECT_EQ(link.phase(), Link::Phase::online);
}

TEST(ClientLink, FreeGameWithoutServerFallsBackToPractice) {
    // Each way an attempt fails: refused at once, closed while connecting, silent past the limit.
    enum class Fail { refused, closed, silent };
    for (Fail how : {Fail::refused, Fail::closed, Fail::silent}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << "failure " << int(how) << " seed " << seed);
            Link link({}, seed);
            EXPECT_TRUE(link.connect_server().connect);
            const auto fail = [&] {
                if (how == Fail::refused) return link.connect_failed();
                double took = 0.0;
                Effects e = step_until_retry(link, how == Fail::closed ? CLOSED : SocketState{}, &took);
                if (how == Fail::silent) {
                    EXPECT_NEAR(took, SILENCE_FIRST, 2 * FRAME);
                }
                return e;
            };
            for (int attempt = 1; attempt <= 2; ++attempt) {
                const Effects e = fail();
                EXPECT_FALSE(e.practice);
                EXPECT_FALSE(e.toast);
                EXPECT_EQ(link.phase(), Link::Phase::waiting);
                EXPECT_GE(link.backoff(), 0.18 * attempt);
                EXPECT_LT(link.backoff(), 0.55 * attempt);
                const double planned = link.backoff();
                EXPECT_NEAR(wait_for_attempt(link), planned, FRAME + 1e-9);
            }
            const Effects last = fail();
            EXPECT_TRUE(last.practice);
            EXPECT_EQ(last.toast, (Toast{std::string(TOAST_NO_SERVER), 2.8}));
            EXPECT_EQ(link.phase(), Link::Phase::offline_room);
            EXPECT_EQ(link.retries(), 2);
            // No more attempts start by themselves.
            for (int i = 0; i < 600; ++i) EXPECT_FALSE(link.network(FRAME, {}).connect);
        }
    }
}

TEST(ClientLink, OnlineFromPracticeKeepsTheSameRoom) {
    Link link({}, 7);
    link.local_room_started(true);  // --solo
    EXPECT_EQ(link.phase(), Link::Phase::offline_room);
    // Each "online" op from practice gets three attempts, whatever failed before it.
    for (int op = 0; op < 2; ++op) {
        SCOPED_TRACE(op);
        EXPECT_TRUE(link.go_online().connect);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const Effects e = link.connect_failed();
            EXPECT_FALSE(e.practice);
            EXPECT_FALSE(e.toast);
            EXPECT_EQ(link.phase(), Link::Phase::waiting);
            EXPECT_GE(link.backoff(), 0.18 * attempt);
            EXPECT_LT(link.backoff(), 0.55 * attempt);
            wait_for_attempt(link);
        }
        const Effects e = link.connect_failed();
        EXPECT_FALSE(e.practice);  // the running practice room stays
        EXPECT_EQ(e.toast, (Toast{std::string(TOAST_NO_SERVER), 2.8}));
        EXPECT_TRUE(link.local_room());
        EXPECT_EQ(link.phase(), Link::Phase::offline_room);
        for (int i = 0; i < 600; ++i) EXPECT_FALSE(link.network(FRAME, {}).connect);
    }
    // A server that answers ends the practice room.
    EXPECT_TRUE(link.go_online().connect);
    EXPECT_FALSE(link.go_online().connect);  // one attempt at a time
    ASSERT_TRUE(link.network(FRAME, OPEN).send_hello);
    const Effects joined = link.good_snapshot();
    EXPECT_TRUE(joined.joined);
    EXPECT_TRUE(joined.drop_local);
    EXPECT_FALSE(link.local_room());
    // Hunt scenes and test drives never go online.
    Link drive({}, 7);
    drive.local_room_started(false);
    EXPECT_FALSE(drive.go_online().connect);
}

TEST(ClientLink, FreeGameLosingTheServer) {
    Link link({}, 3);
    link.connect_server();
    come_online(link);
    // Messages waiting keep the link even past the limit; only a good snapshot resets the clock.
    for (int i = 0; i < 400; ++i) link.network(FRAME, {.open = true, .message_waiting = true});
    EXPECT_TRUE(link.has_socket());
    link.good_snapshot();
    double took = 0.0;
    EXPECT_FALSE(step_until_retry(link, OPEN, &took).practice);
    EXPECT_NEAR(took, SILENCE_ONLINE, 2 * FRAME);
    EXPECT_TRUE(link.online());  // stays set while reconnecting
    // The reconnection attempts use the online limit too.
    wait_for_attempt(link);
    EXPECT_FALSE(step_until_retry(link, SocketState{}, &took).practice);
    EXPECT_NEAR(took, SILENCE_ONLINE, 2 * FRAME);
    wait_for_attempt(link);
    const Effects last = step_until_retry(link, CLOSED);
    EXPECT_TRUE(last.practice);
    EXPECT_EQ(last.toast, (Toast{std::string(TOAST_LINK_LOST), 3.0}));
    EXPECT_FALSE(link.online());
}

TEST(ClientLink, CareerBackoffGrowsAndResets) {
    Link link({.career = true}, 5);
    link.connect_server();
    const std::vector<double> steps = {0.65, 1.3, 1.95, 2.6, 3.0, 3.0, 3.0};
    for (double expected : steps) {
        const Effects e = step_until_retry(link, CLOSED);
        EXPECT_FALSE(e.practice);
        EXPECT_FALSE(e.toast);
        EXPECT_EQ(e.banner, std::string(BANNER_RECONNECT));
        EXPECT_NEAR(link.backoff(), expected, 1e-9);
        EXPECT_NEAR(wait_for_attempt(link), expected, FRAME + 1e-9);
    }
    come_online(link);
    EXPECT_EQ(link.retries(), 0);
    step_until_retry(link, CLOSED);
    EXPECT_NEAR(link.backoff(), 0.65, 1e-9);
    EXPECT_FALSE(link.online());
}

TEST(ClientLink, CareerSilenceAndFullRooms) {
    Link link({.career = true}, 11);
    link.connect_server();
    double took = 0.0;
    step_until_retry(link, OPEN, &took);
    EXPECT_NEAR(took, SILENCE_FIRST, 2 * FRAME);
    wait_for_attempt(link);
    come_online(link);
    // Parked in the garage: a snapshot about once a second keeps the link.
    for (int i = 1; i <= 600; ++i) {
        link.network(FRAME, OPEN);
        if (i % 60 == 0) link.good_snapshot();
    }
    EXPECT_TRUE(link.online());
    // Bulletins alone (a message now and then) do not: dropped after 4.5 s.
    double t = 0.0;
    for (int i = 1; link.has_socket() && i < 6000; ++i) {
        t += FRAME;
        link.network(FRAME, {.open = true, .message_waiting = i % 30 == 0});
    }
    EXPECT_NEAR(t, SILENCE_ONLINE, 2 * FRAME);

    // Refused as full: a longer random wait, its banner, and the page told before the world shows.
    for (bool shown : {false, true}) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            Link full({.career = true}, seed);
            if (shown) full.world_frame_shown();
            full.connect_server();
            const Effects e = full.network(FRAME, FULL);
            EXPECT_EQ(e.banner, std::string(BANNER_FULL));
            EXPECT_EQ(e.stage_full, !shown);
            EXPECT_GE(full.backoff(), 3.0);
            EXPECT_LT(full.backoff(), 5.0);
        }
    }
}

TEST(ClientLink, BadFrameTimesStallNothing) {
    for (double bad : {std::nan(""), -1.0, -1e300}) {
        SCOPED_TRACE(bad);
        Link link({}, 9);
        link.connect_server();
        link.network(bad, SocketState{});
        double took = 0.0;
        step_until_retry(link, SocketState{}, &took);
        EXPECT_NEAR(took, SILENCE_FIRST, 2 * FRAME);
        const double planned = link.backoff();
        link.network(bad, {});
        EXPECT_EQ(link.backoff(), planned);
        EXPECT_NEAR(wait_for_attempt(link), planned, FRAME + 1e-9);
    }
}

TEST(ClientLink, HelloOnceWhenOpen) {
    Link link({}, 1);
    link.connect_server();
    EXPECT_EQ(link.phase(), Link::Phase::connecting);
    EXPECT_FALSE(link.network(FRAME, {}).send_hello);
    EXPECT_TRUE(link.network(FRAME, OPEN).send_hello);
    EXPECT_EQ(link.phase(), Link::Phase::greeting);
    EXPECT_FALSE(link.network(FRAME, OPEN).send_hello);
    // A new attempt greets again.
    EXPECT_TRUE(link.connect_server().close);
    EXPECT_TRUE(link.network(FRAME, OPEN).send_hello);
    // A good snapshot without a socket (a stale one) changes nothing.
    Link idle({}, 1);
    EXPECT_FALSE(idle.good_snapshot().joined);
    EXPECT_EQ(idle.phase(), Link::Phase::idle);
}

TEST(ClientLink, AccountRequestsHoldTheClock) {
    Link link({.career = true, .android_account = true}, 2);
    Effects e = link.connect_server();
    EXPECT_TRUE(e.open_account);
    EXPECT_FALSE(e.connect);
    EXPECT_EQ(link.phase(), Link::Phase::opening_account);
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(link.network(FRAME, {}).connect);

    e = link.account_opened("Нет связи с аккаунтом");
    EXPECT_EQ(e.banner, std::string("Нет связи с аккаунтом"));
    EXPECT_NEAR(link.backoff(), 0.65, 1e-9);
    link.set_switching(true);
    for (int i = 0; i < 600; ++i) link.network(FRAME, {});
    EXPECT_NEAR(link.backoff(), 0.65, 1e-9);
    link.set_switching(false);
    EXPECT_NEAR(wait_for_attempt(link), 0.65, FRAME + 1e-9);
    EXPECT_TRUE(link.account_opened("").connect);
    EXPECT_FALSE(link.account_opened("").connect);  // no request ran
    come_online(link);

    // A guest's join reply hands off: no socket, no back-off, banner hidden.
    e = link.guest_handoff();
    EXPECT_TRUE(e.close);
    EXPECT_TRUE(e.hide_banner);
    EXPECT_EQ(link.phase(), Link::Phase::idle);
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(link.network(FRAME, {}).connect);
}

}  // namespace
}  // namespace client
