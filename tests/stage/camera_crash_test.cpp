// A car rams a building of every kind in a real room until it collapses, drives in through a wall
// already broken (a building being demolished), or brushes past a wall, with the room's snapshots
// decoded as the client decodes them and the stage drawing them at 60 frames a second: the chase
// camera must keep out of every standing building all the way, walls and roof as they are drawn,
// and must not jump while the car only brushes a building.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "net/wire.h"
#include "sim/room.h"
#include "sim/section.h"
#include "stage/view.h"
#include "town/block.h"

namespace {

constexpr double TICK = 1.0 / 30.0;
constexpr double FRAME = 1.0 / 60.0;
// The walls' outer faces stand this far past their centre lines (walls 0.235 m thick).
constexpr double SKIN = 0.1175;

// The triangles of a building's storeys as the town draws them, in the building's frame.
struct Drawn {
    std::vector<engine::Vec3> a, b, c;
    int state = -1;  // what it was made from: the roof lost, the upper storey standing

    void add(const engine::Mesh& mesh, float lift, bool with_top) {
        const engine::Surface& s = const_cast<engine::Mesh&>(mesh).surface(0);
        const int n = s.triangle_count();
        for (int t = 0; t < n; ++t) {
            int k[3];
            for (int j = 0; j < 3; ++j) k[j] = s.indices.empty() ? 3 * t + j : s.indices[size_t(3 * t + j)];
            if (!with_top && s.uvs[size_t(k[0])].x == float(art::Block::TOP)) continue;
            const engine::Vec3 up{0, lift, 0};
            a.push_back(s.positions[size_t(k[0])] + up);
            b.push_back(s.positions[size_t(k[1])] + up);
            c.push_back(s.positions[size_t(k[2])] + up);
        }
    }
    // The highest drawn surface over the local ground point q, 0 where nothing is drawn.
    double top(sim::Vec2 q) const {
        double best = 0.0;
        for (size_t i = 0; i < a.size(); ++i) {
            const double x0 = a[i].x, z0 = a[i].z, x1 = b[i].x, z1 = b[i].z, x2 = c[i].x, z2 = c[i].z;
            const double det = (z1 - z2) * (x0 - x2) + (x2 - x1) * (z0 - z2);
            if (std::fabs(det) < 1e-12) continue;
            const double u = ((z1 - z2) * (q.x - x2) + (x2 - x1) * (q.y - z2)) / det;
            const double v = ((z2 - z0) * (q.x - x2) + (x0 - x2) * (q.y - z2)) / det;
            if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9) continue;
            best = std::max(best, u * a[i].y + v * b[i].y + (1 - u - v) * c[i].y);
        }
        return best;
    }
};

// The storeys of h as the town builds them: the ground storey, and the upper one raised a storey
// while it stands; a lost roof is not drawn.
Drawn drawn(const sim::Site& h) {
    Drawn d;
    const bool two = sim::section::upstairs(h);
    d.state = int(h.roof_lost) + 2 * int(two);
    d.add(*art::Block().make(h), 0.0f, !h.roof_lost);
    if (two) {
        sim::Site layer = h;
        layer.upper.reset();
        d.add(*art::Block().make(layer, true), float(sim::section::WALL_HEIGHT), !h.roof_lost);
    }
    return d;
}

bool within(const sim::Site& h, sim::Vec2 p, double margin = 0.0) {
    const sim::Vec2 q = sim::section::local_point(h, p);
    const sim::Vec2 s = sim::section::half(h);
    return std::fabs(q.x) < s.x + margin && std::fabs(q.y) < s.y + margin;
}

// What the camera did over one run.
struct Crash {
    bool collapsed = false;
    std::vector<std::string> in_walls;  // frames with the eye inside a standing building
    int inside_site = 0;                // frames with the car within the standing site's walls
    int in_box = 0;                     // frames with the car in the site's camera box, out of walls
    double jump = 0.0;                  // the most an eye step went past the travel limit then, m
};

