// The career dashboard's frame: its race layout, keys and presses, the chase camera's zoom
// gestures, the diagnostics switch, the Android update offer, the page's Android-app offer and
// the order of drawing. The panels are in vuda_panels.cpp, the cached touch tiles in
// vuda_tiles.cpp.
#include "ui/vuda_dashboard.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Turns the named areas that _layout() registers into the race screen's presses and picture. Keys
// and points resolve to an area name in _keyboard() and _at(), and _press() acts on it, while
// input() takes the camera gesture first and hands the rest to the base. The box helpers read
// area(), so they give real positions only after the areas they lean on have been added.
// _offer_box, _stats_open and expanded are shared by layout, input and painting.
bool named(const engine::InputEvent& e, engine::Key k) { return e.code == k || e.key == k; }

}  // namespace

VudaDashboard::VudaDashboard() { android_offer = _android_ready(); }

bool VudaDashboard::_android_ready() const { return page && page->available() && page->android_ready(); }

const net::CareerFeed* VudaDashboard::feed() const {
    auto* const* fp = std::get_if<net::CareerFeed*>(&vuda);
    return fp ? *fp : nullptr;
}

// -- The client's calls -------------------------------------------------------------------------

void VudaDashboard::offer_update(int code) {
    // A repeated or lower code is ignored, so _offered only rises and a code of 0 never brings up
    // the button. A higher one also ends the retry wait, so it can be pressed at once.
    if (code <= _offered) return;
    _offered = code;
    _retry_until = 0;
    _request_redraw();
}

void VudaDashboard::download_feedback(bool opened) {
    _browser_opened = opened;
    // Until this moment the button shows the outcome instead of the offer, and _press() refuses
    // another apk_update.
    _retry_until = now() + 4000;
    _request_redraw();
}

// -- Rectangles ---------------------------------------------------------------------------------

Rect VudaDashboard::_garage_account_box() const {
    return {22, _portrait ? 151.0f : can_deploy ? 271.0f : 211.0f, 206, 52};
}

Rect VudaDashboard::_room_box() const {
    // Without an "online" area the zero rectangle stands in, which leaves a box of no height.
    const Rect o = area("online").value_or(Rect{});
    return {o.x - 136, o.y, 128, o.h};
}

Rect VudaDashboard::_stats_box() const {
    Rect r = _room_box();
    const Rect v = area("voices").value_or(Rect{});
    // Stretches from the room badge's left edge to the right edge of "voices", so the open panel
    // covers the whole row of buttons between them.
    r.w = v.x + v.w - r.x;
    return r;
}

Rect VudaDashboard::_fps_box() const {
    const Rect c = area("chase").value_or(Rect{});
    return {c.x - 102, c.y, FPS_WIDTH, c.h};
}

bool VudaDashboard::_separate_fps() const { return _simple_hud() || bounds.x >= 920; }

// An empty rectangle means there is no place for the account button. In the race both "chase" and
// "voices" must be laid out first, as the result hangs on them; _camera_tip() also places itself
// below this box.
Rect VudaDashboard::_profile_box() const {
    const bool browser = page && page->available();
    if (_in_garage()) return browser && area("cabin") ? _garage_account_box() : Rect{};
    const auto chase = area("chase");
    if (_walking() || !chase) return {};
    const Rect voices = area("voices").value_or(Rect{});
    if (!_portrait && _simple_hud()) {
        const Rect fps = _fps_box();
        return {fps.x - 220, fps.y, 212, voices.h};
    }
    return {bounds.x - 230, voices.y + voices.h + 10, 212, voices.h};
}

Rect VudaDashboard::_map_area() const {
    if (_in_garage() || _walking()) return Hud::_map_area();
    const float m = _mobile ? 144.0f : 126.0f;
    const Rect left = area("left").value_or(Rect{0, bounds.y, 0, 0});
    return {18, left.y - m - 14, m, m};
}

