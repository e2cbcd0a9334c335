#pragma once
// The HUD's parts: the pieces of the screen that keep state of their own between redraws, each
// with what it paints and what input it takes. The HUD walks them in its draw order and its input
// order (each written once, in Hud::paint, Hud::_driving and Hud::_pointer); the parts read the
// view record, the hit areas and the finger roles that all of them share through the HUD.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "ui/paint.h"

namespace ui {

class Hud;

// An input event as the input order hands it on. A pointer event comes with its finger (the mouse
// is -1, its right button -2), what it does and the name of the hit area under it; a key event
// with none of these.
struct HudEvent {
    explicit HudEvent(const engine::InputEvent& event) : e(event) {}

    const engine::InputEvent& e;
    bool pointer = false;
    int finger = 0;
    bool press = false, release = false, cancel = false;
    Vec2 point{};  // design units
    Vec2 px{};     // pixels
    std::string key;

    bool motion() const { return pointer && !press && !release; }
};

class HudPart {
public:
    virtual ~HudPart() = default;
    virtual void paint(Hud&) {}
    // nullopt when the part leaves the event to the next one in the input order; otherwise the
    // input entry's answer (whether the HUD consumed it), and no later part sees the event.
    virtual std::optional<bool> input(Hud&, HudEvent&) { return std::nullopt; }
    // Drops held input: after a layout rebuild or a focus loss nothing held survives.
    virtual void clear() {}
    // A finger (the mouse -1 or -2) let go of `role`.
    virtual void dropped(int /*finger*/, const std::string& /*role*/) {}
};

// The redraw pacing's memory: whether a redraw was requested, when the last one was carried
// out, and the garage's stamp of what it showed then.
class RedrawPacer {
public:
    bool requested() const { return _requested; }
    void request() { _requested = true; }
    void drawn(double now_ms) {
        _last = now_ms;
        _requested = false;
    }
    bool elapsed(double now_ms, double interval_ms) const { return now_ms - _last >= interval_ms; }
    // Whether `stamp` differs from the last one, which it then replaces.
    bool changed(uint64_t stamp) {
        if (stamp == _stamp) return false;
        _stamp = stamp;
        return true;
    }

private:
    bool _requested = false;
    double _last = -1e18;
    uint64_t _stamp = 0;
};

// The frame metrics sampler behind the status box's FPS readout: one sample per second of
// frames, its rate and its 95th-percentile frame time.
class FrameMetrics {
public:
    bool on() const { return _on; }
    int fps() const { return _fps; }
    int p95() const { return _p95; }
    // One rendered frame at `now_us` (microseconds).
    void record(int64_t now_us);
    // Switches the metrics on or off and starts a fresh sample; the last p95 stays until replaced.
    void toggle();

private:
    bool _on = false;
    int64_t _prev_us = 0;
    int64_t _sample_us = 0;
    std::vector<float> _times;
    int _fps = 0;
    int _p95 = 0;
};

// The tip: a short line the garage's status line shows for 1.8 s.
class TipLine {
public:
    void show(std::string text, double now_ms);
    void drop() { _until = 0; }
    bool showing(double now_ms) const { return now_ms < _until; }
    const std::string& text() const { return _text; }

private:
    std::string _text;
    double _until = 0;
};

// The garage's frame: the panel at the right (below in portrait), its column and the preview
// room left of it (above it in portrait); placed on every layout rebuild.
struct GarageFrame {
    Rect panel;
    float x = 0, y = 0, width = 0;  // the panel's column
    float preview_width = 0;        // the preview's width: the panel's left edge, or the screen's
    float bottom = 0;               // the preview's bottom

