// Garage commands, price lists, the join spec, the inventory and crediting.
// Nothing here touches files or JSON.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "net/profile.h"
#include "sim/fleet.h"
#include "sim/prices.h"
#include "sim/seats.h"
#include "sim/showroom.h"

namespace net {

namespace {

// Seconds a building pays no contract again after a player was paid for it.
constexpr double SITE_LOCK = 90.0;

bool any_above_zero(const Row4& row) {
    return std::any_of(row.begin(), row.end(), [](int v) { return v > 0; });
}

// A site id kept as decimal text in the record.
std::optional<int> site_id(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    return v;
}

// The price check of every paid command: -1 means "not available", and a
// price equal to the coins can be paid.
bool affordable(int price, std::int64_t coins) { return price >= 0 && price <= coins; }

}  // namespace

Row4 Profile::_ranks(const std::vector<double>& row) {
    Row4 out{};
    if (row.size() != 4) return out;
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = std::isfinite(row[i]) ? int(std::clamp(std::trunc(row[i]), 0.0, 3.0)) : 0;
    return out;
}

Row4 Profile::_ranks(const Row4& row) {
    Row4 out{};
    for (std::size_t i = 0; i < 4; ++i) out[i] = std::clamp(row[i], 0, 3);
    return out;
}

int Profile::gear_price(int kind, int seat, int level) {
    const sim::prices::ModelPrices* row = sim::prices::BY_MODEL.find(kind);
    if (!row || level < 0 || level >= sim::seats::limit(kind, seat)) return -1;
    if (std::size_t(seat) >= row->gear.size() || std::size_t(level) >= row->gear[std::size_t(seat)].size())
        return -1;
    return row->gear[std::size_t(seat)][std::size_t(level)];
}

Row4 Profile::prices(const Row4& levels, int kind) {
    Row4 out{-1, -1, -1, -1};
    if (const sim::prices::ModelPrices* row = sim::prices::BY_MODEL.find(kind))
        for (std::size_t i = 0; i < 3; ++i)
            if (levels[i] >= 0 && levels[i] <= 2) out[i] = row->part[i][std::size_t(levels[i])];
    out[3] = gear_price(kind, 0, levels[3]);
    return out;
}

int Profile::bay() const { return std::clamp(data.slot, 0, 3); }

int Profile::model(int slot) const {
    switch (std::clamp(slot, 0, 3)) {
        case 1: return sim::kinds::DUMP_TRUCK;
        case 2: return sim::kinds::EXCAVATOR;
        case 3: return sim::kinds::MINIBUS;
        default: return data.selected;
    }
}

bool Profile::owned(int kind) const {
    return !data.owned || std::find(data.owned->begin(), data.owned->end(), kind) != data.owned->end();
}

void Profile::new_trial() {
    data = fresh();
    data.owned = std::vector<int>{data.starter};
}

void Profile::laser_trial() {
    new_trial();
    data.starter = data.selected = sim::kinds::TINY;
    data.owned = std::vector<int>{sim::kinds::TINY};
    data.slot = 0;
    data.parts[0] = {3, 3, 3, 3};
    data.loadouts[0] = {3, 0, 0, 0};
    data.skills[0] = {3, 0, 0, 0};
}

void Profile::works_trial(bool bucket) {
    new_trial();
    data.owned->push_back(sim::kinds::DUMP_TRUCK);
    data.owned->push_back(sim::kinds::EXCAVATOR);
    data.slot = bucket ? 2 : 1;
    data.crew[1] = 3;
    data.parts[1] = {2, 2, 2, 2};
    data.loadouts[1] = {2, 2, 2, 2};
    data.skills[1] = {1, 1, 1, 1};
}

void Profile::trial(Preset preset) {
    switch (preset) {
        case Preset::NEW: new_trial(); break;
        case Preset::WORKS: works_trial(false); break;
        case Preset::BUCKET: works_trial(true); break;
        case Preset::LASER: laser_trial(); break;
    }
}

void Profile::_swap(int kind) {
    if (kind == data.selected) return;
    const int old = data.selected;
    data.stowed_other.erase(std::to_string(old));
    data.stowed[old] = {data.parts[0], data.crew[0], data.loadouts[0], data.skills[0]};
    StowedCar entry;
    if (auto it = data.stowed.find(kind); it != data.stowed.end()) {
        entry = it->second;
        data.stowed.erase(it);
    }
    // A stored entry of a form this version cannot read gives way to a stock car.
    data.stowed_other.erase(std::to_string(kind));
    data.selected = kind;
    data.parts[0] = _ranks(entry.parts);
    data.loadouts[0] = _ranks(entry.loadout);
    data.skills[0] = _ranks(entry.skills);
    data.crew[0] = std::max(0, std::min(entry.crew, sim::seats::capacity(kind) - 1));
}

bool Profile::command(std::string_view op, int i, bool persist) {
    for (std::size_t index = 1; index < COMMANDS.size(); ++index)
        if (COMMANDS[index] == op) return command(int(index), i, persist);
    return false;
}

bool Profile::command(int index, int i, bool persist) {
    ProfileRecord& r = data;
    const std::size_t b = std::size_t(bay());
    const int kind = model(int(b));
    // Leaving for the fleet car or the minibus drops the building task.
    auto drop_building_task = [&r]() {
        if ((r.slot == 0 || r.slot == 3) && r.mission == 2) {
            r.mission = 0;
            r.progress = 0;
        }
    };
    switch (index) {
        case 1: {  // buy: the next level of an upgrade
            if (i < 0 || i > 3) return false;
            int price = prices(r.parts[b], kind)[std::size_t(i)];
            if (!affordable(price, r.coins)) return false;
            r.coins -= price;
            r.parts[b][std::size_t(i)] += 1;
            break;
        }
        case 2: {  // equip: make a bay active
            if (i < 0 || i > 3 || !owned(model(i))) return false;
            r.slot = i;
            drop_building_task();
            break;
        }
        case 3: {  // mission: choose a task
            if (i < 0 || i > 5) return false;
            if (i == 2 && (b == 0 || b == 3)) return false;
            if (i != r.mission) r.progress = 0;
            r.mission = i;
            break;
        }
        case 4: {  // hire: the next crew member
            if (i < 1 || i > 3 || i - 1 != r.crew[b]) return false;
            int price = sim::seats::hire_price(kind, r.crew[b]);
            if (!affordable(price, r.coins)) return false;
            r.coins -= price;
            r.crew[b] = i;
            r.loadouts[b][std::size_t(i)] = 0;
            r.skills[b][std::size_t(i)] = 0;
            break;
        }
        case 5: {  // gear: arm an extra crew member's seat one tier higher
            if (i < 1 || i > r.crew[b] || i > 3) return false;
            int price = gear_price(kind, i, r.loadouts[b][std::size_t(i)]);
            if (!affordable(price, r.coins)) return false;
            r.coins -= price;
            r.loadouts[b][std::size_t(i)] += 1;
            break;
        }
        case 6: {  // select: another owned fleet car into bay 0
            if (!sim::fleet::has(i) || !owned(i)) return false;
            _swap(i);
            r.slot = 0;
            drop_building_task();
            break;
        }
        case 7: {  // train: a seat's crew rank one higher
            if (i < 0 || i > r.crew[b] || i > 3 || i >= sim::seats::capacity(kind)) return false;
            int price = sim::seats::train_price(r.skills[b][std::size_t(i)], kind, i);
            if (!affordable(price, r.coins)) return false;
            r.coins -= price;
            r.skills[b][std::size_t(i)] += 1;
            break;
        }
        case 8: {  // order: buy a vehicle from the dealer
            if (owned(i)) return false;
            int price = sim::showroom::price(i);
            if (price <= 0 || price > r.coins) return false;
            r.coins -= price;
            r.owned->push_back(i);
            if (sim::fleet::has(i)) _swap(i);
            r.slot = sim::showroom::bay(i);
            drop_building_task();
            break;
        }
        default:
            return false;
    }
    dirty = true;
    if (persist) save();
    return true;
}

sim::JoinSpec Profile::spec(bool drop) const {
    const ProfileRecord& r = data;
    const std::size_t b = std::size_t(bay());
    sim::JoinSpec s;
    s.kind = model(int(b));
    Row4 levels = drop ? Row4{} : r.parts[b];
    s.levels.assign(levels.begin(), levels.end());
    Row4 loadout = r.loadouts[b];
    loadout[0] = r.parts[b][3];
    s.loadout.assign(loadout.begin(), loadout.end());
    s.crew = drop ? 0 : r.crew[b];
    Row4 skills = drop ? Row4{} : r.skills[b];
    s.skills = std::vector<int>(skills.begin(), skills.end());
    s.mission = drop ? 0 : r.mission;
    s.progress = r.progress;
    s.road_best = r.road_best;
    s.road_cycle = r.road_cycle;
    s.paid_lap = r.paid_lap.value_or(0);
    s.stars = r.stars.value_or(0);
    s.air_ids = r.air_ids.value_or(0);
    if (r.sites)
        for (const auto& [id, until] : *r.sites)
            if (auto n = site_id(id)) s.sites[*n] = until;
    s.reward_id = reward_id;
    if (r.damage_locks) s.damage_locks = *r.damage_locks;
    s.drop = drop;
    return s;
}

void Profile::ensure_inventory() {
    if (data.owned) return;  // its entries are integers already
    std::vector<int> kinds{model(0)};
    for (const auto& [kind, car] : data.stowed)
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    for (std::size_t b = 1; b < 4; ++b) {
        bool in_use = int(b) == bay() || data.crew[b] > 0 || any_above_zero(data.parts[b]) ||
                      any_above_zero(data.skills[b]);
        if (in_use) kinds.push_back(model(int(b)));
    }
    data.owned = std::move(kinds);
    dirty = true;
}

std::vector<InventoryRow> Profile::inventory() const {
    std::vector<InventoryRow> rows;
    if (!data.owned) return rows;
    for (int kind : *data.owned) {
        InventoryRow row;
        row.kind = kind;
        int b = sim::showroom::bay(kind);
        if (b > 0 || kind == model(0)) {
            row.levels = data.parts[std::size_t(b)];
            row.crew = data.crew[std::size_t(b)];
            row.loadout = data.loadouts[std::size_t(b)];
            row.skills = data.skills[std::size_t(b)];
        } else if (auto it = data.stowed.find(kind); it != data.stowed.end()) {
            row.levels = it->second.parts;
            row.crew = it->second.crew;
            row.loadout = it->second.loadout;
            row.skills = it->second.skills;
        }
        // An owned car found in neither place shows at stock.
        rows.push_back(row);
    }
    return rows;
}

void Profile::credit(sim::Car& c) { credit(c, unix_now()); }

void Profile::credit(sim::Car& c, double now) {
    ProfileRecord& r = data;
    // 1. Earnings; a smaller total (a new car record) costs nothing.
    if (c.earned > previous) {
        r.coins += c.earned - previous;
        dirty = true;
    }
    previous = c.earned;
    // 2. Damage locks, their expiries turned from room time into unix time.
    if (c.damage_silver > previous_damage) {
        // Refilled in place: damage is booked every few ticks in a fight, and the rows keep
        // their storage, victim ids included (a row that goes leaves its id's to a new one).
        std::vector<sim::DamageLock>& rows = r.damage_locks ? *r.damage_locks : r.damage_locks.emplace();
        const size_t n = c.paid_damage.size();
        if (rows.capacity() < n && _spare_rows.capacity() >= n) {
            _spare_rows.clear();
            std::move(rows.begin(), rows.end(), std::back_inserter(_spare_rows));
            rows.swap(_spare_rows);
        }
        for (; rows.size() > n; rows.pop_back()) _spare_victims.give(std::move(rows.back().victim));
        for (size_t i = 0; i < n; ++i) {
            const sim::DamageLock& row = c.paid_damage[i];
            if (i == rows.size()) rows.emplace_back();
            sim::DamageLock& to = rows[i];
            to.expiry = now + (row.expiry - c.damage_stamp);
            _spare_victims.set(to.victim, row.victim);
            to.wreck = row.wreck;
            to.paid = row.paid;
        }
        dirty = true;
    }
    previous_damage = c.damage_silver;
    // 3. A person on foot keeps nothing else.
    if (c.walk) return;
    // 4. The building just paid for stays locked across rooms.
    if (c.paid_site >= 0) {
        if (!r.sites) r.sites.emplace();
        sim::put_with_spares(*r.sites, _spare_sites, [&](std::string& key) { key = std::to_string(c.paid_site); },
                             now + SITE_LOCK);
        c.paid_site = -1;
        dirty = true;
    }
    // 5. The cycle's bit sets travel together.
    if (r.stars.value_or(0) != c.stars || r.paid_lap.value_or(0) != c.paid_lap ||
        r.air_ids.value_or(0) != c.air_ids) {
        r.stars = c.stars;
        r.paid_lap = c.paid_lap;
        r.air_ids = c.air_ids;
        dirty = true;
    }
    // 6. Road series.
    if (c.road_best > r.road_best) {
        r.road_best = c.road_best;
        dirty = true;
    }
    if (c.road_cycle != r.road_cycle) {
        r.road_cycle = c.road_cycle;
        dirty = true;
    }
    // 7. Task progress (the mission itself is the garage's).
    if (c.mission != 0 && c.progress != r.progress) {
        r.progress = c.progress;
        dirty = true;
    }
}

}  // namespace net
