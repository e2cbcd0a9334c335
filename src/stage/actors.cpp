/*
 * Draws a frame's vehicles at a level of detail that fits the load. _vehicles() first measures
 * each slot's squared distance and picks the nearest ground cars for full actors, then a second
 * pass builds, updates, hides or frees those actors and hands the remaining ground cars to
 * _proxy(), which draws one mesh each. _update() eases an actor towards its played-back record and
 * then poses body, damage, crew kit and bucket, firing shots last. The lists cars, _depths,
 * _near_time and _traffic share the slot as index, and _depths carries the first pass's result
 * into the second.
 */
#include "actors.h"

#include <algorithm>
#include <cmath>

#include "stage/contact.h"
#include "vehicles/excavator.h"
#include "vehicles/kit.h"
#include "vehicles/motor.h"
#include "stage/playback.h"
#include "stage/quality.h"
#include "vehicles/traffic.h"
#include "vehicles/wreck_form.h"
#include "vehicles/cars/attachments.h"
#include "vehicles/cars/car.h"
#include "sim/bucket.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/math.h"
#include "valley.h"

namespace {

using engine::Basis;
using engine::Vec3;

constexpr double PI = 3.14159265358979323846;
constexpr int AIRCRAFT = sim::kinds::FIRST_AIRCRAFT;
constexpr int EXCAVATOR = sim::kinds::EXCAVATOR;
constexpr int DESTROYED = 3;
constexpr double EMERGENCY_RADIUS = 22.0;
constexpr int EMERGENCY_COUNT = 2;
constexpr double MINIMAL_RADIUS = 12.0;
constexpr int MINIMAL_COUNT = 1;

double smoothstep(double a, double b, double x) { return sim::math::smoothstep(a, b, x); }
// The share of a gap to close in a step of dt. Two half steps close as much as one whole step, so
// easing does not depend on the frame rate; k = 19 with dt = 0.05 closes about 0.61, and dt = 0
// closes nothing.
double rate(double k, double dt) { return 1.0 - std::exp(-k * dt); }
// The shortest signed turn from a to b.
double turn_to(double a, double b) {
    // fmod keeps the sign of its first argument, hence the correction for negative results. From 3
    // to -3 this gives about 0.28, not -6.
    const double d = std::fmod(b - a + PI, 2.0 * PI);
    return (d < 0 ? d + 2.0 * PI : d) - PI;
}
bool small_plane_kind(int kind) { return sim::kinds::bot_plane(kind); }
Basis about(Vec3 axis, double angle) { return Basis::rotation(axis, float(angle)); }

// Signed distances of a world point outside the camera's left and right planes (positive outside).
std::pair<double, double> side_distances(const engine::Camera& camera, double aspect, Vec3 point) {
    const Vec3 local = camera.global_transform().inverse().xform(point);
    // The camera's fov is a vertical angle in degrees; the aspect widens it to half the horizontal
    // angle. The camera looks along -z, so a point straight ahead is negative for both planes.
    const double half = std::atan(std::tan(double(camera.fov) * PI / 360.0) * aspect);
    const double c = std::cos(half), s = std::sin(half);
    return {-local.x * c + local.z * s, local.x * c + local.z * s};
}

}  // namespace

// Works on a copy, so the live record keeps its place and damage. Kind, levels, crew and loadout
// are carried over, which lets the garage show the same actor as the road.
net::wire::CarView VehicleActors::garage_copy(const net::wire::CarView& c) {
    net::wire::CarView g = c;
    g.pos = {};
    g.yaw = 0.0;
    g.lean = {};
    g.park = true;
    g.z = 0.0;
    make_whole(g);
    g.hit_flash = 0.0;
    g.steer = 0.0;
    g.v = 0.0;
    g.u = 0.0;
    g.boost = 0.0;
    g.vel = {};
    return g;
}

void VehicleActors::make_whole(net::wire::CarView& c) {
    c.mask = 0;
    c.dent_mask = 0;
    c.wear_time = 0.0;
    c.core = 0;
    c.pod_damage = 0;
    c.pod_active = 0;
    c.pod_repair = 0.0;
    c.single = false;
    c.rack = 1.0;
    c.wounds = {};
    c.ejected = 0;
}

