#include "figures/pose.h"

#include <algorithm>

namespace figures {

Basis look_frame(Vec3 d) {
    Vec3 back = (-d).normalized();
    if (back.is_zero()) return Basis{};
    Vec3 up = std::fabs(back.y) > 0.99f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 right = up.cross(back).normalized();
    Vec3 true_up = back.cross(right);
    return {right, true_up, back};
}

Basis shortest_arc(Vec3 a, Vec3 b) {
    a = a.normalized();
    b = b.normalized();
    if (a.is_zero() || b.is_zero()) return Basis{};
    Vec3 axis = a.cross(b);
    float c = std::clamp(a.dot(b), -1.0f, 1.0f);
    float s = axis.length();
    if (s < 1e-6f) {
        if (c > 0) return Basis{};
        // Opposite: any axis across a.
        Vec3 other = std::fabs(a.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        return Basis::rotation(a.cross(other), float(PI));
    }
    return Basis::rotation(axis, std::atan2(s, c));
}

Basis orthonormalized(const Basis& b) {
    Vec3 x = b.x.normalized();
    Vec3 y = (b.y - x * x.dot(b.y)).normalized();
    Vec3 z = x.cross(y);
    if (x.is_zero() || y.is_zero()) return Basis{};
    return {x, y, z};
}

namespace {
struct Quat {
    float w, x, y, z;
};
Quat to_quat(const Basis& m) {
    // m.x, m.y, m.z are columns; element (row r, col c).
    const float m00 = m.x.x, m11 = m.y.y, m22 = m.z.z;
    const float m01 = m.y.x, m02 = m.z.x, m10 = m.x.y, m12 = m.z.y, m20 = m.x.z, m21 = m.y.z;
    const float tr = m00 + m11 + m22;
    Quat q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
    }
    return q;
}
Basis from_quat(Quat q) {
    float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (n <= 0) return Basis{};
    q = {q.w / n, q.x / n, q.y / n, q.z / n};
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
            {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
            {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
}
}  // namespace

Basis slerp(const Basis& a, const Basis& b, float t) {
    Quat p = to_quat(a), q = to_quat(b);
    float d = p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z;
    if (d < 0) {
        q = {-q.w, -q.x, -q.y, -q.z};
        d = -d;
    }
    float ka, kb;
    if (d > 0.9995f) {
        ka = 1 - t;
        kb = t;
    } else {
        float th = std::acos(std::min(d, 1.0f));
        float s = std::sin(th);
        ka = std::sin((1 - t) * th) / s;
        kb = std::sin(t * th) / s;
    }
    return from_quat({ka * p.w + kb * q.w, ka * p.x + kb * q.x, ka * p.y + kb * q.y, ka * p.z + kb * q.z});
}

}  // namespace figures
