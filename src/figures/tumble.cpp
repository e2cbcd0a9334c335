/*
 * Simulates figures thrown through the air, from the seated pose through flight and bounces to
 * lying still, and recycles them in a small pool. Tumble::launch picks a body and calls start;
 * Tumble::advance then adds to its age and calls animate, which runs fixed steps of _step up to
 * that age and lets _pose derive the joints and the root transform from the simulated time. Once
 * the body sleeps, settle swaps the jointed meshes for one baked mesh shared through _flat. Age
 * must be advanced before animate, since the steps only catch up with it.
 */
#include "figures/tumble.h"

#include <algorithm>
#include <cmath>

#include "vehicles/seat_layout.h"
#include "mesh/shapes.h"
#include "engine/gfx/material.h"
#include "figures/bake.h"
#include "figures/pose.h"
#include "figures/riders.h"
#include "sim/section.h"

namespace figures {

using art::Shapes;
using engine::Color;
using engine::Vec3;

namespace {

// Each offset is in its parent's frame: torso in body, helmet in torso, shell centre in helmet.
// With no rotation the shell centre lies at -0.33 + 0.655 + 0.386 = 0.711.
constexpr Vec3 HIP{0, -0.33f, 0};
constexpr Vec3 NECK{0, 0.655f, 0};
constexpr Vec3 HEAD{0, 0.386f, 0};

struct Limbs {
    std::shared_ptr<engine::Mesh> arm, forearm, thigh, shin;
};

// Builds the four limb meshes once per style. Each has its joint at the origin and hangs down
// along -y, so turning its node bends the joint. The style indexes the colour tables unchecked,
// and the returned reference stays valid because map entries do not move.
const Limbs& limbs(int style) {
    static std::map<int, Limbs> cache;
    auto it = cache.find(style);
    if (it != cache.end()) return it->second;
    const Color c = crew::HULL[size_t(style)], t = crew::TRIM[size_t(style)];
    const Basis up = crew::FLAT();
    Limbs l;
    {
        Shapes m;
        m.oval({0, 0, 0}, {0.121f, 0.121f, 0.121f}, c, 8, 4);
        m.disc({0, -0.139f, 0}, 0.095f, 0.283f, c, 8, up, 0.115f);
        m.disc({0, -0.15f, 0}, 0.111f, 0.055f, t, 8, up);
        l.arm = m.finish();
    }
    {
        Shapes m;
        m.oval({0, 0, 0}, {0.102f, 0.102f, 0.102f}, crew::INK, 8, 4);
        m.disc({0, -0.112f, 0}, 0.091f, 0.23f, c, 8, up);
        m.disc({0, -0.2f, 0}, 0.106f, 0.075f, crew::INK, 8, up);
        // The centre of this oval is repeated in _pose as the hand's point for the floor test, so
        // both must change together.
        m.oval({0, -0.305f, -0.015f}, {0.138f, 0.165f, 0.135f}, crew::WHITE, 8, 5);
        m.oval({0, -0.276f, -0.132f}, {0.076f, 0.076f, 0.076f}, crew::WHITE, 6, 4);
        l.forearm = m.finish();
    }
    {
        Shapes m;
        m.oval({0, 0, 0}, {0.137f, 0.137f, 0.137f}, crew::INK, 8, 4);
        m.disc({0, -0.145f, 0}, 0.104f, 0.31f, crew::INK, 8, up, 0.131f);
        m.disc({0, -0.13f, 0}, 0.131f, 0.135f, c, 8, up);
        l.thigh = m.finish();
    }
    {
        Shapes m;
        m.oval({0, 0, 0}, {0.117f, 0.117f, 0.117f}, crew::INK, 8, 4);
        m.box({0, 0, -0.083f}, {0.173f, 0.135f, 0.087f}, t);
        m.disc({0, -0.157f, 0}, 0.09f, 0.303f, crew::INK, 8, up, 0.107f);
        // _pose treats this boot, its sole and toe as one box centred at (0, -0.32, -0.063). Its
        // half width of 0.1125 is half the sole's 0.225, so a new boot size needs new numbers
        // there.
        m.box({0, -0.312f, -0.063f}, {0.217f, 0.154f, 0.348f}, crew::WHITE);
        m.box({0, -0.397f, -0.063f}, {0.225f, 0.053f, 0.359f}, crew::INK);
        m.box({0, -0.322f, -0.24f}, {0.155f, 0.055f, 0.033f}, c);
        l.shin = m.finish();
    }
    return cache.emplace(style, l).first->second;
}

std::shared_ptr<engine::Mesh> shade() {
    static std::shared_ptr<engine::Mesh> mesh = [] {
        Shapes m;
        m.oval({0, 0, 0}, {0.51f, 0.008f, 1.04f}, Color::hex(0x201338), 12, 3);
        auto out = m.finish();
        auto mat = engine::Material::lit();
        mat->blend = engine::Blend::Alpha;
        mat->albedo = Color{1, 1, 1, 0.28f};
        mat->roughness = 0.54f;
        out->set_material(0, mat);
        return out;
    }();
    return mesh;
}

// Gives how far the style's helmet reaches from the shell centre along d, a unit vector in the
// helmet's frame, with x = |d.x|. The default acts as a ball of radius 0.13 placed 0.5 above the
// centre: upside down, d.y = 1, it reaches 0.63.
double ornament(int style, double x, Vec3 d) {
    switch (style) {
        case 1: return 0.24 * x + 0.53 * d.y + 0.096;
        case 2: return 0.59 * d.y + std::fabs(0.275 * d.x - 0.165 * d.z) + 0.066;
        case 3: return -0.113 * d.x + 0.58 * d.y + 0.08 * d.z + 0.117;
        case 5: return 0.4 * x + 0.538 * d.y + 0.105;
        case 7: return 0.254 * x + 0.394 * d.y + 0.051 * d.z + 0.181;
        default: return 0.5 * d.y + 0.13;
    }
}

}  // namespace

std::map<int, std::shared_ptr<engine::Mesh>>& TumbleBody::_flat() {
    static std::map<int, std::shared_ptr<engine::Mesh>> flat;
    return flat;
}

TumbleBody::TumbleBody() : engine::Node("TumbleBody") {
    // Shadow and Still hang on the body itself, not on the torso, so settle can hide the torso
    // with all its limbs and leave these two showing.
    _shadow = Shapes::mount(*this, shade(), "Shadow");
    _still = Shapes::mount(*this, nullptr, "Still");
    _still->visible = false;
    _torso = Shapes::mount(*this, nullptr, "Suit");
    _torso->transform.origin = HIP;
    _helmet = Shapes::mount(*_torso, nullptr, "Helmet");
    _helmet->transform.origin = NECK;
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the -x side and index 1 the +x side; _pose mirrors its angles by the same
        // sign.
        const float s = i == 0 ? -1.0f : 1.0f;
        _shoulder[size_t(i)] = Shapes::mount(*_torso, nullptr, i == 0 ? "Shoulder0" : "Shoulder1");
        _shoulder[size_t(i)]->transform.origin = {0.244f * s, 0.448f, 0};
        _elbow[size_t(i)] = Shapes::mount(*_shoulder[size_t(i)], nullptr, "Elbow");
        _elbow[size_t(i)]->transform.origin = {0, -0.298f, 0};
        _hip[size_t(i)] = Shapes::mount(*_torso, nullptr, i == 0 ? "Hip0" : "Hip1");
        _hip[size_t(i)]->transform.origin = {0.129f * s, 0, 0};
        _knee[size_t(i)] = Shapes::mount(*_hip[size_t(i)], nullptr, "Knee");
        _knee[size_t(i)]->transform.origin = {0, -0.313f, 0};
    }
}

