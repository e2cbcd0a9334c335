/*
 * Turns plain copies of DOM event fields into the engine's input records. Times go from
 * milliseconds to seconds, and positions from CSS pixels to canvas pixels through the state's
 * pixel ratio. Mouse and touch handling meet in the shared InputState: touch stores when the last
 * touch happened, and mouse compares its own time with that to mark emulated events, so events
 * have to be passed in the order they arrive. Key events need no state and are looked up twice,
 * once by position and once by meaning.
 */
#include "engine/input/input_web.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/canvas/font.h"

namespace engine::input_web {

namespace {

// Positions by DOM code string. Letters, digits, numpad digits and function keys are absent
// because key_from_code computes them. Two strings may share a key: "OSLeft" and "MetaLeft" both
// give LeftMeta.
constexpr std::pair<std::string_view, Key> NAMED_CODES[] = {
    {"Escape", Key::Escape}, {"Enter", Key::Enter}, {"Tab", Key::Tab}, {"Space", Key::Space},
    {"Backspace", Key::Backspace}, {"Delete", Key::Delete}, {"Insert", Key::Insert}, {"Home", Key::Home},
    {"End", Key::End}, {"PageUp", Key::PageUp}, {"PageDown", Key::PageDown}, {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up}, {"ArrowDown", Key::Down}, {"ShiftLeft", Key::LeftShift},
    {"ShiftRight", Key::RightShift}, {"ControlLeft", Key::LeftCtrl}, {"ControlRight", Key::RightCtrl},
    {"AltLeft", Key::LeftAlt}, {"AltRight", Key::RightAlt}, {"MetaLeft", Key::LeftMeta},
    {"MetaRight", Key::RightMeta}, {"OSLeft", Key::LeftMeta}, {"OSRight", Key::RightMeta},
    {"CapsLock", Key::CapsLock}, {"Minus", Key::Minus}, {"Equal", Key::Equals},
    {"BracketLeft", Key::LeftBracket}, {"BracketRight", Key::RightBracket}, {"Backslash", Key::Backslash},
    {"Semicolon", Key::Semicolon}, {"Quote", Key::Apostrophe}, {"Backquote", Key::Grave},
    {"Comma", Key::Comma}, {"Period", Key::Period}, {"Slash", Key::Slash}, {"NumpadEnter", Key::KpEnter},
    {"NumpadAdd", Key::KpPlus}, {"NumpadSubtract", Key::KpMinus}, {"NumpadMultiply", Key::KpMultiply},
    {"NumpadDivide", Key::KpDivide}, {"NumpadDecimal", Key::KpPeriod},
};

// Named meanings; modifiers take their side from the location.
constexpr std::pair<std::string_view, Key> NAMED_KEYS[] = {
    {"Escape", Key::Escape}, {"Esc", Key::Escape}, {"Enter", Key::Enter}, {"Tab", Key::Tab},
    {"Backspace", Key::Backspace}, {"Delete", Key::Delete}, {"Insert", Key::Insert}, {"Home", Key::Home},
    {"End", Key::End}, {"PageUp", Key::PageUp}, {"PageDown", Key::PageDown}, {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up}, {"ArrowDown", Key::Down}, {"Left", Key::Left},
    {"Right", Key::Right}, {"Up", Key::Up}, {"Down", Key::Down}, {"CapsLock", Key::CapsLock},
};

// Lower case for Latin A to Z and Russian letters only; other characters come back unchanged. 'Ф'
// is 0x424 and becomes 0x444.
char32_t lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    // Ё lies outside the А to Я block and its small form is 0x50 away, not 0x20, so it needs its
    // own line.
    if (c == 0x401) return 0x451;
    return c;
}

// Expects a character that has been through lower(): 'A' gives None, 'a' gives Key::A. The
// arithmetic relies on the letters and the digits each being consecutive in Key. A letter such as
// 'ф' has no key here.
Key key_for_char(char32_t c) {
    if (c >= 'a' && c <= 'z') return Key(int(Key::A) + int(c - 'a'));
    if (c >= '0' && c <= '9') return Key(int(Key::Num0) + int(c - '0'));
    switch (c) {
        case ' ': return Key::Space;
        case '-': return Key::Minus;
        case '=': return Key::Equals;
        case '[': return Key::LeftBracket;
        case ']': return Key::RightBracket;
        case '\\': return Key::Backslash;
        case ';': return Key::Semicolon;
        case '\'': return Key::Apostrophe;
        case '`': return Key::Grave;
        case ',': return Key::Comma;
        case '.': return Key::Period;
        case '/': return Key::Slash;
        default: return Key::None;
    }
}

// Swaps the right and middle bits, keeps left, back and forward, and drops higher bits. Left and
// right held is 3 in the DOM and 5 here.
uint32_t our_buttons(unsigned dom) {
    // DOM's order is left, right, middle; ours is left, middle, right.
    return (dom & 1u) | (dom & 2u ? 4u : 0u) | (dom & 4u ? 2u : 0u) | (dom & 24u);
}

void apply(InputEvent& e, const Modifiers& m) {
    e.shift = m.shift;
    e.ctrl = m.ctrl;
    e.alt = m.alt;
    e.meta = m.meta;
}

}  // namespace

