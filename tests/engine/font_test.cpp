/*
 * Checks the font code against the font file itself: glyph coverage, widths, kerning, outlines,
 * the fallback font and the atlas, and also UTF-8 decoding and the recording canvas. The FontTest
 * fixture loads the main font, attaches the fallback and parses the same bytes a second time with
 * read_raw, so expected widths do not come from the code under test. Glyph numbers tie the parts
 * together: numbers from FALLBACK_GLYPHS upwards belong to the fallback font, lower ones to the
 * main font. One test also scans the program's sources for string literals and demands a glyph for
 * every character in the non-ASCII ones.
 */
#include "engine/canvas/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font_atlas.h"

using engine::Font;

namespace {

std::string font_path() { return std::string(KORVETH_ASSET_DIR) + "/" + Font::UI_FONT; }

// The few TrueType tables the checks need, read here independently of stb_truetype.
struct RawMetrics {
    int units_per_em = 0, ascender = 0, descender = 0;
    std::vector<int> advances;  // per glyph
};

RawMetrics read_raw(const std::vector<uint8_t>& d) {
    // TrueType numbers are big-endian: the bytes 03 E8 give 1000. The checked at() throws when an
    // offset lies past the end of the file.
    auto u16 = [&](size_t at) { return int(d.at(at) << 8 | d.at(at + 1)); };
    // Going through int16_t brings back the sign: 0xFF00 becomes -256. The descender needs this,
    // as it is normally negative.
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
    // Only the first long_metrics glyphs have a 4-byte record of their own in hmtx; later ones
    // share the last advance. With 3 records, glyph 5 reads record 2.
    for (int g = 0; g < glyphs; ++g)
        m.advances.push_back(u16(tables.at("hmtx") + 4 * size_t(std::min(g, long_metrics - 1))));
    return m;
}

class FontTest : public ::testing::Test {
protected:
    // Runs before each FontTest test, and a failed ASSERT here keeps the test body from running,
    // so the tests can use the fonts without checking for null. The bytes are kept because
    // read_raw needs them, and so does a test that builds the main font without its fallback.
    void SetUp() override {
        std::ifstream in(font_path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << "the build copies the font to " << font_path();
        font = Font::from_bytes(bytes);
        ASSERT_TRUE(font);
        fallback = Font::load(std::string(KORVETH_ASSET_DIR) + "/" + Font::FALLBACK_FONT);
        ASSERT_TRUE(fallback) << "the build copies the fallback font beside it";
        font->set_fallback(fallback);
        raw = read_raw(bytes);
    }
    std::shared_ptr<Font> fallback;
    std::vector<uint8_t> bytes;
    std::shared_ptr<Font> font;
    RawMetrics raw;
};

}  // namespace

TEST_F(FontTest, CoversCyrillicAndTheScreensPunctuation) {
    // The letters ё and Ё are listed by hand because they lie outside the range U+0410 to U+044F
    // added below. The arrow is found through the fallback, so has_glyph answers for both fonts
    // together.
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
        // The glyph number also indexes raw.advances, which covers the main font alone. A
        // character that came from the fallback would have a number meant for another table.
        int g = font->glyph_index(engine::decode_utf8(s)[0]);
        // Advances are in font units: 600 units in a font of 1000 per em, at size 12, make 600 *
        // 12 / 1000 = 7.2 pixels.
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
        // A run of n characters has n - 1 pairs, so the last character adds its advance but no
        // kerning.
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
    // The file stores the descender as a negative number, while descent is a positive distance
    // below the baseline, hence the minus sign.
    EXPECT_NEAR(font->descent(100), -100.0f * float(raw.descender) / float(raw.units_per_em), 1e-3f);
    EXPECT_GT(font->descent(100), 0.0f);
}

TEST_F(FontTest, OutlineGrowsTheGlyphAllRound) {
    int g = font->glyph_index(U'Ж');
    Font::Bitmap fill = font->rasterise(g, 40.0f), ring = font->rasterise(g, 40.0f, 3.0f);
    ASSERT_GT(fill.width, 0);
    // The margin is the same on both sides, so half the difference in width is the offset between
    // the two bitmaps. At 4 pixels, pixel (4, 4) of the ring lies over pixel (0, 0) of the fill.
    const int pad = (ring.width - fill.width) / 2;
    EXPECT_EQ(pad, 4);  // ceil(3) + 1 spare pixel
    EXPECT_EQ(ring.left, fill.left - pad);
    EXPECT_EQ(ring.top, fill.top - pad);
    // The outline covers every pixel the glyph covers, and reaches 3 pixels beyond.
    int beyond = 0;
    for (int y = 0; y < ring.height; ++y)
        for (int x = 0; x < ring.width; ++x) {
            int fx = x - pad, fy = y - pad;
            // Positions outside the smaller fill bitmap count as empty, so the margin of the ring
            // can be compared in the same loop.
            int f = fx >= 0 && fy >= 0 && fx < fill.width && fy < fill.height ? fill.alpha[size_t(fy * fill.width + fx)] : 0;
            int o = ring.alpha[size_t(y * ring.width + x)];
            EXPECT_GE(o, f);
            if (o == 255 && f == 0) ++beyond;
        }
    EXPECT_GT(beyond, 100);
    // A space has an advance but no outline, so an empty bitmap is a normal result and not an
    // error.
    EXPECT_EQ(font->rasterise(font->glyph_index(' '), 40.0f).width, 0);
    EXPECT_TRUE(font->rasterise(g, 0.0f).alpha.empty());
}

TEST_F(FontTest, AtlasRefusesWhenFullAndStartsAgainAfterClear) {
    // A tiny sheet, so that a few sizes of one letter are enough to fill it.
    engine::FontAtlas atlas(64);
    int g = font->glyph_index(U'Ш');
    const engine::FontAtlas::Entry* first = atlas.get(*font, g, 20.0f, 0.0f);
    ASSERT_TRUE(first);
    EXPECT_EQ(atlas.get(*font, g, 20.1f, 0.0f), first);  // the same quarter pixel
    EXPECT_NE(atlas.get(*font, g, 20.0f, 2.0f), first);  // outlined: another entry
    EXPECT_TRUE(atlas.dirty());
    // Sizes 10, 11, 12 and so on each ask for another entry, until get returns null. The limit of
    // 100 ends the loop if no refusal ever comes, and the check after it then fails.
    int added = 0;
    while (atlas.get(*font, g, 10.0f + float(added), 0.0f) && added < 100) ++added;
    EXPECT_LT(added, 100);
    // The generation goes up by exactly one for a clear. The old entry pointers are not used again
    // after this point.
    uint32_t gen = atlas.generation();
    atlas.clear();
    EXPECT_EQ(atlas.generation(), gen + 1);
    EXPECT_TRUE(atlas.get(*font, g, 20.0f, 0.0f));
    EXPECT_FALSE(atlas.get(*font, g, 0.0f, 0.0f));
    EXPECT_FALSE(atlas.get(*font, g, 200.0f, 0.0f));  // larger than the whole atlas
}

TEST(FontLoad, RefusesWhatIsNotAFont) {
    EXPECT_EQ(Font::from_bytes({}), nullptr);
    // Unlike the empty input above, this has enough bytes to look at but no valid font header.
    EXPECT_EQ(Font::from_bytes(std::vector<uint8_t>(100, 0x41)), nullptr);
    EXPECT_EQ(Font::load("/nonexistent/font.ttf"), nullptr);
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
    // One bad sequence gives one replacement character, however many bytes it has: the three bytes
    // of the surrogate become a single U+FFFD. A byte that is valid by itself is not swallowed, so
    // D0 41 keeps its A. The literal "\xFF" "a" is split because a hex escape would otherwise take
    // the a as another digit.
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
    // Set before save, so the scale outlasts the restore, while the translation made after save
    // does not. The polygon at the end is therefore recorded with the scale alone.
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
    // The translation is applied first and the scale after it: x is (0 + 10) * 2 = 20, y is (0 +
    // 20) * 2 = 40, and the size doubles to 200 by 80.
    EXPECT_EQ(box.device_rect(), (engine::Rect{20, 40, 200, 80}));
    EXPECT_FLOAT_EQ(box.colour.a, 0xf5 / 255.0f);
    const engine::CanvasCommand* t = rec.find_text("Выйти");
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->rect.w, font->measure("Выйти", 26));
    // Text is placed by its baseline, here y = 30, while the recorded rectangle starts at the top,
    // one ascent higher.
    EXPECT_FLOAT_EQ(t->rect.y, 30 - font->ascent(26));
    EXPECT_FLOAT_EQ(t->outline, 2);
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"Выйти"});
    EXPECT_EQ(rec.commands[2].transform, engine::Affine2::scaling(2, 2));
    EXPECT_EQ(rec.commands[2].rect, (engine::Rect{0, 0, 10, 8}));
    EXPECT_EQ(rec.find_text("Остаться"), nullptr);
    EXPECT_EQ(engine::parse_hex_colour("#ffce39"), engine::Color::hex(0xffce39));
    // Eight digits carry alpha in the last two, six leave it out. Five digits, or letters beyond
    // f, give no colour.
    EXPECT_EQ(engine::parse_hex_colour("eaf7ffcf"), engine::rgba_hex(0xeaf7ffcf));
    EXPECT_FALSE(engine::parse_hex_colour("ffce3"));
    EXPECT_FALSE(engine::parse_hex_colour("gggggg"));
}

