// The HUD's input side: hit test, pointer and key paths, the one dispatch, the held controls.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/fleet.h"
#include "sim/seats.h"
#include "ui/hud.h"

namespace ui {

namespace {

using engine::InputEvent;
using engine::Key;

// substr clamps its count to the string's length, so a key shorter than the prefix just compares
// unequal. "go" against "mission" gives false, with no exception.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Integers reduced "mod n" stay in 0..n-1 for negative steps too.
int floor_mod(int a, int n) { return ((a % n) + n) % n; }

bool one_of(std::string_view key, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), key) != names.end();
}

}  // namespace

bool Hud::_is_pad(std::string_view key) const { return std::find(PAD.begin(), PAD.end(), key) != PAD.end(); }

// An empty result has two meanings: the finger is not in _touches, or it is held with no role.
// Callers that must tell these apart look in _touches themselves.
std::string Hud::_role(int finger) const {
    auto it = _touches.find(finger);
    return it == _touches.end() ? std::string() : it->second;
}

// -- Hit test -----------------------------------------------------------------------------------

std::string Hud::_at(Vec2 point) const {
    if (exit_prompt) return ExitDialog::hit(*this, point);
    const bool compact = _compact_settings();
    if (compact) {
        // The compact settings get the point first. Only when they return nothing does the search
        // go on to the ordinary rectangles.
        if (auto row = _settings.hit(*this, point)) return *row;
    }
    for (const auto& [name, r] : _hit) {
        if (compact && (name == "sound" || name == "quality" || name == "voices")) continue;
        if (r.w <= 0 || r.h <= 0 || !r.contains(point)) continue;
        // On mobile these two are round, with half the width as radius. With w = 100, a point 40
        // right and 40 down of the centre is about 57 away, so it misses although the rectangle
        // contains it, and the search goes on.
        if (_mobile && (name == "aim" || name == "fire")) {
            const Vec2 d = point - r.centre();
            if (d.length() > r.w * 0.5f) continue;
        }
        return name;
    }
    return "";
}

// Whole rectangles count here, even where _at treats a button as round. A touch in the corner of a
// round button can therefore have an empty key and still not be free view.
bool Hud::_free_view(Vec2 point) const {
    if (_landing()) return false;
    for (const auto& [name, r] : _hit) {
        if (r.w > 0 && r.h > 0 && r.contains(point)) return false;
    }
    if (_map_area().contains(point)) return false;
    if (Rect{18, 18, 300, 78}.contains(point)) return false;
    if (_wallet_box().contains(point)) return false;
    if (_data.inside.empty() && _drop_hint().contains(point)) return false;
    if (_foot_info().contains(point)) return false;
    return true;
}

// -- Input entry --------------------------------------------------------------------------------

bool Hud::input(const InputEvent& e) {
    if (!input_enabled) return false;
    switch (e.type) {
        case InputEvent::Type::Key:
            return _keys(e);
        case InputEvent::Type::FocusLost:
            // _clear_input leaves _held alone, so the keys are cleared separately. A key let go
            // while the focus is elsewhere may send no release here and would otherwise stay down.
            _clear_input();
            _held.clear();
            _request_redraw();
            return false;
        case InputEvent::Type::PointerLeave:
            // With the pointer captured, leaving is ignored and held mouse roles go on. Otherwise
            // both mouse fingers are cancelled, while touch fingers keep their roles.
            if (!_was_captured) {
                _release(-1, true);
                _release(-2, true);
                _hover.clear();
                _request_redraw();
            }
            return false;
        default:
            return _pointer(e);
    }
}