Rect VudaDashboard::_wallet_box() const {
    if (_in_garage() || _walking()) return Hud::_wallet_box();
    return area("statement").value_or(Rect{});
}

float VudaDashboard::_board_top() const {
    const Rect l = area("leaders").value_or(Rect{});
    // The expanded rows push this edge down: four rows of 54 add 216.
    float top = l.y + l.h - 34;
    if (expanded) top += _row_height() * float(_row_count());
    return top;
}

// -- Layout -------------------------------------------------------------------------------------

void VudaDashboard::_layout() {
    HuntHud::_layout();
    // _at() maps presses to the panel under these same conditions. A panel left open without them
    // could not be closed by a press on it and would keep input() from handling the camera
    // gesture.
    if (_stats_open && (!_shared_room() || _simple_hud())) _stats_open = false;
    // Replaces the base's area by an empty one; _utility() checks the width before drawing it.
    if (_simple_hud()) _add("online", {});
    if (_walking()) return;
    if (!account_label.empty() && _in_garage()) {
        const Rect a = _garage_account_box();
        _add("account", a);
        // The quit button only moves out of the account box's way; it keeps the base's size.
        if (const auto q = area("quit"))
            _add("quit", {a.x + (_portrait ? 218.0f : 0.0f), a.y + (_portrait ? 0.0f : 64.0f), q->w, q->h});
    }
    if (_in_garage()) return;

    const float W = bounds.x, H = bounds.y;
    const bool touch = _mobile;
    const bool browser = page && page->available();
    const float b = touch ? 66 : 54, s = touch ? 62 : 46, R = W - 18, U = browser ? R - 73 : R;
    const float p = touch ? 148 : 88, pw = touch ? 120 : 74, ph = touch ? 112 : 53, y = H - ph - 21;
    _add("toggle", {R - 158, 18, 158, b});
    _add("statement", {W - 310, 18, 126, b});
    if (_offered > 0) {
        // The update offer wins over the page's app offer because both use _offer_box. The 646
        // keeps the box 10 clear of the leaders strip, which ends at 318: with W = 800 the width
        // is 154 and the left edge 328.
        const float w = std::min(172.0f, W - 646);
        _offer_box = {W - 310 - w - 8, 18, w, b};
        _add("apk_update", _offer_box);
    } else if (android_offer) {
        // The page lays its own Android-app offer over this box, left of the wallet.
        const float w = std::min(W - 646, std::clamp(W - 1060, 254.0f, 330.0f));
        _offer_box = {W - 310 - w - 8, 18, w, b};
    }
    _add("leaders", {18, 28 + b, BOARD_W, s});
    // With an FPS box of its own, the second row also holds that box and the camera button, and e
    // = 176 moves "online" left to make room. Otherwise the camera button drops to the third row,
    // 8 left of the account box.
    const bool own_fps = _separate_fps();
    if (!_simple_hud()) {
        const float bw = _shared_room() ? 98 : 134, e = own_fps ? 176 : 0;
        _add("online", {U - 70 - bw - e, 28 + b, bw, s});
    }
    _add("voices", {U - 62, 28 + b, 62, s});
    _add("chase", own_fps ? Rect{U - 136, 28 + b, 66, s} : Rect{R - 286, 38 + b + s, 66, s});
    // This must follow "voices" and "chase", which _profile_box() reads. With no label, or once
    // signed in, an account area added by the base is removed so that it can't be pressed.
    if (!account_label.empty() && !account_signed_in) _add("account", _profile_box());
    else _hit.erase(std::remove_if(_hit.begin(), _hit.end(), [](const auto& h) { return h.first == "account"; }),
                    _hit.end());
    for (int i = 0; i < 2; ++i) _add(i == 0 ? "left" : "right", {18 + (pw + 10) * float(i), y, pw, ph});
    _add("brake", {R - 2 * p - 10, y, p, ph});
    _add("gas", {R - p, y, p, ph});
    // The jump button spans both pedals, 10 above them. The crew card then rises by another 90,
    // keeping a gap of 10 to whatever is below it.
    const bool jump = _can_jump();
    if (jump) _add("jump", {R - 2 * p - 10, y - 90, 2 * p + 10, 80});
    const float c = touch ? 106 : 92, g = jump ? 100 : 10;
    _add("crew", {R - 294, y - c - g, 294, c});
}

