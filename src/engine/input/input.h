#pragma once
// One input event model for the desktop (SDL2) and the browser. The platform's events are turned
// into these records by pure normalisers (input_sdl.h, input_web.h) that keep their little state
// (which finger has which index, when the last touch came) in an InputState the caller owns.
//
// Positions are window pixels, y downward. Wheel amounts are notches: +y away from the user
// (scrolling up), +x to the right. Mouse buttons: 1 left, 2 middle, 3 right, 4 back, 5 forward.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/vec.h"

namespace engine {

// A key, named by its place on a US keyboard (for positions) or by its meaning (for meanings).
enum class Key : uint16_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Enter, Tab, Space, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, LeftMeta, RightMeta, CapsLock,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Grave, Comma, Period, Slash,
    Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9, KpEnter, KpPlus, KpMinus, KpMultiply, KpDivide, KpPeriod,
};

// "A", "Num1", "Escape", "KpEnter"...; "" for None.
std::string_view key_name(Key key);

struct InputEvent {
    enum class Type : uint8_t {
        None,
        TouchPress,
        TouchDrag,
        TouchRelease,
        TouchCancel,   // the platform took the touch away: no release happened
        MouseButton,
        MouseMotion,
        MouseWheel,
        Key,
        FocusLost,     // the window or the application lost focus, or the page was hidden
        FocusGained,
        PointerLeave,  // the mouse pointer left the window
        CaptureLost,   // the platform ended the mouse capture (pointer lock) by itself
    };
    Type type = Type::None;
    double time = 0.0;  // seconds, the platform's clock

    // Touch: a small finger index, the lowest free one when the finger came down (0, 1, ...).
    int finger = -1;
    Vec2 position;
    // Motion since the previous event of the same finger or mouse, in pixels (also while the mouse
    // is captured and the position stands still).
    Vec2 relative;

    int button = 0;
    bool pressed = false;    // a mouse button or a key went down (false: up)
    uint32_t buttons = 0;    // mouse buttons held, bit (button - 1)
    Vec2 wheel;
    // A mouse event made by the platform from a touch (or a touch made from the mouse).
    bool emulated = false;

    Key code = Key::None;    // the physical position
    Key key = Key::None;     // the meaning in the current layout
    char32_t character = 0;  // the meaning as a lower-case character when it is one ('a', U'ф')
    bool repeat = false;
    bool shift = false, ctrl = false, alt = false, meta = false;
};

// Small finger indices for the platform's touch ids.
class FingerTable {
public:
    static constexpr int MAX = 10;
    // The finger's index, taking the lowest free one for a new id; -1 when all are taken.
    int press(int64_t id, Vec2 at);
    // The index of a finger that is down, or -1.
    int find(int64_t id) const;
    // Motion of a finger that is down: its index and the motion since its last position.
    int move(int64_t id, Vec2 at, Vec2* relative);
    // Frees the finger's index; returns it, or -1 for an unknown id.
    int release(int64_t id);
    void clear();
    int down() const;

private:
    struct Slot {
        bool used = false;
        int64_t id = 0;
        Vec2 last;
    };
    Slot _slots[MAX];
};

struct InputState {
    FingerTable fingers;
    // Window size in pixels, to place the desktop's normalised touch positions.
    Vec2 window_size{1, 1};
    // Pixels per platform unit (SDL's window points, the browser's CSS pixels).
    float pixel_ratio = 1.0f;
    // The browser: when the last touch event came (seconds) and whether one ever did, to mark
    // the mouse events the browser makes from touches.
    double last_touch_time = -1e9;
    Vec2 last_mouse;
};

// Captures the mouse for looking around (relative motion with the pointer hidden; the browser's
// pointer lock) or releases it. False when the platform refused.
bool capture_mouse(bool on);
bool mouse_captured();
// Whether the device reports a touch screen (SDL's touch devices; the browser's touch points).
bool touch_screen_present();

}  // namespace engine
