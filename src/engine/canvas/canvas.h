#pragma once
// Immediate-mode 2D drawing in design units. A screen repaints itself completely on every redraw
// through this interface; the GL canvas turns the calls into triangles, the recording canvas keeps
// them as a list so that screens can be tested without a display.
//
// Coordinates: x to the right, y downward, in design units that the transform stack maps to pixels.
// Colours are straight (not premultiplied) sRGB values; the GL canvas premultiplies them itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec.h"

namespace engine {

class Font;
class CanvasImage;

// 0xRRGGBBAA, as the screens write translucent colours.
constexpr Color rgba_hex(uint32_t rgba) {
    return {float((rgba >> 24) & 0xff) / 255.0f, float((rgba >> 16) & 0xff) / 255.0f,
            float((rgba >> 8) & 0xff) / 255.0f, float(rgba & 0xff) / 255.0f};
}

// "rrggbb" or "rrggbbaa", with or without a leading '#'; anything else is rejected.
std::optional<Color> parse_hex_colour(std::string_view hex);

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    constexpr bool operator==(const Rect&) const = default;
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    constexpr Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr Rect grown(float d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
};

// A 2D affine map: (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;

    constexpr bool operator==(const Affine2&) const = default;
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    constexpr Vec2 apply_dir(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // this after o: first o, then this.
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.e + c * o.f + e, b * o.e + d * o.f + f};
    }
    constexpr float determinant() const { return a * d - b * c; }
    // The mean length scale (square root of the area scale): how wide a design unit is in pixels.
    float scale_factor() const;
    // True when the map only scales and translates (no rotation or shear).
    constexpr bool axis_aligned() const { return b == 0.0f && c == 0.0f; }
    std::optional<Affine2> inverse() const;

    static constexpr Affine2 translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Affine2 scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2 rotation(float radians);
};

enum class LineJoin : uint8_t { Round, Miter, Bevel };
enum class LineCap : uint8_t { Butt, Round, Square };

struct Stroke {
    float width = 2.0f;
    LineJoin join = LineJoin::Round;
    LineCap cap = LineCap::Butt;
    // A miter longer than this many half-widths falls back to a bevel.
    float miter_limit = 4.0f;
};

// A rounded box: fill, optional border drawn inside the edge, optional soft shadow beneath.
struct BoxStyle {
    Color fill{0, 0, 0, 0};
    float corner = 0.0f;
    // Segments per rounded corner; 0 picks them from the corner's size in pixels.
    int corner_segments = 0;
    Color border{0, 0, 0, 0};
    float border_width = 0.0f;
    Color shadow{0, 0, 0, 0};
    Vec2 shadow_offset{};
    // Width of the shadow's soft edge, from its full colour at the box's outline to nothing.
    float shadow_size = 0.0f;
};

// The primitives every backend draws, declared once for all of them: a backend's class body
// says ENGINE_CANVAS_PRIMITIVES, so a new primitive reaches each backend with the same signature
// and the same defaults as Canvas's own (a default argument is picked by the caller's static type).
#define ENGINE_CANVAS_PRIMITIVES                                                                        \
    void box(const Rect& r, const BoxStyle& style) override;                                            \
    void polyline(std::span<const Vec2> points, Color col, const Stroke& stroke, bool closed = false)   \
        override;                                                                                       \
    void dashed(std::span<const Vec2> points, Color col, float width, float dash, float gap,            \
                float phase = 0.0f) override;                                                           \
    void arc(Vec2 centre, float radius, float a0, float a1, Color col, float width, int segments = 0)   \
        override;                                                                                       \
    void circle(Vec2 centre, float radius, Color col) override;                                         \
    void polygon(std::span<const Vec2> points, Color col) override;                                     \
    void image(const CanvasImage& image, const Rect& dst, std::optional<Rect> src = std::nullopt,       \
               Color tint = Color{}) override;                                                          \
    void text(std::string_view utf8, Vec2 baseline_left, float size, Color col, float outline = 0.0f,   \
              Color outline_col = Color{0, 0, 0, 1}) override;

class Canvas {
public:
    virtual ~Canvas();

    // Transform stack. `save` pushes the current transform, `restore` pops it (an unmatched
    // restore is ignored and leaves the current transform as it is).
    void save();
    void restore();
    void translate(float x, float y);
    void scale(float sx, float sy);
    void rotate(float radians);
    void set_transform(const Affine2& t) { _transform = t; }
    const Affine2& transform() const { return _transform; }
    size_t depth() const { return _stack.size(); }

    void set_font(std::shared_ptr<const Font> font) { _font = std::move(font); }
    const std::shared_ptr<const Font>& font() const { return _font; }
    // Font metrics at a size in design units; 0 without a font.
    float measure(std::string_view utf8, float size) const;
    float ascent(float size) const;
    // Distance below the baseline, positive.
    float descent(float size) const;
    // Glyph oversampling: 0 rasterises glyphs at the size they cover on screen (sharp at any
    // scale); a factor above 0 rasterises them at the font size times that factor and scales the
    // result, as a small screen that wants its text softer but cheaper may choose.
    void set_oversampling(float factor) { _oversampling = factor > 0.0f && factor <= 8.0f ? factor : 0.0f; }
    float oversampling() const { return _oversampling; }

    virtual void box(const Rect& r, const BoxStyle& style) = 0;
    virtual void polyline(std::span<const Vec2> points, Color col, const Stroke& stroke, bool closed = false) = 0;
    void line(Vec2 from, Vec2 to, Color col, float width);
    // A polyline broken into dashes of `dash` units with gaps of `gap`; `phase` shifts the pattern.
    virtual void dashed(std::span<const Vec2> points, Color col, float width, float dash, float gap,
                        float phase = 0.0f) = 0;
    // An arc of the circle around `centre` from angle a0 to a1 (radians, y downward so positive
    // angles turn clockwise on screen), stroked `width` wide. segments 0 picks them from the size.
    virtual void arc(Vec2 centre, float radius, float a0, float a1, Color col, float width, int segments = 0) = 0;
    virtual void circle(Vec2 centre, float radius, Color col) = 0;
    // A simple polygon, convex or concave, in either winding.
    virtual void polygon(std::span<const Vec2> points, Color col) = 0;
    // The image's pixels `src` (the whole image when absent) drawn into `dst`, multiplied by `tint`.
    virtual void image(const CanvasImage& image, const Rect& dst, std::optional<Rect> src = std::nullopt,
                       Color tint = Color{}) = 0;
    // One line of UTF-8 text with its left end on the baseline at `baseline_left`. An outline above
    // 0 is drawn first, `outline` units wide around every glyph, in `outline_col`.
    virtual void text(std::string_view utf8, Vec2 baseline_left, float size, Color col, float outline = 0.0f,
                      Color outline_col = Color{0, 0, 0, 1}) = 0;

protected:
    Affine2 _transform;
    std::vector<Affine2> _stack;
    std::shared_ptr<const Font> _font;
    float _oversampling = 0.0f;
};

}  // namespace engine