// -- The page's Android-app offer ----------------------------------------------------------------

void VudaDashboard::_position_screen_button() {
    HuntHud::_position_screen_button();
    // The constructor sets android_offer only where there is a page, and the call through page
    // below depends on that.
    if (!android_offer || _in_garage() || _walking()) return;
    const float W = bounds.x, H = bounds.y;
    // Written as !(W > 0) so that NaN is rejected too, before the divisions.
    if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H)) return;
    const Rect& b = _offer_box;
    const std::array<double, 4> slot{b.x / W, b.y / H, b.w / W, b.h / H};
    for (double v : slot)
        if (!std::isfinite(v)) return;
    // The page is told only when the fractions differ from the last ones sent, so repeated calls
    // with an unchanged layout cost it nothing.
    if (_android_slot == slot) return;
    _android_slot = slot;
    page->layout_android(slot[0], slot[1], slot[2], slot[3]);
}

// -- Input --------------------------------------------------------------------------------------

std::string VudaDashboard::_keyboard(const engine::InputEvent& e) const {
    // Auto-repeat is left out, otherwise holding L would flip the standings open and shut. Keys
    // with a modifier go to the base.
    if (!_in_garage() && e.type == engine::InputEvent::Type::Key && e.pressed && !e.repeat && !e.alt && !e.ctrl &&
        !e.meta) {
        if (named(e, engine::Key::C) && !_walking()) return "chase";
        if (named(e, engine::Key::L)) return "leaders";
    }
    return HuntHud::_keyboard(e);
}

std::string VudaDashboard::_at(Vec2 point) const {
    if (_shared_room() && !_simple_hud() && !_in_garage() && !_walking()) {
        // Comes before the base's lookup: the open panel lies over other buttons, and a press
        // anywhere on it must close it rather than reach them.
        if (_stats_open && _stats_box().contains(point)) return "diagnostics";
        if (!_stats_open && _room_box().contains(point)) return "room";
    }
    return HuntHud::_at(point);
}

void VudaDashboard::_press(std::string_view key) {
    if (key == "chase") {
        _chase_cycle();
    } else if (key == "account") {
        _action("account", -1);
    } else if (key == "apk_update") {
        if (area("apk_update") && _offered > 0 && now() >= _retry_until) _action("apk_update", _offered);
    } else if (key == "room" || key == "diagnostics") {
        _stats_open = key == "room";
        _request_redraw();
    } else if (key == "leaders") {
        expanded = !expanded;
        // _board_top() depends on expanded, so the layout is rebuilt after the flip.
        _layout();
        _request_redraw();
    } else {
        HuntHud::_press(key);
    }
}

void VudaDashboard::_set_chase(double value) {
    // Steps of 0.2 added up drift off their grid (five notches from -1 give -5.55e-17, not 0);
    // the zoom is kept on a fine grid so that the presets and the saved value come out exact.
    chase_zoom = std::clamp(std::round(value * 1e9) / 1e9, -1.0, 1.0);
    _chase_tip_until = now() + 1700;
    _request_redraw();
}

// Goes from standard to near, to far and back to standard. A zoom between presets counts as the
// nearest band: 0.6 jumps to -1, while 0.4 and exactly 0.5 jump to 1.
void VudaDashboard::_chase_cycle() { _set_chase(chase_zoom > 0.5 ? -1.0 : chase_zoom < -0.5 ? 0.0 : 1.0); }

std::string_view VudaDashboard::_preset(double zoom) {
    return zoom > 0.5 ? "Близко" : zoom < -0.5 ? "Далеко" : "Стандарт";
}

