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

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Integers reduced "mod n" stay in 0..n-1 for negative steps too.
int floor_mod(int a, int n) { return ((a % n) + n) % n; }

bool one_of(std::string_view key, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), key) != names.end();
}

}  // namespace

bool Hud::_is_pad(std::string_view key) const { return std::find(PAD.begin(), PAD.end(), key) != PAD.end(); }

std::string Hud::_role(int finger) const {
    auto it = _touches.find(finger);
    return it == _touches.end() ? std::string() : it->second;
}

// -- Hit test -----------------------------------------------------------------------------------

std::string Hud::_at(Vec2 point) const {
    if (exit_prompt) {
        const auto choices = _exit_choices();
        if (choices[0].contains(point)) return "stay";
        if (choices[1].contains(point)) return "exit_game";
        return "shield";
    }
    const bool compact = _compact_settings();
    if (compact) {
        if (area("voices")->contains(point)) return "vuda_settings";
        const Rect box = _settings_box();
        if (_settings_open && box.contains(point)) {
            static constexpr std::array<const char*, 3> ROWS = {"sound", "voices", "quality"};
            return ROWS[size_t(std::clamp(int((point.y - box.y) / 56), 0, 2))];
        }
    }
    for (const auto& [name, r] : _hit) {
        if (compact && (name == "sound" || name == "quality" || name == "voices")) continue;
        if (r.w <= 0 || r.h <= 0 || !r.contains(point)) continue;
        if (_mobile && (name == "aim" || name == "fire")) {
            const Vec2 d = point - r.centre();
            if (d.length() > r.w * 0.5f) continue;
        }
        return name;
    }
    return "";
}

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
            _clear_input();
            _held.clear();
            _request_redraw();
            return false;
        case InputEvent::Type::PointerLeave:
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
                ++_touch_generation;
                if (_touches.count(finger)) _release(finger, true);
            }
            break;
        case T::MouseButton:
            if (e.button == 1) finger = -1;
            else if (e.button == 3 && _walking()) finger = -2;
            else return false;
            press = e.pressed;
            release = !e.pressed;
            if (press && _mobile && _touches.empty() && !device_touch) _mobile = false;
            break;
        case T::MouseMotion:
            finger = -1;
            break;
        default:
            return false;
    }
    const bool motion = !press && !release;

    _layout();
    const Vec2 px = e.position;
    const Vec2 point = px / ratio;
    std::string key = _at(point);

    if (press && !one_of(key, {"vuda_settings", "sound", "voices", "quality"})) _settings_open = false;

    if (exit_prompt) {
        if (motion) return true;
        if (press) {
            _touches[finger] = key;
        } else {
            const std::string role = _role(finger);
            if (!cancel && key == role && (key == "stay" || key == "exit_game")) {
                exit_prompt = false;
                if (key == "exit_game") _action("quit", -1);
            }
            _release(finger, true);
        }
        _request_redraw();
        return true;
    }

    if (_landing() && !one_of(key, {"online", "sound", "voices", "quality", "quit", "return_car"})) {
        _release(finger, true);
        return !key.empty();
    }

    if (_walking() && !_landing() && _view_input(e, finger, key, point, px)) return true;

    if (finger == -1 && _hover != key) {
        _hover = key;
        _request_redraw();
    }

    bool changed = false;
    if (motion) {
        auto it = _touches.find(finger);
        if (it != _touches.end()) {
            const std::string role = it->second;
            if (role == "orbit") {
                if (rotated) rotated(double(e.relative.x) * 2.0 * std::numbers::pi / std::max(double(_preview_width * ratio), 1.0));
            } else if (role == "stick") {
                _move_stick(point);
            } else if (!_walking() && (role.empty() || _is_pad(role))) {
                const std::string now_role = _is_pad(key) ? key : "";
                if (now_role != role) {
                    it->second = now_role;
                    changed = true;
                }
            }
        }
    } else if (press) {
        if (_in_garage() && key.empty() && point.x < _preview_width && point.y < _bottom && !_panel.contains(point))
            key = "orbit";
        bool ignored = false;
        if (key == "stick") {
            for (const auto& [f, role] : _touches) {
                if (f != finger && role == "stick") ignored = true;
            }
            if (!ignored) _move_stick(point);
        }
        if (!ignored) {
            _touches[finger] = key;
            if (_is_pad(key)) _press(key);
        }
    } else {
        const std::string role = _role(finger);
        _release(finger, cancel);
        if (!cancel && key == role && !key.empty() && key != "stick" && !_is_pad(key)) _press(key);
    }
    if (press || release || changed) _request_redraw();
    return !key.empty() || _in_garage();
}

