// Shots in flight, what they meet first, rocket blasts on actors and walls, and what a hit does
// to a car, a person and the shooter's tally.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "sim/math.h"
#include "sim/modules.h"
#include "sim/room.h"
#include "sim/section.h"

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

    // A started, unshielded car of the given kind standing at p, heading yaw (yaw 0 faces -y).
    // Slots below 12 are players, the rest bots.
    Car& ready(int slot, int kind = 10, Vec2 p = {}, int crew = 0, double yaw = 0) {
        if (slot < Room::DRIVERS) {
            JoinSpec spec;
            spec.kind = kind;
            spec.crew = crew;
            room.join(slot, spec);
        } else {
            room.cars[size_t(slot)] = room._new_car(slot);
        }
        Car& c = room.cars[size_t(slot)];
        c.kind = kind;
        c.crew = crew;
        Room::_stats(c);
        c.pos = c.foot = p;
        c.yaw = yaw;
        c.vel = {};
        c.z = c.w = c.spin = c.sway = 0;
        c.started = true;
        c.park = false;
        c.shield = c.launch = c.impact_cd = 0;
        return c;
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
        h.hits.assign(9, 0);
        list(id, p);
        return h;
    }

    void list(int id, Vec2 p) {
        for (int cx = int(std::floor((p.x - 30) / Room::TILE)); cx <= int(std::floor((p.x + 30) / Room::TILE)); ++cx)
            for (int cy = int(std::floor((p.y - 30) / Room::TILE)); cy <= int(std::floor((p.y + 30) / Room::TILE)); ++cy)
                room._grid.add(cx, cy, id);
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

}  // namespace
}  // namespace sim