bool VudaDashboard::input(const engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    const auto chase = area("chase");
    if (_walking() || _in_garage() || _stats_open || statement || !chase || e.emulated) return Hud::input(e);
    if (e.type == T::MouseWheel) {
        if (e.wheel.y == 0) return Hud::input(e);
        // One notch is a tenth of the range, so ten lead from -1 to 1.
        _set_chase(chase_zoom + 0.2 * double(e.wheel.y));
        return true;
    }
    const bool touchy = e.type == T::TouchPress || e.type == T::TouchDrag || e.type == T::TouchRelease ||
                        e.type == T::TouchCancel || e.type == T::MouseMotion ||
                        (e.type == T::MouseButton && e.button == 1);
    if (!touchy) return Hud::input(e);
    const bool mouse = e.type == T::MouseMotion || e.type == T::MouseButton;
    // The mouse takes the finger number -1, which lets it share the finger table with touches.
    const int finger = mouse ? -1 : e.finger;
    const Vec2 at = e.position / ratio;
    const bool press = e.type == T::TouchPress || (e.type == T::MouseButton && e.pressed);
    const bool release = e.type == T::TouchRelease || e.type == T::TouchCancel || (e.type == T::MouseButton && !e.pressed);
    // Who holds the button is read from the finger table alone: the base drops held fingers on
    // its own (focus lost, the pointer leaving, a layout rebuild, the page's touch end).
    if (_role(finger) == "chase") {
        if (e.type == T::TouchDrag || e.type == T::MouseMotion) {
            const Vec2 d = at - _chase_from;
            // The drag starts beyond 10 units (100 squared), and its axis is fixed at that moment,
            // so a later sideways wobble doesn't switch it.
            if (!_chase_dragging && d.x * d.x + d.y * d.y > 100) {
                _chase_dragging = true;
                _chase_horizontal = std::abs(d.x) > std::abs(d.y);
            }
            // Measured from where the press began, not from the last event, so rounding doesn't
            // pile up. 114 units make a full step: from 0, dragging up by 57 gives 0.5.
            if (_chase_dragging) _set_chase(_chase_start + double(_chase_horizontal ? d.x : -d.y) / 114.0);
        } else if (release) {
            _touches.erase(finger);
            // A cancelled touch puts back the zoom from before the press. A release on the button
            // without a drag counts as a tap; after a drag only the tip lingers.
            if (e.type == T::TouchCancel) chase_zoom = _chase_start;
            else if (!_chase_dragging && chase->contains(at)) _chase_cycle();
            else _chase_tip_until = now() + 1700;
            _request_redraw();
        }
        return true;
    }
    if (press && chase->contains(at)) {
        // One finger at a time owns the gesture. A second press on the button is consumed but
        // changes nothing, so it can't reset the starting point.
        const bool held = std::any_of(_touches.begin(), _touches.end(), [](const auto& t) { return t.second == "chase"; });
        if (!held) {
            _touches[finger] = "chase";
            _chase_from = at;
            _chase_start = chase_zoom;
            _chase_dragging = false;
            _request_redraw();
        }
        return true;
    }
    return Hud::input(e);
}

// -- Drawing order ------------------------------------------------------------------------------

void VudaDashboard::_driving() {
    if (_walking()) {
        HuntHud::_driving();
        return;
    }
    const Race r = race();
    const sim::Car* me = r.car(0);
    if (!me) return;
    const std::vector<sim::TargetTag>& tags = r.tags;
    // Later painters cover earlier ones: the tags lie under the map and panels, and the statement
    // comes last, on top of them.
    _tags(r, tags);
    _map.paint(*this);
    _clock_panel();
    _leaders(tags, *me);
    _feedback(*me);
    _utility();
    _crew_button();
    _pedals();
    _camera_tip();
    if (statement) _statement(r, *me);
}

}  // namespace ui
