// The account form drawn by the GL canvas into an off-screen target: the backdrop dims the frame,
// the panel, its texts and the submit button stand where the recording canvas says. The pictures
// stay in the build's test-output folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/gl_test_context.h"
#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "ui/android_account.h"

namespace {

// Sums the absolute differences of red, green and blue in 8-bit steps, so the result runs from 0
// to 765 for channels within 0..1. Alpha is ignored. Channels off by 0.1, 0.05 and 0 give 38.25,
// just under the limit of 40 used below.
float distance(engine::Color a, engine::Color b) {
    return 255.0f * (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b));
}

TEST(AndroidAccountRender, TheFormOverTheFrameInBothShapes) {
    if (!test_gl_context()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const auto font = engine::Font::load_ui(KORVETH_ASSET_DIR);
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);

    struct Case {
        int w, h;
        double keyboard;
        const char* mail;
        bool occupied;
    };
    // Both orientations run with the keyboard closed (0) and open. Size and suffixes give each
    // case its own file name, so no picture overwrites another.
    for (const Case& c : {Case{1280, 720, 0, "", false}, Case{1280, 720, 330, "", false},
                          Case{720, 1440, 640, "", false}, Case{720, 1440, 0, "me@example.ru", true}}) {
        // The callback holds this local by reference, so it is declared before the form and
        // outlives it.
        double keyboard = c.keyboard;
        ui::AndroidAccount::Platform p;
        p.keyboard_height = [&keyboard] { return keyboard; };
        ui::AndroidAccount form(p);
        form.set_font(font);
        form.set_window_size(c.w, c.h);
        form.present(c.mail, c.occupied);
        // The occupied case gets its address through present() and is drawn without any typing.
        if (!c.occupied) {
            form.focus(0);
            form.type_text("me@example.ru");
            if (c.keyboard == 0) {
                form.focus(1);
                form.type_text("secret");
                form.press("submit");  // pending: the warning line and the disabled buttons
            } else {
                form.focus(1);
            }
        }
        form.frame();

        engine::RenderTarget target(c.w, c.h);
        ASSERT_TRUE(target.ok());
        engine::CanvasGl screen;
        screen.set_font(font);
        // Drawing goes to the target's own framebuffer, which is read back only after end().
        ASSERT_TRUE(screen.begin(c.w, c.h, target.framebuffer()));
        // A bright frame under the form, so that the backdrop's dimming shows.
        engine::BoxStyle white;
        white.fill = ui::PAPER;
        screen.box({0, 0, float(c.w), float(c.h)}, white);
        form.draw(screen, c.w, c.h);
        screen.end();
        const engine::Image image = target.read_pixels();
        const std::string name = "android_account_" + std::to_string(c.w) + "x" + std::to_string(c.h) +
                                 (c.keyboard > 0 ? "_keyboard" : "") + (c.occupied ? "_occupied" : "") + ".png";
        EXPECT_TRUE(engine::image_write::write_png(dir + "/" + name, image));

        // One pixel in from two edges of the image. The three channels together must stay below
        // 0.9 of a possible 3, a mean under 0.3.
        const engine::Color corner = image.pixel(1, c.h - 2);
        EXPECT_LT(corner.r + corner.g + corner.b, 0.9f) << name << ": the backdrop dims the frame";
        const float k = form.ratio;
        const engine::Rect& s = form.submit.rect;
        // The button's rect is relative to the panel's scrolled content: add the panel's origin
        // and the inset of 14, take off the scroll vertically, then scale by the ratio to get
        // pixels. The point lies 8 units inside the button's left edge, at half its height. With
        // panel.x 100, s.x 20 and ratio 2, sx is (100 + 14 + 20 + 8) * 2 = 284.
        const float sx = (form.panel.x + 14 + s.x + 8) * k, sy = (form.panel.y + 14 + s.y - form.scroll + s.h / 2) * k;
        const engine::Color face = image.pixel(int(sx), int(sy));
        if (form.submit.enabled) EXPECT_LT(distance(face, ui::LIME), 40) << name << ": the submit button";
        // The same form state is drawn again, with the same font, into a recorder, which gives
        // each text's rectangle to hold against the window's edges.
        engine::CanvasRecorder rec;
        rec.set_font(font);
        form.draw(rec, c.w, c.h);
        for (const auto& cmd : rec.commands) {
            if (cmd.kind != engine::CanvasCommand::Kind::Text) continue;
            const engine::Rect r = cmd.device_rect();
            EXPECT_GE(r.x, 0) << name << " " << cmd.text;
            EXPECT_LE(r.x + r.w, float(c.w)) << name << " " << cmd.text;
            EXPECT_LE(r.y + r.h, float(c.h)) << name << " " << cmd.text;
        }
    }
}

}  // namespace
