/*
 * Makes a vehicle look as damaged as the simulation says and plays the short effects that go with
 * it. The new core level, part mask and pod bits are compared with the state already shown; unless
 * snap is set, newly broken pieces go through _throw into debris, and a new wreck also adds a
 * burst. The stored core and mask are updated only after that comparison, which keeps one break
 * from being thrown twice. advance then moves, ages and recycles debris and bursts and refreshes
 * the shadows last. Both live in this node's own space, and their scene nodes return to pools.
 */
#include "vehicles/wreck.h"

#include <algorithm>
#include <cmath>

#include "vehicles/auto_pod.h"
#include "mesh/blend.h"
#include "vehicles/kit.h"
#include "mesh/kit_axes.h"
#include "vehicles/motor.h"
#include "mesh/motor_form.h"
#include "air/air.h"
#include "vehicles/wreck_form.h"
#include "cars/car.h"
#include "engine/gfx/multi_mesh.h"
#include "sim/kinds.h"
#include "sim/room.h"
#include "sim/workshop.h"

namespace art {

using engine::Basis;
using engine::MeshNode;
using engine::MultiMesh;
using engine::Transform;
using MeshPtr = std::shared_ptr<engine::Mesh>;

namespace {

// Lengths of the basis axes, so the result is never negative and a mirrored axis loses its sign.
Vec3 abs_scale(const Basis& b) { return {b.x.length(), b.y.length(), b.z.length()}; }

Transform body_pose(const cars::Car& car) { return car._body ? car._body->transform : Transform{}; }

// Phase 1 is 1.6 % wider, 7.8 % lower and 3.6 % shorter, phase 2 twice that; a wreck's hidden
// body is back at scale 1.
void squash(engine::Node& body, int phase) {
    const float amount = phase < 3 ? float(phase) : 0.0f;
    Basis& b = body.transform.basis;
    // Orthonormalising first removes the scale left by the previous call. Without it the squash
    // would multiply every frame; the price is that any other scale on the body is lost too.
    b = axes::orthonormal(b).scaled({1 + 0.016f * amount, 1 - 0.078f * amount, 1 - 0.036f * amount});
}

}  // namespace

// Pose of a node relative to this one. Debris nodes are children of this node, so a thrown piece
// starts exactly where it was seen on the vehicle.
Transform Wreck::_local(const engine::Node& n) const { return global_transform().inverse() * n.global_transform(); }

MeshPtr Wreck::_hulk() {
    // Built on the first call and then shared by every downed aircraft, so the mesh must not be
    // changed through one of them.
    static MeshPtr mesh = [] {
        using namespace wreck_form;
        MotorForm m;
        m.box({0.04f, 0.31f, 0.05f}, {0.87f, 0.64f, 1.9f}, SOOT, axes::rx(-0.12f));
        m.box({-0.14f, 0.28f, -0.45f}, {1.42f, 0.24f, 0.97f}, RUST, axes::rz(0.2f));
        m.box({0.21f, 0.56f, 0.14f}, {0.74f, 0.42f, 0.67f}, IRON, axes::rx(0.29f));
        m.box({0.06f, 0.68f, 0.77f}, {0.17f, 0.69f, 0.36f}, STEEL, axes::rz(-0.44f));
        m.box({-0.47f, 0.38f, -0.54f}, {0.51f, 0.08f, 0.23f}, HOT, axes::rz(0.21f));
        return m.finish();
    }();
    return mesh;
}

// With snap the state is taken over without thrown pieces or a burst. A given dents value replaces
// the one computed from c.
void Wreck::apply(WreckActor& a, const sim::Car& c, float ground, bool snap, std::optional<int> dents) {
    if (!a.car) return;
    cars::Car& car = *a.car;
    if (sim::kinds::aircraft(c.kind)) {
        _aircraft(a, c, ground, snap);
        return;
    }
    const int phase = std::clamp(c.core, 0, 3), old = a.core;
    const bool crash = phase == 3 && old != 3;
    // Both detach steps come before this call squashes or hides the body and moves the kit, so the
    // pieces' poses are read as they were last shown.
    if (!snap) _detach_pod(a, c, ground, crash);
    if (a.mask != c.mask) _detach(a, c, ground, !snap, crash);
    dents::sync(car, a.dents, dents ? *dents : sim::workshop::dents(c), c.mask);
    // Only a car that was intact and still is may leave early. One just repaired has old != 0 and
    // must run on once, to bring back its body, reset the squash and hide the smoke.
    if (phase == 0 && old == 0) {
        if (a.kit) a.kit->transform = body_pose(car);
        return;
    }
    if (phase != old) {
        // Visibility changes only when the wreck state is entered or left; a step from 1 to 2
        // alters just the squash and the smoke. Leaving phase 3 undoes everything that entering it
        // hid.
        if (phase == 3 || old == 3) {
            const bool wrecked = phase == 3;
            if (car._body) car._body->visible = !wrecked;
            if (car._frame) car._frame->visible = !wrecked;
            if (a.kit && a.kit->_drive) a.kit->_drive->visible = !wrecked;
            if (a.kit && a.kit->_guard) a.kit->_guard->visible = !wrecked;
            if (wrecked) {
                const auto& model = wreck_form::model(c.kind);
                // The buckled shell is mounted once per actor and afterwards only shown or hidden.
                if (!a.bent) a.bent = Shapes::mount(car, model.shell, "Buckled", 0);
                a.bent->visible = true;
                if (!snap) {
                    const Transform place = _local(car);
                    const Basis turn = axes::orthonormal(place.basis);
                    // The simulation's vel.y is the scene's z. Outside compact mode the lid keeps
                    // 68 % of the car's speed, so 10 along x gives 6.8, plus a kick that turns
                    // with the car.
                    const Vec3 launch =
                        compact ? Vec3{-2.9f, 3.83f, 0.77f}
                                : Vec3{0.68f * float(c.vel.x), 7.77f, 0.68f * float(c.vel.y)} + turn * Vec3{-2.87f, 0, 1.24f};
                    _throw(model.lid, place * Transform::at(model.at), nullptr, 8, ground, launch, true);
                    _burst(place.origin, ground);
                }
            } else if (a.bent) {
                a.bent->visible = false;
            }
        }
        if (car._body) squash(*car._body, phase);
        a.core = phase;
    } else if (car._body && phase < 3) {
        // The vehicle's own pose sets the body's basis afresh every frame: keep the squash on it.
        squash(*car._body, phase);
    }
    // While the body shows, the kit copies its pose, squash included. On a wreck the body is
    // hidden, so the kit returns to its parent's origin.
    if (a.kit) a.kit->transform = phase == 3 ? Transform{} : body_pose(car);
    if (phase > 0)
        _smoke(a, c, phase);
    else if (a.smoke)
        a.smoke->visible = false;
}

// Aircraft have no squash steps: core 1 and 2 both mark the model wrecked and give phase 2 smoke,
// while core 3 swaps the model for the shared hulk.
void Wreck::_aircraft(WreckActor& a, const sim::Car& c, float ground, bool snap) {
    cars::Car& car = *a.car;
    const bool down = c.core == 3;
    const bool crash = down && a.core != 3;
    if (a.mask != c.mask) _detach(a, c, ground, !snap, crash);
    if (car.aircraft) {
        car.aircraft->wrecked = c.core != 0;
        car.aircraft->visible = !down;
    }
    if (down && !a.hulk) a.hulk = Shapes::mount(car, _hulk(), "Fuselage", 0);
    if (a.hulk) a.hulk->visible = down;
    if (crash && !snap) {
        const Vec3 at = _local(car).origin;
        // The burst is placed at ground height below the aircraft, not at the height of its own
        // origin.
        _burst({at.x, ground, at.z}, ground);
    }
    if (c.core != 0)
        _smoke(a, c, down ? 3 : 2);
    else if (a.smoke)
        a.smoke->visible = false;
    a.core = std::clamp(c.core, 0, 3);
}

// Mask bits 0 to 3 stand for the wheels and bits 4 to 7 for the parts list. Mask 33 therefore
// breaks wheels[0] and parts[1]; a cleared bit shows its piece again.
void Wreck::_detach(WreckActor& a, const sim::Car& c, float ground, bool spawn, bool crash) {
    cars::Car& car = *a.car;
    const Vec3 carry = Vec3{float(c.vel.x), 0, float(c.vel.y)} * 0.71f;
    const Basis turn = axes::orthonormal(_local(car).basis);
    for (int j = 0; j < 8; ++j) {
        const auto& list = j < 4 ? car.wheels : car.parts;
        const size_t at = size_t(j < 4 ? j : j - 4);
        MeshNode* piece = at < list.size() ? list[at] : nullptr;
        if (!piece) continue;
        const bool broken = (c.mask >> j) & 1;
        // A piece broken earlier is already hidden, so when another bit changes it is not thrown a
        // second time.
        if (spawn && broken && piece->visible) {
            // side is the x direction and end the z direction of the corner: j = 5 gives side +1
            // and end -1, so the piece flies off to the right and towards -z.
            const float side = j % 2 == 0 ? -1.0f : 1.0f;
            const float end = j % 4 < 2 ? -1.0f : 1.0f;
            const bool wheel = j < 4;
            Vec3 v;
            if (compact) {
                v = {end * (wheel ? 3.31f : 2.62f) + 0.51f * side, 2.63f + 0.65f * float(j % 3), -1.22f * side};
                if (crash) v.x *= 1.3f;
            } else {
                v = turn * Vec3{side * (wheel ? 5.65f : 4.35f), 4.15f + 1.27f * float(j % 3),
                                end * (2.03f + 0.26f * float(j))} +
                    carry;
                if (crash) v += turn * Vec3{1.4f * side, 1.05f, 1.7f * end};
            }
            MeshPtr hubcap;
            if (wheel && a.kit && at < a.kit->_caps.size() && a.kit->_caps[at]) hubcap = a.kit->_caps[at]->mesh;
            _throw(piece->mesh, _local(*piece), piece->material_override, j, ground, v, crash, hubcap);
        }
        piece->visible = !broken;
    }
    a.mask = c.mask;
}

void Wreck::_detach_pod(WreckActor& a, const sim::Car& c, float ground, bool crash) {
    AutoPod* pod = a.kit ? a.kit->_pod : nullptr;
    if (!pod) return;
    // Keeps only bits the pod does not yet record, and bit 2 only with a rocket. Damage 3 against
    // a recorded 1 leaves 2, the +x side. The pod's record is only read here, so a bit stays fresh
    // until that record catches up.
    const int fresh = c.pod_damage & ~pod->_damage & (pod->_rocket ? 3 : 1);
    if (!fresh) return;
    const Vec3 carry = Vec3{float(c.vel.x), 0, float(c.vel.y)} * 0.71f;
    const Basis turn = axes::orthonormal(_local(*a.car).basis);
    const Transform to_here = global_transform().inverse();
    for (int bit : {1, 2}) {
        if (!(fresh & bit)) continue;
        const float side = bit == 2 ? 1.0f : -1.0f;
        const Vec3 v = compact ? Vec3{2.2f * side, 3.4f, -0.72f * side} : turn * Vec3{3.2f * side, 3.8f, 1.6f} + carry;
        const auto pieces = pod->detached_parts(bit);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Transform pose = to_here * pieces[i].second;
            Vec3 kick = v;
            // Pieces after the first get extra lift and a push along their own -z, so they
            // separate from it in flight.
            if (i > 0) kick += Vec3{0, 0.65f, 0} + (-pose.basis.z).normalized() * 1.35f;
            // The index starts at 9, clear of the wheels, parts and lid that use 0 to 8. Its
            // parity sets the spin direction: bit 1 gives odd numbers, bit 2 even ones.
            _throw(pieces[i].first, pose, nullptr, 9 + (bit == 2 ? 1 : 0) + 2 * int(i), ground, kick, crash);
        }
    }
}