Key key_from_code(std::string_view code) {
    // The exact length test comes first, so code[3] is in range and longer strings that begin with
    // "Key" go on to the table.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return Key(int(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return Key(int(Key::Num0) + (code[5] - '0'));
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return Key(int(Key::Kp0) + (code[6] - '0'));
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int n = 0;
        // A character that is not a digit drives n so far below zero that later digits can't bring
        // it back: "Fx5" gives -100 and then -995. "F12" gives 1, then 12. "F13" is out of range
        // and ends as None.
        for (char c : code.substr(1)) n = (c >= '0' && c <= '9') ? n * 10 + (c - '0') : -100;
        if (n >= 1 && n <= 12) return Key(int(Key::F1) + n - 1);
    }
    for (const auto& [name, k] : NAMED_CODES)
        if (name == code) return k;
    return Key::None;
}

// A key string of one printable code point is a character; anything else is looked up as a name
// and reports character 0. Names that are not known give None.
Key key_from_key(std::string_view key, int location, char32_t* character) {
    char32_t ch = 0;
    Key k = Key::None;
    std::vector<char32_t> cps = decode_utf8(key);
    // Control characters, DEL and U+FFFD, the mark of undecodable text, are not taken as
    // characters.
    if (cps.size() == 1 && cps[0] >= 0x20 && cps[0] != 0x7F && cps[0] != 0xFFFD) {
        ch = lower(cps[0]);
        k = key_for_char(ch);
        // The location tells the numpad's digits from the top row: "7" gives Num7 at location 0
        // and Kp7 at location 3.
        if (location == 3 && ch >= '0' && ch <= '9') k = Key(int(Key::Kp0) + int(ch - '0'));
        if (location == 3 && k == Key::None) {
            switch (ch) {
                case '+': k = Key::KpPlus; break;
                case '-': k = Key::KpMinus; break;
                case '*': k = Key::KpMultiply; break;
                case '/': k = Key::KpDivide; break;
                case '.': case ',': k = Key::KpPeriod; break;
                default: break;
            }
        }
        // On the numpad a character is reported only if no key was found for it, so "7" there
        // yields Kp7 and character 0.
        if (location == 3) ch = k == Key::None ? ch : 0;
    } else if (key == "Shift") {
        k = location == 2 ? Key::RightShift : Key::LeftShift;
    } else if (key == "Control") {
        k = location == 2 ? Key::RightCtrl : Key::LeftCtrl;
    } else if (key == "Alt" || key == "AltGraph") {
        // AltGraph is the right Alt whatever location the browser gives.
        k = location == 2 || key == "AltGraph" ? Key::RightAlt : Key::LeftAlt;
    } else if (key == "Meta" || key == "OS") {
        k = location == 2 ? Key::RightMeta : Key::LeftMeta;
    } else if (key == "Enter" && location == 3) {
        // Has to come before the table, which would turn the numpad's Enter into the plain one.
        k = Key::KpEnter;
    } else if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key_from_code(key) != Key::None) {
        // Function keys have the same names as code and as key, so the position parser serves
        // both.
        k = key_from_code(key);
    } else {
        for (const auto& [name, nk] : NAMED_KEYS)
            if (name == key) k = nk;
    }
    if (character) *character = ch;
    return k;
}

