/*
 * Draws in design units onto whatever canvas the current redraw supplies, and remembers what is
 * costly to derive: box styles by look, text widths by size and string, baseline offsets by size.
 * Composite shapes such as badges, stripes and checks reduce to disks and polygons. Canvas drawing
 * relies on the transform being the plain ratio scaling, which icons replace briefly and then
 * restore. Without a canvas nothing is painted, yet text is still measured and styles are still
 * cached.
 */
#include "ui/paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/canvas/canvas_image.h"
#include "engine/canvas/font.h"
#include "engine/gfx/image.h"
#include "engine/input/input.h"
#include "engine/page/page.h"

namespace ui {

namespace {

// Clamping keeps each channel within its own byte of the key. Colours that round to the same bytes
// share one style: 0.5 becomes 128.
uint32_t pack(Color c) {
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

uint32_t bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

Paint::~Paint() = default;

bool Paint::touch_layout() {
    if (engine::page::available()) return engine::page::coarse_pointer();
#ifdef KORVETH_ANDROID
    return true;
#else
    return engine::touch_screen_present();
#endif
}

// Cached widths and baselines belong to the old font, so both go; box styles do not depend on it
// and stay.
void Paint::set_font(std::shared_ptr<const engine::Font> font) {
    _font = std::move(font);
    _measures.clear();
    _baselines.clear();
}

void Paint::_fit_text(bool touch, int window_width, bool in_scene) {
    const float factor = touch && in_scene && window_width < 1024 ? 1.0f : 0.0f;
    if (factor != _oversampling) _oversampling = factor;
    // Compared with the canvas itself, not only the member, because a different canvas may be
    // attached while the factor stays the same.
    if (_canvas && _canvas->oversampling() != _oversampling) _canvas->set_oversampling(_oversampling);
}

void Paint::_reset_draw() {
    if (_canvas) _canvas->set_transform(engine::Affine2::scaling(ratio, ratio));
}

void Paint::_box(const Rect& r, Color fill, float corner, Color stroke, float depth) {
    // The key covers every input except the rectangle, so boxes of one look share a style at any
    // position and size.
    const std::array<uint32_t, 4> key{pack(fill), bits(corner), pack(stroke), bits(depth)};
    auto it = _styles.find(key);
    if (it == _styles.end()) {
        engine::BoxStyle s;
        s.fill = fill;
        s.corner = corner;
        // Larger corners get more segments: 15 gives ceil(4.5) = 5, within limits of 2 and 8.
        s.corner_segments = std::clamp(int(std::ceil(0.3f * corner)), 2, 8);
        if (stroke.a > 0) {
            s.border = stroke;
            s.border_width = 2.0f;
        }
        if (depth > 0) {
            s.shadow = engine::rgba_hex(0x06182c50);
            s.shadow_offset = {0.0f, 0.7f * depth};
            s.shadow_size = depth;
        }
        it = _styles.emplace(key, s).first;
    }
    if (_canvas) _canvas->box(r, it->second);
}

float Paint::_measure_text(std::string_view s, int fs) {
    auto& cache = _measures[fs];
    auto it = cache.find(std::string(s));
    if (it != cache.end()) return it->second;
    ++_measure_calls;
    const float w = _font ? _font->measure(s, float(fs)) : 0.0f;
    // Each size holds at most 96 strings; one more distinct string empties that size's cache
    // before being stored.
    if (cache.size() >= 96) cache.clear();
    cache.emplace(std::string(s), w);
    return w;
}

size_t Paint::measure_cache_size(int fs) const {
    auto it = _measures.find(fs);
    return it == _measures.end() ? 0 : it->second.size();
}

void Paint::_text(std::string_view s, Vec2 at, int fs, Color col, float max_width, float anchor, float outline) {
    if (s.empty()) return;
    float w = 0.0f;
    if (max_width > 0.0f || anchor != 0.0f) w = _measure_text(s, fs);
    if (max_width > 0.0f && w > max_width) {
        // Rounding down helps the text fit: size 20 at width 150 with a limit of 100 becomes 13.
        // The new width matters only for anchoring, so unanchored text is not measured again.
        fs = std::max(1, int(std::floor(float(fs) * max_width / w)));
        if (anchor != 0.0f) w = _measure_text(s, fs);
    }
    auto bl = _baselines.find(fs);
    if (bl == _baselines.end()) {
        // Makes at.y the vertical middle of the text: ascent 16 and descent 4 put the baseline at
        // at.y + 6.
        const float offset = _font ? (_font->ascent(float(fs)) - _font->descent(float(fs))) * 0.5f : 0.0f;
        bl = _baselines.emplace(fs, offset).first;
    }
    if (!_canvas) return;
    const Vec2 start{at.x - w * anchor, at.y + bl->second};
    _canvas->text(s, start, float(fs), col, outline, INK);
}

const engine::CanvasImage& Paint::_dot() {
    static const std::shared_ptr<engine::CanvasImage> dot = [] {
        engine::Image img(24, 24);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const float d = std::hypot(float(x) - 11.5f, float(y) - 11.5f);
                // Opaque up to 9.25 texels from the centre, half transparent at 10.5, gone at
                // 11.75.
                const float a = std::clamp((11.75f - d) * 0.4f, 0.0f, 1.0f);
                uint8_t* px = &img.rgba[(size_t(y) * 24 + size_t(x)) * 4];
                px[0] = px[1] = px[2] = 255;
                px[3] = uint8_t(std::lround(a * 255.0f));
            }
        }
        return engine::CanvasImage::from_image(img);
    }();
    return *dot;
}

void Paint::_disk(Vec2 pos, float rad, Color col) {
    if (!_canvas) return;
    if (rad <= 12.0f) {
        // Sizes the 24-texel image so that its half-transparent ring at 10.5 texels lands on rad +
        // 0.25.
        const float h = (rad + 0.25f) * 12.0f / 10.5f;
        _canvas->image(_dot(), Rect{pos.x - h, pos.y - h, 2 * h, 2 * h}, std::nullopt, col);
    } else {
        _canvas->circle(pos, rad, col);
    }
}

// Painted back to front, so each smaller disk leaves a ring of the one beneath. The radius must
// exceed 7 for the highlight arc to keep a positive one.
void Paint::_badge(Vec2 c, float radius, Color fill, Color edge) {
    _disk(c + Vec2{0, 3}, radius + 1, engine::rgba_hex(0x05143368));
    _disk(c, radius, edge);
    _disk(c, radius - 2.5f, fill.darkened(0.29f));
    _disk(c - Vec2{0, 1.8f}, radius - 4, fill);
    if (_canvas) _canvas->arc(c - Vec2{0, 1}, radius - 7, -2.46f, -1.3f, engine::rgba_hex(0xffffff60), 2.0f, 16);
}

void Paint::_stripes(Vec2 at, float width, float height, Color col) {
    for (int j = 0; j < 3; ++j) {
        const Vec2 tl = at + Vec2{0.36f * width * float(j), 0};
        const Vec2 pts[4] = {tl, tl + Vec2{0.18f * width, 0}, tl + Vec2{0, height}, tl + Vec2{-0.18f * width, height}};
        const Vec2 quad[4] = {pts[0], pts[1], pts[1] + Vec2{-0.18f * width, height}, pts[3]};
        _polygon(quad, col);
    }
}

void Paint::_checks(Vec2 at, float step, int cols, Color col) {
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < cols; ++i) {
            if ((i + j) % 2 != 0) continue;
            // The second row starts a quarter step further left, continuing the slant of the
            // first.
            const Vec2 o = at + Vec2{float(i) * step - 0.25f * step * float(j), float(j) * step};
            const Vec2 quad[4] = {o, o + Vec2{step, 0}, o + Vec2{step - 0.25f * step, step},
                                  o + Vec2{-0.25f * step, step}};
            _polygon(quad, col);
        }
    }
}

void Paint::_polygon(std::span<const Vec2> points, Color col) {
    if (_canvas && points.size() >= 3) _canvas->polygon(points, col);
}

void Paint::_path(std::span<const Vec2> points, Color col, float weight) {
    if (_canvas && points.size() >= 2) _canvas->polyline(points, col, engine::Stroke{weight});
}

void Paint::_icon(std::string_view key, Vec2 pos, float diameter, Color col) {
    if (!_canvas) return;
    // This transform replaces the ratio scaling, so ratio is multiplied in here: diameter 48 at
    // ratio 1.5 gives 3 pixels per icon unit, with the icon's origin at pos.
    const float k = diameter * ratio / 24.0f;
    _canvas->set_transform(engine::Affine2{k, 0, 0, k, pos.x * ratio, pos.y * ratio});
    _draw_icon(key, col);
    _reset_draw();
}

}  // namespace ui
