#include "engine/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/canvas_recorder.h"
#include "engine/font_atlas.h"

using engine::Font;

namespace {

std::string font_path() { return std::string(KORVETH_ASSET_DIR) + "/" + Font::UI_FONT; }

// The few TrueType tables the checks need, read here independently of stb_truetype.
struct RawMetrics {
    int units_per_em = 0, ascender = 0, descender = 0;
    std::vector<int> advances;  // per glyph
};

RawMetrics read_raw(const std::vector<uint8_t>& d) {
    auto u16 = [&](size_t at) { return int(d.at(at) << 8 | d.at(at + 1)); };
    auto s16 = [&](size_t at) { return int(int16_t(uint16_t(u16(at)))); };
    auto u32 = [&](size_t at) { return size_t(u16(at)) << 16 | size_t(u16(at + 2)); };
    std::map<std::string, size_t> tables;
    for (int i = 0, n = u16(4); i < n; ++i) {
        size_t rec = 12 + 16 * size_t(i);
        tables[std::string(reinterpret_cast<const char*>(&d[rec]), 4)] = u32(rec + 8);
    }
    RawMetrics m;
    m.units_per_em = u16(tables.at("head") + 18);
    size_t hhea = tables.at("hhea");
    m.ascender = s16(hhea + 4);
    m.descender = s16(hhea + 6);
    int long_metrics = u16(hhea + 34), glyphs = u16(tables.at("maxp") + 4);
    for (int g = 0; g < glyphs; ++g)
        m.advances.push_back(u16(tables.at("hmtx") + 4 * size_t(std::min(g, long_metrics - 1))));
    return m;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(font_path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << "the build copies the font to " << font_path();
        font = Font::from_bytes(bytes);
        ASSERT_TRUE(font);
        raw = read_raw(bytes);
    }
    std::vector<uint8_t> bytes;
    std::shared_ptr<Font> font;
    RawMetrics raw;
};

}  // namespace

TEST_F(FontTest, CoversCyrillicAndTheScreensPunctuation) {
    std::u32string needed = U"·×—«»→…−№‹›ёЁ";
    for (char32_t c = 0x410; c <= 0x44F; ++c) needed += c;
    for (char32_t c = 0x20; c < 0x7F; ++c) needed += c;
    for (char32_t c : needed)
        if (c != ' ') EXPECT_TRUE(font->has_glyph(c)) << std::hex << uint32_t(c);
    EXPECT_FALSE(font->has_glyph(0x4E00));  // no CJK in this font: the missing-glyph box
}

TEST_F(FontTest, WidthsAreTheFontsOwnAdvances) {
    ASSERT_GT(raw.units_per_em, 0);
    // Single glyphs: exactly the advance from the font's metrics table, at any size.
    for (const char* s : {"Ж", "ё", "№", "−", "W", "1", " ", "»"}) {
        int g = font->glyph_index(engine::decode_utf8(s)[0]);
        for (float size : {12.0f, 37.0f, 57.0f})
            EXPECT_NEAR(font->measure(s, size), float(raw.advances.at(size_t(g))) * size / float(raw.units_per_em), 1e-4f)
                << s << " at " << size;
    }
    // A run: its advances plus the font's pair kerning; twice the size is twice the width.
    const std::string text = "Тайная Гонка AVATAR · 12 345 ₽";
    std::vector<char32_t> cps = engine::decode_utf8(text);
    double expect = 0;
    bool kerned = false;
    for (size_t i = 0; i < cps.size(); ++i) {
        int g = font->glyph_index(cps[i]);
        expect += double(raw.advances.at(size_t(g))) * 20.0 / raw.units_per_em;
        if (i + 1 < cps.size()) {
            float k = font->kerning(g, font->glyph_index(cps[i + 1]), 20.0f);
            kerned |= k != 0.0f;
            expect += k;
        }
    }
    EXPECT_TRUE(kerned);  // "AV", "Та" and the like are kerned in this font
    EXPECT_NEAR(font->measure(text, 20.0f), expect, 1e-3);
    EXPECT_NEAR(font->measure(text, 40.0f), 2 * font->measure(text, 20.0f), 1e-3);
    // The layout's last pen position plus the last advance is the measured width.
    auto placed = font->layout(text, 20.0f);
    ASSERT_EQ(placed.size(), cps.size());
    EXPECT_NEAR(placed.back().x + font->advance(placed.back().glyph, 20.0f), font->measure(text, 20.0f), 1e-3);
    EXPECT_EQ(font->measure("", 20.0f), 0.0f);

    EXPECT_NEAR(font->ascent(100), 100.0f * float(raw.ascender) / float(raw.units_per_em), 1e-3f);
    EXPECT_NEAR(font->descent(100), -100.0f * float(raw.descender) / float(raw.units_per_em), 1e-3f);
    EXPECT_GT(font->descent(100), 0.0f);
}

