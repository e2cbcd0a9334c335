/*
 * Builds rotations for the figures out of plain directions, and answers input that has no
 * direction with the identity.
 */
#include "figures/pose.h"

#include <algorithm>

namespace figures {

Basis look_frame(Vec3 d) {
    Vec3 back = (-d).normalized();
    if (back.is_zero()) return Basis{};
    // Near vertical, +y is almost parallel to back and their cross product vanishes, so +x takes
    // over.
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
    // With s and c as sine and cosine, atan2 stays accurate near 0 and pi, unlike acos.
    return Basis::rotation(axis, std::atan2(s, c));
}

Basis orthonormalized(const Basis& b) {
    Vec3 x = b.x.normalized();
    Vec3 y = (b.y - x * x.dot(b.y)).normalized();
    Vec3 z = x.cross(y);
    if (x.is_zero() || y.is_zero()) return Basis{};
    return {x, y, z};
}

}  // namespace figures
