/*
 * Runs the account form: registering, signing in, signing out and retrying an occupied garage. A
 * mode picks the texts and the shown controls; _fit chooses between the full and the short layout,
 * and _arrange places the controls in content coordinates that drawing and tapping both shift by
 * the panel and the scroll. Taps and keys lead to _send, which locks the form and passes the
 * request to the submitted callback; the form stays locked until finish or dismiss is called. Call
 * frame regularly while the form is open, since the keyboard's height is polled there.
 */
#include "ui/android_account.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/input/input.h"

namespace ui {

namespace {

constexpr float PAD = 14;  // the panel's inner margin: panel = content + 2 × PAD
constexpr float GAP = 12;
constexpr float HEADING_HEIGHT = 50, LINE_HEIGHT = 31, WARNING_HEIGHT = 36;
constexpr Color BACKDROP = engine::rgba_hex(0x05070dc4);
constexpr std::string_view BULLET = "•";

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Counts the bytes that are not UTF-8 continuation bytes, so a two-letter Cyrillic word of four
// bytes gives 2.
size_t characters(std::string_view s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (uint8_t(c) & 0xc0) != 0x80; }));
}

// The length of the UTF-8 character at the start of s, 0 when it is not a well-formed one.
size_t utf8_length(std::string_view s) {
    if (s.empty()) return 0;
    const uint8_t c = uint8_t(s[0]);
    // The lead byte tells the length: 0xd0 shifted right by 5 is 6, so 2 bytes. A continuation
    // byte in first place matches no case and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((uint8_t(s[i]) & 0xc0) != 0x80) return 0;
    return n;
}

// Zeros are written first because clear by itself just drops the length.
void wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

// The texts of each mode; the last row (occupied) also stands for any unknown mode.
struct ModeTexts {
    std::string_view mode, heading, note, submit, switch_text, placeholder;
};
constexpr ModeTexts MODES[] = {
    {"register", "Сохранить гараж", "Запомни пароль. Восстановления пока нет.", "Сохранить гараж",
     "Уже есть гараж? Войти", "Придумай пароль"},
    {"login", "Войти в гараж", "Гостевой гараж вернётся при выходе из профиля.", "Войти", "Сохранить текущий гараж",
     "Пароль"},
    {"logout", "Гараж сохранён", "После выхода машины останутся в профиле.", "Выйти из профиля", "", ""},
    {"occupied", "Гараж уже открыт", "Закрой игру в браузере или на другом устройстве и подключись снова.",
     "Подключиться", "Выйти из профиля", ""},
};

// The right and bottom edges are outside, so two rectangles that touch never both claim a point.
bool inside(const Rect& r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }

}  // namespace

AndroidAccount::AndroidAccount(Platform platform) : _platform(std::move(platform)) {
    email.placeholder = "Электронная почта";
    email.limit = EMAIL_LIMIT;
    email.keyboard = Keyboard::email;
    password.limit = PASSWORD_LIMIT;
    password.masked = true;
    password.keyboard = Keyboard::password;
    close_button.text = "Закрыть";
    // Comes last because it lays out the form, and the layout measures the close button's text.
    _set_mode(REGISTER);
}

void AndroidAccount::present(std::string_view mail, bool occupied) {
    // The old touch setting is read only when the form was hidden. Presenting an open form again
    // would otherwise store the form's own setting, and dismiss would restore that.
    if (!visible) _touch_before = _platform.touch_to_mouse && _platform.touch_to_mouse();
    if (_platform.set_touch_to_mouse) _platform.set_touch_to_mouse(true);
    email.text.clear();
    // Needed before _set_mode, which reads _mail for the sign-out note and for the switch button
    // of an occupied garage.
    _mail = std::string(mail);
    visible = true;
    _fitting = true;
    _set_mode(occupied ? OCCUPIED : !mail.empty() ? LOGOUT : REGISTER);
}

