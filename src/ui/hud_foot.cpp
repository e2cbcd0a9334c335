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

std::string point_tenths(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", std::round(v * 10.0) / 10.0);
    return buf;
}

int up(double v) { return std::isfinite(v) ? int(std::ceil(v - 1e-9)) : 0; }

}  // namespace

void Hud::confirm_foot_shot() {
    _shot_flash_until = now() + 180;
    _request_redraw();
}

Rect Hud::_foot_info() const {
    if (_mobile) {
        float w = _landing() ? 340.0f : 392.0f;
        w = std::min(w, bounds.x - 532);
        const float h = (w < 360 && !_landing()) ? 84.0f : 60.0f;
        return {(bounds.x - w) / 2, bounds.y - 24 - h, w, h};
    }
    float cy = bounds.y - 54;
    if (_portrait) {
        if (const auto cam = area("camera")) cy = cam->y - 48;
    }
    return {(bounds.x - 340) / 2, cy - 30, 340, 60};
}

void Hud::_trooper() {
    std::string situation;
    Color tint = TEAL;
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
    if (!_landing() && _data.inside.empty()) _route(_drop_hint());
}

Vec2 Hud::_reticle_position() const {
    if (_data.crosshair && std::isfinite(_data.crosshair->x) && std::isfinite(_data.crosshair->y))
        return Vec2{float(_data.crosshair->x), float(_data.crosshair->y)} / std::max(ratio, 0.001f);
    return bounds / 2;
}

void Hud::_reticle(bool zoomed) {
    const Vec2 c = _reticle_position();
    const float gap = zoomed ? 3.5f : 5.0f, len = zoomed ? 8.0f : 10.0f;
    const Vec2 dirs[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const Vec2& d : dirs) {
        const Vec2 outer[2] = {c + d * (gap - 1), c + d * (gap + len + 1)};
        _path(outer, INK, 4.3f);
    }
    for (const Vec2& d : dirs) {
        const Vec2 inner[2] = {c + d * gap, c + d * (gap + len)};
        _path(inner, PAPER, 2.2f);
    }
    _disk(c, 2.75f, INK);
    _disk(c, 1.5f, PAPER);
}

void Hud::_camera_controls() {
    const bool zoomed = _zoom_locked || _data.aiming || _down("zoom");
    _reticle(zoomed);
    if (const auto r = area("camera")) {
        _box(*r, _tone("camera", PANEL), 22, RIM, 3);
        const Vec2 c = r->centre();
        _icon("camera", {c.x, c.y - 12}, 26, TEAL);
        _center(_data.first_person ? "От лица" : "За плечом", {c.x, c.y + 20}, 16, PAPER, r->w - 8);
        if (!_mobile) _shortcut("V", {c.x + 26, c.y - 12}, false);
    }
    if (const auto r = area("zoom")) {
        _box(*r, _tone("zoom", zoomed ? TEAL : PANEL), 22, RIM, 3);
        const Vec2 c = r->centre();
        _icon("zoom", {c.x, c.y - 12}, 26, zoomed ? INK : TEAL);
        _center("Прицел", {c.x, c.y + 20}, 16, zoomed ? INK : PAPER, r->w - 8);
        if (!_mobile) _text("ПКМ", {c.x + 18, c.y - 12}, 13, zoomed ? INK : PAPER);
    }
}

void Hud::_touch_trigger(bool ready, bool rocket) {
    const auto a = area("fire");
    if (!a) return;
    const Vec2 c = a->centre();
    const float r = a->w / 2;
    const bool flash = now() < _shot_flash_until;
    const bool lit = ready || flash;
    const Color accent = flash ? LIME : CORAL;
    _disk(c, r, PANEL);
    if (_canvas) _canvas->arc(c, r, 0, 6.2832f, lit ? accent : EDGE, 2.5f);
    _disk(c, r - 9, lit ? accent : SOFT);
    if (rocket && _data.rocket_wait > 0) {
        const double reload = std::max(_data.rocket_reload.value_or(_data.rocket_wait), 0.01);
        const float angle = float(2 * std::numbers::pi * std::clamp(1.0 - _data.rocket_wait / reload, 0.0, 1.0));
        if (angle > 0.01f && _canvas) _canvas->arc(c, r - 3, -1.5708f, -1.5708f + angle, LIME, 4.0f);
    }
    const Color ink = lit ? INK : PAPER;
    _icon(rocket ? "quad" : "target", {c.x, c.y - 12}, 28, ink);
    std::string caption = rocket ? "Пуск" : "Огонь";
    if (rocket && _data.rocket_wait > 0) caption = _seconds(_data.rocket_wait);
    _center(caption, {c.x, c.y + 20}, 16, ink);
}

void Hud::_aim_wheel() {
    const auto a = area("aim");
    if (!a) return;
    const Vec2 c = a->centre();
    const float r = a->w / 2;
    bool active = false;
    for (const auto& [f, role] : _touches) active = active || (f >= 0 && role == "aim");
    _disk(c, r, PANEL);
    if (_canvas) _canvas->arc(c, r - 1, 0, 6.2832f, active ? TEAL : EDGE, 2.5f);
    const Vec2 dirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const Vec2& d : dirs) {
        const Vec2 tick[2] = {c + d * (r - 16), c + d * (r - 7)};
        _path(tick, TEAL, 3);
    }
    const Vec2 thumb = c + _aim_thumb * (0.56f * r);
    _disk(thumb, 30, SOFT);
    _icon("target", thumb, 30, active ? TEAL : PAPER);
}

