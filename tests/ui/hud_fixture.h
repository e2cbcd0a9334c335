/*
 * Drives a HUD without a window, a browser or a real clock. A test edits `record`, passes it on
 * with feed(), sends touches, clicks or keys through the HUD's own input(), and reads the outcome
 * from draw(), from the page log or from the `ops`, `looks` and `turns` that the HUD's callbacks
 * fill. The HUD sees a changed record only after feed() or size(), so an edit followed directly by
 * draw() would show the old state. Positions for input are in window pixels, while areas are in
 * design units; px() converts between them.
 */
#pragma once
// A HUD with the screens' font, a clock the test moves, a page recorder, the road baked, and a
// few ways to feed it records, touches and keys.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font.h"
#include "engine/input/input.h"
#include "sim/map.h"
#include "ui/hud.h"

namespace engine {
// GoogleTest finds PrintTo through the argument's namespace, so it has to stand in the type's own;
// otherwise a failure prints raw bytes.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
}  // namespace engine
namespace ui {
inline void PrintTo(const ActionOp& o, std::ostream* os) { *os << "{" << o.op << ", " << o.index << "}"; }
}  // namespace ui
// Flags are named only when set, so a failure shows just what is pressed.
inline void PrintTo(const HudControls& c, std::ostream* os) {
    *os << "{steer " << c.steer << (c.gas ? " gas" : "") << (c.brake ? " brake" : "") << (c.jump ? " jump" : "")
        << (c.fire ? " fire" : "") << (c.reset ? " reset" : "") << (c.aiming ? " aiming" : "") << "}";
}

namespace hud_fixture {

// Stands in for the page and keeps each call's arguments in call order, with bools as 1 or 0.
// Calls are logged even while `browser` is false, so a call the HUD should not have made is seen.
struct PageLog : ui::PageCalls {
    bool browser = false;
    std::vector<std::vector<double>> screens, accounts;
    bool available() const override { return browser; }
    void place_screen(double l, double t, double w, double h) override { screens.push_back({l, t, w, h}); }
    void place_account(double t, double h, bool a, double l, double w, bool g) override {
        accounts.push_back({t, h, a ? 1.0 : 0.0, l, w, g ? 1.0 : 0.0});
    }
    // The page's VudaAccount: androidReady, and the layoutAndroid and androidProgress calls.
    bool ready = false;
    std::vector<std::vector<double>> androids;
    int progress = 0;
    bool android_ready() const override { return browser && ready; }
    void layout_android(double x, double y, double w, double h) override { androids.push_back({x, y, w, h}); }
    void android_progress() override { ++progress; }
};

inline std::shared_ptr<const engine::Font> ui_font() {
    // Loaded once and shared by all the tests in the program.
    static std::shared_ptr<const engine::Font> font = engine::Font::load_ui(KORVETH_ASSET_DIR);
    return font;
}

// H: the HUD class under test (the plain HUD or one of its subclasses).
template <class H = ui::Hud>
class HudTestOf : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so the road is baked by the first test only.
        static sim::Map map;  // bakes the road for the minimap
        (void)map;
        hud.set_font(ui_font());
        // Both clocks read `clock` at the time of the call, so a test moves time by changing that
        // one field.
        hud.clock_ms = [this] { return clock; };
        hud.clock_us = [this] { return int64_t(clock * 1000.0); };
        page = std::make_shared<PageLog>();
        hud.page = page;
        // Set by hand so that the layout does not depend on the machine that runs the test.
        hud._mobile = false;
        hud.device_touch = false;
        hud.action = [this](const std::string& op, int index) { ops.push_back({op, index}); };
        hud.looked = [this](sim::Vec2 d) { looks.push_back({float(d.x), float(d.y)}); };
        hud.rotated = [this](double a) { turns.push_back(float(a)); };
        hud.set_window_size(1280, 720);
        record.online = true;
        record.kind = 4;
        record.capacity = 2;
        record.coins = 500;
        record.world_xz = sim::Vec2{10, 20};
    }

    void feed() { hud.update_view(record); }
    void size(int w, int h) {
        hud.set_window_size(w, h);
        feed();
    }
    engine::Vec2 px(engine::Vec2 design) const { return design * hud.ratio; }
    // An unknown name is reported as a failure, but the test goes on with a default point, because
    // ASSERT cannot be used in a function that returns a value.
    engine::Vec2 centre_of(const std::string& name) const {
        auto r = hud.area(name);
        EXPECT_TRUE(r.has_value()) << name;
        return r ? px(r->centre()) : engine::Vec2{};
    }

    static engine::InputEvent touch(engine::InputEvent::Type type, int finger, engine::Vec2 at) {
        engine::InputEvent e;
        e.type = type;
        e.finger = finger;
        e.position = at;
        return e;
    }
    void down(int finger, engine::Vec2 at) { hud.input(touch(engine::InputEvent::Type::TouchPress, finger, at)); }
    void drag(int finger, engine::Vec2 at) { hud.input(touch(engine::InputEvent::Type::TouchDrag, finger, at)); }
    void up(int finger, engine::Vec2 at) { hud.input(touch(engine::InputEvent::Type::TouchRelease, finger, at)); }
    // Uses finger 0, so a finger held down in the same test needs another number.
    void tap(const std::string& name) {
        const engine::Vec2 p = centre_of(name);
        down(0, p);
        up(0, p);
    }
    // Sends one half of a click; a full one takes two calls.
    void click(engine::Vec2 at, bool pressed, int button = 1) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::MouseButton;
        e.button = button;
        e.pressed = pressed;
        e.position = at;
        hud.input(e);
    }
    static engine::InputEvent key_event(engine::Key k, bool pressed = true) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.code = k;
        e.key = k;
        e.pressed = pressed;
        return e;
    }
    bool key(engine::Key k, bool pressed = true) { return hud.input(key_event(k, pressed)); }
    // Asks for the action's name directly, without sending the key through input().
    std::string name_of(engine::Key k) const { return hud._keyboard(key_event(k)); }

    engine::CanvasRecorder draw() {
        // A new recorder each time, so the result holds this frame only.
        engine::CanvasRecorder rec;
        hud.paint(rec);
        return rec;
    }

    H hud;
    HudView record;
    std::shared_ptr<PageLog> page;
    double clock = 10000.0;
    // These logs grow through the whole test; nothing here clears them.
    std::vector<ui::ActionOp> ops;
    std::vector<engine::Vec2> looks;
    std::vector<float> turns;
};

using HudTest = HudTestOf<>;

}  // namespace hud_fixture