void Wreck::_throw(MeshPtr part, const Transform& pose, std::shared_ptr<engine::Material> material, int index,
                   float ground, Vec3 velocity, bool crash, MeshPtr hubcap) {
    // New pieces are appended, so entry 0 is the oldest. Its node goes to the spares and can be
    // reused at once below.
    if (int(debris.size()) >= _limit()) _release(0);
    MeshNode* node = nullptr;
    if (!_spares.empty()) {
        node = _spares.back();
        _spares.pop_back();
    } else {
        node = add<MeshNode>("Piece");
    }
    node->mesh = part;
    node->material_override = std::move(material);
    node->transform = pose;
    node->visible = true;
    engine::Aabb box = part ? part->aabb() : engine::Aabb{};
    if (hubcap) {
        // A recycled node may still own a cap child from an earlier wheel, so look for it before
        // adding one.
        auto* cap = static_cast<MeshNode*>(node->child("Hubcap"));
        if (!cap) cap = node->add<MeshNode>("Hubcap");
        cap->transform = {};
        cap->mesh = hubcap;
        cap->visible = true;
        box.expand(hubcap->aabb());
    }
    // A missing or empty mesh becomes a point at the origin, which gives the centre and size below
    // usable values.
    if (box.empty) box.expand(Vec3{});
    Debris f;
    f.mesh = node;
    f.v = velocity;
    f.ground = ground;
    f.pivot = box.center();
    // Scale is kept apart from rotation because _fragment works on an orthonormal basis and puts
    // the stretch back at the end.
    f.stretch = abs_scale(pose.basis);
    const float side = index % 2 == 0 ? -1.0f : 1.0f;
    f.spin = {3.41f + 1.36f * float(index % 4), 3.21f * side, (3.92f + 0.84f * float(index)) * side};
    if (index < 4) f.spin = {-10.0f + float(index), 2.7f * side, 4.3f * side};
    if (index == 8) f.spin = {6.6f, 2.4f, -3.3f};
    if (crash) f.spin *= 1.24f;
    f.center = pose.xform(f.pivot);
    f.half = box.size().mul(f.stretch) * 0.5f;
    f.ground_band = 2 + f.half.length();
    f.wheel = index < 4;
    f.life = compact ? (crash ? 1.46f : 0.95f) : (crash ? 2.31f : 1.72f);
    debris.push_back(f);
}