// Sets exactly one of motor (fleet kinds) and scene (the others), and _update() branches on which
// one is there. The nodes belong to the stage; the actor just points at them.
std::unique_ptr<Actor> VehicleActors::_vehicle(const sim::Car& c, engine::Node& stage) {
    auto a = std::make_unique<Actor>();
    if (sim::fleet::has(c.kind)) {
        auto* motor = stage.add<art::Motor>("Vehicle");
        motor->assemble(c.kind, c.levels);
        a->car = motor;
        a->motor = motor;
    } else {
        auto* car = stage.add<cars::Car>("Vehicle");
        car->build(c.kind, false);
        a->car = car;
        a->scene = car;
    }
    a->wreck.car = static_cast<cars::Car*>(a->car);
    // An aircraft's kit stays empty: its seats answer nothing.
    if (c.kind < AIRCRAFT) {
        a->kit = a->car->add<art::Kit>();
        a->kit->slot = c.slot;
        a->kit->setup(c.kind, c.levels, c.crew, {c.loadout.begin(), c.loadout.end()});
        a->wreck.kit = a->kit;
    }
    a->kind = c.kind;
    a->crew = c.crew;
    a->loadout = c.loadout;
    a->levels = c.levels;
    a->pos = c.pos;
    a->yaw = c.yaw;
    a->z = c.z;
    // Starts from the current shot counter, so a new actor does not flash for shots fired before
    // it was built.
    a->fired = c.fired;
    a->park = c.park;
    a->velocity = c.vel;
    a->away = c.ejected;
    return a;
}

// The node lives in the stage, so it is removed there before the actor pointing at it is dropped.
// An empty slot is left as it is.
void VehicleActors::_free(int slot, engine::Node& stage) {
    std::unique_ptr<Actor>& a = cars[size_t(slot)];
    if (!a) return;
    if (a->car) {
        a->car->visible = false;
        stage.remove_child(a->car);
    }
    a.reset();
}