bool Hud::_pointer(const InputEvent& e) {
    using T = InputEvent::Type;
    if (!_has_data || e.emulated) return false;
    // Mouse and touch share one finger number space: touches keep their own number, button 1 is
    // -1, and button 3 is -2 but only on foot. Mouse motion comes in as -1 even while only -2 is
    // held, so code that handles motion must check -2 itself.
    int finger = 0;
    bool press = false, release = false, cancel = false;
    switch (e.type) {
        case T::TouchPress:
        case T::TouchDrag:
        case T::TouchRelease:
        case T::TouchCancel:
            finger = e.finger;
            _mobile = true;
            press = e.type == T::TouchPress;
            release = e.type == T::TouchRelease || e.type == T::TouchCancel;
            cancel = e.type == T::TouchCancel;
            if (press) {
                _touch_end.touched();
                // A new press from a finger still listed means its release did not get through.
                // The old role is cancelled first, so the parts drop their state for it before the
                // finger gets a new one.
                if (_touches.count(finger)) _release(finger, true);
            }
            break;
        case T::MouseButton:
            if (e.button == 1) finger = -1;
            else if (e.button == 3 && _walking()) finger = -2;
            else return false;
            press = e.pressed;
            release = !e.pressed;
            // One mouse press ends mobile mode only if no finger is held and device_touch is off.
            // Mouse motion alone does not switch it.
            if (press && _mobile && _touches.empty() && !device_touch) _mobile = false;
            break;
        case T::MouseMotion:
            finger = -1;
            break;
        default:
            return false;
    }
    // The layout must run before _at, because the hit test reads the rectangles and _mobile may
    // just have changed.
    _layout();
    HudEvent ev(e);
    ev.pointer = true;
    ev.finger = finger;
    ev.press = press;
    ev.release = release;
    ev.cancel = cancel;
    ev.px = e.position;
    // point is in HUD units for hit tests, px stays in event pixels for drag distances. With ratio
    // 2, px (400, 300) becomes point (200, 150).
    ev.point = ev.px / ratio;
    ev.key = _at(ev.point);
    return _walk_input(ev);
}

// The same list also drives dropped() and clear(), so a part left out of it would keep stale
// finger state as well as miss input.
std::array<HudPart*, 5> Hud::_input_order() {
    // The settings popover closes on a press elsewhere, the exit dialog takes everything while
    // shown, landing leaves only a few buttons, on foot the view path goes first, and the
    // buttons, pads and stick take the rest.
    static LandingGuard landing;
    return {&_settings, &_exit, &landing, &_foot, &_pads};
}

bool Hud::_walk_input(HudEvent& ev) {
    for (HudPart* part : _input_order()) {
        // Any value ends the walk, false included: false means the event is settled but not
        // consumed. Only nullopt hands it to the next part, which may see changes made to ev.
        if (const std::optional<bool> taken = part->input(*this, ev)) return *taken;
    }
    return false;
}

std::optional<bool> LandingGuard::input(Hud& h, HudEvent& ev) {
    if (!ev.pointer || !h._landing() || one_of(ev.key, {"online", "sound", "voices", "quality", "quit", "return_car"}))
        return std::nullopt;
    // The finger is cancelled even on plain motion, so a pad or trigger held when landing begins
    // is let go at its next event. The result is true only over a button.
    h._release(ev.finger, true);
    return !ev.key.empty();
}

std::optional<bool> PadControls::input(Hud& h, HudEvent& ev) {
    if (!ev.pointer) {
        const std::string name = h._keyboard(ev.e);
        if (name.empty()) return false;
        h._press(name);
        return true;
    }
    // Only finger -1 moves the hover, and a redraw is asked for only when the key under it
    // changes.
    if (ev.finger == -1 && h._hover != ev.key) {
        h._hover = ev.key;
        h._request_redraw();
    }
    bool changed = false;
    if (ev.motion()) {
        changed = _slide(h, ev);
    } else if (ev.press) {
        _press(h, ev);
    } else {
        // The role has to be read before _release, which erases it.
        const std::string role = h._role(ev.finger);
        h._release(ev.finger, ev.cancel);
        const std::string& key = ev.key;
        // Ordinary buttons act on release, and only over the key where the press began: press
        // "sound", slide to "quality", let go, and nothing happens. Pads are left out because they
        // already acted on press.
        if (!ev.cancel && key == role && !key.empty() && key != "stick" && !h._is_pad(key)) h._press(key);
    }
    if (ev.press || ev.release || changed) h._request_redraw();
    // In the garage each pointer event that gets this far counts as taken, even over empty space.
    return !ev.key.empty() || h._in_garage();
}

