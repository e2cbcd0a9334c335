/*
 * Implements the parts of the canvas that need no backend: colour parsing, affine maths, the
 * transform stack, font metrics, and `line`, which ends in the backend's `polyline`. Transform
 * calls change `_transform` at once, and the stack saves that alone, not the font or the
 * oversampling.
 */
#include "engine/canvas/canvas.h"

#include <cmath>

#include "engine/canvas/font.h"

namespace engine {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> parse_hex_colour(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Eight digits fill the 32 bits exactly, so the shifts lose nothing; six leave the top byte
    // zero.
    uint32_t v = 0;
    for (char c : hex) {
        int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | uint32_t(d);
    }
    return hex.size() == 6 ? Color::hex(v) : rgba_hex(v);
}

float Affine2::scale_factor() const { return std::sqrt(std::fabs(determinant())); }

std::optional<Affine2> Affine2::inverse() const {
    float det = determinant();
    if (det == 0.0f || !std::isfinite(det)) return std::nullopt;
    float id = 1.0f / det;
    Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
    // The new offset is the old one sent through the inverted linear part and negated: scale 2
    // with offset 10 gives scale 0.5 with offset -5.
    r.e = -(r.a * e + r.c * f);
    r.f = -(r.b * e + r.d * f);
    return r;
}

Affine2 Affine2::rotation(float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

Canvas::~Canvas() = default;

void Canvas::save() { _stack.push_back(_transform); }

void Canvas::restore() {
    if (_stack.empty()) return;
    _transform = _stack.back();
    _stack.pop_back();
}

// The new step multiplies on the right, so it acts on points before the earlier ones:
// translate(10, 0) then scale(2, 2) takes x = 3 to 16.
void Canvas::translate(float x, float y) { _transform = _transform * Affine2::translation(x, y); }
void Canvas::scale(float sx, float sy) { _transform = _transform * Affine2::scaling(sx, sy); }
void Canvas::rotate(float radians) { _transform = _transform * Affine2::rotation(radians); }

float Canvas::measure(std::string_view utf8, float size) const { return _font ? _font->measure(utf8, size) : 0.0f; }
float Canvas::ascent(float size) const { return _font ? _font->ascent(size) : 0.0f; }
float Canvas::descent(float size) const { return _font ? _font->descent(size) : 0.0f; }

void Canvas::line(Vec2 from, Vec2 to, Color col, float width) {
    const Vec2 pts[2] = {from, to};
    Stroke s;
    s.width = width;
    polyline(pts, col, s, false);
}

}  // namespace engine
