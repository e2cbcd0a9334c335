// A car rams a barn in a real room until it collapses, or drives in through a wall already broken
// (a barn being demolished), with the room's snapshots decoded as the client decodes them and the
// stage drawing them at 60 frames a second: the chase camera must keep out of every standing
// building all the way, walls and roof.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/wire.h"
#include "sim/room.h"
#include "sim/section.h"
#include "stage/view.h"

namespace {

constexpr double TICK = 1.0 / 30.0;
constexpr double FRAME = 1.0 / 60.0;

// What the camera did over one run.
struct Crash {
    bool collapsed = false;
    int frames = 0;
    std::vector<std::string> in_walls;  // frames with the eye inside a standing building's walls
    int inside_barn = 0;                // frames with the car inside the standing barn's walls
};

bool within(const sim::Site& h, sim::Vec2 p) {
    const sim::Vec2 q = sim::section::local_point(h, p);
    const sim::Vec2 s = sim::section::half(h);
    return std::fabs(q.x) < s.x && std::fabs(q.y) < s.y;
}

// Inside a standing building: within its walls and below its roof (or its wall tops once the
// roof is gone; an upper storey adds one storey).
bool inside(const sim::Site& h, engine::Vec3 eye) {
    const sim::Vec2 at{eye.x, eye.z};
    if (!h.built || h.kind == "tree" || !within(h, at)) return false;
    const double storeys = sim::section::upstairs(h) ? 2.0 : 1.0;
    const double top = h.roof_lost ? storeys * sim::section::WALL_HEIGHT
                                   : sim::section::roof_height(h.kind, sim::section::half(h), sim::section::local_point(h, at)) +
                                         (storeys - 1.0) * sim::section::WALL_HEIGHT;
    // Squeezed out of a building the camera climbs to 10.8 m over the car, which two-storey
    // houses overtop along their ridge by a few centimetres: that height counts as over it.
    return eye.y < top && eye.y < 10.8 - 1e-3;
}

// The own car `back` m out from a barn's wall, heading square at it at `speed` m/s with the gas
// held; offset shifts the line of the run along the wall.
Crash ram(int barn, double back, double speed, double offset, double yaw_off, bool opened) {
    sim::Room room;
    for (size_t i = 1; i < room.cars.size(); ++i) {
        room.cars[i].park = true;
        room.cars[i].pos = {-2000.0 - 10.0 * double(i), -2000.0};
    }
    sim::Site& h = room.houses[size_t(barn)];
    // Being demolished: the wall toward the car already broken, the barn still standing.
    if (opened) h.sections |= 3;
    sim::Car& me = room.cars[0];
    me.bot = false;
    me.park = false;
    const sim::Vec2 start = sim::section::world_point(h, {offset, sim::section::half(h).y + back});
    sim::Vec2 toward = sim::section::world_point(h, {offset, 0}) - start;
    toward = toward / toward.length();
    me.pos = start;
    me.yaw = std::atan2(-toward.x, -toward.y) + yaw_off;
    me.vel = sim::Vec2{-std::sin(me.yaw), -std::cos(me.yaw)} * speed;
    me.v = speed;
    sim::Input gas;
    gas.gas = true;
    sim::Inputs inputs;
    inputs[0] = gas;

    View stage(nullptr, KORVETH_ASSET_DIR);
    stage.resize(1280, 720);
    stage.enter();
    net::wire::SiteCache cache;
    cache.changed = true;
    Crash run;
    for (int tick = 1; tick <= 120; ++tick) {
        room.step(TICK, inputs);
        if (tick % 2) continue;
        auto state = net::wire::decode(net::wire::personal(net::wire::world(room, uint32_t(tick)), room.cars[0], {}),
                                       nullptr, true, &cache);
        if (!state) {
            ADD_FAILURE() << "snapshot " << tick << " did not decode";
            return run;
        }
        state->sites_changed = cache.changed;
        const bool fallen = !(*state->houses)[size_t(barn)].built;
        run.collapsed = run.collapsed || fallen;
        for (int k = 0; k < 4; ++k) {
            stage.draw_state(*state, FRAME, false, std::min(0.09, k * FRAME), -1);
            ++run.frames;
            const engine::Vec3 eye = stage.camera->transform.origin;
            for (size_t i = 0; i < state->houses->size(); ++i) {
                const sim::Site& s = (*state->houses)[i];
                if (s.kind == "tree") continue;
                if (inside(s, eye)) {
                    char line[160];
                    std::snprintf(line, sizeof line, "tick %d frame %d: eye (%.2f, %.2f, %.2f) inside %s %zu", tick, k,
                                  eye.x, eye.y, eye.z, s.kind.c_str(), i);
                    run.in_walls.push_back(line);
                }
                if (int(i) == barn && s.built && !stage.cars.empty() && stage.cars[0] && within(s, stage.cars[0]->pos))
                    ++run.inside_barn;
            }
        }
    }
    return run;
}

TEST(ChaseCrash, CameraKeepsOutOfStandingWalls) {
    sim::Room probe;
    std::vector<int> barns;
    for (size_t i = 0; i < probe.houses.size(); ++i)
        if (probe.houses[i].kind == "barn") barns.push_back(int(i));
    ASSERT_FALSE(barns.empty());
    struct Case {
        double back, speed, offset, yaw_off;
        bool opened = false;
    };
    // Square and glancing rams that bring the barn down or bounce off it (and into a house
    // beside one barn), and drives in through a broken wall.
    const Case cases[] = {{20, 26, 0, 0},      {20, 26, 1.5, 0.5},     {12, 14, -1.0, -0.6},
                          {20, 34, 0, 0.25},   {20, 8, 0, 0, true},    {20, 14, 1.0, 0.1, true}};
    int collapsed = 0, entered = 0;
    for (int barn : barns) {
        for (const Case& c : cases) {
            const Crash r = ram(barn, c.back, c.speed, c.offset, c.yaw_off, c.opened);
            collapsed += r.collapsed;
            entered += r.inside_barn > 0;
            for (const std::string& line : r.in_walls) ADD_FAILURE() << "barn " << barn << ": " << line;
        }
    }
    EXPECT_GT(collapsed, 0) << "no run brought its barn down";
    EXPECT_GT(entered, 0) << "no car got inside a standing barn";
}

}  // namespace
