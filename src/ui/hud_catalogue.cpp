// The garage's missions tab (the six road tasks, with the second tap that guards progress) and
// the catalogue of the twenty starter cars with their side views and the driving figures bar.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/fleet.h"
#include "sim/road_run.h"
#include "sim/workshop.h"
#include "ui/hud.h"

namespace ui {

namespace {

// Formats one double with the given printf pattern and a decimal comma: 2.5 with "%.1f" gives
// "2,5". NaN and infinity print as zero. The pattern must take exactly one double.
std::string commas(double v, const char* format) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, std::isfinite(v) ? v : 0.0);
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// Appends an opaque alpha byte to a 24-bit colour, so 0x193251 becomes 0x193251ff.
Color hex(uint32_t rgb) { return engine::rgba_hex((rgb << 8) | 0xff); }

}  // namespace

// Draws a row for each mission area that the layout registered and skips the others. A row's look
// comes from four states (paid, active, locked, pending) that can overlap, so the order of the
// tests below decides which one shows.
void Hud::_tasks() {
    static constexpr std::array<Color, 6> TINTS = {LIME, SKY, TEAL, CORAL, LIME, TEAL};
    for (int i = 0; i < 6; ++i) {
        const auto r = area("mission" + std::to_string(i));
        if (!r) continue;
        const bool active = i == _data.mission;
        // Task 2 is open only to slots 1 and 2, the ones `_builder` accepts.
        const bool locked = i == 2 && !_builder();
        const bool pending = i == _mission_choice.pending();
        const Color fill = locked ? hex(0x193251) : active ? hex(0x145264) : SOFT;
        _box(*r, fill, 14, pending ? GOLD : active ? TEAL : CLEAR, 0);
        const float cy = r->centre().y;
        if (locked) _icon("lock", {r->x + 28, cy}, 26, LOW);
        else _icon(TASK_ICONS[size_t(i)], {r->x + 28, cy}, 26, TINTS[size_t(i)]);
        if (!_mobile) _shortcut(std::to_string(i + 1), {r->x + 54, r->y + 16}, true);
        // The text starts 70 in and may be w − 260 wide, so it ends 190 before the right edge,
        // clear of the coin centred at 170 from that edge.
        _text(TASKS[size_t(i)], {r->x + 70, r->y + 20}, 18, locked ? LOW : PAPER, r->w - 260);
        std::string hint(TASK_HINTS[size_t(i)]);
        Color hcol = LOW;
        // The hint is overwritten in steps, and the last match wins: the slot's own wording, then
        // the lock, then the question about losing progress.
        if (i == 3 && _data.slot == 2) hint = "Держи газ после удара";
        if (locked) hint = "Самосвал или экскаватор";
        if (pending) {
            hint = "Сбросить текущий прогресс?";
            hcol = GOLD;
        }
        _text(hint, {r->x + 70, r->y + 43}, 14, hcol, r->w - 260);
        const int reward = _mission_reward(i, true);
        if (!locked && reward > 0) {
            const std::string amount = (i == 2 || i == 3) ? "до " + std::to_string(reward) : "+" + std::to_string(reward);
            _icon("coin", {r->x + r->w - 170, cy}, 18);
            _text(amount, {r->x + r->w - 158, cy}, 16, SILVER);
        }
        // The button is 98 wide and starts 108 before the row's right edge, which leaves a margin
        // of 10.
        const Rect button{r->x + r->w - 108, r->y + 10, 98, r->h - 20};
        // Paid is tested first, so a finished task that is still the active one shows as received.
        // In a test drive this branch is skipped and the row falls through to the other states.
        if (_job_paid(i) && !_test_drive()) {
            _box(button, INK, 10);
            _center("Получено", button.centre(), 15, LIME);
        } else if (active) {
            _box(button, INK, 10);
            _icon("check", {button.x + 14, button.centre().y}, 14, TEAL);
            std::string progress = std::to_string(_data.progress) + " / " + std::to_string(TARGETS[size_t(i)]);
            // Task 0 is measured in seconds, so its progress carries the unit.
            if (i == 0) progress += " с";
            _text(progress, {button.x + 26, button.centre().y}, 15, PAPER, button.w - 30);
        } else if (locked) {
            _box(button, INK, 10);
            _center("Закрыто", button.centre(), 15, LOW);
        } else if (pending) {
            _box(button, GOLD, 10);
            _center("Сменить", button.centre(), 15, INK);
        } else {
            _box(button, PAPER, 10);
            _center("Взять", button.centre(), 15, INK);
        }
    }
}

