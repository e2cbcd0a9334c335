/*
 * Drives Quality with made-up frame times and checks the level it settles on and the render scale
 * that follows from its state. Frames reach it as clock stamps through sample, which judges them
 * in windows and may then change the level or the degraded flags; long stalls act sooner. Script
 * lengths add up a warm-up (2.5 s on desktop, 1.25 s on touch), 0.8 s after a change and a number
 * of windows, with a little to spare.
 */
#include "stage/quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using art::Quality;

// A scripted run of frames of one length, on a microsecond clock the test owns.
struct Clock {
    int64_t now = 1000000;
    int changes = 0;
    void run(Quality& q, double dt, double seconds) {
        // Steps are whole microseconds, 16667 for 1/60 s. The loop stops at the first step at or
        // past the length, so a run can last up to a frame longer than asked.
        const int64_t step = int64_t(std::llround(dt * 1e6));
        for (int64_t t = 0; t < int64_t(seconds * 1e6); t += step) {
            now += step;
            if (q.sample(now)) ++changes;
        }
    }
};

Quality governor(bool touch, int mode) {
    Quality q;
    // touch has to be set before select, which picks the starting level from it: in mode 0 that is
    // 2 on touch and 3 on desktop.
    q.touch = touch;
    q.select(mode);
    return q;
}

TEST(QualityScale, WindowSizesAndStates) {
    struct Case {
        std::string name;
        bool touch;
        int mode, level;
        bool reduced, emergency, minimal, sharp;
        int width, height;
        double expected;
    };
    // 2400 x 1080 is 2592000 pixels, so a budget of 2200000 gives sqrt(0.849) = 0.921, below the
    // 0.94 of level 2; reduced multiplies that by 0.84 to 0.774. Emergency gives 0.373 and minimal
    // 0.304, and sharp overrides minimal. A 300 x 300 window would get sqrt(360000 / 90000) = 2
    // and is held at 1, while huge windows stop at a floor.
    const std::vector<Case> cases = {
        {"desktop auto 2", false, 0, 2, false, false, false, false, 1920, 1080, 0.94},
        {"desktop fixed 2", false, 2, 2, false, false, false, false, 1920, 1080, 0.82},
        {"desktop fixed 1", false, 1, 1, false, false, false, false, 1920, 1080, 0.66},
        {"touch auto 3", true, 0, 3, false, false, false, false, 2400, 1080, 1.0},
        {"touch auto 2", true, 0, 2, false, false, false, false, 2400, 1080, std::sqrt(2200000.0 / 2592000.0)},
        {"touch auto 2 reduced", true, 0, 2, true, false, false, false, 2400, 1080,
         std::sqrt(2200000.0 / 2592000.0) * 0.84},
        {"touch fixed 3 uncapped", true, 3, 3, false, false, false, false, 4000, 3000, 1.0},
        {"touch fixed 1 floor", true, 1, 1, true, false, false, false, 8000, 8000, 0.4},
        {"emergency", true, 0, 1, true, true, false, false, 2400, 1080, std::sqrt(360000.0 / 2592000.0)},
        {"minimal", true, 0, 1, true, true, true, false, 2400, 1080, std::sqrt(240000.0 / 2592000.0)},
        {"sharp large window", true, 0, 1, true, true, true, true, 2400, 1080, std::sqrt(360000.0 / 2592000.0)},
        {"sharp small window", true, 0, 1, true, true, true, true, 700, 700, 1.0},
        {"emergency tiny window", true, 0, 1, true, true, false, false, 300, 300, 1.0},
        {"emergency huge window", true, 0, 1, true, true, false, false, 10000, 10000, 0.25},
        // An empty window divides by nothing: the budget is taken against one pixel.
        {"emergency empty window", true, 0, 1, true, true, false, false, 0, 0, 1.0},
        {"touch empty window", true, 0, 2, false, false, false, false, 0, 1080, 0.94},
        {"touch negative window", true, 0, 2, false, false, false, false, -2400, -1080, 0.94},
    };
    for (const Case& c : cases) {
        // The fields are set directly and not through select, which would clear the flags.
        Quality q;
        q.touch = c.touch;
        q.mode = c.mode;
        q.level = c.level;
        q.reduced = c.reduced;
        q.emergency = c.emergency;
        q.minimal = c.minimal;
        q.sharp = c.sharp;
        const double s = q.scale_for(c.width, c.height);
        EXPECT_TRUE(std::isfinite(s)) << c.name;
        EXPECT_NEAR(s, c.expected, 1e-3) << c.name;
    }
}

