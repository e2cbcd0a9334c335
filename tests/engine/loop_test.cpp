#include "engine/core/loop.h"
#include "sim/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(Loop, FixedStepsFollowTimeAndCatchUpIsBounded) {
    engine::Loop loop(sim::TICK_RATE);
    int ticks = 0;
    loop.on_tick([&] { ++ticks; });
    loop.advance(100.0);
    EXPECT_EQ(ticks, 0);
    loop.advance(100.0 + 1.0 / 30 * 2.5);  // two and a half steps
    EXPECT_EQ(ticks, 2);
    loop.advance(100.0 + 1.0 / 30 * 3.0);  // the half left over makes a third
    EXPECT_EQ(ticks, 3);
    loop.advance(200.0);  // a long stall: only the bounded catch-up runs
    EXPECT_EQ(ticks, 3 + engine::Loop::MAX_CATCH_UP);
    loop.advance(200.0 + 1.0 / 60);  // and the dropped time is not owed afterwards
    EXPECT_EQ(ticks, 3 + engine::Loop::MAX_CATCH_UP);
    EXPECT_EQ(loop.ticks(), ticks);
}

TEST(Loop, OrderTimersRemovalAndClockGoingBack) {
    engine::Loop loop(sim::TICK_RATE);
    std::string log;
    int self = 0;
    loop.on_frame([&](double) { log += 'a'; });
    self = loop.on_frame([&](double) {
        log += 'b';
        loop.remove(self);  // removes itself while the list runs
    });
    loop.on_tick([&] { log += 't'; });
    loop.after(0.5, [&] { log += 'T'; });
    loop.advance(10.0);
    EXPECT_EQ(log, "ab");
    loop.advance(10.04);  // one tick, then frames
    EXPECT_EQ(log, "abta");
    loop.advance(10.6);  // ticks first, the timer, then frames; the timer runs once
    EXPECT_EQ(log, "abtattttTa");
    loop.advance(11.0);
    EXPECT_EQ(std::count(log.begin(), log.end(), 'T'), 1);
    double seen = -1;
    loop.on_frame([&](double d) { seen = d; });
    loop.advance(5.0);  // the clock went back: a zero delta, nothing runs twice
    EXPECT_EQ(seen, 0.0);
}

TEST(Loop, RunEndsWithTheQuitCode) {
    engine::Loop loop(sim::TICK_RATE);
    loop.set_frame_cap(0);
    int frames = 0;
    loop.on_frame([&](double) {
        if (++frames == 3) loop.quit(7);
    });
    EXPECT_EQ(loop.run(), 7);
    EXPECT_EQ(frames, 3);
}

}  // namespace
