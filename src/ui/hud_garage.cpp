// The garage frame: veil, panel, heading, wallet, tabs, the active tab, the status line and the
// continue button; and the preview area: settings buttons, the model card, the vehicle slots and
// the test drive's seat readout. Also the price tag and the graphics-quality button.
#include <algorithm>
#include <cmath>
#include <map>

#include "net/profile.h"
#include "sim/armor.h"
#include "sim/fleet.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "sim/showroom.h"
#include "ui/hud.h"

namespace ui {

namespace M = sim::modules;

void Hud::_garage() {
    // The garage's draw order: the veil over the stage, the preview's buttons and cards, the
    // panel with its heading, the tab row, the open tab, the status line and the continue button.
    using Step = void (*)(Hud&);
    // Captureless lambdas convert to plain function pointers, which lets the table be static and
    // constexpr. They have no this, so the Hud comes in as a parameter; being written inside a
    // member function, they may still call its private methods.
    static constexpr Step ORDER[] = {
        [](Hud& h) { h._box({0, 0, h.bounds.x, h.bounds.y}, engine::rgba_hex(0x08152d12), 0); },
        [](Hud& h) { h._preview(); },
        [](Hud& h) { h._garage_heading(); },
        [](Hud& h) { h._garage_tab_row(); },
        [](Hud& h) {
            // The tab number is an identifier, not a position in the row. Any value other than 0,
            // 2 or 3 opens the tasks, the same fallback _status_line() uses for its text.
            if (h._tab == 0) h._upgrades();
            else if (h._tab == 3) h._people();
            else if (h._tab == 2) h._catalogue();
            else h._tasks();
        },
        [](Hud& h) { h._garage_status(); },
        [](Hud& h) { h._go_button(); },
    };
    for (Step step : ORDER) step(*this);
}

void Hud::_garage_heading() {
    _box(_pane.panel, engine::rgba_hex(0x191b27fc), 22, engine::rgba_hex(0x43495fff), 0);
    _stripes({_pane.panel.x + 14, _pane.panel.y + 10}, 36, 6, LIME);
    const float x = _pane.x, y = _pane.y, wid = _pane.width;
    std::string heading = "Гараж";
    // A test drive sets the heading whatever tab is open. Outside it, only tab 2 replaces the
    // default, with wording that depends on career mode.
    if (_test_drive()) heading = "Задания";
    else if (_tab == 2) heading = _data.career ? "Магазин" : "20 стартовых";
    if (_shared_room() && diagnostics) heading += "  ·  №" + std::to_string(_data.room);
    // The width passed ends the heading at wid - 240, which is 21 units before the wallet that
    // starts at wid - 219. Change the two offsets together.
    _text(heading, {x, y + 40}, 30, PAPER, wid - 240);
    _coin({x + wid - 219, y + 12, 155, 53});
    if (const auto r = area("close")) {
        _box(*r, _tone("close", SOFT), 14, EDGE, 0);
        _icon("close", r->centre(), 24, PAPER);
    }
}

void Hud::_garage_tab_row() {
    // When this button has an area it takes the place of the whole tab row, so the early return
    // keeps tabs from being drawn over it.
    if (const auto r = area("back_to_fleet")) {
        _box(*r, _tone("back_to_fleet", LIME), 16, CLEAR, 2);
        _icon("tune", {r->x + 30, r->centre().y}, 26, INK);
        _center("Выбрать другую сборку", r->centre(), 20, INK, r->w - 70);
        return;
    }
    for (int t : _garage_tabs()) {
        const auto r = area("tab" + std::to_string(t));
        if (!r) continue;
        const bool on = t == _tab;
        std::string_view caption = TABS[size_t(t)];
        // Career mode overrides captions by tab number. A tab that CAREER_TABS doesn't list keeps
        // its caption from TABS.
        if (_data.career)
            for (const auto& [k, name] : CAREER_TABS)
                if (k == t) caption = name;
        _box(*r, _tone("tab" + std::to_string(t), on ? LIME : SOFT), 14, CLEAR, on ? 2.0f : 0.0f);
        _center(caption, r->centre(), 19, on ? INK : PAPER, r->w - 10);
    }
}

void Hud::_garage_status() {
    const float y = _pane.y, wid = _pane.width;
    Color colour = LOW;
    // _status_line() writes the colour through its reference parameter, so it must run before
    // either _center() call that uses colour.
    const std::string line = _status_line(colour);
    // The shared room needs a second line for the no-pause warning, so the status text moves down
    // from 561 to 578 and shrinks to make room above it.
    if (_shared_room()) {
        _center("Паузы нет. Спрячь машину за домом.", {_pane.panel.centre().x, y + 553}, 17, GOLD, wid);
        _center(line, {_pane.panel.centre().x, y + 578}, 15, colour, wid);
    } else {
        _center(line, {_pane.panel.centre().x, y + 561}, 17, colour, wid);
    }
}

void Hud::_go_button() {
    const auto r = area("go");
    if (!r) return;
    _box(*r, _tone("go", TEAL), 18, CLEAR, 3);
    _checks({r->x + 20, r->centre().y - 6}, 6, 4, INK);
    _icon("right", {r->x + r->w - 32, r->centre().y}, 26, INK);
    std::string label = "Продолжить заезд";
    if (!_test_drive()) {
        std::string name = _data.title;
        if (_tab == 2) {
            const int kind = catalogue_id();
            // On the catalogue tab the label names the browsed car only if it can be driven:
            // outside career mode any car, in career mode an owned one. Browsing a car that isn't
            // owned leaves the current vehicle's title on the button.
            if (!_data.career || owned_cars.count(kind)) name = std::string(sim::showroom::title(kind));
        }
        label = "Продолжить  ·  " + name;
    }
    _center(label, r->centre(), 21, INK, r->w - 110);
}

// Builds the line by overwriting: each later assignment beats the earlier ones, so the order of
// the tests is their priority. The tab's own text comes first, then the toast, then the tip.
// Moving a block changes which message wins.
std::string Hud::_status_line(Color& colour) const {
    std::string line;
    colour = LOW;
    const bool shared = _shared_room();
    const int kind = _data.kind;
    if (_tab == 0) {
        line = "Водитель стреляет сам после первого газа";
        if (_capacity() < 4) line = _lineup(kind);
        else if (_occupancy() > 1) line = "Во вкладке «Чуваки» можно обучить каждого";
        if (shared) line = (diagnostics ? _players() + "  ·  " : std::string()) + "Экипаж продолжает стрелять";
        // A non-zero mask replaces the crew hints with repair advice, and the wording differs
        // because the shared room has no pause. Pointing at a button still overrides it below.
        if (_data.mask != 0) {
            colour = GOLD;
            line = shared ? "Ремонт быстрее на месте без газа" : "Ремонт на паузе. Для ускорения стой на трассе без газа";
        }
        // Hover serves the mouse and the touch roles serve fingers, so an explanation appears
        // while a button is pointed at or held down.
        auto held = [this](const std::string& key) {
            if (_hover == key) return true;
            for (const auto& [f, role] : _touches)
                if (role == key) return true;
            return false;
        };
        for (int i = 0; i < 3; ++i) {
            // The has() test comes first, so held() and the upgrade table are consulted only for
            // kinds the fleet knows. Index i matches the button number and column 2 holds the text
            // shown.
            if (sim::fleet::has(kind) && held("buy" + std::to_string(i))) {
                colour = TEAL;
                line = sim::fleet::upgrades(kind, _data.levels)[size_t(i)][2];
            }
        }
        for (int s = 0; s < 4; ++s) {
            // Seat 0 has its gear button under "buy3", next to the three upgrades, while other
            // seats use "gear1" to "gear3". Seat 0 is checked even without passengers; the others
            // must be occupied.
            const std::string key = s == 0 ? "buy3" : "gear" + std::to_string(s);
            if ((s == 0 || s < _occupancy()) && held(key)) {
                colour = TEAL;
                line = _seat_name(s) + "  ·  " + _module_caption(kind, s);
            }
        }
    } else if (_tab == 2) {
        if (_data.career) {
            const int id = catalogue_id();
            // The tuned view is tested before ownership, so an owned car shown at maximum is still
            // labelled as a preview.
            if (show_tuned) line = "Максимум  ·  Только просмотр";
            else if (owned_cars.count(id))
                line = "Твоя машина  ·  " + std::to_string(owned_cars.size()) + " из " +
                       std::to_string(sim::showroom::MODELS.size()) + " в гараже";
            else line = "В цену входит водитель  ·  Без улучшений";
        } else {
            line = show_tuned ? _lineup(catalogue_id()) : "Выбор бесплатный. Улучшения сохраняются.";
        }
    } else if (_tab == 3) {
        line = _occupancy() >= _capacity() ? "Урон задаёт снаряжение. Опыт снижает разброс." : _hire_hint();
    } else {
        // The mission texts go from general to specific. With mission 2 in a test drive, line is
        // set three times and ends as the notice that silver is neither earned nor spent; mission
        // 0 excludes the test drive itself because its test comes after that notice.
        line = "На трассе +20 за 30 с · при срыве +2 за 5 с";
        if (_data.mission == 2 || _data.mission == 3) line = "Заказы копят +1 в секунду · тот же дом через 90 с";
        if (_data.mission == 1 || _data.mission == 4) line = "Бонус обновляется за 30 с езды по трассе";
        if (_test_drive()) line = "Серебро не начисляется и не тратится";
        if (_data.mission == 0 && !_test_drive()) line = "За 30 с  +30 → +45 → +60  ·  За рекорд +20";
        // A pending switch outranks the paid notice, which outranks the warning about lost
        // progress. The player sees the question that awaits an answer first.
        if (_mission_choice.pending() >= 0) {
            colour = GOLD;
            line = "Уже начатое задание обнулится. Сменить?";
        } else if (_job_paid(_data.mission) && !_test_drive()) {
            colour = LIME;
            line = "Получено. Бонус обновляется за 30 с на трассе";
        } else if (_loses_progress()) {
            line = "Смена задания сбросит его прогресс";
        }
    }
    // The toast waits while a mission switch is pending, so it can't cover the question. The check
    // doesn't look at the tab, so a pending choice holds back toasts on the others too.
    if (!_data.toast.empty() && _mission_choice.pending() < 0) {
        colour = TEAL;
        line = _data.toast;
    }
    // The tip is tested last and without regard to the pending choice, so while it shows it
    // replaces every other message.
    if (_tip_line.showing(now()) && !_tip_line.text().empty()) {
        colour = GOLD;
        line = _tip_line.text();
    }
    return line;
}

void Hud::_quality_button() {
    const auto r = area("quality");
    // With the compact settings the popover's row stands in its place.
    if (!r || _compact_settings()) return;
    _box(*r, _tone("quality", PANEL), 19, EDGE, 2);
    // The clamp keeps the value within 0 to 4, the range used to index QUALITY.
    const int q = std::clamp(_data.quality, 0, 4);
    std::string first;
    // The simple overlay gives the frame rate only while walking and only once it is above zero;
    // otherwise it falls back to the plain caption and leaves out the render scale.
    if (_simple_hud()) first = (_walking() && _data.render_fps > 0) ? std::to_string(_data.render_fps) + " FPS" : "Графика";
    else if (_data.render_fps > 0)
        first = std::to_string(_data.render_fps) + " FPS  ·  3D " + std::to_string(_data.render_scale) + "%";
    else first = "Графика  ·  3D " + std::to_string(_data.render_scale) + "%";
    std::string second(QUALITY[size_t(q)]);
    // Quality 0 also names the level in effect: with quality_level 3 it appends QUALITY[3], unless
    // mobile_rescue puts "Мини" there. Quality 1 gets a suffix only under mobile_rescue, and 2 to
    // 4 show their name alone.
    if (q == 0)
        second += "  ·  " + (_data.mobile_rescue ? std::string("Мини")
                                                 : std::string(QUALITY[size_t(std::clamp(_data.quality_level, 0, 4))]));
    else if (q == 1 && _data.mobile_rescue) second += "  ·  Мини";
    const Vec2 c = r->centre();
    // With the key badge at the right edge the texts centre in the room left of it.
    const float badge = _mobile ? 0.0f : 30.0f;
    // The badge takes 30 units on the right, so the centre shifts left by half of that. On a
    // button 200 wide the texts get 200 - 12 - 30 = 158 units, centred 15 left of the middle.
    const float x = c.x - badge / 2, room = r->w - 12 - badge;
    _center(first, {x, c.y - 12}, 13, LOW, room);
    _center(second, {x, c.y + 11}, 18, TEAL, room);
    if (!_mobile) _shortcut("B", {r->x + r->w - 18, c.y}, false);
}

void Hud::_price_tag(const Rect& r, int price, std::string_view verb) {
    const Vec2 c = r.centre();
    // A negative price means there is nothing left to buy. This case returns before the box is
    // drawn, so only the check mark and the word appear.
    if (price < 0) {
        _icon("check", {c.x - 48, c.y}, 20, LIME);
        _text("Максимум", {c.x - 34, c.y}, 18, LIME);
        return;
    }
    // The cast widens the subtraction to long long. A price of 500 with 350 coins leaves a need of
    // 150, shown as the missing amount; exactly 500 coins gives 0, which counts as affordable.
    const long long need = (long long)price - _data.coins;
    const bool affordable = need <= 0;
    _box(r, affordable ? LIME : INK, 14, affordable ? RIM : CLEAR, 0);
    const std::string amount = _silver(price);
    // The extra 24 is the space the coin takes before the text, so icon and amount are centred as
    // one group. An amount 40 wide makes w = 64, and the text starts 8 left of the centre.
    const float w = _measure_text(amount, 19) + 24;
    const float x0 = c.x - w / 2;
    _icon("coin", {x0 + 9, r.y + r.h * 0.3f}, 18);
    _text(amount, {x0 + 24, r.y + r.h * 0.3f}, 19, affordable ? INK : SILVER);
    if (affordable) _center(verb, {c.x, r.y + r.h * 0.72f}, 15, INK, r.w - 8);
    else _center("Ещё " + _silver(need), {c.x, r.y + r.h * 0.72f}, 15, LOW, r.w - 8);
}

std::string Hud::_weapon_limit(int kind) {
    // Counted modules in display order: turret, rocket pair, machine gun, burst rifle, SMG, pistol.
    static constexpr std::array<std::pair<int, std::string_view>, 6> ORDER = {{{M::TURRET, "Лазер"},
                                                                               {M::ROCKET, "Ракеты"},
                                                                               {M::RAPID, "пулемёт"},
                                                                               {M::BURST, "автомат"},
                                                                               {M::COMPACT, "ПП"},
                                                                               {M::BASIC, "пистолет"}}};
    // Sums up the car's weapons with every seat at its gear limit, whatever is fitted now. One
    // turret and two pistols give "Лазер + пистолет ×2".
    std::map<int, int> count;
    for (int s = 0; s < sim::seats::capacity(kind); ++s) {
        const int code = M::type_for(kind, s, sim::seats::limit(kind, s));
        ++count[code];
        // A seat with a remote module counts twice, once for the module and once for a basic
        // weapon, so the listed numbers can add up to more than the seats.
        if (M::remote(code)) ++count[M::BASIC];
    }
    std::string out;
    for (const auto& [code, name] : ORDER) {
        // The lookup goes through count() first, so codes that are absent don't get a zero entry
        // in the map. Codes missing from ORDER are left out of the text.
        const int n = count.count(code) ? count[code] : 0;
        if (n == 0) continue;
        if (!out.empty()) out += " + ";
        out += name;
        if (n > 1) out += " ×" + std::to_string(n);
    }
    return out;
}

void Hud::_preview_card(int kind, int bay) {
    const bool browser = page && page->available();
    const float right = _pane.preview_width - 22, x0 = browser ? 466.0f : 393.0f;
    // The card is anchored at the right edge and shrinks from the left to clear the buttons there,
    // which take more room when a page is available. With a preview_width of 900 and no page,
    // right is 878 and w is 878 - 393 = 485.
    const float w = std::min(right - x0, 560.0f);
    const Rect top{right - w, 16, w, 62};
    _box(top, PANEL, 16, EDGE, 2);
    const sim::showroom::Entry e = sim::showroom::entry(kind);
    // A negative id marks a kind the showroom doesn't describe. Only the title and the bay's role
    // are shown then, and the return skips the second card, which needs the entry's fields.
    if (e.id < 0) {
        _text(_data.title, {top.x + 18, top.y + 20}, 21, PAPER, top.w - 30);
        _text(ROLES[size_t(std::clamp(bay, 0, 3))], {top.x + 18, top.y + 44}, 15, LOW, top.w - 30);
        return;
    }
    _text(e.title + "  ·  " + e.category, {top.x + 18, top.y + 20}, 21, PAPER, top.w - 30);
    _text("На макс.  ·  " + _weapon_limit(kind), {top.x + 18, top.y + 44}, 15, GOLD, top.w - 30);
    // Picks the level in slot 2 that feeds both the mass and the armour caption. Later lines win:
    // the current car's level or 0, then the owned car's level in the catalogue, then 3 for the
    // tuned view. A browsed car that isn't owned is shown at 0 unless it is the current kind.
    int g = kind == _data.kind ? _data.levels[2] : 0;
    if (_tab == 2) {
        if (auto it = owned_cars.find(kind); it != owned_cars.end()) g = it->second.levels[2];
        if (show_tuned) g = 3;
    }
    g = std::clamp(g, 0, 3);
    // L is the left limit of the second card. In portrait it moves right to clear the buttons,
    // ending 12 units past the deploy button when that one is laid out.
    float L = 239;
    if (_portrait) {
        L = 458;
        if (const auto d = area("deploy")) L = d->x + d->w + 12;
    }
    // Below 475 units the two halves no longer fit side by side. In portrait with right at 878 and
    // L at 458 there are 420 units, so the card becomes 312 wide and 122 high with the halves one
    // above the other.
    const bool stacked = _portrait && right - L < 475;
    const float w2 = std::min(stacked ? 312.0f : 556.0f, right - L);
    const Rect box{right - w2, 86, w2, stacked ? 122.0f : 62.0f};
    _box(box, PANEL, 16, EDGE, 2);
    const Rect a = stacked ? Rect{box.x, box.y, box.w, box.h / 2} : Rect{box.x, box.y, box.w * 0.55f, box.h};
    const Rect b = stacked ? Rect{box.x, box.y + box.h / 2, box.w, box.h / 2}
                           : Rect{box.x + box.w * 0.55f, box.y, box.w * 0.45f, box.h};
    // On desktop a car that can jump shows the key for it in place of its listed strength. Mobile
    // keeps the strength, as there is no Shift key to name.
    const std::string strength =
        (sim::fleet::can_jump(kind) && !_mobile) ? std::string("Прыжок · Shift") : e.strength;
    _disk({a.x + 18, a.y + a.h * 0.3f}, 9, engine::rgba_hex(0x89eac1ff));
    _icon("plus", {a.x + 18, a.y + a.h * 0.3f}, 12, INK);
    _text(strength, {a.x + 34, a.y + a.h * 0.3f}, 15, PAPER, a.w - 44);
    _disk({a.x + 18, a.y + a.h * 0.72f}, 9, CORAL);
    _text("−", {a.x + 13, a.y + a.h * 0.72f}, 15, INK);
    _text(e.drawback, {a.x + 34, a.y + a.h * 0.72f}, 15, PAPER, a.w - 44);
    if (_canvas) {
        // The divider follows the layout: horizontal between stacked halves, vertical between
        // halves side by side, with its ends held short of the border.
        const Vec2 rule[2] = {stacked ? Vec2{box.x + 10, b.y} : Vec2{b.x, box.y + 8},
                              stacked ? Vec2{box.x + box.w - 10, b.y} : Vec2{b.x, box.y + box.h - 8}};
        _path(rule, EDGE, 1);
    }
    // The factor of 1000 turns the mass into the kilograms of the label, so 1.85 shows as 1850.
    // Rounding matters, since cutting off a product that lands just under a whole number would
    // lose a kilogram.
    const long mass = std::lround(sim::showroom::stats(kind, {0, 0, g, 0}).mass * 1000.0);
    _icon("crew", {b.x + 16, b.y + b.h * 0.3f}, 16, LOW);
    _text(std::to_string(e.seats) + (e.seats == 1 ? " место" : " места") + "  ·  " + std::to_string(mass) + " кг",
          {b.x + 30, b.y + b.h * 0.3f}, 15, LOW, b.w - 36);
    _icon("hull", {b.x + 16, b.y + b.h * 0.72f}, 16, LOW);
    _text(_armor_caption(kind, g), {b.x + 30, b.y + b.h * 0.72f}, 15, LOW, b.w - 36);
}

void Hud::_passenger_cards() {
    // Starts at 1 because seat 0 has its gear button under "buy3" instead of a card here.
    for (int s = 1; s < _occupancy(); ++s) {
        const auto r = area("gear" + std::to_string(s));
        if (!r) continue;
        // The clamp holds the tier to 0 to 3 before it goes into the price, the title and the
        // pips, so all of them describe the same tier.
        const int t = std::clamp(_data.loadout[size_t(s)], 0, 3);
        const int cap = sim::seats::limit(_data.kind, s);
        const int cost = net::Profile::gear_price(_data.kind, s, t);
        _box(*r, _tone("gear" + std::to_string(s), PANEL), 14, EDGE, 2);
        _text(_seat_name(s), {r->x + 12, r->y + 16}, 15, LOW, r->w - 110);
        // One step below a top tier of 3 the card shows the title of tier 3, with an arrow and in
        // teal, as the thing on offer. In other cases it shows the current module.
        if (t == 2 && cap == 3) {
            _icon("right", {r->x + 18, r->y + 40}, 14, TEAL);
            _text(M::title(_data.kind, s, 3), {r->x + 28, r->y + 40}, 17, TEAL, r->w - 130);
        } else {
            _text(M::title(_data.kind, s, t), {r->x + 12, r->y + 40}, 17, PAPER, r->w - 120);
        }
        if (!_mobile) _shortcut(GEAR_KEYS[size_t(s)], {r->x + r->w - 20, r->y + 16}, false);
        const float px = r->x + r->w - 96;
        // A negative cost means the seat has no further upgrade, so the price column gives way to
        // the maximum mark.
        if (cost < 0) {
            // Right-aligned inside the border: from the price column it ran into the card's edge.
            const float right = r->x + r->w - 10;
            _text("Максимум", {right, r->y + 40}, 15, LIME, 0, 1.0f);
            _icon("check", {right - _measure_text("Максимум", 15) - 12, r->y + 40}, 16, LIME);
        } else {
            const bool affordable = _data.coins >= cost;
            _icon("coin", {px + 8, r->y + 36}, 16);
            _text(_silver(cost), {px + 20, r->y + 36}, 16, affordable ? LIME : SILVER);
            if (affordable) _text("Улучшить", {px, r->y + 56}, 13, LIME);
            else _text("Ещё " + _silver(cost - _data.coins), {px, r->y + 56}, 13, LOW);
        }
        // Tiers count from 0, so there are cap + 1 pips and those up to t are lit: with a cap of 3
        // and tier 1, two of four. The max() keeps one pip when the cap is negative.
        for (int k = 0; k <= std::max(cap, 0); ++k)
            _box({r->x + 12 + 12 * float(k), r->y + 60, 9, 5}, k <= t ? LIME : EDGE, 2);
        // The bonus label sits after the last pip and appears only for tiers 0 and 1. With a cap
        // of 3 the last pip ends 57 from the card's edge and the label starts at 66.
        if (t < 2) _text("+15%", {r->x + 18 + 12 * float(cap + 1), r->y + 62}, 13, TEAL);
    }
}

void Hud::_preview() {
    _quality_button();
    _voices_button();
    if (const auto r = area("cabin")) {
        // The fill shows the present state, while icon and caption name the other view: with cabin
        // on, the button is teal and reads "Кузов".
        _box(*r, _tone("cabin", cabin ? TEAL : PANEL), 14, EDGE, 0);
        _icon(cabin ? "car" : "crew", {r->x + 24, r->centre().y}, 22, cabin ? INK : TEAL);
        _text(cabin ? "Кузов" : "Салон", {r->x + 44, r->centre().y}, 18, cabin ? INK : PAPER);
        if (!_mobile) _shortcut("I", {r->x + r->w - 20, r->centre().y}, false);
    }
    if (const auto r = area("range")) {
        _box(*r, _tone("range", PANEL), 14, EDGE, 0);
        _icon("target", {r->x + 24, r->centre().y}, 22, GOLD);
        _text("Полигон", {r->x + 44, r->centre().y}, 18, PAPER);
        if (!_mobile) _shortcut("P", {r->x + r->w - 20, r->centre().y}, false);
    }
    if (const auto r = area("deploy")) {
        _box(*r, _tone("deploy", PANEL), 14, TEAL, 0);
        _icon("chute", {r->x + 24, r->centre().y}, 22, TEAL);
        _text("Десант", {r->x + 44, r->centre().y}, 18, PAPER);
    }
    if (const auto r = area("sound")) {
        _box(*r, _tone("sound", PANEL), 15, EDGE, 0);
        _icon(_data.sound ? "sound" : "mute", r->centre(), 28, _data.sound ? TEAL : LOW);
    }
    if (const auto r = area("quit")) {
        _box(*r, _tone("quit", engine::rgba_hex(0x321e28ff)), 14, CORAL, 0);
        _icon("power", {r->x + 24, r->centre().y}, 22, CORAL);
        _text("Выйти из игры", {r->x + 44, r->centre().y}, 18, PAPER, r->w - 52);
    }
    // The catalogue tab previews the browsed car and every other tab the current one.
    // _preview_card() checks _tab again for the level it shows, so the two tests must stay in
    // step.
    _preview_card(_tab == 2 ? catalogue_id() : _data.kind, _data.slot);
    // In a test drive the seat readout takes the place of the vehicle slots, and the return keeps
    // them from being drawn.
    if (_test_drive()) {
        const Rect box{18, _pane.bottom - 84, _pane.preview_width - 36, 84};
        _box(box, PANEL, 16, EDGE, 2);
        const int n = _occupancy();
        // Seats share the width equally, so 600 units and three seats give columns of 200. The
        // division needs _occupancy() to be at least 1.
        const float cw = box.w / float(n);
        for (int s = 0; s < n; ++s) {
            const float cx = box.x + cw * float(s);
            _portrait_icon({cx + 32, box.centre().y}, s);
            _text(_seat_name(s), {cx + 58, box.y + 30}, 16, LOW, cw - 66);
            _text(M::title(_data.kind, s, std::clamp(_data.loadout[size_t(s)], 0, 3)), {cx + 58, box.y + 56}, 17, PAPER,
                  cw - 66);
        }
        return;
    }
    if (_tab == 2) return;
    static constexpr std::array<std::string_view, 3> SPECIAL_NAMES = {"Самосвал", "Экскаватор", "Микробус"};
    for (int i = 0; i < 4; ++i) {
        const auto r = area("equip" + std::to_string(i));
        if (!r) continue;
        const bool active = i == _data.slot;
        // Slot 0 is the starter vehicle and has no model, hence -1; slots 1 to 3 map to SPECIAL[0]
        // to SPECIAL[2]. The -1 never reaches price(), because locked requires i > 0.
        const int model = i == 0 ? -1 : sim::showroom::SPECIAL[size_t(i - 1)];
        const bool locked = _data.career && i > 0 && !owned_cars.count(model);
        _box(*r, _tone("equip" + std::to_string(i), active ? LIME : PANEL), 14, active ? CLEAR : EDGE, 2);
        const Color ink = active ? INK : PAPER;
        _icon(VEHICLES[size_t(i)], {r->x + 26, r->y + 26}, 28, active ? INK : TEAL);
        const std::string name = i == 0 ? _data.starter : std::string(SPECIAL_NAMES[size_t(i - 1)]);
        _text(name, {r->x + 48, r->y + 26}, 17, ink, r->w - 56);
        // The active state is tested before the lock, so the selected slot reads "Выбрано" even
        // when its model isn't owned.
        if (active) {
            _icon("check", {r->x + 18, r->y + 56}, 16, INK);
            _text("Выбрано", {r->x + 32, r->y + 56}, 15, INK);
        } else if (locked) {
            _icon("lock", {r->x + 18, r->y + 56}, 16, GOLD);
            _text(_silver(sim::showroom::price(model)), {r->x + 32, r->y + 56}, 15, GOLD);
        } else {
            _text(_data.career ? std::string("В гараже") : std::string(ACCESS[size_t(i)]), {r->x + 14, r->y + 56}, 14,
                  LOW);
        }
        // The key badge marks the slot after the current one, wrapping round: from slot 3, (3 + 1)
        // % 4 gives 0. If that slot is locked no badge appears at all, as the test doesn't move on
        // to a later slot.
        if (!_mobile && !locked && i == (std::clamp(_data.slot, 0, 3) + 1) % 4)
            _shortcut("C", {r->x + r->w - 20, r->y + 20}, false);
    }
}

}  // namespace ui