// Motion of a finger that holds a role: the garage's orbit turns the floor, the stick follows,
// and while driving a finger slides between the pads. True when the finger's pad changed.
bool PadControls::_slide(Hud& h, HudEvent& ev) {
    auto it = h._touches.find(ev.finger);
    if (it == h._touches.end()) return false;
    const std::string role = it->second;
    if (role == "orbit") {
        // A drag across the whole preview is one full turn. With preview_width 800 and ratio 1,
        // moving 200 pixels gives a quarter turn. The lower bound of 1 keeps a zero width from
        // dividing by zero.
        if (h.rotated)
            h.rotated(double(ev.e.relative.x) * 2.0 * std::numbers::pi /
                      std::max(double(h._pane.preview_width * h.ratio), 1.0));
    } else if (role == "stick") {
        move_stick(h, ev.point);
    } else if (!h._walking() && (role.empty() || h._is_pad(role))) {
        // Off the pads the role becomes empty but the finger stays in _touches, so sliding back on
        // takes up a pad again. A finger that began on an ordinary button keeps that button's role
        // and does not slide.
        const std::string now_role = h._is_pad(ev.key) ? ev.key : "";
        if (now_role != role) {
            it->second = now_role;
            return true;
        }
    }
    return false;
}

void PadControls::_press(Hud& h, HudEvent& ev) {
    std::string& key = ev.key;
    const Vec2 point = ev.point;
    // key refers to ev.key, so the new name "orbit" is also what the caller sees after this
    // returns.
    if (h._in_garage() && key.empty() && point.x < h._pane.preview_width && point.y < h._pane.bottom &&
        !h._pane.panel.contains(point))
        key = "orbit";
    if (key == "stick") {
        // The stick belongs to one finger. A second one returns before it is recorded, so it
        // neither moves the stick nor resets it later.
        for (const auto& [f, role] : h._touches) {
            if (f != ev.finger && role == "stick") return;
        }
        move_stick(h, point);
    }
    // An empty key is stored too: it lets _slide pick up a pad when the finger reaches one.
    h._touches[ev.finger] = key;
    if (h._is_pad(key)) h._press(key);
}

std::optional<bool> FootControls::input(Hud& h, HudEvent& ev) {
    if (!ev.pointer || !h._walking() || h._landing()) return std::nullopt;
    return ev.finger < 0 ? _mouse(h, ev) : _finger(h, ev);
}

void FootControls::_aim_at(Hud& h, Vec2 point) {
    if (auto a = h.area("aim")) {
        // The thumb is the offset from the centre in units of the radius, cut to length 1. With w
        // = 120, a point 90 to the right gives 1.5 and is stored as (1, 0).
        Vec2 t = (point - a->centre()) / (a->w * 0.5f);
        if (t.length() > 1) t = t / t.length();
        _aim_thumb = t;
    }
}

std::optional<bool> FootControls::_mouse(Hud& h, HudEvent& ev) {
    const int finger = ev.finger;
    const bool captured = h._was_captured;
    if (ev.motion()) {
        // In mobile mode a stray mouse move without capture or a held mouse button must not turn
        // the view.
        if (h._mobile && !captured && !h._touches.count(-1) && !h._touches.count(-2)) return std::nullopt;
        if (captured || h._role(-1) == "fire" || h._touches.count(-2) || h._free_view(ev.point)) {
            h._hover.clear();
            if (h.looked) h.looked(sim::Vec2{ev.e.relative.x, ev.e.relative.y});
            return true;
        }
        return std::nullopt;
    }
    const std::string role = h._role(finger);
    if (ev.release) {
        // Releases of other roles return nullopt, so PadControls can complete the button press.
        if (role == "fire" || role == "zoom" || captured || finger == -2) {
            h._release(finger, ev.cancel);
            return true;
        }
        return std::nullopt;
    }
    const bool field = captured || h._free_view(ev.point);
    if (field || ev.key == "fire" || ev.key == "zoom") {
        // Button 3 zooms over the field or either button. Button 1 zooms only on the zoom button
        // itself, and while captured it fires whatever key lies under the pointer.
        if (finger == -2 || (ev.key == "zoom" && !field)) {
            h._touches[finger] = "zoom";
        } else {
            h._touches[finger] = "fire";
            h._fire_once = h._can_fire();
            // The first click on open view both queues a shot and asks for capture.
            if (field && !captured) h._action("capture", -1);
        }
        h._request_redraw();
        return true;
    }
    // Elsewhere button 3 is swallowed without a role, so it cannot press HUD buttons.
    if (finger == -2) return true;
    return std::nullopt;
}

