// The on-foot overlay: the trooper card, the landing card, the stick, the reticle, the camera,
// zoom, fire-mode and fire controls, the touch trigger with its shot flash, the aim wheel and the
// foot info card.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ui/hud.h"

namespace ui {

namespace {

// Rounds to tenths before printing, so an exact tie goes away from zero: 0.25 becomes 2.5, then 3,
// and prints as 0.3, where "%.1f" alone would usually give 0.2. snprintf cuts anything longer than
// the buffer instead of writing past it.
std::string point_tenths(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", std::round(v * 10.0) / 10.0);
    return buf;
}

// Rounds up for countdowns and heights, so 2.1 shows as 3. The 1e-9 slack absorbs floating-point
// noise: 3.0000000001 stays 3 and doesn't jump to 4. NaN and infinity give 0, because converting
// them to int is undefined.
int up(double v) { return std::isfinite(v) ? int(std::ceil(v - 1e-9)) : 0; }

// Where the reticle stands: the client's crosshair (pixels), else the screen's centre.
Vec2 reticle_position(const Hud& h) {
    const auto& cross = h.data().crosshair;
    // Both coordinates must be finite, otherwise the centre is used. Dividing by ratio turns
    // pixels into overlay units, and the 0.001 floor keeps a zero ratio from producing infinities
    // that would then reach every reticle stroke.
    if (cross && std::isfinite(cross->x) && std::isfinite(cross->y))
        return Vec2{float(cross->x), float(cross->y)} / std::max(h.ratio, 0.001f);
    return h.bounds / 2;
}

}  // namespace

void Hud::confirm_foot_shot() {
    // The argument is a moment on the now() clock, not a duration. The redraw request follows so
    // that the flash is painted without waiting for some other change.
    _foot.flash(now() + 180);
    _request_redraw();
}

// Gives the rectangle that paint() uses for the landing card or the info card, and whose centre
// also places the toast. A change here moves all three.
Rect Hud::_foot_info() const {
    if (_mobile) {
        float w = _landing() ? 340.0f : 392.0f;
        // The cap leaves 266 units free on either side. With bounds.x at 900 the walking card is
        // 368 wide and 60 high; at 880 it is 348, below 360, so it grows to 84. The landing card
        // holds one line and stays 60 high at any width.
        w = std::min(w, bounds.x - 532);
        const float h = (w < 360 && !_landing()) ? 84.0f : 60.0f;
        return {(bounds.x - w) / 2, bounds.y - 24 - h, w, h};
    }
    float cy = bounds.y - 54;
    if (_portrait) {
        // In portrait the card moves above the camera button: its centre is 48 over the button's
        // top, and with a half height of 30 that leaves a gap of 18. Without a camera area the
        // bottom position stays.
        if (const auto cam = area("camera")) cy = cam->y - 48;
    }
    return {(bounds.x - 340) / 2, cy - 30, 340, 60};
}

void Hud::_trooper() {
    std::string situation;
    Color tint = TEAL;
    // The order sets the priority: being out hides altitude, and altitude hides the building name.
    // The tint chosen here also colours the badge and the title, so the three always agree.
    if (_data.out > 0) {
        situation = "Выбит";
        tint = CORAL;
    } else if (_data.altitude > 0) {
        situation = "Снижение";
        tint = GOLD;
    } else {
        situation = _data.inside.empty() ? "На улице" : _data.inside;
    }
    const Rect card{18, 18, 300, 78};
    _box(card, PANEL, 35, RIM, 4);
    const Vec2 badge{card.x + 39, card.y + 39};
    _disk(badge, 31, tint);
    _icon(_landing() ? "chute" : "deploy", badge, 34, INK);
    _text(_data.rpg ? "ДЕСАНТ   ·   БРОНЯ " + std::to_string(_data.vest) : "ДЕСАНТ", {card.x + 82, card.y + 26}, 16,
          tint);
    _text(situation, {card.x + 82, card.y + 52}, 21, PAPER, card.w - 96);
    // A button is drawn only when area() yields a rectangle for its role, so the layout decides
    // which buttons exist and this code needs no conditions of its own for that.
    if (const auto r = area("return_car")) {
        _box(*r, _tone("return_car", PANEL), 15, TEAL, 0);
        _icon("car", {r->x + 28, r->centre().y}, 26, TEAL);
        _text(_mobile ? "К машине" : "К машине  G", {r->x + 50, r->centre().y}, 19, PAPER, r->w - 58);
    }
    if (const auto r = area("sound"); r && !_compact_settings()) {
        _box(*r, _tone("sound", PANEL), 15, EDGE, 0);
        _icon(_data.sound ? "sound" : "mute", r->centre(), 28, _data.sound ? TEAL : LOW);
    }
    if (const auto r = area("quit")) {
        _box(*r, _tone("quit", PANEL), 15, EDGE, 0);
        _center("Закрыть игру", r->centre(), 18, PAPER, r->w - 12);
    }
    // The route hint is held back while landing and inside a building.
    if (!_landing() && _data.inside.empty()) _route(_drop_hint());
}

void FootControls::_reticle(Hud& h, bool zoomed) {
    const Vec2 c = reticle_position(h);
    const float gap = zoomed ? 3.5f : 5.0f, len = zoomed ? 8.0f : 10.0f;
    const Vec2 dirs[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // All four dark arms go down before any light one, so an outline can't cover a light arm near
    // the centre. Unzoomed, the light arms run from 5 to 15 and the dark ones from 4 to 16, which
    // leaves a rim at both ends.
    for (const Vec2& d : dirs) {
        const Vec2 outer[2] = {c + d * (gap - 1), c + d * (gap + len + 1)};
        h._path(outer, INK, 4.3f);
    }
    for (const Vec2& d : dirs) {
        const Vec2 inner[2] = {c + d * gap, c + d * (gap + len)};
        h._path(inner, PAPER, 2.2f);
    }
    h._disk(c, 2.75f, INK);
    h._disk(c, 1.5f, PAPER);
}

void FootControls::_camera(Hud& h) {
    const HudView& d = h.data();
    // Any one of the three sources counts as zoomed. The same flag tightens the reticle and lights
    // the zoom button, so they can't disagree. The reticle is drawn before the area checks and so
    // doesn't depend on either button being laid out.
    const bool zoomed = _zoom_locked || d.aiming || h._down("zoom");
    _reticle(h, zoomed);
    if (const auto r = h.area("camera")) {
        h._box(*r, h._tone("camera", PANEL), 22, RIM, 3);
        const Vec2 c = r->centre();
        h._icon("camera", {c.x, c.y - 12}, 26, TEAL);
        h._center(d.first_person ? "От лица" : "За плечом", {c.x, c.y + 20}, 16, PAPER, r->w - 8);
        if (!h._mobile) h._shortcut("V", {c.x + 26, c.y - 12}, false);
    }
    if (const auto r = h.area("zoom")) {
        h._box(*r, h._tone("zoom", zoomed ? TEAL : PANEL), 22, RIM, 3);
        const Vec2 c = r->centre();
        h._icon("zoom", {c.x, c.y - 12}, 26, zoomed ? INK : TEAL);
        h._center("Прицел", {c.x, c.y + 20}, 16, zoomed ? INK : PAPER, r->w - 8);
        if (!h._mobile) h._text("ПКМ", {c.x + 18, c.y - 12}, 13, zoomed ? INK : PAPER);
    }
}

void FootControls::_touch_trigger(Hud& h, bool ready, bool rocket) {
    const auto a = h.area("fire");
    if (!a) return;
    const HudView& d = h.data();
    engine::Canvas* k = h.canvas();
    const Vec2 c = a->centre();
    const float r = a->w / 2;
    // While the flash lasts the button stays lit even if the shot has just made firing
    // unavailable, so a tap is visibly acknowledged. The flash colour also wins over the ready
    // colour.
    const bool flash = h.now() < _shot_flash_until;
    const bool lit = ready || flash;
    const Color accent = flash ? LIME : CORAL;
    h._disk(c, r, PANEL);
    if (k) k->arc(c, r, 0, 6.2832f, lit ? accent : EDGE, 2.5f);
    h._disk(c, r - 9, lit ? accent : SOFT);
    if (rocket && d.rocket_wait > 0) {
        // Without a known reload length the remaining wait stands in for it, giving a fraction of
        // 0 and no arc. With a wait of 1.5 out of 2 the fraction is 0.25, an arc of about 1.57
        // radians. The 0.01 floor prevents division by zero, and the clamp handles a wait longer
        // than the reload.
        const double reload = std::max(d.rocket_reload.value_or(d.rocket_wait), 0.01);
        const float angle = float(2 * std::numbers::pi * std::clamp(1.0 - d.rocket_wait / reload, 0.0, 1.0));
        if (angle > 0.01f && k) k->arc(c, r - 3, -1.5708f, -1.5708f + angle, LIME, 4.0f);
    }
    const Color ink = lit ? INK : PAPER;
    h._icon(rocket ? "quad" : "target", {c.x, c.y - 12}, 28, ink);
    std::string caption = rocket ? "Пуск" : "Огонь";
    if (rocket && d.rocket_wait > 0) caption = Hud::_seconds(d.rocket_wait);
    h._center(caption, {c.x, c.y + 20}, 16, ink);
}

void FootControls::_aim_wheel(Hud& h) {
    const auto a = h.area("aim");
    if (!a) return;
    const Vec2 c = a->centre();
    const float r = a->w / 2;
    bool active = false;
    // Only entries with a non-negative key count as a finger on the wheel; an "aim" role under a
    // negative key leaves it unlit.
    for (const auto& [f, role] : h._touches) active = active || (f >= 0 && role == "aim");
    h._disk(c, r, PANEL);
    if (engine::Canvas* k = h.canvas()) k->arc(c, r - 1, 0, 6.2832f, active ? TEAL : EDGE, 2.5f);
    const Vec2 dirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const Vec2& d : dirs) {
        const Vec2 tick[2] = {c + d * (r - 16), c + d * (r - 7)};
        h._path(tick, TEAL, 3);
    }
    // The knob's offset scales with the wheel: at r = 80 a thumb vector of length 1 moves it 44.8
    // units. Its own radius stays 30.
    const Vec2 thumb = c + _aim_thumb * (0.56f * r);
    h._disk(thumb, 30, SOFT);
    h._icon("target", thumb, 30, active ? TEAL : PAPER);
}

void FootControls::paint(Hud& h) {
    const Rect card = h._foot_info();
    // Landing replaces the whole set of controls, so nothing below runs until it ends. On foot the
    // toast comes last because it is centred on the info card and must lie over it.
    if (h._landing()) {
        _landing_card(h, card);
        return;
    }
    _stick(h);
    _camera(h);
    _mode(h);
    _fire(h);
    _info(h, card);
    h._toast(card.centre());
}

void FootControls::_landing_card(Hud& h, const Rect& card) {
    const HudView& d = h.data();
    // _foot_info() asks for 340 here, so the short wording appears only on mobile when bounds.x is
    // under 852, where the cap brings the width below 320.
    const bool compact = card.w < 320;
    const Color tint = d.out > 0 ? CORAL : GOLD;
    h._box(card, PANEL, 14, tint, 3);
    h._icon("chute", {card.x + 30, card.centre().y}, 30, tint);
    std::string line;
    // Rounding up keeps the countdown at 1 through its last fraction of a second: 0.2 shows as 1,
    // not 0.
    if (d.out > 0) line = (compact ? "Прыжок через " : "Новый прыжок через ") + std::to_string(up(d.out)) + " с";
    else line = "Высота  ·  " + std::to_string(up(d.altitude)) + " м";
    h._text(line, {card.x + 56, card.centre().y}, 20, PAPER, card.w - 66);
}

void FootControls::_stick(Hud& h) {
    const auto a = h.area("stick");
    if (!a) return;
    const Vec2 stick = h.stick();
    const Vec2 c = a->centre();
    const float R = a->w / 2;
    engine::Canvas* k = h.canvas();
    h._disk(c, R, engine::rgba_hex(0x08152de6));
    if (k) k->arc(c, R, 0, 6.2832f, EDGE, 2);
    struct Mark {
        const char* key;
        Vec2 dir;
        const char* icon;
        const char* letter;
    };
    const Mark marks[4] = {{"gas", {0, -1}, "jump", "W"},
                           {"right", {1, 0}, "right", "D"},
                           {"brake", {0, 1}, "back", "S"},
                           {"left", {-1, 0}, "left", "A"}};
    for (const Mark& m : marks) {
        // A mark lights from its key or from the stick's projection on its direction. A stick at
        // (0.5, -0.5) projects 0.5 on both "gas" and "right", so a diagonal lights two marks; y
        // grows downwards, hence "gas" at (0, -1).
        const bool held = h._down(m.key) || (stick.x * m.dir.x + stick.y * m.dir.y) > 0.24f;
        const Vec2 p = c + m.dir * (0.72f * R);
        if (h._mobile) h._icon(m.icon, p, 24, held ? LIME : PAPER);
        else h._center(m.letter, p, 18, held ? LIME : PAPER);
    }
    // At full deflection the thumb's outer edge reaches 0.58 + 0.355 = 0.935 of R, so it stays
    // within the rim for any stick vector no longer than 1.
    const Vec2 thumb = c + stick * (0.58f * R);
    h._disk(thumb, 0.355f * R, SOFT);
    if (k) k->arc(thumb, 0.355f * R, 0, 6.2832f, TEAL, 2);
    h._disk(thumb, 5, TEAL);
}

void FootControls::_mode(Hud& h) {
    const auto r = h.area("mode");
    if (!r) return;
    const HudView& d = h.data();
    const Color mode_col = d.mode == 1 ? GOLD : TEAL;
    h._box(*r, h._tone("mode", PANEL), 24, EDGE, 3);
    const Vec2 c = r->centre();
    // The rpg flag picks the pair of weapons and mode picks within it. With rpg set, mode 0 and
    // three tubes, the title reads "Ракеты  3/4".
    const char* icon = d.rpg ? (d.mode == 1 ? "minigun" : "quad") : (d.mode == 1 ? "burst" : "single");
    std::string title = d.rpg ? (d.mode == 1 ? "Миниган" : "Ракеты  " + std::to_string(d.tubes) + "/4")
                              : (d.mode == 1 ? "Очередь" : "Одиночный");
    h._icon(icon, {r->x + 30, c.y}, 30, mode_col);
    h._text(d.rpg ? "СМЕНИТЬ ОРУЖИЕ" : "РЕЖИМ ОГНЯ", {r->x + 56, c.y - 11}, 13, mode_col, r->w - 96);
    h._text(title, {r->x + 56, c.y + 11}, 19, PAPER, r->w - 96);
    if (!h._mobile) h._shortcut("Q", {r->x + r->w - 24, c.y}, false);
}

void FootControls::_fire(Hud& h) {
    const HudView& d = h.data();
    const Color mode_col = d.mode == 1 ? GOLD : TEAL;
    const bool ready = h._can_fire();
    const bool firing = h._down("fire") || h._fire_once;
    const bool rockets = d.rpg && d.mode == 0;
    if (rockets) {
        const Vec2 c = reticle_position(h);
        for (int i = 0; i < 4; ++i) {
            // The four pips form a 2 by 2 grid, 26.5 to either side of the reticle and 7.5 above
            // or below it. They fill from the last index: with three tubes the test is i >= 1, so
            // the upper left pip goes dark first.
            const Vec2 p = c + Vec2{(float(i % 2) - 0.5f) * 53, (float(i / 2) - 0.5f) * 15};
            h._disk(p, 5.4f, INK);
            h._disk(p, 3.8f, i >= 4 - d.tubes ? GOLD : LOW);
        }
    }
    if (h._mobile) {
        _aim_wheel(h);
        _touch_trigger(h, ready, rockets);
    } else if (const auto r = h.area("fire")) {
        // Not being ready outranks a held trigger, so pressing fire while it can't shoot never
        // lights the button.
        const Color f = !ready ? SOFT : firing ? LIME : mode_col;
        h._box(*r, h._tone("fire", f), 35, RIM, 4);
        const Color ink = ready ? INK : LOW;
        h._icon("target", {r->x + 34, r->centre().y}, 30, ink);
        std::string caption = "ЛКМ / Пробел";
        if (rockets) caption = d.rocket_wait > 0 ? point_tenths(d.rocket_wait) + " с" : "Залп · ЛКМ";
        h._text(caption, {r->x + 62, r->centre().y}, 20, ink, r->w - 70);
    }
}

void FootControls::_info(Hud& h, const Rect& card) {
    const HudView& d = h.data();
    h._box(card, PANEL, 26, CLEAR, 3);
    const Vec2 m = card.centre();
    const int walls = d.walls;
    // The caption counts sections down to three standing: 8 gives 5, while 3 or fewer gives 0. A
    // negative count means there is no building to report, and the branches below test walls
    // itself for that.
    const int left = std::max(0, walls - 3);
    if (h._mobile) {
        h._center("Веди пальцем по колесу", {m.x, card.y + 20}, 17, PAPER, card.w - 20);
        std::string lower = "Отдельный тап для выстрела";
        if (walls >= 0)
            lower = d.rpg ? "До обвала  ·  " + std::to_string(left) + " секц."
                          : "Уцелело секций  ·  " + std::to_string(walls) + " из 8";
        // The walls >= 0 test is needed for the colour too, since a negative "no count" value
        // would otherwise pass as fewer than 6 and turn the tap hint coral.
        h._center(lower, {m.x, card.y + card.h - 20}, 17, (walls >= 0 && walls < 6) ? CORAL : TEAL, card.w - 20);
    } else if (walls >= 0) {
        const Color tint = walls < 6 ? CORAL : TEAL;
        // Icon and tint change at different counts: at 7 sections the icon is already "demolish"
        // but the tint is still teal, and coral starts at 5.
        h._icon(walls < 8 ? "demolish" : "garage", {card.x + 30, m.y}, 28, tint);
        h._text(d.rpg ? "До обвала" : "Секций уцелело", {card.x + 56, m.y}, 19, PAPER);
        h._text(d.rpg ? std::to_string(left) + " секц." : std::to_string(walls) + " из 8",
                {card.x + card.w - 18, m.y}, 19, tint, 0, 1.0f);
    } else {
        h._icon("target", {card.x + 30, m.y}, 26, TEAL);
        h._text(h._was_captured ? "Esc  ·  Освободить мышь" : "Клик  ·  Захватить мышь", {card.x + 56, m.y}, 18,
                PAPER, card.w - 70);
    }
}

}  // namespace ui
