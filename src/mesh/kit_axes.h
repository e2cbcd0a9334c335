#pragma once
// Frames the vehicle kit, pods, rockets and wreck pieces share: axes looking along a vector,
// the upright turn that stands a disc on end, Euler turns, and quaternion easing between
// orientations (the pod head's aim).

#include <algorithm>
#include <cmath>

#include "engine/core/vec.h"

namespace art::axes {

using engine::Basis;
using engine::Vec3;

inline constexpr float PI = 3.14159265f;

// The frame whose -z points along v: x = normalise(up x z), y = z x x. Where v is (nearly) along
// up, `alternate` serves as the reference instead. The zero vector gives the identity.
inline Basis looking(Vec3 v, Vec3 up = {0, 1, 0}, float limit = 0.999f, Vec3 alternate = {1, 0, 0}) {
    const Vec3 d = v.normalized();
    if (d.is_zero()) return Basis{};
    const Vec3 z = -d;
    const Vec3 ref = std::fabs(d.dot(up.normalized())) >= limit ? alternate : up;
    const Vec3 x = ref.cross(z).normalized();
    return {x, z.cross(x), z};
}

// A disc's axis (+z) turned to point up (+y).
inline Basis upright() { return Basis::rotation({1, 0, 0}, -1.5707963f); }
inline Basis rx(float a) { return Basis::rotation({1, 0, 0}, a); }
inline Basis ry(float a) { return Basis::rotation({0, 1, 0}, a); }
inline Basis rz(float a) { return Basis::rotation({0, 0, 1}, a); }
// Turns about x, y and z applied in that order (x first).
inline Basis euler_xyz(Vec3 a) { return rz(a.z) * ry(a.y) * rx(a.x); }

// The basis with its scale taken out (Gram-Schmidt on x, then y).
inline Basis orthonormal(const Basis& b) {
    const Vec3 x = b.x.normalized();
    Vec3 y = (b.y - x * x.dot(b.y)).normalized();
    if (y.is_zero()) y = Vec3{0, 1, 0};
    Vec3 z = x.cross(y);
    if (b.determinant() < 0) z = -z;
    return {x, y, z};
}

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
};

inline Quat to_quat(const Basis& r) {
    // Columns r.x, r.y, r.z; element (row i, column j).
    const float m00 = r.x.x, m11 = r.y.y, m22 = r.z.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {0.25f * s, (r.y.z - r.z.y) / s, (r.z.x - r.x.z) / s, (r.x.y - r.y.x) / s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {(r.y.z - r.z.y) / s, 0.25f * s, (r.y.x + r.x.y) / s, (r.z.x + r.x.z) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(r.z.x - r.x.z) / s, (r.y.x + r.x.y) / s, 0.25f * s, (r.z.y + r.y.z) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(r.x.y - r.y.x) / s, (r.z.x + r.x.z) / s, (r.z.y + r.y.z) / s, 0.25f * s};
    }
    return q;
}

inline Basis to_basis(Quat q) {
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (n <= 0) return Basis{};
    q = {q.w / n, q.x / n, q.y / n, q.z / n};
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
            {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
            {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
}

// Spherical interpolation from a to b (both rotations) by weight t, the short way round.
inline Basis slerp(const Basis& a, const Basis& b, float t) {
    Quat p = to_quat(orthonormal(a)), q = to_quat(orthonormal(b));
    float d = p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z;
    if (d < 0) {
        q = {-q.w, -q.x, -q.y, -q.z};
        d = -d;
    }
    float u = 1 - t, v = t;
    if (d < 0.9995f) {
        const float angle = std::acos(std::clamp(d, -1.0f, 1.0f));
        const float s = std::sin(angle);
        u = std::sin((1 - t) * angle) / s;
        v = std::sin(t * angle) / s;
    }
    return to_basis({u * p.w + v * q.w, u * p.x + v * q.x, u * p.y + v * q.y, u * p.z + v * q.z});
}

}  // namespace art::axes
