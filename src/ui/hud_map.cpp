// The minimap (a north-up map of the valley with the road, the other cars, the task's sites and
// target, and the player's arrow) and the route box with its road tip.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/section.h"
#include "ui/hud.h"

namespace ui {

namespace {

// Turns the HUD's view record into a north-up map and a one-line route hint. Minimap::paint takes
// its square from _map_area, derives one centre and one scale from it, has the disc and road drawn
// first and then lays sites, cars, target and the player's arrow on top, so later marks cover
// earlier ones. The sampled road outline stays in _circuit between redraws and is rebuilt when its
// first point no longer matches. _route picks its text, bearing arrow and build percentage by game
// state, and draws nothing when it has none of them.
constexpr float PI = std::numbers::pi_v<float>;

Vec2 ground(sim::Vec2 p) { return {float(p.x), float(p.y)}; }

// Rotates about the origin. Screen y grows downward, so a positive angle turns clockwise: the
// upward vector (0, -10) turned by a quarter becomes (10, 0), pointing right.
Vec2 turned(Vec2 p, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace

// The map stands 14 units above the control below it: the stick on foot, the reset button when
// driving, else the left pad, else the screen's bottom edge. With a side of 168 and a control at y
// 500 the map starts at y 318.
Rect Hud::_map_area() const {
    const float side = _portrait ? 154.0f : _mobile ? 186.0f : 168.0f;
    std::optional<Rect> ref = _walking() ? area("stick") : area("reset");
    if (!ref) ref = area("left");
    const float top = ref ? ref->y : bounds.y;
    return {19, top - 14 - side, side, side};
}

void Hud::_map_background(Vec2 c, float radius, float scale_map, bool compact) {
    _map.background(*this, c, radius, scale_map, compact);
}

void Minimap::background(Paint& canvas, Vec2 c, float radius, float scale_map, bool compact) {
    const auto& path = sim::Map::path;
    if (path.empty()) return;
    // The cached outline is in screen units, so it holds for one centre and scale only. The first
    // point stands for the whole key; a path that changes elsewhere needs reset() to be redrawn.
    if (_circuit.empty() || !(_circuit.front() == c + ground(path[0]) * scale_map)) {
        _circuit.clear();
        // Every sixth path point is enough at this size; the first one is repeated at the end to
        // close the loop.
        for (size_t i = 0; i < path.size(); i += 6) _circuit.push_back(c + ground(path[i]) * scale_map);
        _circuit.push_back(_circuit.front());
    }
    engine::Canvas* k = canvas.canvas();
    canvas._disk(c + Vec2{0, 3}, radius + 1, engine::rgba_hex(0x05143368));
    canvas._disk(c, radius, engine::rgba_hex(0x111420df));
    if (k) {
        k->arc(c, radius, 0, 2 * PI, engine::rgba_hex(0xffffff92), 2.5f);
        k->arc(c, 0.57f * radius, 0, 2 * PI, engine::rgba_hex(0x80c5ff30), 1.0f);
    }
    for (int i = 0; i < 16; ++i) {
        const bool main = i % 4 == 0;
        // Compact maps keep only the four main ticks out of sixteen.
        if (compact && !main) continue;
        // Ticks start at the top and go clockwise in steps of 22.5 degrees, so i == 0 is north and
        // gets its own colour.
        const float a = -PI / 2 + float(i) * 2 * PI / 16;
        const Vec2 d{std::cos(a), std::sin(a)};
        const Vec2 pts[2] = {c + d * (radius - (main ? 9.0f : 5.0f)), c + d * (radius - 2)};
        canvas._path(pts, i == 0 ? LIME : main ? LOW : EDGE, main ? 3.0f : 1.5f);
    }
    const Vec2 fork = c + ground(sim::Map::junction) * scale_map;
    const Vec2 turn = fork + Vec2{float(sim::Map::TURN_X) * scale_map, 0};
    const Vec2 street[2] = {fork, turn};
    // Both dark casings go down before either light fill. Drawing the street complete after the
    // road would run its dark edge across the road at the fork.
    canvas._path(street, INK, 8);
    canvas._disk(turn, 5, INK);
    if (k) {
        k->polyline(_circuit, INK, engine::Stroke{11});
        k->polyline(_circuit, engine::rgba_hex(0xaab8e1ff), engine::Stroke{6});
    }
    canvas._path(street, engine::rgba_hex(0x8bb5dfff), 4);
    canvas._disk(turn, 3, engine::rgba_hex(0x8bb5dfff));
}

void Minimap::paint(Hud& h) {
    const HudView& d = h.data();
    if (!d.world_xz || sim::Map::path.empty()) return;
    const Rect sq = h._map_area();
    const Vec2 c = sq.centre();
    const float radius = sq.w / 2;
    // A point at LIMIT from the centre lands 10 units inside the rim: with a radius of 84, LIMIT
    // spans 74 units.
    const float scale_map = (radius - 10) / float(sim::Map::LIMIT);
    h._map_background(c, radius, scale_map, d.mobile_rescue);
    engine::Canvas* k = h.canvas();
    auto at = [&](sim::Vec2 p) { return c + ground(p) * scale_map; };

    const int task = d.mission;
    if (!h._walking() && (task == 2 || task == 3) && d.lots) {
        const auto& lots = *d.lots;
        // The count is bounded by both the map's building number and the list, and a negative
        // number counts as none.
        const size_t n = std::min(size_t(std::max(0, sim::Map::buildings)), lots.size());
        for (size_t i = 0; i < n; ++i) {
            const sim::Site& s = lots[i];
            if (task == 3 && s.built) h._disk(at(s.pos), 2.4f, CORAL);
            if (task == 2 && !sim::section::intact(s)) h._disk(at(s.pos), 2.4f, TEAL);
        }
    }
    const sim::Vec2 me = *d.world_xz;
    for (const OtherCar& o : d.others) {
        if (o.park || sim::kinds::aircraft(o.kind) || o.out > 0) continue;
        const sim::Vec2 p = o.walk ? o.foot : o.pos;
        // An entry at exactly the player's own position gets no dot; the arrow marks that spot.
        if (p.x == me.x && p.y == me.y) continue;
        if (o.walk) {
            h._disk(at(p), 3.2f, INK);
            h._disk(at(p), 2.5f, o.bot ? CORAL : LIME);
        } else if (o.bot) {
            h._disk(at(p), 1.9f, engine::rgba_hex(0xe0e8f0b9));
        } else {
            h._disk(at(p), 3.1f, TEAL);
        }
    }
    const Vec2 mark = at(me);
    // In task 0 the target shows only on foot or during a stunt.
    if (d.target_xz && (task != 0 || h._walking() || d.stunt)) {
        sim::Vec2 t = *d.target_xz;
        const double dist = std::hypot(t.x, t.y);
        // A target beyond LIMIT is pulled back along its own direction to the map's edge: at twice
        // LIMIT both coordinates are halved, so the pin still shows the right bearing.
        if (dist > sim::Map::LIMIT) t = t * (sim::Map::LIMIT / dist);
        const Vec2 pin = at(t);
        // Time is wrapped to one period, about 1257 ms, before it becomes a float; a large clock
        // value would lose the precision the sine needs. The ring's radius swings between 7.5 and
        // 10.5.
        const float pulse = 1.5f * std::sin(0.005f * float(std::fmod(h.now(), 2.0 * PI / 0.005)));
        if ((pin - mark).length() > 22 && k) {
            const Vec2 line[2] = {mark, pin};
            k->dashed(line, GOLD, 2.25f, 4, 4);
        }
        if (k) k->arc(pin, 9 + pulse, 0, 2 * PI, GOLD, 1.8f);
        h._disk(pin, 5.5f, INK);
        h._disk(pin, 4, GOLD);
    }
    // The sign flips because turned() is clockwise for positive angles. A non-finite heading
    // leaves the arrow pointing north.
    const float turn = std::isfinite(d.heading) ? float(-d.heading) : 0.0f;
    // Heading 0 faces -z (up on the map); a positive heading turns toward -x, to the left.
    const Vec2 arrow[4] = {mark + turned({0, -10}, turn), mark + turned({8, 8}, turn), mark + turned({0, 5}, turn),
                           mark + turned({-8, 8}, turn)};
    h._polygon(arrow, LIME);
    if (k) k->polyline(arrow, INK, engine::Stroke{1.6f}, true);
}

Rect Hud::_drop_hint() const { return {bounds.x / 2 - 185, _portrait ? 156.0f : 18.0f, 370, 60}; }

// The first matching state wins: a running grace countdown, an active series, a core of 3, then
// the surface. An active series gives a tip only in its first 4 seconds; the empty string after
// that makes _route draw no box on the open road.
std::string Hud::_road_tip() const {
    const bool paved = _data.terrain == "Асфальт";
    if (_grace() > 0) return std::string(paved ? "Держи 20 км/ч" : "На асфальт!") + "  ·  До сброса " + _time_left();
    if (_data.active) return _series() < 4 ? "Можно ехать в любую сторону" : "";
    if (_data.core == 3) return "Серия начнётся после ремонта";
    if (!paved) return "Вернись на асфальт  ·  От 20 км/ч";
    return "Держи газ  ·  От 20 км/ч по асфальту";
}

void Hud::_route(const Rect& r) {
    const double bearing = _data.bearing;
    // The bearing is in radians, and a value outside half a turn either way means no arrow. The
    // 0.01 leaves room for rounding near pi.
    bool arrow = std::isfinite(bearing) && std::fabs(bearing) <= std::numbers::pi + 0.01;
    // A value below zero stands for no build in progress, and a non-finite one is mapped to it.
    const double build = std::isfinite(_data.build) ? _data.build : -1.0;
    std::string hint = _data.hint;
    const int task = std::clamp(_data.mission, 0, 5);
    if (!_walking() && task == 0 && hint.empty() && build < 0 && !_data.stunt) {
        hint = _road_tip();
        arrow = false;
    }
    if (!_walking() && _job_paid(task) && build < 0) {
        hint = _test_drive() ? "Задание выполнено" : "Новый бонус за 30 с езды по трассе";
        arrow = false;
    }
    if (hint.empty() && !arrow && build < 0) return;
    _box(r, INK, 19, CLEAR, 2);
    const float cy = r.y + r.h / 2;
    if (arrow) {
        const Vec2 c{r.x + 27, cy};
        _disk(c, 16, SOFT);
        const float b = float(bearing);
        const Vec2 pts[4] = {c + turned({0, -13}, b), c + turned({10, 10}, b), c + turned({0, 6}, b),
                             c + turned({-10, 10}, b)};
        _polygon(pts, LIME);
    }
    if (hint.empty()) hint = _walking() ? "Вход" : std::string(TASK_HINTS[size_t(task)]);
    // The text is moved away from the arrow on the left and the percentage on the right. In a box
    // 368 wide with both, its centre moves 11 left and its width is 368 - 110 - 24 = 234, which
    // spans 56 to 290.
    const float right_shift = arrow ? 22.0f : 0.0f, left_shift = build >= 0 ? 33.0f : 0.0f;
    const Color col = !_walking() && _grace() > 0 ? GOLD : PAPER;
    _center(hint, {r.x + r.w / 2 + right_shift - left_shift, cy - (build >= 0 ? 2.0f : 0.0f)}, 17, col,
            r.w - 2 * (right_shift + left_shift) - 24);
    if (build >= 0) {
        const float t = float(std::clamp(build, 0.0, 1.0));
        _text(std::to_string(int(std::lround(100 * t))) + "%", {r.x + r.w - 12, cy - 2}, 15, TEAL, 0, 1.0f);
        if (t > 0) _box({r.x + 6, r.y + r.h - 4, (r.w - 12) * t, 4}, TEAL, 2);
    }
}

}  // namespace ui
