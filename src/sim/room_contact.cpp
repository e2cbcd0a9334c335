// Car contacts, damage, frame strain, injuries and damage pay.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "sim/airframe.h"
#include "sim/armor.h"
#include "sim/flight.h"
#include "sim/pinch.h"
#include "sim/riders.h"
#include "sim/road_run.h"
#include "sim/room.h"
#include "sim/showroom.h"
#include "sim/workshop.h"

namespace sim {

namespace {

constexpr double SPIN_LIMIT = 2.5;
// Holds 1 plus the bounce factor: a pair closing at 10 leaves the contact at 3.1, because the
// impulse removes 1.31 times the closing speed. The spin clamp can change that result.
constexpr double RESTITUTION = 1.31;
constexpr double SLOP = 0.008;         // extra separation that keeps a pair from touching again
constexpr double SIDE_BY_SIDE = 0.5;   // heights closer than this meet only side by side, m
// The square of a relative speed of 5, so the test needs no square root.
constexpr double RIDER_SPEED_SQ = 25.0;
constexpr double RIDER_SPIN = 0.6;
constexpr double CREDIT_SPEED = 3.0;   // a car moving into another faster than this authored its damage
constexpr double SWAY_SHOCK = 6.0;
constexpr double CREW_SHOCK = 11.5;
constexpr double HIT_PAUSE = 0.45;     // impact_cd after a part broke, s

double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

bool ground_vehicle(const Car& c) { return !c.air && !c.walk; }

// The highest occupied seat index, not a head count: loops run from 0 up to and including it, so
// crew 0 still means one person in seat 0. The clamp keeps seat indices within 0 to 3.
int manned(const Car& c) { return std::clamp(c.crew, 0, 3); }

}  // namespace

// Half the length of the car's footprint projected on the unit axis n. With f along n this is
// half_length, at a right angle half_width, and in between a mix of both.
double Room::_extent(const Car& c, Vec2 f, Vec2 n) {
    return std::fabs(f.dot(n)) * c.half_length + std::fabs(f.cross(n)) * c.half_width;
}

void Room::_contact(Car& a, Car& b) {
    // 1. The height spans must meet.
    const double vertical = std::min(a.z + a.height, b.z + b.height) - std::max(a.z, b.z);
    // Written as a negated comparison so that a NaN height also ends the contact here.
    if (!(vertical > 0)) return;

    // 2.-3. Separating axes; the smallest overlap gives the normal.
    const Vec2 delta = b.pos - a.pos;
    const Vec2 fa = forward(a.yaw), fb = forward(b.yaw);
    // Starting from infinity forces one of the horizontal axes to win when the cars stand at about
    // the same height. Otherwise a horizontal overlap must beat the vertical one: with 0.2 of
    // vertical and 0.5 of least horizontal overlap, normal stays zero and the pair counts as
    // stacked.
    double depth = std::fabs(a.z - b.z) < SIDE_BY_SIDE ? std::numeric_limits<double>::infinity() : vertical;
    Vec2 normal;
    for (Vec2 axis : {fa, fb, right(fa), right(fb)}) {
        const double gap = delta.dot(axis);
        const double overlap = _extent(a, fa, axis) + _extent(b, fb, axis) - std::fabs(gap);
        // A small gap, up to the rider margin, does not end the test, so depth may come out
        // negative. Such a pair reaches the rider check but stops before separation and impulse.
        if (!(overlap >= -riders::MARGIN)) return;
        if (overlap < depth) {
            depth = overlap;
            // Flipped where needed so that normal points from a to b; every sign below relies on
            // this.
            normal = gap < 0 ? axis * -1.0 : axis;
        }
    }
    const bool stacked = normal.x == 0.0 && normal.y == 0.0;

    // 4. Riders sticking out are struck by the other body, even within the margin.
    const Vec2 va = a.vel, vb = b.vel;
    if ((va - vb).length_sq() >= RIDER_SPEED_SQ || std::fabs(a.spin) + std::fabs(b.spin) > RIDER_SPIN) {
        _spill(a, riders::car(a, b, fa, fb));
        _spill(b, riders::car(b, a, fb, fa));
    }

    // 5.
    if (!(depth > 0) || !std::isfinite(depth)) return;

    // 6.-7. One car on the other's roof: the earning rooms let the bodies settle on each other.
    const double dz = stacked ? sign(b.z - a.z) : 0.0;
    // This branch returns before the separation and impulse steps, so airframe::roof alone
    // supplies the shocks: x for the top car, y for the bottom one.
    if (stacked && earning_bots && !a.air && !b.air) {
        Car& top = dz > 0 ? b : a;
        Car& bottom = dz > 0 ? a : b;
        const Vec2 shock = airframe::roof(top, bottom, depth);
        if (shock.x > 0 || shock.y > 0) {
            _bump(top, shock.x);
            _bump(bottom, shock.y);
            const Vec2 dir = top.pos - bottom.pos;
            const Vec2 ft = forward(top.yaw), fl = forward(bottom.yaw);
            // Taken before _damage changes the car, because _damage_reward pays only for what is
            // new compared with this state.
            const int before = bottom.mask, old_core = bottom.core;
            if (_damage(bottom, shock.y, fl.cross(dir), fl.dot(dir) > 0) && top.core != 3)
                _damage_reward(top, bottom, before, old_core);
            // dir runs from the bottom car to the top one, so it is reversed for the top car,
            // whose front is hit when it faces the bottom car.
            _damage(top, shock.x, ft.cross(dir * -1.0), ft.dot(dir) <= 0);
        }
        return;
    }

    // 8. A grounded lower car of a stack does not move.
    const double ia = (stacked && dz > 0 && a.z <= 0.01) ? 0.0 : 1.0 / a.mass;
    const double ib = (stacked && dz < 0 && b.z <= 0.01) ? 0.0 : 1.0 / b.mass;
    // An inverse mass of zero means immovable. A zero mass would give infinity, which is turned
    // away here before it can reach a position.
    if (!(ia + ib > 0) || !std::isfinite(ia + ib)) return;

    // 9. Separation.
    const double move = (depth + SLOP) / (ia + ib);
    // The shift is shared by inverse mass: with masses 1000 and 3000 and a move of 0.1 in total, a
    // shifts 0.075 and b 0.025. A stack has a zero normal and shifts only in z; a side contact has
    // zero dz and shifts only in the plane.
    a.pos = a.pos - normal * (move * ia);
    b.pos = b.pos + normal * (move * ib);
    a.z = std::max(0.0, a.z - move * ia * dz);
    b.z = std::max(0.0, b.z + move * ib * dz);

    // 10.-11. Closing speed, with the spin of side contacts.
    double closing = (va - vb).dot(normal) + (a.w - b.w) * dz;
    double arm_a = 0, arm_b = 0, inertia_a = 0, inertia_b = 0;
    if (dz == 0.0) {
        const Vec2 tangent = right(normal);
        const double offset = delta.dot(tangent);
        const double span_a = _extent(a, fa, tangent), span_b = _extent(b, fb, tangent);
        // The contact point is the middle of the stretch where both spans overlap along the
        // tangent. With spans of 1 and an offset of 0.6, lo is -0.4 and hi is 1, so arm_a is 0.3
        // and arm_b is -0.3. Separation moved the cars along the normal only, so the offset from
        // delta still holds.
        const double lo = std::max(-span_a, offset - span_b), hi = std::min(span_a, offset + span_b);
        arm_a = (lo + hi) / 2;
        arm_b = arm_a - offset;
        // Inverse moment of inertia of a uniform rectangle, from half sizes. An immovable car gets
        // zero here too.
        inertia_a = 3.0 * ia / (a.half_width * a.half_width + a.half_length * a.half_length);
        inertia_b = 3.0 * ib / (b.half_width * b.half_width + b.half_length * b.half_length);
        closing += arm_a * a.spin - arm_b * b.spin;
    }

    // 12.-13.
    if (!(closing > 0)) return;
    if (earning_bots) {
        _bump(a, closing);
        _bump(b, closing);
    }

    // 14. The impulse.
    const double impulse =
        closing * RESTITUTION / (ia + ib + arm_a * arm_a * inertia_a + arm_b * arm_b * inertia_b);
    // impulse * ia is a's change of speed, and the same product serves as its shock in _damage, so
    // the lighter car takes the harder blow.
    a.vel = a.vel - normal * (impulse * ia);
    b.vel = b.vel + normal * (impulse * ib);
    a.w -= impulse * ia * dz;
    b.w += impulse * ib * dz;
    a.spin = std::clamp(a.spin - impulse * arm_a * inertia_a, -SPIN_LIMIT, SPIN_LIMIT);
    b.spin = std::clamp(b.spin + impulse * arm_b * inertia_b, -SPIN_LIMIT, SPIN_LIMIT);

    // 15. Who really pushed whom.
    const int mask_a = a.mask, core_a = a.core, mask_b = b.mask, core_b = b.core;
    Car* owner_a = &a;
    Car* owner_b = &b;
    if (dz == 0.0 && closing > pinch::MIN_IN) {
        // va and vb were copied before the impulse, so the speeds passed on are those of the
        // approach, not of the rebound.
        owner_a = &pinch::push(*this, a, b, normal, va.dot(normal), impulse * ib);
        owner_b = &pinch::push(*this, b, a, normal * -1.0, -vb.dot(normal), impulse * ia);
    }

    // 16. Damage, credited to the real pusher of the car that moved into it.
    if (_damage(a, impulse * ia, fa.cross(delta), fa.dot(delta) >= 0) && -vb.dot(normal) > CREDIT_SPEED &&
        b.core != 3)
        pinch::credit(*this, *owner_b, a, mask_a, core_a);
    // _damage stands first in the condition so that it runs whatever the speeds are; the later
    // terms decide only about credit.
    if (_damage(b, impulse * ib, fb.cross(delta * -1.0), fb.dot(delta) <= 0) && va.dot(normal) > CREDIT_SPEED &&
        a.core != 3)
        pinch::credit(*this, *owner_a, b, mask_b, core_b);

    // 17. A car squeezed between its pusher and this one.
    if (owner_a != &a) pinch::stop(*this, a, normal, va.dot(normal), impulse * ia, mask_a, core_a);
    if (owner_b != &b)
        pinch::stop(*this, b, normal * -1.0, -vb.dot(normal), impulse * ib, mask_b, core_b);
}

// Starts the bump countdown for a car on the road strip. A countdown already running is not
// restarted, so repeated contacts cannot prolong it.
void Room::_bump(Car& c, double impact) {
    if (!(impact > 4.0)) return;
    if (c.road_ticks <= 0 || c.off_ticks != 0 || !(std::fabs(c.x) <= road_run::ROAD_HALF)) return;
    if (c.bump_ticks > 0) return;
    c.bump_ticks = road_run::COLLISION;
}

// Returns true only if a new part broke or the frame collapsed, which callers use as the condition
// for credit. A false result can still leave sway, strain or an injury behind.
bool Room::_damage(Car& c, double shock, double side, bool front, bool wall) {
    // 1.
    if (c.core == 3 || (c.air && (c.mask & mask::ALL) != 0)) return false;
    if (!std::isfinite(shock) || !std::isfinite(side)) return false;
    // 2.-3.
    if (shock >= SWAY_SHOCK) c.sway = 1.0;
    if (c.park) return false;
    // Sway was set above, so parked and shielded cars still rock. Wall blows ignore both the
    // shield and the pause after a break.
    if (!wall && (c.shield > 0 || c.impact_cd > 0)) return false;

    // 4.
    const double end = front ? c.nose : c.tail;
    if (end > 0) shock /= end;
    // Quarters 0 and 1 are the front, 2 and 3 the rear, odd where side is positive. A rear hit
    // with positive side gives q = 3, and flipping the lowest bit gives 2, the other side of the
    // same end.
    const int q = (front ? 0 : 2) + (side > 0 ? 1 : 0);
    const int other = q ^ 1;
    const bool ground = ground_vehicle(c);

    // 5. A ruined quarter passes the blow on to the frame.
    if (ground && !c.rebuilding && shock >= 1.1 * c.frame) {
        const bool ruined = (c.mask >> q & 1) && (c.mask >> (mask::FIRST_CORNER + q) & 1);
        // If the frame holds, the blow goes on to the part checks below with its shock unreduced.
        if ((ruined || std::popcount(unsigned(c.mask & mask::ALL)) >= 4) && _stress(c, 1.24 * shock, q, true))
            return true;
    }

    // 6. New damage, on a copy of the mask.
    auto wheel = [&](int quarter) { return c.air ? 2 + quarter % 2 : quarter; };
    int m = c.mask & mask::ALL;
    if (shock >= c.axle) m |= 1 << wheel(q);
    if (armor::tears(c, q, shock)) m |= mask::corner(q);
    // The far side needs a much harder blow: with axle 4, a shock of 5 breaks the near wheel,
    // while the other one needs 7.4.
    if (shock >= 1.85 * c.axle) m |= 1 << wheel(other);
    if (armor::tears(c, other, shock, true)) m |= mask::corner(other);

    // 7. A hard blow hurts the crew member nearest to it.
    if (shock >= CREW_SHOCK && c.started && ground && !c.rebuilding && !(c.shield > 0)) {
        const int seat = _seat_at(c, q);
        const bool exposed = c.cabin == "open" || (c.cabin == "bed" && seat >= 2);
        const double limit = exposed ? CREW_SHOCK : (c.cabin == "tight" || c.builder) ? 19.0 : 16.0;
        if (shock >= limit) _injury(c, seat, true);
    }

    // 8.
    const int fresh = m & ~c.mask & mask::ALL;
    if (fresh == 0) {
        if (shock >= SWAY_SHOCK) workshop::contact(c, q);
        return false;
    }

    // 9. A corner torn open throws out whoever sits there.
    if ((fresh & 0xF0) && ground && shock >= 1.35 * c.frame) {
        int seat = _seat_at(c, q);
        // An empty seat passes the injury to the front seat on the same side if taken, else to
        // seat 0. For q = 3 with seat 3 empty and crew 1, seat 1 is hit.
        if (seat > manned(c)) seat = (q % 2 <= manned(c)) ? q % 2 : 0;
        _injury(c, seat, true);
    }

    // 10.
    c.mask = m;
    workshop::broken(c, workshop::first_part(fresh));
    c.impact_cd = HIT_PAUSE;
    if (c.air) flight::hit(c);
    return true;
}

bool Room::_stress(Car& c, double value, int part, bool crash, bool heavy) {
    // 1.
    if (c.rebuilding || c.air || c.walk || (c.mask & mask::ALL) == 0) return false;
    if (!std::isfinite(value) || value <= 0) return false;

    // 2. Slow pushes count in full only while the pressure buffer has room.
    if (!crash) {
        // value is known to be positive here, which std::clamp needs for its bounds. Pressure
        // beyond the cap counts at 6 percent: with room for 2, a value of 12 becomes 2.6.
        const double fit = std::clamp(workshop::PRESSURE_CAP - c.pressure, 0.0, value);
        c.pressure += fit;
        value = fit + 0.06 * (value - fit);
    }

    // 3.-4.
    const double limit = 7.0 + 5.7 * c.frame + 0.95 * c.axle;
    // Caps what one call can add as a share of the limit. From zero strain a crash needs at least
    // two calls to collapse the frame and a slow push three; a heavy one can do it at once.
    c.strain += std::min(value, limit * (heavy ? 1.0 : crash ? 0.65 : 0.42));
    // Kept so that only newly reached levels add repair: a jump from 0 to 2 adds 0.64 of recovery.
    const int old_core = c.core;
    c.core = c.strain >= limit / 2 ? 2 : 1;
    c.sway = std::max(c.sway, 0.46);
    workshop::contact(c, part);

    // 5. The frame gives way.
    if (c.strain >= limit) {
        workshop::collapse(c, part);
        for (int i = 0; i <= manned(c); ++i) {
            // Written directly instead of through _injury, so recovery restarts even for those
            // already wounded.
            c.wounds[size_t(i)] = SEAT_RECOVERY;
            c.ejected |= 1 << i;
        }
        return true;
    }
    // 6. Each level of strain adds repair work.
    if (c.core > old_core) c.repair += c.recovery * 0.32 * (c.core - old_core);
    return false;
}

// Ignores empty seats and anyone still recovering, so a second call for the same blow neither
// extends the wound nor ejects again.
void Room::_injury(Car& c, int seat, bool thrown) {
    if (seat < 0 || seat > manned(c) || c.wounds[size_t(seat)] > 0) return;
    if (c.walk || c.air || c.park) return;
    c.wounds[size_t(seat)] = SEAT_RECOVERY;
    if (thrown) c.ejected |= 1 << seat;
}

// Maps a quarter to a seat: a single front seat serves both front quarters, and with three seats
// seat 2 serves both rear ones. The result may be an empty seat, which callers or _injury must
// handle.
int Room::_seat_at(const Car& c, int corner) {
    corner = std::clamp(corner, 0, 3);
    if (corner < 2 && c.seats == 1) return 0;
    if (corner >= 2 && c.seats == 3) return 2;
    return corner;
}

void Room::_spill(Car& c, int mask) {
    // Bits of this mask stand for seats. The parameter does not hide mask::WHEELS, since name
    // lookup before :: ignores variables.
    if ((mask & mask::WHEELS) == 0) return;
    c.sway = std::max(c.sway, 0.56);
    for (int i = 0; i <= manned(c); ++i)
        if (mask >> i & 1) _injury(c, i, true);
}

void Room::_restore_damage(Car& c, const JoinSpec& spec) {
    c.reward_id = spec.reward_id.empty() ? "pilot-" + std::to_string(c.slot) : spec.reward_id;
    const size_t cap = size_t(earning_bots ? CAREER_DAMAGE_LIMIT : DAMAGE_LIMIT);
    // Room for a full window of rows (one coin each), so that paying never allocates in play.
    c.paid_damage.reserve(size_t(CAREER_DAMAGE_LIMIT) + 1);
    const double now = wall_clock ? wall_clock() : 0.0;
    if (!std::isfinite(now)) return;
    for (const DamageLock& row : spec.damage_locks) {
        if (c.paid_damage.size() >= cap) break;
        if (!std::isfinite(row.expiry) || row.expiry <= now) continue;
        const bool paid_ok = row.wreck ? row.paid >= 1 && row.paid <= showroom::MAX_WRECK_PAY : row.paid == 1;
        if (!paid_ok) continue;
        // Turns a wall clock expiry into room time by carrying over the time left: with now 5000,
        // expiry 5030 and _clock 100, the row ends at 130, or sooner if DAMAGE_WINDOW is shorter.
        c.paid_damage.push_back({_clock + std::min(DAMAGE_WINDOW, row.expiry - now), row.victim, row.wreck, row.paid});
    }
}

void Room::_damage_reward(Car& sender, Car& victim, int before, int old_core) {
    // 1.
    if (!damage_rewards || (sender.bot && !earning_bots) || sender.park || !sender.started || sender.air) return;
    if (sender.slot == victim.slot || victim.air || victim.walk || victim.park || old_core == 3) return;

    // 2.
    const bool wreck = victim.core == 3;
    if (!wreck && (victim.mask & ~before & mask::ALL) == 0) return;

    // 3. Expired rows go; a live row for this victim and this kind of damage was paid already.
    int available = earning_bots ? CAREER_DAMAGE_LIMIT : DAMAGE_LIMIT;
    auto& rows = sender.paid_damage;
    // Runs backwards so that erasing a row does not skip the next one to be checked.
    for (size_t i = rows.size(); i-- > 0;) {
        if (rows[i].expiry <= _clock) {
            _spare_victims.give(std::move(rows[i].victim));
            rows.erase(rows.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Part damage and a wreck are separate kinds, so one victim can pay once for each within
        // the window.
        if (rows[i].victim == victim.reward_id && rows[i].wreck == wreck) return;
        available -= rows[i].paid;
    }
    // 4.-5.
    if (available <= 0) return;
    // The last payment is cut to what the window still allows: with 3 left, a wreck worth 10 pays
    // 3.
    const int paid = std::min(available, wreck ? showroom::wreck_pay(victim.kind) : 1);
    rows.push_back({_clock + DAMAGE_WINDOW, {}, wreck, paid});
    // The row goes in with an empty name, filled in place through the pool that takes back the
    // names of expired rows.
    _spare_victims.set(rows.back().victim, victim.reward_id);
    sender.damage_stamp = _clock;
    sender.damage_silver += paid;
    _award(sender, paid);
}

}  // namespace sim
