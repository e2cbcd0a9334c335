// The vector icons, each in a box of 24 icon units (about -12..12, y downward) that `_icon`
// has already placed and scaled.
#include <cmath>
#include <numbers>
#include <vector>

#include "ui/paint.h"

namespace ui {

// The names that the six drawing functions below match by string comparison; each of the 48 has a
// branch in exactly one of them. A new icon needs its name here, a branch below and a larger array
// size. If the size grows without a name, the spare slot silently holds an empty view, while too
// many names fail to compile.
const std::array<std::string_view, 48> Paint::ICONS = {
    "power", "save_profile", "chase", "turn_right", "turn_left", "voices", "silent", "tune", "lift", "signal",
    "lock", "star", "tree", "coin", "timer", "target", "right", "left", "jump", "back", "brake", "speed",
    "garage", "build", "hull", "wheels", "crew", "camera", "zoom", "chute", "deploy", "quad", "minigun",
    "single", "burst", "gas", "reset", "demolish", "excavator", "bus", "car", "truck", "sound", "mute", "air",
    "plus", "close", "check"};

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Binds a canvas to one default colour so that the icons read as lists of shapes. The canvas is a
// reference, so the const methods can still draw, and a Pen must not outlive it. Where a method
// takes a colour `k`, zero alpha means "use col", which is how the CLEAR default works; an
// override therefore has to have some alpha.
struct Pen {
    engine::Canvas& c;
    Color col;

    // Strokes an open path with round joins and caps. The caps reach half the width past each end,
    // 1.2 units at the default 2.4, so end points near the box edge need that much room. To close
    // an outline, callers repeat the first point and the caps hide the seam.
    void line(std::initializer_list<Vec2> pts, float w = 2.4f, Color k = CLEAR) const {
        std::vector<Vec2> v(pts);
        c.polyline(v, k.a > 0 ? k : col, engine::Stroke{w, engine::LineJoin::Round, engine::LineCap::Round});
    }
    void loop(std::initializer_list<Vec2> pts, float w = 2.4f) const {
        std::vector<Vec2> v(pts);
        c.polyline(v, col, engine::Stroke{w}, true);
    }
    void fill(std::initializer_list<Vec2> pts, Color k = CLEAR) const {
        std::vector<Vec2> v(pts);
        c.polygon(v, k.a > 0 ? k : col);
    }
    void dot(Vec2 p, float r, Color k = CLEAR) const { c.circle(p, r, k.a > 0 ? k : col); }
    // A full turn of the canvas arc. The width comes before the colour here, while the canvas call
    // takes them the other way round.
    void ring(Vec2 p, float r, float w = 2.4f, Color k = CLEAR) const {
        c.arc(p, r, 0, 2 * PI, k.a > 0 ? k : col, w);
    }
    // Uses col with no override, so an arc in another colour has to go to the canvas directly, as
    // the coin's highlight does.
    void arc(Vec2 p, float r, float a0, float a1, float w = 2.4f) const { c.arc(p, r, a0, a1, col, w); }
    void box(float x, float y, float w, float h, float corner, Color k = CLEAR) const {
        engine::BoxStyle s;
        s.fill = k.a > 0 ? k : col;
        s.corner = corner;
        c.box(Rect{x, y, w, h}, s);
    }
    // Only the border is painted: the fill is CLEAR, so shapes drawn earlier stay visible inside.
    void frame(float x, float y, float w, float h, float corner, float width = 2.4f) const {
        engine::BoxStyle s;
        s.fill = CLEAR;
        s.corner = corner;
        s.border = col;
        s.border_width = width;
        c.box(Rect{x, y, w, h}, s);
    }
};

void block_arrow(const Pen& p, float sx, bool vertical, float sy) {
    // Pointing right; mirrored by sx, turned up or down when vertical.
    auto t = [&](float x, float y) { return vertical ? Vec2{y, -x * sy} : Vec2{x * sx, y}; };
    // With y downward, the vertical case sends (x, y) to (y, -x * sy): the tip (11, 0) lands on
    // (0, -11), pointing up, for sy = 1 and on (0, 11) for sy = -1. There sx has no effect; in the
    // horizontal case sy has none and sx = -1 puts the tip at (-11, 0).
    p.fill({t(-10, -4), t(1, -4), t(1, -10), t(11, 0), t(1, 10), t(1, 4), t(-10, 4)});
}

// The outline shared by "garage", "build" and "demolish", which add their own mark on top. The
// first point is repeated to close the path.
void house(const Pen& p) { p.line({{-10, -1}, {0, -10}, {10, -1}, {10, 10}, {-10, 10}, {-10, -1}}, 2.4f); }

// Ten vertices 36 degrees apart, alternating between the outer radius 11.8 and the inner 5.5. The
// start at -PI / 2 is straight up, so the first point is (0, -11.8) and the next about (3.2,
// -4.4).
void star(const Pen& p) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 11.8f : 5.5f;
        const float a = -PI / 2 + float(i) * PI / 5;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    p.c.polygon(pts, p.col);
}