double TumbleBody::ground_height(sim::Vec2 p) const {
    for (const Pad& pad : _pads) {
        const sim::Vec2 d = p - pad.centre;
        // Turns the offset into the pad's own axes. Along local y the surface climbs from 0.055 at
        // +3.8 to the pad's top at -3.8, so the middle of a pad with top 1.07 is 0.5625 high. The
        // first pad that contains the point decides.
        const double c = std::cos(pad.yaw), s = std::sin(pad.yaw);
        const sim::Vec2 local{d.x * c - d.y * s, d.x * s + d.y * c};
        if (std::fabs(local.x) < 2.13 && std::fabs(local.y) < 3.88)
            return lerp(0.055, pad.top, clampd(0.5 - local.y / 7.6, 0, 1));
    }
    return 0.0;
}

// Resets a new or recycled body completely, then poses it once so that it is in place before the
// first step.
void TumbleBody::start(int kind, int slot, Vec3 origin, Vec3 velocity, double yaw, bool hit,
                       const std::vector<sim::Site>& houses, const std::vector<PadRecord>& pads, bool crash) {
    age = _time = 0;
    _landed = -1;
    _impact = 0;
    _closed = false;
    _sleeping = false;
    _style = crew::style(kind, slot);
    _low = crew::low_roof(kind, slot);
    // Gives five values from -1 to 1 by style: style 4 gives 1 and style 7 gives 0.
    _variation = (_style % 5 - 2) * 0.5;
    const double speed = velocity.length();
    // Picks one of four tumbles from the launch data, with no random source. Kind 2, slot 1, a hit
    // and speed 20 give 2 + 1 + 1 + 3 = 7, hence tumble 3.
    _flip = crash ? floor_mod(kind + slot, 4) : floor_mod(kind + slot + (hit ? 1 : 2) + int(std::floor(speed * 0.15)), 4);
    _rebound = crash ? 0.46 : _flip == 2 ? 0.38 : 0.32;
    // The figure starts at its seat's scale, and _pose blends it to the clamped _scale as it
    // leaves the seat.
    _seated = art::seat_layout::seat(kind, std::clamp(slot, 0, 3)).scale;
    _scale = clampd(_seated, 0.85, 1.0);
    _point = origin;
    _velocity = velocity;
    _side = slot % 2 == 0 ? -1 : 1;
    _start_yaw = yaw;
    // Radians per second of flight. A hit at speed 20 gives 1.4 + 3.8 = 5.2, and the share from
    // speed stops growing at about 23.7.
    _spin = (hit ? 1.4 : 3.8) + std::min(4.5, 0.19 * speed);
    if (crash) _spin += 4.4;
    if (_flip == 1) _spin = -_spin - 1.6;
    _yaw = yaw + _side * (1.12 + 0.43 * _variation + 0.19 * _spin);
    // Only houses and pads within this radius of the launch point are tested later, and it grows
    // with horizontal speed. A flight that leaves the circle meets nothing beyond it.
    const double r = 14 + 1.75 * std::hypot(velocity.x, velocity.z);
    const sim::Vec2 g{origin.x, origin.z};
    _sites.clear();
    // Indices are stored rather than sites, so animate must be given the same list in the same
    // order.
    for (size_t i = 0; i < houses.size(); ++i)
        if (houses[i].kind != "tree" && (houses[i].pos - g).length() <= r) _sites.push_back(int(i));
    _pads.clear();
    if (!sim::Map::path.empty())
        for (const PadRecord& p : pads) {
            const sim::Vec2 c = sim::Map::at(p.d, p.x);
            if ((c - g).length() <= r) _pads.push_back({c, sim::Map::yaw(p.d), p.jump ? 1.07 : 0.068});
        }
    _floor = ground_height(g);
    _still->visible = false;
    _torso->visible = true;
    _torso->mesh = crew::suit(_style);
    _helmet->mesh = crew::head(_style, false, _low);
    const Limbs& l = limbs(_style);
    for (int i = 0; i < 2; ++i) {
        _shoulder[size_t(i)]->mesh = l.arm;
        _elbow[size_t(i)]->mesh = l.forearm;
        _hip[size_t(i)]->mesh = l.thigh;
        _knee[size_t(i)]->mesh = l.shin;
    }
    _pose();
    visible = true;
}

