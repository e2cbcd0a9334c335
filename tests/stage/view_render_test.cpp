// The stage draws a frame state taken from a real room, off-screen on EGL (llvmpipe): the
// picture is saved for a person to see and probed for sky, road, markings, field and a pad.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gl_context.h"
#include "engine/gl_renderer.h"
#include "engine/image_write.h"
#include "engine/render_target.h"
#include "net/wire.h"
#include "sim/map.h"
#include "sim/room.h"
#include "stand_in_road.h"
#include "view.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// The room stepped for a second with slot 0 a human driver on the gas, then its snapshot decoded
// as the client decodes it.
net::wire::FrameState room_frame(sim::Room& room) {
    sim::Car& me = room.cars[0];
    me.bot = false;
    me.park = false;
    sim::Inputs inputs;
    sim::Input gas;
    gas.gas = true;
    inputs[0] = gas;
    for (int i = 0; i < 30; ++i) room.step(1.0 / 30.0, inputs);
    const auto bytes = net::wire::personal(net::wire::world(room, 30), room.cars[0], {});
    auto state = net::wire::decode(bytes, nullptr, true);
    EXPECT_TRUE(state.has_value());
    return state ? std::move(*state) : net::wire::FrameState{};
}

engine::Vec3 road_point(double d, double lane, float h) {
    const sim::Vec2 p = sim::Map::at(d, lane);
    return {float(p.x), h, float(p.y)};
}

TEST(ViewRender, RoomFrameShowsSkyRoadMarkingsFieldAndPad) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();

    sim::Room room;
    net::wire::FrameState state = room_frame(room);
    ASSERT_EQ(state.cars.size(), 44u);
    View stage(&renderer, std::make_unique<stand_in::Road>(room));
    stage.resize(WIDTH, HEIGHT);
    stage.enter();
    stage.draw_state(state, 1.0 / 60.0, false, 0.03, -1);

    // The camera rigs are not built yet: look along the road at the first pad from behind.
    const sim::Vec2 pad = room._pads[0];
    stage.camera->transform =
        engine::Transform::looking_at(road_point(pad.x - 16, 0, 4.5f), road_point(pad.x + 2, 0, 0));
    engine::RenderTarget target(WIDTH, HEIGHT);
    ASSERT_TRUE(target.ok());
    const engine::RenderStats stats = renderer.render_to(target, stage, *stage.camera);
    const engine::Image picture = target.read_pixels();
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/stage_frame.png", picture));
    EXPECT_GT(stats.draw_calls, 0);

    struct Probe {
        std::string name;
        engine::Vec3 world;  // or a pixel when the point is the zero vector
        int x, y;
        bool (*looks)(engine::Color);
    };
    auto sky = [](engine::Color c) { return c.b > 0.85f && c.b > c.r + 0.1f; };
    auto asphalt = [](engine::Color c) {
        return std::fabs(c.r - c.g) < 0.06f && std::fabs(c.g - c.b) < 0.08f && c.g > 0.2f && c.g < 0.7f;
    };
    auto dash = [](engine::Color c) { return c.r > 0.5f && c.g > 0.5f && c.b < c.g - 0.08f; };
    auto field = [](engine::Color c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; };
    auto slab = [](engine::Color c) { return c.r > 0.4f && c.r > c.g + 0.15f && c.g > c.b + 0.05f; };
    // A dash starts every 8 road samples: one between the camera and the pad, else one past it.
    const double sample = sim::Map::LENGTH / 600;
    double dash_d = 0.0;
    for (const auto& [from, to] : {std::pair{pad.x - 10, pad.x - 4.5}, std::pair{pad.x + 5, pad.x + 16}}) {
        for (int k = 0; k < 75 && dash_d == 0.0; ++k) {
            const double centre = (8 * k + 1.5) * sample;
            if (centre >= from && centre <= to) dash_d = centre;
        }
        if (dash_d != 0.0) break;
    }
    ASSERT_GT(dash_d, 0.0);
    const std::vector<Probe> probes = {
        {"sky", {}, WIDTH / 2, 6, sky},
        {"road", road_point(pad.x - 6, 4.5, 0.02f), 0, 0, asphalt},
        {"marking", road_point(dash_d, 0, 0.034f), 0, 0, dash},
        {"field", road_point(pad.x + 6, 11, 0), 0, 0, field},
        {"pad", road_point(pad.x, pad.y, 0.12f), 0, 0, slab},
    };
    for (const Probe& p : probes) {
        int x = p.x, y = p.y;
        if (p.world.x != 0 || p.world.z != 0) {
            const engine::Vec2 px = stage.camera->unproject_to_screen(p.world, {float(WIDTH), float(HEIGHT)});
            x = int(std::lround(px.x));
            y = int(std::lround(px.y));
        }
        ASSERT_TRUE(x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) << p.name << " off the picture";
        const engine::Color c = picture.pixel(x, y);
        EXPECT_TRUE(p.looks(c)) << p.name << " at (" << x << ", " << y << "): " << int(c.r * 255) << ", "
                                << int(c.g * 255) << ", " << int(c.b * 255);
    }
}

}  // namespace