std::optional<bool> FootControls::_finger(Hud& h, HudEvent& ev) {
    const int finger = ev.finger;
    const std::string& key = ev.key;
    const Vec2 point = ev.point, px = ev.px;
    // Aim, zoom and world each accept one finger at a time. Fire has no such check, so several
    // fingers may hold it.
    auto held_by_other = [&](const char* role) {
        for (const auto& [f, r] : h._touches) {
            if (f != finger && r == role) return true;
        }
        return false;
    };
    if (ev.motion()) {
        // Outside mode 1 a finger on the trigger does not turn the view, but its motion is still
        // consumed.
        if (h._role(finger) == "fire" && h._data.mode != 1) return true;
        auto drag = _last_drag.find(finger);
        if (drag == _last_drag.end()) return std::nullopt;
        const Vec2 diff = px - drag->second;
        // The stored position moves on with each event, so looked receives the step since the last
        // one and not the distance from the press.
        drag->second = px;
        const std::string role = h._role(finger);
        if (role == "aim") _aim_at(h, point);
        else if (role == "zoom" && (px - _zoom_touch_origin).length() > 10 * h.ratio) _zoom_tap_until = 0;
        if ((diff.x != 0 || diff.y != 0) && h.looked) h.looked(sim::Vec2{diff.x, diff.y});
        return true;
    }
    if (ev.release) {
        if (!_last_drag.count(finger)) return std::nullopt;
        // A short tap on zoom flips the lock. This must come before _release, since dropped()
        // zeroes _zoom_tap_until and the role is erased.
        if (h._role(finger) == "zoom" && key == "zoom" && !ev.cancel && h.now() < _zoom_tap_until)
            _zoom_locked = !_zoom_locked;
        h._release(finger, ev.cancel);
        h._request_redraw();
        return true;
    }
    if (key == "fire") {
        if (!h._can_fire()) return true;
        h._touches[finger] = "fire";
        // The queued shot lets a tap count even if the finger is up again before controls() runs.
        h._fire_once = true;
    } else if (key == "aim") {
        if (held_by_other("aim")) return true;
        h._touches[finger] = "aim";
        _aim_at(h, point);
    } else if (key == "zoom") {
        if (held_by_other("zoom")) return true;
        h._touches[finger] = "zoom";
        _zoom_touch_origin = px;
        _zoom_tap_until = h.now() + 260;
    } else if (key.empty() && h._free_view(point)) {
        if (held_by_other("world")) return true;
        h._touches[finger] = "world";
    } else {
        return std::nullopt;
    }
    // Being in _last_drag marks a finger as owned by this part. Motion and release of any other
    // finger pass on to the pads, apart from the trigger case above.
    _last_drag[finger] = px;
    h._request_redraw();
    return true;
}

void FootControls::dropped(int finger, const std::string& role) {
    // The lock itself survives a dropped finger and is cleared only by clear() or another tap. A
    // mouse finger holding zoom leaves the touch tap timer alone.
    if (role == "aim") _aim_thumb = {};
    else if (role == "zoom" && finger >= 0) _zoom_tap_until = 0;
    _last_drag.erase(finger);
}

void FootControls::clear() {
    _aim_thumb = {};
    _zoom_locked = false;
    _zoom_tap_until = 0;
    _last_drag.clear();
}

void PadControls::move_stick(const Hud& h, Vec2 point) {
    const auto s = h.area("stick");
    if (!s || s->w <= 0) return;
    // Full deflection is reached at 0.4 of the width from the centre. With w = 150 that is 60
    // units, so a point 30 to the right gives (0.5, 0), and one 90 away is cut to length 1.
    Vec2 d = (point - s->centre()) / (0.4f * s->w);
    if (d.length() > 1) d = d / d.length();
    _stick = d;
}

void PadControls::clear() {
    _stick = {};
    _jump_until = 0;
    _reset_until = 0;
}