// Draws a side view from the car's figures, facing right. `c` is the middle of the axle line, and
// since y grows downwards, heights are subtracted from c.y. `half` is half the body: 5.85 per unit
// of length, or 11.7 for the whole car.
void Hud::_silhouette(Vec2 c, const sim::fleet::FleetSpec& spec) {
    const float half = float(spec.length) * 5.85f, top = float(spec.height) * 9, belt = float(spec.belt) * 8;
    const float wheel = float(spec.wheel) * 10;
    const bool pickup = spec.cabin == "bed" || spec.style == "tow";
    const bool open = spec.cabin == "open";
    const bool long_roof = spec.style == "wagon" || spec.style == "mud" || spec.style == "panel" ||
                           spec.style == "minivan" || spec.style == "micro" || spec.style == "limo";
    // Where the cabin starts behind the middle. A pickup's starts just right of centre, which
    // leaves the bed bare; a long roof reaches 90% of the way to the tail, other cars 60%.
    const float rear = pickup ? 1.0f : -half * (long_roof ? 0.9f : 0.6f);
    const bool flat_nose = pickup || spec.style == "panel" || spec.style == "minivan" || spec.style == "micro";
    const float nose = half * (flat_nose ? 0.88f : 0.57f);
    // The slant of the cabin's ends is at most 6 and at most 34% of its length. Two slants then
    // take 68% at the most, so the roof corners cannot cross on a short cabin: a length of 10
    // gives 3.4 at each end.
    const float rake = std::min(0.34f * (nose - rear), 6.0f);
    const Color paint = hex(spec.paint), trim = hex(spec.trim);
    _box({c.x - half, c.y - belt, 2 * half, belt}, paint, 3, INK, 0);
    if (!open) {
        // Corners run from the rear bottom over the roof to the front bottom; the outline below
        // repeats the first one to close the loop.
        const Vec2 cabin[4] = {{c.x + rear, c.y - belt},
                               {c.x + rear + (long_roof ? 1.0f : rake), c.y - top},
                               {c.x + nose - rake, c.y - top},
                               {c.x + nose, c.y - belt}};
        // A panel van's cabin is filled with body paint instead of the glass colour.
        _polygon(cabin, spec.style == "panel" ? paint : hex(0x98d6fa));
        const Vec2 outline[5] = {cabin[0], cabin[1], cabin[2], cabin[3], cabin[0]};
        _path(outline, paint.lightened(0.2f), 1.5f);
        // Four seats or more get a pillar halfway along the cabin, splitting the glass into two
        // windows.
        if (spec.seats >= 4) {
            const float mid = c.x + (rear + nose) / 2;
            const Vec2 pillar[2] = {{mid, c.y - top}, {mid, c.y - belt}};
            _path(pillar, paint.lightened(0.2f), 1.5f);
        }
    } else {
        const Vec2 screen[2] = {{c.x + nose - 4, c.y - top}, {c.x + nose, c.y - belt}};
        _path(screen, SKY, 1.5f);
        _disk({c.x - 4, c.y - belt - 1}, 3.7f, trim);
    }
    if (spec.style == "taxi") _box({c.x - 4, c.y - top - 3, 8, 3}, LIME, 1);
    if (spec.style == "tow") {
        const Vec2 boom[3] = {{c.x - 8, c.y - belt}, {c.x - 14, c.y - top}, {c.x - 24, c.y - top + 5}};
        _path(boom, GOLD, 2);
    }
    const Vec2 belt_line[2] = {{c.x - half, c.y - belt}, {c.x + half, c.y - belt}};
    _path(belt_line, paint.lightened(0.27f), 1.2f);
    const Vec2 sill[2] = {{c.x - half, c.y - 3}, {c.x + half, c.y - 3}};
    _path(sill, trim, 1.2f);
    _disk({c.x + half - 2, c.y - 5}, 1.6f, LIME);
    // The wheels come last because they must cover the body's lower edge and the sill line. The
    // dark disc is 1 larger than the wheel and leaves a rim around it.
    for (float side : {-1.0f, 1.0f}) {
        const Vec2 w{c.x + side * float(spec.axle_z) * 11, c.y};
        _disk(w, wheel + 1, INK);
        _disk(w, 0.57f * wheel, SILVER);
    }
}

