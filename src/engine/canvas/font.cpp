/*
 * Turns UTF-8 text into glyph ids, pen positions, widths and coverage bitmaps. Text is decoded to
 * code points, each is mapped to a glyph id through a cache, and layout and measure then add up
 * advances and kerning in font units before scaling once by the size. An id at or above
 * FALLBACK_GLYPHS belongs to the fallback font, and the methods that take glyph ids test for that
 * before asking stb_truetype. The caches fill inside const methods, so even reading a font changes
 * shared state.
 */
#include "engine/canvas/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>

// Kept private to this file so that another user of stb_truetype links without clashes.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

// The lead byte gives the number of continuation bytes and the first bits; each continuation adds
// six more. E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
std::vector<char32_t> decode_utf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra;
        char32_t cp;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= size_t(extra); ++j) {
            if (i + j >= s.size()) break;
            unsigned char cc = static_cast<unsigned char>(s[i + j]);
            if ((cc & 0xC0) != 0x80) break;
            cp = cp << 6 | (cc & 0x3F);
        }
        // Decoding resumes at the byte that broke the sequence, since it may start a character of
        // its own: E2 82 41 gives U+FFFD and then the letter A.
        if (j <= size_t(extra)) {
            out.push_back(0xFFFD);
            i += j;
            continue;
        }
        static constexpr char32_t MIN[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects values written with more bytes than they need, surrogates and values past the
        // Unicode range. C0 80 decodes to 0, below the two-byte minimum of 0x80, so the pair
        // becomes one U+FFFD.
        if (cp < MIN[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

struct Font::Impl {
    // info points into these bytes, so they must stay in place and unchanged for as long as the
    // font is used.
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
    float em_scale = 1.0f;  // pixels per font unit at size 1
    int ascent = 0, descent = 0, gap = 0;
    // stb_truetype searches the GPOS tables on every pair; the screens ask for the same few pairs
    // every frame. One thread only, as everything here.
    std::unordered_map<uint32_t, int> kern;
    std::unordered_map<char32_t, int> glyphs;
    std::shared_ptr<const Font> fallback;

    static bool fallen(int g) { return g >= FALLBACK_GLYPHS; }

    // Misses are cached as 0 too. Past 4096 entries lookups still work but are no longer stored.
    // The fallback's own tables are searched directly, so a fallback of the fallback is not
    // consulted.
    int glyph(char32_t cp) {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        int g = stbtt_FindGlyphIndex(&info, int(cp));
        if (g == 0 && fallback) {
            const int f = stbtt_FindGlyphIndex(&fallback->_impl->info, int(cp));
            if (f != 0) g = FALLBACK_GLYPHS + f;
        }
        if (glyphs.size() < 4096) glyphs.emplace(cp, g);
        return g;
    }
    // Kerning in this font's units; none between a glyph of this font and one of the fallback.
    int pair(int a, int b) {
        if (fallen(a) || fallen(b)) return 0;
        // TrueType glyph ids fit in 16 bits, so both share one key: left 3 and right 5 give
        // 0x00030005. The order matters, as kerning of a pair differs from that of its reverse.
        const uint32_t key = uint32_t(a) << 16 | uint32_t(b & 0xFFFF);
        auto it = kern.find(key);
        if (it != kern.end()) return it->second;
        int k = stbtt_GetGlyphKernAdvance(&info, a, b);
        if (kern.size() < 65536) kern.emplace(key, k);
        return k;
    }
    int advance(int g) {
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, g, &adv, &lsb);
        return adv;
    }
    // A fallback glyph's advance in this font's units.
    double fallback_advance(int g) const {
        const Impl& f = *fallback->_impl;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&f.info, g - FALLBACK_GLYPHS, &adv, &lsb);
        // Goes through the em, which both fonts share. An advance of 1024 in a fallback of 2048
        // units per em is half an em, or 500 units in a font of 1000.
        return double(adv) * double(f.em_scale) / double(em_scale);
    }
};

Font::Font() : _impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::from_bytes(std::vector<uint8_t> ttf) {
    if (ttf.size() < 12) return nullptr;
    std::shared_ptr<Font> f(new Font());
    Impl& m = *f->_impl;
    // The bytes must reach their final home before stbtt_InitFont, which stores a pointer to them.
    m.data = std::move(ttf);
    int offset = stbtt_GetFontOffsetForIndex(m.data.data(), 0);
    if (offset < 0 || size_t(offset) >= m.data.size()) return nullptr;
    if (!stbtt_InitFont(&m.info, m.data.data(), offset)) return nullptr;
    m.em_scale = stbtt_ScaleForMappingEmToPixels(&m.info, 1.0f);
    // Written as a negated comparison so that NaN fails as well. Later code divides by this scale,
    // so it has to be positive and finite.
    if (!(m.em_scale > 0.0f) || !std::isfinite(m.em_scale)) return nullptr;
    stbtt_GetFontVMetrics(&m.info, &m.ascent, &m.descent, &m.gap);
    return f;
}

std::shared_ptr<Font> Font::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return from_bytes(std::move(bytes));
}

std::shared_ptr<Font> Font::load_ui(const std::string& assets_dir) {
    std::shared_ptr<Font> f = load(assets_dir + "/" + UI_FONT);
    if (f) f->set_fallback(load(assets_dir + "/" + FALLBACK_FONT));
    return f;
}

void Font::set_fallback(std::shared_ptr<const Font> fallback) {
    // A font holding a shared pointer to itself would never be freed.
    if (fallback.get() == this) return;
    _impl->fallback = std::move(fallback);
    // Cached ids may be misses that the new fallback can fill, or ids that belong to the old one.
    // The kerning cache can stay, as it holds only pairs within this font.
    _impl->glyphs.clear();
}

