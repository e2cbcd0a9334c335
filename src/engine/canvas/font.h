#pragma once
// A TrueType font read with stb_truetype: metrics, exact text widths and glyph coverage bitmaps
// at any pixel size, with an optional outline grown around the glyph. Sizes are em sizes: a
// font size of 20 maps the font's em square to 20 units.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// UTF-8 to code points; a malformed or truncated sequence becomes U+FFFD and decoding goes on.
std::vector<char32_t> decode_utf8(std::string_view utf8);

class Font {
public:
    // The screens' font and the font that draws what it lacks (arrows, symbols), relative to the
    // assets folder (both copied there by the build).
    static constexpr const char* UI_FONT = "ui/Nunito.ttf";
    static constexpr const char* FALLBACK_FONT = "ui/DejaVuSans-Bold.ttf";
    // Glyph ids from here on name the fallback font's glyph (id - FALLBACK_GLYPHS).
    static constexpr int FALLBACK_GLYPHS = 1 << 20;

    // nullptr when the bytes are not a font stb_truetype can read.
    static std::shared_ptr<Font> from_bytes(std::vector<uint8_t> ttf);
    static std::shared_ptr<Font> load(const std::string& path);
    // The screens' font with its fallback from the assets folder; nullptr without the screens'
    // font (a missing fallback only leaves its glyphs out).
    static std::shared_ptr<Font> load_ui(const std::string& assets_dir);

    // Code points this font has no glyph for are drawn and measured from `fallback` when it has
    // one; the line keeps this font's ascent and descent. Set before the first use.
    void set_fallback(std::shared_ptr<const Font> fallback);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    float units_per_em() const;
    float ascent(float size) const;
    // Distance below the baseline, positive.
    float descent(float size) const;
    float line_gap(float size) const;

    // 0 (the font's missing-glyph box) when neither the font nor its fallback has a glyph for
    // the code point.
    int glyph_index(char32_t cp) const;
    bool has_glyph(char32_t cp) const { return glyph_index(cp) != 0; }
    float advance(int glyph, float size) const;
    float kerning(int left, int right, float size) const;

    // Width of one line of text: the glyphs' advances plus kerning, unrounded.
    float measure(std::string_view utf8, float size) const;

    struct Placed {
        int glyph = 0;
        float x = 0.0f;  // pen position of the glyph's origin from the start of the line
    };
    std::vector<Placed> layout(std::string_view utf8, float size) const;

    // A coverage bitmap of one glyph at `px` pixels per em. With `outline_px` above 0 the coverage
    // is grown by that many pixels (a round brush), for the outline drawn under the glyph.
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;  // offset of the bitmap's top-left pixel from the pen on the baseline, y downward
        int top = 0;
        std::vector<uint8_t> alpha;
    };
    Bitmap rasterise(int glyph, float px, float outline_px = 0.0f) const;

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