// Settings, sharing and the menu.
bool setting_icon(const Pen& p, std::string_view key) {
    if (key == "power") {
        // The arc begins 0.6 rad to one side of the top and ends 0.6 rad short of it on the other,
        // leaving a gap of 1.2 rad, about 69 degrees, for the upright stroke.
        p.arc({0, 1}, 9, -PI / 2 + 0.6f, 3 * PI / 2 - 0.6f, 2.6f);
        p.line({{0, -11}, {0, 0}}, 2.6f);
    } else if (key == "save_profile") {
        p.box(-10, -10, 20, 20, 3);
        // INK shapes over the filled body read as cut-outs, so the body has to be painted first.
        // The same layering is used for the other icons with INK details.
        p.box(-6, -10, 12, 7, 1, INK);
        p.box(-6, 2, 12, 6, 1, INK);
        p.line({{-3, 5}, {3, 5}}, 1.5f);
    } else if (key == "chase") {
        p.box(-11, -5, 22, 14, 3);
        p.box(-5, -9, 10, 5, 2);
        p.ring({0, 2}, 4.5f, 2, INK);
        p.dot({7, -2}, 1.2f, INK);
    } else if (key == "turn_right" || key == "turn_left") {
        // Mirrors the chevron through its x values: the tip is at x = 5 for "turn_right" and at x
        // = -5 for "turn_left".
        const float s = key == "turn_right" ? 1.0f : -1.0f;
        p.line({{-5 * s, -9}, {5 * s, 0}, {-5 * s, 9}}, 3.4f);
    } else if (key == "voices" || key == "silent") {
        p.box(-11, -9, 22, 15, 6);
        // The tail starts at y = 5, one unit inside the bubble's lower edge at y = 6, so no seam
        // shows between them.
        p.fill({{-6, 5}, {0, 5}, {-8, 11}});
        for (float x : {-5.0f, 0.0f, 5.0f}) p.dot({x, -1.5f}, 1.6f, INK);
        if (key == "silent") {
            // The wider INK stroke goes down first and leaves a 0.9 unit edge on both sides of the
            // CORAL one, (4.0 - 2.2) / 2, which keeps the slash apart from the bubble.
            p.line({{-11, 10}, {11, -10}}, 4.0f, INK);
            p.line({{-11, 10}, {11, -10}}, 2.2f, CORAL);
        }
    } else if (key == "tune") {
        for (int i = 0; i < 3; ++i) {
            // Rows at y = -7, 0 and 7; the middle knob sits at x = 5, the other two at x = -5.
            const float y = -7 + 7 * float(i);
            p.line({{-10, y}, {10, y}}, 2.0f);
            p.dot({i == 1 ? 5.0f : -5.0f, y}, 3.0f);
        }
    } else if (key == "lift") {
        p.line({{-9, 6}, {-3, -2}}, 2.4f);
        p.line({{-3, 9}, {3, 1}}, 2.4f);
        p.fill({{2, -10}, {10, -10}, {10, -2}});
        p.line({{-1, 4}, {8, -8}}, 2.6f);
    } else if (key == "signal") {
        p.box(-10, 3, 5, 7, 1);
        p.box(-2.5f, -2, 5, 12, 1);
        p.box(5, -8, 5, 18, 1);
    } else if (key == "lock") {
        // PI to 2 * PI is the upper half of the circle, since y runs downward. The two straight
        // sides end at y = 0, inside the body that starts at y = -1 and is painted over them.
        p.arc({0, -3}, 6, PI, 2 * PI, 2.8f);
        p.line({{-6, -3}, {-6, 0}}, 2.8f);
        p.line({{6, -3}, {6, 0}}, 2.8f);
        p.box(-9, -1, 18, 12, 3);
        p.dot({0, 4.5f}, 2.0f, INK);
    } else {
        // Reached only when no branch matched, so nothing has been drawn yet and the next function
        // can be tried with the same canvas.
        return false;
    }
    return true;
}