// Each change of mode empties the password, while a typed address stays and carries over between
// registering and signing in.
void AndroidAccount::_set_mode(std::string_view m) {
    mode = std::string(m);
    wipe(password.text);
    warning.clear();
    warning_shown = false;
    const bool fields = _fields_shown();
    email.shown = password.shown = fields;
    if (!fields) focused = -1;
    // The search stops before the last row, so "not found" points at that row and can be read like
    // any match.
    const ModeTexts& t = *std::find_if(std::begin(MODES), std::end(MODES) - 1, [&](const ModeTexts& x) { return x.mode == mode; });
    heading = t.heading;
    note = mode == LOGOUT ? _mail + "\n" + std::string(t.note) : std::string(t.note);
    submit.text = t.submit;
    switch_button.text = t.switch_text;
    if (!t.placeholder.empty()) password.placeholder = t.placeholder;
    submit.shown = true;
    // Signing out of an occupied garage needs a known address; the player cannot close that one.
    switch_button.shown = mode == OCCUPIED ? !_mail.empty() : !t.switch_text.empty();
    close_button.shown = mode != OCCUPIED;
    scroll = 0;
    // Forced, because new texts and controls can change the height while the window and keyboard
    // stay the same.
    _fit(true);
}

// The answer to a request: unlocks the form in its present mode and shows the message, or hides
// the warning when it is empty. The password was dropped on sending, so another try needs it typed
// again.
void AndroidAccount::finish(std::string_view message) {
    pending = false;
    submit.enabled = switch_button.enabled = close_button.enabled = true;
    email.read_only = password.read_only = false;
    warning = std::string(message);
    warning_shown = !warning.empty();
    _fit(true);
}

// The player's way out, refused during a request and in an occupied garage; dismiss has neither
// check.
void AndroidAccount::close() {
    if (pending || mode == OCCUPIED) return;
    dismiss();
}

void AndroidAccount::dismiss() {
    if (_platform.set_touch_to_mouse) _platform.set_touch_to_mouse(_touch_before);
    // Also drops a pending request. It runs before compact is reset, as its _fit can set compact
    // again.
    finish("");
    email.text.clear();
    wipe(password.text);
    focused = -1;
    compact = false;  // a form opened again starts in full
    _hide_keyboard();
    const bool was_visible = visible;
    visible = false;
    _fitting = false;
    // Called after the form's state is settled, so the callback may present the form anew; a form
    // that was already hidden sends nothing.
    if (was_visible && dismissed) dismissed();
}

void AndroidAccount::_submit() {
    if (pending) return;
    if (_fields_shown()) {
        // An address of blanks counts as empty, but a password of blanks does not. The first empty
        // field gets the focus.
        const bool no_mail = trim(email.text).empty();
        if (no_mail || password.text.empty()) {
            warning = std::string(EMPTY_FIELDS);
            warning_shown = true;
            focus(no_mail ? 0 : 1);
            _fit(true);
            return;
        }
    }
    // The mode's own name is the operation, except that an occupied garage asks for a retry.
    _send(mode == OCCUPIED ? "retry" : mode);
}

// From an occupied garage this signs out at once; between registering and signing in it just
// changes the form.
void AndroidAccount::_switch() {
    if (pending) return;
    if (mode == OCCUPIED) _send("logout");
    else _set_mode(mode == REGISTER ? LOGIN : REGISTER);
}

void AndroidAccount::_send(const std::string& op) {
    if (pending) return;
    pending = true;
    warning = std::string(CONNECTING);
    warning_shown = true;
    submit.enabled = switch_button.enabled = close_button.enabled = false;
    email.read_only = password.read_only = true;
    // The password leaves the field as it is sent.
    std::string secret = std::move(password.text);
    // A moved-from string has no promised content, so the field is emptied explicitly.
    wipe(password.text);
    focused = -1;  // the fields are read-only until the answer
    _hide_keyboard();
    // A copy, because the callback may lead to dismiss, which clears email.text while the address
    // is still in use.
    const std::string address = email.text;
    _fit(true);
    // Comes after the form is locked and laid out, so a callback that calls finish straight away
    // has the last word.
    if (submitted) submitted(op, address, secret);
    wipe(secret);
}

// Hidden or disabled buttons and unknown names do nothing, so callers need not check first.
void AndroidAccount::press(std::string_view button) {
    if (button == "submit" && submit.shown && submit.enabled) _submit();
    else if (button == "switch" && switch_button.shown && switch_button.enabled) _switch();
    else if (button == "close" && close_button.shown && close_button.enabled) close();
}

void AndroidAccount::focus(int field) {
    Field* f = _field(field);
    focused = f && f->shown ? field : -1;
}

