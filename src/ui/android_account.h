#pragma once
// The Android account form: a full-screen modal over the game in which the player saves the guest
// garage under an e-mail address and password, signs in to a garage, signs out, or reconnects when
// the garage is open elsewhere. It only raises events; the client carries out what they ask and
// ends a submission with `finish`. The on-screen keyboard and the touch-to-mouse setting are the
// platform's, handed in so that the desktop build runs and tests the form. The password is a
// secret: it lives in the field until it is sent, and is never drawn in clear or logged.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/paint.h"

namespace engine {
struct InputEvent;
}

namespace ui {

class AndroidAccount : public Paint {
public:
    // The modes and what they show.
    static constexpr std::string_view REGISTER = "register";
    static constexpr std::string_view LOGIN = "login";
    static constexpr std::string_view LOGOUT = "logout";
    static constexpr std::string_view OCCUPIED = "occupied";

    static constexpr std::string_view EMPTY_FIELDS = "Введи почту и пароль.";
    static constexpr std::string_view CONNECTING = "Подключаемся…";
    static constexpr size_t EMAIL_LIMIT = 254;     // characters
    static constexpr size_t PASSWORD_LIMIT = 128;  // characters

    // Font sizes and touch sizes of the panel, in form units.
    static constexpr int FONT_BASE = 26, FONT_HEADING = 35, FONT_TEXT = 23;
    static constexpr float FIELD_HEIGHT = 72, BUTTON_HEIGHT = 70, CLOSE_MIN_WIDTH = 160;

    // What the platform does for the form; each may be left empty (no keyboard, no touch setting).
    struct Platform {
        std::function<double()> keyboard_height;  // the on-screen keyboard's height in window pixels
        std::function<void()> hide_keyboard;
        std::function<bool()> touch_to_mouse;     // whether touches are turned into mouse events
        std::function<void(bool)> set_touch_to_mouse;
    };

    enum class Keyboard { email, password };

    struct Field {
        std::string text;
        std::string placeholder;
        size_t limit = 0;  // characters
        bool masked = false;
        Keyboard keyboard = Keyboard::email;
        bool read_only = false;
        bool shown = false;
        Rect rect;  // in content units (before the scroll)
    };

    struct Button {
        std::string text;
        bool shown = false;
        bool enabled = true;
        float stretch = 1.0f;  // share of its row
        Rect rect;
    };

    explicit AndroidAccount(Platform platform = {});

    // Events.
    std::function<void(const std::string& op, const std::string& email, const std::string& password)> submitted;
    std::function<void()> dismissed;

    // Shows the form: `occupied` when occupied, else `logout` with an address, else `register`.
    void present(std::string_view mail, bool occupied = false);
    // Ends a pending submission: buttons and fields work again; the warning shows message (hidden
    // when empty).
    void finish(std::string_view message);
    // Closes the form unless a submission is pending or the garage is open elsewhere.
    void close();
    // Closes the form in any state.
    void dismiss();

    // The window's size in pixels; the form's units follow it.
    void set_window_size(int width, int height);
    // Once a frame: fits the panel to the on-screen keyboard while the form is shown.
    void frame();
    // The window's events; while shown the form takes every one (its backdrop covers the game).
    bool input(const engine::InputEvent& event);
    // Text the platform's text input produced, for the focused field.
    void type_text(std::string_view utf8);
    // Focuses a field: 0 the address, 1 the password, -1 none.
    void focus(int field);
    // Presses a button as a tap would: "submit", "switch" or "close".
    void press(std::string_view button);
    void draw(engine::Canvas& canvas, int width, int height);

    // -- State (read by the client and tests) ----------------------------------------------------
    bool visible = false;
    bool pending = false;
    std::string mode;
    std::string heading, note;
    bool heading_shown = true;
    std::string warning;
    bool warning_shown = false;
    Field email, password;
    Button submit, switch_button, close_button;
    int focused = -1;
    bool compact = false;
    bool wide = false;
    bool typing = false;
    float scroll = 0.0f;
    Rect panel;  // in form units

private:
    void _set_mode(std::string_view m);
    void _submit();
    void _send(const std::string& op);
    void _switch();
    // Lays the panel out again when its inputs changed (always when forced).
    void _fit(bool force);
    void _arrange();
    bool _fields_shown() const { return mode == REGISTER || mode == LOGIN; }
    Field* _field(int i) { return i == 0 ? &email : i == 1 ? &password : nullptr; }
    void _hide_keyboard() {
        if (_platform.hide_keyboard) _platform.hide_keyboard();
    }
    void _tap(Vec2 at);
    std::vector<std::string> _note_lines(float width);

    Platform _platform;
    std::string _mail;         // the address the form was presented with
    bool _touch_before = false;
    bool _fitting = false;
    int _window_height = 720;
    // The layout's inputs last time, so that it is redone only when they change.
    float _last_width = -1, _last_usable = -1;
    bool _last_typing = false;
    float _content_height = 0;
    Rect _warning_rect;
};

}  // namespace ui