void Hud::_release(int finger, bool cancel) {
    const std::string role = _role(finger);
    // A cancel on foot takes back the queued shot. A normal release keeps it, so a quick tap still
    // fires at the next controls().
    if (role == "fire" && cancel && _walking()) _fire_once = false;
    // The parts are told while the finger is still in _touches. An unknown finger arrives with an
    // empty role, and the erase then does nothing.
    for (HudPart* part : _input_order()) part->dropped(finger, role);
    _touches.erase(finger);
}

void Hud::_stop_touch_fire() {
    _fire_once = false;
    // The fingers are collected first because _release erases from _touches, which would break the
    // loop over it. A mouse trigger has a negative number and stays held.
    std::vector<int> fingers;
    for (const auto& [f, role] : _touches) {
        if (f >= 0 && role == "fire") fingers.push_back(f);
    }
    for (int f : fingers) _release(f, true);
}

void Hud::_clear_input() {
    for (HudPart* part : _input_order()) part->clear();
    _touches.clear();
    _hover.clear();
    _fire_once = false;
}

void Hud::window_touch_end(bool cancel) { _touch_end.ended(cancel); }

std::optional<bool> PageTouchEnd::take() {
    if (!_end) return std::nullopt;
    // The pair is copied out, so the reset below cannot spoil it, and each end is handed out once.
    // If the generation has changed since it was stored, the end is stale and is dropped.
    const auto [generation, cancel] = *_end;
    _end.reset();
    if (generation != _generation) return std::nullopt;
    return cancel;
}

void Hud::end_frame() {
    const std::optional<bool> cancel = _touch_end.take();
    if (!cancel) return;
    // Once an end is taken, each touch still listed is released, whether or not its own release
    // came. Mouse fingers are left alone.
    std::vector<int> fingers;
    for (const auto& [f, role] : _touches) {
        if (f >= 0) fingers.push_back(f);
    }
    for (int f : fingers) _release(f, *cancel);
    _request_redraw();
}

// -- Keys ---------------------------------------------------------------------------------------

bool Hud::_keys(const InputEvent& e) {
    const Key k = e.code != Key::None ? e.code : e.key;
    // Held keys are recorded before the data check, so a release that comes while there is no data
    // is not lost.
    if (e.pressed) _held.insert(k);
    else _held.erase(k);
    if (!_has_data) return false;
    HudEvent ev(e);
    return _walk_input(ev);
}