void TumbleBody::_step(const std::vector<sim::Site>& houses) {
    _time += STEP;
    const Vec3 prev = _point;
    // The half G term makes the fall exact for a constant pull, given the velocity before this
    // step's change.
    _point += _velocity * float(STEP) - Vec3{0, float(0.5 * G * STEP * STEP), 0};
    _velocity.y -= float(G * STEP);
    // These factors apply per step, so changing STEP also changes the drag. Ten steps keep about
    // 90 percent of the horizontal speed in the air and 37 percent after landing.
    const float damp = _landed < 0 ? 0.989f : 0.906f;
    _velocity.x *= damp;
    _velocity.z *= damp;
    for (int idx : _sites) {
        if (idx < 0 || size_t(idx) >= houses.size()) continue;
        const sim::Site& h = houses[size_t(idx)];
        const int section = sim::section::trace(h, {prev.x, prev.z}, {_point.x, _point.z}, _point.y, 0.42);
        if (section < 0) continue;
        // Sections pair up by wall direction: 0 and 1 use the house's yaw, 2 and 3 a quarter turn
        // more.
        const double th = h.yaw + (PI / 2) * std::floor(section / 2.0);
        const Vec3 n{float(std::sin(th)), 0, float(std::cos(th))};
        // Removing 1.37 times the normal part turns it round at 37 percent: 10 into the wall
        // becomes 3.7 out of it. The sign of n does not matter, as it enters twice. The move is
        // then redone from prev, so the body does not stay in the wall.
        _velocity -= n * (1.37f * n.dot(_velocity));
        _point = prev + _velocity * float(STEP);
        break;
    }
    _floor = ground_height({_point.x, _point.z});
    if (_point.y <= _floor + FLOOR * _scale && _velocity.y < 0) {
        // Only the first touch sets the landing time and impact; later bounces leave the settling
        // motion on its own clock.
        if (_landed < 0) {
            _landed = _time;
            _impact = clampd(-_velocity.y * 0.095, 0.36, 1.5);
        }
        _point.y = float(_floor + FLOOR * _scale);
        // Falls slower than 1.6 stop dead, which ends the bouncing. A fall at 5 with a rebound of
        // 0.32 goes back up at 1.6.
        _velocity.y = _velocity.y < -1.6f ? float(-_velocity.y * _rebound) : 0.0f;
    }
}