void Hud::_person_controls() {
    const Rect card = _foot_info();
    if (_landing()) {
        const bool compact = card.w < 320;
        const Color tint = _data.out > 0 ? CORAL : GOLD;
        _box(card, PANEL, 14, tint, 3);
        _icon("chute", {card.x + 30, card.centre().y}, 30, tint);
        std::string line;
        if (_data.out > 0)
            line = (compact ? "Прыжок через " : "Новый прыжок через ") + std::to_string(up(_data.out)) + " с";
        else
            line = "Высота  ·  " + std::to_string(up(_data.altitude)) + " м";
        _text(line, {card.x + 56, card.centre().y}, 20, PAPER, card.w - 66);
        return;
    }
    // Stick.
    if (const auto a = area("stick")) {
        const Vec2 c = a->centre();
        const float R = a->w / 2;
        _disk(c, R, engine::rgba_hex(0x08152de6));
        if (_canvas) _canvas->arc(c, R, 0, 6.2832f, EDGE, 2);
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
            const bool held = _down(m.key) || (_stick.x * m.dir.x + _stick.y * m.dir.y) > 0.24f;
            const Vec2 p = c + m.dir * (0.72f * R);
            if (_mobile) _icon(m.icon, p, 24, held ? LIME : PAPER);
            else _center(m.letter, p, 18, held ? LIME : PAPER);
        }
        const Vec2 thumb = c + _stick * (0.58f * R);
        _disk(thumb, 0.355f * R, SOFT);
        if (_canvas) _canvas->arc(thumb, 0.355f * R, 0, 6.2832f, TEAL, 2);
        _disk(thumb, 5, TEAL);
    }
    _camera_controls();
    const Color mode_col = _data.mode == 1 ? GOLD : TEAL;
    if (const auto r = area("mode")) {
        _box(*r, _tone("mode", PANEL), 24, EDGE, 3);
        const Vec2 c = r->centre();
        const char* icon = _data.rpg ? (_data.mode == 1 ? "minigun" : "quad") : (_data.mode == 1 ? "burst" : "single");
        std::string title = _data.rpg ? (_data.mode == 1 ? "Миниган" : "Ракеты  " + std::to_string(_data.tubes) + "/4")
                                      : (_data.mode == 1 ? "Очередь" : "Одиночный");
        _icon(icon, {r->x + 30, c.y}, 30, mode_col);
        _text(_data.rpg ? "СМЕНИТЬ ОРУЖИЕ" : "РЕЖИМ ОГНЯ", {r->x + 56, c.y - 11}, 13, mode_col, r->w - 96);
        _text(title, {r->x + 56, c.y + 11}, 19, PAPER, r->w - 96);
        if (!_mobile) _shortcut("Q", {r->x + r->w - 24, c.y}, false);
    }
    const bool ready = _can_fire();
    const bool firing = _down("fire") || _fire_once;
    const bool rockets = _data.rpg && _data.mode == 0;
    if (rockets) {
        const Vec2 c = _reticle_position();
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = c + Vec2{(float(i % 2) - 0.5f) * 53, (float(i / 2) - 0.5f) * 15};
            _disk(p, 5.4f, INK);
            _disk(p, 3.8f, i >= 4 - _data.tubes ? GOLD : LOW);
        }
    }
    if (_mobile) {
        _aim_wheel();
        _touch_trigger(ready, rockets);
    } else if (const auto r = area("fire")) {
        const Color f = !ready ? SOFT : firing ? LIME : mode_col;
        _box(*r, _tone("fire", f), 35, RIM, 4);
        const Color ink = ready ? INK : LOW;
        _icon("target", {r->x + 34, r->centre().y}, 30, ink);
        std::string caption = "ЛКМ / Пробел";
        if (rockets) caption = _data.rocket_wait > 0 ? point_tenths(_data.rocket_wait) + " с" : "Залп · ЛКМ";
        _text(caption, {r->x + 62, r->centre().y}, 20, ink, r->w - 70);
    }
    // Foot info card.
    _box(card, PANEL, 26, CLEAR, 3);
    const Vec2 m = card.centre();
    const int walls = _data.walls;
    const int left = std::max(0, walls - 3);
    if (_mobile) {
        _center("Веди пальцем по колесу", {m.x, card.y + 20}, 17, PAPER, card.w - 20);
        std::string lower = "Отдельный тап для выстрела";
        if (walls >= 0)
            lower = _data.rpg ? "До обвала  ·  " + std::to_string(left) + " секц."
                              : "Уцелело секций  ·  " + std::to_string(walls) + " из 8";
        _center(lower, {m.x, card.y + card.h - 20}, 17, (walls >= 0 && walls < 6) ? CORAL : TEAL, card.w - 20);
    } else if (walls >= 0) {
        const Color tint = walls < 6 ? CORAL : TEAL;
        _icon(walls < 8 ? "demolish" : "garage", {card.x + 30, m.y}, 28, tint);
        _text(_data.rpg ? "До обвала" : "Секций уцелело", {card.x + 56, m.y}, 19, PAPER);
        _text(_data.rpg ? std::to_string(left) + " секц." : std::to_string(walls) + " из 8",
              {card.x + card.w - 18, m.y}, 19, tint, 0, 1.0f);
    } else {
        _icon("target", {card.x + 30, m.y}, 26, TEAL);
        _text(_was_captured ? "Esc  ·  Освободить мышь" : "Клик  ·  Захватить мышь", {card.x + 56, m.y}, 18, PAPER,
              card.w - 70);
    }
    _toast(m);
}

}  // namespace ui