std::string Hud::_keyboard(const InputEvent& e) const {
    // Only a first press without alt, ctrl or meta gets a name. Holding is read from _held by
    // _down, so steering keys need no entry here.
    if (!e.pressed || e.repeat || e.alt || e.ctrl || e.meta) return "";
    const Key k = e.code != Key::None ? e.code : e.key;
    if (k == Key::B) return "quality";
    if (k == Key::N) return "voices";
    if (_walking()) {
        if (k == Key::G && can_deploy) return "return_car";
        if (k == Key::Escape) return "release";
        if (k == Key::V) return "camera";
        if (!_landing() && k == Key::Q) return "mode";
        if (!_landing() && k == Key::Space) return "fire";
        return "";
    }
    if (k == Key::G || k == Key::Escape) return "toggle";
    if (k == Key::M) return _simple_hud() ? "" : "missions";
    if (k == Key::V) return "sound";
    const bool shift = k == Key::LeftShift || k == Key::RightShift;
    if (!_in_garage()) {
        if (k == Key::F) return "crew";
        if (k == Key::R && _can_replay()) return "reset";
        if (shift && _can_jump()) return "jump";
        return "";
    }
    if (k == Key::Enter || k == Key::KpEnter) return "go";
    if (k == Key::Tab) {
        const std::vector<int> tabs = _garage_tabs();
        auto it = std::find(tabs.begin(), tabs.end(), _tab);
        // Tab moves through the visible tabs and wraps. With tabs 0, 1, 3 and tab 3 open, index 2
        // + 1 becomes 0 and the name is "tab0". A current tab missing from the list leads to the
        // first one.
        const int next = it == tabs.end() ? tabs.front() : tabs[size_t(floor_mod(int(it - tabs.begin()) + 1, int(tabs.size())))];
        return "tab" + std::to_string(next);
    }
    if (k == Key::F) return "tab3";
    if (k == Key::P) return "range";
    if (_tab == 3 && k == Key::U) return "train";
    if (_tab == 3 && k == Key::E) return "outfit";
    if (_tab != 2 && k == Key::C) return "equip" + std::to_string(floor_mod(_data.slot + 1, 4));
    if (_tab == 2) {
        int step = 0;
        if (k == Key::Left) step = -1;
        else if (k == Key::Right) step = 1;
        else if (k == Key::Up) step = -4;
        else if (k == Key::Down) step = 4;
        if (step != 0) {
            const int n = _data.career ? 23 : 20;
            // Steps wrap at both ends: in a list of 20, Up from 2 gives -2, which becomes 18.
            return "model" + std::to_string(floor_mod(_selected + step, n));
        }
        if (k == Key::T) return "tuned";
    }
    if ((_tab == 0 || _tab == 3) && k == Key::H) return "hire";
    if (k == Key::I) return "cabin";
    if (_tab == 0 || _tab == 3) {
        const int seat = k == Key::J ? 1 : k == Key::K ? 2 : k == Key::L ? 3 : 0;
        // An empty seat gives no name. With occupancy 2, J gives "gear1" while K and L give
        // nothing.
        if (seat > 0) return seat < _occupancy() ? "gear" + std::to_string(seat) : "";
    }
    // Digits count from zero, so key 1 is index 0 and key 3 on tab 0 gives "buy2". This relies on
    // Num1 to Num9 being consecutive in the enum.
    const int digit = k >= Key::Num1 && k <= Key::Num9 ? int(k) - int(Key::Num1) : -1;
    if (digit >= 0) {
        if (_tab == 0 && digit < 4) return "buy" + std::to_string(digit);
        if (_tab == 1 && digit < 6) return "mission" + std::to_string(digit);
        if (_tab == 3 && digit < 4 && digit < _capacity()) return "person" + std::to_string(digit);
    }
    return "";
}

// -- Dispatch -----------------------------------------------------------------------------------