TEST(QualityLevels, ScriptedWindows) {
    struct Phase {
        double dt, seconds;
    };
    struct Case {
        std::string name;
        bool touch;
        int mode;
        std::vector<Phase> phases;
        int level;
        bool reduced, emergency, minimal, sharp;
        int fps;
    };
    // A rescue takes just four 90 ms frames after 4 s of smooth ones, and the emergency cases all
    // begin with it before their last phases show what follows. Touch mode 1 is rescued although
    // it is fixed; mode 2 is left alone.
    const std::vector<Case> cases = {
        {"desktop spare promotes", false, 0, {{1 / 60.0, 2.5 + 4 * 1.7}}, 4, false, false, false, false, 60},
        {"desktop struggling demotes twice", false, 0, {{0.05, 12}}, 1, false, false, false, false, 20},
        {"desktop at the bottom stays", false, 0, {{0.05, 30}}, 1, false, false, false, false, 20},
        {"desktop fixed mode only measures", false, 3, {{0.05, 20}}, 3, false, false, false, false, 20},
        {"desktop fixed mode never turns sharp", false, 2, {{0.04, 20}}, 2, false, false, false, false, 25},
        {"touch starts at 2, reduced on struggle", true, 0, {{0.038, 1.25 + 2 * 1.65}}, 2, true, false, false, false,
         26},
        {"touch stalls rescue at once", true, 0, {{0.016, 4}, {0.09, 0.36}}, 1, true, true, false, false, 11},
        {"touch fixed 1 stalls rescue too", true, 1, {{0.016, 4}, {0.09, 0.36}}, 1, true, true, false, false, 11},
        {"touch fixed 2 is never rescued", true, 2, {{0.016, 4}, {0.09, 10}}, 2, false, false, false, false, 11},
        {"emergency goes minimal", true, 0, {{0.016, 4}, {0.09, 0.36}, {0.07, 0.8 + 1.9}}, 1, true, true, true,
         false, 14},
        {"emergency clear windows turn sharp", true, 0, {{0.016, 4}, {0.09, 0.36}, {0.04, 0.8 + 2 * 1.7}}, 1, true,
         true, false, true, 25},
        {"sharp drops under 18 fps", true, 0,
         {{0.016, 4}, {0.09, 0.36}, {0.04, 0.8 + 2 * 1.7}, {0.06, 1.7}}, 1, true, true, false, false, 17},
        {"emergency leaves after spare windows", true, 0, {{0.016, 4}, {0.09, 0.36}, {1 / 60.0, 0.8 + 24 + 8}}, 1,
         true, false, false, false, 60},
    };
    for (const Case& c : cases) {
        Quality q = governor(c.touch, c.mode);
        Clock clock;
        // The phases share one governor and one clock, so each starts from the state the one
        // before it left.
        for (const Phase& p : c.phases) clock.run(q, p.dt, p.seconds);
        EXPECT_EQ(q.level, c.level) << c.name;
        EXPECT_EQ(q.reduced, c.reduced) << c.name;
        EXPECT_EQ(q.emergency, c.emergency) << c.name;
        EXPECT_EQ(q.minimal, c.minimal) << c.name;
        EXPECT_EQ(q.sharp, c.sharp) << c.name;
        // This is the last measured rate, rounded to a whole number: frames of 0.06 s give 16.7
        // and so 17.
        EXPECT_EQ(q.fps, c.fps) << c.name;
    }
}

