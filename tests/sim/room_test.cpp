#include "sim/room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>

#include "sim/fleet.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/road_run.h"
#include "sim/rng.h"
#include "sim/section.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

class RoomTest : public ::testing::Test {
protected:
    RoomTest() {
        room.wall_clock = [this] { return now; };
    }

    // Steps the room with one input for slot 0.
    void drive(const Input& in, int steps = 1) {
        Inputs inputs{};
        inputs[0] = in;
        for (int i = 0; i < steps; ++i) room.step(DT, inputs);
    }

    Room room;
    double now = 1.7e9;
};

// ---------------------------------------------------------------------------------------------
// Car record and slot table

TEST_F(RoomTest, StreamsAreSeededBySlotAndDrawByTheLinearCongruentialStep) {
    EXPECT_EQ(room.cars[0].noise, (std::array<uint32_t, 4>{112648, 217377, 322106, 426835}));
    EXPECT_EQ(room.cars[43].noise, (std::array<uint32_t, 4>{453165, 557894, 662623, 767352}));

    Car c = room._new_car(5);
    c.noise[2] = 0;
    const double value = Room::_jitter(c, 2);
    EXPECT_EQ(c.noise[2], 1013904223u);
    EXPECT_NEAR(value, 1013904223.0 / 2147483648.0 - 1.0, 1e-15);
    EXPECT_NEAR(value, -0.5279, 1e-4);
    // Every draw stays in [-1, 1), and a stray stream index reads a real stream.
    for (int i = 0; i < 1000; ++i) {
        const double v = Room::_jitter(c, i % 7 - 2);
        EXPECT_GE(v, -1.0);
        EXPECT_LT(v, 1.0);
    }
}

TEST(RoomGeometry, GapWrapsIntoHalfLoops) {
    EXPECT_NEAR(Room::_gap(700), -63.68, 1e-9);
    EXPECT_NEAR(Room::_gap(-400), 363.68, 1e-9);
    EXPECT_NEAR(Room::_gap(381.84), -381.84, 1e-9);
    EXPECT_NEAR(Room::_gap(0), 0.0, 1e-12);
    const Vec2 f = Room::forward(0.0);
    EXPECT_NEAR(f.x, 0.0, 1e-15);
    EXPECT_NEAR(f.y, -1.0, 1e-15);
    const Vec2 r = Room::right(f);  // facing -y, the right hand is +x... by (-f.y, f.x)
    EXPECT_NEAR(r.x, 1.0, 1e-15);
    EXPECT_NEAR(r.y, 0.0, 1e-15);
}

// A heading comes from a table kept by the exact bits of the angle: on a thread that has asked
// for none yet (whose table holds only its starting entries) and on its repeats, it has the bits
// of the series.
TEST(RoomGeometry, HeadingsHaveTheSeriesBitsFromTheFirstLookOn) {
    const auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const auto check = [&] {
        for (double yaw : {0.0, -0.0, 1.0e-300, 0.5, -2.75, 3.14159, 1234.5}) {
            for (int repeat = 0; repeat < 2; ++repeat) {
                const Vec2 f = Room::forward(yaw);
                EXPECT_EQ(bits(f.x), bits(-math::sin(yaw))) << yaw;
                EXPECT_EQ(bits(f.y), bits(-math::cos(yaw))) << yaw;
            }
        }
    };
#ifdef __EMSCRIPTEN__
    check();
#else
    std::thread fresh(check);
    fresh.join();
#endif
}

TEST_F(RoomTest, FreshRecordsCarryTheirSlotsStarterAndDefaults) {
    ASSERT_EQ(room.cars.size(), 44u);
    for (int s = 0; s < 44; ++s) {
        const Car& c = room.cars[size_t(s)];
        EXPECT_EQ(c.slot, s);
        EXPECT_EQ(c.kind, Room::STARTERS[size_t(s)]) << s;
        EXPECT_EQ(c.air, s >= 42);
        EXPECT_EQ(c.serial, 0);
        EXPECT_EQ(c.reward_id, "bot-" + std::to_string(s));
        EXPECT_DOUBLE_EQ(room._new_car(s).ai_reload, 1.4 + (s % 5) * 0.5);
        EXPECT_EQ(c.attempts, (std::array<int, 4>{0, 0, 1, 2}));
        EXPECT_EQ(c.focus, (std::array<int, 4>{-1, -1, -1, -1}));
    }
    // A stray slot still reads the tables inside their bounds.
    EXPECT_EQ(room._new_car(99).kind, Room::STARTERS[43]);
    EXPECT_EQ(room._new_car(-3).kind, Room::STARTERS[0]);
}

TEST_F(RoomTest, SpecialKindsTakeTheirTableConstants) {
    struct Row {
        int kind;
        bool air;
        std::array<int, 4> levels;
        double mass, half_width, half_length, height, drive, axle, frame, dirt, turn, accel, recovery, grip;
        const char* cabin;
        bool builder;
    };
    const Row rows[] = {
        {104, true, {0, 0, 0, 0}, 1.0, 2.85, 2.5, 1.65, 29.0, 6.2, 7.8, 0.69, 1.0, 1.0, 3.1, 1.0, "free", false},
        {55, false, {2, 1, 3, 0}, 3.225, 1.42, 2.5, 2.85, 19.8, 11.4, 16.8, 0.89, 0.86, 10.6 / 16.5, 2.25, 1.06, "free", true},
        {52, false, {1, 3, 0, 0}, 2.15, 1.42, 2.5, 2.85, 21.65, 14.6, 12.0, 0.89, 0.86, 10.6 / 16.5, 2.25, 1.18, "bed", true},
        {60, false, {0, 0, 0, 0}, 2.15, 1.42, 2.5, 2.85, 20.0, 9.8, 12.0, 0.89, 0.86, 10.6 / 16.5, 2.25, 1.0, "free", true},
        {0, false, {3, 0, 1, 0}, 1.475, 1.42, 2.5, 2.85, 29.95, 6.2, 9.4, 0.69, 1.0, 1.0, 2.25, 1.0, "free", false},
        {70, false, {0, 0, 0, 0}, 1.4, 1.42, 2.5, 2.85, 25.0, 6.2, 7.8, 0.69, 1.0, 1.0, 2.25, 1.0, "free", false},
        {10, false, {1, 1, 1, 0}, 1.075, 1.23, 2.05, 1.85, 30.65, 7.8, 9.4, 0.69, 1.0, 1.0, 2.25, 1.06, "window", false},
    };
    for (const Row& r : rows) {
        Car c;
        c.kind = r.kind;
        c.air = r.air;
        c.levels = r.levels;
        Room::_stats(c);
        SCOPED_TRACE(r.kind);
        EXPECT_NEAR(c.mass, r.mass, 1e-12);
        EXPECT_DOUBLE_EQ(c.half_width, r.half_width);
        EXPECT_DOUBLE_EQ(c.half_length, r.half_length);
        EXPECT_DOUBLE_EQ(c.height, r.height);
        EXPECT_NEAR(c.drive, r.drive, 1e-12);
        EXPECT_NEAR(c.axle, r.axle, 1e-12);
        EXPECT_NEAR(c.frame, r.frame, 1e-12);
        EXPECT_DOUBLE_EQ(c.dirt, r.dirt);
        EXPECT_DOUBLE_EQ(c.turn, r.turn);
        EXPECT_DOUBLE_EQ(c.accel, r.accel);
        EXPECT_DOUBLE_EQ(c.recovery, r.recovery);
        EXPECT_NEAR(c.grip, r.grip, 1e-12);
        EXPECT_EQ(c.cabin, r.cabin);
        EXPECT_EQ(c.builder, r.builder);
        EXPECT_DOUBLE_EQ(c.nose, 1.0);
        EXPECT_DOUBLE_EQ(c.tail, 1.0);
    }

    // The plane of slot 42 as made by the room.
    const Car& plane = room.cars[42];
    EXPECT_EQ(plane.seats, 0);
    EXPECT_TRUE(plane.riders.empty());
    EXPECT_DOUBLE_EQ(plane.half_width, 2.85);
    EXPECT_DOUBLE_EQ(plane.half_length, 2.5);
    EXPECT_DOUBLE_EQ(plane.height, 1.65);

    // Mount points of the specials.
    Car bus;
    bus.kind = 10;
    Room::_stats(bus);
    EXPECT_EQ(bus.mounts[0], (Vec3{-1.14, 1.74, -0.76}));
    EXPECT_EQ(bus.mounts[1], (Vec3{1.14, 1.74, -0.76}));
    EXPECT_EQ(bus.mounts[2], (Vec3{-1.14, 1.74, 0.711}));
    EXPECT_EQ(bus.mounts[3], (Vec3{1.14, 1.74, 0.711}));
    Car digger;
    digger.kind = 55;
    Room::_stats(digger);
    EXPECT_EQ(digger.mounts[0], (Vec3{-1.14, 1.74, -1.1}));
    EXPECT_EQ(digger.mounts[1], (Vec3{0, 1.4, 0}));
    Car truck;
    truck.kind = 52;
    Room::_stats(truck);
    EXPECT_EQ(truck.mounts[1], (Vec3{1.14, 1.74, -1.1}));
    EXPECT_EQ(truck.mounts[2], (Vec3{-0.52, 3.16, 0.63}));
    EXPECT_EQ(truck.mounts[3], (Vec3{0.52, 2.65, 1.29}));
    EXPECT_EQ(truck.seats, 4);
}