TEST_F(FontTest, OutlineGrowsTheGlyphAllRound) {
    int g = font->glyph_index(U'Ж');
    Font::Bitmap fill = font->rasterise(g, 40.0f), ring = font->rasterise(g, 40.0f, 3.0f);
    ASSERT_GT(fill.width, 0);
    const int pad = (ring.width - fill.width) / 2;
    EXPECT_EQ(pad, 4);  // ceil(3) + 1 spare pixel
    EXPECT_EQ(ring.left, fill.left - pad);
    EXPECT_EQ(ring.top, fill.top - pad);
    // The outline covers every pixel the glyph covers, and reaches 3 pixels beyond.
    int beyond = 0;
    for (int y = 0; y < ring.height; ++y)
        for (int x = 0; x < ring.width; ++x) {
            int fx = x - pad, fy = y - pad;
            int f = fx >= 0 && fy >= 0 && fx < fill.width && fy < fill.height ? fill.alpha[size_t(fy * fill.width + fx)] : 0;
            int o = ring.alpha[size_t(y * ring.width + x)];
            EXPECT_GE(o, f);
            if (o == 255 && f == 0) ++beyond;
        }
    EXPECT_GT(beyond, 100);
    EXPECT_EQ(font->rasterise(font->glyph_index(' '), 40.0f).width, 0);
    EXPECT_TRUE(font->rasterise(g, 0.0f).alpha.empty());
}

TEST_F(FontTest, AtlasRefusesWhenFullAndStartsAgainAfterClear) {
    engine::FontAtlas atlas(64);
    int g = font->glyph_index(U'Ш');
    const engine::FontAtlas::Entry* first = atlas.get(*font, g, 20.0f, 0.0f);
    ASSERT_TRUE(first);
    EXPECT_EQ(atlas.get(*font, g, 20.1f, 0.0f), first);  // the same quarter pixel
    EXPECT_NE(atlas.get(*font, g, 20.0f, 2.0f), first);  // outlined: another entry
    EXPECT_TRUE(atlas.dirty());
    int added = 0;
    while (atlas.get(*font, g, 10.0f + float(added), 0.0f) && added < 100) ++added;
    EXPECT_LT(added, 100);
    uint32_t gen = atlas.generation();
    atlas.clear();
    EXPECT_EQ(atlas.generation(), gen + 1);
    EXPECT_TRUE(atlas.get(*font, g, 20.0f, 0.0f));
    EXPECT_FALSE(atlas.get(*font, g, 0.0f, 0.0f));
    EXPECT_FALSE(atlas.get(*font, g, 200.0f, 0.0f));  // larger than the whole atlas
}

TEST(FontLoad, RefusesWhatIsNotAFont) {
    EXPECT_EQ(Font::from_bytes({}), nullptr);
    EXPECT_EQ(Font::from_bytes(std::vector<uint8_t>(100, 0x41)), nullptr);
    EXPECT_EQ(Font::load("/nonexistent/font.ttf"), nullptr);
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"Ёж №1", U"Ёж №1"},
        {"\xD0", U"\uFFFD"},                  // cut short
        {"\xD0\x41", U"\uFFFDA"},             // a continuation missing
        {"\xC0\xAF", U"\uFFFD"},              // overlong
        {"\xED\xA0\x80", U"\uFFFD"},          // a surrogate
        {"\xFF" "a", U"\uFFFDa"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got = engine::decode_utf8(c.in);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.out);
    }
}

TEST_F(FontTest, RecordingCanvasKeepsTextsColoursAndRectangles) {
    engine::CanvasRecorder rec;
    rec.set_font(font);
    rec.scale(2, 2);
    rec.save();
    rec.translate(10, 20);
    engine::BoxStyle style;
    style.fill = engine::rgba_hex(0x234963f5);
    style.corner = 15;
    rec.box({0, 0, 100, 40}, style);
    rec.text("Выйти", {5, 30}, 26, engine::Color::hex(0x12141d), 2);
    rec.restore();
    rec.restore();  // unmatched: ignored
    const engine::Vec2 tri[3] = {{0, 0}, {10, 0}, {5, 8}};
    rec.polygon(tri, engine::Color::hex(0xff7967));

    ASSERT_EQ(rec.commands.size(), 3u);
    EXPECT_EQ(rec.count(engine::CanvasCommand::Kind::Box), 1u);
    const engine::CanvasCommand& box = rec.commands[0];
    EXPECT_EQ(box.rect, (engine::Rect{0, 0, 100, 40}));
    EXPECT_EQ(box.device_rect(), (engine::Rect{20, 40, 200, 80}));
    EXPECT_FLOAT_EQ(box.colour.a, 0xf5 / 255.0f);
    const engine::CanvasCommand* t = rec.find_text("Выйти");
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->rect.w, font->measure("Выйти", 26));
    EXPECT_FLOAT_EQ(t->rect.y, 30 - font->ascent(26));
    EXPECT_FLOAT_EQ(t->outline, 2);
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"Выйти"});
    EXPECT_EQ(rec.commands[2].transform, engine::Affine2::scaling(2, 2));
    EXPECT_EQ(rec.commands[2].rect, (engine::Rect{0, 0, 10, 8}));
    EXPECT_EQ(rec.find_text("Остаться"), nullptr);
    EXPECT_EQ(engine::parse_hex_colour("#ffce39"), engine::Color::hex(0xffce39));
    EXPECT_EQ(engine::parse_hex_colour("eaf7ffcf"), engine::rgba_hex(0xeaf7ffcf));
    EXPECT_FALSE(engine::parse_hex_colour("ffce3"));
    EXPECT_FALSE(engine::parse_hex_colour("gggggg"));
}
