// The roof pod (sides, wear, breaking, repair that waits for the car) and the laser turret
// (picking, turning, burning, and the buildings that stop it).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "sim/beam.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/pods.h"
#include "sim/rng.h"
#include "sim/room.h"
#include "sim/section.h"
#include "sim/workshop.h"
#include "staged_car.h"

namespace sim {
namespace {

namespace M = modules;
constexpr double DT = 1.0 / 30.0;
constexpr Vec2 OPEN{5000.0, 5000.0};

// A rocket pod on kind 22 (its seat 1 carries the rack) or the turret of kind 24.
Car rocket_car() {
    Car c;
    c.kind = 22;
    Room::_stats(c);
    c.crew = 1;
    c.loadout = {0, 3, 0, 0};
    pods::equip(c);
    return c;
}

Car turret_car() {
    Car c;
    c.kind = 24;
    Room::_stats(c);
    c.loadout = {3, 0, 0, 0};
    pods::equip(c);
    return c;
}

// ---------------------------------------------------------------------------------------------
// The pod

TEST(Pods, EquipFollowsTheFirstRemoteModuleOfTheCrew) {
    struct Row {
        int kind, crew;
        std::array<int, 4> loadout;
        int code;
    };
    const Row rows[] = {
        {24, 0, {3, 0, 0, 0}, M::TURRET}, {24, 0, {2, 0, 0, 0}, 0},
        {22, 1, {0, 3, 0, 0}, M::ROCKET}, {22, 0, {0, 3, 0, 0}, 0},  // the rack seat is empty
        {12, 2, {0, 0, 3, 0}, M::ROCKET}, {55, 0, {3, 0, 0, 0}, M::ROCKET},
        {4, 3, {2, 2, 2, 2}, 0},          {22, 9, {0, 3, 0, 0}, M::ROCKET},  // a stray crew count
    };
    for (const Row& r : rows) {
        Car c;
        c.kind = r.kind;
        c.crew = r.crew;
        c.loadout = r.loadout;
        pods::equip(c);
        EXPECT_EQ(c.pod_code, r.code) << "kind " << r.kind;
    }

    // The same module again keeps the pod as it is; another one starts a fresh pod.
    Car c = rocket_car();
    pods::break_side(c, pods::LEFT);
    c.rack = 0.4;
    pods::equip(c);
    EXPECT_EQ(c.pod_damage, pods::LEFT);
    EXPECT_DOUBLE_EQ(c.rack, 0.4);
    c.loadout[1] = 2;
    pods::equip(c);
    EXPECT_EQ(c.pod_code, 0);
    EXPECT_EQ(c.pod_damage, 0);
    EXPECT_DOUBLE_EQ(c.rack, 1.0);
}

TEST(Pods, SidesThatWorkAndTheRocketsOnThem) {
    struct Row {
        int code, damage, available;
    };
    const Row rows[] = {{M::ROCKET, 0, 3}, {M::ROCKET, pods::LEFT, 2}, {M::ROCKET, 3, 0},
                        {M::TURRET, 0, 1}, {M::TURRET, pods::LEFT, 0}, {0, 0, 0}};
    for (const Row& r : rows) {
        Car c;
        c.pod_code = r.code;
        c.pod_damage = r.damage;
        EXPECT_EQ(pods::available(c), r.available) << r.code << " " << r.damage;
    }

    struct Scale {
        double rack;
        bool single;
        int bit;
        double scale;
    };
    const Scale scales[] = {{1.0, false, pods::LEFT, 1.0},  {0.0, false, pods::RIGHT, 0.0},
                            {1e-9, false, pods::RIGHT, 0.125 + 0.875e-9},
                            {1.0, true, pods::LEFT, 0.0},   {1.0, true, pods::RIGHT, 1.0},
                            {0.5, false, pods::RIGHT, 0.5625}, {1.7, false, pods::LEFT, 1.0}};
    for (const Scale& s : scales) {
        Car c = rocket_car();
        c.rack = s.rack;
        c.single = s.single;
        EXPECT_NEAR(pods::missile_scale(c, s.bit), s.scale, 1e-12) << s.rack << " " << s.single;
    }

    // Each rocket sits 0.335 m to its side of the mount; the turret on the mount itself.
    const Car r = rocket_car();
    EXPECT_EQ(pods::offset(r, pods::LEFT), (M::mount(22) + Vec3{-0.335, 0, 0}));
    EXPECT_EQ(pods::offset(r, pods::RIGHT), (M::mount(22) + Vec3{0.335, 0, 0}));
    EXPECT_EQ(pods::offset(turret_car(), pods::LEFT), M::mount(24));
}

TEST(Pods, WearBreaksASideAtItsArmourThreshold) {
    struct Row {
        int layers;
        double threshold;
    };
    for (const Row& r : {Row{0, 7.5}, Row{3, 10.95}}) {
        Car c = rocket_car();
        c.armor_layers = r.layers;
        EXPECT_FALSE(pods::hit(c, pods::RIGHT, r.threshold - 0.01));
        EXPECT_DOUBLE_EQ(c.pod_quiet, 6.0);
        EXPECT_DOUBLE_EQ(c.sway, 0.28);
        EXPECT_TRUE(pods::hit(c, pods::RIGHT, 0.01)) << r.layers;
        EXPECT_EQ(c.pod_damage, pods::RIGHT);
        EXPECT_EQ(c.pod_first, pods::RIGHT);
        EXPECT_DOUBLE_EQ(c.pod_wait, pods::WAIT);
        EXPECT_EQ(c.pod_wear[1], 0.0);
        // A broken side takes no more hits, nor does anything that is not a side.
        EXPECT_FALSE(pods::hit(c, pods::RIGHT, 100.0));
        EXPECT_FALSE(pods::hit(c, 3, 100.0));
        EXPECT_FALSE(pods::hit(c, 0, 100.0));
        EXPECT_EQ(c.pod_wear[0], 0.0);
    }
    Car wreck = rocket_car();
    wreck.core = 3;
    EXPECT_FALSE(pods::hit(wreck, pods::LEFT, 100.0));
    EXPECT_EQ(wreck.pod_damage, 0);
    // Damage that is not a number, or negative, wears nothing.
    Car odd = rocket_car();
    for (double v : {std::nan(""), -50.0, double(INFINITY)}) EXPECT_FALSE(pods::hit(odd, pods::LEFT, v));
    EXPECT_EQ(odd.pod_wear[0], 0.0);
}

TEST(Pods, WearIsForgottenSixSecondsAfterTheLastHit) {
    Car c = rocket_car();
    pods::hit(c, pods::LEFT, 5.0);
    for (int i = 0; i < 179; ++i) pods::tick(c, DT);
    EXPECT_DOUBLE_EQ(c.pod_wear[0], 5.0);
    pods::tick(c, DT);
    pods::tick(c, DT);
    EXPECT_EQ(c.pod_wear[0], 0.0);
    EXPECT_FALSE(pods::hit(c, pods::LEFT, 5.0)) << "the wear started again from 0";
}

TEST(Pods, ASideBreakingUnderTheLastRocketEmptiesTheRack) {
    struct Row {
        bool bot, earns;
        double rack_time;
    };
    const Row rows[] = {{true, false, M::interval(M::ROCKET, 3, true)},
                        {true, true, M::cadence(22, 1, 3, 2, true)},
                        {false, false, M::cadence(22, 1, 3, 2, true)}};
    for (const Row& r : rows) {
        Car c = rocket_car();
        c.bot = r.bot;
        c.earns = r.earns;
        c.skills = {0, 2, 0, 0};
        c.single = true;
        pods::break_side(c, pods::RIGHT);
        EXPECT_FALSE(c.single);
        EXPECT_EQ(c.rack, 0.0);
        EXPECT_DOUBLE_EQ(c.rack_time, r.rack_time) << r.bot << r.earns;
    }
    EXPECT_DOUBLE_EQ(M::interval(M::ROCKET, 3, true), 1.67);
    // Breaking the left side leaves the waiting rocket where it is.
    Car c = rocket_car();
    c.single = true;
    pods::break_side(c, pods::LEFT);
    EXPECT_TRUE(c.single);
    EXPECT_DOUBLE_EQ(c.rack, 1.0);
}

// Steps the workshop (which steps the pod) until the pod is whole; answers the seconds taken.
double until_whole(Car& c, bool standing, double limit = 60.0) {
    double t = 0;
    while (c.pod_damage != 0 && t < limit) {
        c.gas = !standing;
        c.vel = standing ? Vec2{} : Vec2{0.0, -10.0};
        workshop::tick(c, DT);
        t += DT;
    }
    return t;
}

TEST(Pods, ABrokenSideIsRepairedAfterItsPauseAndOnlyOnceTheCarIsWhole) {
    struct Row {
        const char* what;
        int sides;
        bool standing;
        double seconds;
    };
    const Row rows[] = {
        {"one side driving", pods::LEFT, false, 1.25 + 4.5},
        {"one side standing", pods::RIGHT, true, 1.25 + 1.5},
        {"both sides driving", 3, false, 1.25 + 9.0},
    };
    for (const Row& r : rows) {
        Car c = rocket_car();
        for (int bit : {pods::LEFT, pods::RIGHT})
            if (r.sides & bit) pods::break_side(c, bit);
        EXPECT_NEAR(pods::remaining(c), r.standing ? 0.0 : r.seconds, r.standing ? 100.0 : 1e-9);
        EXPECT_NEAR(until_whole(c, r.standing), r.seconds, DT + 1e-9) << r.what;
        EXPECT_FALSE(c.service);
        EXPECT_EQ(c.pod_active, 0);
    }

    // A car with a broken part is mended first: the pod waits, its pause untouched.
    Car c = rocket_car();
    pods::break_side(c, pods::LEFT);
    c.mask = 1;
    workshop::broken(c, 0);
    ASSERT_GT(c.repair, 0.0);
    double car_done = -1, t = 0;
    while (c.pod_damage != 0 && t < 60) {
        c.gas = true;
        c.vel = {0.0, -10.0};
        workshop::tick(c, DT);
        t += DT;
        if (c.mask != 0) {
            EXPECT_EQ(c.pod_active, 0);
            EXPECT_DOUBLE_EQ(c.pod_wait, pods::WAIT);
            EXPECT_EQ(c.pod_repair, 0.0);
        } else if (car_done < 0) {
            car_done = t;
        }
    }
    ASSERT_GT(car_done, 0.0);
    EXPECT_NEAR(t - car_done, 1.25 + 4.5, 2 * DT);

    // After a collapse both sides wait for the car, then go without a pause.
    Car w = rocket_car();
    pods::collapse(w);
    EXPECT_EQ(w.pod_damage, 3);
    EXPECT_EQ(w.pod_wait, 0.0);
    EXPECT_NEAR(until_whole(w, false), 9.0, DT + 1e-9);
    Car none;
    pods::collapse(none);
    EXPECT_EQ(none.pod_damage, 0);
}

TEST(Pods, RemainingCountsThePauseAndTheWorkLeft) {
    struct Row {
        int damage;
        double wait, repair;
        bool service;
        double seconds;
    };
    const Row rows[] = {{0, 1.0, 0.5, false, 0.0},      {1, 1.25, 0.0, false, 5.75},
                        {3, 1.25, 0.0, false, 10.25},   {2, 0.0, 0.5, false, 2.25},
                        {2, 0.0, 0.5, true, 0.75},      {3, 0.5, 0.25, true, 0.5 + 1.75 * 1.5}};
    for (const Row& r : rows) {
        Car c = rocket_car();
        c.pod_damage = r.damage;
        c.pod_wait = r.wait;
        c.pod_repair = r.repair;
        c.service = r.service;
        EXPECT_NEAR(pods::remaining(c), r.seconds, 1e-12) << r.damage << " " << r.wait;
        // The shown total of a car with nothing else broken is the pod's.
        EXPECT_NEAR(workshop::total_seconds(c), r.seconds, 1e-12);
    }
}

// ---------------------------------------------------------------------------------------------
// The turret

class BeamTest : public ::testing::Test {
protected:
    BeamTest() {
        room.controlled = true;  // exact aim unless a test turns the sway on
        for (Car& c : room.cars) c.park = true;
    }