double VehicleActors::_vehicles(net::wire::FrameState& state, const LodFrame& f, engine::Node& stage,
                                const art::Playback& playback, Valley* road) {
    const int me = state.id;
    const size_t n = state.cars.size();
    // Without a valid own slot there is no viewpoint car, so nothing is updated.
    if (me < 0 || size_t(me) >= n) return 0.0;
    if (cars.size() < n) cars.resize(n);
    if (_depths.size() < n) _depths.resize(n, -1.0);
    if (_near_time.size() < n) _near_time.resize(n, 0.0);
    if (_traffic.size() < n) _traffic.resize(n, nullptr);
    const net::wire::CarView& p = state.cars[size_t(me)];
    const double dt = f.dt;

    const int level = std::clamp(f.level, 1, 4);
    int max_detail = art::Quality::COUNT[size_t(level - 1)];
    double radius = art::Quality::CARS[size_t(level - 1)];
    if (f.minimal) {
        max_detail = MINIMAL_COUNT;
        radius = MINIMAL_RADIUS;
    } else if (f.emergency) {
        max_detail = EMERGENCY_COUNT;
        radius = EMERGENCY_RADIUS;
    }
    const double far = f.camera ? double(f.camera->far) + 25.0 : 1e9;
    const double far_limit = far * far;
    const engine::Camera* frustum = f.frustum ? f.camera : nullptr;

    _detail.clear();
    // Must get the same inserts and removals as _detail, or distances and slots drift apart.
    std::vector<double> chosen;  // the d2 of each entry of _detail
    double rear_interest = 0.0;
    const double cy = std::cos(p.yaw), sy = std::sin(p.yaw);
    for (size_t i = 0; i < n; ++i) {
        net::wire::CarView& c = state.cars[i];
        _depths[i] = -1.0;
        // The dwell time is taken out and cleared, and written back only if the car qualifies
        // again below; one missed frame restarts the wait.
        const double dwell = _near_time[i];
        _near_time[i] = 0.0;
        // A slot on foot is the figures' (the stage's `_figures_pass`).
        const bool own = int(i) == me;
        if (c.walk || (!own && (f.garage || c.park))) continue;
        if (own) {
            // The own car is drawn in full without entering _detail, so it uses up none of
            // max_detail.
            _depths[i] = 0.0;
            continue;
        }
        const sim::Vec2 offset = c.pos - f.focus;
        const double d2 = offset.length_sq();
        // A NaN distance would pass the comparisons below as false; the slot keeps -1 and is not
        // drawn.
        if (!std::isfinite(d2)) continue;
        if (f.emergency && d2 > far_limit) continue;
        _depths[i] = d2;
        if (!f.walking && c.kind < AIRCRAFT && d2 < 256.0) {
            // The offset, carried forward by the frame's age, is turned into the own car's frame,
            // where positive ry lies behind. Interest is full from 2.8 to 7 m behind and fades out
            // by 14 m, or by 6 m to the side; the strongest car within 16 m sets the result.
            const sim::Vec2 o = offset + (c.vel - p.vel) * f.age;
            const double rx = o.x * cy - o.y * sy, ry = o.x * sy + o.y * cy;
            const double rear = smoothstep(-0.5, 2.8, ry) * (1.0 - smoothstep(7.0, 14.0, ry));
            rear_interest = std::max(rear_interest, rear * (1.0 - smoothstep(2.6, 6.0, std::fabs(rx))));
        }
        const bool detailed = cars[i] && cars[i]->car->visible;
        // A car already shown in detail keeps it a little farther out, so one hovering at the
        // radius does not flip between actor and mesh.
        const double reach = detailed ? radius + HYSTERESIS : radius;
        if (c.kind >= AIRCRAFT || max_detail <= 0 || d2 > reach * reach) continue;
        // Under emergency a car gains detail only at a relative speed of at most 18, and an
        // unbuilt one must also stay eligible for 0.32 s (0.52 when minimal): seven frames at dt
        // 0.05. This avoids building actors for cars that are just passing.
        if (f.emergency && !detailed) {
            if ((c.vel - p.vel).length() > 18.0) continue;
            _near_time[i] = std::min(0.6, dwell + dt);
            if (!cars[i] && _near_time[i] < (f.minimal ? 0.52 : 0.32)) continue;
        }
        if (d2 > 144.0 && f.camera && f.camera->is_behind({float(c.pos.x), 1.0f, float(c.pos.y)})) continue;
        if (d2 > 400.0 && frustum && !c.beam_end) {
            const sim::Vec2 centre = c.pos + c.vel * f.age;
            // The margin grows with distance and step length: a car not yet detailed, 30 m away at
            // dt 0.05, gets 8 + 30 * 0.155 = 12.65 m. A car rejected here keeps its depth and can
            // still be drawn as a mesh.
            const double margin = (detailed ? 12.0 : 8.0) + std::sqrt(d2) * std::min(0.4, 3.1 * dt);
            const auto [left, right] =
                side_distances(*frustum, f.aspect, {float(centre.x), float(c.z + 1.0), float(centre.y)});
            if (left > margin || right > margin) continue;
        }
        // Kept sorted by distance; an equal distance goes after the slot already there.
        size_t at = _detail.size();
        while (at > 0 && chosen[at - 1] > d2) --at;
        // With room for two and squared distances 9 and 25 held, a car at 16 goes in between and
        // 25 falls off the end, while one at 36 is passed over here.
        if (int(at) >= max_detail) continue;
        _detail.insert(_detail.begin() + long(at), int(i));
        chosen.insert(chosen.begin() + long(at), d2);
        if (int(_detail.size()) > max_detail) {
            _detail.pop_back();
            chosen.pop_back();
        }
    }

    // Limits how many other ground actors are built in one frame; those left over show their mesh
    // until a later frame has room.
    int budget = f.lite ? NEW_LITE : NEW_FULL;
    const double shadow_reach = (f.garage || f.minimal) ? 0.0 : f.emergency ? 16.0 : std::min(radius, SHADOW_REACH);
    if (contact) contact->begin(int(n), shadow_reach);
    bool freed_one = false;
    for (size_t i = 0; i < n; ++i) {
        const bool own = int(i) == me;
        net::wire::CarView garage_record;
        if (f.garage && own) garage_record = garage_copy(state.cars[i]);
        net::wire::CarView& c = (f.garage && own) ? garage_record : state.cars[i];
        const double d2 = _depths[i];
        const bool visible_here = d2 >= 0.0;
        std::unique_ptr<Actor>& a = cars[i];
        const bool shown = a && a->car->visible;
        // Under emergency a small plane beyond 14 m becomes a mesh, or beyond 18 m if its actor is
        // showing; the gap stops flicker. The minimal state does this at any distance, and a
        // destroyed plane keeps its actor.
        const bool small_plane = f.emergency && small_plane_kind(c.kind) && c.core != DESTROYED &&
                                 (f.minimal || d2 > (shown ? 324.0 : 196.0));
        const bool detail = visible_here && (own || (c.kind >= AIRCRAFT && !small_plane) ||
                                             std::find(_detail.begin(), _detail.end(), int(i)) != _detail.end());
        // These four fields are fixed when the actor is built, so a change means a rebuild.
        // Freeing first lets the next step build the new one in the same frame.
        if (detail && a && (a->kind != c.kind || a->levels != c.levels || a->crew != c.crew || a->loadout != c.loadout))
            _free(int(i), stage);
        if (detail && !a && (own || budget > 0 || c.kind >= AIRCRAFT)) {
            a = _vehicle(c, stage);
            if (!own) --budget;
        }
        const bool full = detail && a;
        if (full) {
            // A hidden actor was not updated, so it catches up first. Taking over the shot counter
            // keeps it from flashing for shots fired meanwhile.
            if (!a->car->visible) {
                a->fired = c.fired;
                a->pos = c.pos;
                a->yaw = c.yaw;
                a->z = c.z;
            }
            _update(dt, *a, c, own, f.garage && own, f.age, playback, road, state, f.inspect);
            if (c.kind < AIRCRAFT && contact) contact->place(a->pos, a->yaw, a->car->transform.origin.y, d2);
        } else if (a && a->car->visible) {
            a->car->visible = false;
        }
        // Frees at most one unused actor a frame, and only when it is undrawn or beyond 32 m, so
        // the removals are spread out and nearby cars can return without a rebuild.
        if (f.minimal && !freed_one && !own && !full && a && (d2 < 0.0 || d2 > 1024.0)) {
            _free(int(i), stage);
            freed_one = true;
        }
        // A slot shows its actor or its mesh, not both: the mesh is hidden as soon as the actor
        // takes over.
        if (visible_here && !full && (c.kind < AIRCRAFT || small_plane))
            _proxy(int(i), c, f, small_plane, stage, playback, road);
        else if (_traffic[i])
            _traffic[i]->visible = false;
    }
    if (contact) contact->finish();
    return rear_interest;
}

