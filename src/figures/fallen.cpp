/*
 * Shows soldiers who have gone down as bodies that are thrown, tumble, settle and shrink away.
 * Fallen::sync compares who is down now with the previous frame and calls _spawn for newcomers,
 * which takes a body from the pool and works out its push from blasts, vehicles and walls. After
 * start, a body's pose is computed from its age rather than from the previous frame, except that a
 * launched one follows the simulated car. When still, it swaps its limbs for one baked mesh,
 * shared between bodies with the same id.
 */
#include "figures/fallen.h"

#include <algorithm>
#include <cmath>

#include "mesh/shapes.h"
#include "figures/bake.h"
#include "figures/pose.h"
#include "figures/riders.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/section.h"

namespace figures {

using engine::Vec3;

FallenBody::FallenBody() : Walker("FallenBody") {
    Walker::build();
    _forearm[1]->child("Spark")->visible = false;
    // Mounted empty and hidden; _settle gives it the baked mesh.
    _rest = art::Shapes::mount(*this, nullptr, "Still");
    _rest->visible = false;
}

// One resting mesh per id serves the whole process. This holds because the settled limb pose
// depends on _style alone, and _style, suit and hat all follow from _id; a new pose input must be
// added to the key as well.
std::map<int, std::shared_ptr<engine::Mesh>>& FallenBody::_flat() {
    static std::map<int, std::shared_ptr<engine::Mesh>> flat;
    return flat;
}

void FallenBody::start(sim::Vec2 at, double look, sim::Vec2 travel, double impact, int suit, int hat, double elapsed) {
    tracked = -1;
    _height = 0;
    age = elapsed;
    origin = at;
    _travel = travel;
    _look = look;
    _impact = impact;
    suit = std::clamp(suit, 1, 3);
    hat = floor_mod(hat, 4);
    // Ids run from 0 to 11: hat 3 with suit 3 gives 11, whose style is 1 * 0.45 - 1 = -0.55.
    _id = hat + 4 * (suit - 1);
    _style = (_id % 5) * 0.45 - 1.0;
    const double s = hat % 2 == 0 ? 1.0 : -1.0;
    _turn = s * (0.39 + 0.2 * _style + 1.9 * impact);
    _lift = lerp(0.68, 5.26, impact);
    // The positive root of 0.64 + lift * t - gravity * t * t / 2 = FLOOR, the flight that animate
    // plays; the two must change together.
    _duration = (_lift + std::sqrt(_lift * _lift + 2 * GRAVITY * (0.64 - FLOOR))) / GRAVITY;
    // Harder hits add a full turn, which ends in the same orientation as none.
    _spin = impact > 0.47 ? TAU * s : 0.0;
    // A reused body may still be shrunken and resting with its limbs hidden, so all of that is
    // undone here.
    transform.basis = Basis{};
    _resting = false;
    _rest->visible = false;
    _torso->visible = true;
    _helmet->mesh = crew::head(hat, true);
    _helmet->transform = {Basis::from_scale({0.96f, 0.96f, 0.96f}), {0, 0.45f, 0}};
    _torso->transform.origin = {};
    const WalkerParts& p = parts(suit);
    _torso->mesh = p.body;
    for (int i = 0; i < 2; ++i) {
        _thigh[size_t(i)]->mesh = p.leg;
        _shin[size_t(i)]->mesh = p.foot;
        _upper[size_t(i)]->mesh = p.arm;
        _forearm[size_t(i)]->mesh = p.hand;
        _thigh[size_t(i)]->visible = true;
        _thigh[size_t(i)]->transform.origin = {i == 0 ? -0.134f : 0.134f, 0, 0};
    }
}

// Moves a launched body towards the car's simulated place. A dt of 0, as _spawn passes, or a gap
// above 3 snaps it there; otherwise about 39% of the gap closes per frame at 60 frames a second.
void FallenBody::follow(const net::wire::CarView& c, double dt) {
    tracked = c.slot;
    _duration = c.airtime;
    const double k = (dt <= 0 || (origin - c.foot).length() > 3.0) ? 1.0 : 1.0 - std::exp(-30 * dt);
    origin = lerp(origin, c.foot, k);
    _height = lerp(_height, c.z, k);
    // The countdown in out starts from 5, so 5 - out is the time since going down; age is eased
    // towards it to keep the pose from jumping.
    age += ((5.0 - c.out) - age) * (1.0 - std::exp(-10 * std::max(0.0, dt)));
}

void FallenBody::animate(double life) {
    if (_resting) {
        if (age >= life - 0.76) {
            const double k = std::max(0.002, smooth(0, 0.76, life - age));
            // The old scale is stripped before the new one is applied, otherwise the shrinking
            // would compound each frame. The lower bound of 0.002 keeps the basis from collapsing
            // to zero.
            transform.basis = Basis::from_scale(Vec3{1, 1, 1} * float(k)) * orthonormalized(transform.basis);
            transform.origin.y = float(FLOOR * k);
        }
        return;
    }
    const double duration = std::max(1e-3, _duration);
    const double after = age - duration;
    const double u = clampd(age / duration, 0, 1);
    // Time stops at landing, so the flight formula then holds its final height and the bounces are
    // added on top.
    const double t = std::min(age, duration);
    const double suspended = std::sin(PI * u);
    const double hit = std::max(0.0, after);
    double swing = std::exp(-6.8 * hit) * std::sin(21 * hit);
    double height = 0.64 + _lift * t - 0.5 * GRAVITY * t * t;
    // The first bounce leaves with 27% of the landing speed and the second with 29% of that; there
    // is no third. Before landing hit is 0 and adds nothing.
    const double rebound = (duration * GRAVITY - _lift) * 0.27;
    const double second = hit - 2 * rebound / GRAVITY;
    if (second < 0) height += hit * (rebound - 0.5 * GRAVITY * hit);
    else height += std::max(0.0, second * (0.29 * rebound - 0.5 * GRAVITY * second));
    const double slide = clampd(age / (duration + 0.39), 0, 1);
    // Eases out: halfway through the slide, three quarters of the travel is done. It ends 0.39 s
    // after landing.
    const sim::Vec2 ground = origin + _travel * (slide * (2 - slide));
    // While tracked, the simulated height replaces the computed flight.
    if (tracked >= 0) height = _height + lerp(0.64, FLOOR, u);
    const double head = _look + _turn * u * (2 - u);
    double tumble = _spin * u + 1.32 * smooth(0, 1, u) + 0.37 * swing;
    const double tangle = suspended * std::sin(8.2 * u) * (0.28 + 0.57 * _impact);
    // By now the swing has decayed to almost nothing. Exact final values make the pose the same
    // for each body of this id, as the shared mesh requires.
    if (after >= 1.21) {
        swing = 0;
        tumble = 1.32;
    }
    const Basis body = euler(float(tumble), float(head), float(tangle));
    const double st = _style;
    place(*_torso, {}, {float(-0.132 * swing), 0, float(0.32 * tangle)});
    _helmet->transform.basis = euler(float(-0.145 - 0.42 * swing + 0.34 * suspended), float(0.37 * st + 0.33 * tangle),
                                     float(0.16 * st - 0.34 * swing))
                                   .scaled({0.96f, 0.96f, 0.96f});
    for (int i = 0; i < 2; ++i) {
        const double sg = i == 0 ? -1 : 1;
        const double f = suspended * std::sin(10.7 * u + 1.2 * sg);
        const double spread = lerp(0.4, 1.41 + 0.43 * sg * st, smooth(0, 0.6, u));
        const double flap = 0.77 * f + 1.23 * suspended;
        place(*_upper[size_t(i)], {0.263f * float(sg), 0.33f, 0},
              {float(flap + 0.55 * swing), float(0.1 * sg), float(sg * (spread + 0.5 * suspended))});
        turn(*_forearm[size_t(i)], {float(lerp(0.67, -0.58, u) + 0.38 * swing), 0, float(sg * (0.19 + 0.45 * st))});
        turn(*_thigh[size_t(i)], {float(0.35 + 0.72 * f + 0.95 * suspended + 0.5 * swing), 0,
                                  float(sg * (0.12 + 0.31 * u + 0.15 * st))});
        turn(*_shin[size_t(i)], {float(-0.7 - 0.69 * std::fabs(f) - 0.74 * swing), 0, 0});
    }
    // The lowest point of the posed body relative to its origin.
    auto in_body = [&](std::initializer_list<const engine::Node*> chain, Vec3 p) {
        Transform t{};
        for (const engine::Node* n : chain) t = t * n->transform;
        return (body * t.xform(p)).y;
    };
    // Each probe is the centre of a ball at the head, a hand or a foot, so its radius is taken off
    // the height.
    double lowest = in_body({_torso, _helmet}, {0, 0.386f, 0}) - 0.47;
    for (int i = 0; i < 2; ++i) {
        lowest = std::min(lowest, in_body({_torso, _upper[size_t(i)], _forearm[size_t(i)]}, {0, -0.241f, 0}) - 0.112);
        lowest = std::min(lowest, in_body({_thigh[size_t(i)], _shin[size_t(i)]}, {0, -0.324f, -0.049f}) - 0.111);
    }
    // Lifts the body until its lowest probe clears the ground by 0.035: a lowest of -0.5 demands a
    // height of at least 0.535.
    transform = {body, {float(ground.x), float(std::max(height, -lowest + 0.035)), float(ground.y)}};
    if (after >= 1.21) _settle();
}

void FallenBody::_settle() {
    auto& flat = _flat();
    auto& mesh = flat[_id];
    // Baking has to come before the limbs are hidden, since bake skips hidden nodes. Helmet and
    // arms hang under the torso and shins under the thighs, so three parts cover the body.
    if (!mesh) mesh = bake(*this, {_torso, _thigh[0], _thigh[1]});
    _rest->mesh = mesh;
    _rest->visible = true;
    _torso->visible = false;
    _thigh[0]->visible = false;
    _thigh[1]->visible = false;
    _resting = true;
}

// ---- pool --------------------------------------------------------------------------------------

namespace {
// The limit is 13 units, squared.
bool standing(const sim::Site& h, sim::Vec2 p) {
    return h.built && h.kind != "tree" && (h.pos - p).length_sq() <= 169.0;
}
}  // namespace

// Returns the push of the nearest impact within 3.8 that no standing house covers, or zero. A
// covered impact leaves best unchanged, so one farther away can still count.
sim::Vec2 Fallen::blast_push(sim::Vec2 point, const std::vector<sim::Pulse>& impacts,
                             const std::vector<sim::Site>& houses) {
    double best = 3.8 * 3.8;
    sim::Vec2 push;
    for (const sim::Pulse& e : impacts) {
        sim::Vec2 away = point - e.pos;
        // Height counts from 1.82 up: an impact at z 2.82, 2 units away, has a squared distance of
        // 4 + 1.
        const double above = std::max(0.0, e.z - 1.82);
        const double d2 = away.length_sq() + above * above;
        if (!(d2 < best)) continue;
        const sim::Vec2 travel = e.dir;
        // Practically on the impact there is no direction away from it, so its travel direction
        // serves instead.
        if (away.length_sq() < 0.0004) away = travel;
        if (away.length_sq() == 0) continue;
        const sim::Vec2 from = e.pos - travel * 0.012;
        bool covered = false;
        for (const sim::Site& h : houses)
            if (standing(h, point) && sim::section::trace(h, from, point, e.z, 0.0, 0.91) >= 0) {
                covered = true;
                break;
            }
        if (covered) continue;
        best = d2;
        // Full strength up to 0.72 away, falling to 0.48 at the edge.
        push = away * (1.0 / away.length()) * lerp(1.0, 0.48, smooth(0.72, 3.8, std::sqrt(d2)));
    }
    return push;
}

sim::Vec2 Fallen::vehicle_push(sim::Vec2 point, const std::vector<net::wire::CarView>& cars) {
    // A squared distance, so about 3.74 units; the speed test below is squared too and asks for at
    // least 6.
    double nearest = 14.0;
    sim::Vec2 push;
    for (const net::wire::CarView& c : cars) {
        if (c.park || c.walk || c.air || c.z > 1.4) continue;
        const sim::Vec2 offset = point - c.pos;
        if (offset.length_sq() >= nearest || c.vel.length_sq() < 36.0) continue;
        sim::Vec2 direction = c.vel * (1.0 / c.vel.length());
        sim::Vec2 half = (c.kind == sim::kinds::DUMP_TRUCK || c.kind == sim::kinds::EXCAVATOR) ? sim::Vec2{1.42, 2.5} : sim::Vec2{1.23, 2.05};
        if (sim::fleet::has(c.kind)) {
            const auto& spec = sim::fleet::get_car(c.kind);
            half = {spec.width / 2, spec.length / 2};
        }
        const double cy = std::cos(c.yaw), sy = std::sin(c.yaw);
        // Turned by +yaw: forward (-sin, -cos) goes to (0, -1), right (cos, -sin) to (1, 0).
        const sim::Vec2 local{offset.x * cy - offset.y * sy, offset.x * sy + offset.y * cy};
        // The body counts as hit within the car's outline widened by 0.29.
        if (std::fabs(local.x) > half.x + 0.29 || std::fabs(local.y) > half.y + 0.29) continue;
        // A hit near the car's side, beyond 62% of its half width, throws the body partly
        // sideways; a central one goes straight ahead.
        if (std::fabs(local.x) > 0.62 * half.x) {
            const sim::Vec2 right{cy, -sy};
            const sim::Vec2 side = local.x > 0 ? right : -right;
            const sim::Vec2 d = direction + side * 0.88;
            direction = d * (1.0 / d.length());
        }
        nearest = offset.length_sq();
        // A speed of 12 gives a push of 0.5, and 24 or more gives 1.
        push = direction * clampd(c.vel.length() / 24.0, 0.08, 1.0);
    }
    return push;
}

void Fallen::sync(const net::wire::FrameState& state, double dt, sim::Vec2 focus, bool garage, bool lite) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const int limit = lite ? 8 : 16;
    const double radius = lite ? 40.0 : 65.0;
    uint64_t now = 0;
    for (const net::wire::CarView& c : state.cars) {
        if (!c.walk || c.park || !(c.out > 0)) continue;
        // The set of downed slots is a 64-bit mask, and a shift outside 0 to 63 would be
        // undefined.
        if (c.slot < 0 || c.slot >= 64) continue;
        const uint64_t bit = uint64_t(1) << c.slot;
        now |= bit;
        // Spawns on the change to down, not while it lasts. The bit is gone once the slot is up
        // again, so the next fall gets a new body.
        if (!(_down & bit)) _spawn(c, state, limit);
    }
    _down = now;
    visible = !garage;
    for (FallenBody* b : _pool) {
        if (b->age >= LIFE) {
            b->visible = false;
            continue;
        }
        b->age += dt;
        if (b->tracked >= 0) {
            // The slot serves as index here, so cars must be ordered by slot.
            const net::wire::CarView* r = size_t(b->tracked) < state.cars.size() ? &state.cars[size_t(b->tracked)] : nullptr;
            // Once tracking ends, the body carries on from its age alone.
            if (!r || !r->launched || r->out <= 0) b->tracked = -1;
            else b->follow(*r, dt);
        }
        b->visible = (b->origin - focus).length() <= radius && b->age < LIFE;
        // Unseen bodies skip posing but keep ageing, so they show the right moment when they come
        // back into view.
        if (b->visible && !garage) b->animate(LIFE);
    }
}

