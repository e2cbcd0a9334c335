// The engine and protection tiers of a fleet body: exhausts, blowers, vents and wings by engine
// tier; guard bars, family packages and core bars by protection tier.

#include <algorithm>
#include <cmath>

#include "vehicles/motor_body.h"

namespace art {

// Draws one section's engine parts for the side sign x and the end sign z, where z > 0 is the
// rear. The tier is clamped to 0..3, and tier 0 draws nothing. A rear section gets an exhaust tip
// and, at tier 3 on SPRINT bodies, half a wing; a front section gets a stack, half a blower or
// vents, depending on the body style. The wing and the blower are complete once the calls for x =
// -1 and x = 1 have both run.
void MotorBody::_performance(MotorForm& m, float x, float z, int tier) const {
    const int t = std::clamp(tier, 0, 3);
    if (t < 1) return;
    const float ft = float(t);
    if (z > 0) {
        const Vec3 p{x * (w - 0.295f), sill - 0.042f, l + 0.102f};
        // The tip's radius grows with the tier: 0.102 at tier 1, 0.121 at tier 2 and 0.14 at tier
        // 3.
        const float q = 0.083f + 0.019f * ft;
        m.disc(p, q, 0.293f, ALLOY, 9);
        m.disc(p + Vec3{0, 0, 0.148f}, 0.76f * q, 0.026f, t == 3 ? BLUE : INK, 9);
        if (t >= 2) m.disc(p + Vec3{0, 0, 0.094f}, q + 0.018f, 0.062f, t == 2 ? GOLD : OUTLINE, 9);
        if (t == 3 && _in(SPRINT)) {
            const Vec3 T{x * 0.584f * w, y + 0.462f, l - 0.102f};
            m.beam({x * 0.525f * w, y, l - 0.274f}, T, 0.071f, 0.122f, INK);
            // The centre, 0.473 * w, is half the width, so this half runs from the centre line out
            // to 0.946 * w and meets the other side's half there.
            m.box({x * 0.473f * w, T.y, T.z}, {0.946f * w, 0.076f, 0.307f}, INK, Basis::rotation({1, 0, 0}, -0.144f));
            m.box({x * 0.931f * w, T.y + 0.022f, T.z}, {0.069f, 0.184f, 0.396f}, trim);
            m.box({x * 0.463f * w, T.y + 0.023f, l + 0.052f}, {0.926f * w, 0.046f, 0.032f}, BLUE);
        }
        return;
    }
    if (_any({"pickup", "kei", "tow", "panel"})) {
        const bool van = _is("panel");
        // A panel body carries the stack outside its side, at w + 0.068; the other three styles
        // carry it inboard, 0.183 behind `back`.
        const float z0 = van ? float(spec.front) + 0.574f : back + 0.183f;
        const float o = van ? w + 0.068f : w - 0.184f;
        // Each tier lifts the outlet by 0.132: it ends 0.197 above h at tier 1 and 0.461 above it
        // at tier 3.
        const float hs = h + 0.065f + 0.132f * ft;
        m.pipe({x * o, y, z0}, {x * o, hs, z0}, 0.069f, ALLOY, 9);
        m.pipe({x * o, hs - 0.118f, z0}, {x * o, hs, z0}, 0.088f, INK, 9);
        if (t >= 2) m.box({x * o, hs - 0.131f, z0}, {0.176f, 0.064f, 0.172f}, t == 2 ? GOLD : BLUE);
        if (t == 3) m.pipe({x * o, y + 0.056f, z0}, {x * o, y + 0.478f, z0}, 0.123f, STEEL);
    } else if (_in(SPRINT)) {
        const float z0 = -l + 0.465f;
        const float top = y + 0.077f + 0.076f * ft, half = 0.227f + 0.035f * ft;
        m.box({x * half / 2, top - 0.091f, z0}, {half, 0.189f, 0.437f}, INK);
        for (int i = 0; i < t; ++i) {
            // Centres the row on x = 0: one trumpet stands at 0, two at -0.101 and 0.101, three at
            // -0.202, 0 and 0.202.
            const float oi = (float(i) - (ft - 1) / 2) * 0.202f;
            // A trumpet on the centre line belongs to the right section.
            if ((oi < 0) != (x < 0)) continue;
            m.disc({oi, top + 0.024f, z0 - 0.065f}, 0.108f, 0.397f, ALLOY, 10);
            m.disc({oi, top + 0.024f, z0 - 0.272f}, 0.079f, 0.026f, INK, 10);
            m.disc({oi, top + 0.024f, z0 - 0.294f}, 0.051f, 0.022f, t == 3 ? BLUE : GOLD, 8);
        }
    } else {
        for (int i = 0; i < t; ++i) {
            // One vent per tier, each 0.127 further back than the one before.
            const Vec3 P{x * 0.227f, y + 0.044f, -l + 0.228f + 0.127f * float(i)};
            m.box(P, {0.354f, 0.095f, 0.115f}, INK, Basis::rotation({1, 0, 0}, 0.188f));
            m.box(P + Vec3{0, 0.036f, -0.042f}, {0.366f, 0.065f, 0.048f}, t == 3 ? BLUE : STEEL);
        }
    }
}

// Draws one corner's share of the protection package that `family` selects. Front and rear
// sections mirror each other through z, so side pieces that end at z = 0 join into one run along
// the body.
void MotorBody::_package(MotorForm& m, float x, float z, int tier) const {
    const int a = std::clamp(tier, 0, 3);
    if (a < 1) return;
    // Half the length of the side pieces; they stop 0.09 short of axle - r.
    const float side = axle - r - 0.09f;
    const bool rear = z > 0;
    switch (family) {
    case 0:
        m.beam({x * (w + 0.039f), sill + 0.138f, z * side}, {x * (w + 0.039f), y - 0.158f, z * 0.036f}, 0.067f, 0.061f,
               ALLOY);
        if (a >= 2 && rear)
            m.beam({x * 0.897f * tw, h - 0.132f, tail + 0.189f}, {0, y + 0.059f, back + 0.134f}, 0.076f, 0.064f, ALLOY);
        break;
    case 1:
        m.pipe({x * (w + 0.043f), sill + 0.086f, z * side}, {x * (w + 0.043f), sill + 0.086f, 0}, 0.064f, ALLOY);
        // These pieces sit at a fixed z of 0.198, so one end alone draws them; the front section
        // would lay the same bars over them again.
        if (a >= 2 && rear) {
            const Vec3 J{x * tw, h - 0.111f, 0.198f};
            m.beam(J, {x * (w - 0.026f), sill + 0.11f, 0.072f}, 0.087f, 0.077f, STEEL);
            m.beam(J, {0, h - 0.111f, 0.198f}, 0.057f, 0.057f, ALLOY);
        }
        break;
    case 2: {
        const Vec3 P{x * w, sill + 0.226f, z * side};
        m.pipe(P, {x * w, sill + 0.072f, 0}, 0.055f, trim);
        if (a >= 2) m.pipe(P, {x * w, sill + 0.072f, z * side}, 0.061f, ALLOY);
        break;
    }
    case 3:
        if (!rear) break;
        m.box({x * 0.405f * w, sill + 0.18f, l + 0.136f}, {0.798f * w, 0.151f, 0.119f}, INK);
        // One stripe per tier, at 0.119, 0.285 and 0.451 from the centre line; multiplying the
        // tilt by x mirrors it between the sides.
        for (int i = 0; i < a; ++i)
            m.box({x * (0.119f + 0.166f * float(i)), sill + 0.18f, l + 0.207f}, {0.093f, 0.117f, 0.033f}, trim,
                  Basis::rotation({0, 0, 1}, 0.376f * x));
        if (a >= 2)
            m.beam({x * (w - 0.064f), sill + 0.149f, l + 0.031f}, {x * (w - 0.064f), y + 0.05f, l + 0.031f}, 0.093f,
                   0.113f, ALLOY);
        break;
    case 4: {
        if (rear) break;
        const Vec3 P{x * 0.511f * w, y - 0.064f, -l - 0.228f};
        m.beam(P, {x * 0.455f * w, sill + 0.063f, -l - 0.209f}, 0.088f, 0.103f, STEEL);
        m.beam(P, {0, y - 0.064f, -l - 0.228f}, 0.106f, 0.094f, ALLOY);
        if (a >= 2) m.beam(P, {x * (w - 0.05f), y - 0.132f, -l - 0.101f}, 0.091f, 0.113f, INK);
        break;
    }
    default: {
        // The centre at side / 2 and the length `side` make the plate run from z = 0 to z * side.
        const Vec3 A{x * (w + 0.041f), sill + 0.118f, z * side / 2};
        m.box(A, {0.136f, 0.216f, side}, paint);
        if (a >= 2) m.box(A + Vec3{0.074f * x, 0.061f, 0}, {0.047f, 0.08f, 0.97f * side}, trim);
        break;
    }
    }
}

// Draws the core bars of the whole body in one call, both sides included, so it takes no section
// signs. Nothing appears below tier 2, and tiny and buggy bodies get the same rails at tiers 2 and
// 3.
void MotorBody::_cage(MotorForm& m, int tier) const {
    const int a = std::clamp(tier, 0, 3);
    if (a < 2) return;
    if (_any({"tiny", "buggy"})) {
        for (float x : {-1.0f, 1.0f}) {
            m.pipe({0.75f * w * x, y - 0.237f, -l + 0.194f}, {0.75f * w * x, y - 0.237f, l - 0.186f}, 0.062f, STEEL);
            m.pipe({0.75f * w * x, y - 0.225f, -l + 0.194f}, {0.339f * w * x, y + 0.068f, -l + 0.045f}, 0.062f, ALLOY);
        }
    }
    // The styles listed here get no rear bar at tier 3.
    if (a == 3 && !_any({"pickup", "kei", "tow", "tiny", "buggy", "safari", "mud"})) {
        m.box({0, sill - 0.019f, l - 0.045f}, {1.081f * w, 0.218f, 0.214f}, STEEL);
        for (int j = 0; j < 5; ++j)
            m.box({float(j - 2) * 0.203f * w, sill - 0.058f, l + 0.073f}, {0.074f, 0.112f, 0.115f}, INK);
    }
}

}  // namespace art
