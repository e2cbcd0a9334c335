// The room step in its fixed order, the moving-body bins, the per-car timers and the fast road
// projection from a car's previous track distance.

#include <algorithm>
#include <cmath>

#include "sim/beam.h"
#include "sim/bucket.h"
#include "sim/crowd.h"
#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/pinch.h"
#include "sim/rescue.h"
#include "sim/room.h"
#include "sim/workshop.h"

namespace sim {

namespace {

// Advances the room by one time step. A pass over the cars runs down timers, moves vehicles and
// walkers, and fills the moving list, the people list and the position bins; the contact, run-over
// and turret passes then read those lists, so they must come after it. Speeds and track positions
// are settled last, once contacts can no longer change them. The projection starts its search from
// the track distance a car already holds and falls back to the full map search when that guess is
// too far off.
constexpr double TOP_SPEED = 48.0;
const Input EMPTY_INPUT{};

// A countdown that snaps to exactly 0 when it would end within this step.
void count_down(double& t, double dt) { t = t <= dt + 1e-7 ? 0.0 : t - dt; }

// Unlike count_down, this keeps a remainder as small as 1e-8 alive for one more step.
void fall(double& t, double dt) { t = std::max(0.0, t - dt); }

// std::round (halves away from zero) for |v| <= 4, without the library call: the truncation and
// the fraction are exact there. A -0 where round gives -0 becomes +0, which adds the same.
double round_small(double v) {
    // The cast truncates toward zero, so the fraction has the sign of v: 2.5 splits into 2 and 0.5
    // and gives 3, while -2.5 splits into -2 and -0.5 and gives -3.
    const double whole = double(int(v));
    const double fraction = v - whole;
    return fraction >= 0.5 ? whole + 1.0 : fraction <= -0.5 ? whole - 1.0 : whole;
}

}  // namespace

void Room::step(double dt, const Inputs& inputs) {
    // 1. A step that is not a positive number changes nothing.
    if (!std::isfinite(dt) || !(dt > 0.0)) return;
    // Time beyond MAX_STEP is dropped, not carried into the next step.
    dt = std::min(dt, MAX_STEP);
    _clock += dt;

    // 2. Mill blades.
    for (int id : Map::mills) {
        if (id < 0 || size_t(id) >= houses.size()) continue;
        Site& h = houses[size_t(id)];
        // The angle is derived from the clock instead of being accumulated, so it cannot drift;
        // adding pos.x gives mills at different x different phases.
        h.spin = math::wrap(_clock * Map::OMEGA, math::TAU) + h.pos.x;
    }

    // 3.
    _moving.clear();
    _people.clear();
    _bodies.clear();
    _defer_beam = true;

    // 4. Per-car pass, in slot order.
    for (Car& c : cars) {
        // Bits set in new_mask from here on, including by the controls below, reach firing_mask
        // only at the next step.
        c.firing_mask = c.new_mask;
        c.new_mask = 0;

        if (!c.bot) {
            const size_t s = size_t(c.slot);
            // A negative slot casts to a huge index, so the sign test has to come first.
            const Input& cmd = (c.slot >= 0 && s < inputs.size() && inputs[s]) ? *inputs[s] : EMPTY_INPUT;
            _controls(c, cmd, dt);
        }
        if (c.pod_code == modules::TURRET && (c.park || !c.started)) beam::clear(c);
        if (c.carried || c.pinch_by >= 0 || c.pinch_target >= 0) pinch::tick(c, _clock);

        if (c.park) continue;

        c.previous = c.d;
        // Both flags are read before _timers runs, because the code below looks for a change made
        // during that call.
        const bool was_wreck = c.core == 3;
        const bool was_rebuilding = c.rebuilding;
        _timers(c, dt);
        // Set after the timers have fallen, so the full 1.5 is still there when this step ends.
        if (was_rebuilding && !c.rebuilding) {
            c.shield = 1.5;
            c.launch = 1.5;
        }

        if (!c.air && !c.walk && c.rebuilding) {
            if (c.kind == kinds::EXCAVATOR) c.boom.reset();
            if (c.builder) crowd::release(c, houses);
            // Relocation happens only on the step in which core goes from 3 to 2. Below 3 the car
            // then skips driving and the bins, so it takes no part in contacts while rebuilding;
            // at 3 it carries on to _drive.
            if (was_wreck && c.core == 2) rescue::relocate(*this, c);
            if (c.core < 3) {
                c.shield = std::max(c.shield, 1.6);
                continue;
            }
        }

        if (c.walk) {
            if (c.bot) {
                const Input cmd = crowd::runner(c, dt, houses);
                _soldier(c, cmd, dt);
            }
            // Walkers enter the bins but not _moving, and the contact loop skips them there; they
            // are handled by the run-over pass.
            if (c.z <= 0 && c.out <= 0) {
                _people.push_back(&c);
                _index(c);
            }
            continue;
        }

        if (c.air) {
            _plane(c, dt);
            if (c.core == 1 || (c.sortie && c.shield > 0)) continue;
        } else {
            _drive(c, dt);
        }

        if (c.started) {
            _moving.push_back(&c);
            _index(c);
        }
    }

    // 5. Contacts.
    _solving = true;
    _pairs.clear();
    for (Car* a : _moving) {
        for (Car* b : _bodies.near(a->pos)) {
            // The lower slot owns the pair, which keeps a car from meeting itself and a pair from
            // being solved from both ends.
            if (b->slot <= a->slot || b->walk || !b->started) continue;
            // Squared distance: centres more than 7 apart are skipped without a square root.
            if ((b->pos - a->pos).length_sq() > 49.0) continue;
            if (a->launch > 0 && b->bot) continue;
            _contact(*a, *b);
            _pairs.emplace_back(a, b);
        }
    }
    // A second sweep over the same pairs in the same order, so early pairs also respond to what
    // later ones changed. The distance is not tested again.
    for (auto& [a, b] : _pairs) _contact(*a, *b);
    _sites(dt);
    for (Car* c : _moving)
        if (c->kind == kinds::EXCAVATOR) bucket::tick(*this, *c, dt);
    _solving = false;
    for (const ContactPay& row : _contact_pay)
        if (row.sender && row.victim) _damage_reward(*row.sender, *row.victim, row.before, row.old_core);
    _contact_pay.clear();

    // 6. Run-overs.
    for (Car* p : _people) {
        if (p->shield > 0 || p->out > 0) continue;
        for (Car* v : _bodies.near(p->pos)) {
            if (v->walk || v->air) continue;
            if (v->vel.length_sq() < 36.0) continue;
            // Height overlap: the vehicle's underside may be at most 1.4 above the person's floor,
            // and its top must reach that floor.
            if (v->z > p->floor_y + 1.4 || v->z + v->height < p->floor_y) continue;
            const Vec2 f = forward(v->yaw);
            const Vec2 rel = p->pos - v->pos;
            // The offset is measured along the vehicle's own axes, with its half sizes widened by
            // 0.29.
            if (std::fabs(rel.dot(f)) > v->half_length + 0.29) continue;
            if (std::fabs(rel.dot(right(f))) > v->half_width + 0.29) continue;
            _down(*p, v);
            break;
        }
    }

    // 7. Laser turrets step once, after the contacts.
    _defer_beam = false;
    for (Car* c : _moving) {
        if (c->pod_code != modules::TURRET) continue;
        if (c->bot || c->assist_active) beam::tick(*this, *c, dt);
        else beam::clear(*c);
    }

    // 8. Pulses.
    _flight(dt);

    // 9. Final pass: speed limit, track position and road progress.
    for (Car& c : cars) {
        if (c.park || c.air || c.walk) continue;
        const double speed_sq = c.vel.length_sq();
        // Scaling the whole vector keeps its direction: (60, 0) becomes (48, 0).
        if (speed_sq > TOP_SPEED * TOP_SPEED) c.vel = c.vel * (TOP_SPEED / std::sqrt(speed_sq));
        const Vec2 f = forward(c.yaw);
        c.v = c.vel.dot(f);
        c.u = c.vel.dot(right(f));
        // _project reads the old c.d as its starting guess, so d and x are overwritten only
        // afterwards.
        const Vec2 track = _project(c);
        c.d = math::wrap(track.x, LENGTH);
        c.x = track.y;
        if (!c.bot || std::string_view(c.role) == "vuda" || pursuit) _progress(c);
    }
}

void Room::_index(Car& c) {
    _bodies.enter(c.pos, REACH, &c);
}

void Room::_timers(Car& c, double dt) {
    const int manned = std::clamp(c.crew, 0, 3);
    count_down(c.side_cd, dt);
    if (c.rack < 1.0) modules::reload_tick(c, dt);
    c.sway = std::max(0.0, c.sway - 1.6 * dt);
    fall(c.shield, dt);
    fall(c.launch, dt);
    for (int i = 0; i <= manned; ++i) {
        const size_t s = size_t(i);
        double& wound = c.wounds[s];
        if (wound > 0) {
            wound = std::max(0.0, wound - dt);
            // Repeated subtraction can land a hair above SEAT_RESUME; snapping to it lets the
            // ejected bit clear on this step instead of the next.
            if (std::fabs(wound - SEAT_RESUME) < 1e-6) wound = SEAT_RESUME;
            if (wound <= SEAT_RESUME) c.ejected &= ~(1 << i);
            if (wound < 1e-6) wound = 0;
        }
        c.flow_carry[s] = 0;
        const double cooldown = i == 0 ? c.reload : c.ready[s];
        // The part of the step left after the cooldown ends is kept: 0.02 remaining with dt 0.05
        // carries 0.03. This needs the old values, so ready and reload are counted down later.
        if (cooldown > 0 && cooldown <= dt) c.flow_carry[s] = dt - cooldown;
        count_down(c.ready[s], dt);
    }
    fall(c.impact_cd, dt);
    fall(c.boost, dt);
    count_down(c.reload, dt);
    fall(c.jump_cd, dt);
    workshop::tick(c, dt);
}

Vec2 Room::_project(const Car& c) const {
    const auto& path = Map::path;
    const auto& side = Map::side;
    const int n = int(path.size());
    if (n < 2 || int(side.size()) != n) return {c.d, c.x};
    const double d = std::isfinite(c.d) ? c.d : 0.0;
    const int i0 = int(math::wrap(std::floor(d / Map::STEP), double(n)));
    const Vec2 rel = c.pos - path[size_t(i0)];
    // Sample indices stay in [0, n): the next and previous wrap by a compare, not a division.
    const auto next = [n](int k) { return k + 1 == n ? 0 : k + 1; };
    const Vec2 axis0 = path[size_t(next(i0))] - path[size_t(i0)];
    const double along = rel.dot(axis0) / axis0.length_sq();
    // Written as negated tests so that a NaN also takes the full search. The limit of 4 on along
    // keeps round_small within its range.
    if (!(rel.length_sq() <= 90.0) || !(std::fabs(along) <= 4.0)) return Map::project(c.pos);

    // With i0 = 10 and along = 2.6, mid is 13, and the loop tries segments 13 and 12, the two that
    // meet at that sample.
    const int mid = int(math::wrap(double(i0) + round_small(along), double(n)));
    double best = 0.0, best_sq = -1.0;
    int best_k = mid;
    Vec2 best_off;
    for (int k : {mid, mid == 0 ? n - 1 : mid - 1}) {
        const Vec2 start = path[size_t(k)];
        const Vec2 axis = path[size_t(next(k))] - start;
        const double t = std::clamp((c.pos - start).dot(axis) / axis.length_sq(), 0.0, 1.0);
        const Vec2 off = c.pos - start - axis * t;
        const double dist_sq = off.length_sq();
        // A negative best_sq means nothing has been tried yet; on a tie the segment starting at
        // mid stays.
        if (best_sq < 0 || dist_sq < best_sq) {
            best_sq = dist_sq;
            best = (k + t) * Map::STEP;
            best_k = k;
            best_off = off;
        }
    }
    const double dist = std::sqrt(best_sq);
    // The sign tells which side of the path the car is on: negative when the offset points against
    // the side vector.
    return {best, best_off.dot(side[size_t(best_k)]) < 0 ? -dist : dist};
}

}  // namespace sim