void TumbleBody::animate(double life, const std::vector<sim::Site>& houses) {
    if (!_sleeping) {
        // Steps have a fixed length, so the path is the same at any frame rate. They end 1.14 s
        // after landing even if age has run further.
        while (_time + STEP <= age) {
            if (_landed >= 0 && _time - _landed >= 1.14) break;
            _step(houses);
        }
        _pose();
        if (_landed >= 0 && _time - _landed >= 1.14) {
            _rest_height = transform.origin.y;
            _sleeping = true;
        }
    } else if (age > life - 0.72) {
        // Shrinks the sleeping body away over its last 0.72 s. The basis still holds the previous
        // frame's scale, so it is orthonormalized first or the factors would multiply up; the
        // minimum of 0.001 keeps it from collapsing to zero.
        const double k = std::max(0.001, smooth(0, 0.72, life - age));
        transform.basis = orthonormalized(transform.basis).scaled(Vec3{1, 1, 1} * float(_scale * k));
        transform.origin.y = float(_floor + (_rest_height - _floor) * k);
    }
}

void TumbleBody::_pose() {
    // Flight time freezes at landing, so the airborne pose holds still while the rest pose is
    // blended in over 0.49 s.
    const double fly = _landed < 0 ? _time : _landed;
    const double after = std::max(0.0, _time - fly);
    const double lift = smooth(0, 0.19, fly);
    const double stretch = lerp(_seated, _scale, lift);
    const double rest = smooth(0, 0.49, after);
    const double flight = lift * (1 - rest);
    // A decaying wobble scaled by the impact. It starts at zero, so landing causes no jump, and is
    // gone by 1.12 s, just before animate freezes the pose at 1.14 s.
    const double flop = _impact * (1 - smooth(0.65, 1.12, after)) * std::exp(-4.6 * after) * std::sin(18 * after);
    double pitch = fly * _spin;
    double twist = _side * (2.15 * fly + 0.31 * std::sin(6 * fly));
    double roll = _side * (0.22 + 0.9 * std::sin(5 * fly));
    switch (_flip) {
        case 0: roll += pitch * _side; pitch *= 0.31; break;
        case 1: twist *= 0.31; break;
        case 2: roll += _side * 1.18 * lift; twist += _side * 2.85 * fly; break;
        default: roll += _side * 3.23 * fly; break;
    }
    const Basis in_flight = euler(float(pitch), float(_start_yaw + twist), float(roll));
    const Basis at_rest = euler(float(1.245 + 0.31 * flop), float(_yaw), 0);
    const Basis pose = slerp(in_flight, at_rest, float(rest));
    const double v = _variation;
    _helmet->transform.basis = euler(float(-0.14 - 0.35 * flight * std::sin(8 * fly) + 0.31 * flop),
                                     float(0.36 * v + 0.53 * flight), float(0.19 * v - 0.32 * flop));
    // The helmet mesh is swapped for the shut one once, at landing; start clears the flag for the
    // next use.
    if (_landed >= 0 && !_closed) {
        _closed = true;
        _helmet->mesh = crew::head(_style, true, _low);
    }
    const double tuck = flight * (0.66 - 0.31 * std::cos(9 * fly));
    for (int i = 0; i < 2; ++i) {
        const double sg = i == 0 ? -1 : 1;
        const double f = flight * std::sin(9.5 * fly + 1.6 * sg);
        const double spread = lerp(0.29, 1.16 + 0.38 * sg * v, lift);
        // While lift is 0 the angles give the seated pose: the hip is at 0.51 + 0.96 = 1.47
        // radians and the knee at -0.8 - 0.64 = -1.44, both a little under a right angle.
        Vec3 sh{float(1.02 * (1 - lift) + 0.33 + 0.91 * f + 0.66 * flop), 0, float(sg * (spread + 0.81 * flight))};
        Vec3 el{float(0.39 * (1 - lift) + 0.9 * flight + 0.21 * flop), 0, float(sg * (0.22 + 0.35 * v))};
        Vec3 hp{float(0.51 + 0.96 * (1 - lift) + 0.78 * f + 0.53 * flop), 0, float(sg * (0.24 + 0.32 * flight + 0.13 * v))};
        Vec3 kn{float(-0.8 - 0.64 * (1 - lift) - 0.56 * std::fabs(f) - 0.48 * flop), 0, 0};
        switch (_flip) {
            case 0: sh.z += float(0.82 * sg * flight); hp.z -= float(0.69 * sg * flight); break;
            case 1: hp.x += float(1.36 * tuck); kn.x -= float(0.97 * tuck); sh.z -= float(1.04 * sg * tuck); sh.x += float(0.56 * tuck); break;
            case 2: hp.z += float(0.52 * sg * flight); sh.z -= float(0.33 * sg * flight); kn.x += float(0.81 * flight); break;
            default: sh.z += float(1.35 * flight); hp.x += float(0.78 * sg * flight); break;
        }
        _shoulder[size_t(i)]->transform.basis = euler(sh);
        _elbow[size_t(i)]->transform.basis = euler(el);
        _hip[size_t(i)]->transform.basis = euler(hp);
        _knee[size_t(i)]->transform.basis = euler(kn);
    }
    // Lowest point of the pose, unscaled, relative to the body origin.
    auto at = [&](std::initializer_list<const engine::Node*> chain, Vec3 p) {
        // Runs p up through the chain of joints into the body's frame and keeps only its height
        // after the root rotation.
        Transform t{};
        for (const engine::Node* n : chain) t = t * n->transform;
        return (pose * t.xform(p)).y;
    };
    const Basis A = pose * _torso->transform.basis * _helmet->transform.basis;
    // World down seen from the helmet; the transpose serves as the inverse because A is a pure
    // rotation.
    const Vec3 d = A.transposed() * Vec3{0, -1, 0};
    const double x = std::fabs(d.x);
    double extent = std::max({0.49, 0.49 * x - 0.04 * d.y + 0.106, 0.235 * x + 0.082 * d.y - 0.391 * d.z + 0.279,
                              0.532 * d.z + 0.109});
    if (!_low) extent = std::max(extent, ornament(_style, x, d));
    double lowest = at({_torso, _helmet}, HEAD) - extent;
    lowest = std::min(lowest, double((pose * HIP).y) - 0.145);
    for (int i = 0; i < 2; ++i) {
        lowest = std::min(lowest, at({_torso, _shoulder[size_t(i)], _elbow[size_t(i)]}, {}) - 0.11);
        lowest = std::min(lowest, at({_torso, _shoulder[size_t(i)], _elbow[size_t(i)]}, {0, -0.305f, -0.015f}) - 0.187);
        lowest = std::min(lowest, at({_torso, _hip[size_t(i)], _knee[size_t(i)]}, {}) - 0.15);
        const Basis K = pose * _torso->transform.basis * _hip[size_t(i)]->transform.basis * _knee[size_t(i)]->transform.basis;
        // Vertical half size of the turned boot box: each half extent counts by how upright its
        // axis is. Standing flat gives 0.104, toes straight down gives 0.19.
        const double boot = 0.1125 * std::fabs(K.x.y) + 0.104 * std::fabs(K.y.y) + 0.19 * std::fabs(K.z.y);
        lowest = std::min(lowest, at({_torso, _hip[size_t(i)], _knee[size_t(i)]}, {0, -0.32f, -0.063f}) - boot);
    }
    // Raises the body, but never lowers it, until its lowest part clears the floor by 0.015. With
    // lowest at -0.9, stretch 0.9 and the floor at 0, the origin is at least 0.825 high.
    transform = {pose.scaled(Vec3{1, 1, 1} * float(stretch)),
                 {_point.x, float(std::max(double(_point.y), _floor - lowest * stretch + 0.015)), _point.z}};
    // The shadow lies flat on the ground, turned to the rest yaw; set in the body's frame.
    const double height = transform.origin.y - _floor;
    const float k = float(stretch * clampd(1 - 0.11 * height, 0.48, 1));
    const Transform world_shadow{rot_y(float(_yaw)).scaled({k, k, k}),
                                 {transform.origin.x, float(_floor + 0.04), transform.origin.z}};
    // The shadow is a child of the tumbling body, so the body's transform has to be undone to keep
    // it flat on the ground.
    _shadow->transform = transform.inverse() * world_shadow;
}

