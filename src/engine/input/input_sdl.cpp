/*
 * Turns SDL events into InputEvent records, one at most for each event, and answers for the mouse
 * capture and the touch screen through SDL. normalise does the work: it maps keys with the two key
 * functions, scales positions to pixels and keeps the finger slots and the last mouse position in
 * the caller's InputState. It holds no state of its own, so its results depend on the event, that
 * InputState and the order of the calls.
 */
#include "engine/input/input_sdl.h"

#include <SDL.h>

#include <cmath>

namespace engine::input_sdl {

namespace {

// Folds the ASCII and Russian letters and returns other characters unchanged. In both main ranges
// the small letter lies 32 higher: U'Ф' (0x424) gives U'ф' (0x444).
char32_t lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;  // Cyrillic capitals
    if (c == 0x401) return 0x451;                  // Ё
    return c;
}

// Keeps buttons 1 to 5 and drops higher ones. Left and right held together give bits 0 and 2,
// which is 5.
uint32_t our_buttons(uint32_t sdl) {
    uint32_t out = 0;
    for (int b = 1; b <= 5; ++b)
        if (sdl & SDL_BUTTON(b)) out |= 1u << (b - 1);
    return out;
}

}  // namespace

// The ranges work because SDL and Key number these runs in step: SDL_SCANCODE_3 lies two past
// SDL_SCANCODE_1, so it gives Num1 + 2 = Num3.
Key key_from_scancode(SDL_Scancode c) {
    if (c >= SDL_SCANCODE_A && c <= SDL_SCANCODE_Z) return Key(int(Key::A) + (c - SDL_SCANCODE_A));
    if (c >= SDL_SCANCODE_1 && c <= SDL_SCANCODE_9) return Key(int(Key::Num1) + (c - SDL_SCANCODE_1));
    if (c >= SDL_SCANCODE_F1 && c <= SDL_SCANCODE_F12) return Key(int(Key::F1) + (c - SDL_SCANCODE_F1));
    if (c >= SDL_SCANCODE_KP_1 && c <= SDL_SCANCODE_KP_9) return Key(int(Key::Kp1) + (c - SDL_SCANCODE_KP_1));
    switch (c) {
        // SDL puts 0 after 9, both in the main row and on the keypad, while Key puts it before 1,
        // so the two zeros stay outside the ranges.
        case SDL_SCANCODE_0: return Key::Num0;
        case SDL_SCANCODE_KP_0: return Key::Kp0;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_RETURN: return Key::Enter;
        case SDL_SCANCODE_RETURN2: return Key::Enter;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_LGUI: return Key::LeftMeta;
        case SDL_SCANCODE_RGUI: return Key::RightMeta;
        case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::Apostrophe;
        case SDL_SCANCODE_GRAVE: return Key::Grave;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        case SDL_SCANCODE_KP_ENTER: return Key::KpEnter;
        case SDL_SCANCODE_KP_PLUS: return Key::KpPlus;
        case SDL_SCANCODE_KP_MINUS: return Key::KpMinus;
        case SDL_SCANCODE_KP_MULTIPLY: return Key::KpMultiply;
        case SDL_SCANCODE_KP_DIVIDE: return Key::KpDivide;
        case SDL_SCANCODE_KP_PERIOD: return Key::KpPeriod;
        // The event is still reported, with code None.
        default: return Key::None;
    }
}