std::optional<InputEvent> mouse(const MouseFields& f, InputState& st) {
    InputEvent e;
    e.time = f.time_ms / 1000.0;
    const float r = st.pixel_ratio;
    e.position = {float(f.x) * r, float(f.y) * r};
    // last_touch_time is in seconds, hence the factor. After a touch at 5000 ms, a mouse event at
    // 5300 ms is emulated and one at 6000 ms is not; a negative difference means the mouse event
    // is older than the touch.
    const double since_touch = f.time_ms - st.last_touch_time * 1000.0;
    e.emulated = since_touch >= 0.0 && since_touch < EMULATION_WINDOW_MS;
    e.buttons = our_buttons(f.buttons);
    apply(e, f.mods);
    // Stored before the button check below, so an event refused there still updates the last
    // position.
    st.last_mouse = e.position;
    if (f.kind == MouseFields::Move) {
        e.type = InputEvent::Type::MouseMotion;
        e.relative = {float(f.movement_x) * r, float(f.movement_y) * r};
        return e;
    }
    if (f.button < 0 || f.button > 4) return std::nullopt;
    e.type = InputEvent::Type::MouseButton;
    // Unlike the button mask, DOM button numbers already run left, middle, right, so adding one is
    // enough: left is 1, right is 3.
    e.button = f.button + 1;
    e.pressed = f.kind == MouseFields::Down;
    return e;
}

std::optional<InputEvent> wheel(const WheelFields& f, InputState& st) {
    // In page mode one page counts as one notch.
    double unit = f.delta_mode == 0 ? PIXELS_PER_NOTCH : f.delta_mode == 1 ? LINES_PER_NOTCH : 1.0;
    if (!std::isfinite(f.delta_x) || !std::isfinite(f.delta_y)) return std::nullopt;
    InputEvent e;
    e.type = InputEvent::Type::MouseWheel;
    e.time = f.mouse.time_ms / 1000.0;
    e.position = {float(f.mouse.x) * st.pixel_ratio, float(f.mouse.y) * st.pixel_ratio};
    // The sign of y is turned because the DOM counts downwards: 200 pixels down become -2, and so
    // do 6 lines.
    e.wheel = {float(f.delta_x / unit), float(-f.delta_y / unit)};
    e.buttons = our_buttons(f.mouse.buttons);
    apply(e, f.mouse.mods);
    return e;
}

std::vector<InputEvent> touch(const TouchFields& f, InputState& st) {
    std::vector<InputEvent> out;
    // Set even when no record comes out, since the browser may still send mouse events for this
    // touch.
    st.last_touch_time = f.time_ms / 1000.0;
    for (const TouchPoint& p : f.changed) {
        InputEvent e;
        e.time = f.time_ms / 1000.0;
        e.position = {float(p.x) * st.pixel_ratio, float(p.y) * st.pixel_ratio};
        apply(e, f.mods);
        switch (f.kind) {
            case TouchFields::Start:
                e.type = InputEvent::Type::TouchPress;
                e.finger = st.fingers.press(p.identifier, e.position);
                break;
            case TouchFields::Move:
                e.type = InputEvent::Type::TouchDrag;
                e.finger = st.fingers.move(p.identifier, e.position, &e.relative);
                break;
            case TouchFields::End:
            case TouchFields::Cancel:
                e.type = f.kind == TouchFields::End ? InputEvent::Type::TouchRelease : InputEvent::Type::TouchCancel;
                // The move comes before the release so that relative is asked for while the finger
                // is still registered.
                st.fingers.move(p.identifier, e.position, &e.relative);
                e.finger = st.fingers.release(p.identifier);
                break;
        }
        // A negative index means the finger table has no place for this touch, so its record is
        // dropped.
        if (e.finger >= 0) out.push_back(e);
    }
    return out;
}

InputEvent key(const KeyFields& f) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.time = f.time_ms / 1000.0;
    e.pressed = f.down;
    e.repeat = f.repeat;
    e.code = key_from_code(f.code);
    // With a Russian layout, "KeyA" and "ф" give code A, key None and the character 'ф'; shortcuts
    // by position and text input can both use the one record.
    e.key = key_from_key(f.key, f.location, &e.character);
    apply(e, f.mods);
    return e;
}

namespace {
// A record that carries only its type and time.
InputEvent bare(InputEvent::Type type, double time_ms) {
    InputEvent e;
    e.type = type;
    e.time = time_ms / 1000.0;
    return e;
}
}  // namespace

InputEvent focus_lost(double time_ms, InputState& st) {
    // The fingers forgotten here get no release or cancel record, so readers of the records must
    // end their touches on FocusLost.
    st.fingers.clear();
    return bare(InputEvent::Type::FocusLost, time_ms);
}

InputEvent focus_gained(double time_ms) { return bare(InputEvent::Type::FocusGained, time_ms); }

InputEvent pointer_leave(double time_ms) { return bare(InputEvent::Type::PointerLeave, time_ms); }

InputEvent capture_lost(double time_ms) { return bare(InputEvent::Type::CaptureLost, time_ms); }

}  // namespace engine::input_web
