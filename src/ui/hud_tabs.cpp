// The garage's upgrades tab and crew tab, and the crew row both end with: what each purchase
// costs, whether the wallet covers it, and what the seat's weapon and rank do.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/profile.h"
#include "sim/armor.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "ui/hud.h"

namespace ui {

namespace M = sim::modules;

namespace {

// Every full stop is replaced, so this takes a formatted number and not a sentence: "12.50"
// becomes "12,50".
std::string commas(std::string s) {
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

std::string fixed(double v, int digits) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", digits, std::isfinite(v) ? v : 0.0);
    return commas(buf);
}

// Strips spaces only, not tabs or line breaks. A string with nothing else in it must be caught
// before `substr`, which throws when its start is npos.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Takes the cut as a positive number and writes the minus itself: 15 gives "−15%", while zero
// stays "0%" with no sign.
std::string percent_cut(int v) { return v == 0 ? "0%" : "−" + std::to_string(v) + "%"; }

}  // namespace

// Picks one of three wordings by weapon type: remote weapons return their own hint and ignore
// `rank`, the rapid one shows shots per second, the others show rounds, the gap between them and
// the pause. The last argument of `M::cadence` chooses between gap (false) and pause (true). A
// rapid gap of 0.125 s reads as "8,0 в секунду"; a gap of zero or less reads as "0,0" instead of
// dividing by it.
std::string Hud::_cadence(int kind, int seat, int tier, int rank) {
    const int code = M::type_for(kind, seat, tier);
    if (M::remote(code)) return M::hint(kind, seat, tier);
    const double gap = M::cadence(kind, seat, tier, rank, false);
    if (code == M::RAPID) return "Поток  ·  " + fixed(gap > 0 ? 1.0 / gap : 0.0, 1) + " в секунду";
    return std::to_string(M::rounds(kind, seat, tier)) + " × " + fixed(gap, 2) + " с  ·  пауза " +
           fixed(M::cadence(kind, seat, tier, rank, true), 2) + " с";
}

// Hires are numbered from the first passenger, so the index is the occupancy less one: with the
// driver alone it is 0. A full car returns 0 without asking the price table.
int Hud::_hire_remaining() const {
    return _occupancy() < _capacity() ? sim::seats::hire_remaining(_data.kind, _occupancy() - 1) : 0;
}

// Zero left to pay means the car is full, and the line then names the picked seat's weapon. Silver
// equal to the sum already counts as enough; with 300 left to pay and 120 in hand the line asks
// for 180.
std::string Hud::_hire_hint() const {
    const int left = _hire_remaining();
    if (left <= 0) return "Предел  ·  " + _module_caption(_data.kind, _seat_pick.seat());
    if (_data.coins >= left) return "Серебра хватит на полный салон";
    return "До полного салона ещё " + _silver(left - _data.coins) + " серебра";
}

// An empty `upcoming` means there is no next rank, and the current one gets the whole width.
void Hud::_skill_step(std::string_view current, std::string_view upcoming, Vec2 at, int size, Color ink, float width) {
    if (upcoming.empty()) {
        _text(current, at, size, ink, width);
        return;
    }
    // Thirty units are kept for the arrow: a width of 330 gives two halves of 150, the arrow at
    // 165 and the second name from 180 to 330.
    const float half = (width - 30) / 2;
    _text(current, at, size, ink, half);
    _icon("right", {at.x + half + 15, at.y}, 16, TEAL);
    _text(upcoming, {at.x + half + 30, at.y}, size, TEAL, half);
}

// Reads the title of `tier + 1`, so call it only when a next tier exists; `_upgrades` checks the
// seat's limit first and `_people` checks that the upgrade has a price. The two titles take 44.5%
// of the width each, with the arrow in the middle.
void Hud::_gear_step(Vec2 at, float width, int tier, int seat) {
    _text(M::title(_data.kind, seat, tier), at, 17, PAPER, 0.445f * width);
    _icon("right", {at.x + 0.5f * width, at.y}, 16, TEAL);
    _text(M::title(_data.kind, seat, tier + 1), {at.x + 0.555f * width, at.y}, 17, TEAL, 0.445f * width);
}

// `cap` is the highest tier and not a count, so a cap of 3 draws four boxes. At a width of 300
// each is (300 − 36) / 4 = 66 wide with gaps of 12. A negative cap must leave early, since −1
// would make the box count zero and divide by it.
void Hud::_gear_path(Vec2 at, float width, int tier, int cap, int seat) {
    if (cap < 0) return;
    const int n = cap + 1;
    const float bw = (width - 12 * float(n - 1)) / float(n);
    for (int k = 0; k < n; ++k) {
        const Rect b{at.x + (bw + 12) * float(k), at.y - 11, bw, 22};
        const bool current = k == tier, next = k == tier + 1;
        _box(b, current ? LIME : INK, 6, next ? TEAL : CLEAR, 0);
        std::string label = std::to_string(k + 1);
        // Only a path of four steps ends in a weapon name in place of a number. The clamp keeps
        // the type a valid index into the names.
        if (k == n - 1 && cap == 3) label = std::string(M::NAMES[size_t(std::clamp(M::type_for(_data.kind, seat, 3), 0, 5))]);
        _center(label, b.centre(), 13, current ? INK : PAPER, b.w - 4);
        // The arrow sits in the middle of the 12-unit gap. It is teal for the steps already taken
        // and for the one on sale, dim beyond that.
        if (k + 1 < n) _icon("right", {b.x + b.w + 6, at.y}, 10, k + 1 <= tier + 1 ? TEAL : LOW);
    }
}

// Rows 0 to 2 are the car's own upgrades and row 3 is the driver's weapon, which has its own
// limit, pips and text. A row is drawn only if the layout has a "buy" area for it, so the drawing
// follows the hit areas.
void Hud::_upgrades() {
    _passenger_cards();
    const int kind = _data.kind;
    const bool fleet = sim::fleet::has(kind);
    std::array<sim::fleet::UpgradeRow, 3> details{};
    // Other kinds leave `details` blank and take their texts from the shared tables, which is why
    // each later use tests `fleet` again.
    if (fleet) details = sim::fleet::upgrades(kind, _data.levels);
    static constexpr std::array<Color, 4> COLOURS = {GOLD, SKY, TEAL, LIME};
    static constexpr std::array<std::string_view, 4> TOPPED = {"Скорость +18 км/ч", "Оси усилены", "Каркас усилен", ""};
    for (int i = 0; i < 4; ++i) {
        const auto r = area("buy" + std::to_string(i));
        if (!r) continue;
        const int rank = std::clamp(_data.levels[size_t(i)], 0, 3);
        const int price = _data.prices[size_t(i)];
        const int top = i < 3 ? 3 : sim::seats::limit(kind, 0);
        const Color col = COLOURS[size_t(i)];
        const std::string key = "buy" + std::to_string(i);
        _box(*r, SOFT, 14, _hover == key ? SKY : CLEAR, 0);
        _icon(UP_ICONS[size_t(i)], {r->x + 30, r->centre().y}, 30, col);
        if (!_mobile) _shortcut(std::to_string(i + 1), {r->x + 58, r->y + 18}, true);
        const std::string title = (i < 3 && fleet) ? details[size_t(i)][0] : std::string(UPGRADE[size_t(i)]);
        _text(title, {r->x + 74, r->y + 22}, 19, PAPER, r->w - 230);
        // A car upgrade counts purchases from zero, while a weapon's base tier counts as owned.
        // Rank 1 lights one pip of three for the car, but two of four for a weapon with a top tier
        // of 3.
        const int pips = i < 3 ? top : top + 1, lit = i < 3 ? rank : rank + 1;
        for (int k = 0; k < pips; ++k)
            _box({r->x + r->w - 200 - 14 * float(pips - k), r->y + 17, 10, 8}, k < lit ? col : EDGE, 2);
        std::string description(DETAILS[size_t(i)]);
        if (rank >= 3) description = std::string(TOPPED[size_t(i)]);
        // The order of these assignments sets the priority: the general text, then the one for a
        // finished upgrade, then the fleet car's own text over both.
        if (i < 3 && fleet) description = details[size_t(i)][1];
        if (i == 2) {
            const std::string change = _armor_change(kind, rank);
            if (!change.empty()) {
                std::string rest = "Прочнее кузов";
                // Keeps what stands before the first middle dot, so the measured change can take
                // the lead. With no dot, `find` returns npos and the whole description stays.
                if (fleet) rest = trim(description.substr(0, description.find("·")));
                description = change + "  ·  " + rest;
            }
        }
        // A negative price marks a row with nothing to buy, and its text is dimmed.
        const Color dcol = price >= 0 ? col : LOW;
        if (i == 3) {
            if (rank < top) _gear_step({r->x + 74, r->y + 48}, r->w - 230, rank, 0);
            else _text(M::title(kind, 0, rank), {r->x + 74, r->y + 48}, 16, dcol, r->w - 230);
        } else {
            _text(description, {r->x + 74, r->y + 48}, 15, dcol, r->w - 230);
        }
        _price_tag({r->x + r->w - 132, r->y + r->h - 63, 117, 56}, price, "Улучшить");
    }
    _hiring();
}

// Seats fill in order, so every index below the occupancy is a taken seat. The cards come first;
// the training and outfit panels below them describe the picked seat, and the shared crew row
// closes the tab.
void Hud::_people() {
    const int kind = _data.kind, occ = _occupancy(), cap = _capacity();
    for (int i = 0; i < cap; ++i) {
        const auto r = area("person" + std::to_string(i));
        if (!r) continue;
        const bool selected = i == _seat_pick.seat(), occupied = i < occ;
        _box(*r, occupied ? PANEL : INK, 14, selected ? TEAL : CLEAR, 0);
        const Vec2 c = r->centre();
        if (occupied) {
            _portrait_icon({c.x, r->y + 32}, i);
            if (!_mobile) _shortcut(std::to_string(i + 1), {r->x + 16, r->y + 16}, true);
            for (int k = 0; k < 3; ++k) _box({c.x - 19 + 14 * float(k), r->y + 56, 10, 5}, k < _skill(i) ? GOLD : EDGE, 2);
        } else {
            // Only the first free seat is lit, because it is the next to be filled; the seats
            // after it stay dim.
            const Color ink = i == occ ? TEAL : LOW;
            _icon("plus", {c.x, r->y + 26}, 22, ink);
            // Seat 1 is hire number 0, hence the shift. For the first free seat this is the same
            // price that `_hiring` puts on its button.
            const int price = sim::seats::hire_price(kind, i - 1);
            if (price >= 0) {
                _icon("coin", {c.x - 22, r->y + 52}, 14);
                _text(_silver(price), {c.x - 12, r->y + 52}, 14, ink);
            }
        }
        _center(_seat_name(i), {c.x, r->y + r->h - 12}, 14, selected ? TEAL : occupied ? PAPER : LOW, r->w - 8);
    }
    const float x = _pane.x, y = _pane.y, wid = _pane.width;
    // Training.
    const int seat = std::clamp(_seat_pick.seat(), 0, 3);
    const int r = _skill(seat);
    const int price = sim::seats::train_price(r, kind, seat);
    const Rect train{x, y + 247, wid, 110};
    _box(train, PANEL, 14, EDGE, 0);
    // The rank test guards the index as well as the sale: `SKILLS` has four names, and `r + 1` at
    // rank 3 would read past them.
    const bool can = price >= 0 && r < 3;
    _skill_step(SKILLS[size_t(r)], can ? SKILLS[size_t(r + 1)] : std::string_view{}, {x + 16, y + 270}, 19, PAPER,
                wid - 200);
    // The second figure is dropped when no training is on sale. The callers still work it out
    // first, so `steady` and `haste` are asked about `r + 1` even at the top rank.
    auto step = [&](int a, int b) { return can ? percent_cut(a) + "  →  " + percent_cut(b) : percent_cut(a); };
    _text("Разброс", {x + 16, y + 302}, 15, LOW);
    _text(step(sim::seats::steady(r), sim::seats::steady(r + 1)), {x + 140, y + 302}, 15, PAPER);
    // The driver's weapon tier is the fourth car upgrade, the other seats keep theirs in the
    // loadout. The price below splits the same way, so the driver's outfit costs what the "buy3"
    // row shows.
    const int tier = seat == 0 ? _data.levels[3] : std::clamp(_data.loadout[size_t(seat)], 0, 3);
    if (M::type_for(kind, seat, tier) == M::RAPID) {
        _text("Без перезарядки", {x + 16, y + 330}, 15, LOW);
    } else {
        _text("Перезарядка", {x + 16, y + 330}, 15, LOW);
        _text(step(sim::seats::haste(r), sim::seats::haste(r + 1)), {x + 140, y + 330}, 15, PAPER);
    }
    if (can && !_mobile) _shortcut("U", {train.x + train.w - 162, train.y + 20}, false);
    _price_tag({train.x + train.w - 144, train.y + train.h - 88, 132, 66}, price, "Обучить");
    // Outfit.
    const int cost = seat == 0 ? _data.prices[3] : net::Profile::gear_price(kind, seat, tier);
    const Rect outfit{x, y + 367, wid, 84};
    _box(outfit, PANEL, 14, EDGE, 0);
    if (cost >= 0) _gear_step({x + 16, y + 388}, wid - 190, tier, seat);
    else _text(M::title(kind, seat, tier), {x + 16, y + 388}, 17, PAPER, wid - 190);
    _gear_path({x + 16, y + 414}, wid - 190, tier, sim::seats::limit(kind, seat), seat);
    _text(_cadence(kind, seat, tier, r), {x + 16, y + 438}, 14, SKY, wid - 190);
    if (cost >= 0 && !_mobile) _shortcut("E", {outfit.x + outfit.w - 162, outfit.y + 18}, false);
    _price_tag({outfit.x + outfit.w - 144, outfit.y + outfit.h - 74, 132, 64}, cost, "Улучшить");
    _hiring();
}

// Both tabs end here. On tab 3, with a full car and nobody recovering, the row has nothing to sell
// or report, so it shows the picked seat's weapon figures instead and returns.
void Hud::_hiring() {
    const int kind = _data.kind, occ = _occupancy(), cap = _capacity();
    const bool full = occ >= cap;
    const int current = _next_recovery();
    const Rect row{_pane.x, _pane.y + 461, _pane.width, 76};
    _box(row, PANEL, 14, EDGE, 0);
    const Vec2 c = row.centre();
    if (_tab == 3 && full && current < 0) {
        const int seat = std::clamp(_seat_pick.seat(), 0, 3);
        const int t = std::clamp(_data.loadout[size_t(seat)], 0, 3);
        const int m = M::type_for(kind, seat, t);
        // `s` is the tier the left figure is taken from. A turret is set against tier 2 and a
        // rocket against tier 1, so the player sees what it adds over the weapon before; for the
        // other types `s` equals `t`.
        const int s = m == M::TURRET ? 2 : m == M::ROCKET ? 1 : t;
        const float lx = row.x + 20, rx = c.x + 10;
        if (M::remote(m)) {
            _text(M::title(kind, seat, s), {lx, row.y + 24}, 14, LOW);
            _text(fixed(M::impact(kind, seat, s), 2), {lx, row.y + 52}, 20, PAPER);
            _text(m == M::TURRET ? "Луч в секунду" : "За ракету", {rx, row.y + 24}, 14, LOW);
            _text(fixed(M::impact(kind, seat, t), 2), {rx, row.y + 52}, 20, PAPER);
        } else {
            _text("За попадание", {lx, row.y + 24}, 14, LOW);
            _text(fixed(M::impact(kind, seat, s), 2), {lx, row.y + 52}, 20, PAPER);
            _text("Урон/с с паузами", {rx, row.y + 24}, 14, LOW);
            // The rank goes into this figure, so training the seat can change it, unlike the
            // damage per hit beside it.
            _text(fixed(M::sustained(kind, seat, s, _skill(seat)), 1), {rx, row.y + 52}, 20, PAPER);
        }
        return;
    }
    _seating({row.x + 34, c.y});
    std::string title = "Чуваки  " + std::to_string(occ) + "/" + std::to_string(cap);
    std::string description = kind == sim::kinds::DUMP_TRUCK ? "Кабина по бортам · кузов вперёд и назад" : "Навыки и снаряжение";
    Color dcol = _tab == 0 ? TEAL : LOW;
    if (_tab == 3 && !full) {
        title = "Купить чувака";
        const int left = cap - occ;
        if (left == 3) description = "На троих нужно " + _silver(_hire_remaining());
        else if (left == 2) description = kind == sim::kinds::DUMP_TRUCK ? "Стрелок над кабиной" : "На двоих нужно " + _silver(_hire_remaining());
        else description = "Место  ·  " + _lower(_seat_name(occ));
    }
    // Runs after the hiring text and replaces only the description. On tab 3 it waits for a full
    // car, so that an offer of a free seat is not overwritten.
    if (current >= 0 && (_tab == 0 || full)) {
        const double w = _wound(current);
        description = _seat_name(current) + "  ·  " + _lower(_recovery_label(w, current));
        dcol = w > FIRE_RESUMES ? CORAL : LIME;
    }
    _text(title, {row.x + 70, row.y + 24}, 19, PAPER, row.w - 250);
    _text(description, {row.x + 70, row.y + 52}, 15, dcol, row.w - 250);
    if (_tab == 0) {
        _icon("right", {row.x + row.w - 190, c.y}, 18, TEAL);
        if (!_mobile) _shortcut("F", {row.x + row.w - 214, c.y}, false);
    }
    // Without a "hire" area the row stays a plain summary with no button.
    const auto hire = area("hire");
    if (!hire) return;
    if (full) {
        _icon("check", {hire->x + 24, c.y}, 18, TEAL);
        _text("Салон полон", {hire->x + 40, c.y}, 17, TEAL);
        return;
    }
    if (!_mobile) _shortcut("H", {hire->x - 18, hire->y + 18}, false);
    _price_tag({hire->x + 8, hire->y + 8, hire->w - 16, hire->h - 16}, sim::seats::hire_price(kind, occ - 1),
               _tab == 0 ? "Купить чувака" : "Купить");
}

}  // namespace ui