// Takes an expired body, else adds one up to the limit, else reuses the oldest.
void Fallen::_spawn(const net::wire::CarView& c, const net::wire::FrameState& state, int limit) {
    FallenBody* body = nullptr;
    for (FallenBody* b : _pool)
        if (b->age >= LIFE) {
            body = b;
            break;
        }
    if (!body && int(_pool.size()) < limit) {
        body = add<FallenBody>();
        _pool.push_back(body);
    }
    if (!body) {
        body = _pool.front();
        for (FallenBody* b : _pool)
            if (b->age > body->age) body = b;
    }
    const double elapsed = std::max(0.0, 5.0 - c.out);
    // The player's own body takes its suit from the car's levels; others get one by slot, so slot
    // 4 wears suit 2.
    const int suit = c.slot == state.id ? std::clamp(c.levels[3], 1, 3) : 1 + floor_mod(c.slot, 3);
    const int hat = floor_mod(c.slot, 4);
    if (c.launched) {
        body->start(c.foot, c.look, {}, 1.0, suit, hat, elapsed);
        // Must follow start, which clears the tracking and the height.
        body->follow(c, 0);
        return;
    }
    static const std::vector<sim::Site> none;
    const std::vector<sim::Site>& houses = state.houses ? *state.houses : none;
    sim::Vec2 push;
    // A fall first seen later than 0.2 s gets no push, as this frame's impacts and cars no longer
    // explain it.
    if (elapsed <= 0.2) {
        push = blast_push(c.foot, state.impacts, houses);
        if (push.length_sq() == 0) push = vehicle_push(c.foot, state.cars);
    }
    const double force = clampd(push.length(), 0, 1);
    const sim::Vec2 direction = force > 0 ? push * (1.0 / push.length())
                                          : sim::Vec2{std::sin(c.look), std::cos(c.look)};  // backward from look
    // Without a push the body still drops 0.72 backwards; full force carries it 4 units.
    sim::Vec2 reach = direction * lerp(0.72, 4.0, force);
    for (const sim::Site& h : houses) {
        if (!standing(h, c.foot)) continue;
        if (sim::section::trace(h, c.foot, c.foot + reach, 0.4, 0.32) < 0) continue;
        double lo = 0, hi = 1;
        // Six halvings find the clear part of the reach to within 1/64. lo stays on the clear
        // side, so the body stops short of the wall, and the next house tests the shortened reach.
        for (int k = 0; k < 6; ++k) {
            const double t = (lo + hi) / 2;
            if (sim::section::trace(h, c.foot, c.foot + reach * t, 0.4, 0.32) < 0) lo = t;
            else hi = t;
        }
        reach = reach * lo;
    }
    body->start(c.foot, c.look, reach, force, suit, hat, elapsed);
}

}  // namespace figures
