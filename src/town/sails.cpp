/*
 * Draws a mill's four-bladed wheel and the blades broken off it. Sails::update turns the wheel,
 * compares the site's broken-blade mask with the one last shown, and hands newly lost blades to
 * SailDebris before swapping the wheel's mesh. Loose blades then follow a closed-form path from
 * their start, advanced by _fall. In the masks, a set bit means a missing blade.
 */
#include "town/sails.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mesh/blend.h"
#include "sim/roof.h"
#include "sim/section.h"

namespace art {

using engine::Basis;

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TAU = 2.0f * PI;
constexpr float OMEGA = float(sim::Map::OMEGA);

Vec3 vec(sim::Vec3 v) { return {float(v.x), float(v.y), float(v.z)}; }

Basis about_z(float a) { return Basis::rotation({0, 0, 1}, a); }
Basis about_x(float a) { return Basis::rotation({1, 0, 0}, a); }

// A finite, non-negative frame time.
float frame_time(double dt) { return std::isfinite(dt) && dt > 0.0 ? float(dt) : 0.0f; }

// The angle reached from a toward b along the shorter arc by the fraction k.
float toward_angle(float a, float b, float k) {
    // The remainder lies within one turn either way, and the corrections bring it within half a
    // turn. From 6.2 toward 0.1 the difference is about +0.18, not -6.1.
    float diff = std::fmod(b - a, TAU);
    if (diff > PI) diff -= TAU;
    if (diff < -PI) diff += TAU;
    return a + diff * k;
}

}  // namespace

void Sails::_blade(const Basis& frame, Vec3 origin) {
    auto at = [&](Vec3 c) { return origin + frame * c; };
    box(at(vec(sim::roof::FACE)), vec(sim::roof::ARM) * 2.0f, WOOD, frame);
    box(at(vec(sim::roof::OFFSET)), {1.26f, 3.45f, 0.17f}, WHITE, frame);
    box(at({-1.21f, 3.31f, 0}), {0.14f, 3.55f, 0.29f}, WOOD, frame);
    for (float y : {1.68f, 2.52f, 3.36f, 4.2f, 5.02f}) box(at({-0.58f, y, 0}), {1.39f, 0.12f, 0.34f}, GOLD, frame);
    box(at({-0.59f, 4.78f, 0}), {1.16f, 0.27f, 0.189f}, RED, frame);
}

Basis Sails::blade_frame(float spin, int i) { return about_z(spin + PI / 4 + float(i) * PI / 2); }

Vec3 Sails::hub(sim::Vec2 half) { return {0.0f, float(sim::roof::HUB_Y), float(half.x * sim::roof::HUB_Z)}; }

// One mesh per mask, built on first use and shared by all mills; even mask 15 still has its hub.
const std::shared_ptr<engine::Mesh>& Sails::wheel(int mask) {
    static std::array<std::shared_ptr<engine::Mesh>, 16> wheels;
    auto& mesh = wheels[size_t(mask & 15)];
    if (!mesh) {
        Sails s;
        for (int i = 0; i < 4; ++i)
            if (!(mask & (1 << i))) s._blade(blade_frame(0.0f, i), {});
        s.disc({0, 0, 0.21f}, 0.86f, 0.86f, RED, 12);
        s.disc({0, 0, 0.63f}, 0.49f, 0.37f, GOLD, 12);
        mesh = s.finish();
    }
    return mesh;
}

const std::shared_ptr<engine::Mesh>& Sails::fragment() {
    static std::shared_ptr<engine::Mesh> blade;
    if (!blade) {
        Sails s;
        // Shifts the blade so that PIVOT is at its origin, letting a loose blade tumble about that
        // point.
        s._blade(Basis{}, PIVOT * -1.0f);
        blade = s.finish();
    }
    return blade;
}

float Sails::setup(SailWheel& w, const sim::Site& h) {
    w.pivot = hub(sim::section::half(h));
    w.blades = h.blades.value_or(0) & 15;
    w.spin = 0.0f;
    w.rotating = false;
    if (w.rotormesh) {
        w.rotormesh->transform = Transform::at(w.pivot);
        w.rotormesh->mesh = wheel(w.blades);
    }
    return w.pivot.z + FRONT + 0.36f;
}

bool Sails::pose(const SailWheel& w, const MillTop& top, Transform& out) {
    const bool breaking = top.top_gone && top.top_age < BREAK_TIME;
    const bool shown = (top.cut == 0 && (!top.top_gone || top.progress > GROW_FROM)) || breaking;
    if (!shown) return false;
    float k = top.top_gone ? std::min(1.0f, smoothstep(GROW_FROM, 0.97f, top.progress)) : 1.0f;
    if (breaking) {
        const float t = top.top_age;
        // The wheel shrinks to nothing just as the break ends, so hiding it causes no jump.
        k = 1.0f - smoothstep(0.89f, BREAK_TIME, t);
        out.origin = w.pivot + Vec3{-0.9f * t, std::max(-9.3f, 1.2f * t - 11.0f * t * t), 2.15f * t};
        out.basis = about_x(PI / 2 * smoothstep(0, 1, t)) * about_z(w.spin + 1.55f * t);
    } else {
        out.origin = w.pivot;
        out.basis = about_z(w.spin);
    }
    // A scale of zero would leave a basis that cannot be inverted.
    const float s = std::max(k, 0.001f);
    out.basis = out.basis.scaled({s, s, s});
    return true;
}

