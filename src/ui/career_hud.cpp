// The career HUD's bots page: its layout, presses and the roster list.
#include "ui/career_hud.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

bool one_of(std::string_view key, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), key) != names.end();
}

// The number is padded to at least two digits, so 7 with name "X" gives "07  X"; larger numbers
// print whole, and sixteen bytes hold any int.
std::string row_number(int n, const std::string& name) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return std::string(buf) + "  " + name;
}

}  // namespace

// Without a feed the room counts as not shared, so callers need no null check of their own.
bool CareerHud::_shared_room() const {
    const net::CareerFeed* f = feed();
    return f && f->shared;
}

bool CareerHud::_simple_hud() const { return !(diagnostics || _data.trial); }

// Rounds up, so 13 rows at six a page give (13 + 5) / 6 = 3 pages. An empty roster or absent feed
// still gives one page, which keeps the modulo in `_press` and the clamp in `_tasks` valid.
int CareerHud::_pages() const {
    const net::CareerFeed* f = feed();
    const int rows = f ? int(f->roster.size()) : 0;
    return std::max(1, (rows + GROUP - 1) / GROUP);
}

std::string CareerHud::_keyboard(const engine::InputEvent& e) const {
    const std::string key = VudaDashboard::_keyboard(e);
    // Single missions have no place in the career; the bots page has no tab key.
    if (key == "tab1" || (key.size() == 8 && key.rfind("mission", 0) == 0)) return "";
    return key;
}

// Runs the base layout first, then on the bots page keeps only "close" and "go" from it and adds
// the two paging buttons. If "fewer" already has an area, the base result stands as it is.
void CareerHud::_layout() {
    VudaDashboard::_layout();
    if (!_bots_page() || area("fewer")) return;
    _hit.erase(std::remove_if(_hit.begin(), _hit.end(),
                              [](const auto& h) { return h.first != "close" && h.first != "go"; }),
               _hit.end());
    // The paging buttons sit at the two edges of the pane. `_tasks` repeats the 489 offset and
    // adds 24, half of the 48 height, to centre its page counter between them, so move both
    // together.
    _add("fewer", {_pane.x, _pane.y + 489, 124, 48});
    _add("more", {_pane.x + _pane.width - 124, _pane.y + 489, 124, 48});
}

void CareerHud::_press(std::string_view key) {
    // "missions" also has eight characters and starts with "mission", so it needs its own
    // exception to get past this filter.
    if (key == "tab1" || (key.size() == 8 && key.rfind("mission", 0) == 0 && key != "missions")) return;
    if (_simple_hud() && one_of(key, {"online", "room", "diagnostics", "missions", "more", "fewer"})) return;
    if (_bots_page()) {
        if (key == "more" || key == "fewer") {
            const int n = _pages();
            // The stored page is capped first because the roster may have shrunk since it was set.
            // Adding n before the second modulo makes a step back from the first page wrap: with
            // three pages, 0 - 1 gives -1, then 2.
            HudPort::page = ((std::min(HudPort::page, n - 1) + (key == "more" ? 1 : -1)) % n + n) % n;
            _request_redraw();
        } else if (one_of(key, {"close", "go", "toggle"})) {
            VudaDashboard::_press(key);
        }
        // Any other key stops here, so the base class never acts on a button that the bots page
        // does not show.
        return;
    }
    if (_in_garage() && (key == "online" || key == "missions")) return;
    // Outside the garage "online" is handed to the base class as "missions"; inside it both were
    // dropped just above.
    VudaDashboard::_press(key == "online" ? "missions" : key);
}

// On the bots page this draws the whole panel itself instead of the base garage, and leaves the
// list to `_tasks`. Buttons are drawn only where `area` finds them, so what is seen follows the
// layout.
void CareerHud::_garage() {
    if (!_bots_page()) {
        VudaDashboard::_garage();
        _account_button();
        return;
    }
    // The last byte of the colour is its alpha: 0x12 is 18 of 255, so this full-screen layer only
    // tints what lies beneath.
    _box({0, 0, bounds.x, bounds.y}, engine::rgba_hex(0x08152d12), 0);
    _box(_pane.panel, engine::rgba_hex(0x191b27fc), 22, engine::rgba_hex(0x43495fff), 0);
    _stripes({_pane.panel.x + 14, _pane.panel.y + 10}, 36, 6, LIME);
    const float x = _pane.x, y = _pane.y, wid = _pane.width;
    if (const auto r = area("close")) {
        _box(*r, _tone("close", SOFT), 14, EDGE, 0);
        _icon("close", r->centre(), 24, PAPER);
    }
    _text("Боты", {x, y + 40}, 32, PAPER, wid - 80);
    _text(_shared_room() ? _players() : "На старте у каждого 120 серебра", {x, y + 100}, 19, LOW, wid);
    _tasks();
    if (const auto r = area("go")) {
        _center("Заезд продолжается", {r->centre().x, r->y - 22}, 19, GOLD, wid);
        _box(*r, _tone("go", TEAL), 18, CLEAR, 3);
        _center("Продолжить заезд", r->centre(), 24, INK, r->w - 80);
    }
}

