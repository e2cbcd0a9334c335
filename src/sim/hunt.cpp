// The hunt room: earning channels, leader elections, advances and bounties under a rolling pot,
// revenge, notices, hints and target tags.

#include "sim/hunt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/math.h"
#include "sim/rng.h"
#include "sim/road_run.h"
#include "sim/scratch.h"

namespace sim {

namespace {

// An entry whose time equals the clock is dropped too, matching the `> _clock` tests elsewhere
// that treat it as lapsed.
void expire(FlatMap<int, double>& entries, double clock) {
    erase_if(entries, [clock](const auto& e) { return e.second <= clock; });
}

// Empties the timed score lists but leaves locks, pot bookings, deposits and silver, so a wreck
// costs a car its standing and not its coins or its cooldowns.
void clear_scores(BoardRow& row) {
    row.wins.clear();
    row.lots.clear();
    row.jumps.clear();
    row.fixes.clear();
}

std::string plus(int amount) { return "   +" + std::to_string(amount); }

// Indexed by a tag's `why`, so the order must follow PRIZES: entry 3 is revenge and entry 4 is
// STUNT.
constexpr std::array<std::string_view, 5> CAUGHT{"Гонщик остановлен", "Громила разбит", "Сносчик разбит",
                                                 "Реванш взят", "Трюкач разбит"};

}  // namespace

Hunt::Hunt() {
    pursuit = true;
    notices.reserve(1);
    _notice_room.reserve(NOTICE_ROOM);
    // Built one by one: a copied row would not keep the storage _clean reserves.
    board.clear();
    for (int s = 0; s < SLOT_COUNT; ++s) board.push_back(_clean());
}

// ---------------------------------------------------------------------------------------------
// Class-level

int Hunt::lead_tier(int rounds) {
    // A round is 15 seconds of counted lead, so tier 1 starts at 8 rounds (120 s) and tier 2 at 20
    // rounds (300 s).
    const long long seconds = (long long)rounds * LEAD_SECONDS;
    if (seconds >= LEAD_STEPS[2]) return 2;
    if (seconds >= LEAD_STEPS[1]) return 1;
    return 0;
}

// Neither vector needs unit length: cross and dot grow by the same factor, which leaves the angle
// unchanged.
double Hunt::_turn(Vec2 f, Vec2 a) { return math::atan2(f.cross(a), f.dot(a)); }

// With room for a busy row's entries, so that its first wreck, lock, booking, advance or earning
// channel in the middle of a step does not allocate; the lists keyed by slot have room for every
// slot (a long run wrecks and locks more than a few rivals).
BoardRow Hunt::_clean() {
    constexpr size_t ROOM = 16;
    BoardRow row;
    for (FlatMap<int, double>* m : {&row.lots, &row.jumps, &row.trick_locks, &row.fixes}) m->reserve(ROOM);
    for (FlatMap<int, double>* m : {&row.wins, &row.locks}) m->reserve(SLOT_COUNT);
    row.deposits.reserve(SLOT_COUNT);  // one per leader it ever took an advance on
    row.landings.reserve(ROOM);
    row.paid.reserve(ROOM);
    row.silver.reserve(CHANNELS.size());
    row.hint.reserve(96);
    return row;
}

bool Hunt::_live(const Car& c) {
    return !c.park && c.started && !c.rebuilding && c.core < 3 && !c.walk && !c.air;
}

// ---------------------------------------------------------------------------------------------
// Small services

std::span<const int> Hunt::_categories() const {
    // Static, because the returned span only points at the array and must outlive the call. PUBLIC
    // leaves out 3, which is revenge and is not elected.
    static constexpr std::array<int, 3> PLAIN{0, 1, 2};
    if (earning_bots) return PUBLIC;
    return PLAIN;
}

// The bounds test matters for STUNT: `leads` starts with three entries, so index 4 would read past
// its end in a plain room.
int Hunt::_leader(int k) const { return k >= 0 && size_t(k) < leads.size() ? leads[size_t(k)] : -1; }

bool Hunt::_leads_any(int slot) const {
    // An empty category holds -1, so without this test a slot of -1 would count as a leader.
    if (slot < 0) return false;
    for (int k : _categories())
        if (_leader(k) == slot) return true;
    return false;
}

BoardRow* Hunt::row_at(int slot) {
    return slot >= 0 && size_t(slot) < board.size() ? &board[size_t(slot)] : nullptr;
}

// The category's prize plus an extra for how long the car has led. A category 1 leader with 8 paid
// rounds is worth 22 + 4 = 26, with 20 rounds 22 + 8 = 30. A slot without a row counts as zero
// rounds.
int Hunt::_bounty(int slot, int k) const {
    if (k < 0 || k >= int(PRIZES.size())) return 0;
    const int rounds = slot >= 0 && size_t(slot) < board.size() ? board[size_t(slot)].lead_rounds : 0;
    return PRIZES[size_t(k)] + LEAD_EXTRA[size_t(lead_tier(rounds))];
}

void Hunt::_note(Car& c, const std::string& line, int priority, double seconds) {
    if (c.slot != 0) return;
    if (!notices.empty()) {
        const Notice& current = notices.front();
        // A running notice is kept just against a lower priority; an equal one replaces it, and so
        // does any line once the old one has run out.
        if (current.priority > priority && current.until > _clock) return;
    }
    _keep_notice(notices, _notice_room, line, _clock + seconds, priority);
}

void Hunt::_keep_notice(std::vector<Notice>& list, std::string& room, const std::string& line, double until,
                        int priority) {
    // A list's first notice has room for the longest line, so later ones reuse its storage; set
    // aside beforehand, its first appearance in a step allocates nothing either.
    if (list.empty()) {
        std::string& text = list.emplace_back().text;
        // The swap hands over the buffer reserved in the constructor and leaves `room` with the
        // new entry's empty string. The reserve below allocates when no such buffer was set aside.
        text.swap(room);
        text.reserve(NOTICE_ROOM);
    }
    list.resize(1);
    Notice& n = list.front();
    n.text = line;
    n.until = until;
    n.priority = priority;
}

// The next call overwrites the returned text. Callers may pass temporaries such as `plus(...)`,
// since these live until the end of the full expression that also uses the result.
const std::string& Hunt::_compose(std::initializer_list<std::string_view> parts) {
    SIM_SCRATCH std::string line;
    line.clear();
    for (std::string_view part : parts) line += part;
    return line;
}

// Raises the channel and `earned` together. `step` works out the road channel as `earned` minus
// the other channels, so raising one alone would shift the difference into road pay.
void Hunt::_add(Car& c, std::string_view key, int amount, std::string_view caption) {
    if (!_earns(c) || amount <= 0) return;
    BoardRow* row = row_at(c.slot);
    if (!row) return;
    row->silver[std::string(key)] += amount;
    c.earned += amount;
    if (!caption.empty()) _note(c, _compose({caption, plus(amount)}), 2);
}

// Unlike a notice, a hint has no priority: the latest one replaces whatever the slot was showing.
void Hunt::_suggest(Car& c, const std::string& text, const std::string& icon) {
    BoardRow* row = row_at(c.slot);
    if (!row) return;
    row->hint = text;
    row->hint_icon = icon;
    row->hint_until = _clock + 3.4;
}

// Pay for a job at a site: zero while that site's own lock runs, otherwise `cap`, limited by the
// time since each earlier paid job. With a job paid 20 s ago the limit is floor(0.9 * 20) = 18,
// and a cap of 35 is reached again after about 39 s. With no earlier jobs the full cap is paid.
int Hunt::_site_pay(const Car& c, int id, int cap) const {
    const auto own = c.jobs_by_site.find(id);
    if (own != c.jobs_by_site.end() && own->second > _clock) return 0;
    double pay = cap;
    for (const auto& [site, until] : c.jobs_by_site) {
        // The stored time is the pay time plus SITE_LOCK, so this recovers the seconds since that
        // job was paid.
        const double elapsed = _clock + SITE_LOCK - until;
        // The small addend keeps a product that rounding left just under a whole number from
        // losing a coin.
        pay = std::min(pay, std::floor(BUILD_RATE * elapsed + 0.0001));
    }
    return std::max(0, int(pay));
}

// What is left of the hunter's pot. It also drops lapsed bookings, hence the non-const row. Live
// bookings of 22 and 4 leave 32 - 26 = 6.
int Hunt::_available(BoardRow& row) {
    size_t lapsed = 0;
    while (lapsed < row.paid.size() && row.paid[lapsed].expiry <= _clock) ++lapsed;
    // Erasing a prefix is enough because bookings are appended with the same window added to an
    // advancing clock, so they stand in expiry order. A booking with a shorter window would break
    // this.
    row.paid.erase(row.paid.begin(), row.paid.begin() + std::ptrdiff_t(lapsed));
    int left = POT;
    for (const Booking& b : row.paid) left -= b.coins;
    return left;
}

// Two separate timers start here: the coins return to the pot after 60 s, while this hunter gets
// no further bounty on that slot for 120 s.
void Hunt::_lock(BoardRow& row, int slot, int amount) {
    row.paid.push_back({_clock + POT_WINDOW, amount});
    row.locks[slot] = _clock + RETRY;
}

int Hunt::_advance(const BoardRow& row, int slot) const {
    const auto it = row.deposits.find(slot);
    // Lapsed deposits stay in the map, so the expiry test, not the entry's presence, tells whether
    // an advance still counts.
    return it != row.deposits.end() && it->second.expiry > _clock ? it->second.coins : 0;
}

// A car's score in category k: series length in ticks for the road, otherwise the number of
// entries in a timed list. The lists must be expired first, as `_elect` does, or old entries would
// still count.
int Hunt::_value(const Car& c, int k) const {
    const BoardRow* row = c.slot >= 0 && size_t(c.slot) < board.size() ? &board[size_t(c.slot)] : nullptr;
    switch (k) {
    // With earning bots the ticks are rounded down to a multiple of 3, so series of 100 and 101
    // ticks both score 99 and tie.
    case 0: return earning_bots ? c.road_ticks - c.road_ticks % 3 : c.road_ticks;
    case 1: return row ? int(row->wins.size()) : 0;
    case 2:
    case 3: return row ? int(row->lots.size()) : 0;
    case STUNT: return row ? int(row->jumps.size()) : 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Target tags

std::optional<TargetTag> Hunt::target_for(int viewer, int slot, bool flags) {
    TargetTag tag;
    if (!target_into(tag, viewer, slot, flags)) return std::nullopt;
    return tag;
}

// On a false return the tag may already be partly overwritten, so callers must discard its
// contents. Slots from FIRST_FOOT up and the viewer itself get no tag.
bool Hunt::target_into(TargetTag& tag, int viewer, int slot, bool flags) {
    if (slot < 0 || slot >= FIRST_FOOT || slot == viewer) return false;
    BoardRow* row = row_at(viewer);
    if (!row) return false;

    tag.slot = slot;
    tag.why = 0;
    tag.flags.clear();
    bool reason = false;
    int amount = 0;
    for (int k : _categories()) {
        if (_leader(k) != slot) continue;
        if (flags) tag.flags.push_back(k);
        const int bounty = _bounty(slot, k);
        // The dearest category sets the price, and on a tie the earlier one stays. At tier 0 a car
        // leading 0, 1 and 2 is priced at 22 with `why` 1.
        if (!reason || bounty > amount) {
            amount = bounty;
            tag.why = k;
            reason = true;
        }
    }
    // A live grudge sets the price just when the car leads nothing. For a leader it merely adds a
    // flag, since the 8 for revenge is below any category prize.
    if (row->grudge == slot && row->end > _clock) {
        if (flags) tag.flags.push_back(REVENGE);
        if (!reason) {
            tag.why = REVENGE;
            amount = PRIZES[REVENGE];
            reason = true;
        }
    }
    if (!reason) return false;

    const auto lock = row->locks.find(slot);
    // A lock does not suppress the tag: the value becomes 0 and `left` carries the remaining
    // seconds.
    tag.left = lock != row->locks.end() ? std::max(0.0, lock->second - _clock) : 0.0;
    tag.advance = _advance(*row, slot);
    // The advance comes off first, then the pot limits the rest. A bounty of 22 with an advance of
    // 4 leaves 18, and with 10 left in the pot the value is 10.
    amount = std::max(0, amount - tag.advance);
    tag.value = tag.left > 0 ? 0 : std::max(0, std::min(amount, _available(*row)));
    return true;
}

std::vector<TargetTag> Hunt::labels(int viewer) {
    std::vector<TargetTag> out;
    labels_into(out, viewer);
    return out;
}

void Hunt::labels_into(std::vector<TargetTag>& out, int viewer) {
    const BoardRow* row = row_at(viewer);
    if (!row) {
        out.clear();
        return;
    }
    // One car can lead several categories, so `seen` keeps it to one label. Empty leads and an
    // unset grudge are -1 and are skipped in the loop.
    SIM_SCRATCH std::vector<int> candidates, seen;
    candidates.assign(leads.begin(), leads.end());
    seen.clear();
    if (std::find(candidates.begin(), candidates.end(), row->grudge) == candidates.end())
        candidates.push_back(row->grudge);
    size_t count = 0;
    for (int slot : candidates) {
        if (slot < 0 || std::find(seen.begin(), seen.end(), slot) != seen.end()) continue;
        seen.push_back(slot);
        const Car* c = car_at(slot);
        if (!c || !_live(*c)) continue;
        if (count == out.size()) out.emplace_back();
        // The count moves on only for a filled tag, so an entry left half written by a refusal is
        // reused by the next candidate or cut off by the final resize.
        if (target_into(out[count], viewer, slot)) ++count;
    }
    out.resize(count);
}

// ---------------------------------------------------------------------------------------------
// Joining

void Hunt::join(int slot, const JoinSpec& spec) {
    JoinSpec copy = spec;
    // The mission is zeroed in a copy, so the base room joins the car without one and the caller's
    // spec stays as it was.
    copy.mission = 0;
    Room::join(slot, copy);
    if (slot >= 0 && slot < driver_slots() && size_t(slot) < board.size()) board[size_t(slot)] = _clean();
}

// ---------------------------------------------------------------------------------------------
// Road progress, planes, trees, demolitions and building pay

void Hunt::_progress(Car& c) {
    // 1. Bots of a plain hunt room build series (and so can lead the road) but keep nothing.
    if (!_earns(c)) {
        // Taken before the base call, so the distance rests on `d` and `previous` as they stood on
        // entry.
        const double advance = _gap(c.d - c.previous);
        Room::_progress(c);
        road_run::tick(c, advance);
        c.earned = 0;
        return;
    }
    BoardRow* row = row_at(c.slot);
    if (!row) {
        Room::_progress(c);
        return;
    }

    // 2.
    const int stars = c.stars, cycle = c.road_cycle, awards = c.road_awards, records = c.records;
    const bool noted = c.road_ticks >= road_run::PART;
    // The remainder has to be read while the series still stands; once `road_ticks` is back at 0
    // there is nothing to work it out from.
    const int rest = noted ? road_run::remainder(c) : 0;
    Room::_progress(c);

    // 3.
    if (noted && c.road_ticks == 0) _note(c, _compose({"За остаток серии", plus(rest)}), 3);

    // 4.
    const bool wrapped = c.road_cycle < cycle;
    // A falling cycle number means a new road cycle, so the count towards three stars starts
    // again.
    if (wrapped) row->stars = 0;

    // 5.
    const int fresh = c.stars & ~(wrapped ? 0 : stars);
    // Only the set bits, lowest first.
    for (unsigned left = unsigned(fresh); left != 0; left &= left - 1) {
        // The channel books the full star value while `earned` gets just the difference to
        // STAR_CASH, which treats STAR_CASH as already credited by the base call.
        c.earned += STAR_VALUE - STAR_CASH;
        row->silver["stars"] += STAR_VALUE;
        row->stars += 1;
        // Equality makes the triple pay once per cycle. The hint sums it all up: 3 * 1 + 6 = 9.
        if (row->stars == 3) {
            _add(c, "stars", TRIPLE, "Три звезды");
            _suggest(c, _compose({"Тройка собрана  ·  +", std::to_string(3 * STAR_VALUE + TRIPLE), " со звёздами"}));
        } else if (row->stars < 3) {
            _suggest(c, _compose({"Ещё ", std::to_string(3 - row->stars), " до тройки  ·  +", std::to_string(TRIPLE),
                                  " серебра"}));
        }
    }

    // 6.
    const bool series_paid = c.road_awards != awards;
    // A record and a series payment in the same step share one notice: there is room for a single
    // line, and a separate priority 3 line could not replace the priority 4 one.
    if (c.records != records) {
        row->silver["record"] += road_run::RECORD;
        _note(c, _compose({"Рекорд и серия", plus(road_run::RECORD + (series_paid ? c.road_pay : 0))}), 4);
    } else if (series_paid) {
        _note(c, _compose({"30 секунд пройдены", plus(c.road_pay)}), 3);
    }
}

void Hunt::_air_credit(Car& c, int target) {
    if (!_earns(c) || target < FIRST_PLANE || target >= SLOT_COUNT) return;
    // One bit per plane: the first gives 1, the second 2, and 3 means both are credited. A plane
    // whose bit is set pays nothing more.
    const int bit = 1 << (target - FIRST_PLANE);
    if (c.air_ids & bit) return;
    c.air_ids |= bit;
    _add(c, "air", AIR_PAY, "Самолёт");
    if (c.air_ids != 3) _suggest(c, _compose({"Ещё один самолёт  ·  +", std::to_string(AIR_PAY)}), "air");
}

void Hunt::_obstacle(Car& c, Vec2 center, double radius, int id) {
    const bool known = id >= 0 && size_t(id) < houses.size();
    // Noted before the base call, so that a tree counts just when this very hit turns it from
    // standing to fallen. Later hits on the fallen one add nothing.
    const bool standing = known && houses[size_t(id)].built;
    Room::_obstacle(c, center, radius, id);
    if (!standing || houses[size_t(id)].built || !_earns(c)) return;
    BoardRow* row = row_at(c.slot);
    if (!row) return;
    // Runs 1, 2, 3, 0; the return to 0 is the fourth tree, which pays 36 and starts the next set.
    row->trees = (row->trees + 1) % 4;
    if (row->trees == 0) {
        _add(c, "trees", TIMBER, "Четыре дерева");
    } else {
        _suggest(c, _compose({"Деревья  ", std::to_string(row->trees), "/4   ·   за четвёртое +", std::to_string(TIMBER)}),
                 "tree");
    }
}

void Hunt::_break_panels(Car* c, int id, int panel, int count) {
    const bool known = id >= 0 && size_t(id) < houses.size();
    const bool standing = known && houses[size_t(id)].built;
    Room::_break_panels(c, id, panel, count);
    // The car may be null, in which case the panels still break but nobody gets the score. There
    // is no earning test, so bots also gather demolitions for the election.
    if (!c || !standing || houses[size_t(id)].built) return;
    BoardRow* row = row_at(c->slot);
    if (!row) return;
    // Keyed by building, so bringing the same one down again within 180 s renews its expiry
    // without raising the score.
    row->lots[id] = _clock + MEMORY;
    c->demolished = id;
    if (int(row->lots.size()) < GOALS[2])
        _suggest(*c, _compose({"Снос  ", std::to_string(row->lots.size()), "/", std::to_string(GOALS[2]),
                               "   ·   разные здания"}),
                 "demolish");
}

void Hunt::_contract(Car& c, int id, int task) {
    // 1.
    if (!_earns(c) || !c.started || c.rebuilding) return;
    if (task != 2 && task != 3) return;
    // 2.
    int cap = BUILD_CAP;
    // A building's own repair pay replaces the cap for task 2 in earning rooms; demolition keeps
    // BUILD_CAP.
    if (task == 2 && earning_bots && id >= 0 && size_t(id) < houses.size())
        cap = houses[size_t(id)].repair_pay.value_or(BUILD_CAP);
    const int pay = _site_pay(c, id, cap);
    // 3.
    if (pay <= 0) {
        if (earning_bots && !c.bot) {
            const auto lock = c.jobs_by_site.find(id);
            const double until = lock != c.jobs_by_site.end() ? lock->second : 0.0;
            // Rounded up and at least 1, so 12.3 s left shows as 13. A site without a lock of its
            // own, refused because another job was paid a moment ago, shows 1.
            const int wait = std::max(1, int(std::ceil(until - _clock)));
            _note(c, _compose({task == 2 ? "Построено" : "Снесено", "  ·  Оплата через ", std::to_string(wait), " с"}), 3);
        }
        return;
    }
    // 4.
    c.jobs_by_site[id] = _clock + SITE_LOCK;
    c.paid_site = id;
    if (task == 2) _add(c, "build", pay, "Здание восстановлено");
    else _add(c, "demolish", pay, "Здание снесено");
}

// ---------------------------------------------------------------------------------------------
// Damage pay, advances and settlement

void Hunt::_damage_reward(Car& sender, Car& victim, int before, int old_core) {
    // 1.
    if (!damage_rewards || sender.park || sender.air || !sender.started || sender.slot == victim.slot) return;
    // A victim that was already wrecked before this hit (`old_core` 3) brings nothing, and these
    // early returns skip the base reward as well.
    if (victim.park || victim.walk || victim.air || old_core == 3) return;
    BoardRow* row = row_at(sender.slot);
    if (!row) return;

    // 2.
    const int silver = sender.damage_silver;
    Room::_damage_reward(sender, victim, before, old_core);
    const bool wrecked = victim.core == 3;
    // Plain rooms book wreck pay under "damage", so `last_wreck` and `wrecks` change in earning
    // rooms alone.
    const std::string channel = earning_bots && wrecked ? "wreck" : "damage";
    const int rise = sender.damage_silver - silver;
    if (rise > 0) {
        row->silver[channel] += rise;
        if (channel == "wreck") {
            row->last_wreck = victim.kind;
            row->wrecks += 1;
        }
    }

    // 3. People on foot take no bounties; a trooper gets an extra out of the pot.
    if (sender.walk) {
        if (sender.trooper && rise > 0) {
            // Up to 12 for a wreck or 6 for a hit, cut to what the pot holds. It is booked against
            // the pot but sets no lock on the victim.
            const int extra = std::min(wrecked ? 12 : 6, _available(*row));
            if (extra > 0) {
                row->paid.push_back({_clock + POT_WINDOW, extra});
                _add(sender, channel, extra);
            }
        }
        return;
    }

    // 4. A part knocked off a leader pays an advance on its bounty.
    if (!wrecked) {
        // Mask bits present now but not before the hit: 0b001 before and 0b101 after leaves 0b100,
        // a new part.
        const bool new_part = (victim.mask & ~before & mask::ALL) != 0;
        if (!new_part || !_leads_any(victim.slot) || !_earns(sender)) return;
        const auto tag = target_for(sender.slot, victim.slot, false);
        // A live advance blocks another on the same leader for 120 s. A value of 0 covers both a
        // running lock and an empty pot.
        if (!tag || tag->value <= 0 || tag->advance != 0) return;
        const int pay = std::min(ADVANCE, tag->value);
        // The deposit is what `target_into` later subtracts: 4 paid here on a bounty of 22 leaves
        // 18 for the wreck.
        row->deposits[victim.slot] = {_clock + RETRY, pay};
        row->paid.push_back({_clock + POT_WINDOW, pay});
        _add(sender, "advance", pay, "Деталь лидера");
        return;
    }

    // 5.
    const BoardRow* victim_row = row_at(victim.slot);
    if (!victim_row || victim_row->down) return;
    _settle(sender, victim);
}

void Hunt::_settle(Car& sender, Car& victim) {
    const int i = sender.slot, j = victim.slot;
    BoardRow* mine = row_at(i);
    BoardRow* theirs = row_at(j);
    if (!mine || !theirs) return;

    // 1. A wreck costs all scores.
    if (theirs->down) return;
    // Set before anything is paid, so further hits on the same wreck cannot settle it again.
    // `_elect` clears it once the car is live.
    theirs->down = true;
    theirs->grudge = i;
    theirs->end = _clock + GRUDGE;
    clear_scores(*theirs);

    // 2.
    mine->wins[j] = _clock + MEMORY;

    // 3. The tag is taken while the victim still leads.
    const auto tag = target_for(i, j, false);
    if (mine->grudge == j) mine->grudge = -1;

    // 4.
    if (tag && tag->advance > 0) mine->locks[j] = _clock + RETRY;

    // 5.
    if (tag && tag->value > 0) {
        _lock(*mine, j, tag->value);
        _add(sender, tag->why == REVENGE ? "revenge" : "hunt", tag->value);
        const std::string_view caught = CAUGHT[size_t(std::clamp(tag->why, 0, 4))];
        if (tag->advance > 0)
            _note(sender, _compose({caught, "   +", std::to_string(tag->advance), " и +", std::to_string(tag->value)}), 6, 3.0);
        else
            _note(sender, _compose({caught, plus(tag->value)}), 6, 3.0);
    } else if (!sender.bot) {
        _note(sender, _compose({"Разгром  ·  ", std::to_string(mine->wins.size()), " разных соперников"}), 2);
    }

    // 6.
    for (int& lead : leads)
        if (lead == j) lead = -1;
}

// ---------------------------------------------------------------------------------------------
// Elections and lead pay

void Hunt::_elect() {
    // 1.
    std::array<int, FIRST_FOOT> eligible{};
    int count = 0;
    for (int s = 0; s < FIRST_FOOT && size_t(s) < cars.size() && size_t(s) < board.size(); ++s) {
        Car& c = cars[size_t(s)];
        BoardRow& row = board[size_t(s)];
        // Cleared for each car here and granted again below, so a car that lost its last lead
        // stops being wanted.
        c.wanted = false;
        if (c.rebuilding || c.core >= 3) {
            row.down = true;
            clear_scores(row);
        } else if (_live(c)) {
            row.down = false;
            eligible[size_t(count++)] = s;
        }
    }
    for (BoardRow& row : board) {
        expire(row.wins, _clock);
        expire(row.lots, _clock);
        expire(row.jumps, _clock);
        expire(row.fixes, _clock);
    }

    // 2.
    for (int k : _categories()) {
        if (size_t(k) >= leads.size() || size_t(k) >= badges.size()) continue;
        // Road scores are in ticks, so that goal of 45 seconds is multiplied by the step rate; the
        // other goals are plain counts.
        const int threshold = GOALS[size_t(k)] * (k == 0 ? road_run::HZ : 1);
        const int p = leads[size_t(k)];
        const Car* holder = car_at(p);
        // Starting one below the threshold lets the strict comparison further down accept a score
        // that just meets it.
        int leader = -1, best = threshold - 1;
        if (holder && p < FIRST_FOOT && _live(*holder)) {
            const int score = _value(*holder, k);
            // With earning bots a live road leader keeps its seat even after its series breaks. A
            // rival must beat the score it was elected with: against a badge of 9000, a rival at
            // 9000 does not take over even if the leader's own series is back to 90.
            if (earning_bots && k == 0) {
                leader = p;
                best = std::max(badges[0], score);
            } else if (score >= threshold) {
                leader = p;
                best = score;
            }
        }
        for (int e = 0; e < count; ++e) {
            const int s = eligible[size_t(e)];
            const int score = _value(cars[size_t(s)], k);
            // Strictly greater, so a tie leaves the holder in place, and among challengers the
            // lowest slot wins.
            if (score > best) {
                leader = s;
                best = score;
            }
        }
        leads[size_t(k)] = leader;
        badges[size_t(k)] = leader >= 0 ? best : 0;
        if (leader < 0) continue;
        Car& c = cars[size_t(leader)];
        c.wanted = true;
        // Comparing with the previous holder keeps the notice to a change of leader; otherwise it
        // would be renewed at each election.
        if (leader != p && !c.bot)
            _note(c, _compose({"Ты в розыске!   Сопернику до ", std::to_string(_bounty(leader, k))}), 5, 3.3);
    }
}

void Hunt::_lead_pay(Car& c, BoardRow& row) {
    // 1.
    row.lead_active = false;
    // Losing the lead or leaving play wipes the rounds too, so the pay tier and the extra on the
    // car's bounty start from the bottom.
    if (!_live(c) || !c.wanted || !_leads_any(c.slot)) {
        row.lead_ticks = 0;
        row.lead_rounds = 0;
        return;
    }
    // 2.
    const bool counts = c.vel.length() >= road_run::MIN_SPEED || (c.builder && (c.build >= 0 || c.push >= 0));
    if (!counts) return;
    // 3.
    row.lead_active = true;
    row.lead_ticks += 1;
    if (row.lead_ticks >= LEAD_SECONDS * road_run::HZ) {
        row.lead_ticks = 0;
        // The rate is read before the round is counted, so the first 8 payments are 5, the next 12
        // are 7 and later ones 10.
        _add(c, "lead", LEAD_RATES[size_t(lead_tier(row.lead_rounds))]);
        row.lead_rounds += 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Bots and the step

double Hunt::_bot(Car& c, double dt) {
    // The base bot drives as usual and its target speed is returned unchanged; below, just the
    // steering of even-numbered chasers that are not braking is turned towards a leader.
    const double target = Room::_bot(c, dt);
    if (std::string_view(c.role) != "chase" || c.slot % 2 != 0 || c.brake) return target;
    const Vec2 f = forward(c.yaw);
    const Car* chosen = nullptr;
    double nearest = 48.0;
    for (int k : _categories()) {
        const Car* l = car_at(_leader(k));
        if (!l || l->slot == c.slot || !_live(*l)) continue;
        const Vec2 rel = l->pos - c.pos;
        const double dist = rel.length();
        // Keeps the nearest leader within 48 that lies ahead; one behind the car is ignored.
        if (!(dist < nearest) || !(rel.dot(f) > 0)) continue;
        nearest = dist;
        chosen = l;
    }
    // With a factor of 2.6, full steering is reached at about 0.38 radians, or 22 degrees, off the
    // heading.
    if (chosen) c.steer = std::clamp(2.6 * _turn(f, chosen->pos - c.pos), -1.0, 1.0);
    return target;
}

void Hunt::step(double dt, const Inputs& inputs) {
    // A step that is not a positive number changes nothing, the hunt's counters included.
    if (!std::isfinite(dt) || !(dt > 0.0)) return;
    // 1.
    Room::step(dt, inputs);
    // 2.
    tick_no += 1;
    // Runs after the base step, so the election sees this step's wrecks and road progress.
    if (tick_no % 3 == 0) _elect();
    // 3.
    const int bound = earning_bots ? FIRST_PLANE : DRIVERS;
    for (int s = 0; s < bound && size_t(s) < cars.size() && size_t(s) < board.size(); ++s) {
        Car& c = cars[size_t(s)];
        BoardRow& row = board[size_t(s)];
        // Leftover counters also lead to the call, so a car that is no longer wanted gets them
        // reset.
        if (earning_bots && (row.lead_ticks > 0 || row.lead_rounds > 0 || row.lead_active || c.wanted))
            _lead_pay(c, row);
        if (c.park) continue;
        // One walk finds the road channel and sums the others; a length test spares most key
        // compares. The road channel is added only when it is missing.
        int others = 0;
        int* road = nullptr;
        for (auto& [key, amount] : row.silver) {
            if (key.size() == 4 && key == "road") road = &amount;
            else others += amount;
        }
        // Added after the walk, because inserting into the map during it could invalidate the
        // iteration.
        if (!road) road = &row.silver["road"];
        *road = c.earned - others;
    }
}

// ---------------------------------------------------------------------------------------------
// Digest

namespace {

uint64_t mix(uint64_t h, double v) {
    // Negative zero compares equal to zero, so this gives both the same bits and the same digest.
    if (v == 0.0) v = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return hash_combine(h, bits);
}

uint64_t mix(uint64_t h, int v) { return hash_combine(h, uint64_t(int64_t(v))); }

uint64_t mix(uint64_t h, const std::string& s) {
    // The length goes in first, so that neighbouring strings cannot run together: "ab", "c" and
    // "a", "bc" give different inputs.
    h = mix(h, int(s.size()));
    for (unsigned char ch : s) h = hash_combine(h, ch);
    return h;
}

uint64_t mix(uint64_t h, const FlatMap<int, double>& m) {
    h = mix(h, int(m.size()));
    for (const auto& [k, v] : m) h = mix(mix(h, k), v);
    return h;
}

uint64_t mix(uint64_t h, const std::vector<Booking>& list) {
    h = mix(h, int(list.size()));
    for (const Booking& b : list) h = mix(mix(h, b.expiry), b.coins);
    return h;
}

}  // namespace

// The order of the folds is part of the result, so moving, adding or dropping one changes the
// digest of an unchanged room.
uint64_t hunt_digest(const Hunt& hunt) {
    uint64_t h = room_digest(hunt);
    for (const BoardRow& r : hunt.board) {
        for (const auto* m : {&r.wins, &r.lots, &r.jumps, &r.trick_locks, &r.fixes, &r.locks}) h = mix(h, *m);
        h = mix(mix(h, r.landings), r.paid);
        h = mix(mix(mix(mix(h, r.stars), r.trees), r.grudge), r.end);
        h = mix(h, int(r.down));
        h = mix(h, int(r.silver.size()));
        for (const auto& [k, v] : r.silver) h = mix(mix(h, k), v);
        h = mix(h, int(r.deposits.size()));
        for (const auto& [k, b] : r.deposits) h = mix(mix(mix(h, k), b.expiry), b.coins);
        h = mix(mix(mix(h, r.hint), r.hint_until), r.hint_icon.value_or("-"));
        h = mix(mix(mix(h, r.lead_ticks), r.lead_rounds), int(r.lead_active));
        h = mix(mix(h, r.last_wreck.value_or(-1)), r.wrecks);
    }
    for (int v : hunt.leads) h = mix(h, v);
    for (int v : hunt.badges) h = mix(h, v);
    for (const Notice& n : hunt.notices) h = mix(mix(mix(h, n.text), n.until), n.priority);
    h = mix(mix(mix(h, hunt.scenario), int(hunt.running)), hunt.tick_no);
    for (const Featured& f : hunt.featured) h = mix(mix(mix(h, f.slot), f.lane), f.speed);
    return h;
}

}  // namespace sim
