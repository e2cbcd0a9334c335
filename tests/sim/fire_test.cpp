// Crew fire: seat arcs and window limits, the seeded scatter, the gates and waits of one shot,
// cadence, and whole rooms firing the same shots from the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "sim/armory.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/pods.h"
#include "sim/room.h"
#include "sim/map.h"
#include "sim/section.h"
#include "sim/seats.h"
#include "staged_car.h"

namespace sim {
namespace {

namespace M = modules;

// Both numbers are slots and index room.cars directly, so a second duel in the same test works on
// the same two slots as the first. A reference kept from the earlier duel should be treated as
// stale from then on.
constexpr int SHOOTER = 12;
constexpr int TARGET = 13;
// Far from every building, so line-of-sight tests see nothing in the way.
constexpr Vec2 OPEN{5000.0, 5000.0};

// A copy of the generator the scatter draws from, kept here so that a test can predict the stream
// number by number. The product is widened to 64 bits before the remainder is taken. If the
// generator in the room changes, this has to change with it or the scatter test fails.
uint32_t lcg(uint32_t n) { return uint32_t((uint64_t(n) * 1664525u + 1013904223u) % 4294967296u); }
// Maps a draw onto the range from -1 up to just below 1: 0 gives -1, 2147483648 gives 0, and
// 4294967295 gives a little less than 1.
double value(uint32_t n) { return double(n) / 2147483648.0 - 1.0; }

// A room whose cars are all parked, so a test stages only the cars it needs.
class FireTest : public ::testing::Test {
protected:
    // The clock is frozen and the seed fixed so that a run depends on nothing outside the test.
    // The scatter test repeats the seed 1234 in its own arithmetic, so the two must stay equal.
    FireTest() {
        room.wall_clock = [] { return 1.8e9; };
        room.scatter_seed = 1234;
        for (Car& c : room.cars) c.park = true;
    }

    // The helper has to be called by its full name sim::stage: inside the class the plain name
    // finds this method and hides the free function.
    Car& stage(int slot, int kind, Vec2 pos, double yaw = 0.0, bool bot = true) {
        return sim::stage(room, slot, kind, pos, yaw, bot);
    }

    // A shooter at OPEN facing -y (yaw 0) and a target `ahead` metres in front of it.
    Car& duel(int kind, double ahead = 20.0, bool bot = true) {
        // The target keeps the default bot flag, so the bot argument of duel decides only whether
        // the shooter is a bot or a player.
        stage(TARGET, 4, OPEN + Vec2{0.0, -ahead});
        return stage(SHOOTER, kind, OPEN, 0.0, bot);
    }