void AndroidAccount::set_window_size(int width, int height) {
    const Vec2 size{float(std::max(1, width)), float(std::max(1, height))};
    // Kept in pixels, since the keyboard's height arrives in pixels and _fit converts it.
    _window_height = std::max(1, height);
    // 720 units across the window's shorter side: a phone held upright gets a narrow form.
    ratio = std::max(0.001f, std::min(size.x, size.y) / 720.0f);
    // A window of 1080 by 2400 pixels has ratio 1.5 and becomes 720 by 1600 units.
    bounds = size / ratio;
}

void AndroidAccount::frame() {
    if (_fitting) _fit(false);
}

void AndroidAccount::_fit(bool force) {
    const float W = bounds.x, H = bounds.y;
    const double kb_pixels = _platform.keyboard_height ? std::max(0.0, _platform.keyboard_height()) : 0.0;
    // Pixels to units: 900 of 2400 pixels with H at 1600 is 600 units, leaving 1000 usable.
    const float keyboard = float(kb_pixels) * H / float(std::max(1, _window_height));
    // Compact feeds back into typing, so the short form stays when the keyboard closes or the
    // focus is lost. A request, a mode without fields or dismiss brings the full form back.
    typing = _fields_shown() && !pending && (compact || keyboard > 0 || focused >= 0);
    const float usable = std::max(104.0f, H - keyboard);
    // The layout is redone only when something it depends on has changed, which also keeps the
    // scroll from being reset at each frame.
    if (force || W != _last_width || usable != _last_usable || typing != _last_typing) {
        _last_width = W;
        _last_usable = usable;
        _last_typing = typing;
        wide = typing && W >= 960;
        compact = typing;
        heading_shown = !typing;
        if (mode == REGISTER) submit.text = wide ? "Сохранить" : "Сохранить гараж";
        submit.stretch = wide ? 0.65f : 1.0f;
        scroll = 0;
        _arrange();
    }
    // The panel: centred across; at the top while typing, else in the middle of what is left.
    const float pw = std::min(wide ? 1100.0f : 650.0f, W - 28);
    const float ph = std::min(_content_height + 2 * PAD, usable - 12);
    const Rect place{(W - pw) / 2, typing ? 6.0f : (usable - ph) / 2, pw, ph};
    if (place.x != panel.x || place.y != panel.y || place.w != panel.w || place.h != panel.h) panel = place;
    // While typing the focused field stays in view.
    if (typing) {
        const Field& f = focused == 1 ? password : email;
        const float view = std::max(0.0f, panel.h - 2 * PAD);
        // The bottom edge is tested first and the top last, so a field taller than the view shows
        // its top.
        if (f.rect.y + f.rect.h > scroll + view) scroll = f.rect.y + f.rect.h - view;
        if (f.rect.y < scroll) scroll = f.rect.y;
    }
}