bool TumbleBody::settle(bool allow_new) {
    if (!_sleeping || _still->visible) return false;
    // Styles 0 to 7 leave room for the low flag at 8, so style 3 with a low roof is 11. One mesh
    // can serve a whole key because the flight and wobble terms are zero at rest, leaving joint
    // angles that follow the style.
    const int id = _style + 8 * (_low ? 1 : 0);
    auto& flat = _flat();
    bool baked = false;
    auto it = flat.find(id);
    if (it == flat.end()) {
        // Without leave to bake, the body keeps its jointed meshes and can try again on a later
        // call. The return value is true only when a new mesh was baked.
        if (!allow_new) return false;
        it = flat.emplace(id, bake(*this, {_torso})).first;
        baked = true;
    }
    _still->mesh = it->second;
    _still->visible = true;
    _torso->visible = false;
    return baked;
}

// ---- pool --------------------------------------------------------------------------------------

void Tumble::_quality(bool lite) {
    const int limit = lite ? 5 : 10;
    if (limit == _limit) return;
    _limit = limit;
    // Sorting by age puts the oldest at the back, so a lower limit removes those first.
    std::stable_sort(_pool.begin(), _pool.end(), [](const TumbleBody* a, const TumbleBody* b) { return a->age < b->age; });
    while (int(_pool.size()) > _limit) {
        TumbleBody* b = _pool.back();
        _pool.pop_back();
        b->visible = false;
        b->queue_free();
    }
}

