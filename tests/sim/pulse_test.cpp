// Shots in flight, what they meet first, rocket blasts on actors and walls, and what a hit does
// to a car, a person and the shooter's tally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/room.h"
#include "sim/section.h"
#include "ready_car.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;
constexpr double INF = std::numeric_limits<double>::infinity();

// A room that notes which wall sections were asked to break, and which planes were credited.
class Watched : public Room {
public:
    std::vector<std::pair<int, int>> broken;
    std::vector<int> credited;
    void _break_panels(Car*, int id, int panel, int count) override {
        for (int i = 0; i < count; ++i) broken.emplace_back(id, panel);
    }
    void _air_credit(Car&, int target) override { credited.push_back(target); }
};

class PulseTest : public ::testing::Test {
protected:
    PulseTest() {
        room.wall_clock = [] { return 1.7e9; };
        // An empty world: no site in any cell, no ramp, every car parked away.
        room._grid.clear();
        room.stunts.clear();
        for (Car& c : room.cars) c.park = true;
    }

    // Slots below 12 are players, the rest bots.
    Car& ready(int slot, int kind = 10, Vec2 p = {}, int crew = 0, double yaw = 0) {
        return ready_car(room, slot, kind, p, crew, yaw);
    }

    Pulse& shoot(const Car& owner, Vec2 pos, double z, Vec2 dir, int module = modules::BASIC, int mode = 0,
                 double power = 0.0) {
        Pulse p;
        p.owner = owner.slot;
        p.serial = owner.serial;
        p.pos = pos;
        p.z = z;
        p.dir = dir;
        p.life = 1.15;
        p.module = module;
        p.mode = mode;
        p.power = power;
        room.shots.push_back(p);
        return room.shots.back();
    }

    Pulse rack_rocket(const Car& owner, Vec2 pos, double z, Vec2 dir, int kind, double power) {
        Pulse p = shoot(owner, pos, z, dir, modules::ROCKET, 0, power);
        room.shots.pop_back();
        p.rack_kind = kind;
        p.distance = 0.0;
        return p;
    }

    // One step of the pulses, with the bins the room step would have built.
    void fly(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            room._bodies.clear();
            for (Car& c : room.cars)
                if (!c.park && (c.started || c.walk)) room._index(c);
            room._flight(DT);
        }
    }

    // Site 1 as a plain one-storey house of scale 1 at p, heading 0, whole, listed in the grid.
    Site& house(int id = 1, Vec2 p = {}) {
        Site& h = room.houses[size_t(id)];
        h.kind = "house";
        h.pos = p;
        h.yaw = 0;
        h.scale = 1;
        h.built = true;
        h.sections = 0;
        h.upper.reset();
        h.blades.reset();
        h.roof_lost = false;
        h.grace = 0;
        h.radius = 5.5;
        h.half = section::half(h);
        h.hits.assign(9, 0);
        list(id, p);
        return h;
    }

    void list(int id, Vec2 p) {
        for (int cx = int(std::floor((p.x - 30) / Room::TILE)); cx <= int(std::floor((p.x + 30) / Room::TILE)); ++cx)
            for (int cy = int(std::floor((p.y - 30) / Room::TILE)); cy <= int(std::floor((p.y + 30) / Room::TILE)); ++cy) {
                const std::vector<int>& cell = room._grid.cell(cx, cy);
                if (std::find(cell.begin(), cell.end(), id) == cell.end()) room._grid.add(cx, cy, id);
            }
    }

    Watched room;
};

// ---------------------------------------------------------------------------------------------
// Swept boxes

TEST(PulseBox, BoxEntryFindsTheFirstFractionInside) {
    const struct {
        const char* name;
        Vec3 offset, advance;
        double limit, entry;
    } cases[] = {
        {"straight through", {-3, 0, 0}, {6, 0, 0}, 1, 1.0 / 3},
        {"parallel to a face, inside its slab", {-3, 0.5, -0.9}, {6, 0, 0}, 1, 1.0 / 3},
        {"parallel to a face, outside it", {-3, 2, 0}, {6, 0, 0}, 1, INF},
        {"starts inside", {0.2, -0.5, 0.9}, {6, 1, 0}, 1, 0},
        {"stops short of the box", {-3, 0, 0}, {6, 0, 0}, 0.2, INF},
        {"moves away from it", {-3, 0, 0}, {-6, 0, 0}, 1, INF},
        {"diagonal", {-3, -3, 0}, {6, 6, 0}, 1, 1.0 / 3},
        {"ends touching the face", {-3, 0, 0}, {2, 0, 0}, 1, 1},
        {"misses past a corner", {-3, -2.5, 0}, {6, 2, 0}, 1, INF},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const double t = Room::_box_entry(k.offset, {1, 1, 1}, k.advance, k.limit);
        if (std::isinf(k.entry))
            EXPECT_TRUE(std::isinf(t)) << t;
        else
            EXPECT_NEAR(t, k.entry, 1e-12);
    }
}

TEST(PulseBox, BodyEntryTurnsIntoTheCarsFrameAndGrows) {
    // The minibus: half width 1.23, half length 2.05, height 1.85.
    Car c;
    c.kind = 10;
    Room::_stats(c);
    const struct {
        const char* name;
        double yaw, z, floor, grow;
        double entry;
    } cases[] = {
        {"across its side", 0, 1.0, 0, 0, (5 - 1.23) / 10},
        {"grown by a grenade's size", 0, 1.0, 0, 0.3, (5 - 1.53) / 10},
        {"turned a quarter: along its length", math::PI / 2, 1.0, 0, 0, (5 - 2.05) / 10},
        {"over its roof", 0, 1.95, 0, 0, INF},
        {"over its roof, but a grenade touches", 0, 1.95, 0, 0.3, (5 - 1.53) / 10},
        {"a person standing on a floor above the line", 0, 1.0, 3.3, 0, INF},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.yaw = k.yaw;
        c.floor_y = k.floor;
        const double t = Room::_entry(c, {-5, 0}, k.z, {10, 0}, 0, 1, k.grow);
        if (std::isinf(k.entry))
            EXPECT_TRUE(std::isinf(t)) << t;
        else
            EXPECT_NEAR(t, k.entry, 1e-12);
    }
}


// ---------------------------------------------------------------------------------------------
// Flight

