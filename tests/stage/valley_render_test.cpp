// Draws the valley alone off-screen with GL ES 3.0 (EGL on Mesa's llvmpipe) and probes known
// places: sky, asphalt, kerb blocks, field and a pad, with the full road and with the compact one.
// The pictures are left in the build's test-output folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gl_context.h"
#include "engine/gl_renderer.h"
#include "engine/image_write.h"
#include "engine/render_target.h"
#include "valley_scene.h"

namespace {

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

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
    const auto failures = valley_scene::check(*scene, full, "full");
    EXPECT_TRUE(failures.empty()) << join(failures);

    // The compact road and the plain meadow show the same things in the same places.
    scene->valley->compact(true);
    renderer.render_to(target, scene->root, *scene->camera);
    const engine::Image lite = target.read_pixels();
    EXPECT_TRUE(engine::image_write::write_png(KORVETH_TEST_OUTPUT_DIR "/valley_compact.png", lite));
    EXPECT_TRUE(renderer.error().empty()) << renderer.error();
    const auto lite_failures = valley_scene::check(*scene, lite, "compact");
    EXPECT_TRUE(lite_failures.empty()) << join(lite_failures);
}
