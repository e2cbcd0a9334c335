/*
 * Feeds the same touches, clicks, wheel steps and key presses through the SDL and the web input
 * code and checks that both give equal InputEvent records. Small builders make the raw SDL events
 * and the page's field structs, is::normalise and the iw functions turn them into events, and
 * expect_same compares the pairs. An InputState per platform carries the finger indices, the scale
 * and the time of the last touch from call to call, so the events of a test must be sent in the
 * order they would happen.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/input_sdl.h"
#include "engine/input/input_web.h"

using engine::InputEvent;
using engine::InputState;
using engine::Key;
using Type = engine::InputEvent::Type;
namespace iw = engine::input_web;
namespace is = engine::input_sdl;

namespace {

// Both platforms must give the same record; only the clock differs.
void expect_same(const InputEvent& a, const InputEvent& b) {
    // These are EXPECT checks, so one run lists every field that differs.
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.finger, b.finger);
    EXPECT_FLOAT_EQ(a.position.x, b.position.x);
    EXPECT_FLOAT_EQ(a.position.y, b.position.y);
    EXPECT_FLOAT_EQ(a.relative.x, b.relative.x);
    EXPECT_FLOAT_EQ(a.relative.y, b.relative.y);
    EXPECT_EQ(a.button, b.button);
    EXPECT_EQ(a.pressed, b.pressed);
    EXPECT_EQ(a.buttons, b.buttons);
    EXPECT_FLOAT_EQ(a.wheel.x, b.wheel.x);
    EXPECT_FLOAT_EQ(a.wheel.y, b.wheel.y);
    EXPECT_EQ(a.emulated, b.emulated);
    // The key names are added to the message so that a mismatch can be read without looking up
    // enum values.
    EXPECT_EQ(a.code, b.code) << engine::key_name(a.code) << " vs " << engine::key_name(b.code);
    EXPECT_EQ(a.key, b.key) << engine::key_name(a.key) << " vs " << engine::key_name(b.key);
    EXPECT_EQ(a.character, b.character);
    EXPECT_EQ(a.repeat, b.repeat);
    EXPECT_EQ(a.shift, b.shift);
    EXPECT_EQ(a.ctrl, b.ctrl);
    EXPECT_EQ(a.alt, b.alt);
    EXPECT_EQ(a.meta, b.meta);
}

// A 1280 x 720 pixel window: SDL's points are pixels, the page's CSS pixels are two each.
InputState sdl_state() {
    // SDL gives finger positions as fractions of the window, so this size is needed to turn 0.25
    // into 320 pixels.
    InputState s;
    s.window_size = {1280, 720};
    return s;
}
// The window size is in real pixels here too, so the page itself is 640 x 360 CSS pixels, and a
// touch at 160 lands on pixel 320.
InputState web_state() {
    InputState s;
    s.window_size = {1280, 720};
    s.pixel_ratio = 2.0f;
    return s;
}

// Takes x and y as fractions from 0 to 1, not pixels. The fingers share one device unless a test
// says otherwise, so the finger id tells them apart.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    // SDL_Event is a union: it is zeroed first, then the member that belongs to the type is filled
    // in. The finger's dx and dy stay 0, so a drag's relative motion has to come from the position
    // remembered in the state.
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The list holds the fingers this event is about, not all that are down, as changedTouches does in
// the DOM.
iw::TouchFields touches(iw::TouchFields::Kind kind, std::vector<iw::TouchPoint> changed, double t = 0) {
    iw::TouchFields f;
    f.kind = kind;
    f.time_ms = t;
    f.changed = std::move(changed);
    return f;
}

// Passing SDL_TOUCH_MOUSEID as the mouse id makes this a click that SDL derived from a touch.
SDL_Event mouse_button(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// The default time of 10 s is far from the 0 that touches() uses, so a click does not count as the
// echo of a touch unless a test sets the times close together.
iw::MouseFields web_mouse(iw::MouseFields::Kind kind, int button, double x, double y, double t = 10000) {
    iw::MouseFields f;
    f.kind = kind;
    f.button = button;
    f.x = x;
    f.y = y;
    f.time_ms = t;
    return f;
}

// The scancode is the place on the keyboard, the keycode what the layout puts there; the two
// differ in the AZERTY and Russian cases.
SDL_Event sdl_key(bool down, SDL_Scancode sc, SDL_Keycode kc, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = kc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// The location follows the DOM: 1 is the left one of a pair, 2 the right one, 3 the keypad. The
// modifiers are in the order shift, ctrl, alt, meta.
iw::KeyFields web_key(bool down, std::string key, std::string code, int location = 0, bool repeat = false,
                      iw::Modifiers mods = {}) {
    iw::KeyFields f;
    f.down = down;
    f.key = std::move(key);
    f.code = std::move(code);
    f.location = location;
    f.repeat = repeat;
    f.mods = mods;
    return f;
}

// SDL sends all window changes under one type, with the kind in a second field.
SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

}  // namespace

TEST(Input, TouchesGetSmallFingerIndicesOnBothPlatforms) {
    InputState s = sdl_state(), w = web_state();
    // Two fingers down, the first drags and lifts, a third comes down and takes the free index 0.
    std::vector<InputEvent> from_sdl, from_web;
    // A failed ASSERT leaves just this lambda, not the test; it protects the dereference, and the
    // size checks further down stop the test.
    auto sdl = [&](const SDL_Event& e) {
        auto r = is::normalise(e, s);
        ASSERT_TRUE(r);
        from_sdl.push_back(*r);
    };
    // One page event can carry several fingers, so the result is a list, where SDL sends one event
    // per finger.
    auto web = [&](const iw::TouchFields& f) {
        for (const InputEvent& r : iw::touch(f, w)) from_web.push_back(r);
    };
    // Both platforms mean pixel (320, 360): 0.25 * 1280 and 0.5 * 720 here, 160 * 2 and 180 * 2 in
    // the page. The raw ids differ on purpose, since the small index is what must agree.
    sdl(finger(SDL_FINGERDOWN, 90001, 0.25f, 0.5f));
    web(touches(iw::TouchFields::Start, {{17, 160, 180}}));
    sdl(finger(SDL_FINGERDOWN, 90002, 0.75f, 0.5f));
    web(touches(iw::TouchFields::Start, {{23, 480, 180}}));
    // Moves by 10 pixels right and 4 up; in the page that is 5 and 2 CSS pixels.
    sdl(finger(SDL_FINGERMOTION, 90001, 0.25f + 10.0f / 1280, 0.5f - 4.0f / 720));
    web(touches(iw::TouchFields::Move, {{17, 165, 178}}));
    sdl(finger(SDL_FINGERUP, 90001, 0.25f + 10.0f / 1280, 0.5f - 4.0f / 720));
    web(touches(iw::TouchFields::End, {{17, 165, 178}}));
    // The second finger still holds index 1, so the new one gets 0, the lowest free index, and not
    // 2.
    sdl(finger(SDL_FINGERDOWN, 90003, 0.5f, 0.25f));
    web(touches(iw::TouchFields::Start, {{31, 320, 90}}));

    // Both lists must be complete before the loop indexes them.
    ASSERT_EQ(from_sdl.size(), 5u);
    ASSERT_EQ(from_web.size(), 5u);
    const Type types[] = {Type::TouchPress, Type::TouchPress, Type::TouchDrag, Type::TouchRelease, Type::TouchPress};
    const int fingers[] = {0, 1, 0, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(from_sdl[i].type, types[i]);
        EXPECT_EQ(from_sdl[i].finger, fingers[i]);
        expect_same(from_sdl[i], from_web[i]);
    }
    // Comparing the two platforms shows just that they agree; these checks pin the actual pixel
    // values.
    EXPECT_FLOAT_EQ(from_sdl[0].position.x, 320);
    EXPECT_NEAR(from_sdl[2].relative.x, 10, 1e-3);
    EXPECT_NEAR(from_sdl[2].relative.y, -4, 1e-3);
    // Motion of a finger nobody saw come down is dropped.
    EXPECT_FALSE(is::normalise(finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f), s));
    EXPECT_TRUE(iw::touch(touches(iw::TouchFields::Move, {{555, 1, 1}}), w).empty());
}

TEST(Input, TouchCancelAndFocusLossFreeTheFingers) {
    InputState w = web_state();
    // Id 4 gets index 0 and id 6 gets index 1, so cancelling id 6 must report finger 1 and leave
    // one finger down.
    iw::touch(touches(iw::TouchFields::Start, {{4, 10, 10}, {6, 20, 20}}), w);
    std::vector<InputEvent> cancel = iw::touch(touches(iw::TouchFields::Cancel, {{6, 21, 20}}), w);
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].type, Type::TouchCancel);
    EXPECT_EQ(cancel[0].finger, 1);
    EXPECT_EQ(w.fingers.down(), 1);
    EXPECT_EQ(iw::focus_lost(0, w).type, Type::FocusLost);
    // Losing focus empties the finger table, so the late lift of id 4 below finds no index and
    // gives no event.
    EXPECT_EQ(w.fingers.down(), 0);
    EXPECT_TRUE(iw::touch(touches(iw::TouchFields::End, {{4, 10, 10}}), w).empty());

    InputState s = sdl_state();
    is::normalise(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), s);
    auto lost = is::normalise(window_event(SDL_WINDOWEVENT_FOCUS_LOST), s);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->type, Type::FocusLost);
    // The same rule on the SDL side: the finger was forgotten with the focus, and its lift is
    // dropped.
    EXPECT_FALSE(is::normalise(finger(SDL_FINGERUP, 1, 0.5f, 0.5f), s));
    auto leave = is::normalise(window_event(SDL_WINDOWEVENT_LEAVE), s);
    ASSERT_TRUE(leave);
    expect_same(*leave, iw::pointer_leave(0));
    // A window event with no input meaning gives no record.
    EXPECT_FALSE(is::normalise(window_event(SDL_WINDOWEVENT_MOVED), s));

    // More fingers than indices: the extra ones are dropped, not given a clashing index.
    InputState many = web_state();
    std::vector<iw::TouchPoint> eleven;
    // Ids from 100 to 110 are all different, so each touch asks for an index of its own.
    for (int i = 0; i < 11; ++i) eleven.push_back({100 + i, double(i), 0});
    std::vector<InputEvent> down = iw::touch(touches(iw::TouchFields::Start, eleven), many);
    // The first MAX touches are kept in order, and the last of them has index MAX - 1.
    ASSERT_EQ(down.size(), size_t(engine::FingerTable::MAX));
    EXPECT_EQ(down.back().finger, engine::FingerTable::MAX - 1);
}

TEST(Input, MouseButtonsMotionAndTheEmulatedMark) {
    InputState s = sdl_state(), w = web_state();
    // Right button at the same place: SDL's button 3, the DOM's 2.
    auto a = is::normalise(mouse_button(true, SDL_BUTTON_RIGHT, 300, 200), s);
    // At two pixels per CSS pixel, (150, 100) is the same place as SDL's (300, 200).
    auto b = iw::mouse(web_mouse(iw::MouseFields::Down, 2, 150, 100), w);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->button, 3);
    EXPECT_TRUE(a->pressed);
    EXPECT_FALSE(a->emulated);
    expect_same(*a, *b);

    // Motion with the right and middle buttons held.
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 310;
    m.motion.y = 190;
    m.motion.xrel = 10;
    m.motion.yrel = -10;
    // SDL's mask has middle as 2 and right as 4, the DOM has right as 2 and middle as 4; with both
    // held each mask is 6, or 0b110.
    m.motion.state = SDL_BUTTON_RMASK | SDL_BUTTON_MMASK;
    iw::MouseFields wm = web_mouse(iw::MouseFields::Move, 0, 155, 95);
    // Movement is scaled like the position: 5 CSS pixels are SDL's 10.
    wm.movement_x = 5;
    wm.movement_y = -5;
    wm.buttons = 2 | 4;
    a = is::normalise(m, s);
    b = iw::mouse(wm, w);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->buttons, 0b110u);
    expect_same(*a, *b);

    // A mouse event made from a touch: SDL says so; in the page it follows a touch closely.
    a = is::normalise(mouse_button(true, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID), s);
    // The event lists no fingers, yet its time still counts as the last touch. The click 50 ms
    // later is marked as emulated, the one at 22000, two seconds after the touch, is not.
    iw::touch(touches(iw::TouchFields::End, {}, 20000), w);
    b = iw::mouse(web_mouse(iw::MouseFields::Down, 0, 5, 5, 20050), w);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->emulated);
    expect_same(*a, *b);
    b = iw::mouse(web_mouse(iw::MouseFields::Down, 0, 5, 5, 22000), w);
    EXPECT_FALSE(b->emulated);
    EXPECT_FALSE(iw::mouse(web_mouse(iw::MouseFields::Down, 9, 5, 5), w));  // no such button
}

TEST(Input, WheelIsCountedInNotches) {
    InputState s = sdl_state(), w = web_state();
    // Fills both the precise and the whole-number fields, as SDL does. Flipped means SDL reports
    // the direction reversed, so -1 flipped is a notch up.
    auto sdl_wheel = [&](float x, float y, bool flipped) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseX = x;
        e.wheel.preciseY = y;
        e.wheel.x = int(x);
        e.wheel.y = int(y);
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return *is::normalise(e, s);
    };
    // The mode is the DOM's deltaMode: 0 for pixels, 1 for lines, 2 for pages. Page deltas grow
    // downwards, so y changes sign on the way to notches.
    auto web_wheel = [&](double dx, double dy, int mode) {
        iw::WheelFields f;
        f.delta_x = dx;
        f.delta_y = dy;
        f.delta_mode = mode;
        return *iw::wheel(f, w);
    };
    // One notch up: SDL +1 (or -1 flipped); the page -100 pixels, -3 lines or -1 page.
    const InputEvent up = sdl_wheel(0, 1, false);
    EXPECT_FLOAT_EQ(up.wheel.y, 1.0f);
    for (const InputEvent& e : {sdl_wheel(0, -1, true), web_wheel(0, -100, 0), web_wheel(0, -3, 1), web_wheel(0, -1, 2)}) {
        EXPECT_EQ(e.type, Type::MouseWheel);
        EXPECT_FLOAT_EQ(e.wheel.y, 1.0f);
        EXPECT_FLOAT_EQ(e.wheel.x, 0.0f);
    }
    EXPECT_FLOAT_EQ(web_wheel(0, 250, 0).wheel.y, -2.5f);  // a touchpad's fine steps stay fractional
    // Sideways both platforms count right as positive, so 100 pixels must match SDL's +1 without a
    // change of sign.
    EXPECT_FLOAT_EQ(web_wheel(100, 0, 0).wheel.x, sdl_wheel(1, 0, false).wheel.x);
    iw::WheelFields bad;
    // A NaN delta must give no event, or it would spread into whatever adds up the wheel motion.
    bad.delta_y = NAN;
    EXPECT_FALSE(iw::wheel(bad, w));
}

TEST(Input, KeysByPositionAndByMeaning) {
    // Each case gives the same key press as both platforms report it, then the expected position,
    // meaning and character.
    struct Case {
        std::string name;
        SDL_Event sdl;
        iw::KeyFields web;
        Key code, key;
        char32_t character;
    };
    // A letter without a Key of its own gives Key::None and is known by its character alone. The
    // character ignores Shift: the page's Ё must come out as ё, U+0451, to match SDL's keycode.
    // Tab, Enter, the arrows, the modifiers and the keypad keys have character 0, even keypad 4,
    // whose page key is "4".
    const Case cases[] = {
        {"W on a US layout", sdl_key(true, SDL_SCANCODE_W, SDLK_w), web_key(true, "w", "KeyW"), Key::W, Key::W, U'w'},
        // AZERTY: the key where Q sits on a US keyboard means A.
        {"AZERTY A", sdl_key(true, SDL_SCANCODE_Q, SDLK_a), web_key(true, "a", "KeyQ"), Key::Q, Key::A, U'a'},
        // Russian layout: the position is A, the meaning the letter ф; with Shift the page says Ф.
        {"Russian ф", sdl_key(true, SDL_SCANCODE_A, 0x444), web_key(true, "ф", "KeyA"), Key::A, Key::None, U'ф'},
        {"Russian Ё with Shift", sdl_key(true, SDL_SCANCODE_GRAVE, 0x451, KMOD_LSHIFT),
         web_key(true, "Ё", "Backquote", 0, false, {true, false, false, false}), Key::Grave, Key::None, U'ё'},
        {"Escape", sdl_key(false, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), web_key(false, "Escape", "Escape"), Key::Escape,
         Key::Escape, 0},
        {"Space", sdl_key(true, SDL_SCANCODE_SPACE, SDLK_SPACE), web_key(true, " ", "Space"), Key::Space, Key::Space, U' '},
        {"Tab", sdl_key(true, SDL_SCANCODE_TAB, SDLK_TAB), web_key(true, "Tab", "Tab"), Key::Tab, Key::Tab, 0},
        {"Left arrow", sdl_key(true, SDL_SCANCODE_LEFT, SDLK_LEFT), web_key(true, "ArrowLeft", "ArrowLeft"), Key::Left,
         Key::Left, 0},
        {"Enter", sdl_key(true, SDL_SCANCODE_RETURN, SDLK_RETURN), web_key(true, "Enter", "Enter"), Key::Enter,
         Key::Enter, 0},
        {"keypad Enter", sdl_key(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), web_key(true, "Enter", "NumpadEnter", 3),
         Key::KpEnter, Key::KpEnter, 0},
        {"keypad 4", sdl_key(true, SDL_SCANCODE_KP_4, SDLK_KP_4), web_key(true, "4", "Numpad4", 3), Key::Kp4, Key::Kp4, 0},
        {"digit 3", sdl_key(true, SDL_SCANCODE_3, SDLK_3), web_key(true, "3", "Digit3"), Key::Num3, Key::Num3, U'3'},
        {"right Shift", sdl_key(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT),
         web_key(true, "Shift", "ShiftRight", 2, false, {true, false, false, false}), Key::RightShift, Key::RightShift, 0},
        {"left Alt", sdl_key(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
         web_key(true, "Alt", "AltLeft", 1, false, {false, false, true, false}), Key::LeftAlt, Key::LeftAlt, 0},
        {"F5", sdl_key(true, SDL_SCANCODE_F5, SDLK_F5), web_key(true, "F5", "F5"), Key::F5, Key::F5, 0},
        // Auto-repeat and modifiers come through as flags.
        {"Ctrl+G repeated", sdl_key(true, SDL_SCANCODE_G, SDLK_g, KMOD_LCTRL, true),
         web_key(true, "g", "KeyG", 0, true, {false, true, false, false}), Key::G, Key::G, U'g'},
        {"Meta+N", sdl_key(true, SDL_SCANCODE_N, SDLK_n, KMOD_LGUI),
         web_key(true, "n", "KeyN", 0, false, {false, false, false, true}), Key::N, Key::N, U'n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state per case, so nothing carries over; the page's key function needs no state
        // at all.
        InputState s;
        auto a = is::normalise(c.sdl, s);
        ASSERT_TRUE(a);
        InputEvent b = iw::key(c.web);
        EXPECT_EQ(a->type, Type::Key);
        EXPECT_EQ(a->code, c.code);
        EXPECT_EQ(a->key, c.key);
        EXPECT_EQ(a->character, c.character);
        // Also covers the repeat and modifier flags, which the table does not list as expected
        // values.
        expect_same(*a, b);
    }
    // Codes are matched exactly, including case, and an unknown or empty one gives Key::None.
    EXPECT_EQ(iw::key_from_code("KeyZ"), Key::Z);
    EXPECT_EQ(iw::key_from_code("Keyz"), Key::None);
    EXPECT_EQ(iw::key_from_code("F13"), Key::None);
    EXPECT_EQ(iw::key_from_code(""), Key::None);
    EXPECT_EQ(iw::key_from_key("Unidentified", 0), Key::None);
    EXPECT_EQ(engine::key_name(Key::KpEnter), "KpEnter");
}