    // One room serves the whole test, so loops over rows must clear its shots and timers
    // themselves wherever a leftover would change the next row.
    Room room;
};

// ---------------------------------------------------------------------------------------------
// Arcs and window limits

TEST_F(FireTest, SeatArcsFollowTheVehicleAndCabin) {
    struct Row {
        int kind;  // 52 dump truck, 10 minibus, 4 and 19 window, 3 and 29 tight, 8 open, 12 bed, 55 free
        int seat, crew;
        double wound2, ahead, side;
        bool in;
    };
    // Most rows come in pairs on either side of a limit: seat 2 of kind 52 sees at ahead 0.38 and
    // not at 0.37, so a limit moved by more than that step fails one of the two. A negative side
    // is the left, where the even seats 0 and 2 sit, and a positive one the right. The last two
    // rows ask for seats outside 0 to 3 with the target straight ahead, so the seat number alone
    // must refuse them.
    const Row rows[] = {
        {52, 2, 3, 0, 0.38, 0.0, true},    {52, 2, 3, 0, 0.37, 0.0, false},
        {52, 3, 3, 0, -0.26, 0.0, true},   {52, 3, 3, 0, -0.25, 0.0, false},
        {52, 0, 1, 0, 0.0, 0.03, true},    // one extra rider: the driver covers its own side
        {52, 0, 3, 0, 0.0, 0.03, false},   // full crew: only well out to its side
        {52, 0, 3, 4.0, 0.0, 0.03, true},  // the roof gunner is down
        {52, 0, 3, 0, 0.0, -0.3, true},    {52, 1, 3, 0, -0.78, 0.24, true},
        {52, 1, 3, 0, -0.79, 0.24, false},
        {10, 0, 3, 0, -0.21, -0.2, true},  {10, 0, 3, 0, -0.22, -0.2, false},
        {10, 3, 3, 0, 0.21, 0.1, true},    {10, 3, 3, 0, 0.22, 0.1, false},
        {10, 2, 3, 0, 0.9, 0.035, true},   {10, 2, 3, 0, 0.9, 0.036, false},
        {4, 0, 3, 0, 0.22, -0.5, false},   {4, 0, 3, 0, 0.23, -0.5, true},
        {19, 0, 1, 0, -0.9, -0.4, true},   // two seats: the driver's window reaches back
        {3, 1, 1, 0, 0.51, -0.43, true},   {3, 1, 1, 0, 0.5, -0.43, false},
        {3, 0, 1, 0, 0.9, 0.45, false},    {29, 2, 3, 0, 0.49, -0.4, true},
        {29, 3, 3, 0, 0.5, 0.4, false},
        {8, 0, 1, 0, -0.11, 0.0, true},    {8, 0, 1, 0, -0.12, 0.0, false},
        {8, 1, 1, 0, -1.0, 0.0, true},     {12, 2, 2, 0, -1.0, 0.0, true},
        {12, 0, 2, 0, 0.23, -0.53, true},  {12, 0, 2, 0, 0.23, 0.55, false},
        {12, 1, 2, 0, 0.0, -0.53, true},   {12, 1, 2, 0, 0.0, -0.54, false},
        {55, 0, 0, 0, 0.32, 0.0, false},   {55, 0, 0, 0, 0.33, 0.0, true},
        {4, 4, 3, 0, 1.0, 0.0, false},     {4, -1, 3, 0, 1.0, 0.0, false},
    };
    for (const Row& r : rows) {
        Car c;
        c.kind = r.kind;
        // The kind has to be set first because the stats are worked out from the car itself. Crew
        // and wounds come afterwards, so nothing written here can replace the row's values.
        Room::_stats(c);
        c.crew = r.crew;
        c.wounds[2] = r.wound2;
        EXPECT_EQ(Room::_arc(c, r.seat, r.ahead, r.side), r.in)
            << "kind " << r.kind << " (" << c.cabin << ") seat " << r.seat << " ahead " << r.ahead
            << " side " << r.side;
    }
}

TEST(FireWindow, DirectionsIntoTheOwnBodyBendOutToTheWindowEdge) {
    const Vec2 axis{0.0, -1.0};  // facing -y: the right is +x
    struct Row {
        int seat;
        Vec2 dir;
        double pitch;
        Vec2 want;
    };
    // A direction whose component towards the seat's own side falls short of the limit comes back
    // past it by 0.16 of the shortfall. Straight across is -1 against a limit of -0.035: the
    // shortfall is 0.965 and the result 0.1194. Steeply down the limit is 0, so -0.6 becomes
    // 0.096. For seat 0 the own side is the left, so x = 0.6 counts as -0.6, the shortfall is
    // 0.565 and the result is 0.0554 to the left.
    const double e1 = -0.035 + 0.16 * 0.965, e2 = 0.096, e3 = -0.035 + 0.16 * 0.565;
    const Row rows[] = {
        {1, {1.0, 0.0}, 0.0, {1.0, 0.0}},                     // out of its own window: unchanged
        {1, {-0.035, -std::sqrt(1 - 0.035 * 0.035)}, 0.0, {-0.035, -std::sqrt(1 - 0.035 * 0.035)}},
        {1, {-1.0, 0.0}, 0.0, {e1, -std::sqrt(1 - e1 * e1)}},  // straight across the car: + axis
        {1, {-0.6, -0.8}, -0.5, {e2, -std::sqrt(1 - e2 * e2)}},  // steeply down: limit 0
        {0, {0.6, 0.8}, 0.0, {-e3, std::sqrt(1 - e3 * e3)}},   // backwards: the axis turns round
    };
    // The other component is rebuilt as the root of 1 - e * e, which is why the length check holds
    // for bent directions as well as for unchanged ones.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const Vec2 got = Room::_window_direction(axis, r.seat, r.dir, r.pitch);
        EXPECT_NEAR(got.x, r.want.x, 1e-12) << i;
        EXPECT_NEAR(got.y, r.want.y, 1e-12) << i;
        EXPECT_NEAR(got.length(), 1.0, 1e-12) << i;
    }
    // The same limit for a car facing +x, whose right is +y.
    const Vec2 far = Room::_window_direction({1.0, 0.0}, 1, {0.0, -1.0}, 0.0);
    // The direction points straight to the car's left with no part along its axis. That tie is
    // resolved forwards, so x comes out positive here just as y came out negative for the car
    // facing -y.
    EXPECT_NEAR(far.y, e1, 1e-12);
    EXPECT_NEAR(far.x, std::sqrt(1 - e1 * e1), 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Scatter

TEST_F(FireTest, ScatterMixesTheStreamOnceAndClustersWhileTheTargetIsKept) {
    Car& c = duel(4);
    // The serial enters the mix as the factor 5 below, next to the room's seed 1234. Two cars with
    // equal streams but different serials therefore scatter differently.
    c.serial = 5;
    const Car& other = room.cars[TARGET];
    const Vec2 delta{0.0, -20.0};
    const auto fresh = c.noise;

    const Vec2 first = room._scatter(c, 1, other, delta, M::BASIC, 0);
    uint32_t n = uint32_t((uint64_t(fresh[1]) + 5ull * 2654435761ull + 1234ull) % 4294967296ull);
    uint32_t draws[4];
    // Each draw is the input of the next, so after the loop n holds the fourth one, the state in
    // which the stream must be left. The first two become the drift; the other two show up here
    // only through that final state.
    for (uint32_t& d : draws) d = n = lcg(n);
    EXPECT_EQ(c.noise[1], n) << "four draws after one mix";
    EXPECT_EQ(c.noise[0], fresh[0]);
    EXPECT_EQ(c.noise[3], fresh[3]);
    EXPECT_EQ(c.focus[1], TARGET);
    EXPECT_DOUBLE_EQ(c.focus_until[1], room._clock + 0.73);
    EXPECT_DOUBLE_EQ(c.bias[1].x, value(draws[0]));
    EXPECT_DOUBLE_EQ(c.bias[1].y, value(draws[1]));
    EXPECT_LE(first.length(), 0.28 * 20.0 + 1e-12);

    // Within 0.73 s at the same target: no second mix, and the drift leans on the last one.
    const Vec2 bias = c.bias[1];
    room._scatter(c, 1, other, delta, M::BASIC, 0);
    // The two initialisers run from left to right, so x takes the first draw and y the second.
    // Swapping them would compare the drift's axes crosswise.
    const double x = value(n = lcg(n)), y = value(n = lcg(n));
    EXPECT_NEAR(c.bias[1].x, 0.36 * x + 0.64 * bias.x, 1e-15);
    EXPECT_NEAR(c.bias[1].y, 0.36 * y + 0.64 * bias.y, 1e-15);
    // Steps over the two draws that follow the drift. A call takes four numbers whether or not the
    // focus is kept, so the stream position depends on the count of calls and not on their timing.
    n = lcg(lcg(n));
    EXPECT_EQ(c.noise[1], n);

    // After the focus lapses the drift is fresh again.
    room._clock += 0.74;
    room._scatter(c, 1, other, delta, M::BASIC, 0);
    // The expected value continues straight from n. A lapsed focus drops the share of the old
    // drift but does not mix serial and seed into the stream a second time.
    EXPECT_DOUBLE_EQ(c.bias[1].x, value(lcg(n)));

    // Rockets draw from stream 3 whatever the seat.
    room._scatter(c, 1, other, delta, M::ROCKET, 3);
    EXPECT_EQ(c.focus[3], TARGET);
    EXPECT_NE(c.noise[3], fresh[3]);
}

TEST_F(FireTest, ScatterNeverExceedsAQuarterOfTheDistance) {
    Car& c = duel(4);
    Car& huge = room.cars[TARGET];
    // A target this large stretches the scatter until the cap takes hold. The vector passed below
    // is 50 m long, so the cap is 0.28 * 50 = 14 m. Comparing the largest offset with exactly that
    // value checks both that no draw passes the cap and that at least one reaches it.
    huge.half_length = huge.half_width = huge.height = 500.0;
    double most = 0.0;
    for (int i = 0; i < 200; ++i) {
        // One second is longer than the 0.73 s focus, so no draw leans on the one before it.
        room._clock += 1.0;  // a fresh drift every time
        const Vec2 off = room._scatter(c, 0, huge, {30.0, 40.0}, M::BASIC, 0);
        most = std::max(most, off.length());
    }
    EXPECT_NEAR(most, 0.28 * 50.0, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// One shot

TEST_F(FireTest, ASeatWithoutATargetLooksAgainShortly) {
    Car& c = stage(SHOOTER, 4, OPEN);
    c.crew = 3;
    for (int seat = 0; seat <= 3; ++seat) {
        room._shoot(c, Room::NO_AIM, seat);
        // Seat 2, for example, waits 0.14 + 0.036 = 0.176 s. Here the driver's wait goes to
        // ready[0] as well, although after a real shot seat 0 waits on reload; the check after the
        // loop confirms that reload stays untouched.
        EXPECT_DOUBLE_EQ(c.ready[size_t(seat)], 0.14 + 0.018 * seat) << seat;
    }
    EXPECT_DOUBLE_EQ(c.reload, 0.0);
    EXPECT_TRUE(room.shots.empty());

    // A bot trooper's rocket waits 0.18 s on its launcher.
    Car& t = stage(SHOOTER + 1, 4, OPEN);
    t.walk = t.trooper = true;
    t.tubes = 4;
    room._shoot(t, Room::NO_AIM, 0);
    EXPECT_DOUBLE_EQ(t.reload, 0.18);
    EXPECT_TRUE(room.shots.empty());
}

TEST_F(FireTest, ShotsInFlightAreCappedByKind) {
    Pulse ordinary;
    Pulse rotary;
    rotary.foot = true;
    rotary.module = M::RAPID;
    struct Row {
        int ordinary, rotary;
        bool car_fires, trooper_fires;
    };
    // Three limits meet here: 36 ordinary shots, 48 rotary shots from people on foot, and 84
    // together. With 20 and 48 a car still fires, because its own kind has room and the total is
    // 68. With 0 and 84 it does not, although no ordinary shot is flying: the total alone stops
    // it.
    const Row rows[] = {
        {35, 0, true, true},    {36, 0, false, true},  {36, 47, false, true},
        {36, 48, false, false}, {20, 48, true, false}, {0, 84, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.ordinary << " ordinary, " << r.rotary << " rotary");
        for (bool trooper : {false, true}) {
            room.shots.assign(size_t(r.ordinary), ordinary);
            room.shots.insert(room.shots.end(), size_t(r.rotary), rotary);
            const size_t before = room.shots.size();
            Car& c = duel(4, 20.0, !trooper);
            if (trooper) {
                c.walk = c.trooper = true;
                c.mode = 1;  // the rotary gun, by sight
            }
            room._shoot(c, 0.0, 0);
            EXPECT_EQ(room.shots.size() - before, (trooper ? r.trooper_fires : r.car_fires) ? 1u : 0u)
                << (trooper ? "trooper" : "car");
        }
    }
}

TEST_F(FireTest, AShakenGunnerHoldsOneShotSendsOneWideAndAimsOne) {
    Car& c = duel(4);
    c.sway = 0.9;
    ASSERT_EQ(c.attempts[0], 0);
    std::vector<int> targets;
    std::vector<double> waits;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const size_t before = room.shots.size();
        // Clearing both timers leaves the shaking as the one thing that can hold a shot back. The
        // attempt counter is left alone, since it is what moves the gunner from holding, to firing
        // wide, to aiming.
        c.ready = {};
        c.reload = 0;
        room._shoot(c, Room::NO_AIM, 0);
        if (room.shots.size() == before) {
            targets.push_back(-2);  // held back
            waits.push_back(c.ready[0]);
        } else {
            targets.push_back(room.shots.back().target);
        }
    }
    // The -2 is this test's own mark for a held shot, while -1 is what the wide shot itself
    // carries as its target. Only the held attempt records a wait, so there is a single 0.36.
    EXPECT_EQ(targets, (std::vector<int>{-2, -1, TARGET}));
    EXPECT_EQ(waits, (std::vector<double>{0.36}));
    // The wide shot missed the bearing by at least the swing less the largest wobble.
    const Vec2 wide = room.shots[0].dir;
    const double off = std::fabs(std::atan2(wide.cross(Vec2{0, -1}), wide.dot(Vec2{0, -1})));
    EXPECT_GT(off, 0.057 + 0.058 * 0.9 - (0.011 + 0.08 * 0.9) - 0.28);
    // An automatic weapon (the buggy's machine gun) is not held back.
    Car& gunner = duel(14);
    gunner.loadout[0] = 3;
    gunner.sway = 0.9;
    const size_t before = room.shots.size();
    room._shoot(gunner, Room::NO_AIM, 0);
    EXPECT_EQ(room.shots.size(), before + 1);
}

TEST_F(FireTest, WoundsHoldHandWeaponsAndSlowThem) {
    struct Row {
        int kind, seat, tier;
        double wound;
        bool fires;
        double delay;
    };
    // A hand weapon's wait grows by a sixth of the wound: 3.0 gives a factor of 1.5. It still
    // fires at 3.5 and refuses at 3.6, which brackets the limit. The last row has a wound well
    // above that limit and keeps the factor 1.
    const Row rows[] = {
        {4, 0, 0, 0.0, true, 1.0},
        {4, 0, 0, 3.0, true, 1.5},   // 1 + 3 / 6
        {4, 0, 0, 3.5, true, 1.0 + 3.5 / 6},
        {4, 0, 0, 3.6, false, 0.0},
        {22, 1, 3, 5.0, true, 1.0},  // the rocket pod's weapon ignores the wound
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " wound " << r.wound);
        room.shots.clear();
        Car& c = duel(r.kind);
        c.crew = r.seat;
        c.loadout[size_t(r.seat)] = r.tier;
        // Comes after crew and loadout because it receives nothing but the car, so what it fits
        // must already be recorded there.
        pods::equip(c);
        c.wounds[size_t(r.seat)] = r.wound;
        room._shoot(c, Room::NO_AIM, r.seat);
        ASSERT_EQ(room.shots.size(), r.fires ? 1u : 0u);
        if (!r.fires) continue;
        const double timer = r.seat == 0 ? c.reload : c.ready[size_t(r.seat)];
        const int module = M::type_for(r.kind, r.seat, r.tier);
        // The wait after a shot depends on whether it ended its series. A rack sets single after
        // its left rocket and clears it after the right one, so a set flag means another rocket
        // follows. For other weapons one shot has been fired, which ends the series only if the
        // series is one round long.
        const bool last = module == M::ROCKET ? !c.single : M::rounds(r.kind, r.seat, r.tier) == 1;
        EXPECT_NEAR(timer, M::cadence(r.kind, r.seat, r.tier, 0, last) * r.delay, 1e-12);
    }
}

TEST_F(FireTest, CadenceRunsThroughTheSeriesWithHasteAndPace) {
    struct Row {
        int kind, seat, tier, rank;
    };
    // Players, so their crew ranks count; pistols and long guns of seats with and without pace.
    const Row rows[] = {{52, 2, 0, 3}, {52, 2, 0, 0}, {4, 0, 1, 2}, {30, 1, 1, 1}, {29, 3, 2, 3}, {3, 0, 3, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " seat " << r.seat);
        Car& c = duel(r.kind, 20.0, false);
        c.crew = r.seat;
        c.loadout[size_t(r.seat)] = r.tier;
        c.skills[size_t(r.seat)] = r.rank;
        // Fire at the target from wherever the seat can see it: put it on the seat's side.
        room.cars[TARGET].pos = OPEN + (r.kind == 52 && r.seat == 2 ? Vec2{0.0, -20.0}
                                        : r.seat % 2 ? Vec2{20.0, -2.0} : Vec2{-20.0, -2.0});
        if (r.seat == 0) room.cars[TARGET].pos = OPEN + Vec2{-1.0, -20.0};
        const int n = M::rounds(r.kind, r.seat, r.tier);
        const armory::Item& item = armory::get_item(r.kind, r.seat, r.tier);
        ASSERT_FALSE(item.empty());
        for (int shot = 1; shot <= n; ++shot) {
            room.shots.clear();
            const size_t before = 0;
            // Resets the waits but not the car's place in its series, so each pass fires the next
            // round. The first n - 1 rounds are followed by the short gap, and the last by the
            // full reload scaled by the seat's pace and the crew's haste.
            c.ready = {};
            c.reload = 0;
            room._shoot(c, Room::NO_AIM, r.seat);
            ASSERT_EQ(room.shots.size(), before + 1) << "shot " << shot;
            const double timer = r.seat == 0 ? c.reload : c.ready[size_t(r.seat)];
            const double want = shot < n ? item.gap
                                         : item.reload * M::pace(r.kind, r.seat) *
                                               (1.0 - 0.01 * seats::haste(r.rank));
            EXPECT_NEAR(timer, want, 1e-12) << "shot " << shot << " of " << n;
        }
    }
    // A worked one: the dump truck's roof pistol at rank 3 reloads over 1.09 x 0.76 of its time.
    const armory::Item& snub = armory::get_item(52, 2, 0);
    // The 1.09 is the seat's pace. The 0.76 is the haste of rank 3, 24 percent taken off: 1 - 0.01
    // * 24.
    EXPECT_NEAR(M::cadence(52, 2, 0, 3, true), snub.reload * 1.09 * 0.76, 1e-12);
}

TEST_F(FireTest, RapidFireKeepsItsRateAcrossSteps) {
    const double gap = armory::get_item(14, 0, 3).gap;
    ASSERT_EQ(M::type_for(14, 0, 3), M::RAPID);
    for (double carry : {0.0, 0.01, 0.2}) {
        Car& c = duel(14, 20.0, false);
        c.loadout[0] = 3;
        c.flow_carry[0] = carry;
        room._shoot(c, Room::NO_AIM, 0);
        // Time carried over from the last step is taken off the next gap, so the average rate does
        // not depend on the step length. The floor of 0.001 keeps the timer positive when the
        // carry is larger than the gap, and the carry is spent at once so that it counts a single
        // time.
        EXPECT_NEAR(c.reload, std::max(0.001, gap - carry), 1e-12) << carry;
        EXPECT_EQ(c.flow_carry[0], 0.0);
    }
}

TEST_F(FireTest, APlayersTrooperFiresRocketsOnlyWithTubesAndEndsItsShield) {
    struct Row {
        int tubes;
        double wait;
        bool fires;
    };
    // Having tubes is not enough: the second row has four and is still refused while rocket_wait
    // runs. The last row fires the final tube, which is what starts the 6.45 s wait; with tubes
    // left rocket_wait stays at 0. A refused shot must leave the shield at 1.5.
    const Row rows[] = {{0, 0.0, false}, {4, 1.0, false}, {4, 0.0, true}, {1, 0.0, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.tubes << " tubes, wait " << r.wait);
        room.shots.clear();
        Car& c = stage(SHOOTER, 3, OPEN, 0.0, false);
        c.walk = c.trooper = true;
        c.mode = 0;
        c.tubes = r.tubes;
        c.rocket_wait = r.wait;
        c.shield = c.launch = 1.5;
        c.skills = {2, 0, 0, 1};
        room._shoot(c, 0.3, 0);
        ASSERT_EQ(room.shots.size(), r.fires ? 1u : 0u);
        EXPECT_EQ(c.shield, r.fires ? 0.0 : 1.5);
        if (!r.fires) continue;
        const Pulse& s = room.shots.back();
        EXPECT_EQ(s.module, M::ROCKET);
        EXPECT_DOUBLE_EQ(s.power, 30.0);  // rocket grade 2, a player's: not reduced
        EXPECT_DOUBLE_EQ(s.life, 0.96);
        EXPECT_EQ(c.launch, 0.0);
        EXPECT_EQ(c.tubes, r.tubes - 1);
        EXPECT_NEAR(c.reload, 4.0 / 30.0, 1e-12);
        EXPECT_DOUBLE_EQ(c.rocket_wait, r.tubes == 1 ? 6.45 : 0.0);
    }
}

TEST_F(FireTest, APlayerOnFootShootsExactlyWhereItAims) {
    Car& c = stage(SHOOTER, 3, OPEN, 0.0, false);
    c.walk = true;
    c.mode = 0;
    c.loadout[0] = 1;
    c.pitch = 0.2;
    c.floor_y = 3.3;
    stage(TARGET, 4, OPEN + Vec2{0.0, -10.0});  // right ahead, and ignored
    const auto noise = c.noise;
    room._shoot(c, 0.7, 0);
    ASSERT_EQ(room.shots.size(), 1u);
    const Pulse& s = room.shots.back();
    const Vec2 f = Room::forward(0.7);
    EXPECT_DOUBLE_EQ(s.dir.x, f.x);
    EXPECT_DOUBLE_EQ(s.dir.y, f.y);
    EXPECT_DOUBLE_EQ(s.pitch, 0.2);
    EXPECT_EQ(s.target, -1);
    EXPECT_EQ(s.pos, OPEN);
    // The muzzle of someone on foot is 1.4 m above the floor they stand on, here 3.3 + 1.4 = 4.7.
    EXPECT_DOUBLE_EQ(s.z, 3.3 + 1.4);
    EXPECT_DOUBLE_EQ(s.life, 2.25);
    EXPECT_DOUBLE_EQ(s.power, M::strength(M::BASIC, 1));
    EXPECT_TRUE(s.foot);
    // Shots aimed by sight must not advance the streams, or a player's firing would shift the
    // scatter of later shots from the same car.
    EXPECT_EQ(c.noise, noise) << "a sight shot draws nothing";

    // No aim given (or one out of range): it fires along its look.
    c.look = -1.0;
    c.reload = 0;
    room._shoot(c, 7.0, 0);
    EXPECT_DOUBLE_EQ(room.shots.back().dir.x, Room::forward(-1.0).x);
}

TEST_F(FireTest, ShotIdsCountAndWrap) {
    Car& c = duel(14, 20.0, false);
    c.loadout[0] = 3;
    // Starts two short of the wrap: the ids run 65534, 65535, 0, and the next one is 1. The id
    // therefore stays within 16 bits, while the car's own count of shots goes on to 3.
    room._next_shot = 65534;
    for (int i = 0; i < 3; ++i) {
        c.reload = 0;
        room._shoot(c, Room::NO_AIM, 0);
    }
    ASSERT_EQ(room.shots.size(), 3u);
    EXPECT_EQ(room.shots[0].id, 65534);
    EXPECT_EQ(room.shots[1].id, 65535);
    EXPECT_EQ(room.shots[2].id, 0);
    EXPECT_EQ(room._next_shot, 1);
    EXPECT_EQ(c.fired, 3);
    EXPECT_EQ(c.new_mask & 1, 1);
}

TEST_F(FireTest, GatesRefuseWithoutAnyTrace) {
    struct Row {
        const char* what;
        std::function<void(Car&)> set;
        int seat;
    };
    // Each row breaks one condition and leaves the rest in order. For the seat past the table the
    // crew is raised to 7, so that comparing the seat with the crew would let it through and the
    // fixed number of seats has to refuse it. The pod rows arm the seat before spoiling it, so
    // that arming cannot undo the damage or the half-filled rack.
    const Row rows[] = {
        {"a wreck", [](Car& c) { c.core = 3; }, 0},
        {"a seat past the crew", [](Car&) {}, 1},
        {"a negative seat", [](Car&) {}, -1},
        {"a seat past the table", [](Car& c) { c.crew = 7; }, 4},
        {"reloading", [](Car& c) { c.reload = 0.2; }, 0},
        {"a rocket pod broken on both sides",
         [](Car& c) {
             arm_seat(c, 1);
             c.pod_damage = 3;
         },
         1},
        {"a rack still refilling",
         [](Car& c) {
             arm_seat(c, 1);
             c.rack = 0.9;
         },
         1},
    };
    for (const Row& r : rows) {
        Car& c = duel(22);
        r.set(c);
        // Copied after the row's change and before the shot, so the digests differ only if the
        // refused shot itself altered the car, for instance by drawing a number or setting a
        // timer.
        const Car before = c;
        room._shoot(c, Room::NO_AIM, r.seat);
        EXPECT_TRUE(room.shots.empty()) << r.what;
        EXPECT_EQ(car_digest(0, c), car_digest(0, before)) << r.what;
    }
}

TEST_F(FireTest, ARackFiresLeftThenRightThenRefills) {
    Car& c = duel(22, 25.0);
    arm_seat(c, 1);
    ASSERT_EQ(c.pod_code, M::ROCKET);
    room._shoot(c, Room::NO_AIM, 1);
    ASSERT_EQ(room.shots.size(), 1u);
    EXPECT_FALSE(room.shots[0].second);
    EXPECT_TRUE(c.single);
    EXPECT_DOUBLE_EQ(c.rack, 1.0);
    // Clears the seat's wait but leaves rack and single as the first rocket set them; those two
    // are what make the next shot the right-hand one.
    c.ready[1] = 0;
    room._shoot(c, Room::NO_AIM, 1);
    ASSERT_EQ(room.shots.size(), 2u);
    // Taken after the second shot because adding to the list may move its elements. It must not be
    // used once the list is cleared further down.
    const Pulse& right = room.shots[1];
    EXPECT_TRUE(right.second);
    EXPECT_FALSE(c.single);
    EXPECT_EQ(c.rack, 0.0);
    EXPECT_DOUBLE_EQ(c.rack_time, c.ready[1]);
    EXPECT_EQ(right.rack_kind, 22);
    EXPECT_DOUBLE_EQ(*right.distance, 0.0);
    EXPECT_GE(*right.span, 3.0);
    EXPECT_LE(*right.span, 38.0);
    EXPECT_DOUBLE_EQ(right.life, 2.65);
    EXPECT_DOUBLE_EQ(*right.travel_pitch, right.pitch);
    // The two rockets leave 2 x 0.335 m apart, across the line of fire.
    EXPECT_NEAR((right.pos - room.shots[0].pos).length(), 2 * pods::TRACK, 0.1);

    // With the left side broken every rocket is the right one and empties the rack.
    room.shots.clear();
    Car& d = duel(22, 25.0);
    arm_seat(d, 1);
    // The side is broken after arming. With no left rocket there is no first half of the pair, so
    // a single shot both sets the second flag and takes the rack down to 0.
    pods::break_side(d, pods::LEFT);
    room._shoot(d, Room::NO_AIM, 1);
    ASSERT_EQ(room.shots.size(), 1u);
    EXPECT_TRUE(room.shots[0].second);
    EXPECT_EQ(d.rack, 0.0);
}

TEST_F(FireTest, TheSidePistolOfARocketSeatFiresOnItsOwnTimer) {
    Car& c = duel(22, 25.0);
    arm_seat(c, 1);
    room._assist(c);
    ASSERT_EQ(room.shots.size(), 3u);  // the driver, the side pistol and the rack
    int side = 0;
    for (const Pulse& s : room.shots)
        if (s.auxiliary) {
            ++side;
            EXPECT_EQ(s.module, M::BASIC);
            // The factor 0.56 is the reduction for a bot's hand weapon; a player's shot carries
            // its full strength.
            EXPECT_DOUBLE_EQ(s.power, M::impact(22, 1, 1) * 0.56);
        }
    EXPECT_EQ(side, 1);
    // The side pistol has its own counter and timer, so fired covers just the driver and the rack
    // and reaches 2.
    EXPECT_EQ(c.side_fired, 1);
    EXPECT_EQ(c.fired, 2);
    EXPECT_GT(c.side_cd, 0.0);
}


TEST_F(FireTest, EveryThirdHandShotAtAPodAimsAtOneOfItsSides) {
    // Scatter stays switched on, yet the shots at the pod are compared to within 1e-12: aiming at
    // a side of the pod bypasses the scatter.
    room.controlled = false;
    Car& p = stage(TARGET, 22, OPEN + Vec2{0.0, -20.0}, math::PI / 2);
    arm_seat(p, 1);
    Car& c = stage(SHOOTER, 8, OPEN);  // an open cabin: no window bends the line
    const Vec3 mount = c.mounts[0];
    const Vec2 muzzle = OPEN + Vec2{mount.x, mount.z};  // yaw 0: right is +x, back is +y
    struct Row {
        int fired;
        int side;  // 0: not at the pod
    };
    // A multiple of three selects a pod shot and its quotient picks the side: 0 / 3 = 0 is left, 3
    // / 3 = 1 right, 6 / 3 = 2 left again. A count of 1 gives an ordinary shot, whose direction is
    // left unchecked.
    for (const Row& r : {Row{0, pods::LEFT}, Row{1, 0}, Row{3, pods::RIGHT}, Row{6, pods::LEFT}}) {
        SCOPED_TRACE(r.fired);
        room.shots.clear();
        c.fired = r.fired;
        c.reload = c.ready[0] = 0;
        room._shoot(c, Room::NO_AIM, 0);
        ASSERT_EQ(room.shots.size(), 1u);
        const Pulse& s = room.shots.back();
        EXPECT_EQ(s.target, TARGET);
        if (r.side == 0) continue;
        const Vec3 local = pods::offset(p, r.side);
        const Vec2 f = Room::forward(p.yaw);
        // Turns the pod's offset into map axes. Its z runs towards the rear of the car, hence the
        // minus sign on the forward vector.
        const Vec2 side = p.pos + Room::right(f) * local.x - f * local.z;
        const Vec2 gap = side - muzzle;
        EXPECT_NEAR(s.dir.x, gap.x / gap.length(), 1e-12);
        EXPECT_NEAR(s.dir.y, gap.y / gap.length(), 1e-12);
        EXPECT_NEAR(s.pitch, std::atan2(local.y - mount.y, gap.length()), 1e-12);
    }
    // With only its right side working the pod shots all go there.
    pods::break_side(p, pods::LEFT);
    room.shots.clear();
    c.fired = 0;
    c.reload = c.ready[0] = 0;
    room._shoot(c, Room::NO_AIM, 0);
    ASSERT_EQ(room.shots.size(), 1u);
    const Vec3 right = pods::offset(p, pods::RIGHT);
    // A count of 0 would be the left side's turn, so a match with the right side's height shows
    // the choice moving to the side that works. The distance is rounded to 20 m, which is why the
    // tolerance is much wider than above.
    EXPECT_NEAR(room.shots.back().pitch, std::atan2(right.y - mount.y, 20.0), 0.01);
}

TEST_F(FireTest, ShotsLeadAMovingTarget) {
    room.controlled = true;  // no scatter: the lead alone moves the aim
    struct Row {
        const char* what;
        bool trooper;
        double k;  // s of lead per metre
        double life;
    };
    const Row rows[] = {{"a soldier's pistol", false, 0.012, 1.15}, {"a trooper's rocket", true, 1.0 / 94.0, 0.96}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        room.shots.clear();
        Car& p = stage(TARGET, 4, OPEN + Vec2{0.0, -30.0});
        p.vel = {10.0, 0.0};
        Car& c = stage(SHOOTER, 3, OPEN);
        c.walk = true;
        c.trooper = r.trooper;
        c.tubes = 4;
        room._shoot(c, Room::NO_AIM, 0);
        ASSERT_EQ(room.shots.size(), 1u);
        const Pulse& s = room.shots.back();
        // The lead time grows with distance and is capped at 0.65 s, which neither row reaches. At
        // 30 m the pistol leads by 30 * 0.012 = 0.36 s, or 3.6 m at 10 m/s; the rocket by 30 / 94
        // = 0.319 s, or about 3.2 m.
        const Vec2 delta = Vec2{0.0, -30.0} + p.vel * std::min(0.65, 30.0 * r.k);
        EXPECT_NEAR(s.dir.x, delta.x / delta.length(), 1e-12);
        EXPECT_NEAR(s.dir.y, delta.y / delta.length(), 1e-12);
        EXPECT_NEAR(s.pitch, std::atan2(0.58 * p.height - 1.4, delta.length()), 1e-12);
        EXPECT_DOUBLE_EQ(s.life, r.life);
        EXPECT_NEAR(c.look, std::atan2(-s.dir.x, -s.dir.y), 1e-12) << "the soldier turns to its shot";
        EXPECT_DOUBLE_EQ(s.power, r.trooper ? 24.0 : M::strength(M::BASIC, 0) * 0.56);
        if (r.trooper) {
            EXPECT_EQ(c.tubes, 3);
            EXPECT_DOUBLE_EQ(c.reload, 0.74);
        }
    }
}

TEST_F(FireTest, MuzzlesSitWhereTheSeatsAre) {
    // A window seat of an ordinary car fires from just outside the body on its side.
    Car& c = duel(4);
    c.crew = 1;
    room.cars[TARGET].pos = OPEN + Vec2{20.0, -1.0};
    room._shoot(c, Room::NO_AIM, 1);
    ASSERT_EQ(room.shots.size(), 1u);
    // Mounts are stored as right, up and back from the car's centre. For a car at yaw 0 the
    // mount's z therefore adds to the map's y, and its y is the height of the muzzle. Only the
    // sideways position comes from the body width.
    EXPECT_NEAR(room.shots[0].pos.x, OPEN.x + c.half_width + 0.15, 1e-12);
    EXPECT_NEAR(room.shots[0].pos.y, OPEN.y + c.mounts[1].z, 1e-12);
    EXPECT_NEAR(room.shots[0].z, c.mounts[1].y, 1e-12);

    // The turret car's rider fires its pistol from beside the turret and says where it went.
    room.shots.clear();
    Car& t = duel(24);
    arm_seat(t, 0);
    ASSERT_EQ(t.pod_code, M::TURRET);
    room._shoot(t, Room::NO_AIM, 0);
    ASSERT_EQ(room.shots.size(), 1u);
    const Pulse& s = room.shots[0];
    EXPECT_EQ(s.module, M::BASIC);
    EXPECT_DOUBLE_EQ(s.power, M::impact(24, 0, 2) * 0.56);
    EXPECT_NEAR(s.pos.x, OPEN.x + t.mounts[0].x + 0.49, 1e-12);
    EXPECT_NEAR(s.z, t.mounts[0].y + 0.14, 1e-12);
    ASSERT_TRUE(t.hand_event);
    // The event's x is an angle in map axes measured from +x, not a yaw: a shot straight along -y
    // gives -PI / 2 here where a yaw would be 0.
    EXPECT_NEAR(t.hand_event->x, std::atan2(s.dir.y, s.dir.x), 1e-12);
    EXPECT_DOUBLE_EQ(t.hand_event->y, s.pitch);
}

TEST_F(FireTest, PeopleOnFootAndPlayersNeedAClearLineBotsInCarsDoNot) {
    const int buildings = std::min(Map::buildings, int(room.houses.size()));
    int id = -1;
    for (int i = 0; i < buildings && id < 0; ++i)
        if (room.houses[size_t(i)].built && room.houses[size_t(i)].kind == "house") id = i;
    ASSERT_GE(id, 0);
    const Site& h = room.houses[size_t(id)];
    // Low across the house, on a line that meets a wall rather than a door.
    const double ground = 0.58 * 1.73;
    Vec2 out;
    // Turns a line through the house's centre in steps of 0.1 rad until the trace reports a hit.
    // If no bearing hits, out simply keeps the last one tried, so the trace is repeated as an
    // assertion below.
    for (double a = 0; a < math::TAU; a += 0.1) {
        out = Vec2{std::cos(a), std::sin(a)} * (h.reach + 3.0);
        if (section::trace(h, h.pos + out, h.pos - out, 0.6, 0.0, ground) >= 0) break;
    }
    ASSERT_GE(section::trace(h, h.pos + out, h.pos - out, 0.6, 0.0, ground), 0);
    const double facing = std::atan2(out.x, out.y);  // forward(facing) points back across it

    struct Row {
        const char* what;
        bool bot, walk;
        bool fires;
    };
    const Row rows[] = {{"a bot in a car", true, false, true},
                        {"a player in a car", false, false, false},
                        {"a bot on foot", true, true, false}};
    for (const Row& r : rows) {
        room.shots.clear();
        stage(TARGET, 4, h.pos - out);
        Car& c = stage(SHOOTER, 8, h.pos + out, facing, r.bot);
        c.walk = r.walk;
        // Put the muzzle itself on the tested line: low and on the car's centre line.
        c.mounts[0] = {0.0, 0.6, 0.0};
        // On foot the muzzle is the floor plus 1.4 m, so this floor puts it at 0.6, the same
        // height as the mount set above. All three rows then fire along the same low line and
        // differ only in who is shooting.
        c.floor_y = 0.6 - 1.4;
        room._shoot(c, Room::NO_AIM, 0);
        EXPECT_EQ(room.shots.size(), r.fires ? 1u : 0u) << r.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Whole rooms

// Every crew seat of every bot armed with its final module.
void arm(Room& room) {
    for (Car& c : room.cars) {
        if (c.air || c.walk || c.slot < Room::DRIVERS) continue;
        c.crew = std::max(0, c.seats - 1);
        // The highest tier the seat allows, with a negative limit treated as tier 0 so that the
        // loadout stays a valid index.
        for (int i = 0; i <= c.crew; ++i) c.loadout[size_t(i)] = std::max(0, seats::limit(c.kind, i));
        pods::equip(c);
    }
}

TEST(FireRoom, TheSameSeedFiresTheSameShots) {
    auto run = [](uint32_t seed) {
        Room room;
        room.scatter_seed = seed;
        room.wall_clock = [] { return 1.8e9; };
        arm(room);
        std::vector<Pulse> fired;
        for (int i = 0; i < 900; ++i) {
            const size_t before = room.shots.size();
            room.step(1.0 / 30.0, {});
            // Collects what the step added. Taking the smaller of the two sizes keeps the start
            // within the list even if a step were to leave it shorter than before.
            fired.insert(fired.end(), room.shots.begin() + long(std::min(before, room.shots.size())), room.shots.end());
            room.shots.clear();  // make room for more
        }
        return fired;
    };
    const auto a = run(9), b = run(9), c = run(10);
    ASSERT_GT(a.size(), 100u);
    ASSERT_EQ(a.size(), b.size());
    // A different number of shots already proves the point. Otherwise one differing direction is
    // enough, and the size check in the loop keeps the index within the other run.
    bool differs = a.size() != c.size();
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].owner, b[i].owner);
        EXPECT_EQ(a[i].target, b[i].target);
        EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_EQ(a[i].dir, b[i].dir);
        EXPECT_EQ(a[i].pitch, b[i].pitch);
        EXPECT_EQ(a[i].power, b[i].power);
        if (i < c.size() && !(a[i].dir == c[i].dir)) differs = true;
    }
    EXPECT_TRUE(differs) << "another seed scatters differently";
}

TEST(FireRoom, AFireFightKeepsShotsWithinTheCapsAndEveryNumberFinite) {
    Room room;
    room.scatter_seed = 4242;
    arm(room);
    int beams = 0;
    for (int i = 0; i < 20000; ++i) {
        room.step(1.0 / 30.0, {});
        // The total matches the two separate limits, 36 + 48 = 84. The fatal checks end the test
        // at the first bad step, and the step number is printed with the failure. The whole run
        // covers 20000 / 30, about 667 s of play.
        ASSERT_LE(room.shots.size(), 84u) << i;
        ASSERT_LE(room.impacts.size(), 8u) << i;
        ASSERT_LE(room.bullet_contacts.size(), 12u) << i;
        for (const Pulse& s : room.shots) {
            ASSERT_TRUE(std::isfinite(s.pos.x) && std::isfinite(s.pos.y) && std::isfinite(s.z)) << i;
            ASSERT_NEAR(s.dir.length(), 1.0, 1e-9) << i;
            ASSERT_TRUE(s.pitch >= -1.15 && s.pitch <= 1.15) << i;
            ASSERT_TRUE(std::isfinite(s.power) && s.power > 0) << i;
            ASSERT_TRUE(s.id >= 0 && s.id <= 65535) << i;
        }
        for (const Car& c : room.cars) {
            ASSERT_TRUE(std::isfinite(c.beam_yaw) && std::isfinite(c.beam_power)) << i;
            ASSERT_TRUE(std::isfinite(c.sway) && std::isfinite(c.rack)) << i;
            for (double t : c.ready) ASSERT_TRUE(std::isfinite(t) && t >= 0) << i;
            if (c.beam_end) ++beams;
        }
        // Shots are not flown here: clear the list now and then so that firing goes on.
        if (i % 97 == 0) room.shots.clear();
    }
    EXPECT_GT(room._next_shot, 0);
    EXPECT_GT(beams, 0) << "the turret cars burned at some point";
}

}  // namespace
}  // namespace sim
