/*
 * Turns separate snapshots into continuous motion for the frames drawn after each of them.
 * `sample` comes first in a frame: it advances the clock and, when a new snapshot is in, compares
 * its cars with the remembered ones to refresh turn rates, continuity flags and the walker's
 * stride. The remaining queries only read that state and are given the age to draw with. The
 * per-car arrays are filled by position in the snapshot but read by slot, so the two must agree.
 */
#include "stage/playback.h"

#include <algorithm>
#include <cmath>

#include "sim/kinds.h"
#include "sim/section.h"

namespace art {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr int LONGEST_GAP = 20;
constexpr int TURN_GAP = 12;
constexpr double MAX_SPIN = 2.65;
constexpr double AIRBORNE = 0.015;

double length(sim::Vec2 v) { return std::hypot(v.x, v.y); }

// The signed shortest angle from a to b.
double angle_to(double a, double b) {
    // fmod leaves less than one full turn either way, so a single correction is enough: from 3.1
    // to -3.1 the raw -6.2 becomes about 0.083.
    double d = std::fmod(b - a, TWO_PI);
    if (d > TWO_PI / 2) d -= TWO_PI;
    if (d < -TWO_PI / 2) d += TWO_PI;
    return d;
}

sim::Vec2 rotated(sim::Vec2 v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool aircraft(int kind) { return sim::kinds::aircraft(kind); }

}  // namespace

// Old turn rates and flags stay in memory; their readers check `active` first, and the next start
// in `sample` reassigns them.
void Playback::reset() {
    _stride = {};
    _walker = -1;
    active = false;
    _tick = -1;
    _age = 0.0;
    _previous.clear();
}

double Playback::sample(const net::wire::FrameState& state, double dt, double age, bool enabled) {
    const int64_t tick = state.tick >= 0 ? state.tick : -1;
    // A NaN frame time or age counts as none: it must not enter the clock.
    if (!std::isfinite(age)) age = 0.0;
    if (!enabled || tick < 0 || !(dt > 0.0) || !std::isfinite(dt) || (age <= 0.0 && tick == _tick)) {
        if (active) reset();
        return age;
    }
    const int64_t gap = tick - _tick;
    const size_t count = state.cars.size();
    // Without a comparable predecessor the clock takes the caller's age, and nothing is learnt
    // until the next snapshot.
    if (!active || gap < 0 || gap > LONGEST_GAP || count != _previous.size()) {
        _stride = {};
        _walker = -1;
        _age = age;
        _turn.assign(count, 0.0f);
        _continuous.assign(count, 0);
        active = true;
    } else if (gap == 0) {
        _age += dt;
    } else {
        const double step = double(gap) / TICKS;
        // Taking off 3 % more than the snapshots' spacing drains surplus age gradually: at 3
        // ticks, 0.09 + 0.016 - 1.03 * 0.1 leaves 0.003.
        _age = std::clamp(_age + dt - 1.03 * step, 0.0, 0.2);
        _stride = {};
        _walker = -1;
        for (size_t i = 0; i < count; ++i) {
            const sim::Car& c = state.cars[i];
            const Seen& old = _previous[i];
            _turn[i] = 0.0f;
            _continuous[i] = 0;
            if (c.walk && int(i) == state.id && old.walk && gap <= TURN_GAP) _predict_walk(state, c, old, step);
            if (c.park || old.park || c.walk || old.walk || aircraft(c.kind) || c.kind != old.kind) continue;
            // The farthest a car can plausibly have driven, plus slack: 3 ticks at 20 m/s allow
            // 1.5 + 0.1 * 20 = 3.5 m. Anything beyond counts as a jump.
            const double reach = 1.5 + step * std::max(length(c.vel), length(old.vel));
            if (c.bot != old.bot || length(c.pos - old.pos) > reach) continue;
            _continuous[i] = 1;
            if (gap > TURN_GAP || c.core == 3 || std::fabs(c.v) < 1.0 || std::fabs(c.v - old.v) > 5.0) continue;
            const double spin = angle_to(old.yaw, c.yaw) / step;
            // A faster spin is dropped to 0, not clamped: 0.2 rad in 0.1 s is kept as 2 rad/s, 0.3
            // rad is not.
            if (std::fabs(spin) <= MAX_SPIN) _turn[i] = float(spin);
        }
    }
    _previous.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const sim::Car& c = state.cars[i];
        _previous[i] = Seen{c.pos, c.vel, c.foot, c.yaw, c.v, c.z, c.out, c.kind, c.bot, c.park, c.walk};
    }
    _tick = tick;
    // Past CRUISE the returned age eases to a stop while `_age` itself runs on: 0.24 gives 0.16 +
    // 0.08 * 0.75 = 0.22, and from 0.32 on it stays at 0.24.
    if (_age <= CRUISE) return _age;
    const double tail = std::min(_age - CRUISE, COAST);
    return CRUISE + tail * (1.0 - 0.5 * tail / COAST);
}