    Car& stage(int slot, int kind, Vec2 pos, double yaw = 0.0, bool bot = true) {
        return sim::stage(room, slot, kind, pos, yaw, bot);
    }

    Car& turret(bool bot = false) {
        Car& c = stage(TURRET_SLOT, 24, OPEN, 0.0, bot);
        arm_seat(c, 0);
        return c;
    }

    static constexpr int TURRET_SLOT = 12;
    Room room;
};

TEST_F(BeamTest, TargetsFollowTheRules) {
    struct Row {
        const char* what;
        std::function<void(Car& shooter, Car& p)> set;
        bool valid;
    };
    const Row rows[] = {
        {"a car", [](Car&, Car&) {}, true},
        {"not started", [](Car&, Car& p) { p.started = false; }, false},
        {"parked", [](Car&, Car& p) { p.park = true; }, false},
        {"knocked out", [](Car&, Car& p) { p.out = 1; }, false},
        {"shielded", [](Car&, Car& p) { p.shield = 0.5; }, false},
        {"rebuilding", [](Car&, Car& p) { p.rebuilding = true; }, false},
        {"a wreck", [](Car&, Car& p) { p.core = 3; }, false},
        {"a plane for a bot", [](Car& s, Car& p) { p.air = true; s.mission = 1; s.v = 10; }, false},
        {"a plane on the plane task, fast",
         [](Car& s, Car& p) { p.air = true; s.bot = false; s.mission = 1; s.v = 3.5; }, true},
        {"a plane, slow", [](Car& s, Car& p) { p.air = true; s.bot = false; s.mission = 1; s.v = 3; }, false},
        {"a damaged plane",
         [](Car& s, Car& p) { p.air = true; p.mask = 1; s.bot = false; s.mission = 1; s.v = 9; }, false},
        {"a person on the ground", [](Car& s, Car& p) { p.walk = true; s.bot = false; }, true},
        {"a person in the air", [](Car& s, Car& p) { p.walk = true; p.z = 0.5; s.bot = false; }, false},
        {"a bot on foot for a bot", [](Car&, Car& p) { p.walk = true; }, false},
        {"a launching player", [](Car&, Car& p) { p.bot = false; p.launch = 1; }, false},
        {"a building player", [](Car&, Car& p) { p.bot = false; p.build = 3; }, false},
        {"a pushing player", [](Car&, Car& p) { p.bot = false; p.push = 0; }, false},
        {"a building bot", [](Car&, Car& p) { p.build = 3; }, true},
    };
    for (const Row& r : rows) {
        Car& s = turret(true);
        Car& p = stage(13, 4, OPEN + Vec2{0, -20});
        r.set(s, p);
        EXPECT_EQ(beam::valid(s, p), r.valid) << r.what;
    }
    Car& s = turret();
    EXPECT_FALSE(beam::valid(s, s)) << "never itself";
}

TEST_F(BeamTest, TheTurretPicksTurnsAndBurns) {
    for (bool bot : {false, true}) {
        SCOPED_TRACE(bot ? "bot" : "player");
        Car& c = turret(bot);
        // To the car's right: the head turns at 3.65 rad/s and holds fire until it is aligned.
        stage(13, 4, OPEN + Vec2{20.0, 0.0});
        int steps = 0;
        while (!c.beam_end && steps < 60) {
            const double before = c.beam_yaw;
            beam::tick(room, c, DT);
            ++steps;
            EXPECT_EQ(c.beam_target, 13);
            if (!c.beam_end) {
                EXPECT_NEAR(math::wrap_angle(before - c.beam_yaw), beam::RATE * DT, 1e-9);
                EXPECT_EQ(c.beam_power, 0.0);
            }
        }
        const Vec3 mount = M::mount(24);
        const Vec2 origin = OPEN + Vec2{mount.x, mount.z};  // yaw 0: right is +x, back is +y
        const double wanted = std::atan2(-(OPEN.x + 20 - origin.x), -(OPEN.y - origin.y));
        EXPECT_EQ(steps, int(std::ceil((std::fabs(wanted) - beam::ALIGN) / (beam::RATE * DT))));
        ASSERT_TRUE(c.beam_end);
        // The beam ends where it enters the target's body, which takes the burn.
        const Car& victim = room.cars[13];
        EXPECT_TRUE(c.beam_touch);
        EXPECT_NEAR(c.beam_end->x, victim.pos.x - victim.half_width, 1e-6);
        EXPECT_LT(c.beam_end->y, victim.height);
        EXPECT_NEAR(c.beam_power, (bot ? 7.083 : 12.648) * DT, 1e-3 * DT);
        EXPECT_NEAR(M::force(M::TURRET, 3, 1), 12.648, 1e-12);
    }
}

TEST_F(BeamTest, TheCurrentTargetAndPlanesScoreLower) {
    Car& c = turret();
    stage(13, 4, OPEN + Vec2{0, -20});
    stage(14, 4, OPEN + Vec2{-3, -26});
    beam::tick(room, c, DT);
    EXPECT_EQ(c.beam_target, 13);
    // The kept target scores 0.7 of its distance: a rival must be nearer than that.
    room.cars[14].pos = OPEN + Vec2{-3, -15.2};
    beam::tick(room, c, DT);
    EXPECT_EQ(c.beam_target, 13);
    room.cars[14].pos = OPEN + Vec2{-3, -11};
    beam::tick(room, c, DT);
    EXPECT_EQ(c.beam_target, 14);

    // A player on the plane task moving faster than 3 m/s takes an undamaged plane 90 m off
    // over a car 1.5 m away; a bot turret never does.
    for (bool bot : {false, true}) {
        Car& t = turret(bot);
        t.mission = 1;
        t.v = 5;
        stage(13, 4, OPEN + Vec2{0.0, -2.6});
        stage(14, 4, OPEN + Vec2{0, 500});
        Car& plane = stage(42, 104, OPEN + Vec2{0, -90});
        plane.air = true;
        beam::tick(room, t, DT);
        EXPECT_EQ(t.beam_target, bot ? 13 : 42);
        plane.mask = 2;
        beam::tick(room, t, DT);
        EXPECT_EQ(t.beam_target, 13);
        room.cars[42].park = true;
    }
}

TEST_F(BeamTest, ATurretAimsAtTheNearestWorkingPodSide) {
    Car& c = turret();
    Car& p = stage(13, 22, OPEN + Vec2{0, -15}, math::PI / 2);
    arm_seat(p, 1);
    auto aim_of = [&](int bit) {
        Vec3 local = pods::offset(p, bit);
        const double scale = pods::missile_scale(p, bit);
        local.y += scale > 0 ? 0.18 * scale - 0.11 : -0.15;
        const Vec2 f = Room::forward(p.yaw);
        const Vec2 at = p.pos + Room::right(f) * local.x - f * local.z;
        return Vec3{at.x, p.z + local.y, at.y};
    };
    for (int i = 0; i < 30 && !c.beam_end; ++i) beam::tick(room, c, DT);
    ASSERT_TRUE(c.beam_end);
    const Vec3 left = aim_of(pods::LEFT), right = aim_of(pods::RIGHT);
    const Vec3 mount = M::mount(24);
    const Vec3 origin{OPEN.x + mount.x, mount.y, OPEN.y + mount.z};
    const bool left_nearer = (left - origin).length_sq() < (right - origin).length_sq();
    const Vec3 nearer = left_nearer ? left : right;
    // It burns that side: the beam stops just short of its aim point and wears the side.
    EXPECT_TRUE(c.beam_touch);
    EXPECT_LT((*c.beam_end - nearer).length(), 0.5);
    const size_t worn = left_nearer ? 0 : 1;
    EXPECT_NEAR(p.pod_wear[worn], c.beam_power, 1e-12);
    EXPECT_EQ(p.pod_wear[1 - worn], 0.0);

    // Burning on, the side breaks once its wear reaches 7.5.
    int steps = 1;
    while (p.pod_damage == 0 && steps < 60 * 30) {
        beam::tick(room, c, DT);
        ++steps;
    }
    EXPECT_EQ(p.pod_damage, left_nearer ? pods::LEFT : pods::RIGHT);
    EXPECT_EQ(steps, int(std::ceil(7.5 / (12.648 * DT) - 1e-9)));

    // Then the turret turns its aim to the other side; the broken one takes no more.
    const Vec3 other = left_nearer ? right : left;
    for (int i = 0; i < 10; ++i) beam::tick(room, c, DT);
    EXPECT_EQ(c.beam_target, 13);
    EXPECT_EQ(p.pod_wear[worn], 0.0);
    const Vec2 toward{other.x - origin.x, other.z - origin.z};
    EXPECT_NEAR(math::wrap_angle(c.beam_yaw - std::atan2(-toward.x, -toward.y)), 0.0, beam::ALIGN);
}

TEST_F(BeamTest, WithoutATargetTheHeadReturnsAndABrokenTurretClears) {
    Car& c = turret();
    c.beam_initial = false;
    c.beam_yaw = 1.0;
    beam::tick(room, c, DT);
    EXPECT_EQ(c.beam_target, -1);
    EXPECT_FALSE(c.beam_end);
    EXPECT_NEAR(c.beam_yaw, 1.0 - beam::RATE * DT, 1e-12);

    stage(13, 4, OPEN + Vec2{0, -20});
    for (int i = 0; i < 20; ++i) beam::tick(room, c, DT);
    ASSERT_TRUE(c.beam_end);
    pods::break_side(c, pods::LEFT);
    EXPECT_FALSE(c.beam_end) << "breaking the side stops the beam";
    beam::tick(room, c, DT);
    EXPECT_FALSE(c.beam_end);
    EXPECT_TRUE(c.beam_initial);
    EXPECT_EQ(c.beam_target, -1);
}

TEST_F(BeamTest, TheSwayOfAnUncontrolledRoomComesFromTheSeed) {
    room.controlled = false;
    room.scatter_seed = 77;
    Car& c = turret();
    c.serial = 3;
    stage(13, 4, OPEN + Vec2{0, -40});
    beam::tick(room, c, DT);
    const double mixed = double((77 + 3 * 47) % 101);
    const double amplitude = 0.064 * 1.0;  // no sway, standing, rank 0 for a player's seat 0
    const double phase = DT * 5.3 + mixed * 0.062;
    const Vec3 mount = M::mount(24);
    const Vec2 gap = OPEN + Vec2{0, -40} - (OPEN + Vec2{mount.x, mount.z});
    const double wanted = std::atan2(-gap.x, -gap.y) + std::sin(phase) * amplitude;
    const double turned = std::clamp(wanted, -beam::RATE * DT, beam::RATE * DT);
    EXPECT_NEAR(c.beam_yaw, turned, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Buildings in the way

TEST(BeamBlocked, TheGridWalkFindsEveryBuildingAFullScanFinds) {
    Room room;
    const int count = std::min(Map::buildings, int(room.houses.size()));
    ASSERT_GT(count, 0);
    Rng rng(2026);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        // Segments around a random building, up to 60 m long, at all heights.
        const Site& h = room.houses[size_t(rng.next_u32() % unsigned(count))];
        const double a = rng.next_unit() * math::TAU, b = rng.next_unit() * math::TAU;
        const Vec2 from = h.pos + Vec2{std::cos(a), std::sin(a)} * (rng.next_unit() * 40.0);
        const Vec2 to = from + Vec2{std::cos(b), std::sin(b)} * (rng.next_unit() * 60.0);
        const double z = rng.next_unit() * 16.0, y = rng.next_unit() * 16.0;
        bool scan = false;
        for (int id = 0; id < count && !scan; ++id)
            scan = section::trace(room.houses[size_t(id)], from, to, z, 0.0, y) >= 0;
        ASSERT_EQ(beam::blocked(room, from, to, z, y), scan) << i;
        hits += scan;
    }
    EXPECT_GT(hits, 2000);

    // Roofs, the upper floor and blades stop the beam as walls do: any section hit blocks.
    int id = -1;
    for (int i = 0; i < count && id < 0; ++i)
        if (room.houses[size_t(i)].kind == "house" && room.houses[size_t(i)].built) id = i;
    ASSERT_GE(id, 0);
    const Site& house = room.houses[size_t(id)];
    const Vec2 over{house.reach + 6.0, 0.0};
    const double mid = section::WALL_HEIGHT + 1.0;  // under the ridge, above the walls
    const int part = section::trace(house, house.pos - over, house.pos + over, mid, 0.0, mid);
    if (part == section::TOP) EXPECT_TRUE(beam::blocked(room, house.pos - over, house.pos + over, mid, mid));

    // A room without a grid (the range) never counts anything in the way; a line off the map
    // does.
    room._grid.clear();
    EXPECT_FALSE(beam::blocked(room, house.pos - over, house.pos + over, 1.0, 1.0));
    Room other;
    EXPECT_TRUE(beam::blocked(other, {std::nan(""), 0.0}, {0.0, 0.0}, 1.0, 1.0));
}

TEST_F(BeamTest, ABuildingBetweenHidesTheTarget) {
    // Across the middle of a standing building, low, from well outside it on either side.
    const int count = std::min(Map::buildings, int(room.houses.size()));
    int id = -1;
    Vec2 from, to;
    for (int i = 0; i < count && id < 0; ++i) {
        const Site& h = room.houses[size_t(i)];
        if (!h.built || h.kind == "mill") continue;
        for (double a = 0; a < math::TAU && id < 0; a += 0.3) {
            const Vec2 out = Vec2{std::cos(a), std::sin(a)} * (h.reach + 12.0);
            if (beam::blocked(room, h.pos + out, h.pos - out, 2.86 + 0.0, 0.48 * 1.73)) {
                id = i;
                from = h.pos + out;
                to = h.pos - out;
            }
        }
    }
    ASSERT_GE(id, 0);
    Car& c = stage(12, 24, from, 0.0, false);
    arm_seat(c, 0);
    // Put the origin itself where the line was tested: shift the car by its mount.
    const Vec3 mount = M::mount(24);
    c.pos = from - Vec2{mount.x, mount.z};
    stage(13, 4, to);
    beam::tick(room, c, DT);
    EXPECT_EQ(c.beam_target, -1);
    EXPECT_FALSE(c.beam_end);
}

TEST(BeamRoom, EachTurretStepsOncePerRoomStepAndAParkedOneClears) {
    Room room;
    room.wall_clock = [] { return 1.8e9; };
    JoinSpec spec;
    spec.kind = 24;
    spec.levels = {0, 0, 0, 3};  // the driver's gear 3: the laser turret
    room.join(0, spec);
    Car& c = room.cars[0];
    ASSERT_EQ(c.pod_code, M::TURRET);
    Inputs inputs{};
    Input drive;
    drive.gas = true;
    inputs[0] = drive;
    for (int i = 1; i <= 10; ++i) {
        room.step(DT, inputs);
        EXPECT_NEAR(c.beam_age, i * DT, 1e-9) << "once per step, after the contacts";
    }
    EXPECT_FALSE(c.beam_initial);
    Input park;
    park.park = true;
    inputs[0] = park;
    room.step(DT, inputs);
    EXPECT_TRUE(c.beam_initial);
    EXPECT_EQ(c.beam_target, -1);
    EXPECT_FALSE(c.beam_end);

    // A different kind leaves the turret behind.
    JoinSpec other;
    other.kind = 4;
    room.configure(0, other);
    EXPECT_EQ(c.pod_code, 0);
}

}  // namespace
}  // namespace sim