// Gives the key's meaning in the current layout and, through character, its lower-case character,
// or 0 for keys such as Enter, the arrows and the keypad. character may be null.
Key key_from_keycode(SDL_Keycode k, char32_t* character) {
    char32_t ch = 0;
    Key key = Key::None;
    if (k >= SDLK_a && k <= SDLK_z) {
        key = Key(int(Key::A) + (k - SDLK_a));
        ch = char32_t(k);
    } else if (k >= SDLK_0 && k <= SDLK_9) {
        // Unlike the scancodes, these key codes are ASCII, where 0 comes first, so one range
        // covers all ten digits.
        key = Key(int(Key::Num0) + (k - SDLK_0));
        ch = char32_t(k);
    } else if (k >= SDLK_F1 && k <= SDLK_F12) {
        key = Key(int(Key::F1) + (k - SDLK_F1));
    } else if (k >= SDLK_KP_1 && k <= SDLK_KP_9) {
        key = Key(int(Key::Kp1) + (k - SDLK_KP_1));
    } else {
        switch (k) {
            case SDLK_KP_0: key = Key::Kp0; break;
            case SDLK_ESCAPE: key = Key::Escape; break;
            case SDLK_RETURN: key = Key::Enter; break;
            case SDLK_RETURN2: key = Key::Enter; break;
            case SDLK_TAB: key = Key::Tab; break;
            case SDLK_SPACE: key = Key::Space; ch = ' '; break;
            case SDLK_BACKSPACE: key = Key::Backspace; break;
            case SDLK_DELETE: key = Key::Delete; break;
            case SDLK_INSERT: key = Key::Insert; break;
            case SDLK_HOME: key = Key::Home; break;
            case SDLK_END: key = Key::End; break;
            case SDLK_PAGEUP: key = Key::PageUp; break;
            case SDLK_PAGEDOWN: key = Key::PageDown; break;
            case SDLK_LEFT: key = Key::Left; break;
            case SDLK_RIGHT: key = Key::Right; break;
            case SDLK_UP: key = Key::Up; break;
            case SDLK_DOWN: key = Key::Down; break;
            case SDLK_LSHIFT: key = Key::LeftShift; break;
            case SDLK_RSHIFT: key = Key::RightShift; break;
            case SDLK_LCTRL: key = Key::LeftCtrl; break;
            case SDLK_RCTRL: key = Key::RightCtrl; break;
            case SDLK_LALT: key = Key::LeftAlt; break;
            case SDLK_RALT: key = Key::RightAlt; break;
            case SDLK_LGUI: key = Key::LeftMeta; break;
            case SDLK_RGUI: key = Key::RightMeta; break;
            case SDLK_CAPSLOCK: key = Key::CapsLock; break;
            case SDLK_MINUS: key = Key::Minus; ch = '-'; break;
            case SDLK_EQUALS: key = Key::Equals; ch = '='; break;
            case SDLK_LEFTBRACKET: key = Key::LeftBracket; ch = '['; break;
            case SDLK_RIGHTBRACKET: key = Key::RightBracket; ch = ']'; break;
            case SDLK_BACKSLASH: key = Key::Backslash; ch = '\\'; break;
            case SDLK_SEMICOLON: key = Key::Semicolon; ch = ';'; break;
            case SDLK_QUOTE: key = Key::Apostrophe; ch = '\''; break;
            case SDLK_BACKQUOTE: key = Key::Grave; ch = '`'; break;
            case SDLK_COMMA: key = Key::Comma; ch = ','; break;
            case SDLK_PERIOD: key = Key::Period; ch = '.'; break;
            case SDLK_SLASH: key = Key::Slash; ch = '/'; break;
            case SDLK_KP_ENTER: key = Key::KpEnter; break;
            case SDLK_KP_PLUS: key = Key::KpPlus; break;
            case SDLK_KP_MINUS: key = Key::KpMinus; break;
            case SDLK_KP_MULTIPLY: key = Key::KpMultiply; break;
            case SDLK_KP_DIVIDE: key = Key::KpDivide; break;
            case SDLK_KP_PERIOD: key = Key::KpPeriod; break;
            // key stays None here, so only ch tells such a key apart. Codes with the scancode bit
            // stand for no character, and the bounds drop control codes, DEL and values beyond
            // Unicode.
            default:
                // Keys of other layouts report their character as the key code (U'ф').
                if (!(k & SDLK_SCANCODE_MASK) && k > 0x20 && k < 0x110000 && k != 0x7F) ch = lower(char32_t(k));
                break;
        }
    }
    if (character) *character = ch;
    return key;
}