// One run of the own car from `start` (in the site's frame) along `dir` (likewise) at `speed` m/s
// with the gas held; opened breaks the wall it comes at first. Where a neighbour stands in
// the way of the run from the +y side (a row of houses), it comes from the -y side instead.
// seen, when given, is called after every drawn frame with its number.
Crash run(int site, sim::Vec2 start, sim::Vec2 dir, double speed, bool opened, engine::Renderer* renderer = nullptr,
          const std::function<void(int, View&)>& seen = {}) {
    sim::Room room;
    {
        const sim::Site& h = room.houses[size_t(site)];
        bool blocked = false;
        for (size_t i = 0; i < room.houses.size(); ++i)
            for (double t = 0.0; t < 1.0 && int(i) != site; t += 0.05) {
                const sim::Site& o = room.houses[i];
                const sim::Vec2 at = sim::section::world_point(h, start + dir * (t * start.y));
                if (o.kind != "tree" && o.built && within(o, at, 2.5)) blocked = true;
            }
        if (blocked) {
            start = start * -1.0;
            dir = dir * -1.0;
        }
    }
    for (size_t i = 1; i < room.cars.size(); ++i) {
        room.cars[i].park = true;
        room.cars[i].pos = {-2000.0 - 10.0 * double(i), -2000.0};
    }
    sim::Site& h = room.houses[size_t(site)];
    if (opened) h.sections |= start.y > 0 ? 3 : 48;  // the wall the car comes at
    sim::Car& me = room.cars[0];
    me.bot = false;
    me.park = false;
    me.pos = sim::section::world_point(h, start);
    sim::Vec2 toward = sim::section::world_point(h, start + dir) - me.pos;
    toward = toward / toward.length();
    me.yaw = std::atan2(-toward.x, -toward.y);
    me.vel = toward * speed;
    me.v = speed;
    sim::Input gas;
    gas.gas = true;
    sim::Inputs inputs;
    inputs[0] = gas;

    View stage(renderer, KORVETH_ASSET_DIR);
    stage.resize(1280, 720);
    stage.enter();
    net::wire::SiteCache cache;
    cache.changed = true;
    std::map<size_t, Drawn> models;  // by site, made when the eye first comes near
    Crash out;
    bool moved = false;
    engine::Vec3 last;
    bool was_inside = false;
    for (int tick = 1; tick <= 120; ++tick) {
        room.step(TICK, inputs);
        if (tick % 2) continue;
        auto state = net::wire::decode(net::wire::personal(net::wire::world(room, uint32_t(tick)), room.cars[0], {}),
                                       nullptr, true, &cache);
        if (!state) {
            ADD_FAILURE() << "snapshot " << tick << " did not decode";
            return out;
        }
        state->sites_changed = cache.changed;
        const std::vector<sim::Site>& sites = *state->houses;
        out.collapsed = out.collapsed || !sites[size_t(site)].built;
        for (int k = 0; k < 4; ++k) {
            stage.draw_state(*state, FRAME, false, std::min(0.09, k * FRAME), -1);
            if (seen) seen(4 * (tick / 2 - 1) + k, stage);
            const engine::Vec3 eye = stage.camera->transform.origin;
            const sim::Vec2 ground{eye.x, eye.z};
            const sim::Vec2 car = stage.cars.empty() || !stage.cars[0] ? state->cars[0].pos : stage.cars[0]->pos;
            bool car_inside = false;
            for (size_t i = 0; i < sites.size(); ++i) {
                const sim::Site& s = sites[i];
                if (s.kind == "tree" || !s.built) continue;
                car_inside = car_inside || sim::section::inside(s, car);
                if (!within(s, ground, SKIN)) continue;
                auto it = models.find(i);
                if (it == models.end() || it->second.state != int(s.roof_lost) + 2 * int(sim::section::upstairs(s)))
                    it = models.insert_or_assign(i, drawn(s)).first;
                const double top = it->second.top(sim::section::local_point(s, ground));
                if (eye.y < top) {
                    char line[200];
                    std::snprintf(line, sizeof line, "tick %d frame %d: eye (%.2f, %.2f, %.2f) inside %s %zu, drawn to %.2f m",
                                  tick, k, eye.x, eye.y, eye.z, s.kind.c_str(), i, top);
                    out.in_walls.push_back(line);
                }
            }
            const sim::Site& s = sites[size_t(site)];
            if (s.built && sim::section::inside(s, car)) ++out.inside_site;
            const sim::Vec2 q = sim::section::local_point(s, car), box = art::CameraArm::camera_half(s);
            const bool boxed = s.built && !car_inside && std::fabs(q.x) < box.x && std::fabs(q.y) < box.y;
            out.in_box += boxed;
            // While the car brushes the building, in its camera box and out of its walls, the eye
            // moves no more a frame than the travel limit lets it.
            if (moved && boxed && !was_inside) {
                const double travel = FRAME * (15.0 + 1.3 * std::fabs(state->cars[0].v));
                out.jump = std::max(out.jump, double((eye - last).length()) - travel);
            }
            moved = true;
            last = eye;
            was_inside = car_inside;
        }
    }
    return out;
}

// Every standing building of the layout, by what the test calls its kind.
std::map<std::string, std::vector<int>> buildings() {
    sim::Room probe;
    std::map<std::string, std::vector<int>> out;
    for (size_t i = 0; i < probe.houses.size(); ++i) {
        const sim::Site& h = probe.houses[i];
        if (h.kind == "tree" || !h.built) continue;
        out[h.kind == "house" && h.upper ? "two-storey house" : h.kind].push_back(int(i));
    }
    return out;
}