void Hud::_press(std::string_view key) {
    if (key == "vuda_settings" && _compact_settings()) {
        _settings.toggle();
        _request_redraw();
        return;
    }
    if (key == "quit" && area("quit")) {
        confirm_exit(true);
        return;
    }
    if (key == "deploy" || key == "return_car") {
        if (can_deploy && area(key)) _action(std::string(key), -1);
        return;
    }
    // These filters run before any state changes, so a refused key leaves the tips and the pending
    // mission choice as they were.
    if (_test_drive() && !_is_pad(key) && !starts_with(key, "mission") &&
        !one_of(key, {"toggle", "close", "go", "back_to_fleet", "crew", "cabin", "quality", "voices", "sound", "quit",
                      "mode", "camera", "release", "online"}))
        return;
    if (_walking() && !one_of(key, {"mode", "fire", "online", "voices", "sound", "quality", "quit", "camera", "release"}))
        return;
    if (_landing() && (key == "mode" || key == "fire")) return;
    if (!key.empty() && !starts_with(key, "mission")) {
        // Any other accepted key withdraws a mission choice that waits for confirmation.
        _mission_choice.drop();
        _tip_line.drop();
    }
    // atoi yields 0 when no digits follow, so a bare prefix reads as index 0. The branches below
    // check or clamp the range themselves.
    auto number = [&](std::string_view prefix) { return std::atoi(std::string(key.substr(prefix.size())).c_str()); };
    if (_tab == 2 && _in_garage() && starts_with(key, "model")) {
        // Every model of the catalogue stays reachable, the career's 23 as well as the fleet's 20.
        const int n = int(_catalogue_models().size());
        _selected = std::clamp(number("model"), 0, n - 1);
        _action("select", catalogue_id());
        _request_redraw();
        return;
    }

    const int occupancy = _occupancy(), capacity = _capacity();
    if (one_of(key, {"toggle", "close", "go", "crew"})) {
        if (!_in_garage()) {
            _tab = _test_drive() ? 1 : key == "crew" ? 3 : 0;
        } else if (key == "go" && _tab == 2 && catalogue_id() != _data.kind) {
            // The selection is sent before the toggle, so the chosen model is known by the time
            // the garage is left.
            _action("select", catalogue_id());
        }
        _action("toggle", -1);
    } else if (key == "missions") {
        _tab = 1;
        if (!_in_garage()) _action("toggle", -1);
    } else if (key == "online") {
        if (!_data.online && !_test_drive()) _action("online", -1);
        else _frame.toggle();
    } else if (key == "release") {
        // Held mouse roles end before the action goes out, so neither fire nor zoom outlasts the
        // capture.
        _release(-1, true);
        _release(-2, true);
        _action("release", -1);
    } else if (key == "quality") {
        _action("quality", floor_mod(_data.quality + 1, 5));
    } else if (key == "voices") {
        _action("voices", 0);
    } else if (key == "back_to_fleet") {
        if (_test_drive()) _action("back_to_fleet", 0);
    } else if (one_of(key, {"sound", "mode", "camera"})) {
        // A finger still on the trigger must not go on firing in the new mode.
        if (key == "mode" && _mobile) _stop_touch_fire();
        _action(std::string(key), -1);
    } else if (starts_with(key, "tab") && key.size() == 4) {
        const int t = std::clamp(number("tab"), 0, 3);
        // Only entering tab 2 from another tab moves the cursor to the starter model, or to 0 if
        // it is not listed. Pressing it again keeps the selection.
        if (t == 2 && _tab != 2) {
            const std::vector<int> models = _catalogue_models();
            auto it = std::find(models.begin(), models.end(), _data.starter_id);
            _selected = it == models.end() ? 0 : int(it - models.begin());
            show_tuned = false;
        }
        _tab = t;
    } else if (key == "tuned") {
        show_tuned = !show_tuned;
    } else if (key == "cabin") {
        cabin = !cabin;
    } else if (key == "range") {
        if (_in_garage()) _action("range", -1);
    } else if (key == "people") {
        _tab = 3;
    } else if (starts_with(key, "person")) {
        const int s = number("person");
        if (s >= 0 && s < capacity) {
            // Seats fill in order. With occupancy 2 and capacity 4, seat 1 is selected, seat 3
            // names seat 2 as the one to fill first, and seat 2 gets the buy hint, or the price
            // message from _can_pay.
            if (s < occupancy) {
                _seat_pick.select(s);
            } else if (s > occupancy) {
                _tip("Сначала займи место «" + std::string(SEATS[size_t(occupancy)]) + "»");
            } else if (_can_pay(sim::seats::hire_price(_data.kind, occupancy - 1))) {
                _tip("Свободное место · нажми «Купить» внизу");
            }
        }
    } else if (key == "train") {
        if (_in_garage() && _tab == 3) {
            const int seat = _seat_pick.seat();
            const int rank = _data.skills[size_t(std::clamp(seat, 0, 3))];
            if (_can_pay(sim::seats::train_price(rank, _data.kind, seat))) _action("train", seat);
        }
    } else if (key == "outfit") {
        const int seat = _seat_pick.seat();
        // Seat 0 uses the shop's item 3, the others their own gear. The nested call does its own
        // layout and redraw, hence the return.
        if (_in_garage() && _tab == 3) _press(seat == 0 ? "buy3" : "gear" + std::to_string(seat));
        return;
    } else if (starts_with(key, "gear")) {
        const int s = number("gear");
        if (_in_garage() && (_tab == 0 || _tab == 3) && s >= 1 && s <= 3 && s < occupancy) {
            // The seat is selected before the price check, so the panel shows it even when the
            // purchase is refused.
            _seat_pick.select(s);
            if (_can_pay(_gear_price(s))) _action("gear", s);
        }
    } else if (key == "hire") {
        if (_in_garage() && (_tab == 0 || _tab == 3)) {
            if (occupancy >= capacity) _tip("В салоне нет свободных мест");
            else if (_can_pay(sim::seats::hire_price(_data.kind, occupancy - 1))) _action("hire", occupancy);
        }
    } else if (starts_with(key, "equip")) {
        const int bay = number("equip");
        if (bay >= 0 && bay <= 3 && bay != _data.slot) _action("equip", bay);
    } else if (starts_with(key, "buy")) {
        const int i = number("buy");
        if (i >= 0 && i <= 3 && _can_pay(_data.prices[size_t(i)])) _action("buy", i);
    } else if (starts_with(key, "mission")) {
        const int i = number("mission");
        if (i >= 0 && i <= 5) _select_task(i);
    } else if (key == "fire") {
        if (_walking()) _fire_once = _can_fire();
    } else if (key == "jump") {
        if (_can_jump()) _pads.jump(now());
    } else if (key == "reset") {
        _pads.replay(now());
    }
    _layout();
    _request_redraw();
}

