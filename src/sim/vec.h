#pragma once
// Small value vectors of the simulation: points on the ground plane (x, y) and 3D points.
// Plain aggregates, so records that hold them stay plain keyed records.

#include <cmath>

namespace sim {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(double k) const { return {x * k, y * k}; }
    constexpr Vec2 operator/(double k) const { return {x / k, y / k}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(double k) { x *= k; y *= k; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
    // a x b = a.x b.y - a.y b.x: positive when b lies to the right of a forward vector a.
    constexpr double cross(Vec2 o) const { return x * o.y - y * o.x; }
    constexpr double length_sq() const { return x * x + y * y; }
    double length() const { return std::sqrt(x * x + y * y); }
};

constexpr Vec2 operator*(double k, Vec2 v) { return {v.x * k, v.y * k}; }

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr double length_sq() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
};

constexpr Vec3 operator*(double k, Vec3 v) { return {v.x * k, v.y * k, v.z * k}; }

constexpr Vec2 lerp(Vec2 a, Vec2 b, double w) { return a + (b - a) * w; }
constexpr double lerp(double a, double b, double w) { return a + (b - a) * w; }

}  // namespace sim
