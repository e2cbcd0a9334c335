// The town drawn off-screen on EGL (llvmpipe) from a real room's snapshot, from three fixed
// cameras, whole and again after the room has broken wall halves of a house and brought down the
// upper storey of another. The pictures land in the build's test-output folder for a person to
// look at; probes check that walls stand where the room keeps them and are gone where it broke
// them.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "town/scenery.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "net/wire.h"
#include "town/props.h"
#include "sim/room.h"
#include "sim/section.h"
#include "stage/valley.h"

namespace {

using engine::Color;
using engine::Vec3;

constexpr int WIDTH = 320, HEIGHT = 240;

std::vector<sim::Site> snapshot_sites(sim::Room& room, uint32_t tick) {
    auto state = net::wire::decode(net::wire::personal(net::wire::world(room, tick), room.cars[0], {}), nullptr, true);
    if (!state || !state->houses) return {};
    return *state->houses;
}

// A point of a site's own frame (x across, y up, z along) in the world.
Vec3 world(const sim::Site& h, Vec3 local) {
    const float c = std::cos(float(h.yaw)), s = std::sin(float(h.yaw));
    return {float(h.pos.x) + local.x * c + local.z * s, local.y, float(h.pos.y) - local.x * s + local.z * c};
}

Color average(const engine::Image& img, engine::Vec2 at) {
    float r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Color c = img.pixel(int(at.x) + dx, int(at.y) + dy);
            r += c.r, g += c.g, b += c.b;
        }
    return {r / 9, g / 9, b / 9, 1};
}

std::string show(Color c) {
    return std::to_string(int(c.r * 255)) + ", " + std::to_string(int(c.g * 255)) + ", " + std::to_string(int(c.b * 255));
}

// The lit orange of house variant 0's walls (ffb970, ground storey) and their lighter upper storey.
bool orange_wall(Color c) { return c.r > 0.55f && c.r > c.g + 0.08f && c.g > c.b + 0.08f; }

struct Shot {
    const char* name;
    Vec3 eye, target;
    float fov;
};

struct Probe {
    const char* name;
    int shot;
    Vec3 point;
    bool whole, broken, rebuilding;
};

}  // namespace