TEST(ChaseCrash, CameraKeepsOutOfEveryStandingBuilding) {
    struct Case {
        double back, speed, offset, yaw_off;
        bool opened = false;
    };
    // Square and glancing rams that bring the building down or bounce off it (and into a
    // neighbour), and drives in through a broken wall.
    const Case cases[] = {{20, 26, 0, 0},    {20, 26, 1.5, 0.5}, {12, 14, -1.0, -0.6},
                          {20, 34, 0, 0.25}, {20, 8, 0, 0, true}, {20, 14, 1.0, 0.1, true}};
    const auto kinds = buildings();
    ASSERT_EQ(kinds.size(), 5u);
    for (const auto& [kind, sites] : kinds) {
        int collapsed = 0, entered = 0;
        for (int site : sites) {
            const double back = sim::section::half(sim::Room().houses[size_t(site)]).y;
            for (const Case& c : cases) {
                const sim::Vec2 dir{-std::sin(c.yaw_off), -std::cos(c.yaw_off)};
                const Crash r = run(site, {c.offset, back + c.back}, dir, c.speed, c.opened);
                collapsed += r.collapsed;
                entered += r.inside_site > 0;
                for (const std::string& line : r.in_walls) ADD_FAILURE() << kind << " " << site << ": " << line;
            }
        }
        EXPECT_GT(collapsed + entered, 0) << "no run brought a " << kind << " down or got inside one";
    }
}

// A car that passes a wall close by or scrapes along it comes within the building's camera box
// and stays out of its walls: the camera climbs as fast as its travel limit lets it, no jump.
TEST(ChaseCrash, BrushingAWallMovesTheCameraWithinItsTravel) {
    struct Case {
        bool along_x;               // past the +x wall (driving along y), else past the +y wall
        double lateral, angle, speed;  // the car's line out from the wall's centre line, its turn into it
    };
    const Case cases[] = {{true, 1.3, 0.03, 20}, {true, 1.6, 0.2, 30}, {true, 1.1, 0.0, 16},
                          {false, 1.3, 0.0, 20}, {false, 1.1, 0.05, 24}, {false, 1.45, 0.1, 28}};
    int boxed = 0;
    for (const auto& [kind, sites] : buildings()) {
        for (int site : sites) {
            const sim::Vec2 half = sim::section::half(sim::Room().houses[size_t(site)]);
            for (const Case& c : cases) {
                const sim::Vec2 start = c.along_x ? sim::Vec2{half.x + c.lateral, half.y + 20.0}
                                                  : sim::Vec2{half.x + 20.0, half.y + c.lateral};
                const sim::Vec2 dir = c.along_x ? sim::Vec2{-std::sin(c.angle), -std::cos(c.angle)}
                                                : sim::Vec2{-std::cos(c.angle), -std::sin(c.angle)};
                const Crash r = run(site, start, dir, c.speed, false);
                if (r.inside_site > 0) continue;  // the car got in: that is a ram
                boxed += r.in_box > 0;
                EXPECT_LT(r.jump, 0.05) << kind << " " << site << (c.along_x ? " past +x" : " past +y") << " at "
                                        << c.lateral << " m: the eye jumped " << r.jump << " m past its travel";
                for (const std::string& line : r.in_walls) ADD_FAILURE() << kind << " " << site << ": " << line;
            }
        }
    }
    EXPECT_GT(boxed, 10) << "only " << boxed << " runs brought the car into a camera box";
}

// Pictures of a square ram into a two-storey house and of a drive in through its broken wall, as
// the chase camera sees them (build/test-output/stage_ram_*.png, stage_drive_in_*.png).
TEST(ChaseCrash, RamPictures) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    engine::RenderTarget target(640, 360);
    ASSERT_TRUE(target.ok());
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    const int site = buildings().at("two-storey house").front();
    const double back = sim::section::half(sim::Room().houses[size_t(site)]).y;
    struct Shot {
        const char* name;
        double speed;
        bool opened;
        std::map<int, std::string> frames;
    };
    const Shot shots[] = {{"ram", 26, false, {{24, "approach"}, {60, "wall"}, {160, "after"}}},
                          {"drive_in", 12, true, {{90, "door"}, {150, "inside"}, {220, "on"}}}};
    for (const Shot& shot : shots) {
        int saved = 0;
        const Crash r = run(site, {0, back + 20}, {0, -1}, shot.speed, shot.opened, &renderer, [&](int frame, View& stage) {
            auto it = shot.frames.find(frame);
            if (it == shot.frames.end()) return;
            renderer.render_to(target, stage, *stage.camera);
            const std::string name = dir + "/stage_" + shot.name + "_" + it->second + ".png";
            saved += engine::image_write::write_png(name, target.read_pixels());
        });
        EXPECT_EQ(saved, int(shot.frames.size())) << shot.name;
        for (const std::string& line : r.in_walls) ADD_FAILURE() << shot.name << ": " << line;
        if (shot.opened) EXPECT_GT(r.inside_site, 0) << "the car never got in";
    }
}

}  // namespace