// Rewards and marks on the map and the dashboard.
bool mark_icon(const Pen& p, std::string_view key) {
    if (key == "star") {
        star(p);
    } else if (key == "tree") {
        p.fill({{0, -11}, {7, -2}, {-7, -2}});
        p.fill({{0, -5}, {9, 5}, {-9, 5}});
        p.box(-1.8f, 5, 3.6f, 6, 0.5f);
    } else if (key == "coin") {
        // The coin has fixed colours in every shape and ignores the pen's colour. The discs of
        // radius 11 and 9 leave a rim 2 units wide.
        p.dot({0, 0}, 11, engine::rgba_hex(0x6585a7ff));
        p.dot({0, 0}, 9, SILVER);
        p.ring({0, 0}, 6.5f, 1.6f, engine::rgba_hex(0x93b3cdff));
        // A highlight on the upper left of the coin, from about (-6.7, -4.0) to just left of the
        // top.
        p.c.arc({0, 0}, 7.8f, -2.6f, -1.6f, engine::rgba_hex(0xffffffff), 1.6f);
        p.fill({{1.5f, -6}, {-3.5f, 1}, {0, 1}, {-1.5f, 6}, {3.5f, -1}, {0, -1}}, engine::rgba_hex(0x375478ff));
    } else if (key == "timer") {
        p.ring({0, 2}, 8.5f, 2.4f);
        p.line({{0, 2}, {0, -3}}, 2.2f);
        p.line({{-3, -10}, {3, -10}}, 2.6f);
        p.line({{0, -10}, {0, -6.5f}}, 2.2f);
        p.line({{6.5f, -5}, {8.5f, -7}}, 2.2f);
    } else if (key == "target") {
        p.ring({0, 0}, 8, 2.2f);
        p.dot({0, 0}, 1.8f);
        // The four hairs stop 5 units from the centre, so the middle dot stays clear of them.
        p.line({{0, -12}, {0, -5}}, 2);
        p.line({{0, 5}, {0, 12}}, 2);
        p.line({{-12, 0}, {-5, 0}}, 2);
        p.line({{5, 0}, {12, 0}}, 2);
    } else {
        return false;
    }
    return true;
}