void VehicleActors::_proxy(int slot, net::wire::CarView& c, const LodFrame& f, bool small_plane, engine::Node& stage,
                           const art::Playback& playback, Valley* road) {
    // A reference to the slot's pointer, so the node made here is found again next frame.
    engine::MeshNode*& node = _traffic[size_t(slot)];
    if (!node) node = stage.add<engine::MeshNode>("Traffic");
    node->visible = true;
    // A destroyed car shows its kind's burnt shell, except in the minimal state.
    const std::shared_ptr<engine::Mesh> mesh = (c.core == DESTROYED && !f.minimal && c.kind < AIRCRAFT)
                                                   ? art::wreck_form::model(c.kind).shell
                                                   : art::traffic::mesh(c.kind);
    if (node->mesh != mesh) node->mesh = mesh;
    const double d2 = _depths[size_t(slot)];
    const sim::Vec2 at = playback.point(c, f.age);
    double height = c.z;
    // Small planes skip the road lookup, and so do cars 40 m or more away under emergency; they
    // stand at their recorded height.
    if (!small_plane && !(f.emergency && d2 >= 1600.0) && road) height = std::max(height, road->rise_for(c, false));
    Basis basis = about({0, 1, 0}, playback.heading(c, f.age));
    if (f.minimal && c.core == DESTROYED) basis = basis * Basis::from_scale({1.0f, 0.42f, 0.84f});
    if (f.emergency && c.lean.length_sq() > 0.0) basis = basis * about({1, 0, 0}, c.lean.x) * about({0, 0, 1}, c.lean.y);
    node->transform = engine::Transform{basis, {float(at.x), float(height), float(at.y)}};
    if (!small_plane && contact && d2 < contact->radius2) contact->place(at, playback.heading(c, f.age), height, d2);
}