void Sails::update(SailWheel& w, const sim::Site& h, double dt, double time, float d2, float fx_range,
                   const MillTop& top, const Transform& mill, SailDebris& debris) {
    const float step = frame_time(dt);
    // Without a simulated angle, the phase comes from world time, offset by the site's x so that
    // mills do not turn in step.
    const float phase = h.spin ? float(*h.spin) : float(std::fmod(time * sim::Map::OMEGA, double(TAU)) + h.pos.x);
    // After the first frame the wheel advances by itself and closes part of the gap to the phase,
    // about 19% in a 1/60 s frame. The exponential keeps that pull independent of frame rate.
    if (w.rotating)
        w.spin = toward_angle(w.spin + step * OMEGA, phase, 1.0f - std::exp(-13.0f * step));
    else
        w.spin = phase;
    w.spin = std::fmod(w.spin, TAU);
    w.rotating = true;

    const int broken = h.blades.value_or(0) & 15;
    if (broken != w.blades) {
        if (!top.top_gone && d2 < fx_range * fx_range)
            for (int i = 0; i < 4; ++i)
                if ((broken & (1 << i)) && !(w.blades & (1 << i))) debris._shed(w, mill, i);
        w.blades = broken;
        if (w.rotormesh) w.rotormesh->mesh = wheel(broken);
    }

    Transform placed;
    const bool shown = pose(w, top, placed);
    if (w.rotormesh) {
        w.rotormesh->visible = shown;
        if (shown) w.rotormesh->transform = placed;
    }
}

void SailDebris::_shed(const SailWheel& w, const Transform& mill, int i) {
    // At the cap the blade still vanishes from the wheel, but no loose one is made.
    if (int(_debris.size()) >= 2 * _limit) return;
    engine::MeshNode* node = Shapes::mount(_parent, Sails::fragment(), "Sail", Sails::RANGE);
    const Basis frame = Sails::blade_frame(w.spin, i);
    const Vec3 r = frame * Sails::PIVOT;
    // The speed of the turning wheel at the pivot, plus pushes outward, up and forward, in the
    // mill's frame.
    const Vec3 local = Vec3{-r.y, r.x, 0.0f} * OMEGA + r * 0.47f + Vec3{0.0f, 1.9f, 3.1f};
    const Transform start = mill * Transform{frame, w.pivot + r};
    node->transform = start;
    _debris.push_back({node, mill.basis * local, start, 0.0f});
}

// Height follows y0 + v*t - 10*t*t until it reaches 0.22. Dropped from 10.22 at rest, a blade
// lands after 1 s, hops once, slides for 0.24 s and is gone 0.72 s after landing.
bool SailDebris::flight(const Transform& start, Vec3 vel, float t, Transform& out) {
    const float v = vel.y, y0 = start.origin.y;
    // A blade launched below the ground line lands at once rather than taking a root of a negative.
    const float hit = (v + std::sqrt(std::max(0.0f, v * v + 40.0f * (y0 - 0.22f)))) / 20.0f;
    const float rest = std::max(0.0f, t - hit);
    if (rest >= 0.72f) return false;
    out.origin = start.origin + vel * std::min(hit + 0.24f, t) - Vec3{0.0f, 10.0f * t * t, 0.0f};
    if (rest > 0) out.origin.y = 0.22f + std::max(0.0f, rest * (3.1f - 10.0f * rest));
    const Basis tumble = about_z(2.4f * t) * start.basis * about_x(3.2f * t);
    const Basis turn = slerp(tumble, about_x(PI / 2), smoothstep(hit - 0.26f, hit, t));
    const float s = std::max(0.001f, 1.0f - smoothstep(0.24f, 0.72f, rest));
    out.basis = turn.scaled({s, s, s});
    return true;
}

void SailDebris::_fall(float dt) {
    const float step = frame_time(dt);
    // Running backwards keeps the indices still to be visited valid when an entry is erased.
    for (size_t n = _debris.size(); n-- > 0;) {
        LooseBlade& b = _debris[n];
        b.age += step;
        Transform placed;
        if (!SailDebris::flight(b.start, b.vel, b.age, placed)) {
            if (b.node) b.node->queue_free();
            _debris.erase(_debris.begin() + std::ptrdiff_t(n));
            continue;
        }
        if (b.node) b.node->transform = placed;
    }
}

}  // namespace art