// Call it for each event in the order SDL gives them: a finger's motion and release count only
// after its press was seen, and the wheel takes its position from earlier mouse events. Events
// that make no record return nullopt.
std::optional<InputEvent> normalise(const SDL_Event& e, InputState& st) {
    InputEvent out;
    out.time = double(e.common.timestamp) / 1000.0;
    const float r = st.pixel_ratio;
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Ids are per device; fold the device in so two touch screens never share a finger.
            const int64_t id = int64_t(uint64_t(e.tfinger.fingerId) * 31u + uint64_t(e.tfinger.touchId));
            // Touch coordinates run from 0 to 1 across the window, so they scale by its size in
            // pixels and not by pixel_ratio: 0.5 in a window 1920 wide is 960.
            out.position = {e.tfinger.x * st.window_size.x, e.tfinger.y * st.window_size.y};
            out.emulated = e.tfinger.touchId == SDL_MOUSE_TOUCHID;
            if (e.type == SDL_FINGERDOWN) {
                out.type = InputEvent::Type::TouchPress;
                out.finger = st.fingers.press(id, out.position);
            } else if (e.type == SDL_FINGERMOTION) {
                out.type = InputEvent::Type::TouchDrag;
                out.finger = st.fingers.move(id, out.position, &out.relative);
            } else {
                out.type = InputEvent::Type::TouchRelease;
                // The move comes first, because it works out the last stretch of motion from the
                // slot that release then frees.
                st.fingers.move(id, out.position, &out.relative);
                out.finger = st.fingers.release(id);
            }
            // Drops an eleventh finger, which finds no free slot, and the motion or release of a
            // finger that was not stored or was cleared when the focus went.
            if (out.finger < 0) return std::nullopt;
            return out;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.type = InputEvent::Type::MouseButton;
            out.button = e.button.button;
            out.pressed = e.type == SDL_MOUSEBUTTONDOWN;
            // SDL gives mouse positions in window points: x 100 at a pixel_ratio of 2 is pixel
            // 200.
            out.position = {float(e.button.x) * r, float(e.button.y) * r};
            out.emulated = e.button.which == SDL_TOUCH_MOUSEID;
            st.last_mouse = out.position;
            return out;
        case SDL_MOUSEMOTION:
            out.type = InputEvent::Type::MouseMotion;
            out.position = {float(e.motion.x) * r, float(e.motion.y) * r};
            // Taken from SDL and not from the difference of two positions, so it still works in
            // relative mode, where the position can stand still.
            out.relative = {float(e.motion.xrel) * r, float(e.motion.yrel) * r};
            out.buttons = our_buttons(e.motion.state);
            out.emulated = e.motion.which == SDL_TOUCH_MOUSEID;
            st.last_mouse = out.position;
            return out;
        case SDL_MOUSEWHEEL: {
            // With flipped (natural) scrolling SDL reports the signs reversed; -1 turns them back,
            // so a preciseY of -1 becomes +1, away from the user.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            out.type = InputEvent::Type::MouseWheel;
            out.wheel = {e.wheel.preciseX * flip, e.wheel.preciseY * flip};
            // The place of the last button or motion event, which is why both store it in
            // last_mouse.
            out.position = st.last_mouse;
            out.emulated = e.wheel.which == SDL_TOUCH_MOUSEID;
            return out;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            out.type = InputEvent::Type::Key;
            out.pressed = e.type == SDL_KEYDOWN;
            out.repeat = e.key.repeat != 0;
            // The two differ when the layout is not US: on a French keyboard the key at the US Q
            // place gives code Q, but key A and character 'a'.
            out.code = key_from_scancode(e.key.keysym.scancode);
            out.key = key_from_keycode(e.key.keysym.sym, &out.character);
            const uint16_t mod = e.key.keysym.mod;
            // Each of these masks covers the left and the right key, so either one sets the flag.
            out.shift = mod & KMOD_SHIFT;
            out.ctrl = mod & KMOD_CTRL;
            out.alt = mod & KMOD_ALT;
            out.meta = mod & KMOD_GUI;
            return out;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Frees the indices, since the releases may not arrive once the focus is gone.
                    // No release or cancel record is made for these fingers; FocusLost stands for
                    // them all.
                    st.fingers.clear();
                    out.type = InputEvent::Type::FocusLost;
                    return out;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = InputEvent::Type::FocusGained; return out;
                case SDL_WINDOWEVENT_LEAVE: out.type = InputEvent::Type::PointerLeave; return out;
                default: return std::nullopt;
            }
        // Mobile systems send this when the application leaves the screen; it is handled like a
        // window that lost focus.
        case SDL_APP_WILLENTERBACKGROUND:
            st.fingers.clear();
            out.type = InputEvent::Type::FocusLost;
            return out;
        default: return std::nullopt;
    }
}

}  // namespace engine::input_sdl

namespace engine {

// SDL returns 0 on success and a negative value when relative mode is not supported.
bool capture_mouse(bool on) { return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0; }
bool mouse_captured() { return SDL_GetRelativeMouseMode() == SDL_TRUE; }
bool touch_screen_present() { return SDL_GetNumTouchDevices() > 0; }

}  // namespace engine