void Playback::_predict_walk(const net::wire::FrameState& state, const sim::Car& c, const Seen& old, double step) {
    if (c.park || old.park || c.z > AIRBORNE || old.z > AIRBORNE || c.out > 0.0 || old.out > 0.0) return;
    const sim::Vec2 speed = (c.foot - old.foot) / step;
    const double sq = speed.x * speed.x + speed.y * speed.y;
    if (sq > 100.0 || sq < 0.01) return;
    // WALK_LIMIT is also the most stride time `walk_offset` ever applies, so the wall test covers
    // the whole predicted path. `sample` has already cleared the stride, so each early return
    // leaves the walker unpredicted.
    const sim::Vec2 goal = c.foot + speed * WALK_LIMIT;
    if (state.houses) {
        for (const sim::Site& h : *state.houses) {
            if (!h.built || h.kind == "tree") continue;
            const sim::Vec2 off = h.pos - c.foot;
            if (off.x * off.x + off.y * off.y > 400.0) continue;
            if (sim::section::trace(h, c.foot, goal, c.floor_y + 0.5, 0.28) >= 0) return;
        }
    }
    _stride = speed;
    _walker = c.slot;
}

sim::Vec2 Playback::walk_offset(int slot, double age) const {
    if (!active || slot != _walker || !std::isfinite(age)) return {};
    // Full speed for 0.12 s, then an even slowdown over another 0.12 s that adds half as much:
    // 0.12 + 0.06 = 0.18 in total.
    const double coast = std::clamp((age - 0.12) / 0.12, 0.0, 1.0);
    return _stride * (std::min(age, 0.12) + 0.12 * coast * (1.0 - 0.5 * coast));
}

double Playback::turn(int slot) const {
    return active && slot >= 0 && size_t(slot) < _turn.size() ? _turn[size_t(slot)] : 0.0;
}

sim::Vec2 Playback::point(const sim::Car& c, double age) const {
    if (!std::isfinite(age)) age = 0.0;
    if (!active || age <= 0.0) return c.pos + c.vel * age;
    if (c.park || c.core == 3 || aircraft(c.kind)) return c.pos + c.vel * std::min(age, 0.09);
    const double rate = c.z < 0.13 ? turn(c.slot) : 0.0;
    // Half the turn gives the mean direction along the arc: at 2 rad/s and age 0.1 the velocity
    // swings by 0.1 rad while `heading` turns by 0.2. The minus is there because yaw runs opposite
    // to the angle of `rotated`.
    return c.pos + rotated(c.vel, -rate * age / 2.0) * age;
}

double Playback::heading(const sim::Car& c, double age) const {
    if (!active || !std::isfinite(age)) return c.yaw;
    return c.yaw + turn(c.slot) * age;
}

bool Playback::continuous(int slot) const {
    return active && slot >= 0 && size_t(slot) < _continuous.size() && _continuous[size_t(slot)] == 1;
}

}  // namespace art
