// The shared career room: creation from a snapshot of the first records, seats taken over and
// given back, remembered limits, the per-seat gate and the per-seat bulletin.

#include "sim/shared_career.h"

#include <algorithm>
#include <cmath>

#include "sim/crowd.h"
#include "sim/paratrooper.h"
#include "sim/rescue.h"

namespace sim {

namespace {

double expiry_of(double until) { return until; }
double expiry_of(const Booking& b) { return b.expiry; }

// The latest expiry among the entries, and at least `from`.
template <class List>
double last_expiry(const List& list, double from) {
    // Map entries carry their value in second, while list entries are the value itself; the two
    // expiry_of overloads then accept a bare time or a booking.
    for (const auto& e : list) {
        if constexpr (requires { e.second; }) from = std::max(from, expiry_of(e.second));
        else from = std::max(from, expiry_of(e));
    }
    return from;
}

}  // namespace

SharedCareer::SharedCareer() {
    seats.assign(size_t(SEATS_COUNT), Seat{});
    // 2. The player slots 6..11 of a plain room become race bots.
    for (int i = 0; i < 6; ++i) {
        Car& c = cars[size_t(6 + i)];
        c.park = false;
        c.role = "vuda";
        _place(c, EXTRA_STARTS[size_t(i)], i % 2 == 0 ? -3.5 : 3.5, 16.0);
    }
    // 3.
    _start_traffic(CareerCheckpoint{}, 6);
    // 4. Seats take their bots' records. A seat's bot may sit in a seat refilled before it, so
    // every record is read from the records as they were.
    const std::vector<Car> original = cars;
    std::vector<BotGarage> by_seat;
    for (int s = 0; s < SEATS_COUNT; ++s) {
        const int t = TRAFFIC[size_t(s)];
        if (t >= FIRST_FOOT) {
            cars[size_t(s)] = _vacant(s);
            continue;
        }
        // Copied over the seat's own car, whose lists keep their reserved storage.
        Car& c = cars[size_t(s)];
        // Seat 15, for one, draws on slot 8, which seat 8 has by then overwritten with the car of
        // slot 25.
        c = original[size_t(t)];
        c.slot = s;
        c.reward_id = "bot-" + std::to_string(s);
        if (const BotGarage* g = garage_at(t)) {
            BotGarage moved = *g;
            moved.slot = s;
            by_seat.push_back(std::move(moved));
        }
    }
    for (const BotGarage& g : garages)
        if (g.slot >= FIRST_FOOT) by_seat.push_back(g);
    std::sort(by_seat.begin(), by_seat.end(), [](const BotGarage& a, const BotGarage& b) { return a.slot < b.slot; });
    garages = std::move(by_seat);
    for (BotGarage& g : garages) g.keep_room();  // the copies above kept only their lengths
    // 5.
    parked = true;
}

Car SharedCareer::_vacant(int slot) {
    Car c = _new_car(slot);
    c.park = true;
    _place(c, 0, 0, 0);
    c.started = false;
    return c;
}

// The slot whose bot steps aside for a seat's player. The constructor has already moved the cars
// into the seats, so seat 0 answers 0 although its table entry is 12; seat 5 began empty and
// answers its foot soldier, 36.
int SharedCareer::_bot_slot(int slot) const {
    if (slot < 0 || slot >= SEATS_COUNT) return slot;
    const int t = TRAFFIC[size_t(slot)];
    return t >= FIRST_FOOT ? t : slot;
}

// Puts a bot aside once; a second call for the same id finds the reserve entry and does nothing.
// The car is copied only after _remove_actor has filed its limits and cleared its wanted flag, so
// the bot comes back not wanted.
void SharedCareer::_retire_bot(int id) {
    if (id < 0 || id >= FIRST_PLANE || _reserve.count(id)) return;
    Car& c = cars[size_t(id)];
    crowd::release(c, houses);
    _remove_actor(id);
    Reserve r;
    r.car = c;
    r.car.park = true;
    if (auto it = std::find_if(garages.begin(), garages.end(), [id](const BotGarage& g) { return g.slot == id; });
        it != garages.end()) {
        r.garage = std::move(*it);
        garages.erase(it);
    } else {
        r.garage.slot = -1;  // a bot without a garage
    }
    _reserve[id] = std::move(r);
    if (id >= FIRST_FOOT) cars[size_t(id)] = _vacant(id);
    if (latest_slot == id) latest_until = 0.0;
}

void SharedCareer::_return_bot(int id) {
    auto it = _reserve.find(id);
    if (it == _reserve.end()) return;
    Reserve r = std::move(it->second);
    _reserve.erase(it);
    cars[size_t(id)] = std::move(r.car);
    Car& c = cars[size_t(id)];
    if (r.garage.slot >= 0) {
        garages.push_back(std::move(r.garage));
        std::sort(garages.begin(), garages.end(), [](const BotGarage& a, const BotGarage& b) { return a.slot < b.slot; });
    }
    // A returning bot is a new actor: the room's serial counter moves on with it.
    c.serial = ++_serial;
    c.park = false;
    // Limits still running were filed under the bot's reward_id when it was retired. They go back
    // even in a room that is not running, where placing the bot is skipped.
    _restore_recent(id, c.reward_id);
    if (!running) return;
    c.road_ticks = 0;
    c.focus.fill(-1);
    if (id >= FIRST_FOOT) {
        _drop(c);
    } else {
        c.task = -1;
        rescue::relocate(*this, c);
    }
}

// A seat passing from one player to another skips _retire_bot, since its bot is already in
// reserve. The old occupant is removed before Career::join, while the car still carries the
// reward_id under which the limits are filed.
void SharedCareer::join(int slot, const JoinSpec& spec) {
    if (slot < 0 || slot >= SEATS_COUNT) return;
    // 1.
    if (seats[size_t(slot)].player) _remove_actor(slot);
    else _retire_bot(_bot_slot(slot));
    // 2.
    Career::join(slot, spec);
    // 3. A player on foot becomes a trooper at full skills.
    if (cars[size_t(slot)].walk) paratrooper::begin(cars[size_t(slot)], {3, 3, 3, 3});
    // 4.
    Seat& seat = seats[size_t(slot)];
    seat.player = true;
    // An infinite, NaN or negative play time counts as 0.
    seat.played = std::isfinite(spec.play_time) ? std::max(0.0, spec.play_time) : 0.0;
    seat.resumed = spec.resumed;
    seat.running = false;
    seat.notices.clear();
    seat.notices.reserve(1);
    seat.notice_room.reserve(NOTICE_ROOM);
    // 5.
    _restore_recent(slot, spec.reward_id);
    // 6.
    parked = false;
}

// The player's limits are filed before Room::leave runs, and the seat is reset before the bot's
// record goes back into its slot.
void SharedCareer::leave(int slot) {
    if (!_seat_of_player(slot)) return;
    _remove_actor(slot);
    Room::leave(slot);
    seats[size_t(slot)] = Seat{};
    _return_bot(_bot_slot(slot));
}

void SharedCareer::_stand_down(int slot) {
    Car& c = cars[size_t(slot)];
    c.wanted = false;
    if (BoardRow* row = row_at(slot)) {
        row->lead_ticks = 0;
        row->lead_rounds = 0;
        row->lead_active = false;
    }
    // The badges list runs parallel to leads but may be shorter, hence the check before clearing.
    for (size_t k = 0; k < leads.size(); ++k)
        if (leads[k] == slot) {
            leads[k] = -1;
            if (k < badges.size()) badges[k] = 0;
        }
    std::erase_if(shots, [slot](const Pulse& p) { return p.owner == slot; });
    std::erase_if(impacts, [slot](const Pulse& p) { return p.owner == slot; });
}

void SharedCareer::_remember_limits(int slot) {
    const Car& c = cars[size_t(slot)];
    const BoardRow* row = size_t(slot) < board.size() ? &board[size_t(slot)] : nullptr;
    // Limits are filed by reward_id so that they follow the player and not the slot. An empty id,
    // or one built from the slot number, is not filed.
    if (!row || c.reward_id.empty() || c.reward_id == "pilot-" + std::to_string(slot)) return;
    double until = _clock;
    until = last_expiry(row->locks, until);
    until = last_expiry(row->trick_locks, until);
    until = last_expiry(row->deposits, until);
    until = last_expiry(row->paid, until);
    until = last_expiry(row->landings, until);
    // The record lasts as long as its longest limit: at clock 100, a lock until 130 and a deposit
    // until 160 give 160. With nothing beyond the clock, nothing is stored.
    if (!(until > _clock)) return;
    _recent[c.reward_id] = {until, row->paid, row->landings, row->locks, row->deposits, row->trick_locks};
}

// Takes the record out whether or not it has expired, so it is applied at most once. This has to
// follow _remove_actor, which wipes the board row.
void SharedCareer::_restore_recent(int slot, const std::string& key) {
    auto it = _recent.find(key);
    if (it == _recent.end()) return;
    if (it->second.until > _clock && size_t(slot) < board.size()) {
        BoardRow& row = board[size_t(slot)];
        row.paid = it->second.paid;
        row.landings = it->second.landings;
        row.locks = it->second.locks;
        row.deposits = it->second.deposits;
        row.trick_locks = it->second.trick_locks;
    }
    _recent.erase(it);
}

// Cuts the ties between a slot's occupant and the others, because slot numbers are reused and an
// old lock, grudge or target would otherwise apply to whoever comes next. The limits must be filed
// before the row is wiped at the end, and the filed records are purged of the slot too.
void SharedCareer::_remove_actor(int slot) {
    if (slot < 0 || slot >= int(cars.size())) return;
    // 1., 2.
    _stand_down(slot);
    _remember_limits(slot);
    // 3., 4.
    for (BoardRow& row : board) {
        if (row.grudge == slot) {
            row.grudge = -1;
            row.end = 0.0;
        }
        row.locks.erase(slot);
        row.deposits.erase(slot);
    }
    for (auto& [key, r] : _recent) {
        r.locks.erase(slot);
        r.deposits.erase(slot);
    }
    // 5.
    for (Car& other : cars) {
        if (other.task == slot) {
            other.task = -1;
            other.wait = 0.0;
        }
        for (int& f : other.focus)
            if (f == slot) f = -1;
    }
    // 6.
    if (size_t(slot) < board.size()) board[size_t(slot)] = _clean();
}

// Applies the players' start and park inputs and tells whether the room may advance: not before
// someone has started, and not while no player is active. A seat without an input is given a
// default one.
bool SharedCareer::_can_advance(const Inputs& inputs) {
    // 1.
    parked = true;
    // 2.
    for (int s = 0; s < SEATS_COUNT; ++s) {
        Seat& seat = seats[size_t(s)];
        if (!seat.player) continue;
        Car& c = cars[size_t(s)];
        const Input in = inputs[size_t(s)].value_or(Input{});
        if (in.park) {
            // Only the change into parking does work; repeated park inputs skip it. The controls
            // run with zero time, and whatever they add to earned is booked as road silver.
            if (!c.park) {
                const int before = c.earned;
                _controls(c, in, 0.0);
                if (c.earned > before) board[size_t(s)].silver["road"] += c.earned - before;
                _stand_down(s);
            }
            continue;
        }
        c.park = false;
        parked = false;
        if (in.garage && !seat.running) {
            c.started = true;
            c.shield = 0.0;
            c.assist_active = true;
            seat.running = true;
            running = true;
        }
        if (seat.running || in.hold) continue;
        // A walker starts with manual, a driver with gas or brake; hold delays both.
        const bool start = c.walk ? in.manual : (in.gas || in.brake);
        if (start) {
            seat.running = true;
            running = true;
        }
    }
    // 3.
    if (!running || parked) return false;
    // 4.
    if (tick_no % 30 == 0) std::erase_if(_recent, [this](const auto& e) { return !(e.second.until > _clock); });
    return true;
}

// Until a player's seat has started, park is the only command passed on. A call that ends with the
// car parked adds nothing to the played time.
void SharedCareer::_controls(Car& c, const Input& cmd, double dt) {
    if (!_seat_of_player(c.slot)) {
        Career::_controls(c, cmd, dt);
        return;
    }
    if (c.park) return;
    Seat& seat = seats[size_t(c.slot)];
    if (!seat.running) {
        if (cmd.park) Career::_controls(c, cmd, dt);
        return;
    }
    Career::_controls(c, cmd, dt);
    if (!c.park) seat.played += dt;
}

void SharedCareer::_note(Car& c, const std::string& line, int priority, double seconds) {
    if (!_seat_of_player(c.slot)) return;
    Seat& seat = seats[size_t(c.slot)];
    std::vector<Notice>& own = seat.notices;
    // A notice of higher priority holds until it expires: one of priority 2 lasting until 105
    // turns away priority 1 at 103, but not at 105. Equal priority is let through.
    if (!own.empty() && own.front().priority > priority && own.front().until > _clock) return;
    _keep_notice(own, seat.notice_room, line, _clock + seconds, priority);
}

bool SharedCareer::running_for(int slot) const { return _seat_of_player(slot) && seats[size_t(slot)].running; }

double SharedCareer::played(int slot) const { return slot >= 0 && slot < SEATS_COUNT ? seats[size_t(slot)].played : 0.0; }

std::optional<CareerBulletin> SharedCareer::bulletin_for(int slot) {
    if (!_seat_of_player(slot)) return std::nullopt;
    const Seat& seat = seats[size_t(slot)];
    // Running state and play time come from the seat, because the room's own running flag is set
    // as soon as one player starts.
    CareerBulletin b = _personal_bulletin(slot, seat.notices, seat.running, seat.played);
    b.viewer = slot;
    b.resumed = seat.resumed;
    return b;
}

}  // namespace sim