// Height of the centre above the ground when the piece just touches it. A wheel is a cylinder
// around its x axis: with half sizes 0.1, 0.35, 0.35 it gives 0.35 at any roll angle, where the
// box formula would give 0.49 at 45 degrees and make it hop.
float Wreck::_support(const Basis& R, Vec3 half, bool wheel) {
    const Vec3 d{std::fabs(R.x.y), std::fabs(R.y.y), std::fabs(R.z.y)};
    if (wheel) return half.x * d.x + std::sqrt(half.y * d.y * half.y * d.y + half.z * d.z * half.z * d.z);
    return half.dot(d);
}

void Wreck::_fragment(Debris& f, float dt) {
    // The piece shrinks during its last 0.42 s. The floor matters because the rotation is read
    // back from the node's basis next frame, and a zero scale would destroy it.
    const float shrink = std::max(0.001f, smoothstep(0, 0.42f, f.life));
    Basis R = axes::orthonormal(f.mesh->transform.basis);
    // Steps last at most 1/60 s: a dt of 0.04 becomes three steps of 0.0133.
    const int n = std::max(1, int(std::ceil(60 * dt)));
    const float h = dt / float(n);
    // Without ground_at the piece keeps the ground height it was thrown with. The lookup uses the
    // position ahead, where the piece is about to arrive.
    if (ground_at && f.center.y + std::min(0.0f, f.v.y * dt) <= f.ground_band) {
        const Vec3 ahead = f.center + f.v * dt;
        f.ground = ground_at({ahead.x, ahead.z});
    }
    for (int step = 0; step < n; ++step) {
        // 8.5 is half the gravity of 17 used below, so the fall does not depend on the step
        // length. Position must be advanced before the velocity changes.
        f.center += f.v * h - Vec3{0, 8.5f * h * h, 0};
        f.v.y -= 17 * h;
        if (f.spin.length_sq() > 0.001f) R = axes::orthonormal(Basis::rotation(f.spin, f.spin.length() * h) * R);
        const float low = f.ground + _support(R, f.half, f.wheel) * shrink;
        if (f.center.y < low) {
            f.center.y = low;
            if (f.v.y < 0) {
                // An impact faster than 1.7 bounces: at 4 a wheel leaves with 2.2 and other pieces
                // with 1.48. Slower ones get exactly zero, which the test below relies on.
                f.v.y = f.v.y < -1.7f ? -(f.wheel ? 0.55f : 0.37f) * f.v.y : 0.0f;
                // The exponent makes this a loss per 1/60 s, whatever the step length.
                const float slide = std::pow(0.86f, 60 * h);
                f.v.x *= slide;
                f.v.z *= slide;
                f.spin *= std::pow(f.wheel ? 0.81f : 0.64f, 60 * h);
                if (f.v.y == 0) {
                    // Tip over onto the flattest side.
                    const Vec3 axes_of[3] = {R.x, R.y, R.z};
                    int k = 0;
                    // Picks the axis with the smallest half size, a later axis winning ties: 0.4,
                    // 0.1, 0.9 selects y. That axis is turned to the nearer vertical direction, at
                    // most a quarter turn.
                    if (f.half.y <= f.half.x) k = 1;
                    if (f.half.z <= (k == 1 ? f.half.y : f.half.x)) k = 2;
                    const Vec3 axis = axes_of[k];
                    const Vec3 want = axis.y >= 0 ? Vec3{0, 1, 0} : Vec3{0, -1, 0};
                    const Vec3 pivot = axis.cross(want);
                    // An axis that is already vertical gives a zero cross product and no axis to
                    // turn about.
                    if (pivot.length_sq() > 0.00001f) {
                        const float angle = std::acos(std::clamp(axis.normalized().dot(want), -1.0f, 1.0f));
                        // Limited to 4.3 radians per second and to the remaining angle, so the
                        // piece cannot swing past flat.
                        R = axes::orthonormal(Basis::rotation(pivot, std::min(4.3f * h, angle)) * R);
                    }
                    f.center.y = f.ground + _support(R, f.half, f.wheel) * shrink;
                }
            }
        }
        if (compact) {
            if (std::fabs(f.center.z) > 2.02f) {
                f.v.z *= -0.39f;
                f.center.z = std::clamp(f.center.z, -2.02f, 2.02f);
            }
            if (f.center.x > 6.84f) {
                f.v.x *= -0.6f;
                f.center.x = 6.84f;
            }
        }
    }
    const Basis basis = R.scaled(f.stretch * shrink);
    // Places the box centre on f.center, so the piece tumbles about its middle even when its mesh
    // origin lies elsewhere.
    f.mesh->transform = {basis, f.center - basis * f.pivot};
}