bool Hud::_view_input(const InputEvent& e, int finger, const std::string& key, Vec2 point, Vec2 px) {
    using T = InputEvent::Type;
    const bool motion = e.type == T::MouseMotion || e.type == T::TouchDrag;
    const bool release = (e.type == T::MouseButton && !e.pressed) || e.type == T::TouchRelease || e.type == T::TouchCancel;
    const bool cancel = e.type == T::TouchCancel;
    const bool captured = _was_captured;
    auto held_by_other = [&](const char* role) {
        for (const auto& [f, r] : _touches) {
            if (f != finger && r == role) return true;
        }
        return false;
    };
    if (finger < 0) {
        if (motion) {
            if (_mobile && !captured && !_touches.count(-1) && !_touches.count(-2)) return false;
            if (captured || _role(-1) == "fire" || _touches.count(-2) || _free_view(point)) {
                _hover.clear();
                if (looked) looked(sim::Vec2{e.relative.x, e.relative.y});
                return true;
            }
            return false;
        }
        const std::string role = _role(finger);
        if (release) {
            if (role == "fire" || role == "zoom" || captured) {
                _release(finger, cancel);
                return true;
            }
            if (finger == -2) {
                _release(finger, cancel);
                return true;
            }
            return false;
        }
        const bool field = captured || _free_view(point);
        if (field || key == "fire" || key == "zoom") {
            if (finger == -2 || (key == "zoom" && !field)) {
                _touches[finger] = "zoom";
            } else {
                _touches[finger] = "fire";
                _fire_once = _can_fire();
                if (field && !captured) _action("capture", -1);
            }
            _request_redraw();
            return true;
        }
        return finger == -2;
    }
    // Fingers.
    if (motion) {
        if (_role(finger) == "fire" && _data.mode != 1) return true;
        auto drag = _last_drag.find(finger);
        if (drag == _last_drag.end()) return false;
        const Vec2 diff = px - drag->second;
        drag->second = px;
        const std::string role = _role(finger);
        if (role == "aim") {
            if (auto a = area("aim")) {
                Vec2 t = (point - a->centre()) / (a->w * 0.5f);
                if (t.length() > 1) t = t / t.length();
                _aim_thumb = t;
            }
        } else if (role == "zoom" && (px - _zoom_touch_origin).length() > 10 * ratio) {
            _zoom_tap_until = 0;
        }
        if ((diff.x != 0 || diff.y != 0) && looked) looked(sim::Vec2{diff.x, diff.y});
        return true;
    }
    if (release) {
        if (!_last_drag.count(finger)) return false;
        if (_role(finger) == "zoom" && key == "zoom" && !cancel && now() < _zoom_tap_until) _zoom_locked = !_zoom_locked;
        _release(finger, cancel);
        _request_redraw();
        return true;
    }
    bool got = false;
    if (key == "fire") {
        if (!_can_fire()) return true;
        _touches[finger] = "fire";
        _fire_once = true;
        got = true;
    } else if (key == "aim") {
        if (held_by_other("aim")) return true;
        _touches[finger] = "aim";
        if (auto a = area("aim")) {
            Vec2 t = (point - a->centre()) / (a->w * 0.5f);
            if (t.length() > 1) t = t / t.length();
            _aim_thumb = t;
        }
        got = true;
    } else if (key == "zoom") {
        if (held_by_other("zoom")) return true;
        _touches[finger] = "zoom";
        _zoom_touch_origin = px;
        _zoom_tap_until = now() + 260;
        got = true;
    } else if (key.empty() && _free_view(point)) {
        if (held_by_other("world")) return true;
        _touches[finger] = "world";
        got = true;
    }
    if (!got) return false;
    _last_drag[finger] = px;
    _request_redraw();
    return true;
}