// Driving, the garage and the view.
bool drive_icon(const Pen& p, std::string_view key) {
    if (key == "right" || key == "left") {
        block_arrow(p, key == "right" ? 1.0f : -1.0f, false, 1);
    } else if (key == "jump" || key == "back") {
        block_arrow(p, 1, true, key == "jump" ? 1.0f : -1.0f);
    } else if (key == "brake") {
        p.ring({0, 0}, 7, 2.4f);
        // This arc is centred near PI, the left side; the next one is centred on 0, the right
        // side.
        p.arc({0, 0}, 10.5f, 2.4f, 3.9f, 2.2f);
        p.arc({0, 0}, 10.5f, -0.75f, 0.75f, 2.2f);
        p.line({{0, -4}, {0, 1}}, 2.4f);
        p.dot({0, 4}, 1.4f);
    } else if (key == "speed") {
        // The sweep is symmetric about 1.5 * PI, the top, and leaves the bottom of the dial open.
        // The end passes 2 * PI on purpose of keeping one rising range from start to end.
        p.arc({0, 3}, 10, 0.82f * PI, 2.18f * PI, 2.6f);
        p.line({{0, 3}, {5.5f, -3.5f}}, 2.4f);
        p.dot({0, 3}, 2.4f);
    } else if (key == "garage" || key == "build") {
        house(p);
        if (key == "garage") {
            p.frame(-5, 2, 10, 8, 0.5f, 2);
            p.line({{-5, 6}, {5, 6}}, 1.6f);
        } else {
            p.line({{-4.5f, 4}, {4.5f, 4}}, 2.4f);
            p.line({{0, -0.5f}, {0, 8.5f}}, 2.4f);
        }
    } else if (key == "hull") {
        p.line({{0, -11}, {9, -7}, {8, 3}, {0, 11}, {-8, 3}, {-9, -7}, {0, -11}}, 2.4f);
        p.line({{-4, 0}, {-1, 3.5f}, {5, -4}}, 2.4f);
    } else if (key == "wheels") {
        p.ring({0, 0}, 9.5f, 3.2f);
        p.ring({0, 0}, 4, 1.6f);
        // Five spokes 72 degrees apart, the first straight up, running from the inner ring at
        // radius 4 out to radius 8, where they meet the thick rim.
        for (int i = 0; i < 5; ++i) {
            const float a = -PI / 2 + float(i) * 2 * PI / 5;
            p.line({{4 * std::cos(a), 4 * std::sin(a)}, {8 * std::cos(a), 8 * std::sin(a)}}, 1.8f);
        }
    } else if (key == "crew") {
        p.dot({0, -5}, 5);
        p.fill({{-10, 11}, {-8, 3}, {-3, 1}, {3, 1}, {8, 3}, {10, 11}});
    } else if (key == "camera") {
        p.frame(-11, -6, 22, 16, 3);
        p.line({{-4, -6}, {-2, -9}, {2, -9}, {4, -6}}, 2.2f);
        p.ring({0, 2}, 4.5f, 2.2f);
    } else if (key == "zoom") {
        p.ring({-2, -2}, 7.5f, 2.4f);
        // The handle starts about 7.8 units from the lens centre (-2, -2), right at the ring of
        // radius 7.5, so the two join.
        p.line({{3.5f, 3.5f}, {10, 10}}, 3.2f);
        p.line({{-5.5f, -2}, {1.5f, -2}}, 2);
        p.line({{-2, -5.5f}, {-2, 1.5f}}, 2);
    } else {
        return false;
    }
    return true;
}

// Troops, guns and the other actions of the pad.
bool action_icon(const Pen& p, std::string_view key) {
    if (key == "chute") {
        p.c.arc({0, -2}, 10, PI, 2 * PI, p.col, 3.2f);
        p.line({{-10, -2}, {-10, -2}, {10, -2}}, 1.6f);
        // The cords meet at (0, 8), which the box painted next covers.
        for (float x : {-10.0f, -3.5f, 3.5f, 10.0f}) p.line({{x, -2}, {0, 8}}, 1.2f);
        p.box(-2, 7, 4, 4, 1);
    } else if (key == "deploy") {
        p.dot({0, -8}, 3);
        p.line({{-9, -6}, {0, -2}, {9, -6}}, 2.4f);
        p.line({{0, -4}, {0, 4}}, 2.8f);
        p.line({{-6, 11}, {0, 4}, {6, 11}}, 2.4f);
    } else if (key == "quad") {
        p.box(-10, -10, 20, 20, 3);
        for (float x : {-4.5f, 4.5f}) {
            for (float y : {-4.5f, 4.5f}) {
                p.dot({x, y}, 3.2f, INK);
                p.dot({x, y}, 1.3f, CORAL);
            }
        }
    } else if (key == "minigun") {
        p.dot({0, 0}, 10.5f);
        p.dot({0, 0}, 2.2f, INK);
        // Six holes 60 degrees apart on a circle of radius 6. Neighbouring centres are 6 units
        // apart, so holes of radius 2.2 leave 1.6 units between them.
        for (int i = 0; i < 6; ++i) {
            const float a = float(i) * PI / 3;
            p.dot({6 * std::cos(a), 6 * std::sin(a)}, 2.2f, INK);
        }
    } else if (key == "single") {
        p.ring({0, 0}, 8, 2.4f);
        p.dot({0, 0}, 3.6f);
    } else if (key == "burst") {
        p.line({{-10, -6}, {10, -6}}, 2);
        p.line({{-10, 6}, {10, 6}}, 2);
        for (float x : {-6.0f, 0.0f, 6.0f}) p.dot({x, 0}, 2.4f);
    } else if (key == "gas") {
        p.line({{-8, -1}, {0, -9}, {8, -1}}, 3.2f);
        p.line({{-8, 8}, {0, 0}, {8, 8}}, 3.2f);
    } else if (key == "reset") {
        // Covers 1.8 * PI, or 324 degrees, with the gap just right of the top. The triangle sits
        // on the arc's starting end, near (3.6, -7.1).
        p.arc({0, 0}, 8, -PI * 0.35f, PI * 1.45f, 2.6f);
        p.fill({{4, -11}, {10, -6}, {3, -4}});
    } else if (key == "demolish") {
        house(p);
        p.line({{1, -8}, {-2, -1}, {3, 3}, {-1, 10}}, 2.0f);
    } else {
        return false;
    }
    return true;
}

