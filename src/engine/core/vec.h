#pragma once
// Value types of the drawing layer: float vectors, sRGB colours, 3x3 bases, affine transforms and
// 4x4 matrices (column-major, as GL takes them). The simulation keeps its own double vectors.

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr Vec2 operator/(float k) const { return {x / k, y / k}; }
    constexpr bool operator==(const Vec2&) const = default;
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    constexpr Vec3 operator/(float k) const { return {x / k, y / k, z / k}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float k) { x *= k; y *= k; z *= k; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    constexpr float length_sq() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(length_sq()); }
    // The zero vector stays zero rather than turning into NaNs.
    Vec3 normalized() const {
        float l = length();
        return l > 0.0f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    constexpr Vec3 mul(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr bool is_zero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
};

constexpr Vec3 operator*(float k, Vec3 v) { return v * k; }

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    constexpr bool operator==(const Vec4&) const = default;
};

// An RGBA colour. Colours given to meshes and materials are sRGB-encoded, as hex constants write them;
// the renderer converts to linear before lighting.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    // 0xRRGGBB, opaque.
    static constexpr Color hex(uint32_t rgb, float alpha = 1.0f) {
        return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
                alpha};
    }
    constexpr bool operator==(const Color&) const = default;
    constexpr Color darkened(float k) const { return {r * (1 - k), g * (1 - k), b * (1 - k), a}; }
    constexpr Color lightened(float k) const { return {r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k, a}; }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
};

float srgb_to_linear(float c);
float linear_to_srgb(float c);

// A 3x3 basis kept as its three columns: the images of the local x, y and z axes.
struct Basis {
    Vec3 x{1, 0, 0};
    Vec3 y{0, 1, 0};
    Vec3 z{0, 0, 1};

    constexpr bool operator==(const Basis&) const = default;
    constexpr Vec3 operator*(Vec3 v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr Basis operator*(const Basis& o) const { return {*this * o.x, *this * o.y, *this * o.z}; }
    constexpr float determinant() const { return x.dot(y.cross(z)); }
    constexpr Basis transposed() const { return {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}}; }
    // A singular basis inverts to the zero basis.
    Basis inverse() const;
    constexpr Basis scaled(Vec3 s) const { return {x * s.x, y * s.y, z * s.z}; }

    static Basis rotation(Vec3 axis, float angle);
    static constexpr Basis from_scale(Vec3 s) { return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}}; }
};

// An affine transform: p -> basis * p + origin.
struct Transform {
    Basis basis;
    Vec3 origin;

    constexpr bool operator==(const Transform&) const = default;
    constexpr Vec3 xform(Vec3 p) const { return basis * p + origin; }
    constexpr Vec3 xform_dir(Vec3 v) const { return basis * v; }
    constexpr Transform operator*(const Transform& o) const { return {basis * o.basis, basis * o.origin + origin}; }
    Transform inverse() const;

    static constexpr Transform at(Vec3 origin) { return {Basis{}, origin}; }
    // Placed at eye, its -z axis toward target (the camera convention).
    static Transform looking_at(Vec3 eye, Vec3 target, Vec3 up = {0, 1, 0});
};

// Column-major 4x4 matrix: m[column * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    // A singular matrix inverts to the identity.
    Mat4 inverse() const;
    static Mat4 from(const Transform& t);
    // fov_y in degrees; GL clip space (z in -1..1).
    static Mat4 perspective(float fov_y_degrees, float aspect, float near, float far);
    static Mat4 orthographic(float size_y, float aspect, float near, float far);
};

}  // namespace engine
