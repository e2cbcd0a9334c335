// Draws the valley alone off-screen with GL ES 3.0 (EGL on Mesa's llvmpipe), looking down the road
// at the first boost pad, and probes known places: sky, asphalt, kerb blocks, field and the pad.
// The picture is left in the build's test-output folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/camera.h"
#include "engine/gl_context.h"
#include "engine/gl_renderer.h"
#include "engine/image_write.h"
#include "engine/render_target.h"
#include "sim/map.h"
#include "stage/stage_fixture.h"

namespace {

constexpr int WIDTH = 480, HEIGHT = 300;

engine::Color average(const engine::Image& img, engine::Vec2 at) {
    engine::Color sum{0, 0, 0, 0};
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const engine::Color c = img.pixel(int(at.x) + dx, int(at.y) + dy);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1};
            ++n;
        }
    return {sum.r / float(n), sum.g / float(n), sum.b / float(n), 1};
}

std::string show(engine::Color c) {
    return "(" + std::to_string(int(c.r * 255)) + ", " + std::to_string(int(c.g * 255)) + ", " +
           std::to_string(int(c.b * 255)) + ")";
}

}  // namespace

TEST(ValleyRender, RoadMarkingsFieldAndPadShow) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();

    engine::Node root("Root");
    Valley* valley = static_cast<Valley*>(root.add_child(stage_fixture::make_valley()));
    valley->animate(0.0);
    const Track::Pad pad = valley->pads[0];
    ASSERT_FALSE(pad.jump);
    auto* camera = root.add<engine::Camera>("Cam");
    camera->fov = 60;
    const engine::Vec3 eye = valley->frame(pad.d - 16).xform({0, 4.5f, 0});
    camera->transform = engine::Transform::looking_at(eye, valley->frame(pad.d + 6).xform({0, 0, 0}));

    engine::RenderTarget target(WIDTH, HEIGHT);
    ASSERT_TRUE(target.ok());
    const engine::RenderStats stats = renderer.render_to(target, root, *camera);
    const engine::Image img = target.read_pixels();
    std::filesystem::create_directories(KORVETH_TEST_OUTPUT_DIR);
    EXPECT_TRUE(engine::image_write::write_png(KORVETH_TEST_OUTPUT_DIR "/valley.png", img));
    EXPECT_GT(stats.draw_calls, 10);

    const engine::Vec2 viewport{float(WIDTH), float(HEIGHT)};
    const double step = sim::Map::LENGTH / Track::N;
    // Kerb blocks: red over frames 4k to 4k + 2, ivory over 4k + 2 to 4k + 4.
    const int k = int((pad.d - 8) / step) / 4 * 4;
    struct Probe {
        const char* what;
        std::optional<engine::Vec3> world;  // none: the top middle of the picture
        bool (*is)(engine::Color);
    };
    const Probe probes[] = {
        {"sky", std::nullopt, [](engine::Color c) { return c.b > c.r + 0.1f && c.b > c.g; }},
        {"asphalt", valley->frame(pad.d - 7).xform({3.0f, 0, 0}),
         [](engine::Color c) {
             return std::fabs(c.r - c.g) < 0.08f && std::fabs(c.g - c.b) < 0.1f && c.g > 0.15f && c.g < 0.65f;
         }},
        {"red kerb", valley->frame((k + 1) * step).xform({-7.8f, 0.04f, 0}),
         [](engine::Color c) { return c.r > c.g + 0.3f && c.r > c.b + 0.2f; }},
        {"ivory kerb", valley->frame((k + 3) * step).xform({-7.8f, 0.04f, 0}),
         [](engine::Color c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.6f; }},
        {"field", valley->frame(pad.d + 4).xform({16.0f, -0.05f, 0}),
         [](engine::Color c) { return c.g > c.r + 0.08f && c.g > c.b + 0.15f; }},
        {"boost pad", valley->frame(pad.d - 1.2).xform({float(pad.x) + 1.0f, 0.065f, 0}),
         [](engine::Color c) { return c.g > c.r + 0.35f && c.b > c.r + 0.35f; }},
    };
    auto check = [&](const engine::Image& picture, const char* mode) {
        for (const Probe& p : probes) {
            const engine::Vec2 px =
                p.world ? camera->unproject_to_screen(*p.world, viewport) : engine::Vec2{WIDTH / 2.0f, 3};
            EXPECT_TRUE(px.x > 1 && px.y > 1 && px.x < WIDTH - 2 && px.y < HEIGHT - 2) << p.what;
            const engine::Color c = average(picture, px);
            EXPECT_TRUE(p.is(c)) << mode << " " << p.what << " " << show(c);
        }
    };
    check(img, "full");

    // The compact road and the plain meadow show the same things in the same places.
    valley->compact(true);
    renderer.render_to(target, root, *camera);
    const engine::Image lite = target.read_pixels();
    EXPECT_TRUE(engine::image_write::write_png(KORVETH_TEST_OUTPUT_DIR "/valley_compact.png", lite));
    check(lite, "compact");
}