void Hud::_catalogue_stats(const sim::fleet::Tune& stats) {
    const Rect bar{18, _pane.bottom - 91, _pane.preview_width - 36, 91};
    _box(bar, PANEL, 16, EDGE, 2);
    // Values are turned into display units: drive times 3.6 takes metres per second to km/h (10
    // gives 36), dirt is a fraction shown as a percentage, and recovery is divided by the
    // workshop's moving rate to give the repair time on the move.
    const std::array<std::pair<const char*, std::string>, 5> columns = {{
        {"Скорость", std::to_string(std::lround(stats.drive * 3.6)) + " км/ч"},
        {"Зацеп на траве", std::to_string(std::lround(stats.dirt * 100)) + "%"},
        {"Оси", commas(stats.axle, "%.1f")},
        {"Кузов", commas(stats.frame, "%.1f")},
        {"Ремонт на ходу", commas(stats.recovery / sim::workshop::MOVING, "%.1f") + " с"},
    }};
    const float cw = bar.w / 5;
    for (int k = 0; k < 5; ++k) {
        // Each column is centred half a column in: with a bar 500 wide, the first centre is at 50
        // and the second at 150.
        const float cx = bar.x + cw * (float(k) + 0.5f);
        if (k > 0) {
            const Vec2 rule[2] = {{bar.x + cw * float(k), bar.y + 14}, {bar.x + cw * float(k), bar.y + bar.h - 14}};
            _path(rule, EDGE, 1);
        }
        _center(columns[size_t(k)].first, {cx, bar.y + 28}, 14, LOW, cw - 10);
        _center(columns[size_t(k)].second, {cx, bar.y + 60}, 22, show_tuned ? TEAL : PAPER, cw - 10);
    }
}

// Draws the car cards, the switch for fully upgraded figures and the figures bar. `_selected` and
// the area names use the position in `IDS`, while `starter_id` holds the id itself, so the two
// must not be mixed.
void Hud::_catalogue() {
    const auto& ids = sim::fleet::IDS;
    for (int i = 0; i < int(ids.size()); ++i) {
        const auto r = area("model" + std::to_string(i));
        if (!r) continue;
        const bool highlighted = i == _selected;
        _box(*r, highlighted ? LIME : hex(0xdeeeff), 10, highlighted ? PAPER : CLEAR, 0);
        const sim::fleet::FleetSpec& spec = sim::fleet::get_car(ids[size_t(i)]);
        char number[8];
        // Cards are numbered from one with two digits: index 0 shows "01".
        std::snprintf(number, sizeof number, "%02d", i + 1);
        _text(number, {r->x + 6, r->y + 10}, 12, INK);
        if (ids[size_t(i)] == _data.starter_id) _icon("check", {r->x + r->w - 10, r->y + 10}, 12, INK);
        _silhouette({r->centre().x, r->y + 38}, spec);
        _center(spec.title, {r->centre().x, r->y + r->h - 9}, 12, INK, r->w - 6);
    }
    if (const auto r = area("tuned")) {
        _box(*r, _tone("tuned", PANEL), 14, EDGE, 0);
        _icon("wheels", {r->x + 28, r->centre().y}, 24, TEAL);
        _text("Показать максимум", {r->x + 52, r->centre().y}, 18, PAPER);
        if (!_mobile) _shortcut("T", {r->x + r->w - 100, r->centre().y}, false);
        const Rect sw{r->x + r->w - 68, r->centre().y - 13, 52, 26};
        _box(sw, show_tuned ? TEAL : EDGE, 13);
        // The knob's centre sits 13 from either end, half the switch's height, so its radius of 10
        // leaves a gap of 3 all round.
        _disk({show_tuned ? sw.x + sw.w - 13 : sw.x + 13, sw.centre().y}, 10, PAPER);
    }
    const int kind = catalogue_id();
    // The switch wins over everything and shows level 3 throughout. Otherwise the player's own
    // levels apply only when the catalogue's car is the current one; any other car is shown
    // without upgrades.
    const sim::fleet::Levels levels = show_tuned ? sim::fleet::Levels{3, 3, 3, 3}
                                      : kind == _data.kind ? _data.levels
                                                           : sim::fleet::Levels{0, 0, 0, 0};
    _catalogue_stats(sim::fleet::tune(kind, levels));
}

}  // namespace ui