void VehicleActors::_update(double dt, Actor& a, net::wire::CarView& c, bool own, bool display, double age,
                            const art::Playback& playback, Valley* road, const net::wire::FrameState& state,
                            bool inspect) {
    const sim::Vec2 point = playback.point(c, age);
    double smooth = rate(own ? 32.0 : 19.0, dt);
    // Snapping puts the actor straight on its target. It is needed where the old pose means
    // nothing: a new or hidden actor, a change of parking, or a step of zero length, for which
    // easing would not move it at all.
    bool snap = a.fresh || a.park != c.park || !a.car->visible || dt == 0.0;
    if (display != a.display.value_or(false)) {
        a.display = display;
        snap = true;
        a.lean = {};
        a.attitude = {};
        a.arm = 0.0;
        a.extension = 0.0;
    }
    // A jump of more than about 6.5 m counts as a relocation, unless playback reports the slot's
    // motion as continuous.
    if ((point - a.pos).length_sq() > 42.0 && !playback.continuous(c.slot)) snap = true;
    if (snap) smooth = 1.0;
    a.fresh = false;
    a.park = c.park;

    sim::Vec2 step = (point - a.pos) * smooth;
    if (playback.active && !snap) {
        // Caps the catch-up speed at 17 m/s or 1.5 times the car's own speed: at 20 m/s and dt
        // 0.05 a step is at most 1.5 m.
        const double limit = dt * std::max(17.0, 1.5 * c.vel.length());
        const double len = step.length();
        if (len > limit && len > 0.0) step = step * (limit / len);
    }
    a.pos += step;
    a.yaw += turn_to(a.yaw, playback.heading(c, age)) * smooth;
    a.z += (c.z - a.z) * smooth;
    a.steer += (c.steer - a.steer) * smooth;

    const double rise = (c.kind < AIRCRAFT && !(own && c.park) && road) ? road->rise_for(c, true) : 0.0;
    double height = std::max(rise, a.z);
    Basis basis = about({0, 1, 0}, a.yaw);
    a.attitude += (c.lean - a.attitude) * smooth;
    if (c.kind >= AIRCRAFT && c.core == DESTROYED) a.attitude = {};
    if (a.attitude.length_sq() > 0.00001) {
        basis = basis * about({1, 0, 0}, a.attitude.x) * about({0, 0, 1}, a.attitude.y);
        // Tilting about the origin would push one edge into the ground, so the body is lifted with
        // the tilt: a lean.x of 0.5 alone adds 0.8 * 0.74, about 0.59.
        if (c.kind < AIRCRAFT)
            height = std::max(height, rise + 0.8 * std::min(1.6, 1.48 * std::fabs(a.attitude.x) + 0.71 * std::fabs(a.attitude.y)));
    }
    if (a.scene) {
        sim::Vec2 goal;
        if (c.kind < AIRCRAFT) {
            const auto lost = [&](int bit) { return (c.mask >> bit) & 1; };
            // The body sags towards missing wheels. Losing only front-left gives x 0.085 and y
            // -0.048; losing one wheel on each side of the same axle cancels in x and doubles y.
            goal.x = 0.085 * ((lost(0) + lost(2)) - (lost(1) + lost(3)));
            goal.y = 0.048 * ((lost(2) + lost(3)) - (lost(0) + lost(1)));
        }
        // At dt 0 rate() would return 0, so the snapped value of smooth is used instead.
        a.lean += (goal - a.lean) * (dt == 0.0 ? smooth : rate(12.0, dt));
        basis = basis * about({0, 0, 1}, -a.steer * 0.065 * std::clamp(std::fabs(c.v) / 10.0, 0.0, 1.0) + a.lean.x);
        if (std::fabs(a.lean.y) > 0.0001) basis = basis * about({1, 0, 0}, a.lean.y);
    }
    a.car->transform = engine::Transform{basis, {float(a.pos.x), float(height), float(a.pos.y)}};
    a.car->visible = true;
    if (a.motor) {
        const bool dirt = std::fabs(c.x) > 8.3 && !sim::Map::paved(a.pos);
        a.motor->drive_pose(dt, c.v, a.steer, c.boost > 0.0, c.u, std::max(0.0, c.z - rise), dirt, c.mask, c.hit_part,
                            c.hit_flash, snap);
    } else if (a.scene) {
        a.scene->animate_car(dt, c.v, a.steer, c.boost > 0.0);
    }
    if (wreck) wreck->apply(a.wreck, c, float(rise), snap, c.dent_mask);
    // The corners are done with for this frame (pose, loss, dents): a whole body draws once.
    if (a.motor) a.motor->settle();
    const art::Records actors(state.cars);
    if (a.kit) {
        a.away = c.ejected;
        a.kit->mount_state(c);
        if (display) {
            // In the garage the counters are just followed, so old shots do not go off on display.
            a.fired = c.fired;
            a.side_fired = c.side_fired & 15;
        } else {
            a.kit->secondary(c, a.side_fired, state.shots, actors);
        }
        a.kit->tick(float(dt), c.mask, c.wounds, {float(c.vel.x), float(c.vel.y)}, float(a.yaw), float(std::max(rise, a.z)),
                    float(a.steer), display, a.away, inspect, actors);
    } else if (display) {
        a.side_fired = c.side_fired & 15;
    }
    if (c.kind == EXCAVATOR && a.scene && a.scene->tool) _bucket(*a.scene->tool, a, c, dt, age, snap);
    // Compares the counter with the last one seen, so it must run before a.fired is updated at the
    // end.
    const int seats = c.walk ? 0 : _firing_seats(c, a.fired);
    std::optional<engine::Vec2> hand;
    if (c.hand_event) hand = engine::Vec2{float(c.hand_event->x), float(c.hand_event->y)};
    if (a.kit)
        for (int j = 0; j < 4; ++j)
            if (seats & (1 << j)) a.kit->shot(j, state.shots, actors, false, hand, state.tick < 0);
    a.fired = c.fired;
}