void Wreck::_release(size_t j) {
    if (j >= debris.size()) return;
    MeshNode* node = debris[j].mesh;
    node->visible = false;
    node->mesh = nullptr;
    node->material_override = nullptr;
    if (auto* cap = static_cast<MeshNode*>(node->child("Hubcap"))) {
        cap->mesh = nullptr;
        cap->visible = false;
    }
    _spares.push_back(node);
    // Erasing shifts later entries and invalidates references into debris, so callers must not
    // touch their entry afterwards.
    debris.erase(debris.begin() + std::ptrdiff_t(j));
}

void Wreck::_retire(size_t j) {
    if (j >= bursts.size()) return;
    bursts[j].ball->visible = false;
    bursts[j].halo->visible = false;
    _standby.push_back(bursts[j]);
    bursts.erase(bursts.begin() + std::ptrdiff_t(j));
}

void Wreck::advance(float dt, bool garage, bool simple) {
    _clock += dt;
    lite = simple;
    const int limit = _limit(), cap = _cap();
    // Runs backwards so that removing an entry does not move those still to be visited.
    for (int j = int(debris.size()) - 1; j >= 0; --j) {
        if (size_t(j) >= debris.size()) continue;
        Debris& f = debris[size_t(j)];
        f.life -= dt;
        // Entries beyond the limit go from the old end: with 12 pieces and a limit of 8, indices 3
        // to 0 are released.
        if (garage || f.life <= 0 || j < int(debris.size()) - limit)
            _release(size_t(j));
        else
            _fragment(f, std::min(0.12f, dt));
    }
    for (int j = int(bursts.size()) - 1; j >= 0; --j) {
        if (size_t(j) >= bursts.size()) continue;
        Burst& e = bursts[size_t(j)];
        e.age += dt;
        if (garage || e.age >= 0.46f || j < int(bursts.size()) - cap)
            _retire(size_t(j));
        else
            _pulse(e);
    }
    // Spares count against the same limit as live pieces, so a lowered limit also frees pooled
    // nodes.
    while (!_spares.empty() && int(_spares.size() + debris.size()) > limit) {
        _spares.back()->queue_free();
        _spares.pop_back();
    }
    while (!_standby.empty() && int(_standby.size() + bursts.size()) > cap) {
        _standby.back().ball->queue_free();
        _standby.back().halo->queue_free();
        _standby.pop_back();
    }
    _shadow_batch();
}