    void place(Vec2 bounds, bool portrait);
};

// The page window's touch end or cancel with no touch left on the page (the browser's), kept
// for the end of the frame and dropped when a new touch came down in between.
class PageTouchEnd {
public:
    void touched() { ++_generation; }
    void ended(bool cancel) { _end = std::pair{_generation, cancel}; }
    // At the end of the frame: whether to release the fingers, and whether as cancelled.
    std::optional<bool> take();

private:
    int _generation = 0;
    std::optional<std::pair<int, bool>> _end;
};

// The crew tab's selected seat: it follows the vehicle (a new kind selects the driver, a hire in
// the garage the new seat) and never points past the occupied seats.
class SeatPick {
public:
    int seat() const { return _seat; }
    void select(int seat) { _seat = seat; }
    // A view record of vehicle `kind` with `occupancy` seats taken.
    void follow(int kind, int occupancy, bool garage);

private:
    int _seat = 0;
    int _kind = -1;
    int _count = 0;
};

// The missions tab's confirmation: a switch that would lose progress waits for a second press
// on the same row within 3.7 s.
class MissionChoice {
public:
    int pending() const { return _task; }
    // Whether this press confirms `task`; otherwise `task` now waits for its second press.
    bool confirm(int task, double now_ms);
    void drop() { _task = -1; }
    void expire(double now_ms) {
        if (now_ms > _until) _task = -1;
    }

private:
    int _task = -1;
    double _until = 0;
};

// The upgrades tab's tip on a level step: it remembers the vehicle and its levels so that one
// step gives one tip, and a change of vehicle or tab only resets the memory.
class UpgradeTip {
public:
    // The tip for this view record, or nothing; `shown` is whether the upgrades tab is open.
    std::optional<std::string> follow(int kind, const std::array<int, 4>& levels, bool shown);

private:
    int _kind = -1;
    std::array<int, 4> _levels{};
};

// "Выйти из игры?" over everything else while the HUD's `exit_prompt` is set: it takes every
// pointer and key event until one of its choices or Escape closes it.
class ExitDialog : public HudPart {
public:
    void paint(Hud& h) override;
    std::optional<bool> input(Hud& h, HudEvent& ev) override;
    // The hit test while shown: a choice, or the shield over everything behind.
    static std::string hit(const Hud& h, Vec2 point);
    static std::array<Rect, 2> choices(const Hud& h);
};

// The compact settings popover of the touch overlay: a button in the `voices` area that opens
// three rows (sound, voices, graphics); any press elsewhere closes it.
class SettingsPopover : public HudPart {
public:
    void paint(Hud& h) override;
    std::optional<bool> input(Hud& h, HudEvent& ev) override;
    void clear() override { _open = false; }
    bool open() const { return _open; }
    void toggle() { _open = !_open; }
    // The hit test with the compact settings: the button, or the row under an open popover.
    std::optional<std::string> hit(const Hud& h, Vec2 point) const;
    static Rect box(const Hud& h);

private:
    bool _open = false;
};

// The minimap: the valley north up with the road, the other cars, the task's sites and target
// and the player's arrow. It keeps the road's outline between redraws.
class Minimap : public HudPart {
public:
    void paint(Hud& h) override;
    // The disc with the road and the street onto `canvas` (the HUD, or a cached tile).
    void background(Paint& canvas, Vec2 c, float radius, float scale_map, bool compact);
    void reset() { _circuit.clear(); }
    const std::vector<Vec2>& circuit() const { return _circuit; }

private:
    std::vector<Vec2> _circuit;
};

// The on-foot controls: the reticle, the stick's picture, camera, zoom and fire-mode buttons, the
// fire button or touch trigger with its shot flash, the aim wheel and the foot info card; and the
// on-foot view path of the input, which turns drags into camera motion.
class FootControls : public HudPart {
public:
    void paint(Hud& h) override;
    std::optional<bool> input(Hud& h, HudEvent& ev) override;
    void clear() override;
    void dropped(int finger, const std::string& role) override;
    void flash(double until_ms) { _shot_flash_until = until_ms; }
    double shot_flash_until() const { return _shot_flash_until; }
    bool zoom_locked() const { return _zoom_locked; }

private:
    std::optional<bool> _mouse(Hud& h, HudEvent& ev);
    std::optional<bool> _finger(Hud& h, HudEvent& ev);
    void _aim_at(Hud& h, Vec2 point);
    void _landing_card(Hud& h, const Rect& card);
    void _stick(Hud& h);
    void _reticle(Hud& h, bool zoomed);
    void _camera(Hud& h);
    void _mode(Hud& h);
    void _fire(Hud& h);
    void _touch_trigger(Hud& h, bool ready, bool rocket);
    void _aim_wheel(Hud& h);
    void _info(Hud& h, const Rect& card);

    double _shot_flash_until = 0;
    Vec2 _aim_thumb{};
    bool _zoom_locked = false;
    double _zoom_tap_until = 0;
    Vec2 _zoom_touch_origin{};
    std::map<int, Vec2> _last_drag;
};

// The held controls and every button: the pads (left, right, brake, gas, jump) with the replay
// button, the stick's deflection, the garage's orbit drag, the hover, and the dispatch of a
// button released over itself or of a key's name. The last part of the input order.
class PadControls : public HudPart {
public:
    void paint(Hud& h) override;
    std::optional<bool> input(Hud& h, HudEvent& ev) override;
    void clear() override;
    void dropped(int /*finger*/, const std::string& role) override {
        if (role == "stick") _stick = {};
    }
    Vec2 stick() const { return _stick; }
    void move_stick(const Hud& h, Vec2 point);
    void jump(double now_ms) { _jump_until = now_ms + 110; }
    void replay(double now_ms) { _reset_until = now_ms + 150; }
    bool jumping(double now_ms) const { return now_ms < _jump_until; }
    bool replaying(double now_ms) const { return now_ms < _reset_until; }

private:
    void _pad(Hud& h, std::string_view key, std::string_view label, std::string_view hotkey);
    bool _slide(Hud& h, HudEvent& ev);
    void _press(Hud& h, HudEvent& ev);

    Vec2 _stick{};
    double _jump_until = 0;
    double _reset_until = 0;
};

// While landing only the status, settings, quit and return-to-car buttons answer.
class LandingGuard : public HudPart {
public:
    std::optional<bool> input(Hud& h, HudEvent& ev) override;
};

}  // namespace ui
