// The career shop: its 23 model cells, the purchase button with its second-press confirmation,
// the owned cars from the inventory rows, the preview of an owned car and the progress report.
#include "ui/shop_hud.h"

#include <algorithm>

#include "sim/showroom.h"

namespace ui {

namespace {

namespace S = sim::showroom;

bool any_above_zero(const std::array<int, 4>& v) {
    return std::any_of(v.begin(), v.end(), [](int x) { return x > 0; });
}

}  // namespace

int ShopHud::_model_index(int kind) const {
    const auto it = std::find(S::MODELS.begin(), S::MODELS.end(), kind);
    // An unknown kind falls back to the first cell, so the result is always usable as a selection
    // index.
    return it == S::MODELS.end() ? 0 : int(it - S::MODELS.begin());
}

ShopHud::ShopHud() {
    // `page` is read at the time of the call, so it may be set after construction, and a null page
    // makes this do nothing. The function holds `this` and must not outlive the HUD.
    android_progress = [this] {
        if (page) page->android_progress();
    };
}

// -- The client's calls -------------------------------------------------------------------------

void ShopHud::inventory(const std::vector<net::InventoryRow>& rows) {
    // Each call replaces the whole set: a car missing from the new rows is no longer owned, and of
    // two rows with one kind the last wins.
    owned_cars.clear();
    for (const net::InventoryRow& row : rows) owned_cars[row.kind] = row;
    _request_redraw();
}

void ShopHud::fit_preview(sim::Car& car) const {
    const auto it = owned_cars.find(car.kind);
    // A car that is not owned keeps whatever upgrades the caller gave it.
    if (it == owned_cars.end()) return;
    car.levels = it->second.levels;
    car.crew = it->second.crew;
    car.loadout = it->second.loadout;
    car.skills = it->second.skills;
}

bool ShopHud::garage_progress(const net::wire::FrameProfile& profile) const {
    // One sign of progress is enough, and the feed may be absent, hence the null test.
    if (const net::CareerFeed* f = feed(); f && (f->played >= 90 || f->earned > 0)) return true;
    // Any difference from the starting sum counts, so spending coins is progress just as earning
    // them is.
    if (profile.coins != STARTING_COINS || profile.road_best >= 300) return true;
    if (owned_cars.size() > 1) return true;
    // A single car is no progress in itself; it counts once it has crew or any upgrade above zero.
    for (const auto& [kind, row] : owned_cars)
        if (row.crew > 0 || any_above_zero(row.levels) || any_above_zero(row.loadout) || any_above_zero(row.skills))
            return true;
    return false;
}

void ShopHud::report_progress(const net::wire::FrameProfile& profile) {
    // Without an offer nothing is marked, so a later call can still report.
    if (!android_offer || _reported || !garage_progress(profile)) return;
    // Set before the callback runs, so a call that comes back in here cannot report twice.
    _reported = true;
    if (android_progress) android_progress();
}

// -- Layout and presses -------------------------------------------------------------------------

bool ShopHud::_redraw_due(double now_ms) {
    // Drops an expired confirmation and asks for a redraw, which puts the price back on the
    // button. The test mirrors `_confirming`, so at the exact deadline the confirmation is already
    // over. The base class gets its say on the next call.
    if (_pending_model >= 0 && now_ms >= _pending_deadline) {
        _pending_model = -1;
        return true;
    }
    return CareerHud::_redraw_due(now_ms);
}

void ShopHud::_layout() {
    CareerHud::_layout();
    // An existing purchase box means the shop is already laid out; going on would add its boxes a
    // second time.
    if (!catalogue_open() || area("purchase")) return;
    // Model boxes left by the base layout would share names with the new cells, so they go first.
    _hit.erase(std::remove_if(_hit.begin(), _hit.end(), [](const auto& h) { return h.first.rfind("model", 0) == 0; }),
               _hit.end());
    // Four columns with three gaps of 7 make the 21. A pane 421 wide gives cells of 100, and cell
    // 5 lands at x + 107, y + 200. The sixth row ends at y + 465, just above the buttons at y +
    // 476.
    const float x = _pane.x, y = _pane.y, wid = _pane.width, cw = (wid - 21) / 4;
    for (int i = 0; i < int(S::MODELS.size()); ++i)
        _add("model" + std::to_string(i), {x + (cw + 7) * float(i % 4), y + 146 + 54 * float(i / 4), cw, 49});
    _add("tuned", {x, y + 476, 135, 61});
    _add("purchase", {x + 143, y + 476, wid - 143, 61});
}

void ShopHud::_activate(int id) {
    // Pressing the current car or one not owned does nothing, so callers need no check of their
    // own.
    if (id == _data.kind || !_owned(id)) return;
    const int bay = S::bay(id);
    // The number sent differs by action: a model id for "select", a bay number for "equip".
    if (bay == 0) _action("select", id);
    else _action("equip", bay);
}

void ShopHud::_press(std::string_view key) {
    // Any other key cancels a waiting confirmation, so the two purchase presses must follow each
    // other and cannot carry over to another model.
    if (key != "purchase") _pending_model = -1;
    // Only "equip1" to "equip3" pass, which keeps the index into SPECIAL in range: "equip2" reads
    // entry 1. A slot whose model is owned falls through to the handling below.
    const bool equip = key.size() == 6 && key.rfind("equip", 0) == 0 && key[5] >= '1' && key[5] <= '3';
    if (equip && _in_garage()) {
        const int model = S::SPECIAL[size_t(key[5] - '1')];
        if (!_owned(model)) {
            // The tab's own opening picks the current car first; the slot's model wins after it.
            if (_tab != 2) _press("tab2");
            _selected = _model_index(model);
            show_tuned = false;
            _request_redraw();
            return;
        }
    }
    if (key == "tab2" && _in_garage() && _tab != 2) {
        // The base class switches the tab first; the selection and the second layout then build on
        // the opened shop.
        CareerHud::_press(key);
        _selected = _model_index(_data.kind);
        _layout();
        return;
    }
    if (_shop_open()) {
        if (key.rfind("model", 0) == 0 && key.size() > 5) {
            // Text that is not a number reads as 0, and the clamp keeps the result on an existing
            // cell.
            _selected = std::clamp(std::atoi(std::string(key.substr(5)).c_str()), 0, int(S::MODELS.size()) - 1);
            _tip_line.drop();
            _request_redraw();
            return;
        }
        if (key == "go") {
            // The car is activated before the toggle is sent. The toggle goes out even when there
            // was nothing to activate.
            _activate(catalogue_id());
            _action("toggle", -1);
            return;
        }
        if (key == "purchase") {
            const int id = catalogue_id();
            const int price = S::price(id);
            // Ownership is tested before price, so an owned car can be chosen with no coins at
            // all. With 420 coins and a price of 500 the press only shows a tip about the missing
            // 80.
            if (_owned(id)) {
                _activate(id);
                _tab = 0;
                _layout();
            } else if (_data.coins < price) {
                _tip("Нужно ещё " + _silver(price - _data.coins) + " серебра");
            } else if (_confirming(id)) {
                // Only the request is sent: no coins are taken and no car is added here. Ownership
                // changes when `inventory` receives new rows.
                _action("order", id);
                _pending_model = -1;
                show_tuned = false;
            } else {
                _pending_model = id;
                // The first press only arms the purchase, for CONFIRM_MS from now.
                _pending_deadline = now() + CONFIRM_MS;
                show_tuned = false;
            }
            _request_redraw();
            return;
        }
    }
    CareerHud::_press(key);
}

// -- Drawing ------------------------------------------------------------------------------------

std::pair<std::string, std::string> ShopHud::purchase_label() const {
    const int id = catalogue_id();
    const int price = S::price(id);
    // The cases are tested in the same order as in `_press`, so the text matches what a press
    // would do.
    if (_owned(id)) return {id == _data.kind ? "Прокачать" : "Выбрать машину", "check"};
    if (_data.coins < price) return {"Не хватает " + _silver(price - _data.coins), "lock"};
    if (_confirming(id)) return {"Подтвердить  −" + _silver(price), "coin"};
    return {"Купить за " + _silver(price), "coin"};
}

void ShopHud::_catalogue() {
    for (int i = 0; i < int(S::MODELS.size()); ++i) {
        const auto r = area("model" + std::to_string(i));
        if (!r) continue;
        const int id = S::MODELS[size_t(i)];
        const bool chosen = i == _selected, owned = _owned(id);
        // Being selected outranks being owned in every colour, so the chosen cell looks the same
        // whether owned or not.
        const Color fill = chosen ? LIME : owned ? engine::rgba_hex(0x363f60ff) : SOFT;
        const Color rim = chosen ? PAPER : owned ? TEAL : EDGE;
        _box(*r, fill, 11, rim, 1);
        const Vec2 c = r->centre();
        _center(S::title(id), {c.x, c.y - 10}, 17, chosen ? INK : PAPER, r->w - 8);
        const std::string price = owned ? "Моя" : _silver(S::price(id));
        const Color ink = chosen ? INK : owned ? TEAL : GOLD;
        const float w = _measure_text(price, 14);
        _icon(owned ? "check" : "lock", {c.x - w / 2 - 8, c.y + 11}, 13, ink);
        _center(price, {c.x + 6, c.y + 11}, 14, ink, r->w - 24);
    }
    const int id = catalogue_id();
    const bool owned = _owned(id);
    if (const auto r = area("tuned")) {
        _box(*r, _tone("tuned", INK), 14, show_tuned ? TEAL : EDGE, show_tuned ? 2.0f : 1.0f);
        // The label names where the press leads: to the maximum, or back to the player's own
        // levels or the stock ones.
        _center(!show_tuned ? "Максимум" : owned ? "К своим" : "К стоку", r->centre(), 18, TEAL, r->w - 12);
    }
    if (const auto r = area("purchase")) {
        // This affects colours only. A press on the dimmed button still reaches `_press`, which
        // answers with the tip.
        const bool enabled = owned || _data.coins >= S::price(id);
        const auto [text, icon] = purchase_label();
        const Color ink = enabled ? INK : GOLD;
        _box(*r, enabled ? _tone("purchase", LIME) : PANEL, 16, enabled ? LIME : EDGE, 2);
        const Vec2 c = r->centre();
        const float w = _measure_text(text, 21);
        _icon(icon, {c.x - w / 2 - 18, c.y}, 24, ink);
        _center(text, {c.x + 12, c.y}, 21, ink, r->w - 60);
    }
    sim::fleet::Levels levels{0, 0, 0, 0};
    // The maximum view wins over the player's own levels, and a car not owned is shown with zeros.
    // `at` cannot throw here, since `owned` was read from the same map.
    if (show_tuned) levels = {3, 3, 3, 3};
    else if (owned) levels = owned_cars.at(id).levels;
    _catalogue_stats(S::stats(id, levels));
}

}  // namespace ui