void Wreck::_burst(Vec3 at, float ground) {
    if (int(bursts.size()) >= _cap()) _retire(0);
    Burst e;
    if (!_standby.empty()) {
        e = _standby.back();
        _standby.pop_back();
    } else {
        const auto& fx = wreck_form::effects();
        e.ball = Shapes::mount(*this, fx.flash, "Flash", 0);
        e.halo = Shapes::mount(*this, fx.halo, "Shock", 0);
    }
    e.at = at;
    e.age = 0;
    e.ground = ground;
    e.halo->transform.origin = {at.x, ground + 0.093f, at.z};
    bursts.push_back(e);
    // Posed at once, so recycled nodes do not show the end of their last burst.
    _pulse(bursts.back());
}

void Wreck::_pulse(Burst& e) {
    const float t = e.age, k = compact ? 0.8f : 1.0f;
    e.ball->visible = t < 0.31f;
    const float size =
        std::max(0.001f, k * (0.19f + 0.93f * smoothstep(-0.03f, 0.095f, t)) * (1 - smoothstep(0.102f, 0.31f, t)));
    e.ball->transform = {axes::ry(3.4f * t).scaled({size, size, size}), e.at + Vec3{0, 0.79f + 1.67f * t, 0}};
    e.halo->visible = true;
    // 0.46 is also the age at which advance retires the burst; change them together. The ring
    // spreads fast and then slows: at 0.23 s, u is 0.5 and the width 2.80 before compact scaling.
    const float u = 1 - t / 0.46f;
    const float wide = k * (0.53f + 3.03f * (1 - u * u));
    e.halo->transform = {Basis::from_scale({wide, std::max(0.01f, 2 - 4.27f * t), wide}),
                         {e.at.x, e.ground + 0.093f - 0.11f * smoothstep(0.31f, 0.46f, t), e.at.z}};
}