namespace {

// The string literals of one C++ source, comments, character literals and raw strings told apart.
std::vector<std::string> string_literals(const std::string& src) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = src.size();
    // One pass in which each branch moves i past the whole construct it recognises. That is why
    // quotes inside comments open no string, and slashes inside strings open no comment. A comment
    // or raw string that is never closed ends the scan with what was found so far.
    while (i < n) {
        const char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' && (i == 0 || !std::isalnum((unsigned char)src[i - 1]) ||
                                                                 src[i - 1] == '8' || src[i - 1] == 'L' || src[i - 1] == 'u')) {
            // The delimiter between the quote and the bracket is needed to find the true end. For
            // R"x(a"b)x" the delimiter is x, the closing mark is )x" and the text is a"b.
            const size_t open = src.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open + 1);
            if (end == std::string::npos) break;
            out.push_back(src.substr(open + 1, end - open - 1));
            i = end + close.size();
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit((unsigned char)src[i - 1])))) {
            // An apostrophe right after a hex digit does not get here: it is taken as a digit
            // separator, as in 1'000.
            std::string text;
            size_t j = i + 1;
            for (; j < n && src[j] != c && src[j] != '\n'; ++j) {
                // The backslash and the character after it are copied together, so an escaped
                // quote does not end the literal. Escapes stay undecoded in the result.
                if (src[j] == '\\' && j + 1 < n) text += src[j++];
                text += src[j];
            }
            // Character literals are stepped over but not returned; otherwise the quote in '"'
            // would open a false string.
            if (c == '"') out.push_back(text);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace

// The code's own player texts are its string literals with letters beyond ASCII (the Russian
// texts of the catalogues, screens and toasts). Every one of their characters must be drawn by
// the screens' font or its fallback, never as the missing-glyph box, and every Cyrillic letter
// by Nunito itself.
TEST_F(FontTest, EveryCharacterOfThePlayerTextsHasAGlyph) {
    std::set<char32_t> used;
    int texts = 0, files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KORVETH_SOURCE_DIR "/src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++files;
        for (const std::string& lit : string_literals(src)) {
            // The cast matters where char is signed: a UTF-8 byte such as 0xD0 would be negative
            // and pass for ASCII.
            if (std::all_of(lit.begin(), lit.end(), [](char ch) { return (unsigned char)ch < 0x80; })) continue;
            ++texts;
            for (char32_t cp : engine::decode_utf8(lit)) {
                EXPECT_NE(cp, 0xFFFDu) << "not UTF-8 in " << entry.path() << ": " << lit;
                if (cp >= 0x20) used.insert(cp);
            }
        }
    }
    // Without these lower limits, a wrong path or a broken scan would find no characters and the
    // test would pass without checking anything.
    EXPECT_GT(files, 50);
    EXPECT_GT(texts, 100) << "the scan found the player texts";
    int cyrillic = 0;
    for (char32_t cp : used) {
        EXPECT_TRUE(cp == ' ' || font->has_glyph(cp)) << "no glyph for U+" << std::hex << uint32_t(cp);
        // This range is Unicode's Cyrillic block. Here has_glyph is not enough, as it also accepts
        // the fallback, so the glyph number has to show which font draws the letter.
        if (cp >= 0x400 && cp <= 0x4FF) {
            ++cyrillic;
            EXPECT_LT(font->glyph_index(cp), Font::FALLBACK_GLYPHS) << "Nunito lacks U+" << std::hex << uint32_t(cp);
        }
    }
    EXPECT_GT(cyrillic, 40);
}

