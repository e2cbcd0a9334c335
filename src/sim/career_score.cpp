// Career scoring: stunt jumps and their pay, the two-repair bonus, body lean, standings, the
// work info and the career bulletin.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/airframe.h"
#include "sim/career.h"
#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/scratch.h"
#include "sim/section.h"

namespace sim {

namespace {

// The strict test c.z > AIRBORNE gates the search for cars passed over, while LANDED is the height
// at or below which a recorded jump counts as ended.
constexpr double AIRBORNE = 1.3;  // m: high enough to pass over a car
constexpr double LANDED = 0.03;

std::string format(const char* pattern, double v) {
    // snprintf cuts the text at 95 bytes, and a Cyrillic letter takes two of them in UTF-8, so a
    // pattern much longer than 40 letters would lose its end.
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, v);
    return buf;
}

bool wrecked(const Car& c) { return c.core >= 3; }

bool digger_kind(int kind) { return kind == kinds::DUMP_TRUCK || kind == kinds::EXCAVATOR; }

// Expired bookings may still be in the list and are skipped. A booking whose expiry equals the
// clock is already over, which matches the pruning in _land.
int running_sum(const std::vector<Booking>& list, double clock) {
    int sum = 0;
    for (const Booking& b : list)
        if (b.expiry > clock) sum += b.coins;
    return sum;
}

// Entries are not erased when they lapse, so the size of the map says nothing; the comparison adds
// 1 for each key still running.
int running_count(const FlatMap<int, double>& m, double clock) {
    int n = 0;
    for (const auto& [key, until] : m) n += until > clock;
    return n;
}

// The bulletin's earnings as the row's channels, in the nodes the bulletin had (keys written over
// in place): one kept bulletin serves many worlds with channels of their own, so after the first
// few no node or key is made again.
void earnings_into(std::map<std::string, int>& into, const FlatMap<std::string, int>& from) {
    SIM_SCRATCH std::vector<std::map<std::string, int>::node_type> spare;
    while (!into.empty()) spare.push_back(into.extract(into.begin()));
    for (const auto& entry : from)
        put_with_spares(into, spare, [&](std::string& key) { key = entry.first; }, entry.second);
}

// The notices copied over the bulletin's own, in storage kept for them (a text the list gives up
// waits for the next one), for the same reason.
void notices_into(std::vector<Notice>& into, const std::vector<Notice>& from) {
    SIM_SCRATCH SpareText spare = [] {
        SpareText texts;
        texts.prepare(2, Hunt::NOTICE_ROOM);
        return texts;
    }();
    // The text is moved out before pop_back destroys its entry. After this loop the resize below
    // can only grow the list.
    for (; into.size() > from.size(); into.pop_back()) spare.give(std::move(into.back().text));
    into.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        spare.set(into[i].text, from[i].text);
        into[i].until = from[i].until;
        into[i].priority = from[i].priority;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Jumps

void Career::_drive(Car& c, double dt) {
    // 1.
    const double z = c.z, w = c.w;
    // Cleared before the base step, so a value of 0 or more afterwards means that the car left a
    // pad during this very step.
    c.takeoff = -1;
    // 2., 3.
    Room::_drive(c, dt);
    // Motion is given the height and w from before the base step, which is why both were saved
    // above; reading them from the car here would give the values after the step.
    airframe::motion(c, dt, z, w);
    // This check comes after the driving, so a car without an airtime entry still moves and merely
    // has no jump recorded.
    if (c.slot < 0 || size_t(c.slot) >= airtime.size()) return;
    std::optional<JumpRecord>& jump = airtime[size_t(c.slot)];
    // 4.
    if (wrecked(c) || c.rebuilding || !c.started) {
        jump.reset();
        return;
    }
    // 5.
    if (c.takeoff >= 0) jump = JumpRecord{c.takeoff, c.pos, _clock, c.z, false, ""};
    // 6.
    if (!jump) return;
    // A record that has not ended within JUMP_LIFE is dropped unpaid, so a car that stays up for
    // long cannot hold a jump open.
    if (_clock - jump->time > JUMP_LIFE) {
        jump.reset();
        return;
    }
    // 7.
    jump->high = std::max(jump->high, c.z);
    // One car passed over is enough, so the search stops for good once the flag is set. Low cars
    // skip the loop over all cars.
    if (jump->over || c.z <= AIRBORNE) return;
    for (const Car& o : cars) {
        if (&o == &c || o.park || o.air || o.walk || !o.started || wrecked(o)) continue;
        // The other car must be moving faster than 4 and lie within 2 m, measured on the ground
        // plane, so hopping over a standing car earns nothing extra.
        if (o.vel.length() <= 4.0 || (o.pos - c.pos).length() >= 2.0) continue;
        // The gap is taken from the other car's top: one at height 0 that is 1.4 tall needs this
        // car above 1.6.
        if (o.z + o.height + 0.2 < c.z) {
            jump->over = true;
            break;
        }
    }
}

// Finds out what a flying car broke by comparing the site before and after the base call. The roof
// flag, the wall mask and the car's height must be read first, because the call may change them.
bool Career::_shell(Car& c, Site& h, int id, double dt) {
    std::optional<JumpRecord>* jump = c.slot >= 0 && size_t(c.slot) < airtime.size() ? &airtime[size_t(c.slot)] : nullptr;
    const bool airborne = jump && jump->has_value() && c.z > 0.75 && h.built;
    const bool roof = !h.roof_lost;
    const WallMask walls = h.sections;
    const bool high = c.z >= section::WALL_HEIGHT;
    const bool result = Room::_shell(c, h, id, dt);
    // The record is tested again after the base call, since the pointer leads into airtime itself
    // and not to a copy.
    if (airborne && jump->has_value()) {
        JumpRecord& j = **jump;
        // A roof hit replaces an earlier wall hit, but a wall is noted only while nothing else is,
        // so the better paid hit survives whatever the order.
        if (roof && high && h.roof_lost) j.hit = "roof";
        else if (walls != h.sections && j.hit.empty()) j.hit = "wall";
    }
    return result;
}

void Career::_progress(Car& c) {
    Hunt::_progress(c);
    if (c.slot < 0 || size_t(c.slot) >= airtime.size() || size_t(c.slot) >= board.size()) return;
    std::optional<JumpRecord>& jump = airtime[size_t(c.slot)];
    if (!jump) return;
    if (wrecked(c) || c.rebuilding || !c.started) {
        jump.reset();
        return;
    }
    BoardRow& row = board[size_t(c.slot)];
    // A hit ends the jump at once, even in mid-air, so its distance is measured to the point where
    // the hit is noticed and not to the landing.
    if (c.z <= LANDED || !jump->hit.empty()) {
        _land(c, row, *jump);
    } else if (!c.bot) {
        const int metres = int(std::floor((c.pos - jump->start).length()));
        _suggest(c, _compose({"В полёте  ·  ", std::to_string(metres), " м"}), "jump");
        // The hint is renewed each step of the flight and given a quarter of a second, so it fades
        // by itself soon after the jump ends.
        row.hint_until = _clock + 0.25;
    }
}

// Judges a finished jump and pays for it. The record arrives by value because the first step
// empties the airtime slot it came from; doing that before the checks means that no early return
// can leave a jump to be judged twice.
void Career::_land(Car& c, BoardRow& row, JumpRecord jump) {
    // 1.
    if (c.slot >= 0 && size_t(c.slot) < airtime.size()) airtime[size_t(c.slot)].reset();
    // 2.
    const double distance = (c.pos - jump.start).length();
    const bool hit = !jump.hit.empty();
    // Small hops end here without a message: a jump must reach a height of 2, last 0.26 s and
    // cover 12 m, or 9 m when it was cut short by a hit.
    if (wrecked(c) || c.rebuilding || jump.high < 2.0 || distance < (hit ? 9.0 : 12.0) || _clock - jump.time < 0.26)
        return;
    // 3.
    const auto lock = row.trick_locks.find(jump.pad);
    // The lock belongs to this row and pad, so other pads still pay. A jump refused here neither
    // renews the lock nor enters the landings.
    if (lock != row.trick_locks.end() && lock->second > _clock) {
        _suggest(c, _compose({"Этот трамплин уже оплачен  ·  Найди другой"}), "jump");
        return;
    }
    // 4.
    int prize = distance >= 32.0 ? 9 : distance >= 22.0 ? 6 : 3;
    std::string_view caption = "Прыжок", over = "";
    // The extras add up on the distance pay: 25 m through a roof and over a car gives 6 + 8 + 4 =
    // 18. With a hit the caption keeps the hit and gains a suffix, otherwise passing over a car
    // replaces it.
    if (jump.hit == "roof") {
        prize += 8;
        caption = "Пробил крышу";
    } else if (jump.hit == "wall") {
        prize += 5;
        caption = "Влетел в стену";
    }
    if (jump.over) {
        prize += 4;
        if (hit) over = " и перелёт";
        else caption = "Через машину";
    }
    // 5.
    size_t lapsed = 0;
    while (lapsed < row.landings.size() && row.landings[lapsed].expiry <= _clock) ++lapsed;
    // Only the front of the list is trimmed. That suffices because each landing is appended with
    // the same STUNT_WINDOW added to the clock, so expiries stand in rising order.
    row.landings.erase(row.landings.begin(), row.landings.begin() + std::ptrdiff_t(lapsed));
    int left = STUNT_POT;
    for (const Booking& b : row.landings) left -= b.coins;
    // The last jump in a window may be paid in part: with 4 left of the pot, a prize of 9 becomes
    // 4, and 4 is also what gets booked.
    prize = std::min(prize, left);
    if (prize <= 0) {
        // The wait shown runs to the oldest booking's expiry, when the first coins return to the
        // pot. The +30 in the message is literal text, so it must be changed along with STUNT_POT.
        const double first = row.landings.empty() ? _clock : row.landings.front().expiry;
        _suggest(c, _compose({"За трюки уже +30  ·  Ещё через ", std::to_string(int(std::ceil(first - _clock))), " с"}),
                 "jump");
        return;
    }
    // 6.
    const int metres = int(std::floor(distance));
    row.trick_locks[jump.pad] = _clock + RAMP_LOCK;
    row.landings.push_back({_clock + STUNT_WINDOW, prize});
    // Keyed by pad, so landing twice from one pad only renews its time and the count below stays
    // at one; a different pad is needed to raise it.
    row.jumps[jump.pad] = _clock + MEMORY;
    _add(c, "stunts", prize);
    const std::string m = std::to_string(metres);
    if (size_t(c.slot) < last_trick.size()) last_trick[size_t(c.slot)] = _compose({caption, over, " · ", m, " м"});
    _note(c, _compose({caption, over, "  ·  ", m, " м   +", std::to_string(prize)}), 4, 3.2);
    if (running_count(row.jumps, _clock) == 1) _suggest(c, _compose({"Ещё один трамплин до розыска"}), "jump");
}

// ---------------------------------------------------------------------------------------------
// Repair bonus

void Career::_contract(Car& c, int id, int task) {
    const int before = c.earned;
    Hunt::_contract(c, id, task);
    // The base call returns nothing, so the pay is read from the growth of c.earned. A job that
    // paid nothing neither counts as a repair nor earns the bonus.
    const int paid = c.earned - before;
    BoardRow* row = row_at(c.slot);
    if (task != 2 || paid <= 0 || !row) return;
    row->fixes[id] = _clock + MEMORY;
    // Fixes are keyed by site, so repairing one house twice counts once. Clearing them means that
    // the next bonus needs two fresh sites rather than one more.
    if (running_count(row->fixes, _clock) >= 2) {
        row->fixes.clear();
        _add(c, "build", REPAIR_BONUS);
        // The sum shown is this repair's pay plus the bonus; the first repair was announced
        // separately and is not in it.
        _note(c, _compose({"Два здания  ·  за ремонт +", std::to_string(paid + REPAIR_BONUS), " с бонусом"}), 4);
    } else {
        _suggest(c, _compose({"Строитель  ·  Почини другой дом за 3 мин  +6"}), "build");
    }
}

// ---------------------------------------------------------------------------------------------
// Standings and work info

std::array<std::vector<int>, 5> Career::standings(int viewer) const {
    std::array<std::vector<int>, 5> out;
    standings_into(out, viewer);
    return out;
}

void Career::standings_into(std::array<std::vector<int>, 5>& out, int viewer) const {
    // The inner lists are cleared rather than replaced to keep their storage. An unknown viewer
    // leaves all five empty, as does a category outside PUBLIC for its own list.
    for (std::vector<int>& row : out) row.clear();
    const Car* me = car_at(viewer);
    if (!me) return;
    for (int k : PUBLIC) {
        const int o = _leader(k);
        const int mark = o >= 0 && size_t(k) < badges.size() ? badges[size_t(k)] : 0;
        // Without a leader the goal is the opening threshold, with one it is just past the
        // leader's mark. Category 0 is held in ticks, hence the factor of 30 and the larger step
        // of 3.
        const int goal = o < 0 ? GOALS[size_t(k)] * (k == 0 ? 30 : 1) : mark + (k == 0 ? 3 : 1);
        const int mine = _value(*me, k);
        const bool leading = o == viewer;
        // The best rival is looked up only for a leading viewer, among live cars in slots below
        // FIRST_FOOT; for others it stays 0.
        int runner = 0;
        if (leading)
            for (int s = 0; s < FIRST_FOOT; ++s)
                if (s != viewer && _live(cars[size_t(s)])) runner = std::max(runner, _value(cars[size_t(s)], k));
        // The order is own value, leader's mark, amount still needed, best rival. In a category
        // other than 0, a viewer with 5 against a mark of 7 needs 8 - 5 = 3.
        out[size_t(k)].assign({mine, mark, leading ? 0 : std::max(0, goal - mine), runner});
    }
}

// Picks one site and one actor, then words the state of that work. The viewer's own push or build
// comes first, then a site near a viewer who is a builder, then the work of another builder close
// by; with none of these there is no panel.
std::optional<WorkInfo> Career::_work_info(int viewer) const {
    const Car* me = car_at(viewer);
    // 1.
    if (!me || me->rebuilding || me->park || me->walk) return std::nullopt;
    const auto valid = [this](int id) { return id >= 0 && size_t(id) < houses.size(); };
    // 2.
    const Car* actor = me;
    int id = valid(me->push) ? me->push : valid(me->build) ? me->build : -1;
    if (id < 0 && me->builder) {
        double best = 10.0;
        for (int i = 0; i < Map::buildings && size_t(i) < houses.size(); ++i) {
            const Site& h = houses[size_t(i)];
            // An intact site offers work only to a digger kind, so other builders look past it to
            // the next damaged or unbuilt one.
            if (h.built && section::intact(h) && !digger_kind(me->kind)) continue;
            // Distance runs from the site's edge, so a large building is not put behind a small
            // one merely because its centre is farther away.
            const double edge = (h.pos - me->pos).length() - h.radius;
            if (edge < best) {
                best = edge;
                id = i;
            }
        }
    }
    // 3.
    if (id < 0) {
        double best = 46.0;
        for (const Car& o : cars) {
            if (&o == me || !o.builder || o.park || o.rebuilding) continue;
            const int site = valid(o.push) ? o.push : valid(o.build) ? o.build : -1;
            if (site < 0) continue;
            const double d = (o.pos - me->pos).length();
            if (d < best) {
                best = d;
                id = site;
                // From here on the texts describe this other car, and own becomes false at the
                // end, which drops the pay.
                actor = &o;
            }
        }
    }
    // 4.
    if (id < 0) return std::nullopt;
    const Site& h = houses[size_t(id)];
    // 5.
    const bool dig = actor->push == id || (section::intact(h) && digger_kind(actor->kind));
    // Demolition fills over 1.2 s of pushing, so a push_time of 0.6 shows one half; building shows
    // the site's own progress.
    const double fill = dig ? std::clamp(actor->push_time / 1.2, 0.0, 1.0) : h.progress;
    // 6.
    std::string stage = dig ? "Снос" : h.built ? "Ремонт" : "Стройка";
    // 7.
    std::string detail;
    const double block = rebuild_wait(*actor, id);
    // The first matching case wins, so the order is a priority: protection hides the pushing
    // advice, and a running rebuild wait hides dust, obstruction and progress.
    if (dig && h.grace > 0) {
        detail = "Новый объект  ·  защита " + std::to_string(int(std::ceil(h.grace))) + " с";
    } else if (dig && actor->push != id) {
        detail = actor->kind == kinds::DUMP_TRUCK ? "Упрись лбом в стену и держи газ" : "Упрись ковшом в стену и держи газ";
    } else if (dig) {
        detail = "Сломано опор  " + std::to_string(std::min(section::COLLAPSE, section::supports_lost(h.sections))) +
                 " из " + std::to_string(section::COLLAPSE);
    } else if (block > 0) {
        detail = "После сноса стройка через " + std::to_string(int(std::ceil(block))) + " с";
    } else if (actor->demolished == id) {
        detail = "Для ремонта отъедь и вернись";
    } else if (h.quiet > 0) {
        detail = format("Ждём, пока осядет пыль  ·  %.1f с", h.quiet);
    } else if (h.blocked >= 0) {
        detail = h.blocked == actor->slot ? "Выехай из здания" : "Площадка занята";
    } else if (actor->build == id) {
        // A new site passes through three named parts as fill rises, while a built one never shows
        // the foundation. The two checks below then name what is really missing: the roof if no
        // support is lost, or the upper floor or blades if the roof stands.
        std::string part = fill > 0.74 ? "Крыша" : (fill > 0.19 || h.built) ? "Стены" : "Фундамент";
        if (h.built && section::supports_lost(h.sections) == 0) part = "Крыша";
        if (h.built && !h.roof_lost) {
            if (h.upper && section::supports_lost(*h.upper) > 0) part = "Второй этаж";
            else if (h.blades && *h.blades != 0) part = "Лопасти";
        }
        // Time left is the unfilled share of the whole duration: a fill of 0.75 on an 8 s repair
        // leaves 2.0 s.
        detail = part + format("  ·  осталось %.1f с", (1.0 - fill) * repair_duration(h));
    } else {
        detail = (h.pos - me->pos).length() > h.radius + 6.0 ? "Остановись рядом" : "Отпусти газ и остановись";
    }
    // 8.
    const bool own = actor == me;
    if (own) {
        const int pay = _site_pay(*me, id, dig ? BUILD_CAP : repair_price(h));
        const auto lock = me->jobs_by_site.find(id);
        // The unpaid remark needs both zero pay and a running lock on this site; zero pay for
        // another reason adds nothing.
        if (pay > 0) detail += "   +" + std::to_string(pay);
        else if (lock != me->jobs_by_site.end() && lock->second > _clock) detail += "  ·  без оплаты";
    } else {
        stage = dig ? "Экскаватор" : "Самосвал";
    }
    // 9.
    return WorkInfo{own, id, stage + "  ·  " + std::string(Map::label(h.kind)), detail, dig, fill};
}

// ---------------------------------------------------------------------------------------------
// Bulletin

CareerBulletin Career::bulletin() { return _personal_bulletin(0, notices, running, play_time); }

// The first argument is ignored: the bulletin is written for slot 0, just as bulletin() does.
bool Career::bulletin_into(int, CareerBulletin& out) {
    _personal_bulletin_into(out, 0, notices, running, play_time);
    return true;
}

CareerBulletin Career::_personal_bulletin(int viewer, const std::vector<Notice>& news, bool active, double played) {
    CareerBulletin b;
    _personal_bulletin_into(b, viewer, news, active, played);
    return b;
}

// Every field is written, so an old bulletin reads as a new one; lists are assigned over the
// old ones rather than built anew.
void Career::_personal_bulletin_into(CareerBulletin& b, int viewer, const std::vector<Notice>& news, bool active,
                                     double played) {
    const Car* me = car_at(viewer);
    BoardRow* row = row_at(viewer);
    if (!me || !row) {
        // Without a car or a row the whole bulletin goes back to its defaults, so nothing of an
        // earlier viewer stays in it.
        b = CareerBulletin{};
        return;
    }
    standings_into(b.ranks, viewer);
    b.site = _work_info(viewer);
    if (played < TIPS_UNTIL) {
        // Tips already present are reused so that their lists keep their storage, which is why
        // both lists are cleared before being filled.
        RouteTips& tips = b.tips ? *b.tips : b.tips.emplace();
        tips.limit = running_sum(row->landings, _clock) >= STUNT_POT;
        tips.almost = running_count(row->jumps, _clock) == 1 && _leader(STUNT) == -1;
        tips.shop = false;
        tips.locked.clear();
        for (const auto& [pad, until] : row->trick_locks)
            if (until > _clock) tips.locked.push_back(pad);
        tips.sites.clear();
        for (const auto& [site, until] : me->jobs_by_site)
            if (until > _clock) tips.sites.push_back(site);
    } else {
        b.tips.reset();
    }
    b.impact = me->bump_ticks;
    b.career = true;
    b.time = _clock;
    b.running = active;
    b.resumed = resumed;
    b.played = played;
    b.leads = leads;
    SIM_SCRATCH std::vector<TargetTag> shown;
    labels_into(shown, viewer);
    b.tags.resize(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const TargetTag& t = shown[i];
        BulletinTag& tag = b.tags[i];
        tag.tag = t;
        // Resizing keeps the old tags, so score and sizes are reset first; a target without a car
        // would otherwise show those of an earlier one.
        tag.score = 0;
        tag.height = tag.span = 0.0;
        const Car* other = car_at(t.slot);
        // The score depends on the reason: held ticks become whole seconds, so 95 ticks show as 3,
        // revenge shows the seconds left on the viewer's own row, and the rest show the target's
        // value in that category.
        switch (t.why) {
        case 0: tag.score = badges.empty() ? 0 : badges[0] / TICK_RATE; break;
        case REVENGE: tag.score = int(std::ceil(row->end - _clock)); break;
        default: tag.score = other ? _value(*other, t.why) : 0; break;
        }
        if (other) {
            tag.height = other->height;
            tag.span = other->half_length;
        }
    }
    notices_into(b.notices, news);
    b.left = _available(*row);
    earnings_into(b.earnings, row->silver);
    b.lead_ticks = row->lead_ticks;
    b.lead_active = row->lead_active;
    b.lead_rounds = row->lead_rounds;
    int locked = 0;
    for (const DamageLock& d : me->paid_damage)
        if (d.expiry > _clock) locked += d.paid;
    // Damage pay still under its lock uses up the limit, and the allowance grows back as each
    // entry expires.
    b.damage_left = CAREER_DAMAGE_LIMIT - locked;
    b.wreck_kind = row->last_wreck.value_or(-1);
    b.wrecks = row->wrecks;
    if (size_t(viewer) < last_trick.size()) b.trick = last_trick[size_t(viewer)];
    else b.trick.clear();
    b.hint = row->hint;
    b.until = row->hint_until;
    if (row->hint_icon) b.icon = *row->hint_icon;
    else b.icon = "star";
    b.advanced = b.purchases = 0;
    for (const BotGarage& g : garages) {
        // One counts the garages that have had a turn, the other adds the turns up: turns of 0, 2
        // and 3 give 2 and 5.
        b.advanced += g.turn > 0;
        b.purchases += g.turn;
    }
    if (latest_until > _clock) b.last = latest;
    else b.last.clear();
    b.earned = me->earned;
    b.viewer.reset();
}

}  // namespace sim
