// Draws a HUD-like panel with the GL canvas into off-screen tiles (EGL with Mesa's llvmpipe, no
// window) and checks the pixels. The pictures are left in the build's test-output folder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_tile.h"
#include "engine/canvas/font.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/window.h"

using engine::BoxStyle;
using engine::CanvasGl;
using engine::CanvasTile;
using engine::Color;
using engine::Image;
using engine::Vec2;

namespace {

constexpr float K = 1.5f;  // pixels per design unit
const Color PANEL = engine::rgba_hex(0x234963f5), EDGE = Color::hex(0x6d95ab), INK = Color::hex(0x12141d),
            PAPER = Color::hex(0xfffefa), LIME = Color::hex(0xffce39), GOLD = Color::hex(0xffb349),
            CORAL = Color::hex(0xff7967), SKY = Color::hex(0x64dafe), TEAL = Color::hex(0xacc2ff);

struct Px {
    int r, g, b, a;
};

Px at(const Image& img, float design_x, float design_y) {
    int x = int(design_x * K), y = int(design_y * K);
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}
Px at_px(const Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult looks_like(Px p, Color c, int tol = 6) {
    int want[3] = {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
    int got[3] = {p.r, p.g, p.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(want[i] - got[i]) > tol)
            return ::testing::AssertionFailure() << "pixel (" << p.r << "," << p.g << "," << p.b << "," << p.a
                                                 << ") is not (" << want[0] << "," << want[1] << "," << want[2] << ")";
    return ::testing::AssertionSuccess();
}

std::vector<Vec2> star(Vec2 c, float outer, float inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -1.5707963f + float(i) * 0.6283185f, r = i % 2 ? inner : outer;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

void save(const std::string& name, const Image& img) {
    std::filesystem::create_directories(KORVETH_TEST_OUTPUT_DIR);
    EXPECT_TRUE(engine::image_write::write_png(std::string(KORVETH_TEST_OUTPUT_DIR) + "/" + name, img));
}

class CanvasRender : public ::testing::Test {
protected:
    void SetUp() override {
        gl = engine::GlContext::create_offscreen();
        if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
        font = engine::Font::load_ui(KORVETH_ASSET_DIR);
        ASSERT_TRUE(font);
        canvas = std::make_unique<CanvasGl>();
        canvas->set_font(font);
    }
    void TearDown() override {
        canvas.reset();  // GL objects go while the context is current
        gl.reset();
    }
    std::unique_ptr<engine::GlContext> gl;
    std::shared_ptr<engine::Font> font;
    std::unique_ptr<CanvasGl> canvas;
};

const char* TEXT = "Ёлка №5 · «тест» → …";
const Vec2 TEXT_AT{30, 214};
constexpr float TEXT_SIZE = 22;

void paint_panel(CanvasGl& c, const engine::CanvasImage& checker) {
    c.scale(K, K);
    BoxStyle panel;
    panel.fill = PANEL;
    panel.corner = 15;
    panel.corner_segments = 5;
    panel.border = EDGE;
    panel.border_width = 2;
    panel.shadow = engine::rgba_hex(0x06182c50);
    panel.shadow_offset = {0, 2.8f};
    panel.shadow_size = 4;
    c.box({10, 10, 380, 220}, panel);

    BoxStyle lime;
    lime.fill = LIME;
    lime.corner = 10;
    c.box({30, 30, 80, 40}, lime);

    const Vec2 zigzag[3] = {{140, 40}, {200, 80}, {260, 40}};
    engine::Stroke round;
    round.width = 6;
    c.polyline(zigzag, CORAL, round);
    c.line({30, 100}, {130, 100}, SKY, 6);
    const Vec2 dash[2] = {{150, 100}, {260, 100}};
    c.dashed(dash, TEAL, 3, 10, 6);

    std::vector<Vec2> s = star({320, 70}, 40, 16);
    c.polygon(s, GOLD);
    c.circle({60, 160}, 20, LIME);
    c.arc({130, 160}, 18, 0, 4.5f, SKY, 4);

    c.image(checker, {340, 140, 40, 40});
    c.image(checker, {290, 140, 30, 30}, engine::Rect{2, 0, 2, 2});  // the blue top-right quarter
    c.image(checker, {300, 180, 20, 20}, std::nullopt, Color{0.5f, 1, 1, 1});  // tinted: red halved

    c.text(TEXT, TEXT_AT, TEXT_SIZE, PAPER, 3, INK);
}

}  // namespace

TEST_F(CanvasRender, PanelOfBoxesLinesPolygonsAndOutlinedRussianText) {
    Image checker_px(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            bool red = (x < 2) == (y < 2);
            uint8_t* p = &checker_px.rgba[size_t(y * 4 + x) * 4];
            p[0] = red ? 220 : 30;
            p[1] = 40;
            p[2] = red ? 30 : 220;
            p[3] = 255;
        }
    auto checker = engine::CanvasImage::from_image(checker_px);
    checker->smooth = false;

    CanvasTile tile;
    ASSERT_TRUE(tile.resize(600, 360));
    ASSERT_TRUE(canvas->begin(tile));
    paint_panel(*canvas, *checker);
    canvas->end();
    EXPECT_LE(canvas->draw_calls(), 8u);  // batched by texture, not one call per shape
    Image img = tile.read_pixels(true);
    save("canvas_panel_alpha.png", img);

    // Outside every shape and its shadow: transparent. Inside the panel: its colour and alpha.
    EXPECT_EQ(at(img, 2, 2).a, 0);
    EXPECT_EQ(at(img, 395, 120).a, 0);
    EXPECT_TRUE(looks_like(at(img, 200, 140), PANEL));
    EXPECT_NEAR(at(img, 200, 140).a, 248, 2);  // 0xf5 over the shadow beneath it
    EXPECT_TRUE(looks_like(at(img, 200, 11), EDGE, 10));  // the border, 2 units inside the edge
    EXPECT_TRUE(looks_like(at(img, 70, 50), LIME));
    // The shadow lies below the panel only: under its bottom edge, not above its top edge.
    EXPECT_GT(at(img, 200, 231.5f).a, 0);
    EXPECT_EQ(at(img, 200, 8).a, 0);

    // Concave star: the centre and an arm are filled, the notch between two arms is not.
    EXPECT_TRUE(looks_like(at(img, 320, 70), GOLD));
    EXPECT_TRUE(looks_like(at(img, 320, 70 - 30), GOLD));  // up the top arm
    float notch = -1.5707963f + 0.6283185f;                // towards the first inner corner
    EXPECT_TRUE(looks_like(at(img, 320 + 30 * std::cos(notch), 70 + 30 * std::sin(notch)), PANEL));

    // The round-joined zigzag covers its corner; the straight line has a 9-pixel profile with
    // half-covered rims.
    EXPECT_TRUE(looks_like(at(img, 200, 79), CORAL));
    EXPECT_TRUE(looks_like(at_px(img, 120, 150), SKY));
    EXPECT_TRUE(looks_like(at_px(img, 120, 146), SKY));
    EXPECT_TRUE(looks_like(at_px(img, 120, 144), PANEL));
    EXPECT_FALSE(looks_like(at_px(img, 120, 145), SKY, 20));
    EXPECT_FALSE(looks_like(at_px(img, 120, 145), PANEL, 20));
    // Dashes: ink on a dash, panel in a gap.
    EXPECT_TRUE(looks_like(at(img, 155, 100), TEAL));
    EXPECT_TRUE(looks_like(at(img, 163, 100), PANEL));

    // The circle's edge along its middle row: antialiased, neither hard nor missing nor smeared.
    {
        const int y = int(160 * K);
        int blended = 0, inside = 0;
        for (int x = int(35 * K); x < int(85 * K); ++x) {
            Px p = at_px(img, x, y);
            float t = float(p.r - 0x23) / float(0xff - 0x23);  // 0 panel .. 1 lime, by red
            if (t > 0.92f) ++inside;
            else if (t > 0.08f) ++blended;
        }
        EXPECT_GE(blended, 1);
        EXPECT_LE(blended, 4);
        EXPECT_NEAR(inside, 40 * K, 2);
    }
    // The arc from angle 0 round to 4.5 rad: drawn at angle 1.5, absent at 5.5.
    EXPECT_TRUE(looks_like(at(img, 130 + 18 * std::cos(1.5f), 160 + 18 * std::sin(1.5f)), SKY, 12));
    EXPECT_TRUE(looks_like(at(img, 130 + 18 * std::cos(5.5f), 160 + 18 * std::sin(5.5f)), PANEL));

    // Textured quads: the checker's quarters in place, and a sub-rectangle.
    EXPECT_TRUE(looks_like(at(img, 345, 145), Color{220 / 255.f, 40 / 255.f, 30 / 255.f, 1}));
    EXPECT_TRUE(looks_like(at(img, 375, 145), Color{30 / 255.f, 40 / 255.f, 220 / 255.f, 1}));
    EXPECT_TRUE(looks_like(at(img, 375, 175), Color{220 / 255.f, 40 / 255.f, 30 / 255.f, 1}));
    EXPECT_TRUE(looks_like(at(img, 305, 155), Color{30 / 255.f, 40 / 255.f, 220 / 255.f, 1}));
    EXPECT_TRUE(looks_like(at(img, 304, 184), Color{110 / 255.f, 40 / 255.f, 30 / 255.f, 1}));
    EXPECT_TRUE(looks_like(at(img, 316, 184), Color{15 / 255.f, 40 / 255.f, 220 / 255.f, 1}));

    // The text: paper-coloured glyphs inside an ink outline, across the measured width.
    const float w = font->measure(TEXT, TEXT_SIZE);
    int paper = 0, ink = 0, left = 1 << 20, right = -1;
    for (int y = int((TEXT_AT.y - font->ascent(TEXT_SIZE) - 4) * K); y < int((TEXT_AT.y + font->descent(TEXT_SIZE) + 4) * K); ++y)
        for (int x = int((TEXT_AT.x - 5) * K); x < int((TEXT_AT.x + w + 5) * K); ++x) {
            Px p = at_px(img, x, y);
            if (looks_like(p, PAPER, 12)) {
                ++paper;
                left = std::min(left, x);
                right = std::max(right, x);
            } else if (looks_like(p, INK, 12)) {
                ++ink;
            }
        }
    EXPECT_GT(paper, 400);
    EXPECT_GT(ink, paper / 2);  // a 3-unit outline all round
    // The ink of the first and last glyphs lies within a few pixels of the measured run.
    EXPECT_NEAR(float(left), TEXT_AT.x * K, 4 * K);
    EXPECT_NEAR(float(right), (TEXT_AT.x + w) * K, 6 * K);
    // No paper outside its outline: the pixels just past the run are ink or panel.
    EXPECT_FALSE(looks_like(at(img, TEXT_AT.x + w + 2.5f, TEXT_AT.y - 6), PAPER, 40));

    // For a person: the panel over an opaque backdrop.
    CanvasTile shown;
    ASSERT_TRUE(shown.resize(600, 360));
    ASSERT_TRUE(canvas->begin(shown));
    BoxStyle back;
    back.fill = Color::hex(0x3a3f4a);
    canvas->box({0, 0, 600, 360}, back);
    canvas->image(tile.image(), {0, 0, 600, 360});
    canvas->end();
    Image composite = shown.read_pixels(true);
    save("canvas_panel.png", composite);
    // The blit keeps the picture the right way up.
    EXPECT_TRUE(looks_like(at(composite, 70, 50), LIME));
    EXPECT_TRUE(looks_like(at(composite, 2, 2), Color::hex(0x3a3f4a)));
}

TEST_F(CanvasRender, TransparentTileBlitsWithoutDarkFringes) {
    CanvasTile dot;
    ASSERT_TRUE(dot.resize(64, 64));
    ASSERT_TRUE(canvas->begin(dot));
    canvas->circle({32, 32}, 20.3f, Color{1, 1, 1, 1});
    BoxStyle mark;
    mark.fill = Color{1, 0, 0, 1};
    canvas->box({0, 0, 6, 6}, mark);  // top-left, to see which way up the blit lands
    canvas->end();

    CanvasTile back;
    ASSERT_TRUE(back.resize(64, 64));
    ASSERT_TRUE(canvas->begin(back));
    BoxStyle grey;
    grey.fill = Color{0.5f, 0.5f, 0.5f, 1};
    canvas->box({0, 0, 64, 64}, grey);
    canvas->image(dot.image(), {0, 0, 64, 64});
    canvas->end();
    Image img = back.read_pixels();
    save("canvas_tile_blit.png", img);

    int edge = 0;
    for (int y = 8; y < 64; ++y)
        for (int x = 8; x < 64; ++x) {
            Px p = at_px(img, x, y);
            // White over grey never darkens it: a straight-alpha blit would leave a dark ring.
            EXPECT_GE(p.r, 126) << x << "," << y;
            EXPECT_EQ(p.a, 255);
            if (p.r > 135 && p.r < 245) ++edge;
        }
    EXPECT_GT(edge, 40);    // the rim is antialiased all round
    EXPECT_LT(edge, 400);   // and only the rim
    EXPECT_TRUE(looks_like(at_px(img, 2, 2), Color{1, 0, 0, 1}));
    EXPECT_TRUE(looks_like(at_px(img, 61, 61), Color{0.5f, 0.5f, 0.5f, 1}, 2));
}

TEST_F(CanvasRender, TilePaintedMidFrameByAnotherCanvasLeavesBothIntact) {
    CanvasTile screen, tile;
    ASSERT_TRUE(screen.resize(40, 20));
    ASSERT_TRUE(tile.resize(10, 10));
    BoxStyle red, blue;
    red.fill = Color{1, 0, 0, 1};
    blue.fill = Color{0, 0, 1, 1};
    ASSERT_TRUE(canvas->begin(screen));
    canvas->box({0, 0, 20, 20}, red);  // still batched when the tile is painted
    CanvasGl other;
    ASSERT_TRUE(other.begin(tile));
    other.box({0, 0, 10, 10}, blue);
    other.end();
    canvas->image(tile.image(), {20, 0, 20, 20});
    canvas->end();
    Image s = screen.read_pixels(), t = tile.read_pixels();
    EXPECT_TRUE(looks_like(at_px(s, 5, 10), Color{1, 0, 0, 1}));
    EXPECT_TRUE(looks_like(at_px(s, 30, 10), Color{0, 0, 1, 1}));
    EXPECT_TRUE(looks_like(at_px(t, 5, 5), Color{0, 0, 1, 1}));
    EXPECT_EQ(t.width, 10);
}

// The window's own framebuffer: only where a display is (xvfb-run gives one); skipped elsewhere.
TEST(CanvasWindow, DrawsIntoTheWindowTheRightWayUp) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    std::unique_ptr<engine::Window> window = engine::Window::open("canvas", 64, 48);
    if (!window) GTEST_SKIP() << "no window with GL ES 3.0 here";
    {
        CanvasGl canvas;
        ASSERT_TRUE(canvas.begin(window->width(), window->height()));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        BoxStyle red;
        red.fill = Color{1, 0, 0, 1};
        canvas.box({0, 0, 16, 12}, red);  // the top-left corner
        canvas.end();
        std::vector<uint8_t> px(size_t(window->width()) * size_t(window->height()) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, window->width(), window->height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        auto red_at = [&](int x, int y_from_top) {
            const uint8_t* p = &px[(size_t(window->height() - 1 - y_from_top) * size_t(window->width()) + size_t(x)) * 4];
            return p[0] > 200 && p[1] < 50;
        };
        EXPECT_TRUE(red_at(4, 4));
        EXPECT_FALSE(red_at(4, window->height() - 4));
        EXPECT_FALSE(red_at(window->width() - 4, 4));
        window->swap();
    }
}
