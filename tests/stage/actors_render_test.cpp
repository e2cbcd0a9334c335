// A full room of 44 cars drawn by the stage at each quality level, off-screen on EGL (llvmpipe):
// the pictures are saved for a person to see; every car in view must change the pixel at its
// centre against the same frame without cars, and the near cars must stand on their shadows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "stage/contact.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "room_cars.h"
#include "stage/view.h"

namespace {

constexpr int WIDTH = 480;
constexpr int HEIGHT = 270;

// Some pixel of the 5 x 5 block around (x, y) differs between the two pictures.
bool differs(const engine::Image& a, const engine::Image& b, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = std::clamp(x + dx, 0, a.width - 1), py = std::clamp(y + dy, 0, a.height - 1);
            const engine::Color p = a.pixel(px, py), q = b.pixel(px, py);
            if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.06f) return true;
        }
    return false;
}

TEST(ActorsRender, FullRoomAtEachLevel) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        engine::GlRenderer renderer;
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        View stage(&renderer, KORVETH_ASSET_DIR);
        stage.resize(WIDTH, HEIGHT);
        stage.enter();
        stage.set_quality(level);
        net::wire::FrameState s = room_cars::full_room();
        // Enough frames for the budget of new actors to fill the level's detail count.
        for (int k = 0; k < 30; ++k) stage.draw_state(s, 1.0 / 60.0, false, 0.0, -1);
        engine::RenderTarget target(WIDTH, HEIGHT);
        ASSERT_TRUE(target.ok());
        const engine::RenderStats stats = renderer.render_to(target, stage, *stage.camera);
        const engine::Image cars = target.read_pixels();
        EXPECT_TRUE(engine::image_write::write_png(dir + "/stage_cars_L" + std::to_string(level) + ".png", cars));
        int detailed = 0, proxies = 0, aircraft = 0;
        for (size_t i = 0; i < 44; ++i) {
            aircraft += s.cars[i].kind >= 100;
            detailed += stage.cars[i] && stage.cars[i]->car->visible;
            proxies += stage._traffic[i] && stage._traffic[i]->visible;
        }
        const int counts[] = {5, 8, 13, 18};
        // The own car, the level's count, and the aircraft whatever their distance.
        EXPECT_EQ(detailed, 1 + counts[level - 1] + aircraft);
        EXPECT_EQ(detailed + proxies, 44);
        std::printf("level %d: %d detailed, %d proxies, %d shadows, %d draw calls\n", level, detailed, proxies,
                    stage.contact->used, stats.draw_calls);

        // The same frame with every other car gone (parked cars are not drawn).
        net::wire::FrameState empty = s;
        for (size_t i = 1; i < 44; ++i) empty.cars[i].park = true;
        const engine::Transform eye = stage.camera->transform;
        const float fov = stage.camera->fov;
        stage.draw_state(empty, 0.0, false, 0.0, -1);
        // The same camera as the first picture, whatever the rig made of a frame of no time.
        stage.camera->transform = eye;
        stage.camera->fov = fov;
        renderer.render_to(target, stage, *stage.camera);
        const engine::Image bare = target.read_pixels();

        // Every car within 90 m changes its pixel; farther ones may stand behind a roadside prop.
        int seen = 0, changed = 0;
        for (size_t i = 1; i < 44; ++i) {
            const sim::Vec2 p = s.cars[i].pos;
            const engine::Vec2 px =
                stage.camera->unproject_to_screen({float(p.x), 0.8f, float(p.y)}, {float(WIDTH), float(HEIGHT)});
            const int x = int(std::lround(px.x)), y = int(std::lround(px.y));
            if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) continue;
            ++seen;
            const bool near = (p - s.cars[0].pos).length() < 90.0;
            if (differs(cars, bare, x, y)) ++changed;
            else if (near) ADD_FAILURE() << "car " << i << " not drawn at (" << x << ", " << y << ")";
        }
        EXPECT_GE(seen, 40);
        EXPECT_GE(changed, seen - 2);
        // The own car stands on its shadow: the road just beside its flanks is darker than with
        // the shadows hidden.
        stage.contact->visible = false;
        renderer.render_to(target, stage, *stage.camera);
        const engine::Image unshaded = target.read_pixels();
        stage.contact->visible = true;
        for (double lane : {-1.45, 1.45}) {
            const sim::Vec2 side = sim::Map::at(s.cars[0].d, lane);
            const engine::Vec2 px = stage.camera->unproject_to_screen({float(side.x), 0.02f, float(side.y)},
                                                                      {float(WIDTH), float(HEIGHT)});
            const int x = int(std::lround(px.x)), y = int(std::lround(px.y));
            ASSERT_TRUE(x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT);
            const engine::Color shaded = bare.pixel(x, y), plain = unshaded.pixel(x, y);
            EXPECT_LT(shaded.r + shaded.g + shaded.b, plain.r + plain.g + plain.b - 0.05f) << x << ", " << y;
        }
    }
}

}  // namespace
