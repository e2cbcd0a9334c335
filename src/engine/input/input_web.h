#pragma once
// The browser's DOM events as our input records. The fields are those of the DOM events (as
// Emscripten's html5.h hands them over); the functions are pure apart from the InputState, so they
// build and are tested natively too. input_web_bind.cpp wires them to the page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

namespace engine::input_web {

struct Modifiers {
    bool shift = false, ctrl = false, alt = false, meta = false;
};

struct MouseFields {
    enum Kind { Down, Up, Move } kind = Move;
    double time_ms = 0.0;   // the event's timeStamp
    int button = 0;         // DOM: 0 left, 1 middle, 2 right, 3 back, 4 forward
    unsigned buttons = 0;   // DOM: 1 left, 2 right, 4 middle, 8 back, 16 forward
    double x = 0.0, y = 0.0;                   // CSS pixels from the canvas's top left
    double movement_x = 0.0, movement_y = 0.0;  // CSS pixels (also under pointer lock)
    Modifiers mods;
};

struct WheelFields {
    MouseFields mouse;
    double delta_x = 0.0, delta_y = 0.0;  // DOM: +y scrolls down
    int delta_mode = 0;                   // DOM: 0 pixels, 1 lines, 2 pages
};

struct TouchPoint {
    long identifier = 0;
    double x = 0.0, y = 0.0;  // CSS pixels from the canvas's top left
};

struct TouchFields {
    enum Kind { Start, Move, End, Cancel } kind = Start;
    double time_ms = 0.0;
    std::vector<TouchPoint> changed;  // changedTouches
    Modifiers mods;
};

struct KeyFields {
    bool down = true;
    double time_ms = 0.0;
    std::string key;   // the meaning: "a", "ф", "Enter", "ArrowLeft", " "
    std::string code;  // the position: "KeyA", "Digit1", "Enter", "NumpadEnter"
    int location = 0;  // DOM: 0 standard, 1 left, 2 right, 3 numpad
    bool repeat = false;
    Modifiers mods;
};

// A mouse event within this long after a touch is one the browser made from that touch.
constexpr double EMULATION_WINDOW_MS = 1000.0;
// Pixels of a wheel notch when the browser counts in pixels (Chromium's and Firefox's step), and
// lines of one when it counts in lines.
constexpr double PIXELS_PER_NOTCH = 100.0;
constexpr double LINES_PER_NOTCH = 3.0;

std::optional<InputEvent> mouse(const MouseFields& f, InputState& state);
std::optional<InputEvent> wheel(const WheelFields& f, InputState& state);
// One record per changed touch that is known (or, for a start, that got a finger index).
std::vector<InputEvent> touch(const TouchFields& f, InputState& state);
InputEvent key(const KeyFields& f);
// blur or the page hidden: also forgets every finger that is down.
InputEvent focus_lost(double time_ms, InputState& state);
InputEvent focus_gained(double time_ms);
InputEvent pointer_leave(double time_ms);
// pointerlockchange: the lock ended without our asking.
InputEvent capture_lost(double time_ms);

Key key_from_code(std::string_view code);
Key key_from_key(std::string_view key, int location, char32_t* character = nullptr);

}  // namespace engine::input_web