bool Hud::_can_pay(int cost) {
    // A negative cost marks something already at its maximum. Both refusals show a tip, so call
    // this only for a real purchase attempt. With 450 coins a cost of 500 reports 50 missing, and
    // an exact match passes.
    if (cost < 0) {
        _tip("Уже на максимуме");
        return false;
    }
    if (cost > _data.coins) {
        _tip("Нужно ещё " + _silver(cost - _data.coins) + " серебра");
        return false;
    }
    return true;
}

void Hud::_select_task(int i) {
    if (i == 2 && !_builder()) {
        _tip("Выбери самосвал или экскаватор");
        return;
    }
    if (_data.mission == i) {
        _tip("Это задание уже взято");
        return;
    }
    // confirm is asked only when progress would be lost. Until it agrees nothing is sent, and the
    // choice stays pending for the next press.
    if (_loses_progress() && !_mission_choice.confirm(i, now())) return;
    _mission_choice.drop();
    _tip_line.drop();
    _action("mission", i);
}

// -- Held controls ------------------------------------------------------------------------------

bool Hud::_down(std::string_view key) const {
    // Finger roles are checked before keys, so a pad and its key work alike. Jump and reset also
    // count as down while their timers from _press run.
    for (const auto& [f, role] : _touches) {
        if (role == key) return true;
    }
    if (key == "left") return _key_held(Key::A) || _key_held(Key::Left);
    if (key == "right") return _key_held(Key::D) || _key_held(Key::Right);
    if (key == "brake") return _key_held(Key::S) || _key_held(Key::Down);
    if (key == "gas") return _key_held(Key::W) || _key_held(Key::Up);
    if (key == "jump") return _key_held(Key::LeftShift) || _key_held(Key::RightShift) || _pads.jumping(now());
    if (key == "reset") return _key_held(Key::R) || _pads.replaying(now());
    if (key == "fire") return _walking() && _key_held(Key::Space);
    return false;
}

HudControls Hud::controls() {
    HudControls c;
    if (_in_garage() || _landing() || exit_prompt) return c;
    // The mouse and Space keep firing while held. A touch does so only in mode 1; in other modes
    // it gives the single queued shot.
    bool fired = _fire_once || _role(-1) == "fire" || (_walking() && _key_held(Key::Space));
    if (_walking() && _data.mode == 1) {
        for (const auto& [f, role] : _touches) {
            if (role == "fire") fired = true;
        }
    }
    // The queued shot is used up here even if _can_fire refuses it below, so it cannot go off
    // later.
    _fire_once = false;
    Vec2 stick{};
    const Vec2 held = _pads.stick();
    // The stick counts only on foot and beyond a dead zone of about 0.16, as 0.026 is the squared
    // length. It is then stretched to length 1, so only its direction matters.
    if (_walking() && held.dot(held) > 0.026f) stick = held / held.length();
    // Left and right together cancel to 0. At length 1 the 0.38 limit lets diagonals act on both
    // axes: (0.6, -0.8) steers right and gives gas, as negative y is up.
    c.steer = ((_down("right") || stick.x > 0.38f) ? 1 : 0) - ((_down("left") || stick.x < -0.38f) ? 1 : 0);
    c.gas = _down("gas") || stick.y < -0.38f;
    c.brake = _down("brake") || stick.y > 0.38f;
    c.jump = _can_jump() && _down("jump");
    c.fire = fired && _walking() && _can_fire();
    c.reset = !_walking() && _can_replay() && _down("reset");
    c.aiming = _walking() && (_foot.zoom_locked() || _down("zoom"));
    return c;
}

}  // namespace ui