TEST(TownRender, WallsDisappearWhereTheRoomBrokeThem) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    renderer.environment.sky = true;
    renderer.environment.sun_enabled = true;
    renderer.environment.sun_direction = Vec3{0.4f, 0.8f, 0.45f}.normalized();
    renderer.environment.ambient_energy = 0.5f;

    sim::Room room;
    room.cars[0].bot = false;  // the snapshot is the own slot's
    room.cars[0].park = false;
    for (int i = 0; i < 3; ++i) room.step(1.0 / 30.0, sim::Inputs{});
    std::vector<sim::Site> before = snapshot_sites(room, 3);
    ASSERT_EQ(before.size(), room.houses.size());

    // A standing single-storey house of the orange look, and a standing two-storey house.
    int flat = -1, storeyed = -1;
    for (int i = 0; i < sim::Map::buildings; ++i) {
        const sim::Site& h = room.houses[size_t(i)];
        if (h.kind != "house" || !h.built) continue;
        if (!h.upper && h.variant % 4 == 0 && flat < 0) flat = i;
        if (h.upper && *h.upper == 0 && h.variant % 4 == 0 && storeyed < 0) storeyed = i;
    }
    ASSERT_GE(flat, 0);
    ASSERT_GE(storeyed, 0);
    const sim::Site house = room.houses[size_t(flat)], tall = room.houses[size_t(storeyed)];
    const sim::Vec2 half = sim::section::half(house), tall_half = sim::section::half(tall);

    engine::Node root("Root");
    auto props = std::make_shared<scenery::Props>(KORVETH_ASSET_DIR);
    auto* valley = root.add<Valley>();
    valley->build(0, props);
    auto* town = root.add<art::Scenery>(props);
    auto* camera = root.add<engine::Camera>("Cam");
    town->camera = camera;
    town->setup(before, false, 4);

    // The over-window wall piece of the +x half of the +z wall (bit 1) and of the -x half (bit 0),
    // seen straight on; the ray through a broken bit 1 runs on through the broken bit 5 behind.
    const float C = 0.62f * float(half.x), front = float(half.y) + 0.118f;
    const float tall_front = float(tall_half.y) + 0.118f;
    const Shot shots[] = {
        {"overview", Vec3{float(sim::Map::junction.x) + 10, 60, float(sim::Map::junction.y) - 50},
         Vec3{float(sim::Map::junction.x) + 45, 0, float(sim::Map::junction.y)}, 60},
        {"house", world(house, {0, 2.4f, float(half.y) + 14}), world(house, {0, 2.2f, 0}), 50},
        {"two storeys", world(tall, {0, 4.0f, float(tall_half.y) + 18}), world(tall, {0, 3.6f, 0}), 55},
    };
    // Rebuilt to 55 % of its roofline (7.745 m), a ruin shows its attic wall up to 4.26 m only.
    const float attic = float(half.y) - 0.09f + 0.1f;
    const Probe probes[] = {
        {"broken half (bit 1)", 1, world(house, {C, 2.82f, front}), true, false, true},
        {"standing half (bit 0)", 1, world(house, {-C, 2.82f, front}), true, true, true},
        {"attic wall, low", 1, world(house, {1.8f, 3.75f, attic}), true, true, true},
        {"attic wall, high", 1, world(house, {1.8f, 4.65f, attic}), true, true, false},
        {"upper storey wall", 2, world(tall, {0.62f * float(tall_half.x), 3.3f + 2.82f, tall_front}), true, false,
         false},
        {"ground storey under it", 2, world(tall, {0.62f * float(tall_half.x), 2.82f, tall_front}), true, true,
         true},
    };

    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    engine::RenderTarget target(WIDTH, HEIGHT);
    ASSERT_TRUE(target.ok());
    auto draw_all = [&](const std::vector<sim::Site>& houses, const char* phase, int stage) {
        // The focus stands by the camera of the house shot: within the effects range, so the
        // breakage runs, and two passes of 2 s end it.
        const sim::Vec2 focus{world(house, {0, 0, float(half.y) + 14}).x, world(house, {0, 0, float(half.y) + 14}).z};
        for (int i = 0; i < 3; ++i) town->sync(houses, 2.0, focus, -1);
        for (int s = 0; s < 3; ++s) {
            const Shot& shot = shots[s];
            camera->fov = shot.fov;
            camera->far = 700;
            camera->transform = engine::Transform::looking_at(shot.eye, shot.target);
            const engine::RenderStats stats = renderer.render_to(target, root, *camera);
            EXPECT_GT(stats.draw_calls, 0);
            const engine::Image image = target.read_pixels();
            EXPECT_TRUE(engine::image_write::write_png(dir + "/town_" + phase + "_" + std::to_string(s) + ".png", image));
            for (const Probe& p : probes) {
                if (p.shot != s) continue;
                const engine::Vec2 px = camera->unproject_to_screen(p.point, {float(WIDTH), float(HEIGHT)});
                ASSERT_TRUE(px.x > 2 && px.y > 2 && px.x < WIDTH - 3 && px.y < HEIGHT - 3) << p.name;
                const Color c = average(image, px);
                const bool want = stage == 0 ? p.whole : stage == 1 ? p.broken : p.rebuilding;
                EXPECT_EQ(orange_wall(c), want) << phase << " " << shot.name << ": " << p.name << " at (" << px.x
                                                << ", " << px.y << ") shows " << show(c);
            }
        }
    };
    draw_all(before, "whole", 0);

    // The room breaks the house's +x wall halves front and back, and every upper wall of the other.
    for (int bit : {1, 5}) room._break_panels(nullptr, flat, bit, 1);
    for (int bit = 0; bit < 5; ++bit) room._break_panels(nullptr, storeyed, sim::section::UPPER + bit, 1);
    ASSERT_EQ(room.houses[size_t(flat)].sections, (1 << 1) | (1 << 5));
    ASSERT_EQ(room.houses[size_t(storeyed)].upper, sim::WALLS_DOWN);
    room.step(1.0 / 30.0, sim::Inputs{});
    const std::vector<sim::Site> after = snapshot_sites(room, 4);
    ASSERT_EQ(after[size_t(flat)].sections, (1 << 1) | (1 << 5));
    draw_all(after, "broken", 1);
    EXPECT_FALSE(town->_plots[size_t(storeyed)]->upper->model->visible);

    // Three more halves bring the house down; its rebuild has come 55 % of the way.
    for (int bit : {0, 2, 3}) room._break_panels(nullptr, flat, bit, 1);
    ASSERT_FALSE(room.houses[size_t(flat)].built);
    room.houses[size_t(flat)].progress = 0.55;
    const std::vector<sim::Site> rising = snapshot_sites(room, 5);
    ASSERT_NEAR(rising[size_t(flat)].progress, 0.55, 0.01);
    draw_all(rising, "rebuilding", 2);
    EXPECT_TRUE(town->_plots[size_t(flat)]->model->visible);
    EXPECT_FALSE(town->_plots[size_t(flat)]->rubble->visible);
}