// Vehicle kinds.
bool vehicle_icon(const Pen& p, std::string_view key) {
    if (key == "excavator") {
        p.ring({-6, 8}, 3, 2);
        p.ring({4, 8}, 3, 2);
        p.box(-8, -4, 10, 8, 1.5f);
        p.line({{2, -2}, {8, -9}, {11, 0}}, 2.4f);
        p.fill({{9, 0}, {12, 0}, {12, 4}, {8, 3}});
    } else if (key == "bus") {
        p.frame(-11, -7, 22, 13, 3);
        // Windows 4 wide at a pitch of 5.5 span x = -7.5 to 7.5, which centres the row in the
        // frame.
        for (float x : {-7.5f, -2.0f, 3.5f}) p.box(x, -4.5f, 4, 4, 0.8f);
        p.dot({-6, 7.5f}, 2.6f);
        p.dot({6, 7.5f}, 2.6f);
    } else if (key == "car") {
        p.line({{-11, 5}, {-11, 0}, {-6, -1}, {-3, -6}, {5, -6}, {8, -1}, {11, 0}, {11, 5}, {-11, 5}}, 2.2f);
        p.dot({-6, 6.5f}, 2.8f);
        p.dot({6, 6.5f}, 2.8f);
    } else if (key == "truck") {
        p.frame(-11, -7, 13, 12, 1.5f, 2.2f);
        // The cab is left open: it starts and ends at x = 2, on the right edge of the cargo frame,
        // which closes it.
        p.line({{2, -2}, {8, -2}, {11, 2}, {11, 5}, {2, 5}}, 2.2f);
        p.dot({-6, 6.5f}, 2.8f);
        p.dot({7, 6.5f}, 2.8f);
    } else {
        return false;
    }
    return true;
}

// Sound and the small signs.
bool sign_icon(const Pen& p, std::string_view key) {
    if (key == "sound" || key == "mute") {
        p.fill({{-11, -4}, {-6, -4}, {1, -10}, {1, 10}, {-6, 4}, {-11, 4}});
        if (key == "sound") {
            // Both waves are centred on the cone's mouth at x = 1 and open 0.9 rad above and below
            // the horizontal.
            p.arc({1, 0}, 5, -0.9f, 0.9f, 2);
            p.arc({1, 0}, 9, -0.9f, 0.9f, 2);
        } else {
            p.line({{4, -5}, {11, 5}}, 2.4f);
            p.line({{4, 5}, {11, -5}}, 2.4f);
        }
    } else if (key == "air") {
        p.fill({{0, -11}, {2, -3}, {11, 2}, {11, 4}, {2, 2}, {1.5f, 8}, {4, 11}, {-4, 11}, {-1.5f, 8}, {-2, 2},
                {-11, 4}, {-11, 2}, {-2, -3}});
    } else if (key == "plus" || key == "close") {
        // The cross is the plus turned by 45 degrees about the box centre, so the turn has to come
        // before the two bars. It stays on the canvas on return: anything drawn later under the
        // same transform is turned too.
        if (key == "close") p.c.rotate(PI / 4);
        p.box(-9, -1.8f, 18, 3.6f, 1.2f);
        p.box(-1.8f, -9, 3.6f, 18, 1.2f);
    } else if (key == "check") {
        p.line({{-8, 0}, {-2.5f, 6}, {9, -7}}, 3.2f);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Tries the groups in order and stops at the first that knows the key: "bus" is refused by four of
// them and drawn by vehicle_icon. An unknown key draws nothing and returns false. A name used in
// two groups would only reach the earlier one. `_canvas` must be set, as it is dereferenced at
// once.
bool Paint::_draw_icon(std::string_view key, Color col) {
    const Pen p{*_canvas, col};
    return setting_icon(p, key) || mark_icon(p, key) || drive_icon(p, key) || action_icon(p, key) ||
           vehicle_icon(p, key) || sign_icon(p, key);
}

}  // namespace ui