TEST(QualityProbe, DesktopProbeReturnsOrStays) {
    // Steady at 40 fps on level 3: two qualifying windows probe level 2.
    Quality q = governor(false, 0);
    Clock clock;
    clock.run(q, 0.025, 2.5 + 2 * 1.7);
    ASSERT_EQ(q.level, 2);
    EXPECT_TRUE(q.probing());

    // The probe gains nothing: back to level 3 after two windows, and no probe for 120 s.
    Quality back = q;
    Clock later = clock;
    later.run(back, 0.025, 0.8 + 2 * 1.7);
    EXPECT_EQ(back.level, 3);
    EXPECT_FALSE(back.probing());
    later.run(back, 0.025, 100);
    EXPECT_EQ(back.level, 3);
    bool probed = false;
    // The state is polled each second because a probe lasts only a few seconds and could be over
    // before a single look at the end. With the 100 s above, the loop runs past the 120 s.
    for (int second = 0; second < 30; ++second) {
        later.run(back, 0.025, 1.0);
        probed = probed || back.probing();
    }
    EXPECT_TRUE(probed) << "probes again once the 120 s have passed";

    // The probe pays (45 fps or more): level 2 stays and level 3 is barred for 120 s.
    Quality stays = q;
    Clock faster = clock;
    faster.run(stays, 1 / 50.0, 0.8 + 1.62);
    EXPECT_EQ(stays.level, 2);
    EXPECT_FALSE(stays.probing());
    EXPECT_GT(stays.retry_after(3), faster.now);
    // Four spare windows, under 10 s, are enough to promote elsewhere, so a minute at level 2
    // shows the bar at work. The next 70 s lead past its end, and the level may then climb beyond
    // 3.
    faster.run(stays, 1 / 60.0, 60);
    EXPECT_EQ(stays.level, 2) << "spare windows cannot promote into the bar";
    faster.run(stays, 1 / 60.0, 70);
    EXPECT_GE(stays.level, 3);
}

TEST(QualityProbe, TouchProbeReturnsToItsLevel) {
    Quality q = governor(true, 0);
    Clock clock;
    // Four spare windows lift touch from 2 to 3. At 40 fps two windows then start a probe at 2,
    // and two more without a gain end it at 3.
    clock.run(q, 1 / 60.0, 1.25 + 4 * 1.7);
    ASSERT_EQ(q.level, 3);
    clock.run(q, 0.025, 0.8 + 2 * 1.7);
    ASSERT_EQ(q.level, 2);
    EXPECT_TRUE(q.probing());
    clock.run(q, 0.025, 0.8 + 2 * 1.7);
    EXPECT_EQ(q.level, 3);
    EXPECT_FALSE(q.probing());
}

TEST(QualityPromotion, QuickRelapseBarsThePromotedLevel) {
    Quality q = governor(false, 0);
    Clock clock;
    clock.run(q, 1 / 60.0, 2.5 + 4 * 1.7);
    ASSERT_EQ(q.level, 4);
    const int64_t promoted = clock.now;
    // Struggling at once: the level reached by promotion under 12 s ago is barred for 120 s.
    clock.run(q, 0.06, 0.8 + 1.62);
    ASSERT_EQ(q.level, 3);
    ASSERT_LT(clock.now - promoted, Quality::PROBE_USEC);
    // The bar starts at the demotion, which lies somewhat before now, so the check allows
    // PROBE_USEC of slack and does not ask for the full RETRY_USEC.
    EXPECT_GT(q.retry_after(4), clock.now + Quality::RETRY_USEC - Quality::PROBE_USEC);
    clock.run(q, 1 / 60.0, 60);
    EXPECT_EQ(q.level, 3);
}

TEST(QualityRestart, GapsAndSelection) {
    Quality q = governor(false, 0);
    Clock clock;
    // The run stops with the warm-up over and a window partly filled, so the gap has something to
    // throw away.
    clock.run(q, 1 / 60.0, 2.5 + 1.0);
    // A second-long gap restarts the measurement, no decision, default warm-up.
    clock.now += 1500000;
    EXPECT_FALSE(q.sample(clock.now));
    EXPECT_DOUBLE_EQ(q.warmup(), 2.5);
    // Stamps that stand still or run back decide nothing.
    EXPECT_FALSE(q.sample(clock.now));
    EXPECT_FALSE(q.sample(clock.now - 5000));
    EXPECT_EQ(q.level, 3);

    // Selection clears the degraded states and bars and clamps the mode.
    Quality t = governor(true, 0);
    Clock c2;
    c2.run(t, 0.016, 1);
    c2.run(t, 0.09, 0.36);
    ASSERT_TRUE(t.emergency);
    EXPECT_LE(t.warmup(), 1.25);
    // Modes out of range are clamped: 9 becomes 4, and -3 becomes 0, the automatic mode, which
    // puts touch back at level 2 with its 1.25 s warm-up.
    t.select(9);
    EXPECT_EQ(t.mode, 4);
    EXPECT_EQ(t.level, 4);
    EXPECT_FALSE(t.emergency || t.reduced || t.minimal || t.sharp);
    EXPECT_DOUBLE_EQ(t.hold(), 0.0);
    t.select(-3);
    EXPECT_EQ(t.mode, 0);
    EXPECT_EQ(t.level, 2);
    EXPECT_DOUBLE_EQ(t.warmup(), 1.25);
}

}  // namespace