std::vector<std::string> AndroidAccount::_note_lines(float width) {
    // Words are kept whole; the note's own line breaks stay.
    std::vector<std::string> lines;
    std::string_view rest = note;
    while (true) {
        const size_t nl = rest.find('\n');
        const std::string_view para = rest.substr(0, nl);
        std::string line;
        size_t at = 0;
        // The bound includes the end, so an empty paragraph still yields one empty line. After the
        // last word, at is size + 1 and the loop stops.
        while (at <= para.size()) {
            size_t sp = para.find(' ', at);
            if (sp == std::string_view::npos) sp = para.size();
            const std::string_view word = para.substr(at, sp - at);
            const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // A word too wide for the line gets a line to itself rather than being split.
            if (!line.empty() && _measure_text(candidate, FONT_TEXT) > width) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            at = sp + 1;
        }
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return lines;
}

// Places the controls from the panel's inner top left corner, before scrolling. The width formula
// must match the one in _fit, and the note must wrap as in draw, or the rows and the text drift
// apart.
void AndroidAccount::_arrange() {
    const float pw = std::min(wide ? 1100.0f : 650.0f, bounds.x - 28);
    const float cw = std::max(1.0f, pw - 2 * PAD);
    float y = 0;
    if (heading_shown) y += HEADING_HEIGHT + float(_note_lines(cw).size()) * LINE_HEIGHT + GAP;
    const bool fields = _fields_shown();
    bool submit_in_row = false;
    if (fields) {
        if (wide) {
            // The fields and the submit button share one row.
            const float share = 2.0f + submit.stretch, free = cw - 2 * GAP;
            // With cw 1072, free is 1048 and share 2.65: each field gets about 395 and the button
            // the remaining 257.
            const float fw = free / share;
            email.rect = {0, y, fw, FIELD_HEIGHT};
            password.rect = {fw + GAP, y, fw, FIELD_HEIGHT};
            submit.rect = {2 * (fw + GAP), y + (FIELD_HEIGHT - BUTTON_HEIGHT) / 2, free - 2 * fw, BUTTON_HEIGHT};
            submit_in_row = true;
            y += FIELD_HEIGHT + GAP;
        } else {
            email.rect = {0, y, cw, FIELD_HEIGHT};
            y += FIELD_HEIGHT + GAP;
            password.rect = {0, y, cw, FIELD_HEIGHT};
            y += FIELD_HEIGHT + GAP;
        }
    }
    if (warning_shown) {
        _warning_rect = {0, y, cw, WARNING_HEIGHT};
        y += WARNING_HEIGHT;
    }
    if (!submit_in_row) {
        submit.rect = {0, y, cw * submit.stretch, BUTTON_HEIGHT};
        y += BUTTON_HEIGHT + GAP;
    }
    if (switch_button.shown || close_button.shown) {
        const float close_w = std::max(CLOSE_MIN_WIDTH, _measure_text(close_button.text, FONT_BASE) + 40);
        // Without a close button the switch button takes the full width.
        const float switch_w = close_button.shown ? cw - close_w - GAP : cw;
        switch_button.rect = {0, y, switch_w, BUTTON_HEIGHT};
        close_button.rect = {cw - close_w, y, close_w, BUTTON_HEIGHT};
        y += BUTTON_HEIGHT;
    } else {
        // No row follows, so the gap left after the submit button is taken back.
        y -= GAP;
    }
    _content_height = y;
}

bool AndroidAccount::input(const engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    if (!visible) return false;
    // Emulated mouse presses are skipped because the touch itself is handled here; otherwise one
    // tap would count twice.
    if ((e.type == T::MouseButton && e.pressed && e.button == 1 && !e.emulated) || e.type == T::TouchPress) {
        _tap(e.position / ratio);
    } else if (e.type == T::MouseWheel) {
        // The part of the content that does not fit the panel; 0 when all of it does, which pins
        // the scroll.
        const float most = std::max(0.0f, _content_height - (panel.h - 2 * PAD));
        scroll = std::clamp(scroll - float(e.wheel.y) * 40.0f, 0.0f, most);
    } else if (e.type == T::Key && e.pressed) {
        Field* f = _field(focused);
        if (e.key == engine::Key::Backspace && f && !f->read_only && !f->text.empty()) {
            // Steps back over continuation bytes to the lead byte, so a two-byte Cyrillic letter
            // goes in one press.
            size_t cut = f->text.size() - 1;
            while (cut > 0 && (uint8_t(f->text[cut]) & 0xc0) == 0x80) --cut;
            f->text.erase(cut);
        } else if (e.key == engine::Key::Enter || e.key == engine::Key::KpEnter) {
            // Enter moves from the address to the password and submits from there; without a
            // focused field it does nothing.
            if (focused == 0) focus(1);
            else if (focused == 1) _submit();
        } else if (e.key == engine::Key::Tab && _fields_shown()) {
            focus(focused == 0 ? 1 : 0);
        }
    }
    // An open form takes every event, used or not, so nothing behind it reacts.
    return true;
}

void AndroidAccount::_tap(Vec2 at) {
    if (!inside(panel, at)) return;  // the backdrop takes the tap
    // The reverse of the shift in draw: with the panel at y 6 and scroll 40, a tap at 100 is
    // content y 120.
    const Vec2 p{at.x - panel.x - PAD, at.y - panel.y - PAD + scroll};
    for (int i = 0; i < 2; ++i) {
        Field* f = _field(i);
        if (f->shown && inside(f->rect, p)) {
            focus(i);
            return;
        }
    }
    // A tap in the panel beside the fields drops the focus, even when it hits no button.
    focused = -1;
    if (submit.shown && inside(submit.rect, p)) press("submit");
    else if (switch_button.shown && inside(switch_button.rect, p)) press("switch");
    else if (close_button.shown && inside(close_button.rect, p)) press("close");
}

void AndroidAccount::type_text(std::string_view utf8) {
    Field* f = _field(focused);
    if (!visible || !f || f->read_only) return;
    // The limit counts characters, not bytes, so Cyrillic text gets as many letters as Latin.
    size_t count = characters(f->text);
    while (!utf8.empty() && count < f->limit) {
        const size_t n = utf8_length(utf8);
        if (n == 0) {  // not UTF-8: that byte is dropped
            utf8.remove_prefix(1);
            continue;
        }
        const uint8_t c = uint8_t(utf8[0]);
        // ASCII control characters are skipped, so pasted line breaks and tabs do not enter a
        // field.
        if (n > 1 || (c >= 0x20 && c != 0x7f)) {
            f->text.append(utf8.substr(0, n));
            ++count;
        }
        utf8.remove_prefix(n);
    }
}

void AndroidAccount::draw(engine::Canvas& canvas, int width, int height) {
    if (!visible) return;
    // Updates the units to the canvas size; the rectangles themselves still come from the last
    // _fit.
    set_window_size(width, height);
    _canvas = &canvas;
    canvas.save();
    _reset_draw();
    _box({0, 0, bounds.x, bounds.y}, BACKDROP, 0);
    _box(panel, PANEL, 22, EDGE, 10);
    const float top = panel.y + PAD - scroll, left = panel.x + PAD;
    // Half a unit of slack keeps rounding from hiding a row that ends exactly at the margin.
    const float view_top = panel.y + PAD - 0.5f, view_bottom = panel.y + panel.h - PAD + 0.5f;
    // Only what lies wholly inside the panel is drawn; the rest is scrolled out of view.
    auto in_view = [&](float y, float h) { return top + y >= view_top && top + y + h <= view_bottom; };
    const float cw = panel.w - 2 * PAD;
    if (heading_shown) {
        float y = 0;
        if (in_view(y, HEADING_HEIGHT)) _text(heading, {left, top + y + HEADING_HEIGHT / 2}, FONT_HEADING, PAPER, cw);
        y += HEADING_HEIGHT;
        for (const std::string& line : _note_lines(cw)) {
            if (in_view(y, LINE_HEIGHT)) _text(line, {left, top + y + LINE_HEIGHT / 2}, FONT_TEXT, LOW, cw);
            y += LINE_HEIGHT;
        }
    }
    for (int i = 0; i < 2; ++i) {
        const Field& f = i == 0 ? email : password;
        if (!f.shown || !in_view(f.rect.y, f.rect.h)) continue;
        const Rect r{left + f.rect.x, top + f.rect.y, f.rect.w, f.rect.h};
        _box(r, f.read_only ? INK : SOFT, 14, focused == i ? SKY : EDGE);
        std::string shown;
        // One bullet per character, so the number shown does not depend on how many bytes a letter
        // takes.
        if (f.masked)
            for (size_t k = characters(f.text); k > 0; --k) shown += BULLET;
        else
            shown = f.text;
        if (shown.empty()) _text(f.placeholder, {r.x + 20, r.y + r.h / 2}, FONT_BASE, LOW, r.w - 40);
        else _text(shown, {r.x + 20, r.y + r.h / 2}, FONT_BASE, PAPER, r.w - 40);
    }
    if (warning_shown && in_view(_warning_rect.y, _warning_rect.h))
        _text(warning, {left, top + _warning_rect.y + WARNING_HEIGHT / 2}, FONT_TEXT, pending ? GOLD : CORAL, cw);
    auto button = [&](const Button& b, Color fill, Color ink) {
        if (!b.shown || !in_view(b.rect.y, b.rect.h)) return;
        const Rect r{left + b.rect.x, top + b.rect.y, b.rect.w, b.rect.h};
        // Copies, so fading a disabled button leaves the shared colours alone.
        Color f = fill, t = ink;
        if (!b.enabled) {
            f.a *= 0.45f;
            t.a *= 0.6f;
        }
        _box(r, f, 16, CLEAR, b.enabled ? 4 : 0);
        _center(b.text, {r.x + r.w / 2, r.y + r.h / 2}, FONT_BASE, t, r.w - 24);
    };
    button(submit, LIME, INK);
    button(switch_button, SOFT, PAPER);
    button(close_button, SOFT, PAPER);
    canvas.restore();
    // The canvas belongs to the caller, so the pointer is not kept past the call.
    _canvas = nullptr;
}

}  // namespace ui
