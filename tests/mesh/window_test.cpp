// The desktop path: an SDL2 window with a GL ES 3.0 context, driven by the loop. Needs a display
// (run under xvfb-run); skipped without one.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/gfx/gl.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/core/loop.h"
#include "engine/gfx/window.h"
#include "render_scene.h"
#include "sim/clock.h"

using namespace engine;

TEST(Window, LoopDrawsTheSceneIntoTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto window = Window::open("render check", scene_check::WIDTH, scene_check::HEIGHT);
    ASSERT_NE(window, nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    scene_check::Scene scene = scene_check::build();
    renderer.environment = scene.environment;
    Loop loop(sim::TICK_RATE);
    loop.set_frame_cap(60);
    int frames = 0;
    Image shown;
    loop.on_frame([&](double) {
        renderer.render(*scene.root, *scene.perspective, window->width(), window->height());
        // Read before the swap: the back buffer holds what was just drawn.
        Image img(window->width(), window->height());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        shown = std::move(img);
        if (++frames == 3) loop.quit();
    });
    window->run(loop);
    ASSERT_EQ(frames, 3);
    ASSERT_EQ(shown.width, scene_check::WIDTH);
    // Rows come bottom first: the sky probe's row from the top is height - 1 - y here.
    const scene_check::Probe& sky = scene.probes[0];
    Color got = shown.pixel(sky.x, shown.height - 1 - sky.y);
    EXPECT_NEAR(got.b, sky.expected.b, sky.tolerance);
    EXPECT_NEAR(got.g, sky.expected.g, sky.tolerance);
}