TEST_F(RoomTest, FleetKindsTakeTheirTuneAndSeatMounts) {
    // Slot 36 starts as kind 3 with the fleet constants of kind 3 (until it is dropped).
    const Car c = room._new_car(36);
    EXPECT_EQ(c.kind, 3);
    const fleet::Tune t = fleet::tune(3, {0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(c.drive, t.drive);
    EXPECT_DOUBLE_EQ(c.mass, t.mass);
    EXPECT_DOUBLE_EQ(c.half_width, 1.95 / 2);
    EXPECT_DOUBLE_EQ(c.half_length, 3.84 / 2);
    EXPECT_DOUBLE_EQ(c.height, 1.55);
    EXPECT_EQ(c.cabin, "tight");
    EXPECT_EQ(c.seats, 2);
    // Kind 3: tight cabin, belt 1.09, width 1.95, front 0.02.
    EXPECT_NEAR(c.mounts[0].x, -1.95 * 0.36, 1e-12);
    EXPECT_NEAR(c.mounts[0].y, 1.29, 1e-12);
    EXPECT_NEAR(c.mounts[1].x, 1.95 * 0.36, 1e-12);
    EXPECT_NEAR(c.mounts[1].z, 0.02, 1e-12);

    // Kind 30 (open, three seats): the middle rear seat is raised; kind 20's is set apart.
    Car briz;
    briz.kind = 30;
    Room::_stats(briz);
    EXPECT_NEAR(briz.mounts[2].x, 0.0, 1e-12);
    EXPECT_NEAR(briz.mounts[2].y, 1.01 + 0.5 + 0.8, 1e-12);
    EXPECT_NEAR(briz.mounts[2].z, 0.73, 1e-12);
    EXPECT_NEAR(briz.mounts[0].x, -2.03 * 0.31, 1e-12);
    Car kei;
    kei.kind = 20;
    Room::_stats(kei);
    EXPECT_NEAR(kei.mounts[2].y, 2.54, 1e-12);
    EXPECT_NEAR(kei.mounts[1].x, 1.88 * 0.48, 1e-12);  // a bed's cab seats are window seats
    EXPECT_NEAR(kei.mounts[1].y, 1.27 + 0.4, 1e-12);
}

TEST_F(RoomTest, ABaySwapCarriesTheVehiclesWholeStateAndTheDigestSeesEveryPart) {
    Car& c = room.cars[0];
    c.mask = 0b1011;
    c.core = 2;
    c.wear[7] = 0.4;
    c.series[3] = 2;
    c.pod_wear[1] = 0.25;
    c.side_cd = 1.5;
    c.impact_cd = 0.3;
    const uint64_t damaged = car_digest(0, c);
    const Bay saved = c;

    // Into a fresh vehicle and back: one assignment each way.
    c.bays[c.kind] = c;
    static_cast<Bay&>(c) = Bay{};
    EXPECT_EQ(c.mask, 0);
    EXPECT_EQ(c.pod_wear[1], 0.0);
    EXPECT_DOUBLE_EQ(c.rack, 1.0);
    const uint64_t swapped = car_digest(0, c);
    EXPECT_NE(swapped, damaged);
    static_cast<Bay&>(c) = saved;
    c.bays.clear();
    EXPECT_EQ(car_digest(0, c), damaged);

    // One key of each part, and a key of a kept bay, all move the digest.
    const std::function<void(Car&)> changes[] = {
        [](Car& r) { r.pod_code = 3; },                        // bay
        [](Car& r) { r.recovery += 0.5; },                     // tune values
        [](Car& r) { r.street = Vec2{1, 2}; },                 // the slot's own keys
        [](Car& r) { r.bays[7].wounds[2] = 1.0; },             // a kept bay
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        Car r = c;
        changes[i](r);
        EXPECT_NE(car_digest(0, r), damaged) << i;
    }

    // A change of kind leaves no tune value of the previous kind behind.
    for (int special : {10, 52, 55, 70, 104}) {
        Car fresh, changed;
        fresh.kind = special;
        fresh.air = changed.air = special >= 100;
        changed.kind = 8;  // a fleet kind first
        changed.levels = fresh.levels = {3, 2, 1, 0};
        Room::_stats(changed);
        changed.kind = special;
        Room::_stats(changed);
        Room::_stats(fresh);
        EXPECT_EQ(car_digest(0, changed), car_digest(0, fresh)) << special;
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up, joining and controls

TEST_F(RoomTest, CreationLaysOutPadsStarsAndStartingPlaces) {
    EXPECT_NEAR(Room::SECTOR_LENGTH, 95.46, 1e-9);
    const double star_d[7][3] = {{72.37, 77.37, 82.37},    {167.83, 172.83, 177.83}, {263.29, 268.29, 273.29},
                                 {358.75, 363.75, 368.75}, {454.21, 459.21, 464.21}, {549.67, 554.67, 559.67},
                                 {645.13, 650.13, 655.13}};
    const double star_lane[7] = {3.6, 0, -3.6, 0, 3.6, 0, -3.6};
    for (int p = 0; p < 7; ++p)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(room._stars[size_t(3 * p + j)].x, star_d[p][j], 0.005);
            EXPECT_DOUBLE_EQ(room._stars[size_t(3 * p + j)].y, star_lane[p]);
        }
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(room._pads[size_t(i)].x, (i + 0.58) * 95.46, 1e-9);
        EXPECT_DOUBLE_EQ(room._pads[size_t(i)].y, Room::PAD_X[size_t(i)]);
    }

    for (int s = 0; s < 12; ++s) {
        EXPECT_TRUE(room.cars[size_t(s)].park);
        EXPECT_FALSE(room.cars[size_t(s)].started);
    }
    EXPECT_EQ(room.cars[42].role, "plane");
    EXPECT_NEAR(room.cars[42].d, 22.0, 1e-9);
    EXPECT_NEAR(room.cars[43].d, 57.0, 1e-9);
    EXPECT_DOUBLE_EQ(room.cars[43].z, 5.2);
    EXPECT_DOUBLE_EQ(room.cars[43].v, 20.0);
    EXPECT_EQ(room.cars[12].role, "vuda");
    EXPECT_EQ(room.cars[24].role, "chase");
    EXPECT_EQ(room.cars[30].role, "build");
    EXPECT_EQ(room.cars[33].role, "dig");
    EXPECT_DOUBLE_EQ(room.cars[30].v, 8.0);
    EXPECT_DOUBLE_EQ(room.cars[12].v, 16.0);
    EXPECT_TRUE(room.cars[12].started);
    // A kind-24 race bot carries its top driver gear; every bot's driver gear is its tier.
    for (int s = 12; s < 36; ++s) EXPECT_EQ(room.cars[size_t(s)].loadout[0], room.cars[size_t(s)].levels[3]);
    EXPECT_EQ(room.cars[17].kind, 24);
    EXPECT_EQ(room.cars[17].levels[3], 3);

    // The site records got their run-time keys, and the grid lists every site near it.
    ASSERT_EQ(room.houses.size(), room.map->sites.size());
    int ruins = 0;
    for (size_t i = 0; i < room.houses.size(); ++i) {
        const Site& h = room.houses[i];
        EXPECT_EQ(h.worker, -1);
        EXPECT_EQ(h.hits.size(), h.blades ? 22u : h.upper ? 18u : 9u);
        EXPECT_GE(h.reach, h.radius);
        if (!h.built && h.kind != "tree") ++ruins;
        const auto& cell = room._grid.near(h.pos);
        EXPECT_NE(std::find(cell.begin(), cell.end(), int(i)), cell.end()) << i;
    }
    EXPECT_EQ(room._ruins, ruins);
    EXPECT_EQ(ruins, 6);
    EXPECT_EQ(room.stunts.size(), 2u);
}

TEST_F(RoomTest, JoinPlacesOnTheGridAndCountsSerials) {
    room.join(2, {});
    const Car& c = room.cars[2];
    EXPECT_NEAR(c.d, 757.18, 1e-9);
    EXPECT_NEAR(c.x, -3.65, 1e-12);
    EXPECT_EQ(c.serial, 1);
    EXPECT_FALSE(c.bot);
    EXPECT_EQ(c.role, "driver");
    EXPECT_DOUBLE_EQ(c.shield, 2.0);
    EXPECT_FALSE(c.started);
    EXPECT_FALSE(c.park);
    room.join(2, {});
    EXPECT_EQ(room.cars[2].serial, 2);
    room.join(3, {});
    EXPECT_EQ(room.cars[3].serial, 3);
    EXPECT_NEAR(room.cars[3].d, 757.18, 1e-9);
    EXPECT_NEAR(room.cars[3].x, 3.65, 1e-12);
    room.join(0, {});
    EXPECT_NEAR(room.cars[0].d, 0.0, 1e-12);
    EXPECT_NEAR(room.cars[0].x, 0.0, 1e-12);

    room.leave(2);
    EXPECT_EQ(room.cars[2].serial, 0);
    EXPECT_TRUE(room.cars[2].park);
    EXPECT_TRUE(room.cars[2].bot);
    EXPECT_FALSE(room.cars[2].started);

    // Slots outside the player seats change nothing.
    const uint64_t before = room_digest(room);
    for (int slot : {-1, 12, 35, 44, 1000, std::numeric_limits<int>::min()}) {
        room.join(slot, {});
        room.leave(slot);
        JoinSpec spec;
        spec.kind = 4;
        room.configure(slot, spec);
    }
    EXPECT_EQ(room_digest(room), before);
    EXPECT_EQ(room._serial, 4);
}

TEST_F(RoomTest, JoinOnFootSkipsTheGarage) {
    JoinSpec spec;
    spec.drop = true;
    spec.kind = 7;
    spec.levels = {3, 3, 3, 3};
    room.join(0, spec);
    EXPECT_EQ(room.cars[0].kind, 3);
    EXPECT_EQ(room.cars[0].levels, (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(RoomTest, JoinSpecValuesAreClamped) {
    JoinSpec spec;
    spec.kind = 4;  // four seats, every seat tier at most 2
    spec.levels = {7, -2, 2, 3, 9};
    spec.loadout = {3, 9, -4, 2};
    spec.crew = 12;
    spec.skills = std::vector<int>{5, -1, 2, 3};
    spec.mission = 9;
    spec.progress = 99;
    spec.road_cycle = 5000;
    spec.road_best = -50;
    spec.stars = -1;
    spec.paid_lap = 0xFF;
    spec.air_ids = 7;
    room.join(1, spec);
    const Car& c = room.cars[1];
    EXPECT_EQ(c.kind, 4);
    EXPECT_EQ(c.levels, (std::array<int, 4>{3, 0, 2, 2}));
    EXPECT_EQ(c.loadout, (std::array<int, 4>{2, 2, 0, 2}));
    EXPECT_EQ(c.crew, 3);
    EXPECT_EQ(c.skills, (std::array<int, 4>{3, 0, 2, 3}));
    EXPECT_EQ(c.mission, 5);
    EXPECT_EQ(c.progress, Room::TASK_GOAL[5] - 1);
    EXPECT_EQ(c.road_cycle, 899);
    EXPECT_EQ(c.road_best, 0);
    EXPECT_EQ(c.stars, (1 << 21) - 1);
    EXPECT_EQ(c.paid_lap, (1 << 1) | (1 << 4));
    EXPECT_EQ(c.air_ids, 3);

    // A one-seater carries no extra crew, whatever the join spec or the old crew says.
    JoinSpec small;
    small.kind = 24;
    room.configure(1, small);
    EXPECT_EQ(room.cars[1].crew, 0);
    EXPECT_EQ(room.cars[1].seat, 0);
    EXPECT_EQ(room.cars[1].seats, 1);
    EXPECT_EQ(room.cars[1].skills, (std::array<int, 4>{0, 0, 0, 0}));

    // A kind outside 0..99 is ignored; an older kind of the models' catalogue is taken.
    for (int bad : {-1, 100, 150, std::numeric_limits<int>::max()}) {
        JoinSpec s;
        s.kind = bad;
        room.configure(1, s);
        EXPECT_EQ(room.cars[1].kind, 24);
    }
    JoinSpec older;
    older.kind = 50;
    older.crew = 1;
    room.configure(1, older);
    EXPECT_EQ(room.cars[1].kind, 50);
    EXPECT_EQ(room.cars[1].crew, 1);

    // Mission 1 starts at progress 1 when one plane was hit this cycle.
    JoinSpec planes;
    planes.mission = 1;
    planes.air_ids = 2;
    planes.progress = 0;
    room.join(4, planes);
    EXPECT_EQ(room.cars[4].progress, 1);
    // Mission 0 always starts from 0.
    JoinSpec road;
    road.progress = 17;
    room.join(5, road);
    EXPECT_EQ(room.cars[5].progress, 0);
}

TEST_F(RoomTest, SavedSiteLocksCarryAtMostTheSiteLock) {
    room._clock = 12.0;
    JoinSpec spec;
    spec.sites = {{3, now + 30}, {7, now + 500}, {9, now - 1}, {11, NaN}, {13, INF}};
    room.join(0, spec);
    const auto& jobs = room.cars[0].jobs_by_site;
    EXPECT_EQ(jobs.size(), 2u);
    EXPECT_NEAR(jobs.at(3), 12.0 + 30.0, 1e-6);
    EXPECT_NEAR(jobs.at(7), 12.0 + 90.0, 1e-9);
    EXPECT_EQ(jobs.count(13), 0u);  // not a time at all
    EXPECT_EQ(jobs.count(9), 0u);
    EXPECT_EQ(jobs.count(11), 0u);
}

TEST_F(RoomTest, ControlsStartParkAndJump) {
    room.join(0, {});
    Car& c = room.cars[0];

    // Only brake: starts the car and drops the shield, but the crew's fire stays off.
    Input brake;
    brake.brake = true;
    drive(brake);
    EXPECT_TRUE(c.started);
    EXPECT_TRUE(c.departed);
    EXPECT_DOUBLE_EQ(c.shield, 0.0);
    EXPECT_NEAR(c.launch, 2.8 - DT, 1e-12);
    EXPECT_FALSE(c.assist_active);
    Input gas;
    gas.gas = true;
    gas.steer = NaN;
    drive(gas, 30);
    EXPECT_TRUE(c.assist_active);
    EXPECT_DOUBLE_EQ(c.steer, 0.0);
    EXPECT_GT(c.v, 10.0);
    gas.steer = 7.0;
    drive(gas);
    EXPECT_DOUBLE_EQ(c.steer, 1.0);

    // Parking stops the car at once and ends its series, paying its remainder: one whole
    // 5-s block of a road-mission series is 4 coins.
    c.road_ticks = 200;
    c.road_advance = 60.0;
    const int earned = c.earned;
    Input park;
    park.park = true;
    drive(park);
    EXPECT_TRUE(c.park);
    EXPECT_EQ(c.vel, (Vec2{}));
    EXPECT_DOUBLE_EQ(c.v, 0.0);
    EXPECT_EQ(c.road_ticks, 0);
    EXPECT_EQ(c.earned, earned + 4);
    EXPECT_FALSE(c.assist_active);
}

TEST_F(RoomTest, OnlyAnUndamagedBuggyJumps) {
    JoinSpec spec;
    spec.kind = 14;
    room.join(0, spec);
    Car& c = room.cars[0];
    ASSERT_TRUE(fleet::can_jump(14));
    Input jump;
    jump.jump = true;
    jump.gas = true;
    room._controls(c, jump, DT);
    EXPECT_DOUBLE_EQ(c.w, 10.6);
    EXPECT_DOUBLE_EQ(c.jump_cd, 1.5);

    c.w = 0;  // cooldown still runs
    room._controls(c, jump, DT);
    EXPECT_DOUBLE_EQ(c.w, 0.0);

    c.jump_cd = 0;
    c.mask = 1 << 6;  // one lost body corner
    room._controls(c, jump, DT);
    EXPECT_DOUBLE_EQ(c.w, 0.0);

    JoinSpec other;
    other.kind = 3;
    room.configure(0, other);
    c.mask = 0;
    room._controls(c, jump, DT);
    EXPECT_DOUBLE_EQ(c.w, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Step and spatial bins

TEST_F(RoomTest, BadStepsChangeNothing) {
    room.join(0, {});
    const uint64_t before = room_digest(room);
    Inputs inputs{};
    Input gas;
    gas.gas = true;
    inputs[0] = gas;
    for (double dt : {0.0, -0.01, -1e9, NaN, INF, -INF}) {
        room.step(dt, inputs);
        EXPECT_EQ(room._clock, 0.0) << dt;
        EXPECT_EQ(room_digest(room), before) << dt;
    }
    room.step(0.2, inputs);
    EXPECT_DOUBLE_EQ(room._clock, 0.05);
    room.step(1e-6, inputs);
    EXPECT_DOUBLE_EQ(room._clock, 0.05 + 1e-6);
}

TEST(RoomBins, BodiesAreEnteredIntoEveryCellWithinReach) {
    Bins bins;
    Car a, b;
    a.slot = 1;
    b.slot = 2;
    // 6.9 m apart, on either side of the cell boundary at x = 18.
    a.pos = {14.6, 5.0};
    b.pos = {21.5, 5.0};
    auto index = [&](Car& c) {
        const int x0 = int(std::floor((c.pos.x - 9) / 18)), x1 = int(std::floor((c.pos.x + 9) / 18));
        const int y0 = int(std::floor((c.pos.y - 9) / 18)), y1 = int(std::floor((c.pos.y + 9) / 18));
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) bins.add(x, y, &c);
    };
    index(a);
    index(b);
    auto has = [](const std::vector<Car*>& cell, const Car* c) {
        return std::find(cell.begin(), cell.end(), c) != cell.end();
    };
    EXPECT_TRUE(has(bins.near(a.pos), &b));
    EXPECT_TRUE(has(bins.near(b.pos), &a));
    EXPECT_TRUE(bins.near({NaN, 0}).empty());
    bins.clear();
    EXPECT_TRUE(bins.near(a.pos).empty());
    // A cell far outside the flat table works the same.
    Car far;
    far.pos = {5000.0, -7000.0};
    index(far);
    EXPECT_TRUE(has(bins.near(far.pos), &far));
}

TEST_F(RoomTest, TheStepBinsMovingCarsAcrossCells) {
    room.step(DT, {});
    // Every started, unparked vehicle is in the cell of its own position; bots near a
    // cell boundary are also in the neighbouring cell.
    int entries = 0;
    for (const Car& c : room.cars) {
        if (c.park || !c.started || c.walk) continue;
        const auto& cell = room._bodies.near(c.pos);
        EXPECT_NE(std::find(cell.begin(), cell.end(), &c), cell.end()) << c.slot;
        for (double dx : {-8.9, 8.9})
            for (double dy : {-8.9, 8.9}) {
                const auto& other = room._bodies.near(c.pos + Vec2{dx, dy});
                EXPECT_NE(std::find(other.begin(), other.end(), &c), other.end()) << c.slot;
            }
        ++entries;
    }
    EXPECT_GT(entries, 20);
    EXPECT_EQ(room._moving.size(), size_t(entries));
}

TEST_F(RoomTest, ContactPairsMeetAcrossCellsAndSpareLaunchingPlayers) {
    room.join(0, {});
    room.join(1, {});
    auto stand = [&](int slot, Vec2 p, double launch) {
        Car& c = room.cars[size_t(slot)];
        c.pos = p;
        c.vel = {};
        c.started = true;
        c.launch = launch;
    };
    auto paired = [&](int a, int b) {
        for (auto [p, q] : room._pairs)
            if (p->slot == a && q->slot == b) return true;
        return false;
    };
    // 6.9 m apart, in the cells either side of x = 18.
    stand(0, {16.0, 200.0}, 2.0);
    stand(1, {22.9, 200.0}, 0.0);
    stand(12, {19.5, 202.0}, 0.0);
    room.cars[12].vel = {};
    room.step(DT, {});
    EXPECT_TRUE(paired(0, 1));
    EXPECT_FALSE(paired(0, 12));  // the lower slot's launch spares the bot pair
    EXPECT_TRUE(paired(1, 12));
    EXPECT_FALSE(paired(1, 0));   // each pair once, lower slot first
}

TEST_F(RoomTest, ProjectionStartsFromThePreviousDistanceAndFallsBack) {
    Car c = room.cars[0];
    const double step = Map::STEP;
    // Near the previous distance: the two-segment projection.
    c.d = 100.0;
    c.pos = Map::at(103.0, 2.0);
    Vec2 near = room._project(c);
    Vec2 full = Map::project(c.pos);
    EXPECT_NEAR(near.x, full.x, 1e-9);
    EXPECT_NEAR(near.y, full.y, 1e-9);
    EXPECT_NEAR(near.x, 103.0, 0.1);
    EXPECT_NEAR(near.y, 2.0, 0.01);
    // More than four segments along, more than 9.5 m out, or anywhere else: the full search.
    for (Vec2 pos : {Map::at(100.0 + 4.3 * step), Map::at(100.2, 9.8), Map::at(400.0, -3.0)}) {
        c.pos = pos;
        EXPECT_EQ(room._project(c), Map::project(pos));
    }
    c.pos = Map::at(400.0, -3.0);
    EXPECT_NEAR(room._project(c).x, 400.0, 0.1);
    EXPECT_NEAR(room._project(c).y, -3.0, 0.01);
    // Across the loop's start the answer stays in [0, LENGTH).
    c.d = 763.0;
    c.pos = Map::at(1.0, -1.0);
    const Vec2 wrapped = room._project(c);
    EXPECT_NEAR(wrapped.x, 1.0, 0.1);
    EXPECT_NEAR(wrapped.y, -1.0, 0.01);
}

TEST_F(RoomTest, AWreckCoastsAndARebuiltCarStandsUntilItsRepairEnds) {
    room.join(0, {});
    Car& c = room.cars[0];
    room._place(c, 300.0, 0.0, 10.0);
    c.started = true;
    c.core = 3;
    c.rebuilding = true;
    c.spin = 1.0;
    Input gas;
    gas.gas = true;
    gas.steer = 1.0;
    const double yaw = c.yaw;
    drive(gas);
    // The controls are dead; the wreck slides on, slowing at 17 m/s², and keeps its spin.
    EXPECT_FALSE(c.gas || c.assist_active);
    EXPECT_EQ(c.steer, 0.0);
    EXPECT_NEAR(c.vel.length(), 10.0 - 17.0 * DT, 1e-9);
    EXPECT_NEAR(c.yaw, yaw + DT, 1e-12);
    EXPECT_NEAR(c.spin, std::exp(-2.7 * DT), 1e-12);
    EXPECT_NE(std::find(room._moving.begin(), room._moving.end(), &c), room._moving.end());

    // Past its wreck pause (a frame no longer wrecked) it stands: not driven, not in contacts,
    // shielded, and still given its track position.
    c.core = 2;
    c.vel = {};
    c.shield = 0.0;
    const Vec2 pos = c.pos;
    c.d = 310.0;  // a stale track distance is brought back to the car's place
    drive(gas, 3);
    EXPECT_EQ(c.pos, pos);
    EXPECT_GE(c.shield, 1.6 - DT);
    EXPECT_EQ(std::find(room._moving.begin(), room._moving.end(), &c), room._moving.end());
    EXPECT_NEAR(c.d, Map::project(pos).x, 1e-6);
}

TEST_F(RoomTest, PlacingOrRebuildingABuilderBotLeavesNoClaimBehind) {
    auto claims_of = [&](int slot) {
        int n = 0;
        for (const Site& h : room.houses) n += (h.digger == slot) + (h.technician == slot) + (h.worker == slot);
        return n;
    };
    // An excavator digging site 5 is respawned; a dump truck working on site 6 is wrecked.
    Car& digger = room.cars[33];
    digger.task = 5;
    room.houses[5].digger = 33;
    Car& truck = room.cars[30];
    truck.task = 6;
    room.houses[6].technician = 30;
    room.houses[6].worker = 30;

    room._place(digger, 300.0, 0.0, 8.0);
    EXPECT_EQ(digger.task, -1);
    EXPECT_EQ(claims_of(33), 0);

    truck.core = 3;
    truck.rebuilding = true;
    room.step(DT, {});
    EXPECT_EQ(truck.task, -1);
    EXPECT_EQ(claims_of(30), 0);
}

TEST_F(RoomTest, FinalPassLimitsSpeed) {
    room.join(0, {});
    Car& c = room.cars[0];
    Input gas;
    gas.gas = true;
    drive(gas);
    c.vel = Room::forward(c.yaw) * 50.0;
    Input none;
    drive(none);
    EXPECT_NEAR(c.vel.length(), 48.0, 1e-9);
    EXPECT_NEAR(c.v, 48.0, 1e-6);
}

TEST_F(RoomTest, TimersCountDownInOrder) {
    Car c = room._new_car(0);
    c.crew = 2;
    c.reload = 0.01;
    c.ready = {0.0, 0.02, 0.5, 0.01};  // seat 3 is not manned
    c.shield = 0.02;
    c.sway = 0.03;
    c.wounds = {0, 3.5 + DT + 5e-7, 0.01, 0};
    c.ejected = 0b0110;
    c.boost = 1.0;
    room._timers(c, DT);
    EXPECT_EQ(c.reload, 0.0);
    EXPECT_NEAR(c.flow_carry[0], DT - 0.01, 1e-15);
    EXPECT_EQ(c.ready[1], 0.0);
    EXPECT_NEAR(c.flow_carry[1], DT - 0.02, 1e-15);
    EXPECT_NEAR(c.ready[2], 0.5 - DT, 1e-15);
    EXPECT_EQ(c.flow_carry[2], 0.0);
    EXPECT_EQ(c.ready[3], 0.01);
    EXPECT_EQ(c.shield, 0.0);
    EXPECT_EQ(c.sway, 0.0);
    EXPECT_EQ(c.wounds[1], 3.5);  // snapped
    EXPECT_EQ(c.wounds[2], 0.0);
    EXPECT_EQ(c.ejected, 0);
    EXPECT_NEAR(c.boost, 1.0 - DT, 1e-15);
}

// ---------------------------------------------------------------------------------------------
// Vehicle motion

TEST(RoomDrive, SpeedFractionOfDamage) {
    EXPECT_DOUBLE_EQ(Room::speed_fraction(0), 1.0);
    EXPECT_NEAR(Room::speed_fraction(1), 0.855, 1e-12);
    EXPECT_NEAR(Room::speed_fraction(15), 0.37, 1e-12);
    EXPECT_NEAR(Room::speed_fraction(255, 2), 0.37 * 0.64 * 0.76, 1e-12);
    EXPECT_NEAR(Room::speed_fraction(0, 1), 0.92, 1e-12);
    for (int mask : {0, 1, 77, 255}) EXPECT_EQ(Room::speed_fraction(mask, 3), 0.0);
}

TEST_F(RoomTest, BoostPadRaisesThePlayersTarget) {
    JoinSpec spec;
    spec.kind = 10;  // drive 29.0
    room.join(0, spec);
    Car& c = room.cars[0];
    ASSERT_DOUBLE_EQ(c.drive, 29.0);
    const double pad = room._pads[0].x;
    room._place(c, pad - 2.0, 0.0, 29.0);
    Input gas;
    gas.gas = true;
    drive(gas);
    EXPECT_EQ(c.pad, 0);
    EXPECT_NEAR(c.boost, 1.38 - 0.0, 1e-12);
    double top = 0;
    for (int i = 0; i < 26; ++i) {
        drive(gas);
        ASSERT_LE(std::fabs(c.x), 8.3);
        top = std::max(top, c.vel.length());
    }
    EXPECT_NEAR(top, 40.8, 1e-6);
    // Once the boost has run out the target is the car's own drive again.
    drive(gas, 30);
    EXPECT_EQ(c.boost, 0.0);
    EXPECT_LT(c.vel.length(), 40.8 - 1.0);
}

TEST_F(RoomTest, BrakeStopsThenReversesAfterAPause) {
    JoinSpec spec;
    spec.kind = 10;
    room.join(0, spec);
    Car& c = room.cars[0];
    room._place(c, 300.0, 0.0, 2.0);
    Input brake;
    brake.brake = true;
    int stopped = -1, reversing = -1;
    double slowest = 0;
    for (int i = 0; i < 90; ++i) {
        drive(brake);
        const double speed = c.vel.dot(Room::forward(c.yaw));
        if (stopped < 0 && speed <= 0.05) stopped = i;
        if (reversing < 0 && speed < 0) reversing = i;
        slowest = std::min(slowest, speed);
    }
    ASSERT_GE(stopped, 0);
    ASSERT_GE(reversing, 0);
    EXPECT_NEAR((reversing - stopped) * DT, 0.3, 2.5 * DT);
    EXPECT_NEAR(slowest, -8.0, 1e-9);

    // Rolling backwards under gas: stopped at 32 x grip.
    const double before = c.vel.dot(Room::forward(c.yaw));
    Car copy = c;
    copy.gas = true;
    copy.brake = false;
    room._drive(copy, DT);
    const double after = copy.vel.dot(Room::forward(copy.yaw));
    EXPECT_NEAR(after - before, 32.0 * c.grip * DT, 1e-9);
}

TEST_F(RoomTest, JumpRampLaunchesAboveEightMetresASecond) {
    Car base = room.cars[0];
    base.bot = false;
    base.gas = false;
    const double ramp = room._pads[3].x;
    struct Case {
        double speed;
        bool launches;
    };
    for (Case k : {Case{7.9, false}, Case{8.1, true}}) {
        Car c = base;
        room._place(c, ramp + 2.6, 0.0, k.speed);
        c.z = 0.0;
        c.w = 0.0;
        room._track_pad(c, k.speed);
        EXPECT_EQ(c.takeoff == 3, k.launches) << k.speed;
        if (k.launches) {
            EXPECT_DOUBLE_EQ(c.w, 12.8);  // pad 3 lies on a straight
            EXPECT_EQ(c.pad, 3);
        } else {
            EXPECT_EQ(c.w, 0.0);
            EXPECT_GT(c.z, 0.9);  // carried by the ramp surface
        }
    }
    // Pad 5 lies before a bend: a flatter throw, flatter still for a fast car.
    for (auto [speed, w] : {std::pair{20.0, 8.0}, std::pair{40.0, 5.45}}) {
        Car c = base;
        room._place(c, room._pads[5].x + 3.0, room._pads[5].y, speed);
        room._track_pad(c, speed);
        EXPECT_EQ(c.takeoff, 5);
        EXPECT_NEAR(c.w, w, 1e-9) << speed;
        // The same ramp does not throw the car twice.
        c.w = 0;
        c.z = 0;
        c.takeoff = -1;
        room._track_pad(c, speed);
        EXPECT_EQ(c.takeoff, -1);
    }
    // A car still rising over the ramp is not caught by the surface.
    Car rising = base;
    room._place(rising, ramp, 0.0, 20.0);
    rising.z = 0.4;
    rising.w = 2.0;
    room._track_pad(rising, 20.0);
    EXPECT_EQ(rising.w, 2.0);
    EXPECT_EQ(rising.z, 0.4);
}

TEST_F(RoomTest, StuckBotBacksAwayToAlternateSides) {
    Car& c = room.cars[12];
    c.vel = {};
    c.gas = true;
    c.z = 0;
    const double start_side = c.escape_side;
    double t = 0;
    int flips = 0;
    double last_side = start_side;
    std::vector<double> reverse_starts;
    for (int i = 0; i < 300; ++i) {
        c.vel = {};  // held against something
        const bool was_reversing = c.reverse_for > 0;
        const double target = room._bot(c, DT);
        t += DT;
        if (!was_reversing && c.reverse_for > 0) reverse_starts.push_back(t);
        if (c.reverse_for > 0 || (was_reversing && c.brake)) {
            EXPECT_FALSE(c.gas);
            EXPECT_TRUE(c.brake);
            EXPECT_EQ(target, 0.0);
        }
        if (c.escape_side != last_side) {
            ++flips;
            last_side = c.escape_side;
        }
    }
    ASSERT_GE(reverse_starts.size(), 3u);
    EXPECT_NEAR(reverse_starts[0], 1.35, 1.5 * DT);
    // Each reversal lasts 1.3 s, then the bot is stuck again for 1.35 s.
    EXPECT_NEAR(reverse_starts[1] - reverse_starts[0], 1.3 + 1.35, 3 * DT);
    EXPECT_EQ(flips, int(reverse_starts.size()));
    EXPECT_EQ(c.escape_side == start_side, flips % 2 == 0);
}

TEST_F(RoomTest, PlaneCruisesWithoutFastPlayers) {
    Car& plane = room.cars[42];
    const double t = room._clock + DT + (0 + 12) * 5.5;
    const double v0 = plane.v;
    room.step(DT, {});
    const double cruise = 20.0 + 5.2 * std::sin(0.44 * t);
    const double expect = v0 < cruise ? std::min(cruise, v0 + 10.0 * DT) : std::max(cruise, v0 - 10.0 * DT);
    EXPECT_NEAR(plane.v, expect, 1e-9);
    EXPECT_GE(plane.d, 0.0);
    EXPECT_LT(plane.d, Room::LENGTH);
}

TEST_F(RoomTest, PlaneHoldsStationAheadOfAMovingPlayerPreferringThePlaneTask) {
    room._clock = 10.0;
    Car& plane = room.cars[42];
    const double t = room._clock + 12 * 5.5;
    const double lead = 30.0 + 16.0 * std::sin(0.42 * t);
    room.join(0, {});
    JoinSpec hunter;
    hunter.mission = 1;
    room.join(1, hunter);
    Car& road = room.cars[0];
    Car& planes = room.cars[1];
    // The plane holds `lead` metres ahead: a player that far behind it sets the pace.
    auto fly = [&](double from_v) {
        plane.d = 200.0;
        plane.x = 0.0;
        plane.pos = Map::at(200.0);
        plane.z = 5.0;
        plane.v = from_v;
        room._plane(plane, DT);
        return plane.v;
    };
    road.d = 200.0 - lead;
    road.v = 25.0;
    planes.d = 300.0;
    planes.v = 30.0;
    planes.park = true;
    EXPECT_NEAR(fly(25.2), 25.0, 1e-9);
    // A player on the plane task is preferred while his gap is less than 65 m longer than
    // the other's; the plane then closes a quarter of his gap, at 37 m/s at most.
    planes.park = false;
    planes.d = 200.0 - lead + 60.0;
    EXPECT_NEAR(fly(36.9), 37.0, 1e-9);
    planes.v = 20.0;
    planes.d = 200.0 - lead - 20.0;
    EXPECT_NEAR(fly(15.1), 20.0 - 5.0, 1e-9);
    planes.d = 200.0 - lead - 66.0;
    EXPECT_NEAR(fly(25.2), 25.0, 1e-9);
    // Too slow (under 8 m/s) or parked players are not followed; with none the plane cruises.
    planes.v = 7.9;
    EXPECT_NEAR(fly(25.2), 25.0, 1e-9);
    road.park = true;
    const double cruise = 20.0 + 5.2 * std::sin(0.44 * t);
    EXPECT_NEAR(fly(cruise + 0.2), cruise, 1e-9);
    // Far ahead of its station the plane slows, but never below 14 m/s.
    road.park = false;
    road.d = 200.0 - lead - 150.0;
    EXPECT_NEAR(fly(14.1), 14.0, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Road progress, stars and task pay

class StarTest : public RoomTest {
protected:
    Car& player(int mission) {
        JoinSpec spec;
        spec.mission = mission;
        room.join(0, spec);
        Car& c = room.cars[0];
        c.started = true;
        return c;
    }
    void at_star(Car& c, int j) {
        c.d = c.previous = room._stars[size_t(j)].x;
        c.x = room._stars[size_t(j)].y;
    }
};

TEST_F(StarTest, StarsPayAndCompleteTheirTask) {
    Car& c = player(4);
    at_star(c, 0);
    room._progress(c);
    EXPECT_TRUE(room.star_taken(0, 0));
    EXPECT_EQ(c.earned, 2);
    EXPECT_EQ(c.progress, 1);
    room._progress(c);  // the same star again pays nothing
    EXPECT_EQ(c.earned, 2);
    at_star(c, 4);
    room._progress(c);
    at_star(c, 20);
    room._progress(c);
    EXPECT_EQ(c.earned, 2 + 2 + 2 + 8);
    EXPECT_TRUE((c.paid_lap >> 4) & 1);
    EXPECT_EQ(c.completed, 1);
    EXPECT_EQ(c.progress, 0);
    at_star(c, 9);
    room._progress(c);
    EXPECT_EQ(c.earned, 16);
    EXPECT_EQ(c.progress, 0);
    EXPECT_EQ(c.stars, (1 << 0) | (1 << 4) | (1 << 20) | (1 << 9));
}

TEST_F(StarTest, StarsAreMissedHighOffTheRoadOrWrecked) {
    Car& c = player(0);
    struct Case {
        double dd, dx, z;
        int core;
        bool taken;
    };
    const Case cases[] = {
        {0, 0, 2.0, 0, true}, {0, 0, 2.1, 0, false}, {1.85, 2.1, 0, 0, true}, {1.95, 0, 0, 0, false},
        {0, 2.2, 0, 0, false}, {0, 0, 0, 3, false}, {0, 0, 0, 2, true},
    };
    for (const Case& k : cases) {
        c.stars = 0;
        c.earned = 0;
        at_star(c, 6);
        c.d += k.dd;
        c.previous = c.d;
        c.x += k.dx;
        c.z = k.z;
        c.core = k.core;
        room._progress(c);
        EXPECT_EQ(room.star_taken(0, 6), k.taken) << k.dd << " " << k.dx << " " << k.z << " " << k.core;
        EXPECT_EQ(c.earned, k.taken ? 2 : 0);
    }
    // Star lane 3.6 is still within the road for stars; a car 8.3 m out is not.
    c.core = 0;
    c.z = 0;
    c.stars = 0;
    at_star(c, 0);
    c.x = 8.3;
    room._progress(c);
    EXPECT_FALSE(room.star_taken(0, 0));
    EXPECT_FALSE(room.star_taken(0, -1));
    EXPECT_FALSE(room.star_taken(0, 21));
    EXPECT_FALSE(room.star_taken(12, 0));
    EXPECT_FALSE(room.star_taken(-1, 0));
}

TEST_F(StarTest, RaceBotsOfAPlainRoomNeitherTakeStarsNorRunSeries) {
    Car& bot = room.cars[12];
    at_star(bot, 3);
    bot.vel = Room::forward(bot.yaw) * 20.0;
    for (int i = 0; i < 10; ++i) room._progress(bot);
    EXPECT_EQ(bot.stars, 0);
    EXPECT_EQ(bot.earned, 0);
    EXPECT_EQ(bot.road_ticks, 0);
}

TEST_F(StarTest, SiteWorkPaysTheSecondsSinceTheLastJob) {
    Car& c = player(2);
    room._clock = 100.0;
    room._contract(c, 5, 2);
    EXPECT_EQ(c.earned, 50);
    EXPECT_EQ(c.paid_site, 5);
    EXPECT_NEAR(c.jobs_by_site.at(5), 190.0, 1e-12);
    room._contract(c, 6, 2);  // the same step
    EXPECT_EQ(c.earned, 50);
    EXPECT_EQ(c.jobs_by_site.count(6), 0u);
    room._clock = 120.0;
    room._contract(c, 6, 2);
    EXPECT_EQ(c.earned, 70);
    room._clock = 180.0;
    room._contract(c, 7, 2);
    EXPECT_EQ(c.earned, 120);
    room._contract(c, 5, 2);  // site 5 still locked
    room._clock = 300.0;
    room._contract(c, 8, 3);  // not the car's task
    EXPECT_EQ(c.earned, 120);
    EXPECT_EQ(c.completed, 3);

    Car& bot = room.cars[30];
    room._contract(bot, 9, 2);
    EXPECT_EQ(bot.earned, 0);
}

TEST_F(StarTest, PlaneHitsPayOncePerCycle) {
    Car& c = player(1);
    room._air_credit(c, 42);
    EXPECT_EQ(c.earned, 20);
    EXPECT_EQ(c.progress, 1);
    room._air_credit(c, 42);  // the same plane again
    EXPECT_EQ(c.earned, 20);
    room._air_credit(c, 43);
    EXPECT_EQ(c.earned, 40);
    EXPECT_EQ(c.completed, 1);
    EXPECT_TRUE((c.paid_lap >> 1) & 1);
    c.air_ids = 0;
    room._air_credit(c, 43);  // bonus already paid this cycle
    EXPECT_EQ(c.earned, 40);
    room._air_credit(c, 12);
    room._air_credit(c, 44);
    EXPECT_EQ(c.air_ids, 0);

    Car& other = room.cars[1];
    other.mission = 0;
    room._air_credit(other, 42);
    EXPECT_EQ(other.earned, 0);
}

// Answers that hold however far the rules behind them are built: a wall or the world's edge
// blocks a person, a ruin does not stand, and a shot high in open air flies on.
TEST_F(RoomTest, QueriesNeverClaimWhatDidNotHappen) {
    int id = -1;
    for (size_t i = 0; i < room.houses.size() && id < 0; ++i)
        if (room.houses[i].built && room.houses[i].kind == "house") id = int(i);
    ASSERT_GE(id, 0);
    Site& house = room.houses[size_t(id)];
    // Across the end walls: the door walls would let a walker through their doors.
    const Vec2 side = section::world_point(house, {house.reach + 5.0, 0.0}) - house.pos;
    const struct {
        const char* what;
        Vec2 from, to;
        double height;
    } blocked[] = {
        {"through a house", house.pos + side, house.pos - side, 0.5},
        {"through a house, higher", house.pos - side, house.pos + side, 1.2},
        {"off the world", house.pos, Vec2{1.0e5, 1.0e5}, 0.5},
    };
    for (const auto& b : blocked) EXPECT_FALSE(room._foot_clear(b.from, b.to, b.height)) << b.what;

    Pulse shot;
    shot.owner = 0;
    shot.pos = house.pos;
    shot.dir = {1.0, 0.0};
    shot.z = 30.0;
    shot.life = 1.0;
    EXPECT_FALSE(room._view_pulse(room.cars[0], shot, DT)) << "a shot 30 m up meets nothing";

    house.built = false;
    house.sections = WALLS_DOWN;
    Car& digger = room.cars[33];
    EXPECT_FALSE(room._dig(digger, house, id, 0.0)) << "a ruin does not stand";
}

TEST(RoomAward, BotsWithoutEarnsGetNothing) {
    Car bot;
    bot.bot = true;
    Room::_award(bot, 5, 0);
    EXPECT_EQ(bot.earned, 0);
    bot.earns = true;
    Room::_award(bot, 5, 7);  // an unknown task only pays the cash
    EXPECT_EQ(bot.earned, 5);
    EXPECT_EQ(bot.progress, 0);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Whatever the garage, the network or the page hands the room, its records stay in bounds.
TEST(RoomInput, HostileSpecsAndInputsStayInBounds) {
    Room room;
    room.wall_clock = [] { return 1.8e9; };
    Rng rng(31337);
    const int ints[] = {-100, -1, 0, 1, 2, 3, 4, 5, 9, 99, 100, 1000,
                        std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    const double reals[] = {0.0, -1.0, 0.5, 1e300, -1e300, NaN, INF, -INF, 1.8e9 + 45};
    auto any_int = [&] { return ints[rng.range(0, std::size(ints) - 1)]; };
    auto any_real = [&] { return reals[rng.range(0, std::size(reals) - 1)]; };
    auto any_list = [&] {
        std::vector<int> v(size_t(rng.range(0, 6)));
        for (int& x : v) x = any_int();
        return v;
    };
    for (int round = 0; round < 3000; ++round) {
        JoinSpec spec;
        if (rng.range(0, 1)) spec.kind = any_int();
        spec.levels = any_list();
        spec.loadout = any_list();
        if (rng.range(0, 1)) spec.crew = any_int();
        if (rng.range(0, 1)) spec.skills = any_list();
        if (rng.range(0, 1)) spec.mission = any_int();
        spec.progress = any_int();
        spec.road_best = any_int();
        spec.road_cycle = any_int();
        spec.stars = any_int();
        spec.paid_lap = any_int();
        spec.air_ids = any_int();
        spec.sites[any_int()] = any_real();
        spec.drop = rng.range(0, 7) == 0;
        const int slot = int(rng.range(-3, 50));
        switch (rng.range(0, 3)) {
            case 0: room.join(slot, spec); break;
            case 1: room.configure(slot, spec); break;
            case 2: room.leave(slot); break;
            default: break;
        }
        Inputs inputs{};
        for (int s = 0; s < 12; ++s) {
            if (!rng.range(0, 2)) continue;
            Input in;
            in.steer = any_real();
            in.gas = rng.range(0, 1);
            in.brake = rng.range(0, 3) == 0;
            in.jump = rng.range(0, 1);
            in.park = rng.range(0, 9) == 0;
            in.aim = any_real();
            in.pitch = any_real();
            if (rng.range(0, 1)) in.mode = any_int();
            inputs[size_t(s)] = in;
        }
        room.step(rng.range(0, 4) ? DT : any_real(), inputs);

        ASSERT_EQ(room.cars.size(), 44u);
        for (const Car& c : room.cars) {
            SCOPED_TRACE(c.slot);
            for (int l : c.levels) ASSERT_TRUE(l >= 0 && l <= 3) << round;
            for (int t : c.loadout) ASSERT_TRUE(t >= 0 && t <= 3) << round;
            for (int k : c.skills) ASSERT_TRUE(k >= 0 && k <= 3) << round;
            ASSERT_GE(c.crew, 0);
            ASSERT_LE(c.crew, std::max(0, c.seats - 1)) << round;
            ASSERT_LE(c.seat, c.crew);
            ASSERT_TRUE(c.mission >= 0 && c.mission <= 5);
            ASSERT_TRUE(c.progress >= 0 && c.progress < std::max(Room::TASK_GOAL[size_t(c.mission)], 31));
            ASSERT_TRUE(c.road_cycle >= 0 && c.road_cycle < road_run::PERIOD);
            ASSERT_GE(c.road_best, 0);
            ASSERT_TRUE(c.kind >= 0 && (c.kind <= 99 || c.air));
            ASSERT_TRUE(c.d >= 0.0 && c.d < Room::LENGTH) << round;
            ASSERT_TRUE(std::isfinite(c.pos.x) && std::isfinite(c.pos.y)) << round;
            ASSERT_TRUE(std::isfinite(c.steer) && std::fabs(c.steer) <= 1.0);
            for (const auto& [id, until] : c.jobs_by_site) ASSERT_TRUE(std::isfinite(until));
        }
    }
    EXPECT_GT(room._clock, 0.0);
}

}  // namespace
}  // namespace sim