// Returns a bit mask of the seats that fired since last_fired, 0 if the counter has not moved. The
// counter wraps at 256: from 254 to 1 is 3 shots. One shot from a ground vehicle is credited to
// the record's seat; with more, firing_mask decides.
int VehicleActors::_firing_seats(const sim::Car& c, int last_fired) {
    if (c.fired == last_fired) return 0;
    const int moved = ((c.fired - last_fired) % 256 + 256) % 256;
    const bool single = c.kind < AIRCRAFT && !c.walk && moved == 1;
    // A seat outside the four a vehicle has fires the driver's.
    if (single || c.firing_mask == 0) return 1 << (c.seat >= 0 && c.seat < 4 ? c.seat : 0);
    return c.firing_mask & 15;
}

// Eases the excavator's arm towards the pose of the current boom action. Without an active boom,
// or when parked or destroyed, the target is the default pose, while the stored reach, angle and
// goal remain, so the arm folds back along its last direction.
void VehicleActors::_bucket(cars::Attachments& tool, Actor& a, const sim::Car& c, double dt, double age, bool snap) {
    sim::bucket::Pose target{};
    bool sweep = false;
    if (c.boom && !c.park && c.core != DESTROYED) {
        sweep = c.boom->mode == sim::bucket::SWEEP;
        double phase = c.boom->phase;
        // A sweep is carried forward by the frame's age and held at its end, so it keeps moving
        // between records.
        if (sweep) phase = std::min(1.0, phase + age / sim::bucket::DURATION);
        target = sim::bucket::pose(c.boom->mode, phase);
        a.scoop_reach = c.boom->reach;
        a.scoop_angle = c.boom->angle;
        a.scoop_goal = target.goal;
    }
    const double smooth = snap ? 1.0 : rate(sweep ? 30.0 : 18.0, dt);
    a.arm += (target.turn - a.arm) * smooth;
    a.extension += (target.extension - a.extension) * smooth;
    if (a.arm > 0.002) {
        // The turn grows with the arm: half raised towards an angle of 1.2 it stands at 0.6.
        const double angle = a.scoop_angle.value_or(0.0) * a.arm;
        if (snap || !a.scoop_yaw) {
            a.scoop_yaw = angle;
        } else {
            // At most 19 radians a second, or 0.95 in a step of 0.05, taken the short way round.
            const double limit = 19.0 * dt;
            a.scoop_yaw = *a.scoop_yaw + std::clamp(turn_to(*a.scoop_yaw, angle), -limit, limit);
        }
        art::excavator::draw(tool, float(a.arm), float(a.extension), float(*a.scoop_yaw),
                             float(a.scoop_reach.value_or(sim::bucket::STOWED)), float(a.scoop_goal.value_or(1.43)));
    } else {
        tool.reset();
    }
}

// Gives the zero vector when the slot is out of range, has no visible actor or has no kit, as with
// aircraft; callers cannot tell that from a real point at the origin.
Vec3 VehicleActors::_vehicle_flash(int owner, int seat, bool second, int pulse) const {
    if (owner < 0 || size_t(owner) >= cars.size()) return {};
    const Actor* a = cars[size_t(owner)].get();
    if (!a || !a->kit || !a->car->visible) return {};
    return a->kit->flash_point(seat, second ? 1 : 0, pulse);
}
