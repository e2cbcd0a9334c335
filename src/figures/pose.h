#pragma once
// Small rotation helpers the figures pose their rigs with: euler turns in the figures' order
// (about z first, then x, then y), the frame looking along a direction, the shortest turn between
// two directions, and a spherical blend of two orientations.

#include <cmath>

#include "mesh/blend.h"
#include "engine/core/vec.h"
#include "sim/vec.h"

namespace figures {

using engine::Basis;
using engine::Transform;
using engine::Vec3;

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 2.0 * PI;

inline Basis rot_x(float a) { return Basis::rotation({1, 0, 0}, a); }
inline Basis rot_y(float a) { return Basis::rotation({0, 1, 0}, a); }
inline Basis rot_z(float a) { return Basis::rotation({0, 0, 1}, a); }

// Ry(y) * Rx(x) * Rz(z).
inline Basis euler(float x, float y, float z) { return rot_y(y) * rot_x(x) * rot_z(z); }
inline Basis euler(Vec3 a) { return euler(a.x, a.y, a.z); }

// The orientation whose -z axis points along d, +y up (+x up when d is nearly vertical).
Basis look_frame(Vec3 d);
// The shortest turn that carries unit direction a onto unit direction b.
Basis shortest_arc(Vec3 a, Vec3 b);
// Gram-Schmidt on the columns, x kept first.
Basis orthonormalized(const Basis& b);
// Spherical interpolation between two rotations (orthonormal bases).
using art::slerp;

inline double smooth(double a, double b, double x) {
    if (b == a) return x < a ? 0.0 : 1.0;
    double u = (x - a) / (b - a);
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    return u * u * (3 - 2 * u);
}
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Angle wrapped into [-pi, pi).
inline double wrap_pi(double a) {
    if (!std::isfinite(a)) return 0.0;
    double w = std::fmod(a + PI, TAU);
    if (w < 0) w += TAU;
    return w - PI;
}
// Floor modulo for indices.
inline int floor_mod(int a, int m) {
    int r = a % m;
    return r < 0 ? r + m : r;
}
inline Vec3 to_vec3(sim::Vec3 v) { return {float(v.x), float(v.y), float(v.z)}; }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace figures