void CareerHud::_tasks() {
    if (!_bots_page()) {
        VudaDashboard::_tasks();
        return;
    }
    const net::CareerFeed* f = feed();
    const std::vector<sim::RosterRow> none;
    const std::vector<sim::RosterRow>& roster = f ? f->roster : none;
    const float x = _pane.x, top = _pane.y + 144, wid = _pane.width;
    // The roster can shrink while its page is open, so the page is pulled back into range before
    // it is used as an index.
    HudPort::page = std::clamp(HudPort::page, 0, _pages() - 1);
    if (roster.empty()) {
        _center("Все места заняли игроки", {x + wid / 2, top + 90}, 23, TEAL, wid);
        return;
    }
    const bool shared = _shared_room();
    _text("БОТ   /   ПОКУПКИ", {x, top}, 13, SKY);
    _text("ДОХОД  /  БАЛАНС", {x + 0.41f * wid, top}, 13, SKY);
    _text("КОПИТ НА", {x + 0.71f * wid, top}, 13, SKY);
    for (int j = 0; j < GROUP; ++j) {
        const size_t i = size_t(HudPort::page * GROUP + j);
        if (i >= roster.size()) break;
        const sim::RosterRow& row = roster[i];
        // Lines are 52 apart and 48 high. The sixth ends 144 + 25 + 260 + 48 = 477 below the
        // pane's top, just above the paging buttons at 489, so a larger GROUP would need a new
        // layout.
        const float ry = top + 25 + 52 * float(j), upper = ry + 14, lower = ry + 36;
        _box({x - 6, ry, wid + 12, 48}, engine::rgba_hex(0xffffff0a), 10);
        const bool soldier = row.slot >= 36;
        const std::string name = soldier ? "Десантник" : _car_name(row.slot);
        // In a shared room the number comes from the slot, so it does not depend on the order of
        // the list. Otherwise it is the place in the roster and runs on across pages: the second
        // page starts at 07.
        _text(row_number(shared ? row.slot + 1 : int(i) + 1, name), {x, upper}, 18, PAPER, 0.37f * wid);
        std::string bought;
        Color tone = LOW;
        if (soldier) {
            // The skills stay at zero when the feed has no car entry for this slot.
            std::array<int, 4> s{};
            if (f && row.slot >= 0 && size_t(row.slot) < f->cars.size()) s = f->cars[size_t(row.slot)].skills;
            char buf[96];
            std::snprintf(buf, sizeof buf, "Удар %d  Броня %d  Бег %d  Темп %d", s[0], s[1], s[2], s[3]);
            bought = buf;
            tone = TEAL;
        } else if (row.turn > 0) {
            bought = std::to_string(row.turn) + " · " + row.last;
            tone = TEAL;
        } else {
            bought = "Заводская";
        }
        _text(bought, {x, lower}, 15, tone, 0.37f * wid);
        _text("+" + std::to_string(row.total), {x + 0.41f * wid, upper}, 18, TEAL, 0.28f * wid);
        _text(std::to_string(row.coins) + " сер.", {x + 0.41f * wid, lower}, 15, SILVER, 0.28f * wid);
        _text(row.plan.empty() ? "Максимум" : row.plan, {x + 0.71f * wid, upper}, 18, PAPER, 0.29f * wid);
        if (row.cost > 0) _text(std::to_string(row.cost) + " сер.", {x + 0.71f * wid, lower}, 15, GOLD, 0.29f * wid);
    }
    if (const auto r = area("fewer")) {
        _box(*r, _tone("fewer", SOFT), 14);
        _center("‹  Назад", r->centre(), 18, PAPER, r->w - 10);
    }
    if (const auto r = area("more")) {
        _box(*r, _tone("more", SOFT), 14);
        _center("Дальше  ›", r->centre(), 18, PAPER, r->w - 10);
    }
    char line[96];
    std::snprintf(line, sizeof line, "%d / %d   ·   %d покупок", HudPort::page + 1, _pages(), f ? f->purchases : 0);
    _center(line, {x + wid / 2, _pane.y + 489 + 24}, 17, TEAL, wid - 270);
}

}  // namespace ui