// Puffs hold no state of their own: each is recomputed from _clock, its number and the car's slot.
void Wreck::_smoke(WreckActor& a, const sim::Car& c, int phase) {
    cars::Car& car = *a.car;
    if (!a.smoke) {
        auto batch = std::make_shared<MultiMesh>();
        batch->mesh = wreck_form::effects().plume;
        batch->set_instance_count(8);
        a.smoke = car.add<engine::MultiMeshNode>("Ash", batch);
    }
    a.smoke->visible = true;
    MultiMesh& mm = *a.smoke->multimesh;
    // Phases 1 to 3 give 4, 6 and 8 puffs, or at most 5 in lite mode. The batch holds 8, so a
    // higher count needs a larger batch.
    const int count = std::min(2 * phase + 2, lite ? 5 : 8);
    mm.set_visible_count(count);
    const float scale_y = compact ? 0.78f : 1.0f;
    const auto* motor = dynamic_cast<const Motor*>(&car);
    const float axle = motor ? motor->_axle : 1.29f;
    // Bits 16 and 32 are parts[0] and parts[1]. Losing either moves the smoke from the +z to the
    // -z end, about 1.10 from the centre with the default axle.
    const float nose = (c.mask & (16 | 32)) ? -1.0f : 1.0f;
    const Vec3 origin = phase == 3 ? Vec3{0, 0.66f, 0.05f} : Vec3{0.07f, 0.82f, 0.85f * axle * nose};
    const float cy = std::cos(float(c.yaw)), sy = std::sin(float(c.yaw));
    const float vx = float(c.vel.x), vz = float(c.vel.y);
    // The smoke is a child of the car, so the velocity is turned into the car's frame before the
    // puffs trail against it. The cap of 10 limits that drift to 1.8.
    Vec3 wind{vx * cy - vz * sy, 0, vx * sy + vz * cy};
    if (wind.length() > 10) wind = wind.normalized() * 10;
    const float lift = phase == 1 ? 1.64f : 2.66f;
    for (int j = 0; j < count; ++j) {
        const float cycle = 0.73f * _clock + float(j) / float(count) + 0.232f * float(c.slot);
        const float t = cycle - std::floor(cycle);
        const float w = 3 * t + 2.7f * float(j);
        const Vec3 centre = origin + Vec3{0.195f * std::sin(w) - 0.18f * wind.x * t, lift * t * scale_y,
                                          0.19f * std::cos(w) - 0.18f * wind.z * t};
        // The radius is near zero at both ends of the cycle, which hides the jump when t wraps
        // from 1 to 0.
        const float rise = smoothstep(0, 0.19f, t) * (1 - smoothstep(0.64f, 1, t));
        const float radius = std::max(0.007f, (0.131f + 0.128f * float(phase)) * rise * (0.68f + 0.54f * t));
        mm.set_transform(j, {axes::ry(w).scaled({radius, radius, radius}), centre});
        Color col = phase == 1 ? Color::hex(0x64647a)
                               : mix(Color::hex(0xff571c), Color::hex(0x262135), smoothstep(0.1f, 0.34f, t));
        col = mix(col, Color::hex(0xaca7b1), t * t);
        mm.set_color(j, col);
    }
}