void Hud::_move_stick(Vec2 point) {
    const auto s = area("stick");
    if (!s || s->w <= 0) return;
    Vec2 d = (point - s->centre()) / (0.4f * s->w);
    if (d.length() > 1) d = d / d.length();
    _stick = d;
}

void Hud::_release(int finger, bool cancel) {
    const std::string role = _role(finger);
    if (role == "stick") _stick = {};
    else if (role == "aim") _aim_thumb = {};
    else if (role == "zoom" && finger >= 0) _zoom_tap_until = 0;
    else if (role == "fire" && cancel && _walking()) _fire_once = false;
    _last_drag.erase(finger);
    _touches.erase(finger);
}

void Hud::_stop_touch_fire() {
    _fire_once = false;
    std::vector<int> fingers;
    for (const auto& [f, role] : _touches) {
        if (f >= 0 && role == "fire") fingers.push_back(f);
    }
    for (int f : fingers) _release(f, true);
}

void Hud::_clear_input() {
    _settings_open = false;
    _touches.clear();
    _hover.clear();
    _jump_until = 0;
    _reset_until = 0;
    _stick = {};
    _aim_thumb = {};
    _zoom_locked = false;
    _zoom_tap_until = 0;
    _fire_once = false;
    _last_drag.clear();
}

void Hud::window_touch_end(bool cancel) { _touch_end = std::pair{_touch_generation, cancel}; }

void Hud::end_frame() {
    if (!_touch_end) return;
    const auto [generation, cancel] = *_touch_end;
    _touch_end.reset();
    if (generation != _touch_generation) return;
    std::vector<int> fingers;
    for (const auto& [f, role] : _touches) {
        if (f >= 0) fingers.push_back(f);
    }
    for (int f : fingers) _release(f, cancel);
    _request_redraw();
}

// -- Keys ---------------------------------------------------------------------------------------

bool Hud::_keys(const InputEvent& e) {
    const Key k = e.code != Key::None ? e.code : e.key;
    if (e.pressed) _held.insert(k);
    else _held.erase(k);
    if (!_has_data) return false;
    if (exit_prompt) {
        if (e.pressed && !e.repeat && k == Key::Escape) {
            exit_prompt = false;
            _request_redraw();
        }
        return true;
    }
    const std::string name = _keyboard(e);
    if (name.empty()) return false;
    _press(name);
    return true;
}

