// The drawing base: text fitting and its measuring, the width cache's bound, soft dots against
// true circles, box styles, and icons leaving the plain scale behind them.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_recorder.h"
#include "hud_fixture.h"
#include "ui/paint.h"

namespace {

using engine::CanvasCommand;

struct Painter : ui::Paint {
    // Points the base at the canvas before _reset_draw() runs. The font goes along as it is at
    // that moment, so set_font() has to come earlier when text matters.
    void begin(engine::Canvas& c) {
        _canvas = &c;
        c.set_font(font());
        _reset_draw();
    }
};

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        p.set_font(hud_fixture::ui_font());
        // A fatal failure in SetUp skips the test body, so no width is checked without a font.
        ASSERT_TRUE(p.font());
        p.ratio = 1.5f;
        p.begin(rec);
    }
    Painter p;
    engine::CanvasRecorder rec;
};

TEST_F(PaintTest, TextIsFittedAndMeasuredOnlyWhenItMustBe) {
    p._text("Держись на трассе", {10, 20}, 20);
    EXPECT_EQ(p.measure_calls(), 0u) << "a left-aligned text without a width limit is never measured";
    const float w = p._measure_text("Держись на трассе", 20);
    // Guarantees that the limit of 100 below really forces a shrink.
    ASSERT_GT(w, 100);
    const size_t calls = p.measure_calls();
    p._text("Держись на трассе", {10, 20}, 20, ui::PAPER, 100);
    // The size scales by limit over width and is rounded down: a width of 160 would give 12.5,
    // drawn at 12.
    EXPECT_EQ(rec.commands.back().size, std::floor(20 * 100 / w));
    EXPECT_EQ(p.measure_calls(), calls) << "a shrunk left-aligned text is not measured again";
    EXPECT_FLOAT_EQ(rec.commands.back().rect.x, 10);
    // Here the formula gives 20 × 0.5 / w, which is under 0.1 and rounds down to 0, so the lower
    // bound has to step in.
    p._text("Держись на трассе", {10, 20}, 20, ui::PAPER, 0.5f);
    EXPECT_EQ(rec.commands.back().size, 1) << "never below size 1";
    // Centred: measured again at the new size, and placed on its middle.
    p._center("Газ", {200, 50}, 18);
    const auto& c = rec.commands.back();
    EXPECT_NEAR(c.rect.x + c.rect.w / 2, 200, 0.01);
    // The 97th distinct text at one size empties that size's cache first.
    for (int i = 0; i < 96; ++i) p._measure_text("t" + std::to_string(i), 13);
    EXPECT_EQ(p.measure_cache_size(13), 96u);
    p._measure_text("one more", 13);
    EXPECT_EQ(p.measure_cache_size(13), 1u);
}

TEST_F(PaintTest, DotsBoxesAndIcons) {
    p._disk({50, 50}, 12, ui::LIME);
    EXPECT_EQ(rec.commands.back().kind, CanvasCommand::Kind::Image);
    // Works out as 12.25 × 12 / 10.5 = 14, so a dot of diameter 24 is drawn 28 wide. The extra
    // covers the image's transparent margin.
    const float half = (12 + 0.25f) * 12 / 10.5f;
    EXPECT_NEAR(rec.commands.back().rect.w, 2 * half, 1e-4);
    // Just past radius 12 the soft image gives way to a true circle.
    p._disk({50, 50}, 12.5f, ui::LIME);
    EXPECT_EQ(rec.commands.back().kind, CanvasCommand::Kind::Circle);
    // The soft dot: opaque inside, its half-transparent edge at the rim.
    const auto& dot = ui::Paint::_dot();
    ASSERT_EQ(dot.width(), 24);
    // Four bytes per pixel with alpha last: this reads row 11, column 11, near the middle. Index 3
    // below is the alpha of the top left corner.
    EXPECT_EQ(dot.pixels()[(11 * 24 + 11) * 4 + 3], 255);
    EXPECT_EQ(dot.pixels()[3], 0);

    p._box({0, 0, 100, 40}, ui::PANEL);
    // Copied, not referenced, because later drawing grows the command list and could move its
    // elements.
    const engine::BoxStyle plain = rec.commands.back().box;
    EXPECT_EQ(plain.border_width, 0) << "a transparent stroke draws no border";
    EXPECT_EQ(plain.shadow_size, 0) << "depth 0, no shadow";
    EXPECT_EQ(plain.corner_segments, 5);
    p._box({0, 0, 100, 40}, ui::PANEL, 24, ui::EDGE, 4);
    const engine::BoxStyle full = rec.commands.back().box;
    EXPECT_EQ(full.border_width, 2);
    EXPECT_EQ(full.border, ui::EDGE);
    // At depth 4 the shadow drops by 0.7 of the depth.
    EXPECT_FLOAT_EQ(full.shadow_offset.y, 2.8f);
    EXPECT_EQ(full.shadow_size, 4);
    EXPECT_EQ(full.corner_segments, 8);
    // Differs from the first box only in its rectangle, which is not part of the look, so that
    // box's style is reused.
    p._box({5, 5, 10, 10}, ui::PANEL);
    EXPECT_EQ(p.style_count(), 2u) << "one style per look";

    const engine::Affine2 plain_scale = engine::Affine2::scaling(1.5f, 1.5f);
    for (std::string_view key : ui::Paint::ICONS) {
        const size_t before = rec.commands.size();
        p._icon(key, {100, 100}, 24);
        EXPECT_GT(rec.commands.size(), before) << key;
        EXPECT_NEAR(rec.commands.back().transform.scale_factor(), 1.5f, 1e-5) << key << ": diameter × ratio ÷ 24";
        // An icon draws under its own transform and must put the plain one back, or whatever is
        // drawn next would be shifted and scaled.
        EXPECT_EQ(p.canvas()->transform(), plain_scale) << key;
    }
    const size_t before = rec.commands.size();
    // An unknown key draws nothing and leaves the transform alone.
    p._icon("no_such_icon", {100, 100}, 24);
    EXPECT_EQ(rec.commands.size(), before);
    EXPECT_EQ(p.canvas()->transform(), plain_scale);
}

TEST(Paint, GlyphOversamplingFollowsTheTouchLayout) {
    Painter p;
    engine::CanvasRecorder rec;
    p.begin(rec);
    // Oversampling becomes 1 only when the flag is true and the size is small. The two later calls
    // each break one condition and must bring it back to 0, so the setting cannot stick.
    p._fit_text(true, 900);
    EXPECT_EQ(rec.oversampling(), 1.0f);
    p._fit_text(true, 1280);
    EXPECT_EQ(rec.oversampling(), 0.0f);
    p._fit_text(false, 900);
    EXPECT_EQ(rec.oversampling(), 0.0f);
}

}  // namespace
