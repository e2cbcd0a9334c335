/*
 * Builds a car's pod in one of two forms, picked by the module code given to `setup`: a turret
 * whose head aims and draws a beam, or a tray carrying a left and a right missile. `setup` must
 * come first, since `tick`, `fire` and `magazine` use the nodes it mounts without creating them.
 * After that `track` stores the beam's state, `magazine` stores load, damage and repair, and
 * `fire` restarts the flash clock; `tick` turns these into motion each frame. Damage is a bit
 * mask, 1 for left and 2 for right, and a turret has bit 1 alone. Meshes are built on first use
 * and shared by all pods, so a pod swaps mesh pointers and never edits a mesh.
 */
#include "vehicles/auto_pod.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "mesh/blend.h"
#include "mesh/kit_axes.h"
#include "mesh/motor_form.h"
#include "cars/car.h"
#include "engine/gfx/material.h"
#include "engine/gfx/primitives.h"
#include "sim/kinds.h"
#include "sim/modules.h"
#include "sim/room.h"

namespace art {

using engine::Basis;
using engine::Mesh;
using engine::MeshNode;
using engine::Transform;
using MeshPtr = std::shared_ptr<Mesh>;

namespace {

using axes::PI;

// A disc whose radius goes from `back` at its +z end to `front` at its -z end (the way the
// head and the missiles look).
void fore(Shapes& m, Vec3 p, float back, float front, float depth, Color col, int sides) {
    // A plain disc has its first radius at -z and its last at +z. The half turn about y swaps
    // them, which puts `front` ahead.
    m.disc(p, back, depth, col, sides, axes::ry(PI), front);
}

// The mesh's only surface takes a copy of its material switched to unshaded.
MeshPtr unlit(MeshPtr mesh) {
    // The copy matters: changing the shading on the material itself would also change whatever
    // else holds the same pointer.
    auto material = std::make_shared<engine::Material>(*mesh->material(0));
    material->shading = engine::Shading::Unlit;
    mesh->set_material(0, material);
    return mesh;
}

// `side` is -1 or 1 and mirrors the parts in x. The tray and the separate platform both draw
// through here, in the head's coordinates, so a platform being repaired or thrown off lines up
// with the one in the tray.
void platform_into(Shapes& m, int side) {
    const float x = AutoPod::TRACK * float(side);
    m.box({x, -0.184f, 0}, {0.476f, 0.117f, 0.761f}, AutoPod::NAVY);
    m.box({x, -0.112f, 0}, {0.332f, 0.018f, 0.624f}, AutoPod::MINT);
    m.box({0.596f * float(side), -0.125f, 0}, {0.091f, 0.173f, 0.582f}, AutoPod::INK);
    m.box({0.646f * float(side), -0.139f, 0}, {0.014f, 0.064f, 0.42f}, AutoPod::GOLD);
    m.box({x, -0.184f, 0.389f}, {0.266f, 0.065f, 0.025f}, AutoPod::MINT);
}

void projector_into(Shapes& m) {
    using A = AutoPod;
    m.disc({0, 0, -0.46f}, 0.185f, 0.37f, A::NAVY, 8);
    m.disc({0, 0, -0.355f}, 0.211f, 0.11f, A::COOL, 8);
    m.disc({0, 0, -0.443f}, 0.193f, 0.058f, A::MINT, 8);
    m.disc({0, 0, -0.604f}, 0.2f, 0.245f, A::INK, 8);
    for (float s : {-1.0f, 1.0f}) m.box({0.186f * s, 0, -0.584f}, {0.056f, 0.144f, 0.26f}, A::GOLD);
    m.disc({0, 0, -0.729f}, 0.225f, 0.073f, A::COOL, 8);
    fore(m, {0, 0, -0.824f}, 0.236f, 0.212f, 0.137f, A::INK, 8);
    m.disc({0, 0, -0.894f}, 0.157f, 0.024f, A::MINT, 12);
    m.disc({0, 0, -0.91f}, 0.098f, 0.015f, A::NAVY, 10);
    m.disc({0, 0, -(A::EMITTER - 0.007f)}, 0.064f, 0.014f, A::LIGHT, 10);
}

// `build` is a plain function pointer, so the lambdas passed in can't capture: all that shapes a
// mesh has to be packed into the key. Callers spell out the key type because a lambda converts to
// a function pointer only when that parameter needs no deduction.
template <class Key>
MeshPtr cached(std::map<Key, MeshPtr>& cache, const Key& key, MeshPtr (*build)(const Key&)) {
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    return cache[key] = build(key);
}

}  // namespace

// -- Meshes -----------------------------------------------------------------------------------

MeshPtr AutoPod::_pedestal(bool rocket) {
    static std::map<bool, MeshPtr> cache;
    return cached<bool>(cache, rocket, [](const bool& r) {
        MotorForm m;
        // The leg, from the foot at y = -2.03 up to -0.36, belongs to the turret alone. The four
        // stacked discs below are common to both forms.
        if (!r) {
            const Vec3 foot{-0.122f, -2.03f, 0}, knee{-0.122f, -0.64f, 0}, top{-0.128f, -0.36f, 0};
            m.box(foot, {0.26f, 0.17f, 0.409f}, INK);
            m.beam(foot, knee, 0.215f, 0.292f, NAVY);
            m.beam(knee, top, 0.234f, 0.282f, NAVY);
            m.box(knee, {0.249f, 0.214f, 0.32f}, GOLD);
            m.beam(foot + Vec3{0, 0.11f, 0.151f}, knee + Vec3{0, -0.13f, 0.151f}, 0.076f, 0.032f, GOLD);
            m.pipe(foot + Vec3{0, 0, -0.2f}, knee + Vec3{0, 0, -0.145f}, 0.056f, COOL, 6);
            m.box({0, -0.384f, 0}, {0.65f, 0.12f, 0.366f}, INK);
        }
        const Basis up = axes::upright();
        m.disc({0, -0.38f, 0}, 0.373f, 0.154f, INK, 10, up, 0.31f);
        m.disc({0, -0.304f, 0}, 0.284f, 0.072f, COOL, 10, up);
        m.disc({0, -0.256f, 0}, 0.244f, 0.055f, MINT, 10, up);
        m.disc({0, -0.154f, 0}, 0.176f, 0.208f, NAVY, 10, up, 0.22f);
        return m.finish();
    });
}

// The same barrel as in the waking head, as a mesh of its own for when it grows back during repair
// or breaks off. It keeps the head's coordinates and so needs no offset of its own.
MeshPtr AutoPod::_projector() {
    static MeshPtr mesh = [] {
        Shapes m;
        projector_into(m);
        return m.finish();
    }();
    return mesh;
}

// The sleeping variant is the damaged turret: duller paint, coral lights and a short capped stub
// where the barrel was.
MeshPtr AutoPod::_turret_head(bool sleeping) {
    static std::map<bool, MeshPtr> cache;
    return cached<bool>(cache, sleeping, [](const bool& asleep) {
        const Color paint = asleep ? COOL : GOLD, lights = asleep ? CORAL : MINT;
        MotorForm m;
        const auto bottom = MotorForm::rim(0.332f, -0.202f, -0.184f, 0.338f, 0.084f);
        const auto belt = MotorForm::rim(0.41f, 0.092f, -0.27f, 0.401f, 0.088f);
        const auto top = MotorForm::rim(0.307f, 0.258f, -0.178f, 0.292f, 0.077f);
        m.walls(bottom, belt, NAVY, true);
        m.walls(belt, top, paint, true);
        m.box({0, 0.265f, 0.088f}, {0.36f, 0.026f, 0.306f}, INK);
        for (int k = 0; k < 3; ++k) m.box({0, 0.284f, 0.005f + 0.085f * float(k)}, {0.284f, 0.023f, 0.038f}, COOL);
        for (float s : {-1.0f, 1.0f}) {
            m.box({0.386f * s, -0.016f, 0.022f}, {0.098f, 0.25f, 0.485f}, paint);
            for (int k = 0; k < 2; ++k)
                m.box({0.437f * s, -0.016f, -0.024f + 0.136f * float(k)}, {0.012f, 0.261f, 0.061f}, INK,
                      axes::rx(-0.33f));
            m.box({0.32f * s, 0.016f, 0.358f}, {0.084f, 0.087f, 0.053f}, paint);
        }
        m.box({0, 0.004f, 0.39f}, {0.487f, 0.209f, 0.052f}, INK);
        for (int k = 0; k < 3; ++k)
            m.box({float(k - 1) * 0.127f, 0.005f, 0.42f}, {0.078f, 0.128f, 0.02f}, lights, axes::rz(-0.24f));
        m.disc({0, 0, -0.235f}, 0.238f, 0.127f, INK, 8);
        if (asleep) {
            m.disc({0, 0, -0.302f}, 0.143f, 0.023f, CORAL, 8);
            m.disc({0, 0, -0.32f}, 0.095f, 0.018f, NAVY, 8);
        } else {
            projector_into(m);
        }
        return m.finish();
    });
}

MeshPtr AutoPod::_platform(int bit) {
    static std::map<int, MeshPtr> cache;
    // Any value but 2 is folded to 1 before the lookup, so stray bits share the left platform
    // instead of filling the cache.
    return cached<int>(cache, bit == 2 ? 2 : 1, [](const int& b) {
        Shapes m;
        platform_into(m, b == 2 ? 1 : -1);
        return m.finish();
    });
}

MeshPtr AutoPod::_tray(int damage, int active) {
    static std::map<int, MeshPtr> cache;
    // Damage takes the low two bits and the side under repair the next two. Damage 3 with active 2
    // gives 3 + 8 = 11, which unpacks to 11 & 3 = 3 and 11 >> 2 = 2.
    return cached<int>(cache, (damage & 3) + 4 * (active & 3), [](const int& key) {
        const int damage = key & 3, active = key >> 2;
        Shapes m;
        m.box({0, -0.208f, 0.02f}, {1.133f, 0.118f, 0.582f}, INK);
        m.box({0, -0.157f, 0}, {0.289f, 0.174f, 0.525f}, NAVY);
        for (int bit : {1, 2}) {
            const float side = bit == 1 ? -1.0f : 1.0f, x = TRACK * side;
            // The side under repair is left empty, because `_repair_pose` draws its growing
            // platform as a separate node; drawing it here too would show it twice.
            if (bit == active) continue;
            if (damage & bit) {
                // A broken side gets two crossed coral bars and a strip at each end in place of
                // its platform.
                for (float a : {-0.79f, 0.79f}) m.box({x, -0.136f, 0}, {0.075f, 0.03f, 0.441f}, CORAL, axes::ry(a));
                m.box({x, -0.212f, 0.321f}, {0.307f, 0.084f, 0.026f}, CORAL);
                m.box({x, -0.212f, -0.28f}, {0.307f, 0.084f, 0.026f}, CORAL);
            } else {
                platform_into(m, int(side));
            }
        }
        return m.finish();
    });
}

MeshPtr AutoPod::_marker(bool rocket, int damage, int active) {
    static std::map<int, MeshPtr> cache;
    return cached<int>(cache, (damage & 3) + 4 * (active & 3) + (rocket ? 16 : 0), [](const int& key) {
        // Unlike the tray's key, this one has the rocket flag above `active`, so the second mask
        // is needed. Rocket with damage 1 and active 1 is 1 + 4 + 16 = 21; 21 >> 2 is 5, and only
        // 5 & 3 gives back 1.
        const int damage = key & 3, active = (key >> 2) & 3;
        const bool rocket = key & 16;
        Shapes m;
        for (int bit : {1, 2}) {
            if (!(damage & bit) || (!rocket && bit != 1)) continue;
            // Gold marks the side now being repaired, coral a broken side still waiting.
            const Color col = bit == active ? GOLD : CORAL;
            if (!rocket) {
                m.disc({0, -0.253f, 0}, 0.257f, 0.069f, col, 10, axes::upright());
                continue;
            }
            const float side = bit == 1 ? -1.0f : 1.0f, x = 0.463f * side;
            m.box({0.85f * x, -0.358f, 0}, {0.357f, 0.122f, 0.648f}, INK);
            for (float z : {-0.332f, 0.332f}) m.box({x, -0.352f, z}, {0.205f, 0.105f, 0.043f}, col);
            m.box({0.58f * side, -0.35f, 0}, {0.036f, 0.103f, 0.524f}, col);
        }
        return m.finish();
    });
}

MeshPtr AutoPod::flight_mesh(int kind) {
    static std::map<int, MeshPtr> cache;
    // Kinds without a missile of their own fall back to the pickup's before the lookup, so they
    // share one cached mesh.
    const int key = kind == sim::kinds::MUSCLE || kind == sim::kinds::EXCAVATOR ? kind : sim::kinds::PICKUP;
    return cached<int>(cache, key, [](const int& k) {
        Shapes m;
        if (k == sim::kinds::EXCAVATOR) {
            m.disc({}, 0.291f, 0.58f, NAVY, 12);
            m.oval({0, 0, -0.25f}, {0.29f, 0.29f, 0.21f}, GOLD, 12, 6);
            for (float z : {-0.2f, 0.19f}) m.disc({0, 0, z}, 0.304f, 0.072f, GOLD, 12);
            m.disc({0, 0, 0.31f}, 0.254f, 0.075f, INK, 12);
            m.disc({0, 0, 0.352f}, 0.13f, 0.02f, CORAL, 10);
        } else if (k == sim::kinds::MUSCLE) {
            m.disc({}, 0.176f, 1.01f, NAVY, 10);
            fore(m, {0, 0, -0.64f}, 0.179f, 0.015f, 0.37f, MINT, 10);
            m.disc({0, 0, -0.37f}, 0.188f, 0.09f, LIGHT, 10);
            for (int f = 0; f < 4; ++f) {
                const Basis turn = axes::rz(float(f) * PI / 2);
                m.box(turn * Vec3{0, 0.193f, 0.41f}, {0.056f, 0.23f, 0.3f}, MINT, turn * axes::rx(0.48f));
            }
            m.disc({0, 0, 0.57f}, 0.194f, 0.21f, INK, 10);
            m.disc({0, 0, 0.68f}, 0.146f, 0.02f, GOLD, 10);
        } else {
            m.disc({0, 0, -0.031f}, 0.249f, 0.778f, LIGHT, 10);
            m.disc({0, 0, -0.36f}, 0.263f, 0.132f, INK, 10);
            m.disc({0, 0, -0.39f}, 0.265f, 0.065f, GOLD, 10);
            fore(m, {0, 0, -0.557f}, 0.262f, 0.172f, 0.273f, CORAL, 10);
            fore(m, {0, 0, -0.748f}, 0.173f, 0.064f, 0.112f, CORAL, 10);
            m.oval({0, 0, -0.793f}, {0.075f, 0.075f, 0.032f}, CORAL, 8, 4);
            m.disc({0, 0, 0.267f}, 0.259f, 0.187f, CORAL, 10);
            m.disc({0, 0, 0.373f}, 0.253f, 0.135f, NAVY, 10, {}, 0.19f);
            m.disc({0, 0, 0.5f}, 0.179f, 0.205f, INK, 10, {}, 0.238f);
            m.disc({0, 0, 0.59f}, 0.24f, 0.082f, GOLD, 10);
            m.disc({0, 0, 0.636f}, 0.186f, 0.027f, INK, 10);
            m.disc({0, 0, 0.655f}, 0.137f, 0.023f, MINT, 10);
            m.disc({0, 0, 0.67f}, 0.081f, 0.017f, LIGHT, 10);
            struct Fin {
                float angle, out, height, depth, tilt;
            };
            // One tall fin stands upright and two low ones lean out about 83 degrees to either
            // side. Each gold cap sits along the fin's own tilted axis: for the tall fin at 0.29 /
            // 2 + 0.014 = 0.159 from its centre, so it overlaps the tip slightly.
            for (const Fin& f : {Fin{0, 0.323f, 0.29f, 0.342f, 0.62f}, Fin{0.46f * PI, 0.185f, 0.134f, 0.28f, 0.26f},
                                 Fin{-0.46f * PI, 0.185f, 0.134f, 0.28f, 0.26f}}) {
                const Basis turn = axes::rz(f.angle) * axes::rx(f.tilt);
                const Vec3 centre = axes::rz(f.angle) * Vec3{0, f.out, 0.402f};
                m.box(centre, {0.094f, f.height, f.depth}, CORAL, turn);
                m.box(centre + turn * Vec3{0, f.height / 2 + 0.014f, 0}, {0.102f, 0.034f, f.depth}, GOLD, turn);
            }
            for (float s : {-1.0f, 1.0f}) {
                m.oval({0.233f * s, 0.043f, -0.092f}, {0.038f, 0.142f, 0.142f}, INK, 9, 5);
                m.oval({0.262f * s, 0.082f, -0.137f}, {0.024f, 0.068f, 0.068f}, LIGHT, 7, 4);
            }
        }
        return m.finish();
    });
}

MeshPtr AutoPod::_glimmer() {
    static MeshPtr mesh = [] {
        Shapes m;
        m.oval({}, {0.081f, 0.081f, 0.107f}, LIGHT, 7, 4);
        for (int k = 0; k < 6; ++k) {
            const float a = float(k) * PI / 3;
            const Vec3 d{std::cos(a), std::sin(a), 0};
            // Looking along -d turns the disc's +z end outward, so the last radius, 0.003, makes
            // the sharp outer tip of each spike.
            m.disc(d * 0.141f, 0.046f, 0.202f, k % 2 ? MINT : GOLD, 4, axes::looking(-d), 0.003f);
        }
        return unlit(m.finish());
    }();
    return mesh;
}

// -- Pod --------------------------------------------------------------------------------------

void AutoPod::setup(int kind, int index, int code) {
    seat = index;
    _rocket = code == sim::modules::ROCKET;
    const auto at = sim::modules::mount(kind);
    transform.origin = {float(at.x), float(at.y), float(at.z)};
    _nose = kind == sim::kinds::EXCAVATOR ? 0.46f : NOSE;
    name = _rocket ? "Comet" : "Bumble";
    _plinth = Shapes::mount(*this, _pedestal(_rocket), "Plinth", LOD);
    _head = Shapes::mount(*this, _rocket ? _tray(0, 0) : _turret_head(false), "Swivel", LOD);
    if (_rocket) {
        _pair[0] = Shapes::mount(*_head, flight_mesh(kind), "Left", LOD);
        _pair[1] = Shapes::mount(*_head, flight_mesh(kind), "Right", LOD);
        _pair[0]->transform.origin = {-TRACK, 0, 0};
        _pair[1]->transform.origin = {TRACK, 0, 0};
        // Sizes the missiles for a full rack. The spark doesn't exist yet at this point, which is
        // why `magazine` tests `_spark` before using it.
        magazine(1.0f, false);
    }
    // The spark hangs from the head, so it follows the aim. Even while hidden its position serves
    // as the muzzle point for the beam and for `flash_point`.
    _spark = Shapes::mount(*_head, _glimmer(), "Pulse", LOD);
    _spark->transform.origin = _rocket ? Vec3{-TRACK, 0, -_nose} : Vec3{0, 0, -EMITTER};
    _spark->visible = false;
    tick(0, true);
}

// Only stores the turret's beam state; `tick` does the aiming and drawing. `offset` brings the
// beam's end into the world coordinates that `tick` measures in. With no end, `_tip` is empty and
// the head follows the bare heading.
void AutoPod::track(const sim::Car& c, Vec3 offset) {
    if (_rocket) return;
    // A decoded record of a turret car always carries its beam heading.
    _tracked = !c.park;
    _angle = float(c.beam_yaw);
    if (c.beam_end)
        _tip = Vec3{float(c.beam_end->x), float(c.beam_end->y), float(c.beam_end->z)} + offset;
    else
        _tip.reset();
    _contact = c.beam_touch;
    // `tick` doesn't hide the beam in these two cases, so without this line the last one drawn
    // would stay hanging in the air.
    if (_beam && (!_tip || !_tracked)) _beam->visible = false;
}

// Rotation and size are kept apart and joined here. `_turn` has to stay a pure rotation because
// `tick` interpolates it with slerp, so change the fields and then call this rather than writing
// the basis directly.
void AutoPod::_pose_head() {
    if (_head) _head->transform.basis = _turn.scaled({_size, _size, _size});
}

// `rack` is how far the missiles are loaded, 0 to 1, and `single` hides the left one. `active`
// names the damaged side under repair and `repair` its progress, 0 to 1.
void AutoPod::magazine(float rack, bool single, int damage, int active, float repair) {
    // A turret keeps bit 1 alone: damage 3 becomes 1, and damage 2 becomes 0.
    damage &= _rocket ? 3 : 1;
    // Repair counts only on a side that is damaged, so damage 1 with active 2 drops to no repair
    // at all.
    if (!((active == 1 || active == 2) && (damage & active))) active = 0;
    // A progress that is not a number counts as none.
    if (!std::isfinite(repair)) repair = 0.0f;
    // This has to precede the comparison below. NaN is unequal even to itself and would defeat the
    // early return on every call. Infinity also counts as an empty rack, not a full one.
    if (!std::isfinite(rack)) rack = 0.0f;
    repair = active ? std::clamp(repair, 0.0f, 1.0f) : 0.0f;
    if (damage == _damage && active == _active && repair == _repair && (!_rocket || (rack == _rack && single == _single)))
        return;
    // Remembered now, because `_damage` is overwritten before the later steps are done.
    const bool damage_changed = damage != _damage;
    if (damage_changed || active != _active) {
        if (damage) {
            if (!_fault) _fault = Shapes::mount(*this, nullptr, "Fault", LOD);
            _fault->mesh = _marker(_rocket, damage, active);
            _fault->visible = true;
        } else if (_fault) {
            _fault->visible = false;
        }
        if (_rocket) _head->mesh = _tray(damage, active);
    }
    if (damage_changed) {
        if (!_rocket) {
            _head->mesh = _turret_head(damage != 0);
            // A turret that breaks or is mended starts again from a straight, full-size head.
            // `_repair_pose` below then adds the droop if it is damaged.
            _turn = Basis{};
            _size = 1.0f;
            _head->transform.origin = {};
            _pose_head();
        }
        _damage = damage;
        const float x = _spark ? _spark->transform.origin.x : 0.0f;
        if (_spark && (blocked() || (_rocket && ((x < 0 && (damage & 1)) || (x >= 0 && (damage & 2)))))) {
            _spark->visible = false;
            // 2 seconds lies past the flash (0.093), the recoil (0.23) and the wait before idling
            // (0.46), so no half-finished shot resumes on a later tick.
            _age = 2.0f;
            if (_rocket) _spark->transform.origin.x = damage == 1 ? TRACK : -TRACK;
        }
    }
    _damage = damage;
    _active = active;
    _repair = repair;
    _repair_pose();
    if (!_rocket) return;
    _rack = rack;
    _single = single;
    const float progress = std::clamp(rack, 0.0f, 1.0f);
    // A missile grows from an eighth of its size as the rack fills, and its origin rises to keep
    // it seated. At rack 0.5 the size is 0.5625 and the origin sits 0.11 * 0.4375, or about 0.048,
    // low.
    const float size = 0.125f + 0.875f * progress;
    for (int i = 0; i < 2; ++i) {
        if (!_pair[size_t(i)]) continue;
        MeshNode& m = *_pair[size_t(i)];
        m.visible = !(damage & (i == 0 ? 1 : 2)) && progress > 0 && (i == 1 || !single);
        m.transform.basis = Basis::from_scale({size, size, size});
        m.transform.origin = {i == 0 ? -TRACK : TRACK, -0.11f * (1 - size), 0};
    }
}

void AutoPod::_repair_pose() {
    if (!_rocket && _head) {
        const bool damaged = _damage != 0;
        // At repair 0 the head is 0.72 of its size and tilted; both fade out as repair reaches 1,
        // so there is no jump when the damage clears. The drop holds the point at y = -0.41 still
        // while the head shrinks, before tilt: -0.41 * 0.72 - 0.28 * 0.41 = -0.41.
        const float k = damaged ? 0.72f + 0.28f * _repair : 1.0f;
        _size = k;
        _head->transform.origin = {0, -(1 - k) * 0.41f, 0};
        // Set only while damaged, since a sound head's turn belongs to `tick` and `fire`.
        if (damaged) _turn = cars::Car::euler(-0.41 * (1 - _repair), 0.12 * (1 - _repair), -0.27 * (1 - _repair));
        _pose_head();
    }
    if (!_active || _repair <= 0) {
        if (_returning) _returning->visible = false;
        return;
    }
    if (!_returning) _returning = Shapes::mount(*_head, nullptr, "Returning", LOD);
    _returning->mesh = _rocket ? _platform(_active) : _projector();
    const float progress = 0.08f + 0.92f * _repair;
    const Vec3 anchor = _rocket ? Vec3{_active == 1 ? -TRACK : TRACK, -0.243f, 0} : Vec3{0, 0, -0.275f};
    // Scaling by p and moving by anchor * (1 - p) leaves the anchor point fixed, so the part grows
    // out of its mounting. At repair 0.5, p is 0.54; at repair 1 the transform is the identity and
    // the part fills its final place.
    _returning->transform = {Basis::from_scale({progress, progress, progress}), anchor * (1 - progress)};
    _returning->visible = true;
}

// Starts the flash and recoil that `tick` plays out. `direction` is on the ground plane, its y
// being world z, and `pitch` lifts it. A zero direction still flashes but leaves the aim alone.
void AutoPod::fire(Vec2 direction, float pitch, int track) {
    if (!visible || blocked()) return;
    if (_rocket) {
        // With no track named, the right side is used if only the left is damaged, or if neither
        // is and `single` is off; otherwise the left.
        if (track < 0) track = (_damage == 1 || (_damage == 0 && !_single)) ? 1 : 0;
        if (_damage & (track == 0 ? 1 : 2)) return;
        _spark->transform.origin.x = track == 0 ? -TRACK : TRACK;
    }
    if (direction.x != 0 || direction.y != 0) {
        const Vec3 world{direction.x * std::cos(pitch), std::sin(pitch), direction.y * std::cos(pitch)};
        // The head is a child of the pod, so its turn must be in the pod's axes; the world
        // direction is undone by the pod's own rotation first.
        const Vec3 local = global_transform().basis.inverse() * world;
        if (!local.normalized().is_zero()) _turn = axes::looking(local);
        _pose_head();
    }
    _age = 0;
    const float s = _rocket ? 1.1f : 0.78f;
    _spark->transform.basis = Basis::from_scale({s, s, s});
    _spark->visible = true;
}

void AutoPod::tick(float dt, bool shown) {
    visible = shown;
    _clock += dt;
    if (!shown || blocked()) {
        if (_beam) _beam->visible = false;
        _age = 2.0f;
        // A damaged turret keeps the lowered origin that `_repair_pose` gave it; the other cases
        // drop any leftover recoil.
        if (_rocket || !_damage) _head->transform.origin = {};
        _spark->visible = false;
        return;
    }
    _age += dt;
    if (!_rocket && _tracked) {
        _spark->visible = false;
        const Transform pod = global_transform();
        // Without a beam end the heading gives the direction, with yaw 0 looking along -z.
        Vec3 ray = _tip ? *_tip - _head->global_position() : Vec3{-std::sin(_angle), 0, -std::cos(_angle)};
        ray = (pod.basis.inverse() * ray).normalized();
        if (ray.is_zero()) return;
        const Basis aim = axes::looking(ray);
        // The exponential makes the turn speed independent of the frame rate: at dt = 1/60 it
        // covers about 47% of the angle left. A step of zero takes the aim at once.
        _turn = dt <= 0 ? aim : axes::slerp(_turn, aim, 1 - std::exp(-38 * dt));
        _pose_head();
        if (_tip) {
            if (!_beam) _beam = add<Glow>();
            // Must follow `_pose_head`, because the spark's global position depends on the head's
            // new turn; taken earlier, the beam would start from last frame's muzzle.
            _beam->trace(_spark->global_position(), *_tip, dt, _contact);
        }
        return;
    }
    // The kick rises from 0 to 1 within 0.04 s and is gone by 0.23 s. It pushes the head along its
    // own +z, backwards, as the head looks along -z.
    const float pulse = smoothstep(0, 0.04f, _age) * (1 - smoothstep(0.04f, 0.23f, _age));
    _head->transform.origin = _turn.z.normalized() * (pulse * (_rocket ? 0.118f : 0.063f));
    const float s = _rocket ? 1.1f : 0.78f;
    _spark->visible = _age < 0.093f;
    if (_spark->visible) {
        // The flash shrinks to a fifth over its life, from 1.1 to 0.22 for a rocket, while it
        // spins.
        const float k = s * (1 - 0.8f * _age / 0.093f);
        _spark->transform.basis = axes::rz(11 * _age).scaled({k, k, k});
    }
    // After 0.46 s without a shot the head eases into a slow sway, about 0.53 radians to each side
    // for a turret and 0.14 for a rocket.
    if (_age > 0.46f) {
        const float yaw = std::sin(1.52f * _clock) * (_rocket ? 0.14f : 0.53f);
        const float tilt = (_rocket ? 0.15f : 0.073f) + 0.036f * std::sin(2.85f * _clock);
        const Basis rest = axes::ry(yaw) * axes::rx(tilt);
        _turn = dt <= 0 ? rest : axes::slerp(_turn, rest, 1 - std::exp(-5.8f * dt));
    }
    _pose_head();
}

// Where a shot's flash belongs, in world coordinates. A zero vector means none: the pod is hidden
// or blocked, or the named side is damaged. A `track` other than 0 or 1 falls back to the spark's
// place.
Vec3 AutoPod::flash_point(int track) const {
    if (!is_visible_in_tree() || blocked()) return {};
    if (_rocket && (track == 0 || track == 1)) {
        if (_damage & (track == 0 ? 1 : 2)) return {};
        return _head->global_transform().xform({track == 0 ? -TRACK : TRACK, 0, -_nose});
    }
    return _spark->global_position();
}

// Lists what flies off when `bit` breaks, with world transforms. Ask before `magazine` records
// that damage, because a bit already set gives an empty list. The missile is added only while it
// shows, so an unloaded side sheds just its platform.
std::vector<AutoPod::Piece> AutoPod::detached_parts(int bit) const {
    std::vector<Piece> out;
    if (!visible || (bit != 1 && bit != 2) || (!_rocket && bit != 1) || (_damage & bit)) return out;
    const Transform head = _head->global_transform();
    if (!_rocket) {
        out.push_back({_projector(), head});
        return out;
    }
    out.push_back({_platform(bit), head});
    const MeshNode* missile = _pair[bit == 1 ? 0 : 1];
    if (missile && missile->visible) out.push_back({missile->mesh, missile->global_transform()});
    return out;
}

// -- Beam -------------------------------------------------------------------------------------

namespace {

MeshPtr beam_piece(int kind) {
    // 0 core, 1 edge, 2 point, 3 spark; one mesh and material each for the process.
    static std::map<int, MeshPtr> cache;
    return cached<int>(cache, kind, [](const int& k) {
        // The pieces have unit size, so the scales set in `trace` are their real dimensions.
        MeshPtr mesh = k == 2 ? engine::primitives::sphere(0.5f, 1.0f, 8, 4) : engine::primitives::cube({1, 1, 1});
        auto material = k == 1 ? engine::Material::additive() : engine::Material::unlit();
        static constexpr uint32_t COLOURS[4] = {0xeeffff, 0x03ecec, 0xffed95, 0xffae32};
        material->albedo = Color::hex(COLOURS[k], k == 1 ? float(0xaa) / 255.0f : 1.0f);
        if (k == 1) material->blend = engine::Blend::Additive;
        mesh->set_material(0, material);
        return mesh;
    });
}

}  // namespace

Glow::Glow() : engine::Node("Glow") {
    core = add<MeshNode>("Core", beam_piece(0));
    edge = add<MeshNode>("Edge", beam_piece(1));
    point = add<MeshNode>("Point", beam_piece(2));
    for (auto& s : sparks) s = add<MeshNode>("Spark", beam_piece(3));
    // Hidden also tells `trace` that there is no earlier end point to ease from, so the first beam
    // goes straight to its target.
    visible = false;
}

void Glow::trace(Vec3 source, Vec3 target, float dt, bool touched) {
    // Beams shorter than 0.1 are hidden, which also keeps a near-zero direction away from
    // `looking`.
    if (!parent() || (target - source).length() < 0.1f) {
        visible = false;
        return;
    }
    Vec3 end = target;
    // The end glides only while the beam is already showing, touches nothing and its target moved
    // less than 3 units; otherwise it jumps. On contact it has to sit exactly on the hit point. At
    // dt = 1/60 a glide covers about 55% of the gap.
    if (!touched && visible && (previous - target).length() < 3.0f)
        end = previous + (target - previous) * (1 - std::exp(-48 * dt));
    previous = end;
    // Set only after the test above, which reads `visible` as whether the beam was showing before
    // this call.
    visible = true;
    time += dt;
    const float distance = (end - source).length();
    // Puts the origin at the source with -z along the beam, so the parts below need only a
    // distance along z.
    set_global_transform({axes::looking(end - source, {0, 1, 0}, 0.99f), source});
    const float r = 0.04f + 0.004f * std::sin(57 * time);
    // The cube is centred on its origin, so it is moved half its length: a distance of 10 fills z
    // from 0 to -10. The thickness flickers between 0.036 and 0.044.
    core->transform = {Basis::from_scale({r, r, distance}), {0, 0, -distance / 2}};
    edge->transform = {Basis::from_scale({3.1f * r, 3.1f * r, distance}), {0, 0, -distance / 2}};
    point->visible = touched;
    if (touched) {
        const float s = 0.28f + 0.048f * std::sin(71 * time);
        point->transform = {Basis::from_scale({s, s, s}), {0, 0, -distance}};
    }
    for (int i = 0; i < 6; ++i) {
        MeshNode& spark = *sparks[size_t(i)];
        spark.visible = touched;
        if (!touched) continue;
        const float fi = float(i);
        const float tt = time * (4.4f + 0.22f * fi) + 0.35f * fi;
        // The fractional part makes each spark's flight loop from 0 to 1. Rate and phase differ by
        // index, 4.4 and 0 for the first, 4.84 and 0.7 for the third, so they don't burst in step.
        const float t = tt - std::floor(tt);
        const float a = fi * PI / 3 + 0.47f * std::sin(8 * time + fi);
        // As a spark travels from 0.09 to 0.59 out from the hit point, it shrinks to 0.13 of its
        // size, which hides the jump back to the start.
        const float k = 1 - 0.87f * t;
        spark.transform = {axes::rz(a).scaled(Vec3{0.19f, 0.035f, 0.038f} * k),
                           Vec3{0, 0, -distance} + Vec3{std::cos(a), std::sin(a), 0.6f} * (0.09f + 0.5f * t)};
    }
}

}  // namespace art