void Wreck::_shadow_batch() {
    if (!_shadows) {
        if (debris.empty()) return;
        auto batch = std::make_shared<MultiMesh>();
        batch->mesh = wreck_form::effects().shade;
        batch->set_instance_count(lite ? SMALL : SHARDS);
        _shadows = add<engine::MultiMeshNode>("Shade", batch);
    }
    MultiMesh& mm = *_shadows->multimesh;
    // A batch created in lite mode may have only SMALL instances, so it grows once more pieces are
    // flying.
    if (int(debris.size()) > mm.instance_count()) mm.set_instance_count(SHARDS);
    int n = 0;
    for (const Debris& f : debris) {
        if (n >= mm.instance_count()) break;
        // Shadows shrink with height, to 0.778 at one unit up and never below 0.18, and also fade
        // out with the piece's own shrinking.
        const float k = smoothstep(0, 0.42f, f.life) * std::clamp(1 - 0.222f * (f.center.y - f.ground), 0.18f, 1.0f);
        const float r = k * std::clamp(0.57f * (f.half.x + f.half.z), 0.29f, 0.82f);
        mm.set_transform(n++, {Basis::from_scale({r, 1, 0.81f * r}), {f.center.x, f.ground + 0.048f, f.center.z}});
    }
    mm.set_visible_count(n);
}

}  // namespace art
