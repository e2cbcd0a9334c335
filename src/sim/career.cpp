// The private career room: start from a checkpoint, the bot garages and their purchase plans,
// the world's gate, the trials and the checkpoint itself.

#include "sim/career.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/paratrooper.h"
#include "sim/prices.h"
#include "sim/rng.h"
#include "sim/seats.h"
#include "sim/section.h"

namespace sim {

namespace {

// What a checkpoint may hold at most: larger values cannot come from play.
constexpr int64_t MAX_COINS = 1'000'000'000;
constexpr int MAX_COUNT = 1'000'000;
constexpr int MAX_TICKS = 100'000'000;
// A mask of the low 21 bits, 0x1FFFFF. A saved star field is cut with it rather than clamped, so
// higher bits vanish and the lower ones stay as they were.
constexpr int STAR_BITS = (1 << 21) - 1;
constexpr size_t MAX_TEXT = 96;
constexpr size_t MAX_LIST = 64;
constexpr size_t TRICK_ROOM = 160;  // a trick line, the latest purchase line

// Plain % keeps the sign of the dividend, which would give a negative index for a negative count.
// Adding n repairs that: floor_mod(-1, 7) is (-1 + 7) % 7 = 6. n must be positive.
int floor_mod(int a, int n) { return ((a % n) + n) % n; }

// Four ranks 0..3 from a list: all 0 unless it holds exactly four numbers.
std::array<int, 4> ranks(const std::vector<double>& row) {
    // The row is taken whole or not at all. Each number is checked for being finite before the
    // conversion to int, which is undefined for NaN, then cut towards zero and clamped: {2.9, 7,
    // -1, NaN} gives {2, 3, 0, 0}.
    std::array<int, 4> out{};
    if (row.size() != 4) return out;
    for (size_t i = 0; i < 4; ++i)
        out[i] = std::isfinite(row[i]) ? int(std::clamp(std::trunc(row[i]), 0.0, 3.0)) : 0;
    return out;
}

// The price of raising a seat's weapon tier from level; -1 when it cannot be raised.
int gear_price(int kind, int seat, int level) {
    // The rule limit and the table size are both checked, because a seat may have a shorter price
    // row than its limit. A negative seat turns into a huge size_t and fails the size test instead
    // of reading before the array.
    const prices::ModelPrices* row = prices::BY_MODEL.find(kind);
    if (!row || level < 0 || level >= seats::limit(kind, seat)) return -1;
    if (size_t(seat) >= row->gear.size() || size_t(level) >= row->gear[size_t(seat)].size()) return -1;
    return row->gear[size_t(seat)][size_t(level)];
}

// The next price of part i (engine, tires, frame, driver gear); -1 when there is none.
int part_price(const std::array<int, 4>& levels, int kind, int i) {
    // Part 3 has no column in the part table: driver gear is the weapon tier of seat 0 and is
    // priced as such. Parts 0 to 2 have prices at levels 0, 1 and 2 only, so level 3 is their top.
    if (i == 3) return gear_price(kind, 0, levels[3]);
    const prices::ModelPrices* row = prices::BY_MODEL.find(kind);
    if (!row || i < 0 || i > 2 || levels[size_t(i)] < 0 || levels[size_t(i)] > 2) return -1;
    return row->part[size_t(i)][size_t(levels[size_t(i)])];
}

// Clamps in 64 bits before narrowing, so a huge saved total cannot wrap. Both bounds must
// themselves fit an int.
int clamp_int(int64_t v, int64_t lo, int64_t hi) { return int(std::clamp(v, lo, hi)); }

// A saved remaining time as a room expiry, or nothing for one that is not a positive number;
// a time longer than the rule's own window is cut to it.
std::optional<double> expiry(double left, double window, double clock) {
    // With the clock at 10 and a window of 90, a saved 30 becomes expiry 40 and a saved 500
    // becomes 100. NaN and infinity are turned away first, as an infinite time would otherwise
    // pass for a full window.
    if (!std::isfinite(left) || !(left > 0.0)) return std::nullopt;
    return clock + std::min(left, window);
}

// The limit counts bytes, and a longer text is dropped whole: cutting it could split a multi-byte
// character.
std::string safe_text(const std::string& s) { return s.size() <= MAX_TEXT ? s : std::string(); }

std::vector<Booking> bookings(const std::vector<Booking>& saved, double window, int cap, double clock) {
    std::vector<Booking> out;
    for (const Booking& b : saved) {
        const auto until = expiry(b.expiry, window, clock);
        // Entries that have run out or carry no coins do not use up the list's room; after
        // MAX_LIST good ones the rest are ignored, in saved order. The cap applies to each booking
        // by itself.
        if (!until || b.coins <= 0 || out.size() >= MAX_LIST) continue;
        out.push_back({*until, std::min(b.coins, cap)});
    }
    // Saved order is not relied on: the result runs from the earliest expiry to the latest, and
    // equal expiries keep their saved order.
    std::stable_sort(out.begin(), out.end(), [](const Booking& a, const Booking& b) { return a.expiry < b.expiry; });
    return out;
}

FlatMap<int, double> timers(const FlatMap<int, double>& saved, int bound, double window, double clock) {
    // Keys index tables of `bound` entries, so a key outside 0..bound-1 is left out here, before
    // anything can use it as an index.
    FlatMap<int, double> out;
    for (const auto& [key, left] : saved)
        if (key >= 0 && key < bound)
            if (const auto until = expiry(left, window, clock)) out[key] = *until;
    return out;
}

// Remaining times of the entries still running, written over `out`.
void remaining_into(FlatMap<int, double>& out, const FlatMap<int, double>& entries, double clock) {
    // The reverse of expiry(): room time becomes seconds left, since the next room has a clock of
    // its own. An entry that ends exactly now counts as over, matching expiry(), which refuses
    // zero.
    out.clear();
    for (const auto& [key, until] : entries)
        if (until > clock) out.emplace(key, until - clock);
}

void remaining_into(std::vector<Booking>& out, const std::vector<Booking>& entries, double clock) {
    out.clear();
    for (const Booking& b : entries)
        if (b.expiry > clock) out.push_back({b.expiry - clock, b.coins});
}

// Writes exactly four numbers, the only length ranks() accepts when the record is read back.
void list_into(std::vector<double>& out, const std::array<int, 4>& row) { out.assign(row.begin(), row.end()); }

// The trooper rules of the soldiers' garages.
bool trooper_plan(const Car& c, PurchasePlan& out) {
    // The op "drop" is one BotAccount::command does not know; _buy sends soldiers' plans to
    // trooper_buy instead, so the two must stay paired.
    if (!paratrooper::plan_into(c, out.id, out.name, out.cost)) return false;
    out.op.assign("drop");
    return true;
}

// Writes a plan over `out`: a bot replans at every purchase, and its strings keep their storage.
bool set_plan(PurchasePlan& out, std::string_view op, int id, int cost, std::initializer_list<std::string_view> name) {
    // The name is cleared before its pieces are appended, so no piece may point into out.name.
    // Temporaries such as std::to_string(...) are fine, as they live until the call ends. The
    // result is true so that _plan_into can return the call directly.
    out.op.assign(op);
    out.id = id;
    out.name.clear();
    for (std::string_view part : name) out.name += part;
    out.cost = cost;
    return true;
}

bool trooper_buy(Car& c, BotAccount& a, const PurchasePlan& plan) {
    if (!paratrooper::buy(c, plan.id, a.coins)) return false;
    a.skills = c.skills;  // the checkpoint keeps a soldier's grades with its garage
    return true;
}

void trooper_begin(Car& c, const std::array<int, 4>& ranks) { paratrooper::begin(c, ranks); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bot accounts

bool BotAccount::command(std::string_view op, int id) {
    const int64_t wallet = coins;
    // pay() stands last in every condition below, so coins leave only after the other checks have
    // passed and a refusal changes nothing. A price of -1, meaning nothing to sell, is refused
    // here too.
    auto pay = [&](int price) {
        if (price < 0 || price > wallet) return false;
        coins -= price;
        return true;
    };
    if (op == "buy") {
        if (id < 0 || id > 3 || !pay(part_price(parts, kind, id))) return false;
        parts[size_t(id)] += 1;
    } else if (op == "hire") {
        // Seats fill in order: with crew at 1 only id 2 is accepted. The newcomer starts at tier 0
        // and rank 0, whatever the account held for that seat before.
        if (id < 1 || id > 3 || id - 1 != crew || !pay(seats::hire_price(kind, crew))) return false;
        crew = id;
        loadout[size_t(id)] = 0;
        skills[size_t(id)] = 0;
    } else if (op == "gear") {
        // Seat 0 is refused because its tier is kept in parts[3] and raised by "buy" with id 3.
        if (id < 1 || id > crew || id > 3 || !pay(gear_price(kind, id, loadout[size_t(id)]))) return false;
        loadout[size_t(id)] += 1;
    } else if (op == "train") {
        // Seat 0, the driver, can be trained with no crew hired. The bounds come before the price,
        // which indexes skills by id.
        if (id < 0 || id > crew || id > 3 || id >= seats::capacity(kind)) return false;
        if (!pay(seats::train_price(skills[size_t(id)], kind, id))) return false;
        skills[size_t(id)] += 1;
    } else {
        return false;
    }
    return true;
}

JoinSpec BotAccount::spec() const {
    JoinSpec s;
    spec_into(s);
    return s;
}

void BotAccount::spec_into(JoinSpec& s) const {
    s.kind = kind;
    s.levels.assign(parts.begin(), parts.end());
    // Seat 0's tier lives in parts[3], so a copy of the loadout is patched: parts {2, 1, 0, 3}
    // with loadout {0, 1, 0, 0} gives the kit {3, 1, 0, 0}. The account's own loadout[0] has no
    // effect on the spec.
    std::array<int, 4> kit = loadout;
    kit[0] = parts[3];
    s.loadout.assign(kit.begin(), kit.end());
    s.crew = crew;
    // Created only when absent; emplacing each time would throw away the list storage that a
    // reused spec is meant to keep.
    if (!s.skills) s.skills.emplace();
    s.skills->assign(skills.begin(), skills.end());
}

// ---------------------------------------------------------------------------------------------
// Creation and start

Career::Career() {
    earning_bots = true;
    stunts = stunts::routes(houses, true);
    leads.assign(5, -1);
    badges.assign(5, 0);
    airtime.assign(size_t(SLOT_COUNT), std::nullopt);
    last_trick.assign(size_t(SLOT_COUNT), std::string());
    // Room for the longest trick and purchase lines, so that writing them in play does not allocate.
    for (std::string& t : last_trick) t.reserve(TRICK_ROOM);
    latest.reserve(TRICK_ROOM);
}

// The pointer goes into the `garages` vector and dies when _start_traffic fills it again. Slots
// without a bot garage, the player's among them, give nullptr.
BotGarage* Career::garage_at(int slot) {
    for (BotGarage& g : garages)
        if (g.slot == slot) return &g;
    return nullptr;
}

void Career::begin(const JoinSpec& pilot, const CareerCheckpoint& saved, bool parachute) {
    // A second call is ignored, so a running career is never overwritten by another checkpoint.
    if (_begun) return;
    _begun = true;
    JoinSpec spec = pilot;
    spec.drop = spec.drop || parachute;
    join(0, spec);
    if (parachute) trooper_begin(cars[0], {3, 3, 3, 3});
    _start_traffic(saved);
}

void Career::_start_traffic(const CareerCheckpoint& saved, int first_bot) {
    // 1.
    for (const auto& [slot, d] : std::array<std::pair<int, double>, 4>{{{12, 322.0}, {14, 442.0}, {30, 714.0}, {24, 70.0}}}) {
        Car& c = cars[size_t(slot)];
        _place(c, d, c.x, c.v);
    }
    // 2.
    resumed = !saved.empty();
    const double time = saved.time.value_or(0.0);
    // The finite check has to come first, because a NaN compares false with both bounds and would
    // pass through clamp unchanged.
    play_time = std::isfinite(time) ? std::clamp(time, 0.0, PLAY_TIME_LIMIT) : 0.0;
    // 3.
    garages.clear();
    // A bot with no saved entry takes the same path as a saved one: the empty lists give ranks of
    // 0, the absent coins give FRESH_COINS. It is static so that `e` can refer to it without
    // copying an entry.
    static const CheckpointBot NONE;
    for (int slot = std::max(first_bot, 0); slot <= LAST_BOT; ++slot) {
        const auto found = saved.roster.find(slot);
        const CheckpointBot& e = found != saved.roster.end() ? found->second : NONE;
        Car& c = cars[size_t(slot)];
        BotGarage g;
        g.slot = slot;
        BotAccount& a = g.account;
        a.kind = c.kind;
        // Absent and zero differ: a bot saved with 0 coins stays broke, while one with no saved
        // amount starts with 120.
        a.coins = e.coins ? std::clamp<int64_t>(*e.coins, 0, MAX_COINS) : BotAccount::FRESH_COINS;
        a.parts = ranks(e.parts);
        a.loadout = ranks(e.kit);
        a.skills = ranks(e.skills);
        // Capacity counts the driver and crew does not, hence the minus one. The inner max keeps
        // the upper bound from falling below the lower, which clamp requires.
        a.crew = std::clamp(e.crew, 0, std::max(0, seats::capacity(c.kind) - 1));
        // Marks what the car has earned so far as already credited, so that step() adds only what
        // comes after.
        a.previous = c.earned;

        c.earns = true;
        c.road_best = std::clamp(e.best, 0, MAX_TICKS);
        c.road_cycle = std::clamp(e.cycle, 0, MAX_TICKS);
        c.stars = e.stars & STAR_BITS;
        c.air_ids = e.air & 3;

        // Picks a row of PLANS by slot group: 24..29 use rows 3 to 5 and 30 upwards rows 6 and 7,
        // so slot 25 gets 3 + 25 % 3 = 4 and slot 31 gets 7. Soldiers get a number as well, but
        // _plan_into returns before reading it.
        if (slot >= 30 && slot < FIRST_FOOT) g.order = 6 + slot % 2;
        else if (slot >= 24 && slot < 30) g.order = 3 + slot % 3;
        else if (slot >= DRIVERS && slot < 24) g.order = slot % 3;
        else g.order = 6 + slot % 2;
        g.turn = std::clamp(e.turn, 0, MAX_COUNT);
        g.previous = clamp_int(e.total, 0, MAX_COINS);
        g.last = safe_text(e.last);

        if (slot >= FIRST_FOOT) {
            // A saved burst of 0 is kept. Only when it is absent does the purchase count decide: a
            // soldier that has bought something gets 1, a fresh one 0.
            c.mode = e.burst ? (*e.burst & 1) : (g.turn > 0 ? 1 : 0);
            trooper_begin(c, a.skills);
        } else {
            configure(slot, a.spec());
        }
        // Comes after the account, order, turn and car are set, since the plan is worked out from
        // them.
        g.plan = _next(c, g);
        // Follows the plan, because keep_room reserves the plan's name only if there is a plan.
        // The move below hands the reserved storage on.
        g.keep_room();
        garages.push_back(std::move(g));
    }
    // 4.
    _restore_limits(saved);
}

void Career::_restore_limits(const CareerCheckpoint& saved) {
    const int ramps = 8 + Map::buildings;
    for (const auto& [slot, e] : saved.limits) {
        // The slot comes from the record, so it is checked against the tables before it indexes
        // cars and board.
        if (slot < 0 || slot >= FIRST_PLANE || size_t(slot) >= board.size()) continue;
        Car& c = cars[size_t(slot)];
        // Limits go back only to the player and to bot slots that a bot really holds.
        if (slot != 0 && !(slot >= FIRST_BOT && c.bot)) continue;
        BoardRow& row = board[size_t(slot)];
        row.paid = bookings(e.paid, POT_WINDOW, POT, _clock);
        row.locks = timers(e.locks, SLOT_COUNT, RETRY, _clock);
        row.deposits.clear();
        for (const auto& [key, b] : e.advances) {
            if (key < 0 || key >= SLOT_COUNT || b.coins <= 0) continue;
            if (const auto until = expiry(b.expiry, RETRY, _clock)) row.deposits[key] = {*until, std::min(b.coins, POT)};
        }
        row.trick_locks = timers(e.trick_locks, ramps, RAMP_LOCK, _clock);
        row.landings = bookings(e.landings, STUNT_WINDOW, STUNT_POT, _clock);
        row.trees = std::clamp(e.trees, 0, 3);
        row.stars = std::clamp(e.stars, 0, int(_stars.size()));
        // Only slot 0 stops here: site and damage locks are saved for bots alone, and the player's
        // are left as they are.
        if (slot < FIRST_BOT) continue;
        c.jobs_by_site = timers(e.sites, int(houses.size()), SITE_LOCK, _clock);
        c.jobs_by_site.reserve(houses.size());
        c.paid_damage.clear();
        for (const DamageLock& d : e.damage) {
            const auto until = expiry(d.expiry, DAMAGE_WINDOW, _clock);
            if (!until || d.paid <= 0 || c.paid_damage.size() >= MAX_LIST) continue;
            c.paid_damage.push_back({*until, safe_text(d.victim), d.wreck, std::min(d.paid, 9)});
        }
    }
}

// The career seats its one player itself; a trial it does not stage leaves the plain career.
void Career::open(int, const JoinSpec& pilot, const CareerCheckpoint& saved, bool parachute, std::string_view trial) {
    // The trials move cars that begin() has seated and placed, so they have to run after it. On a
    // repeated call begin() does nothing, yet the trial is still staged.
    begin(pilot, saved, parachute);
    if (trial == "works") arrange_works();
    else if (trial == "bucket") arrange_bucket();
    else if (trial == "squad") arrange_squad();
    else if (trial == "city") arrange_city();
    else if (trial == "mill") arrange_mill();
}

CareerCheckpoint Career::checkpoint() const {
    CareerCheckpoint out;
    checkpoint_into(out);
    return out;
}

bool Career::checkpoint_into(CareerCheckpoint& out) const {
    out.time = std::min(play_time, PLAY_TIME_LIMIT);
    auto limits = [&](int slot) {
        const BoardRow& row = board[size_t(slot)];
        const Car& c = cars[size_t(slot)];
        CheckpointLimits& l = out.limits[slot];
        remaining_into(l.trick_locks, row.trick_locks, _clock);
        remaining_into(l.landings, row.landings, _clock);
        remaining_into(l.paid, row.paid, _clock);
        remaining_into(l.locks, row.locks, _clock);
        l.advances.clear();
        for (const auto& [key, b] : row.deposits)
            if (b.expiry > _clock) l.advances.emplace(key, {b.expiry - _clock, b.coins});
        l.trees = row.trees;
        l.stars = row.stars;
        l.sites.clear();
        // Assigned entry by entry, so the victims' texts keep their storage.
        size_t damage = 0;
        // For the player `damage` stays 0, so the resize below empties the list and no lock of an
        // earlier gathering survives.
        if (slot != 0) {
            remaining_into(l.sites, c.jobs_by_site, _clock);
            for (const DamageLock& d : c.paid_damage) {
                if (d.expiry <= _clock) continue;
                if (damage == l.damage.size()) l.damage.emplace_back();
                DamageLock& kept = l.damage[damage++];
                kept.expiry = d.expiry - _clock;
                kept.victim = d.victim;
                kept.wreck = d.wreck;
                kept.paid = d.paid;
            }
        }
        // Cuts off records left over from a longer list gathered earlier. With five old records
        // and two locks still running, the first two are overwritten and the other three go.
        l.damage.resize(damage);
    };
    // Entries of slots this room does not have (a record last gathered from another room) go.
    const auto has_garage = [&](int slot) {
        // Both tables are pruned before they are filled. Slot 0 stays in the limits but not in the
        // roster, since the player has no bot garage.
        return std::any_of(garages.begin(), garages.end(), [&](const BotGarage& g) { return g.slot == slot; });
    };
    erase_if(out.limits, [&](const auto& entry) { return entry.first != 0 && !has_garage(entry.first); });
    erase_if(out.roster, [&](const auto& entry) { return !has_garage(entry.first); });
    limits(0);
    for (const BotGarage& g : garages) {
        const Car& c = cars[size_t(g.slot)];
        CheckpointBot& e = out.roster[g.slot];
        list_into(e.parts, g.account.parts);
        list_into(e.skills, g.account.skills);
        // Taken from the car, not the account, as a soldier's purchase copies only its skills back
        // to the account.
        list_into(e.kit, c.loadout);
        e.crew = g.account.crew;
        e.coins = g.account.coins;
        e.turn = g.turn;
        e.last = g.last;
        // The total spans rooms: 500 from earlier ones plus 40 here saves 540, which the next room
        // restores as g.previous. The sum is made in 64 bits so that two large ints cannot
        // overflow.
        e.total = int64_t(g.previous) + c.earned;
        e.best = c.road_best;
        e.cycle = c.road_cycle;
        e.stars = c.stars;
        e.air = c.air_ids;
        if (g.slot >= FIRST_FOOT) e.burst = c.mode & 1;
        else e.burst.reset();
        limits(g.slot);
    }
    return true;
}

std::vector<RosterRow> Career::roster_info() const {
    std::vector<RosterRow> out;
    out.reserve(garages.size());
    for (const BotGarage& g : garages) {
        const Car& c = cars[size_t(g.slot)];
        out.push_back({g.slot, c.kind, g.previous + c.earned, g.account.coins, g.turn, g.last,
                       g.plan ? g.plan->name : std::string(), g.plan ? g.plan->cost : 0});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Purchases

std::optional<PurchasePlan> Career::_next(const Car& c, const BotGarage& garage) const {
    PurchasePlan plan;
    if (!_plan_into(c, garage, plan)) return std::nullopt;
    return plan;
}

bool Career::_plan_into(const Car& c, const BotGarage& garage, PurchasePlan& out) const {
    const BotAccount& a = garage.account;
    if (garage.slot >= FIRST_FOOT) return trooper_plan(c, out);
    const auto& row = PLANS[size_t(std::clamp(garage.order, 0, 7))];
    // The purchase count picks where in the row to start, and the walk wraps round all seven
    // actions until one has a price. For order 0 and turn 8 it starts at 1, "tires"; if the tires
    // are at the top, "driver" is next. The bot's coins play no part: it saves up for the plan it
    // gets.
    const int start = floor_mod(garage.turn, 7);
    for (int i = 0; i < 7; ++i) {
        const std::string_view action = row[size_t((start + i) % 7)];
        int part = -1;
        if (action == "speed") part = 0;
        else if (action == "tires") part = 1;
        else if (action == "hull") part = 2;
        else if (action == "driver") part = 3;
        if (part >= 0) {
            const int price = part_price(a.parts, a.kind, part);
            if (price > 0)
                return set_plan(out, "buy", part, price, {PARTS[size_t(part)], " ", std::to_string(a.parts[size_t(part)] + 1)});
            continue;
        }
        if (action == "hire") {
            // The id is the seat to fill, while the name counts people with the driver as the
            // first: with no crew the id is 1 and the label ends in 2.
            const int price = seats::hire_price(a.kind, a.crew);
            if (price > 0) return set_plan(out, "hire", a.crew + 1, price, {"Чувак ", std::to_string(a.crew + 2)});
            continue;
        }
        // Only "seat" and "train" get this far. Both choose the cheapest seat that can still be
        // raised; gear starts at seat 1, as seat 0's tier belongs to the "driver" action.
        const bool gear = action == "seat";
        int best = -1, cost = 0;
        for (int seat = gear ? 1 : 0; seat <= std::min(a.crew, 3); ++seat) {
            const int price = gear ? gear_price(a.kind, seat, a.loadout[size_t(seat)])
                                   : seats::train_price(a.skills[size_t(seat)], a.kind, seat);
            // The strict comparison leaves ties with the lower seat: prices -1, 40, 40 choose seat
            // 1.
            if (price > 0 && (best < 0 || price < cost)) {
                best = seat;
                cost = price;
            }
        }
        if (best >= 0)
            return set_plan(out, gear ? "gear" : "train", best, cost,
                            {gear ? "Оснащение" : "Навык", " · ", std::to_string(best + 1)});
    }
    return false;
}

void Career::_buy(Car& c, BotGarage& g) {
    // 1.
    if (!g.plan || c.rebuilding || c.core >= 3) return;
    // A reference into g.plan, valid only until _plan_into writes the next plan over it further
    // down.
    const PurchasePlan& plan = *g.plan;
    // 2.
    if (g.account.coins < plan.cost || int64_t(g.previous) + c.earned <= 0) return;
    // Soldiers pay through trooper_buy and are exempt from the reserve below, which makes a
    // driver's first purchase leave at least 20 coins. With the fresh 120, a first plan of up to
    // 100 goes through.
    const bool foot = g.slot >= FIRST_FOOT;
    // 3.
    if (!foot && g.turn == 0 && g.account.coins - plan.cost < 20) return;
    // 4.
    const bool done = foot ? trooper_buy(c, g.account, plan) : g.account.command(plan.op, plan.id);
    // A refusal leaves turn and plan alone, so the same plan is tried again at the garage's next
    // turn.
    if (!done) return;
    // 5.
    const int cost = plan.cost;
    g.turn += 1;
    g.last = plan.name;
    if (!foot) {
        // The command changed only the account; the car gets the new part or seat through
        // configure().
        g.account.spec_into(_bot_spec);
        configure(g.slot, _bot_spec);
    }
    // Needs the raised turn and the updated account, so it comes after both. With nothing left to
    // buy the plan is reset, and the first check above then ends every later call.
    if (!_plan_into(c, g, *g.plan)) g.plan.reset();
    latest_slot = g.slot;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", _bot_number(g.slot));
    // Written over the last line, whose storage it reuses.
    latest.assign("Бот ");
    latest += number;
    latest += "   ·   ";
    latest += g.last;
    latest += "   \u2212";
    latest += std::to_string(cost);
    latest_until = _clock + SHOWN;
    changed = true;
}

// ---------------------------------------------------------------------------------------------
// Gate and step

bool Career::_can_advance(const Inputs& inputs) {
    const Input in = inputs[0].value_or(Input{});
    // Stored even when the world halts, because parked_in_garage() answers from it. Parking does
    // not clear `running`, so the world goes on by itself once the player leaves.
    parked = in.park;
    if (parked) return false;
    if (!running) {
        // On foot the first move is `manual`; in a vehicle it is gas or brake. Any other input
        // leaves the world still.
        const bool start = cars[0].walk ? in.manual : (in.gas || in.brake);
        if (!start) return false;
        running = true;
    }
    return true;
}

void Career::step(double dt, const Inputs& inputs) {
    if (!std::isfinite(dt) || !(dt > 0.0)) return;
    // 1.
    if (!_can_advance(inputs)) return;
    // 2.
    Hunt::step(dt, inputs);
    // A long frame adds at most MAX_STEP of play time.
    play_time += std::min(dt, MAX_STEP);
    // 3.
    for (BotGarage& g : garages) {
        Car& c = cars[size_t(g.slot)];
        // Credits only the difference: earnings of 70 with 50 already credited add 20 coins. It
        // runs after the hunt's step and before _buy, so coins earned in this step can be spent in
        // it.
        if (c.earned != g.account.previous) {
            g.account.coins = std::clamp<int64_t>(g.account.coins + (int64_t(c.earned) - g.account.previous), 0, MAX_COINS);
            g.account.previous = c.earned;
        }
        // Spreads the purchases over time: a garage gets one try in every 30 ticks, slot 12 at
        // ticks 12, 42 and 72. Slots 12 to 41 all have different remainders, so no two of them try
        // in the same tick.
        if (floor_mod(tick_no, RETRY_TICKS) == floor_mod(g.slot, RETRY_TICKS)) _buy(c, g);
    }
}

// ---------------------------------------------------------------------------------------------
// Career trials

void Career::_drop_by(int site, double out) {
    if (site < 0 || size_t(site) >= houses.size()) return;
    Car& c = cars[0];
    c.street = section::world_point(houses[size_t(site)], {0.0, out});
    _drop(c);
}

void Career::arrange_city() { _drop_by(Map::buildings - Map::TOWN, 9.2); }

void Career::arrange_mill() {
    if (!Map::mills.empty()) _drop_by(Map::mills[0], 28.5);
}

void Career::arrange_works() {
    scatter_seed = 0;
    if (houses.size() <= 5) return;
    Site& h = houses[5];
    const Vec2 size = section::half(h);
    auto stand = [&](Car& c, Vec2 local, double yaw) {
        const Vec2 p = section::world_point(h, local);
        // _place takes track coordinates, so the world point is projected first. The exact point
        // and heading are then written over the car, which makes the order matter.
        const Vec2 track = Map::project(p);
        _place(c, track.x, track.y, 0.0);
        c.pos = p;
        c.foot = p;
        c.yaw = yaw;
        c.look = yaw;
    };
    stand(cars[0], {1.0, size.y + 5.25}, h.yaw);
    Car& bot = cars[33];
    stand(bot, {-size.x - 4.0, 1.4}, h.yaw - math::PI / 2);
    // The job is recorded on both sides: the bot names house 5 and the house names slot 33. Change
    // one and the other has to follow.
    bot.task = 5;
    bot.wait = 0;
    h.digger = 33;
}

void Career::arrange_bucket() {
    Car& me = cars[0];
    _place(me, 185.0, 0.0, 0.0);
    Car& rival = cars[19];
    _place(rival, 186.8, 6.6, rival.v);
    rival.yaw += 0.25;
    me.reload = 3.3;
    rival.reload = 3.3;
    Car& s = cars[36];
    const Vec2 f = forward(me.yaw);
    // 24 ahead of the player along its heading and 2.65 along right(f); `foot` is set to match
    // `pos`.
    s.pos = me.pos + f * 24.0 + right(f) * 2.65;
    s.foot = s.pos;
    s.wait = 4;
    s.ai_reload = 4;
    s.rocket_wait = 4;
    s.z = 0;
    s.shield = 0;
}

void Career::arrange_squad() {
    scatter_seed = 788;
    Car& me = cars[0];
    _place(me, 185.0, 0.0, 0.0);
    Car& rival = cars[17];
    _place(rival, 196.0, 2.0, rival.v);
    me.ready.fill(3.2);
    me.reload = 3.2;
    rival.ready[0] = 2.0;
    rival.reload = 2.0;
    Car& s = cars[36];
    const Vec2 f = forward(me.yaw);
    s.pos = me.pos + f * 13.0 - right(f) * 5.7;
    s.foot = s.pos;
    s.wait = 3;
    s.ai_reload = 2;
    s.shield = 0;
    s.z = 0;
    s.look = me.yaw - math::PI / 2;
    trooper_begin(s, {3, 3, 3, 3});
    s.face_time = 2.0;
    s.rocket_wait = 0.77;
    if (BotGarage* g = garage_at(36)) {
        // Without a plan _buy returns at once, and a plan is only renewed after a purchase, so
        // this soldier buys nothing during the trial.
        g->plan.reset();
        g->last = "Полигон";
    }
}

// ---------------------------------------------------------------------------------------------
// Digest

namespace {

// -0 and +0 fold alike; the browser's library has no std::bit_cast, both compilers have the builtin.
uint64_t fold(uint64_t h, double v) { return hash_combine(h, __builtin_bit_cast(uint64_t, v + 0.0)); }

// Callers cast their integers to int64_t because a plain int would be ambiguous between this
// overload and the one for double.
uint64_t fold(uint64_t h, int64_t v) { return hash_combine(h, uint64_t(v)); }

// The length goes in first, so that "ab" then "c" differs from "a" then "bc". Reading the bytes as
// unsigned gives the same values whether or not char is signed.
uint64_t fold(uint64_t h, const std::string& s) {
    h = fold(h, int64_t(s.size()));
    for (unsigned char ch : s) h = hash_combine(h, ch);
    return h;
}

}  // namespace

uint64_t career_digest(const Career& room) {
    // The order of the folds is part of the result: moving, adding or dropping one changes the
    // digest of the same room.
    uint64_t h = hunt_digest(room);
    for (const BotGarage& g : room.garages) {
        const BotAccount& a = g.account;
        h = fold(fold(fold(fold(h, int64_t(g.slot)), int64_t(a.kind)), a.coins), int64_t(a.crew));
        for (int i = 0; i < 4; ++i)
            h = fold(fold(fold(h, int64_t(a.parts[size_t(i)])), int64_t(a.loadout[size_t(i)])), int64_t(a.skills[size_t(i)]));
        h = fold(fold(fold(fold(h, int64_t(a.previous)), int64_t(g.order)), int64_t(g.turn)), int64_t(g.previous));
        h = fold(h, g.last);
        // A garage with no plan folds "-" and -1 in place of a name and a cost.
        h = fold(fold(h, g.plan ? g.plan->name : std::string("-")), int64_t(g.plan ? g.plan->cost : -1));
    }
    h = fold(fold(fold(h, room.latest), int64_t(room.latest_slot)), room.latest_until);
    h = fold(fold(fold(fold(h, int64_t(room.changed)), int64_t(room.resumed)), int64_t(room.parked)), room.play_time);
    for (const auto& j : room.airtime) {
        if (!j) {
            // An idle slot still folds a value, so the same jump in a different slot gives a
            // different sequence.
            h = fold(h, int64_t(-1));
            continue;
        }
        h = fold(fold(fold(fold(h, int64_t(j->pad)), j->start.x), j->start.y), j->time);
        h = fold(fold(fold(h, j->high), int64_t(j->over)), j->hit);
    }
    for (const std::string& t : room.last_trick) h = fold(h, t);
    return h;
}

}  // namespace sim