std::string Hud::_keyboard(const InputEvent& e) const {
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
            return "model" + std::to_string(floor_mod(_selected + step, n));
        }
        if (k == Key::T) return "tuned";
    }
    if ((_tab == 0 || _tab == 3) && k == Key::H) return "hire";
    if (k == Key::I) return "cabin";
    if (_tab == 0 || _tab == 3) {
        const int seat = k == Key::J ? 1 : k == Key::K ? 2 : k == Key::L ? 3 : 0;
        if (seat > 0) return seat < _occupancy() ? "gear" + std::to_string(seat) : "";
    }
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
        _settings_open = !_settings_open;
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
    if (_test_drive() && !_is_pad(key) && !starts_with(key, "mission") &&
        !one_of(key, {"toggle", "close", "go", "back_to_fleet", "crew", "cabin", "quality", "voices", "sound", "quit",
                      "mode", "camera", "release", "online"}))
        return;
    if (_walking() && !one_of(key, {"mode", "fire", "online", "voices", "sound", "quality", "quit", "camera", "release"}))
        return;
    if (_landing() && (key == "mode" || key == "fire")) return;
    if (!key.empty() && !starts_with(key, "mission")) {
        _pending = -1;
        _until = 0;
    }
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
            _action("select", catalogue_id());
        }
        _action("toggle", -1);
    } else if (key == "missions") {
        _tab = 1;
        if (!_in_garage()) _action("toggle", -1);
    } else if (key == "online") {
        if (!_data.online && !_test_drive()) _action("online", -1);
        else _switch_metrics();
    } else if (key == "release") {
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
        if (key == "mode" && _mobile) _stop_touch_fire();
        _action(std::string(key), -1);
    } else if (starts_with(key, "tab") && key.size() == 4) {
        const int t = std::clamp(number("tab"), 0, 3);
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
            if (s < occupancy) {
                _person = s;
            } else if (s > occupancy) {
                _tip("Сначала займи место «" + std::string(SEATS[size_t(occupancy)]) + "»");
            } else if (_can_pay(sim::seats::hire_price(_data.kind, occupancy - 1))) {
                _tip("Свободное место · нажми «Купить» внизу");
            }
        }
    } else if (key == "train") {
        if (_in_garage() && _tab == 3) {
            const int rank = _data.skills[size_t(std::clamp(_person, 0, 3))];
            if (_can_pay(sim::seats::train_price(rank, _data.kind, _person))) _action("train", _person);
        }
    } else if (key == "outfit") {
        if (_in_garage() && _tab == 3) _press(_person == 0 ? "buy3" : "gear" + std::to_string(_person));
        return;
    } else if (starts_with(key, "gear")) {
        const int s = number("gear");
        if (_in_garage() && (_tab == 0 || _tab == 3) && s >= 1 && s <= 3 && s < occupancy) {
            _person = s;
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
        if (_can_jump()) _jump_until = now() + 110;
    } else if (key == "reset") {
        _reset_until = now() + 150;
    }
    _layout();
    _request_redraw();
}

bool Hud::_can_pay(int cost) {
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
    if (_loses_progress() && !(_pending == i && now() <= _pending_until)) {
        _pending = i;
        _pending_until = now() + 3700;
        return;
    }
    _pending = -1;
    _until = 0;
    _action("mission", i);
}

// -- Held controls ------------------------------------------------------------------------------

bool Hud::_down(std::string_view key) const {
    for (const auto& [f, role] : _touches) {
        if (role == key) return true;
    }
    if (key == "left") return _key_held(Key::A) || _key_held(Key::Left);
    if (key == "right") return _key_held(Key::D) || _key_held(Key::Right);
    if (key == "brake") return _key_held(Key::S) || _key_held(Key::Down);
    if (key == "gas") return _key_held(Key::W) || _key_held(Key::Up);
    if (key == "jump") return _key_held(Key::LeftShift) || _key_held(Key::RightShift) || now() < _jump_until;
    if (key == "reset") return _key_held(Key::R) || now() < _reset_until;
    if (key == "fire") return _walking() && _key_held(Key::Space);
    return false;
}

HudControls Hud::controls() {
    HudControls c;
    if (_in_garage() || _landing() || exit_prompt) return c;
    bool fired = _fire_once || _role(-1) == "fire" || (_walking() && _key_held(Key::Space));
    if (_walking() && _data.mode == 1) {
        for (const auto& [f, role] : _touches) {
            if (role == "fire") fired = true;
        }
    }
    _fire_once = false;
    Vec2 stick{};
    if (_walking() && _stick.dot(_stick) > 0.026f) stick = _stick / _stick.length();
    c.steer = ((_down("right") || stick.x > 0.38f) ? 1 : 0) - ((_down("left") || stick.x < -0.38f) ? 1 : 0);
    c.gas = _down("gas") || stick.y < -0.38f;
    c.brake = _down("brake") || stick.y > 0.38f;
    c.jump = _can_jump() && _down("jump");
    c.fire = fired && _walking() && _can_fire();
    c.reset = !_walking() && _can_replay() && _down("reset");
    c.aiming = _walking() && (_zoom_locked || _down("zoom"));
    return c;
}

}  // namespace ui
