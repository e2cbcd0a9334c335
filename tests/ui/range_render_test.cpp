// The range screen over its 3D stage with the GL canvas, off-screen on EGL (llvmpipe): both lanes
// mid-show, the bands and cards painted over the stage's picture. The picture is left in the
// build's test-output folder; pixel probes check the bands, the lanes showing through their
// windows, the cards' accent edges and a heading text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/gl_test_context.h"
#include "stage/range_stage.h"
#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "pixel_probes.h"
#include "vehicles/garage.h"
#include "ui/gear_icons.h"
#include "ui/range_panel.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Rect;
using engine::Vec2;

using pixel_probes::distance;
using pixel_probes::nearest;

// Pixels of `r` farther than `tolerance` from `colour`, as a fraction.
float unlike(const Image& image, Rect r, Color colour, float tolerance = 12) {
    int n = 0, off = 0;
    for (int y = int(r.y); y < int(r.y + r.h); y += 2) {
        for (int x = int(r.x); x < int(r.x + r.w); x += 2) {
            ++n;
            off += distance(image.pixel(x, y), colour) > tolerance ? 1 : 0;
        }
    }
    return n ? float(off) / float(n) : 0.0f;
}

TEST(RangeRender, BothLanesMidShow) {
    if (!test_gl_context()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    if (garage::root() != KORVETH_ASSET_DIR) garage::set_root(KORVETH_ASSET_DIR);

    const int w = 1220, h = 684;
    RangeStage stage;
    stage.enter();
    stage.viewport_height = float(h);
    ui::RangePanel panel;
    panel.set_font(engine::Font::load_ui(KORVETH_ASSET_DIR));
    panel.touch = false;
    panel.tableau = &stage;
    panel.thumbnails = ui::gear_icons::load(KORVETH_ASSET_DIR);  // the weapon buttons as players see them
    panel.count = 3;  // until wreck: the show is long enough to catch in the middle
    panel.start({float(w), float(h)});
    for (int i = 0; i < 400 && !(panel.trials[0].landed > 1 && panel.trials[1].landed > 1); ++i) panel.advance(1 / 30.0);
    ASSERT_FALSE(panel.complete()) << "caught mid-show";
    ASSERT_GT(panel.trials[0].landed, 1);
    ASSERT_GT(panel.trials[1].landed, 1);

    engine::RenderTarget target(w, h);
    ASSERT_TRUE(target.ok());
    renderer.environment = stage.env;
    renderer.render_to(target, stage, *stage.eye);
    engine::CanvasGl screen;
    ASSERT_TRUE(screen.begin(w, h, target.framebuffer()));
    panel.paint(screen);
    screen.end();
    const Image image = target.read_pixels();
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/range_mid_show.png", image));

    const float k = panel.ratio;
    auto px = [k](Rect r) { return Rect{r.x * k, r.y * k, r.w * k, r.h * k}; };
    // The top band between the heading and the choices is plain INK.
    EXPECT_LT(distance(image.pixel(int(600 * k), int(165 * k)), ui::INK), 6) << "top band";
    // Each lane shows through its window: the marked lane floor and vehicles, not INK.
    for (int j = 0; j < 2; ++j) {
        const Rect win = px(panel.windows[size_t(j)]);
        const Rect core{win.x + win.w * 0.2f, win.y + win.h * 0.2f, win.w * 0.6f, win.h * 0.6f};
        EXPECT_GT(unlike(image, core, ui::INK), 0.5f) << "lane " << j << " shows";
        EXPECT_LT(nearest(image, core, Color::hex(0x293f54)), 30) << "lane " << j << " floor";
    }
    // The lanes' own accents: the factory lane coral, the upgraded teal-green.
    EXPECT_LT(nearest(image, px(panel.windows[0]), Color::hex(0xff9462)), 60) << "lane 0 edge";
    EXPECT_LT(nearest(image, px(panel.windows[1]), Color::hex(0x4aedcd)), 60) << "lane 1 edge";
    // The cards' edges in their accents.
    const Rect c0 = px(panel.cards[0]), c1 = px(panel.cards[1]);
    EXPECT_LT(nearest(image, {c0.x - 1, c0.y + c0.h / 2 - 4, 4, 8}, ui::CORAL), 40) << "card 0 edge";
    EXPECT_LT(nearest(image, {c1.x - 1, c1.y + c1.h / 2 - 4, 4, 8}, ui::TEAL), 40) << "card 1 edge";
    // Texts where the recording canvas says they stand.
    engine::CanvasRecorder rec;
    panel.paint(rec);
    for (const char* s : {"Полигон", "Повторить"}) {
        const engine::CanvasCommand* t = rec.find_text(s);
        ASSERT_TRUE(t) << s;
        const Color want = std::string(s) == "Повторить" ? ui::INK : ui::PAPER;
        EXPECT_LT(nearest(image, t->device_rect(), want), 40) << s;
    }
}

}  // namespace