TEST_F(PulseTest, EachKindTravelsItsOwnWay) {
    const Car& gun = ready(0, 10, {0, 100});
    const struct {
        const char* name;
        int module;
        bool foot;
        std::optional<int> rack;
        double pitch, distance, span;
        double move, rise, pitch_after;
    } cases[] = {
        {"a bullet climbing", modules::BASIC, false, {}, 0.1, 0, 0, 2.421176802176529, 0.24292798050728182, 0.1},
        {"a soldier's rocket", modules::ROCKET, true, {}, 0, 0, 0, 94.0 / 30, 0, 0},
        // Starts at 0.47 of the rack's 61 m/s, on an arc 0.043 x 40 m high.
        {"a rack rocket leaving the rail", modules::ROCKET, false, 22, 0, 0, 40, 0.9556666666666666,
         0.1604474819222222, 0.16633932701694099},
        // Past its span it goes on along its straight line at full speed.
        {"a rack rocket beyond its span", modules::ROCKET, false, 22, 0.05, 50, 40, 61.0 / 30,
         0.10175147369692887, std::atan2(0.10175147369692887, 61.0 / 30)},
        // A grenade keeps falling along its parabola (lift capped at 4.8 m).
        {"a grenade beyond its span", modules::ROCKET, false, 55, 0, 50, 40, 34.0 / 30, -0.8314133333333327,
         std::atan2(-0.8314133333333327, 34.0 / 30)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        room.shots.clear();
        Pulse& p = shoot(gun, {0, 0}, 20, {0.6, 0.8}, k.module);
        p.foot = k.foot;
        p.pitch = k.pitch;
        p.rack_kind = k.rack;
        if (k.rack) {
            p.distance = k.distance;
            p.span = k.span;
            p.travel_pitch = k.pitch;
        }
        fly();
        ASSERT_EQ(room.shots.size(), 1u);
        const Pulse& q = room.shots[0];
        EXPECT_NEAR(q.pos.x, 0.6 * k.move, 1e-12);
        EXPECT_NEAR(q.pos.y, 0.8 * k.move, 1e-12);
        EXPECT_NEAR(q.z, 20 + k.rise, 1e-12);
        EXPECT_NEAR(q.pitch, k.pitch_after, 1e-12);
        EXPECT_NEAR(q.life, 1.15 - DT, 1e-12);
        if (k.rack) EXPECT_NEAR(*q.distance, k.distance + k.move, 1e-12);
    }
}

TEST_F(PulseTest, AShotWhoseOwnerIsGoneOrParkedOrSpentVanishesWithoutEffect) {
    const struct {
        const char* name;
        bool leave, park, rocket;
        double life;
    } cases[] = {
        {"the owner's slot holds another serial", true, false, false, 1.15},
        {"the owner parked", false, true, false, 1.15},
        {"a bullet's life runs out", false, false, false, DT / 2},
        {"a rocket's life runs out: no blast", false, false, true, DT / 2},
        {"another owner's rocket", true, false, true, 1.15},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        room.shots.clear();
        room.impacts.clear();
        room.bullet_contacts.clear();
        Car& gun = ready(0, 10, {0, 30});
        Car& victim = ready(1, 10, {0, 0});
        // Aimed into the victim's side from close by.
        Pulse& p = shoot(gun, {-2, 0}, 1.0, {1, 0}, k.rocket ? modules::ROCKET : modules::BASIC, 0, 20);
        p.foot = k.rocket;
        p.life = k.life;
        if (k.leave) gun.serial += 1;
        if (k.park) gun.park = true;
        fly();
        EXPECT_TRUE(room.shots.empty());
        EXPECT_TRUE(room.impacts.empty());
        EXPECT_TRUE(room.bullet_contacts.empty());
        EXPECT_EQ(victim.mask, 0);
        EXPECT_EQ(victim.vel, Vec2{});
        for (double w : victim.wear) EXPECT_EQ(w, 0.0);
    }
}

TEST_F(PulseTest, EndedPulsesStayBrieflyAndTheOldestMakesRoom) {
    const Car& gun = ready(0, 10, {0, 100});
    // Shots at the ground end in their first step; the list keeps its oldest first.
    for (int i = 0; i < 13; ++i) shoot(gun, {double(i), 0}, 0, {1, 0}).id = i;
    for (int i = 0; i < 9; ++i) {
        Pulse& p = shoot(gun, {double(i), 50}, 0, {1, 0}, modules::ROCKET);
        p.foot = true;
        p.id = 100 + i;
    }
    fly();
    EXPECT_TRUE(room.shots.empty());
    ASSERT_EQ(room.bullet_contacts.size(), 12u);
    ASSERT_EQ(room.impacts.size(), 8u);
    // Newest shots are worked first: the thirteenth contact to arrive (shot 0) pushed out shot 12.
    for (const Pulse& p : room.bullet_contacts) {
        EXPECT_NE(p.id, 12);
        EXPECT_EQ(p.z, 0.0);
        EXPECT_NEAR(p.life, 0.14, 1e-12);
    }
    EXPECT_EQ(room.bullet_contacts.front().id, 11);
    EXPECT_EQ(room.bullet_contacts.back().id, 0);
    EXPECT_EQ(room.impacts.front().id, 107);
    EXPECT_EQ(room.impacts.back().id, 100);
    // 0.14 s later they are gone.
    fly(4);
    EXPECT_EQ(room.bullet_contacts.size(), 12u);
    fly();
    EXPECT_TRUE(room.bullet_contacts.empty());
    EXPECT_TRUE(room.impacts.empty());
}

TEST_F(PulseTest, ABulletAtOrBelowTheGroundEndsAtOnce) {
    const Car& gun = ready(0, 10, {0, 100});
    const struct {
        const char* name;
        double z, pitch;
        bool ends;
        double x;
    } cases[] = {
        {"level on the ground", 0, 0, true, 73.0 / 30},
        {"below it", -0.5, 0, true, 73.0 / 30},
        // Descending into the ground: it ends where it meets it.
        {"diving from 0.5 m", 0.5, -0.5, true, 0.5 / std::tan(0.5)},
        {"level above it", 0.5, 0, false, 73.0 / 30},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        room.shots.clear();
        room.bullet_contacts.clear();
        shoot(gun, {}, k.z, {1, 0}).pitch = k.pitch;
        fly();
        const std::vector<Pulse>& list = k.ends ? room.bullet_contacts : room.shots;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_NEAR(list[0].pos.x, k.x, 1e-9);
        if (k.ends) EXPECT_EQ(list[0].z, 0.0);
    }
}

// ---------------------------------------------------------------------------------------------
// What a shot meets first

TEST_F(PulseTest, TheNearestBodyOnTheWayIsStruck) {
    Car& gun = ready(0, 10, {0, 30});
    Car& near = ready(1, 10, {0, 0});
    Car& far = ready(2, 10, {1.0, 0});
    // Fired from the left across both: the nearer side is met first.
    shoot(gun, {-2, 0.5}, 1.0, {1, 0});
    fly();
    ASSERT_EQ(room.bullet_contacts.size(), 1u);
    EXPECT_NEAR(room.bullet_contacts[0].pos.x, -1.23, 1e-9);
    // A single shot strikes the body corner: 8.4 on the rear left, past the minibus's 7.8.
    EXPECT_EQ(near.mask, 1 << 6);
    EXPECT_EQ(far.mask, 0);
    EXPECT_EQ(gun.confirm, 1);
    EXPECT_EQ(gun.confirm_part, 6);
    EXPECT_EQ(gun.confirm_pod, 0);
}

TEST_F(PulseTest, OwnersAndProtectedActorsAreFlownThrough) {
    const struct {
        const char* name;
        int shooter;
        void (*mark)(Car&);
        bool struck;
    } cases[] = {
        {"an open target", 0, [](Car&) {}, true},
        {"shielded", 0, [](Car& c) { c.shield = 1; }, false},
        {"knocked down", 0, [](Car& c) { c.out = 1; }, false},
        {"rebuilding", 0, [](Car& c) { c.rebuilding = true; }, false},
        {"not started", 0, [](Car& c) { c.started = false; c.walk = true; }, false},
        {"a player in launch time, by a player", 0, [](Car& c) { c.launch = 1; }, true},
        {"a player in launch time, by a bot", 12, [](Car& c) { c.launch = 1; }, false},
        {"a player building, by a bot", 12, [](Car& c) { c.build = 3; }, false},
        {"a player digging, by a bot", 12, [](Car& c) { c.push = 3; }, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        room.shots.clear();
        room.bullet_contacts.clear();
        Car& gun = ready(k.shooter, 10, {0, 30});
        Car& victim = ready(1, 10, {0, 0});
        k.mark(victim);
        shoot(gun, {-2, 0.5}, 1.0, {1, 0});
        fly();
        EXPECT_EQ(room.bullet_contacts.size(), k.struck ? 1u : 0u);
        EXPECT_EQ(victim.mask != 0, k.struck);
        room.cars[size_t(k.shooter)].park = true;
    }
    // Its own shooter is never struck, even from inside.
    room.cars[1].park = true;
    Car& gun = ready(0, 10, {0, 0});
    shoot(gun, {0, 0}, 1.0, {1, 0});
    fly();
    EXPECT_EQ(room.shots.size(), 1u);
    EXPECT_EQ(gun.mask, 0);
}

TEST_F(PulseTest, AWallStopsTheShotBeforeTheVictim) {
    Site& h = house(1, {0, 0});
    Car& gun = ready(0, 10, {0, 40});
    Car& victim = ready(1, 10, {0, -6});
    // From above the +y wall, down the length of the house at 0.5 m: the wall at y = 3.7 stops it.
    shoot(gun, {2.0, 5.0}, 0.5, {0, -1});
    fly(4);
    ASSERT_EQ(room.bullet_contacts.size(), 1u);
    const Pulse& p = room.bullet_contacts[0];
    EXPECT_GT(p.pos.y, 3.7);
    EXPECT_LT(p.pos.y, 3.7 + 0.01);
    EXPECT_FALSE(p.site.has_value());  // only rockets name the building
    EXPECT_EQ(victim.mask, 0);
    EXPECT_EQ(h.hits[1], 3);

    // The first building of the cell's list that the line meets stops it, even when another
    // stands nearer: a soldier's rocket leaving site 3 through its -y wall meets site 1's +y
    // wall in the same (long) step, and site 1 comes first in the list.
    room.bullet_contacts.clear();
    house(3, {0, 9});
    Pulse& r = shoot(gun, {2.0, 6.0}, 0.5, {0, -1}, modules::ROCKET, 0, 24);
    r.foot = true;
    room._bodies.clear();
    room._flight(0.05);
    ASSERT_EQ(room.impacts.size(), 1u);
    EXPECT_EQ(room.impacts[0].site, 1);
    EXPECT_EQ(room.impacts[0].panel, 1);
    EXPECT_NEAR(room.impacts[0].pos.y, 3.7, 0.01);
}

TEST_F(PulseTest, ARaisedSeatIsStruckAboveTheRoof) {
    const struct {
        const char* name;
        int kind, crew;
        double wound;
        bool hurt;
    } cases[] = {
        {"kind 20 with its top seat manned", 20, 2, 0, true},
        {"kind 30 with its top seat manned", 30, 2, 0, true},
        {"the top seat already wounded", 20, 2, 1.0, false},
        {"the top seat empty", 20, 1, 0, false},
        {"another kind", 10, 2, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        room.shots.clear();
        room.bullet_contacts.clear();
        Car& gun = ready(0, 10, {0, 40});
        Car& victim = ready(1, k.kind, {0, 0}, k.crew);
        victim.wounds[2] = k.wound;
        const Vec3 seat = victim.mounts[2];
        // Level, just above the roof, through the seat's box.
        shoot(gun, {-2, seat.z}, std::max(victim.height + 0.05, seat.y), {1, 0});
        fly();
        EXPECT_EQ(room.bullet_contacts.size(), k.hurt ? 1u : 0u);
        EXPECT_EQ((victim.ejected >> 2) & 1, k.hurt ? 1 : 0);
        if (k.hurt) {
            EXPECT_NEAR(room.bullet_contacts[0].pos.x, -0.34, 1e-9);
            EXPECT_EQ(victim.wounds[2], Room::SEAT_RECOVERY);
            EXPECT_EQ(victim.mask, 0);
        }
    }
}


// ---------------------------------------------------------------------------------------------
// Part damage

TEST_F(PulseTest, APartHitWearsAndBreaksWheelsCornersAndTheFrame) {
    // The minibus (player slot 1): wheels hold 6.2, corners 7.8, frame limit 57.35.
    // Offsets: front left (-1, -1), rear right (1, 1); heading 0 faces -y.
    const Vec2 FL{-1, -1}, RR{1, 1};
    const struct {
        const char* name;
        int shooter;  // 0 a player, 12 a bot
        int mask;
        int part;
        double wear;  // on `part` before
        int module, mode;
        bool foot;
        double power, z;
        bool by_height;
        Vec2 gap;
        double wave;
        bool broke;
        int mask_after;
        double wear_after;  // of `part`, or the other part of its quarter when the hit moved
        double strain;
    } cases[] = {
        {"automatic fire wears the wheel", 0, 0, 0, 0, modules::RAPID, 1, false, 0, 1, false, FL, 0, false, 0, 4.2, 0},
        {"the second burst breaks it", 0, 0, 0, 4.2, modules::RAPID, 1, false, 0, 1, false, FL, 0, true, 0b1, 8.4, 0},
        {"a single shot breaks the corner", 0, 0, 4, 0, modules::BASIC, 0, false, 0, 1, false, FL, 0, true, 1 << 4, 8.4, 0},
        {"rear right", 0, 0, 7, 0, modules::BASIC, 0, false, 5, 1, false, RR, 0, false, 0, 5, 0},
        {"a broken wheel sends 0.55 to its corner", 0, 0b1, 4, 0, modules::RAPID, 1, false, 0, 1, false, FL, 0, false, 0b1,
         4.2 * 0.55, 0},
        {"both broken: into the frame", 0, 0b10001, 4, 0, modules::RAPID, 1, false, 0, 1, false, FL, 0, false, 0b10001, 0,
         4.2},
        {"a bot's bullet does 0.82 to a player's car", 12, 0, 0, 0, modules::RAPID, 1, false, 0, 1, false, FL, 0, false, 0,
         4.2 * 0.82, 0},
        {"a bot's soldier rocket does its full power", 12, 0, 4, 0, modules::ROCKET, 0, true, 5, 1, false, FL, 0, false, 0,
         5, 0},
        {"by height: low strikes the wheel", 0, 0, 0, 0, modules::TURRET, 0, false, 3, 0.3, true, FL, 0, false, 0, 3, 0},
        {"by height: high strikes the corner", 0, 0, 4, 0, modules::TURRET, 0, false, 3, 1.5, true, FL, 0, false, 0, 3, 0},
        {"a rack rocket's wave", 0, 0, 4, 0, modules::ROCKET, 0, false, 14.8, 1, false, FL, 0.5, false, 0,
         14.8 * 0.5 * 0.57, 0},
        {"a soldier rocket's wave", 0, 0, 4, 0, modules::ROCKET, 0, true, 24, 1, false, FL, 0.5, true, 1 << 4,
         24 * 0.5 * 0.66, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car& gun = ready(k.shooter, 10, {0, 40});
        Car& c = ready(1, 10, {0, 0});
        c.mask = k.mask;
        c.wear[size_t(k.part)] = k.wear;
        Pulse s;
        s.owner = gun.slot;
        s.module = k.module;
        s.mode = k.mode;
        s.foot = k.foot;
        s.power = k.power;
        s.z = k.z;
        s.by_height = k.by_height;
        if (k.module == modules::ROCKET && !k.foot) s.rack_kind = 12;
        const bool broke = room._part_hit(c, s, k.gap, Room::forward(0), k.wave);
        EXPECT_EQ(broke, k.broke);
        EXPECT_EQ(c.mask, k.mask_after);
        EXPECT_NEAR(c.wear[size_t(k.part)], k.wear_after, 1e-9);
        EXPECT_NEAR(c.strain, k.strain, 1e-9);
        if (k.mask_after == k.mask && k.strain == 0) {
            EXPECT_EQ(c.wear_time, 10.0);
            EXPECT_GE(c.sway, 0.28);
        }
        gun.park = true;
    }
    // A wreck takes nothing.
    Car& gun = ready(0, 10, {0, 40});
    Car& wreck = ready(1, 10, {0, 0});
    wreck.core = 3;
    Pulse s;
    s.owner = gun.slot;
    EXPECT_FALSE(room._part_hit(wreck, s, FL, Room::forward(0)));
    for (double w : wreck.wear) EXPECT_EQ(w, 0.0);
}

TEST_F(PulseTest, RidersAreWoundedAndThrownOutOfOpenCabins) {
    // Kind 30 has an open cabin; its front corners hold 6.7 x 0.94 = 6.298, so a hit of 2.834
    // or more throws the rider out. The minibus's window cabin keeps its riders in.
    const struct {
        const char* name;
        int kind;
        double power, wave;
        bool by_height;
        double z;
        double wound;
        bool thrown;
    } cases[] = {
        {"open cabin, a strong hit", 30, 4.2, 0, false, 1, 6, true},
        {"open cabin, a light hit", 30, 2.0, 0, false, 1, 6, false},
        {"window cabin, a strong hit", 10, 4.2, 0, false, 1, 6, false},
        {"a wave's light hit hurts nobody", 30, 2.0, 1, false, 1, 0, false},
        {"a low beam on the wheel hurts nobody", 30, 1.0, 0, true, 0.2, 0, false},
        {"a high beam throws an open cabin's rider", 30, 1.0, 0, true, 1.2, 6, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car& gun = ready(0, 10, {0, 40});
        Car& c = ready(1, k.kind, {0, 0}, 2);
        Pulse s;
        s.owner = gun.slot;
        s.mode = 1;
        s.module = k.by_height ? modules::TURRET : modules::RAPID;
        s.power = k.power;
        s.by_height = k.by_height;
        s.z = k.z;
        room._part_hit(c, s, {-1, -1}, Room::forward(0), k.wave);
        EXPECT_EQ(c.wounds[0], k.wound);
        EXPECT_EQ(c.ejected & 1, k.thrown ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Direct hits

TEST_F(PulseTest, ADirectHitThatBreaksNothingGivesNothing) {
    Car& gun = ready(0, 10, {0, 40});
    Car& c = ready(1, 10, {0, 0});
    c.vel = {0, -5};
    Pulse s;
    s.owner = gun.slot;
    s.mode = 1;
    s.module = modules::RAPID;
    room._hit_actor(gun, s, c, {-1, -1}, Room::forward(0));
    EXPECT_EQ(c.mask, 0);
    EXPECT_EQ(c.vel, (Vec2{0, -5}));
    EXPECT_EQ(gun.confirm, 0);
    EXPECT_EQ(gun.earned, 0);
}

TEST_F(PulseTest, ADirectHitKnocksTheCarAwayAndConfirmsToTheShooter) {
    const struct {
        const char* name;
        int module;
        bool foot;
        double power;
        Vec2 gap;
        int mask;
        Vec2 vel;
        double spin;
        int core;
    } cases[] = {
        // From the left: pushed right, 3.1 / mass.
        {"a single shot on the front left", modules::BASIC, false, 8.4, {-1, -1}, 1 << 4, {3.1, 0}, 0, 0},
        {"a single shot on the rear right", modules::BASIC, false, 8.4, {1, 1}, 1 << 7, {-3.1, 0}, 0, 0},
        // A rack rocket also tears the other front corner (14.8 x 0.56 = 8.288), adds its
        // direction (+x here) x 3.25 and spins the car.
        {"a rack rocket on the front left", modules::ROCKET, false, 14.8, {-1, -1}, 0b110000, {3.1 + 3.25, 0}, 0.42, 0},
        // A soldier's rocket: 24 x 0.52 on the other corner, and the frame takes 1.24 x 24.
        {"a soldier's rocket on the front left", modules::ROCKET, true, 24, {-1, -1}, 0b110000, {3.1 + 3.25, 0}, 0.42, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car& gun = ready(0, 10, {0, 40});
        Car& c = ready(1, 10, {0, 0});
        gun.confirm = 31;
        Pulse s;
        s.owner = gun.slot;
        s.module = k.module;
        s.foot = k.foot;
        s.power = k.power;
        s.dir = {1, 0};
        if (k.module == modules::ROCKET && !k.foot) s.rack_kind = 22;
        room._hit_actor(gun, s, c, k.gap, Room::forward(0));
        EXPECT_EQ(c.mask, k.mask);
        EXPECT_NEAR(c.vel.x, k.vel.x, 1e-12);
        EXPECT_NEAR(c.vel.y, k.vel.y, 1e-12);
        EXPECT_NEAR(c.spin, k.spin, 1e-12);
        EXPECT_EQ(c.core, k.core);
        if (k.core) EXPECT_NEAR(c.strain, 1.24 * 24, 1e-9);
        // The 5-bit counter wraps; the part is the victim's last hit part.
        EXPECT_EQ(gun.confirm, 0);
        EXPECT_EQ(gun.confirm_part, c.hit_part);
        EXPECT_EQ(gun.confirm_pod, 0);
        EXPECT_EQ(gun.earned, 1);
        gun.park = true;
    }
}

TEST_F(PulseTest, APlaneHitSlowsItAndCreditsTheShooter) {
    Car& gun = ready(0, 10, {0, 40});
    Car& plane = room.cars[size_t(Room::FIRST_PLANE)];
    plane.started = true;
    plane.park = false;
    plane.shield = plane.impact_cd = 0;
    plane.v = 30;
    plane.mask = 0;
    plane.core = 0;
    Pulse s;
    s.owner = gun.slot;
    s.module = modules::BASIC;
    s.power = 8.4;
    room._hit_actor(gun, s, plane, {0, 1}, Room::forward(plane.yaw));
    ASSERT_NE(plane.mask, 0);
    EXPECT_NEAR(plane.v, 30 * 0.81, 1e-9);
    EXPECT_EQ(room.credited, std::vector<int>{Room::FIRST_PLANE});
    EXPECT_EQ(gun.confirm, 0);
}

TEST_F(PulseTest, AVestSavesFromABulletButNotFromARocket) {
    Car& gun = ready(0, 10, {0, 40});
    Car& man = room.cars[36];
    man.walk = man.trooper = true;
    man.started = true;
    man.park = false;
    man.vest = 2;
    man.out = man.shield = 0;
    Pulse s;
    s.owner = gun.slot;
    s.module = modules::BASIC;
    room._hit_actor(gun, s, man, {}, Room::forward(0));
    EXPECT_EQ(man.vest, 1);
    EXPECT_NEAR(man.shield, 0.42, 1e-12);
    man.shield = 0;
    s.module = modules::ROCKET;
    room._hit_actor(gun, s, man, {}, Room::forward(0));
    EXPECT_EQ(man.vest, 1);
    EXPECT_EQ(man.shield, 0.0);
    // A person is never a car to be damaged.
    EXPECT_EQ(man.mask, 0);
    EXPECT_EQ(gun.confirm, 0);
}


// ---------------------------------------------------------------------------------------------
// Wall wear and blasts on buildings

TEST_F(PulseTest, PlayersShotsWearWallSectionsUntilTheyGiveWay) {
    const struct {
        const char* name;
        int shooter;
        int mission;
        bool builder, foot;
        int mode;
        double grace;
        int per_shot;
    } cases[] = {
        {"a player's single shots", 0, 0, false, false, 0, 0, 3},
        {"a player's automatic fire", 0, 0, false, false, 1, 0, 1},
        {"a bot's shots", 12, 0, false, false, 0, 0, 0},
        {"a builder's shots", 0, 0, true, false, 0, 0, 0},
        {"a player on the building task", 0, 2, false, false, 0, 0, 0},
        {"a player on the demolition task", 0, 3, false, false, 0, 0, 0},
        {"on foot, whatever the task", 0, 2, false, true, 0, 0, 3},
        {"a site just repaired", 0, 0, false, false, 0, 5.0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Site& h = house(1, {0, 0});
        h.grace = k.grace;
        room.broken.clear();
        Car& gun = ready(k.shooter, 10, {0, 40});
        gun.mission = k.mission;
        gun.builder = k.builder;
        // At 0.5 m into the right half of the +y wall (section 1), below its window.
        for (int i = 0; i < 3; ++i) {
            shoot(gun, {2.0, 5.0}, 0.5, {0, -1}, modules::BASIC, k.mode).foot = k.foot;
            fly();
        }
        EXPECT_EQ(h.hits[1], 3 * k.per_shot);
        EXPECT_TRUE(room.broken.empty());
        shoot(gun, {2.0, 5.0}, 0.5, {0, -1}, modules::BASIC, k.mode).foot = k.foot;
        fly();
        // A house's section withstands 12 hits: the fourth single shot breaks it.
        if (k.per_shot == 3)
            EXPECT_EQ(room.broken, (std::vector<std::pair<int, int>>{{1, 1}}));
        else
            EXPECT_TRUE(room.broken.empty());
        gun.park = true;
        room.bullet_contacts.clear();
    }
}

TEST_F(PulseTest, ARoofAndABladeWearByTheirOwnCounts) {
    Site& h = house(1, {0, 0});
    Car& gun = ready(0, 10, {0, 40});
    // Level at 5 m across the -x wall's plane above the walls: the gable, section 8.
    shoot(gun, {-6, 0}, 5.0, {1, 0}, modules::RAPID, 1);
    fly();
    shoot(gun, {-6, 0}, 5.0, {1, 0});
    fly();
    EXPECT_EQ(h.hits[section::TOP], 1 + 3);
    // The upper floor takes no wear: a two-storey house hit through its slab from above.
    Site& two = house(1, {0, 0});
    two.upper = 0;
    two.hits.assign(18, 0);
    Pulse& p = shoot(gun, {-2, 1.5}, 3.5, {1, 0});
    p.pitch = -0.3;
    fly();
    ASSERT_EQ(room.bullet_contacts.size(), 3u);
    for (int v : two.hits) EXPECT_EQ(v, 0);

    // A rocket that struck a mill's blade takes that blade off, and nothing else.
    const int mill = 2;
    Site& m = room.houses[size_t(mill)];
    ASSERT_EQ(m.kind, "mill");
    list(mill, m.pos);
    Pulse r;
    r.owner = gun.slot;
    r.module = modules::ROCKET;
    r.rack_kind = 22;
    r.pos = m.pos;
    r.z = 9.6;
    r.site = mill;
    r.panel = section::BLADE + 2;
    room._blast_site(gun, r);
    EXPECT_EQ(m.blades.value_or(0), 1 << 2);
    EXPECT_EQ(m.sections, 0);
    EXPECT_TRUE(room.broken.empty());
}

TEST_F(PulseTest, ARocketBreaksTheStruckSectionAndWearsItsNeighbour) {
    // A player's rack rocket into a wall section 1.2 m from the wall's middle: the section on
    // the other side of the middle lies 1.2 m away, within 1.65 m, and takes
    // round(18.2 x (1 - 0.145 x 1.2) x 0.45) = 7.
    const struct {
        const char* name;
        int shooter;
        bool foot, upper;
        Vec2 from, dir;
        double z, power;
        int panel;
        std::vector<std::pair<int, int>> broken;
        int neighbour, wear;
    } cases[] = {
        {"a player's rack rocket on the +y wall", 0, false, false, {1.2, 4.5}, {0, -1}, 0.5, 18.2, 1, {{1, 1}}, 0, 7},
        {"a bot's rack rocket leaves it whole", 12, false, false, {1.2, 4.5}, {0, -1}, 0.5, 18.2, 1, {}, 0, 0},
        // 24 x (1 - 0.174) x 0.82 = 16.26: past the house's 12, so section 0 breaks too.
        {"a player's soldier rocket", 0, true, false, {1.2, 4.5}, {0, -1}, 0.5, 24, 1, {{1, 1}, {1, 0}}, 0, 16},
        {"on the +x wall", 0, false, false, {4.8, 1.2}, {-1, 0}, 0.5, 18.2, 3, {{1, 3}}, 2, 7},
        {"on the -x wall", 0, false, false, {-4.8, -1.2}, {1, 0}, 0.5, 18.2, 6, {{1, 6}}, 7, 7},
        // The upper storey's sections: 9 + the wall bit.
        {"upstairs", 0, false, true, {1.2, 4.5}, {0, -1}, 4.5, 18.2, 10, {{1, 10}}, 9, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Site& h = house(1, {0, 0});
        if (k.upper) {
            h.upper = 0;
            h.hits.assign(18, 0);
        }
        room.broken.clear();
        room.impacts.clear();
        Car& gun = ready(k.shooter, 10, {0, 40});
        Pulse& p = shoot(gun, k.from, k.z, k.dir, modules::ROCKET, 0, k.power);
        p.foot = k.foot;
        if (!k.foot) {
            p.rack_kind = 22;
            p.distance = 0.0;
        }
        fly();
        ASSERT_EQ(room.impacts.size(), 1u);
        EXPECT_EQ(room.impacts[0].site, 1);
        EXPECT_EQ(room.impacts[0].panel, k.panel);
        EXPECT_EQ(room.broken, k.broken);
        EXPECT_EQ(h.hits[size_t(k.neighbour)], k.wear);
        gun.park = true;
    }
}

TEST_F(PulseTest, ARocketOnTheRoofAddsAWholeSectionsWear) {
    Site& h = house(1, {0, 0});
    Car& gun = ready(0, 10, {0, 40});
    auto rocket = [&](bool foot) {
        Pulse& p = shoot(gun, {-5, 0}, 5.0, {1, 0}, modules::ROCKET, 0, foot ? 24 : 14.8);
        p.foot = foot;
        if (!foot) {
            p.rack_kind = 12;
            p.distance = 0.0;
        }
        fly(2);
    };
    // Each rocket's contact counts as a single shot (3) and its blast adds the house's 12; the
    // roof gives way at twice 12.
    rocket(false);
    ASSERT_EQ(room.impacts.size(), 1u);
    EXPECT_EQ(room.impacts[0].panel, section::TOP);
    EXPECT_EQ(h.hits[section::TOP], 3 + 12);
    EXPECT_FALSE(h.roof_lost);
    rocket(false);
    EXPECT_EQ(h.hits[section::TOP], 2 * (3 + 12));
    EXPECT_TRUE(h.roof_lost);
    EXPECT_TRUE(room.broken.empty());
    // A player's soldier rocket takes a roof off at once.
    Site& other = house(1, {0, 0});
    rocket(true);
    EXPECT_TRUE(other.roof_lost);
}


// ---------------------------------------------------------------------------------------------
// Blast waves

TEST_F(PulseTest, ABlastShovesSpinsAndDamagesCarsAround) {
    // A rack rocket of kind 12 (radius 4.6, wave 0.57) bursts on the ground 4 m behind a
    // minibus: 1.95 m from its box, factor 1 - smoothstep(0, 4.6, 1.95) = 0.6132494657680610.
    const double factor = 0.613249465768061;
    Car& gun = ready(0, 10, {0, 40});
    Car& c = ready(1, 10, {0, 0});
    Pulse s;
    s.owner = gun.slot;
    s.module = modules::ROCKET;
    s.rack_kind = 12;
    s.power = 14.8;
    s.pos = {0, 4};
    s.dir = {1, 0};
    room._bodies.clear();
    room._index(c);
    room._index(gun);
    room._wave(gun, s);
    EXPECT_NEAR(c.vel.x, 0, 1e-12);
    EXPECT_NEAR(c.vel.y, -factor * 5.6, 1e-9);
    EXPECT_NEAR(c.spin, 0, 1e-12);
    EXPECT_NEAR(c.sway, 0.8 * factor, 1e-9);
    // The rear left corner wears by 14.8 x factor x 0.57; the wave pays nothing.
    EXPECT_NEAR(c.wear[6], 14.8 * factor * 0.57, 1e-9);
    EXPECT_EQ(c.mask, 0);
    EXPECT_EQ(gun.earned, 0);
    EXPECT_EQ(gun.confirm, 0);

    // Off to one side the shove also spins the car; a soldier's rocket shoves harder (7.4).
    Car& d = ready(2, 10, {20, 0});
    s.pos = {20 + 3.23, -1.0};
    s.foot = true;
    s.rack_kind.reset();
    room._index(d);
    room._wave(gun, s);
    const Vec2 away = Vec2{-3.23, 1.0} / std::sqrt(3.23 * 3.23 + 1.0);
    const double f2 = 1 - (3 * std::pow(2.0 / 5.6, 2) - 2 * std::pow(2.0 / 5.6, 3));
    EXPECT_NEAR(d.vel.x, away.x * f2 * 7.4, 1e-9);
    EXPECT_NEAR(d.vel.y, away.y * f2 * 7.4, 1e-9);
    EXPECT_NEAR(d.spin, -0.66 * Room::forward(0).cross(away) * f2, 1e-9);
}

TEST_F(PulseTest, ABlastSparesTheStruckTheShooterTheCoveredAndTheFar) {
    const struct {
        const char* name;
        Vec2 victim;
        bool direct, own, wall;
        bool shoved;
    } cases[] = {
        {"in the open", {0, 0}, false, false, false, true},
        {"struck directly", {0, 0}, true, false, false, false},
        {"the shooter himself", {0, 0}, false, true, false, false},
        {"behind a wall", {0, -8}, false, false, true, false},
        {"beyond the blast radius", {0, 12}, false, false, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        room._grid.clear();
        if (k.wall) house(1, {0, -2});
        Car& gun = ready(0, 10, {40, 40});
        Car& c = k.own ? gun : ready(1, 10, k.victim);
        c.pos = k.victim;
        Pulse s;
        s.owner = gun.slot;
        s.module = modules::ROCKET;
        s.foot = true;
        s.power = 24;
        // 1 m above the ground 3.5 m in front of (north of) the origin.
        s.pos = {0, 3.5};
        s.z = 1.0;
        if (k.direct) s.direct = c.slot;
        room._bodies.clear();
        room._index(c);
        room._wave(gun, s);
        EXPECT_EQ(c.vel.length() > 0, k.shoved);
        room.cars[1].park = true;
    }
}

TEST_F(PulseTest, ABlastThrowsBackAndKnocksDownPeopleOnFoot) {
    Car& gun = ready(0, 10, {40, 40});
    Car& man = room.cars[36];
    man.walk = man.trooper = true;
    man.started = true;
    man.park = false;
    man.pos = man.foot = {0, 0};
    man.z = man.floor_y = 0;
    man.vest = 1;
    man.out = man.shield = 0;
    Pulse s;
    s.owner = gun.slot;
    s.module = modules::ROCKET;
    s.foot = true;
    s.pos = {0.3, 0};  // inside a person's 0.48-m box
    room._bodies.clear();
    room._index(man);
    // Right beside the blast (factor 1): thrown 0.84 m straight away from it where the way is
    // clear, and the vest takes the knock-down.
    const bool clear = room._foot_clear({0, 0}, {-0.84, 0}, 0.5);
    room._wave(gun, s);
    EXPECT_EQ(man.foot, (clear ? Vec2{-0.84, 0} : Vec2{}));
    EXPECT_EQ(man.pos, man.foot);
    EXPECT_EQ(man.vest, 0);
    EXPECT_NEAR(man.shield, 0.42, 1e-12);
    // Without a vest charge it turns to face the blast as it goes down.
    man.shield = 0;
    man.pos = man.foot = {0, 0};
    man.look = man.yaw = 1.0;
    room._wave(gun, s);
    EXPECT_NEAR(Room::forward(man.yaw).x, 1.0, 1e-12);
    EXPECT_EQ(man.look, man.yaw);
    // Parachuting people are not blown about.
    man.pos = man.foot = {0, 0};
    man.out = man.shield = 0;
    man.vest = 1;
    man.z = 2;
    room._wave(gun, s);
    EXPECT_EQ(man.vest, 1);
    EXPECT_EQ(man.foot, (Vec2{}));
}

TEST_F(PulseTest, ARocketIntoTheGroundBlastsOnce) {
    Car& gun = ready(0, 10, {40, 40});
    Car& c = ready(1, 10, {0, 0});
    Pulse& p = shoot(gun, {0, 6}, 0.05, {0, -1}, modules::ROCKET, 0, 24);
    p.foot = true;
    p.pitch = -0.2;
    fly();
    ASSERT_EQ(room.impacts.size(), 1u);
    EXPECT_EQ(room.impacts[0].z, 0.0);
    EXPECT_FALSE(room.impacts[0].direct.has_value());
    EXPECT_LT(c.vel.y, 0);
    const Vec2 pushed = c.vel;
    fly(5);
    EXPECT_EQ(c.vel, pushed);
    EXPECT_TRUE(room.impacts.empty());
}


// ---------------------------------------------------------------------------------------------
// Roof pods

TEST(PulsePod, PodSidesAreStruckOnTheirOwnBoxes) {
    // Kind 22's rocket pod sits at (0, 2.02, 0.35) above a 1.6-m body; each rocket 0.335 m to
    // its side. Level segments from x = -5 to +5 along the pod's line (local z 0.35 is
    // world y +0.35 at heading 0).
    Car c;
    c.kind = 22;
    Room::_stats(c);
    c.pod_code = modules::ROCKET;
    const struct {
        const char* name;
        double rack, z, body;
        int damage;
        bool single;
        double t;
        int side;
    } cases[] = {
        // The left missile box reaches x = -0.335 - 0.27.
        {"a full rack: the left missile", 1.0, 2.02, INF, 0, false, (5 - 0.605) / 10, 1},
        {"the left side broken: the right missile", 1.0, 2.02, INF, 1, false, (5 + 0.065) / 10, 2},
        {"an empty rack at missile height", 0.0, 2.02, INF, 0, false, INF, 0},
        // The rail alone, 0.15 m below the mount, 0.32 m to each side.
        {"an empty rack on its rail", 0.0, 1.9, INF, 0, false, (5 - 0.655) / 10, 1},
        {"single: the left rail, the right missile", 1.0, 1.9, INF, 0, true, (5 - 0.655) / 10, 1},
        {"hidden behind the body", 1.0, 2.02, 0.1, 0, false, INF, 0},
        {"below the pod's reach", 1.0, 1.5, INF, 0, false, INF, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.rack = k.rack;
        c.pod_damage = k.damage;
        c.single = k.single;
        const Vec2 hit = Room::_pod_contact(c, {-5, 0.35}, k.z, {10, 0}, 0, 1, k.body);
        EXPECT_EQ(hit.y, double(k.side));
        if (std::isinf(k.t))
            EXPECT_TRUE(std::isinf(hit.x));
        else
            EXPECT_NEAR(hit.x, k.t, 1e-9);
    }
    // The excavator's high pod shows above its body to a shot from 2.35 m up or more.
    Car e;
    e.kind = 55;
    Room::_stats(e);
    e.pod_code = modules::ROCKET;
    const double pod_line = modules::mount(55).z;
    EXPECT_EQ(Room::_pod_contact(e, {-5, pod_line}, 2.7, {10, 0}, 0, 1, 0.1).y, 1.0);
    c.pod_damage = 0;
    c.single = false;
    c.rack = 1;
    EXPECT_EQ(Room::_pod_contact(c, {-5, 0.35}, 2.7, {10, 0}, 0, 1, 0.1).y, 0.0);
    // A person carries no pod.
    e.walk = true;
    EXPECT_EQ(Room::_pod_contact(e, {-5, pod_line}, 2.7, {10, 0}, 0, 1, INF).y, 0.0);
}

TEST(PulsePod, TheTurretHeadFacesItsBeam) {
    // Kind 24's turret at (-0.44, 2.86, 1.12): at heading 0 the mount is at world (-0.44, 1.12),
    // its optic 0.61 m ahead (world -y) with its top 0.24 m above the mount.
    Car c;
    c.kind = 24;
    Room::_stats(c);
    c.pod_code = modules::TURRET;
    c.beam_yaw = 0;
    const Vec2 optic{-0.44, 1.12 - 0.61};
    EXPECT_NEAR(Room::_pod_entry(c, 1, optic, 5.0, {}, -5.0, 1), (5.0 - 3.10) / 5.0, 1e-9);
    EXPECT_TRUE(std::isinf(Room::_pod_entry(c, 2, optic, 5.0, {}, -5.0, 1)));  // a turret has one side
    // Turned to beam at a point off to the right (+x), the optic is no longer there.
    c.beam_end = Vec3{10.0, 2.86, 1.12};
    EXPECT_TRUE(std::isinf(Room::_pod_entry(c, 1, optic, 5.0, {}, -5.0, 1)));
    EXPECT_NEAR(Room::_pod_entry(c, 1, {-0.44 + 0.61, 1.12}, 5.0, {}, -5.0, 1), (5.0 - 3.10) / 5.0, 1e-9);
    // A beam end within 0.01 m of the mount leaves the head on its heading.
    c.beam_end = Vec3{-0.44, 2.86, 1.12 + 0.005};
    EXPECT_NEAR(Room::_pod_entry(c, 1, optic, 5.0, {}, -5.0, 1), (5.0 - 3.10) / 5.0, 1e-9);
}

TEST_F(PulseTest, AShotAtAPodStrikesThePodAndNotTheBody) {
    Car& gun = ready(0, 10, {0, 40});
    Car& c = ready(1, 22, {0, 0});
    c.pod_code = modules::ROCKET;
    c.rack = 1;
    shoot(gun, {-2, 0.35}, 2.02, {1, 0});
    fly();
    ASSERT_EQ(room.bullet_contacts.size(), 1u);
    EXPECT_NEAR(room.bullet_contacts[0].pos.x, -0.605, 1e-9);
    EXPECT_EQ(c.mask, 0);
    for (double w : c.wear) EXPECT_EQ(w, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Grenades

TEST_F(PulseTest, AGrenadeEndsOnRampsTreesRoofsCarsAndTheGround) {
    Car& gun = ready(0, 55, {60, 60});
    // 34 m/s x 0.47 in its first step, along +x.
    const double move = 34.0 / 30 * 0.47;
    auto grenade = [&](Vec2 pos, double z, double pitch) -> Pulse& {
        Pulse& p = shoot(gun, pos, z, {1, 0}, modules::ROCKET, 0, 21.6);
        p.rack_kind = 55;
        p.distance = 0.0;
        p.span = 0.0;  // no arc: along its straight line
        p.travel_pitch = pitch;
        p.pitch = pitch;
        return p;
    };
    auto reset = [&] {
        room.shots.clear();
        room.impacts.clear();
        room._grid.clear();
        room.stunts.clear();
        room.cars[1].park = true;
    };

    // The ground: its lowest point touches at 0.3 m, and it rests on the ground.
    reset();
    grenade({0, 0}, 0.5, -0.5);
    fly();
    ASSERT_EQ(room.impacts.size(), 1u);
    EXPECT_NEAR(room.impacts[0].pos.x, 0.2 / std::tan(0.5), 1e-9);
    EXPECT_EQ(room.impacts[0].z, 0.0);

    // A car: passing 0.2 m over the minibus's roof, it touches the body grown by 0.3 m.
    reset();
    Car& c = ready(1, 10, {0, 0});
    grenade({-1.6, 0}, c.height + 0.2, 0);
    fly();
    ASSERT_EQ(room.impacts.size(), 1u);
    EXPECT_NEAR(room.impacts[0].pos.x, -1.53, 1e-9);
    EXPECT_EQ(room.impacts[0].direct, 1);

    // A ramp: from 0.0489 m above the surface at 25 m out it comes down on it.
    reset();
    room.stunts.push_back({"house", 1, {0, 0}, {0, 1}, {-1, 0}});
    const double slope = (1.68 - 0.04) / 9;
    const double surface = 0.04 + slope * 5;
    const double drop = std::tan(-0.6) * move;
    grenade({0, 25}, surface + 0.3 + 0.0489, -0.6);
    fly();
    ASSERT_EQ(room.impacts.size(), 1u);
    EXPECT_NEAR(room.impacts[0].pos.x, 0.0489 / -drop * move, 1e-9);
    EXPECT_NEAR(room.impacts[0].z, surface, 1e-9);
    EXPECT_FALSE(room.impacts[0].site.has_value());

    // A tree: its cylinder grows by 0.3 m; it stands 3 x scale high.
    reset();
    const int tree = Map::buildings;
    Site& t = room.houses[size_t(tree)];
    ASSERT_EQ(t.kind, "tree");
    t.pos = {2, 0};
    t.radius = 0.5;
    t.scale = 1;
    t.built = true;
    list(tree, t.pos);
    grenade({1.0, 0}, 2.0, 0);
    fly();
    ASSERT_EQ(room.impacts.size(), 1u);
    EXPECT_NEAR(room.impacts[0].pos.x, 2 - 0.8, 1e-9);
    EXPECT_FALSE(room.impacts[0].site.has_value());
    // Over its crown it flies on.
    room.impacts.clear();
    grenade({1.0, 0}, 3.4, 0);
    fly();
    EXPECT_TRUE(room.impacts.empty());
    EXPECT_EQ(room.shots.size(), 1u);

    // A roof: a house's gable names the building and its roof.
    reset();
    house(1, {0, 0});
    grenade({-4.9, 0}, 5.5, 0);
    fly(3);
    ASSERT_EQ(room.impacts.size(), 1u);
    EXPECT_EQ(room.impacts[0].site, 1);
    EXPECT_EQ(room.impacts[0].panel, section::TOP);
}


// ---------------------------------------------------------------------------------------------
// Whole rooms with shots in the air

// Bots take turns firing every kind of pulse along their heading; only integer arithmetic picks
// who and what, so two rooms given the same script fire the same shots.
void volley(Room& r, int i) {
    if (r.shots.size() >= 84) return;
    Car& c = r.cars[size_t(12 + i % 24)];
    if (c.park || !c.started || c.walk || c.core == 3) return;
    const Vec2 f = Room::forward(c.yaw + ((i % 7) - 3) * 0.05);
    Pulse p;
    p.id = i % 65536;
    p.owner = c.slot;
    p.serial = c.serial;
    p.pos = c.pos + f * (c.half_length + 0.6);
    p.z = c.z + 1.0;
    p.dir = f;
    p.pitch = ((i % 5) - 2) * 0.03;
    p.life = 1.15;
    switch (i % 6) {
        case 0: p.power = 8.4; break;
        case 1: p.module = modules::RAPID; p.mode = 1; p.power = 4.2; break;
        case 2: p.module = modules::ROCKET; p.foot = true; p.power = 24; p.life = 0.96; break;
        default: {
            static constexpr int RACK[] = {12, 22, 55};
            p.module = modules::ROCKET;
            p.rack_kind = RACK[i % 6 - 3];
            p.power = 15;
            p.distance = 0.0;
            p.span = 20.0 + i % 30;
            p.travel_pitch = p.pitch;
            p.life = 2.0;
        }
    }
    r.shots.push_back(p);
}

bool finite(const Pulse& p) {
    return std::isfinite(p.pos.x) && std::isfinite(p.pos.y) && std::isfinite(p.z) && std::isfinite(p.pitch) &&
           std::isfinite(p.life) && std::isfinite(p.dir.x) && std::isfinite(p.dir.y) &&
           std::isfinite(p.distance.value_or(0.0));
}

TEST(PulseRoom, AFireFightKeepsTheRoomSound) {
    Room room;
    room.scatter_seed = 4242;
    size_t ended = 0, blasts = 0;
    int damaged = 0;
    for (int i = 0; i < 20000; ++i) {
        volley(room, i);
        room.step(DT, {});
        ASSERT_LE(room.shots.size(), 84u) << i;
        ASSERT_LE(room.impacts.size(), 8u) << i;
        ASSERT_LE(room.bullet_contacts.size(), 12u) << i;
        for (const auto* list : {&room.shots, &room.impacts, &room.bullet_contacts})
            for (const Pulse& p : *list) ASSERT_TRUE(finite(p)) << i;
        for (const Pulse& p : room.bullet_contacts) ended += p.life > 0.14 - DT;
        for (const Pulse& p : room.impacts) blasts += p.life > 0.14 - DT;
        for (const Car& c : room.cars) {
            SCOPED_TRACE(c.slot);
            ASSERT_TRUE(car_finite(c)) << i;
            ASSERT_EQ(c.mask & ~255, 0) << i;
            ASSERT_TRUE(c.confirm >= 0 && c.confirm < 32) << i;
            ASSERT_TRUE(c.core >= 0 && c.core <= 3) << i;
            for (double w : c.wear) ASSERT_GE(w, 0.0) << i;
            if (!c.air && !c.walk) damaged += c.mask != 0;
        }
    }
    // Shots really ended on things, rockets burst, and cars were damaged.
    EXPECT_GT(ended, 100u);
    EXPECT_GT(blasts, 100u);
    EXPECT_GT(damaged, 0);
}

TEST(PulseRoom, TwoRoomsFromOneSeedFlyTheSameShots) {
    Room a, b;
    a.scatter_seed = b.scatter_seed = 91;
    a.wall_clock = b.wall_clock = [] { return 1.8e9; };
    JoinSpec spec;
    spec.kind = 12;
    spec.crew = 2;
    a.join(0, spec);
    b.join(0, spec);
    Inputs inputs{};
    Input in;
    in.gas = true;
    inputs[0] = in;
    for (int i = 0; i < 3000; ++i) {
        volley(a, i);
        volley(b, i);
        a.step(DT, inputs);
        b.step(DT, inputs);
        ASSERT_EQ(room_digest(a), room_digest(b)) << i;
        ASSERT_EQ(a.shots.size(), b.shots.size()) << i;
        for (size_t k = 0; k < a.shots.size(); ++k) {
            ASSERT_EQ(a.shots[k].pos, b.shots[k].pos) << i;
            ASSERT_EQ(a.shots[k].z, b.shots[k].z) << i;
        }
        ASSERT_EQ(a.impacts.size(), b.impacts.size()) << i;
        ASSERT_EQ(a.bullet_contacts.size(), b.bullet_contacts.size()) << i;
    }
}

}  // namespace
}  // namespace sim