float Font::units_per_em() const { return 1.0f / _impl->em_scale; }
float Font::ascent(float size) const { return float(_impl->ascent) * _impl->em_scale * size; }
// stb_truetype gives the descent as a negative number below the baseline, hence the sign change.
float Font::descent(float size) const { return float(-_impl->descent) * _impl->em_scale * size; }
float Font::line_gap(float size) const { return float(_impl->gap) * _impl->em_scale * size; }

int Font::glyph_index(char32_t cp) const { return _impl->glyph(cp); }

float Font::advance(int glyph, float size) const {
    if (Impl::fallen(glyph)) return _impl->fallback ? _impl->fallback->advance(glyph - FALLBACK_GLYPHS, size) : 0.0f;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, glyph, &adv, &lsb);
    return float(adv) * _impl->em_scale * size;
}

float Font::kerning(int left, int right, float size) const {
    return float(_impl->pair(left, right)) * _impl->em_scale * size;
}

std::vector<Font::Placed> Font::layout(std::string_view utf8, float size) const {
    std::vector<Placed> out;
    std::vector<char32_t> cps = decode_utf8(utf8);
    out.reserve(cps.size());
    // Sum in font units so that the width is exact whatever the size (fallback glyphs, in the
    // fallback's units, are summed apart).
    long pen = 0;
    double borrowed = 0.0;
    int prev = -1;
    for (char32_t cp : cps) {
        int g = _impl->glyph(cp);
        // Kerning goes in before the glyph is placed, so it shifts this glyph and those after it.
        // With 1000 units per em, a first advance of 500, kerning of -20 and size 20, the second
        // glyph lands at 480 * 0.02 = 9.6.
        if (prev >= 0) pen += _impl->pair(prev, g);
        const float x = borrowed == 0.0 ? float(pen) * _impl->em_scale * size
                                        : float((double(pen) + borrowed) * _impl->em_scale * size);
        out.push_back({g, x});
        if (Impl::fallen(g))
            borrowed += _impl->fallback_advance(g);
        else
            pen += _impl->advance(g);
        prev = g;
    }
    return out;
}

// Repeats the sum in layout without storing positions. The two must change together, or measured
// widths stop matching the placed glyphs. The result includes the last glyph's advance, and empty
// text measures 0.
float Font::measure(std::string_view utf8, float size) const {
    std::vector<char32_t> cps = decode_utf8(utf8);
    long pen = 0;
    double borrowed = 0.0;
    int prev = -1;
    for (char32_t cp : cps) {
        int g = _impl->glyph(cp);
        if (prev >= 0) pen += _impl->pair(prev, g);
        if (Impl::fallen(g))
            borrowed += _impl->fallback_advance(g);
        else
            pen += _impl->advance(g);
        prev = g;
    }
    if (borrowed == 0.0) return float(pen) * _impl->em_scale * size;
    return float((double(pen) + borrowed) * _impl->em_scale * size);
}

Font::Bitmap Font::rasterise(int glyph, float px, float outline_px) const {
    if (Impl::fallen(glyph))
        return _impl->fallback ? _impl->fallback->rasterise(glyph - FALLBACK_GLYPHS, px, outline_px) : Bitmap{};
    Bitmap out;
    if (!(px > 0.0f) || px > 4096.0f) return out;
    const float scale = _impl->em_scale * px;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&_impl->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    const float r = std::clamp(outline_px, 0.0f, 64.0f);
    // Leaves room for the brush and its soft rim on each side: a radius of 1.5 gives 2 + 1 = 3
    // pixels.
    const int pad = r > 0.0f ? int(std::ceil(r)) + 1 : 0;
    if (gw <= 0 || gh <= 0) return out;  // a space: nothing to draw
    out.width = gw + 2 * pad;
    out.height = gh + 2 * pad;
    out.left = x0 - pad;
    out.top = y0 - pad;
    std::vector<uint8_t> fill(size_t(out.width) * size_t(out.height), 0);
    // Draws inside the margin by starting pad rows down and pad pixels in. The stride is the
    // padded width, so each glyph row lands under the previous one.
    stbtt_MakeGlyphBitmap(&_impl->info, fill.data() + size_t(pad) * size_t(out.width) + size_t(pad), gw, gh,
                          out.width, scale, scale, glyph);
    if (pad == 0) {
        out.alpha = std::move(fill);
        return out;
    }
    // Grow the coverage with a round brush of radius r, its rim antialiased over one pixel.
    struct Tap {
        int dx, dy;
        float w;
    };
    std::vector<Tap> taps;
    for (int dy = -pad; dy <= pad; ++dy)
        for (int dx = -pad; dx <= pad; ++dx) {
            // Weight falls from 1 to 0 across the rim. For r = 2, a tap at distance 1 has weight
            // 1, at distance 2 has 0.5 and at distance 3 is dropped.
            float w = std::clamp(r + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
            if (w > 0.0f) taps.push_back({dx, dy, w});
        }
    out.alpha.assign(fill.size(), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float best = 0.0f;
            for (const Tap& t : taps) {
                int sx = x + t.dx, sy = y + t.dy;
                if (sx < 0 || sy < 0 || sx >= out.width || sy >= out.height) continue;
                float v = float(fill[size_t(sy) * size_t(out.width) + size_t(sx)]) * t.w;
                // Takes the strongest tap rather than the sum, so overlapping taps do not build up
                // and the result stays within 255.
                if (v > best) best = v;
            }
            out.alpha[size_t(y) * size_t(out.width) + size_t(x)] = uint8_t(std::lround(best));
        }
    return out;
}

}  // namespace engine
