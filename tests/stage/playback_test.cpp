/*
 * Feeds hand-built snapshots to Playback::sample frame by frame and checks the age it returns,
 * then what it learns from two snapshots: whether a car moved plausibly, how fast it turns and how
 * far the own walker strides on. A tick counts as 1/30 s. The order of calls matters: the first
 * sample starts the clock with the caller's age, and a turn rate or stride needs a second, newer
 * snapshot before point, heading or walk_offset can use it.
 */
#include "stage/playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sim/room.h"
#include "sim/section.h"

namespace {

using art::Playback;
using net::wire::FrameState;

// Yaw 0 looks along -y and a growing yaw turns toward -x: forward(0) is (0, -1), forward(pi / 2)
// is (-1, 0).
sim::Vec2 forward(double yaw) { return {-std::sin(yaw), -std::cos(yaw)}; }

// A frame state of 44 parked-off ground cars; slot 1 is the car under test.
FrameState state(int64_t tick) {
    FrameState s;
    s.tick = tick;
    s.id = 0;
    s.cars.resize(44);
    for (int i = 0; i < 44; ++i) {
        s.cars[i].slot = i;
        s.cars[i].kind = 3;
        s.cars[i].pos = {i * 30.0, 0.0};
    }
    return s;
}

void drive(FrameState& s, int slot, sim::Vec2 pos, double yaw, double speed) {
    auto& c = s.cars[slot];
    c.pos = pos;
    c.yaw = yaw;
    c.v = speed;
    c.vel = forward(yaw) * speed;
}

TEST(PlaybackClock, AbsorbsArrivalsAndSaturates) {
    Playback p;
    const double dt = 1.0 / 60.0;
    // An arrival takes off 3% more than the 2 ticks it brings, 0.0687 s against the 0.0667 s that
    // four frames add, so the age sinks by 0.002 s per snapshot.
    const double take = 1.03 * 2.0 / 30.0;
    // Snapshots every 2 ticks, four frames each: up by dt per frame, down by take - dt on arrival.
    struct Frame {
        int64_t tick;
        double expected;
    };
    // Tick 12 gives 0.1 + 0.0167 - 0.0687 = 0.048 and tick 14 gives 0.046. Tick 16 comes one frame
    // later and would give -0.006, which is held at 0.
    const std::vector<Frame> frames = {
        {10, 0.05}, {10, 0.05 + dt}, {10, 0.05 + 2 * dt}, {10, 0.05 + 3 * dt},
        {12, 0.05 + 4 * dt - take}, {12, 0.05 + 5 * dt - take}, {12, 0.05 + 6 * dt - take},
        {12, 0.05 + 7 * dt - take}, {14, 0.05 + 8 * dt - 2 * take}, {16, 0.0},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        const double got = p.sample(state(frames[i].tick), dt, 0.05, true);
        EXPECT_NEAR(got, std::max(0.0, frames[i].expected), 1e-9) << "frame " << i;
        EXPECT_GE(got, 0.0);
    }
    EXPECT_TRUE(p.active);

    // Half a second without a snapshot: the age eases off and stops at 0.24 s.
    double last = 0.0;
    // At a full dt per frame these 30 frames would reach 0.5 s; the age may slow down on its way
    // to the cap but must not step back.
    for (int i = 0; i < 30; ++i) {
        const double got = p.sample(state(16), dt, 0.05, true);
        EXPECT_GE(got, last - 1e-12);
        last = got;
    }
    EXPECT_NEAR(last, 0.24, 1e-9);
    EXPECT_NEAR(p.sample(state(16), 0.4, 0.05, true), 0.24, 1e-9);
}

TEST(PlaybackClock, GatesAndRestarts) {
    struct Case {
        std::string name;
        bool enabled;
        int64_t tick;
        double dt, age;
        double returned;
        bool active;
    };
    // Each case follows a running playback at tick 100 with its own age near 0.1 s.
    const double nan = std::nan("");
    // The last two rows are one tick apart. At a gap of 20 the running clock goes on, and 0.1 +
    // 0.016 - 1.03 * 20 / 30 is below zero, so 0 comes back and not the client's 0.03. At 21 the
    // clock is dropped and 0.03 is taken over.
    const std::vector<Case> cases = {
        {"garage returns the client's age", false, 102, 0.016, 0.07, 0.07, false},
        {"offline state has no tick", true, -1, 0.016, 0.07, 0.07, false},
        {"zero frame time", true, 102, 0.0, 0.07, 0.07, false},
        {"NaN frame time", true, 102, nan, 0.07, 0.07, false},
        {"NaN age counts as none", true, 100, 0.016, nan, 0.0, false},
        {"age 0 without a newer tick", true, 100, 0.016, 0.0, 0.0, false},
        {"tick going back restarts with the client's age", true, 90, 0.016, 0.03, 0.03, true},
        {"gap of 21 restarts", true, 121, 0.016, 0.03, 0.03, true},
        {"gap of 20 keeps the clock", true, 120, 0.016, 0.03, 0.0, true},
    };
    for (const Case& c : cases) {
        Playback p;
        p.sample(state(100), 0.016, 0.1, true);
        const double got = p.sample(state(c.tick), c.dt, c.age, c.enabled);
        EXPECT_TRUE(std::isfinite(got)) << c.name;
        EXPECT_NEAR(got, c.returned, 1e-9) << c.name;
        EXPECT_EQ(p.active, c.active) << c.name;
    }
    // Leaving the garage restarts with the client's age.
    Playback p;
    p.sample(state(100), 0.016, 0.1, false);
    EXPECT_NEAR(p.sample(state(102), 0.016, 0.06, true), 0.06, 1e-12);
    EXPECT_TRUE(p.active);
    // A change of the number of cars restarts as well.
    FrameState fewer = state(104);
    // Tick 104 is an ordinary step after 102, so the car count alone can cause the restart; the
    // running clock would give 0.06 + 0.016 - 0.0687 = 0.0073.
    fewer.cars.resize(10);
    EXPECT_NEAR(p.sample(fewer, 0.016, 0.02, true), 0.02, 1e-12);
}

TEST(PlaybackMotion, TurnRatesContinuityAndArcs) {
    struct Case {
        std::string name;
        int gap;
        double spin;    // rad/s of heading change between the snapshots
        double speed;   // m/s
        double jump;    // m the car lies off its own path in the new snapshot
        bool continuous;
        double turn;
    };
    // At 20 m/s a car covers 1.33 m in 2 ticks; lying 5 m off that path breaks continuity, 2.5 m
    // does not. The turn has limits of its own on gap, rate and speed, so a continuous car can
    // still get a turn of 0.
    const std::vector<Case> cases = {
        {"steady turn is learnt", 2, 2.0, 10.0, 0.0, true, 2.0},
        {"turning faster than 2.65 rad/s goes straight", 2, 3.0, 10.0, 0.0, true, 0.0},
        {"5 m jump at 20 m/s is snapped", 2, 0.0, 20.0, 5.0, false, 0.0},
        {"2.5 m correction at 20 m/s is blended", 2, 1.0, 20.0, 2.5, true, 1.0},
        {"gap of 13 keeps continuity, no turn", 13, 0.5, 10.0, 0.0, true, 0.0},
        {"crawling car gets no turn", 2, 1.0, 0.5, 0.0, true, 0.0},
    };
    for (const Case& c : cases) {
        Playback p;
        const double step = c.gap / 30.0;
        FrameState a = state(100);
        drive(a, 1, {0, 0}, 0.3, c.speed);
        p.sample(a, 0.016, 0.0, true);
        FrameState b = state(100 + c.gap);
        // The car moves straight along its old heading while the heading turns by spin * step,
        // 0.133 rad in the first case; jump shifts it along x, mostly sideways to its path.
        drive(b, 1, forward(0.3) * (c.speed * step) + sim::Vec2{c.jump, 0}, 0.3 + c.spin * step, c.speed);
        p.sample(b, 0.016, 0.0, true);
        EXPECT_EQ(p.continuous(1), c.continuous) << c.name;
        EXPECT_NEAR(p.turn(1), c.turn, 1e-5) << c.name;
        EXPECT_TRUE(p.continuous(2)) << c.name << ": a standing car moved plausibly";
    }

    // The extrapolated point lies on the arc the car drives, its heading turned along.
    Playback p;
    FrameState a = state(100);
    drive(a, 1, {0, 0}, 0.0, 10.0);
    p.sample(a, 0.016, 0.0, true);
    FrameState b = state(102);
    const double spin = 2.0, step = 2.0 / 30.0;
    drive(b, 1, forward(0.0) * (10.0 * step), spin * step, 10.0);
    p.sample(b, 0.016, 0.0, true);
    const sim::Car& car = b.cars[1];
    for (double age : {0.06, 0.12, 0.24}) {
        sim::Vec2 truth = car.pos;
        const int n = 2000;
        // Midpoint sums over 2000 short steps stand in for the exact arc. At 0.24 s the heading
        // has turned 0.48 rad and the arc lies over 0.5 m off the straight line, far outside the
        // 0.03 m allowed.
        for (int i = 0; i < n; ++i) truth += forward(car.yaw + spin * age * (i + 0.5) / n) * (10.0 * age / n);
        const sim::Vec2 got = p.point(car, age);
        EXPECT_NEAR(got.x, truth.x, 0.03) << age;
        EXPECT_NEAR(got.y, truth.y, 0.03) << age;
        EXPECT_NEAR(p.heading(car, age), car.yaw + spin * age, 1e-6);
    }
    // A car in the air, a parked car and an aircraft do not curve; the last two stop at 0.09 s.
    sim::Car air = car;
    air.z = 0.5;
    EXPECT_NEAR(p.point(air, 0.2).x, (car.pos + car.vel * 0.2).x, 1e-9);
    sim::Car parked = car;
    parked.park = true;
    EXPECT_NEAR(p.point(parked, 0.2).y, (car.pos + car.vel * 0.09).y, 1e-9);
    sim::Car plane = car;
    plane.kind = 104;
    EXPECT_NEAR(p.point(plane, 0.2).x, (car.pos + car.vel * 0.09).x, 1e-9);
    EXPECT_TRUE(std::isfinite(p.point(car, std::nan("")).x));
    p.reset();
    // reset drops the learnt turn: the same car now runs straight on and keeps its yaw.
    EXPECT_NEAR(p.point(car, 0.2).x, (car.pos + car.vel * 0.2).x, 1e-9);
    EXPECT_DOUBLE_EQ(p.heading(car, 0.2), car.yaw);
}

TEST(PlaybackWalk, StrideStopsAtWalls) {
    // A real house of the room's layout; the walker heads for its middle from outside.
    sim::Room room;
    const sim::Site* house = nullptr;
    for (const sim::Site& h : room.houses)
        if (h.kind == "house" && h.built) {
            house = &h;
            break;
        }
    ASSERT_NE(house, nullptr);
    const sim::Vec2 outside = house->pos + sim::Vec2{0, 15};
    // The hit comes as a fraction t of the way from outside to the house's middle; at_wall is
    // built from it, so a t that is not finite ends the test.
    const sim::SectionHit wall = sim::section::cast(*house, outside, house->pos, 0.5);
    ASSERT_TRUE(std::isfinite(wall.t));
    const sim::Vec2 toward{0, -1};
    const sim::Vec2 at_wall = outside + (house->pos - outside) * wall.t;

    auto houses = std::make_shared<std::vector<sim::Site>>(room.houses);
    struct Case {
        std::string name;
        sim::Vec2 start;  // foot in the new snapshot
        double speed;
        double z;
        bool predicted;
    };
    // At 1.5 m/s the stride after 0.06 s would be 0.09 m, just short of the wall point 0.1 m
    // ahead, and still none is expected there.
    const std::vector<Case> cases = {
        {"open ground", house->pos + sim::Vec2{0, 40}, 1.5, 0.0, true},
        {"wall 0.1 m ahead", at_wall - toward * 0.1, 1.5, 0.0, false},
        {"airborne", house->pos + sim::Vec2{0, 40}, 1.5, 0.5, false},
        {"too slow", house->pos + sim::Vec2{0, 40}, 0.05, 0.0, false},
        {"too fast", house->pos + sim::Vec2{0, 40}, 12.0, 0.0, false},
    };
    for (const Case& c : cases) {
        Playback p;
        const double step = 2.0 / 30.0;
        FrameState a = state(100);
        a.houses = houses;
        a.cars[0].walk = true;
        // No speed is set on the walker; it lies in the distance between the two foot positions,
        // here 1.5 * 0.0667 = 0.1 m.
        a.cars[0].foot = c.start - toward * (c.speed * step);
        a.cars[0].z = c.z;
        p.sample(a, 0.016, 0.0, true);
        FrameState b = a;
        b.tick = 102;
        b.cars[0].foot = c.start;
        p.sample(b, 0.016, 0.0, true);
        const sim::Vec2 off = p.walk_offset(0, 0.06);
        if (c.predicted) {
            // Walking along -y makes the offset negative, -0.09 m at 0.06 s. It grows until 0.18 s
            // and then holds at -0.27 m, so a late snapshot cannot carry the walker far ahead.
            EXPECT_NEAR(off.y, -c.speed * 0.06, 1e-6) << c.name;
            EXPECT_NEAR(p.walk_offset(0, 0.24).y, -c.speed * 0.18, 1e-6) << c.name;
            EXPECT_NEAR(p.walk_offset(0, 1.0).y, -c.speed * 0.18, 1e-6) << c.name;
        } else {
            EXPECT_EQ(off.x, 0.0) << c.name;
            EXPECT_EQ(off.y, 0.0) << c.name;
        }
        EXPECT_EQ(p.walk_offset(1, 0.06).y, 0.0) << c.name << ": only the own walker strides";
    }
}

}  // namespace
