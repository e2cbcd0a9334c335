#pragma once
// The drawing base of every 2D screen: the palette, the font, and small helpers that draw in
// design units onto whatever canvas the screen paints into this redraw (the HUD's retained layer,
// a recording canvas in tests). A screen repaints itself completely on each redraw.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/canvas/canvas.h"
#include "engine/core/vec.h"

namespace engine {
class CanvasImage;
class Font;
}  // namespace engine

namespace ui {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// Palette: the hex values decide the colour.
inline constexpr Color INK = engine::rgba_hex(0x12141dff);
inline constexpr Color PANEL = engine::rgba_hex(0x234963f5);
inline constexpr Color SOFT = engine::rgba_hex(0x315a72ff);
inline constexpr Color EDGE = engine::rgba_hex(0x6d95abff);
inline constexpr Color PAPER = engine::rgba_hex(0xfffefaff);
inline constexpr Color LOW = engine::rgba_hex(0xc1c7d7ff);
inline constexpr Color LIME = engine::rgba_hex(0xffce39ff);
inline constexpr Color TEAL = engine::rgba_hex(0xacc2ffff);
inline constexpr Color GOLD = engine::rgba_hex(0xffb349ff);
inline constexpr Color SILVER = engine::rgba_hex(0xe6f4ffff);
inline constexpr Color CORAL = engine::rgba_hex(0xff7967ff);
inline constexpr Color SKY = engine::rgba_hex(0x64dafeff);
inline constexpr Color BLUE = engine::rgba_hex(0x2863e5ff);
inline constexpr Color RIM = engine::rgba_hex(0xeaf7ffcf);
inline constexpr Color CLEAR = engine::rgba_hex(0x00000000);

class Paint {
public:
    virtual ~Paint();

    // Whether the touch layout is the default on this device.
    static bool touch_layout();

    // Pixels per design unit, and the screen's size in design units (pixel size ÷ ratio).
    float ratio = 1.0f;
    Vec2 bounds{1280, 720};

    // The font every screen draws with (measuring needs it even without a canvas).
    void set_font(std::shared_ptr<const engine::Font> font);
    const std::shared_ptr<const engine::Font>& font() const { return _font; }

    // The 48 icon keys, in the order of the drawing base's table.
    static const std::array<std::string_view, 48> ICONS;

    // -- Helpers (design units) --------------------------------------------------------------
    void _fit_text(bool touch, int window_width, bool in_scene = true);
    void _reset_draw();
    void _box(const Rect& r, Color fill, float corner = 15, Color stroke = CLEAR, float depth = 0);
    float _measure_text(std::string_view s, int fs);
    void _text(std::string_view s, Vec2 at, int fs, Color col = PAPER, float max_width = 0.0f, float anchor = 0.0f,
               float outline = 0);
    void _center(std::string_view s, Vec2 at, int fs, Color col = PAPER, float max_width = 0.0f) {
        _text(s, at, fs, col, max_width, 0.5f);
    }
    void _disk(Vec2 pos, float rad, Color col);
    void _badge(Vec2 c, float radius, Color fill, Color edge = PAPER);
    void _stripes(Vec2 at, float width, float height, Color col);
    void _checks(Vec2 at, float step, int cols, Color col);
    void _polygon(std::span<const Vec2> points, Color col);
    void _path(std::span<const Vec2> points, Color col, float weight = 2.4f);
    void _icon(std::string_view key, Vec2 pos, float diameter, Color col = PAPER);

    // Counters the tests read: how often a text was measured, how many box styles were made.
    size_t measure_calls() const { return _measure_calls; }
    size_t style_count() const { return _styles.size(); }
    size_t measure_cache_size(int fs) const;
    // The canvas of the redraw in progress, nullptr outside one.
    engine::Canvas* canvas() const { return _canvas; }
    // The shared soft-dot texture (built on first use).
    static const engine::CanvasImage& _dot();

protected:
    // The canvas of the redraw in progress; nullptr outside one (the helpers then draw nothing).
    engine::Canvas* _canvas = nullptr;
    float _oversampling = 0.0f;

private:
    bool _draw_icon(std::string_view key, Color col);
    std::shared_ptr<const engine::Font> _font;
    std::map<std::array<uint32_t, 4>, engine::BoxStyle> _styles;
    std::unordered_map<int, std::unordered_map<std::string, float>> _measures;
    std::unordered_map<int, float> _baselines;
    size_t _measure_calls = 0;
};

}  // namespace ui