void Tumble::launch(int kind, int slot, Vec3 origin, Vec3 velocity, double yaw, bool hit, bool lite, bool crash) {
    _quality(lite);
    if (!finite(origin) || !finite(velocity)) return;
    TumbleBody* oldest = nullptr;
    for (TumbleBody* b : _pool)
        if (!oldest || b->age > oldest->age) oldest = b;
    TumbleBody* body = nullptr;
    // The pool grows only while there is room and no body has expired. Otherwise the first expired
    // body is reused, and failing that the oldest is cut short.
    if (int(_pool.size()) < _limit && (!oldest || oldest->age < LIFE)) {
        body = add<TumbleBody>();
        _pool.push_back(body);
    } else {
        for (TumbleBody* b : _pool)
            if (b->age >= LIFE) {
                body = b;
                break;
            }
        if (!body) body = oldest;
    }
    if (!body) return;
    static const std::vector<sim::Site> none;
    body->start(kind, slot, origin, velocity, yaw, hit, houses ? *houses : none, pads, crash);
}

void Tumble::advance(double dt, sim::Vec2 focus, bool garage, bool lite) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    _quality(lite);
    visible = !garage;
    const double radius = lite ? 41.0 : 68.0;
    static const std::vector<sim::Site> none;
    bool baked = false;
    for (TumbleBody* b : _pool) {
        if (b->age >= LIFE) continue;
        if (garage) {
            // Entering the garage ends the tumbles for good, so they do not resume on leaving it.
            b->age = LIFE;
            b->visible = false;
            continue;
        }
        b->age += dt;
        if (b->age >= LIFE) {
            b->visible = false;
            continue;
        }
        // Bodies outside the radius are still animated, so one that comes back into range is at
        // the right point of its fall.
        b->animate(LIFE, houses ? *houses : none);
        b->visible = (sim::Vec2{b->_point.x, b->_point.z} - focus).length() <= radius;
        // At most one new mesh is baked per call, to spread the cost; bodies whose mesh is already
        // cached can still settle in the same call.
        if (b->visible && b->settle(!baked)) baked = true;
    }
}

}  // namespace figures
