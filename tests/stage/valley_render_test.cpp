// Draws the valley alone off-screen with GL ES 3.0 (EGL on Mesa's llvmpipe) and probes known
// places: sky, asphalt, kerb blocks, field and a pad, with the full road and with the compact one.
// The pictures are left in the build's test-output folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "valley_scene.h"

TEST(ValleyRender, RoadMarkingsFieldAndPadShow) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    auto scene = valley_scene::build(KORVETH_ASSET_DIR);
    engine::RenderTarget target(valley_scene::WIDTH, valley_scene::HEIGHT);
    ASSERT_TRUE(target.ok());
    std::filesystem::create_directories(KORVETH_TEST_OUTPUT_DIR);

    const engine::RenderStats stats = renderer.render_to(target, scene->root, *scene->camera);
    const engine::Image full = target.read_pixels();
    EXPECT_TRUE(engine::image_write::write_png(KORVETH_TEST_OUTPUT_DIR "/valley.png", full));
    EXPECT_GT(stats.draw_calls, 10);
    EXPECT_TRUE(renderer.error().empty()) << renderer.error();
    for (const std::string& f : valley_scene::check(*scene, full, "full")) ADD_FAILURE() << f;

    // The compact road and the plain meadow show the same things in the same places.
    scene->valley->compact(true);
    renderer.render_to(target, scene->root, *scene->camera);
    const engine::Image lite = target.read_pixels();
    EXPECT_TRUE(engine::image_write::write_png(KORVETH_TEST_OUTPUT_DIR "/valley_compact.png", lite));
    EXPECT_TRUE(renderer.error().empty()) << renderer.error();
    for (const std::string& f : valley_scene::check(*scene, lite, "compact")) ADD_FAILURE() << f;

    // The whole valley from high above, for a person to look at.
    scene->valley->compact(false);
    scene->camera->transform = engine::Transform::looking_at({0, 230, 210}, {0, 0, 0});
    renderer.render_to(target, scene->root, *scene->camera);
    EXPECT_TRUE(engine::image_write::write_png(KORVETH_TEST_OUTPUT_DIR "/valley_overhead.png", target.read_pixels()));
}
