#pragma once
// Small blends the code-built models share: smoothstep and colour mixing (on sRGB values, as
// the models' colour constants give them).

#include <algorithm>
#include <cmath>

#include "engine/core/vec.h"

namespace art {

// s^2 (3 - 2 s) with s = clamp((x - a) / (b - a), 0, 1).
inline float smoothstep(float a, float b, float x) {
    const float s = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return s * s * (3 - 2 * s);
}

// a moved the fraction k of the way to b, alpha included.
inline engine::Color mix(engine::Color a, engine::Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// Unit quaternions (w, x, y, z) for blending two turns: the loose blades, the figures' poses.
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
};

inline Quat to_quat(const engine::Basis& b) {
    // Column vectors: m[row][col] = column col's component row.
    const float m00 = b.x.x, m11 = b.y.y, m22 = b.z.z;
    const float m01 = b.y.x, m10 = b.x.y, m02 = b.z.x, m20 = b.x.z, m12 = b.z.y, m21 = b.y.z;
    Quat q;
    const float trace = m00 + m11 + m22;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
    }
    return q;
}

inline engine::Basis to_basis(Quat q) {
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (n > 0) q = {q.w / n, q.x / n, q.y / n, q.z / n};
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
            {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
            {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
}

// The turn from a toward b by the fraction k along the shorter arc.
inline engine::Basis slerp(const engine::Basis& a, const engine::Basis& b, float k) {
    Quat p = to_quat(a), q = to_quat(b);
    float d = p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z;
    if (d < 0) {
        q = {-q.w, -q.x, -q.y, -q.z};
        d = -d;
    }
    float u = 1 - k, v = k;
    if (d < 0.9995f) {
        const float angle = std::acos(std::min(d, 1.0f));
        const float s = std::sin(angle);
        u = std::sin((1 - k) * angle) / s;
        v = std::sin(k * angle) / s;
    }
    return to_basis({p.w * u + q.w * v, p.x * u + q.x * v, p.y * u + q.y * v, p.z * u + q.z * v});
}

}  // namespace art