// The arrow of "Гараж → Магазин" is Nunito's gap: it comes from the fallback with its own advance
// and pixels, and the line's width and pen positions include it.
TEST_F(FontTest, GlyphsTheFontLacksComeFromTheFallback) {
    const int arrow = font->glyph_index(U'→');
    ASSERT_GE(arrow, Font::FALLBACK_GLYPHS);
    EXPECT_FALSE(Font::from_bytes(bytes)->has_glyph(U'→'));  // Nunito alone has none
    const int own = fallback->glyph_index(U'→');
    // The fallback's own number is shifted up by FALLBACK_GLYPHS, so one integer names both the
    // font and the glyph, and subtracting the constant gives the fallback's number back.
    EXPECT_EQ(arrow, Font::FALLBACK_GLYPHS + own);
    EXPECT_FLOAT_EQ(font->advance(arrow, 26), fallback->advance(own, 26));
    EXPECT_GT(font->advance(arrow, 26), 10.0f);
    const Font::Bitmap px = font->rasterise(arrow, 40.0f, 2.0f);
    const Font::Bitmap want = fallback->rasterise(own, 40.0f, 2.0f);
    EXPECT_GT(px.width, 10);
    EXPECT_EQ(px.alpha, want.alpha);

    const std::string text = "Гараж → Магазин";
    const auto placed = font->layout(text, 26);
    // Counted in characters, not bytes: 5 letters, a space, the arrow, a space and 7 letters make
    // 15, which puts the arrow at index 6.
    ASSERT_EQ(placed.size(), 15u);
    EXPECT_EQ(placed[6].glyph, arrow);
    // No kerning across the fonts: the glyph after the arrow starts one arrow advance later.
    EXPECT_NEAR(placed[7].x - placed[6].x, font->advance(arrow, 26), 1e-3);
    EXPECT_NEAR(placed.back().x + font->advance(placed.back().glyph, 26), font->measure(text, 26), 1e-3);
    // The width can be split into three parts only because no kerning applies on either side of
    // the arrow.
    EXPECT_NEAR(font->measure(text, 26), font->measure("Гараж ", 26) + font->advance(arrow, 26) +
                                             font->measure(" Магазин", 26), 1e-3);
    // The atlas keeps the two fonts' glyphs apart.
    engine::FontAtlas atlas(256);
    const auto* a = atlas.get(*font, arrow, 20.0f, 0.0f);
    const auto* g = atlas.get(*font, own, 20.0f, 0.0f);  // Nunito's glyph of the same number
    ASSERT_TRUE(a && g);
    EXPECT_NE(a, g);
    // Still nothing for what neither font has.
    EXPECT_EQ(font->glyph_index(0x4E00), 0);
}
