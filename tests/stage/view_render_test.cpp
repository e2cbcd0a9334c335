// The stage draws a frame state taken from a real room, off-screen on EGL (llvmpipe): the
// picture is saved for a person to see and probed for sky, road, markings, field and a pad.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "stage_picture.h"

namespace {

TEST(ViewRender, RoomFrameShowsSkyRoadMarkingsFieldAndPad) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();

    auto picture = stage_picture::build(renderer, KORVETH_ASSET_DIR);
    engine::RenderTarget target(stage_picture::WIDTH, stage_picture::HEIGHT);
    ASSERT_TRUE(target.ok());
    const engine::RenderStats stats = renderer.render_to(target, *picture->stage, *picture->stage->camera);
    const engine::Image image = target.read_pixels();
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/stage_frame.png", image));
    EXPECT_GT(stats.draw_calls, 0);
    for (const std::string& line : stage_picture::check(*picture, image)) ADD_FAILURE() << line;
}

}  // namespace
