/*
 * Converts colours between sRGB and linear, and builds, multiplies and inverts the bases,
 * transforms and matrices. Vectors are columns multiplied on the right, so in a product the
 * right-hand factor acts first. Both perspective and orthographic look down -z, matching the axis
 * that looking_at turns toward its target.
 */
#include "engine/core/vec.h"

namespace engine {

float srgb_to_linear(float c) {
    // A straight line near black, a power curve above it: 0.5 gives about 0.214. Negative input
    // takes the line, so pow never sees a negative base. Unlike linear_to_srgb, nothing is
    // clamped.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float c) {
    if (c <= 0.0f) return 0.0f;
    if (c >= 1.0f) return 1.0f;
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Basis Basis::inverse() const {
    float det = determinant();
    // Only an exact zero is caught; a nearly singular basis still inverts, to very large values.
    if (det == 0.0f) return {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // Rows of the inverse are the cross products of the columns, over the determinant.
    Vec3 r0 = y.cross(z) / det;
    Vec3 r1 = z.cross(x) / det;
    Vec3 r2 = x.cross(y) / det;
    // Basis stores columns, so the three rows are put in as columns and then transposed.
    return Basis{r0, r1, r2}.transposed();
}

// The angle is in radians and the axis must not be zero. A quarter turn about +z takes +x to +y.
Basis Basis::rotation(Vec3 axis, float angle) {
    Vec3 a = axis.normalized();
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    return {{t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y},
            {t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x},
            {t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c}};
}

Transform Transform::inverse() const {
    Basis inv = basis.inverse();
    // Solving q = B * p + o for p gives inv * q - inv * o. With scale 2 and origin (4, 0, 0), the
    // new origin is (-2, 0, 0).
    return {inv, -(inv * origin)};
}

Transform Transform::looking_at(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 back = (eye - target).normalized();
    Vec3 right = up.cross(back).normalized();
    // The cross product vanishes when up is parallel to the view. With the default up and the eye
    // straight above the target, this choice makes -z the camera's up.
    if (right.is_zero()) right = Vec3{1, 0, 0};
    Vec3 true_up = back.cross(right);
    return {{right, true_up, back}, eye};
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    float in[4] = {v.x, v.y, v.z, v.w}, out[4];
    for (int row = 0; row < 4; ++row) {
        out[row] = 0.0f;
        for (int k = 0; k < 4; ++k) out[row] += m[k * 4 + row] * in[k];
    }
    return {out[0], out[1], out[2], out[3]};
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion over 2x2 sub-determinants.
    const float* a = m;
    // The s terms come from the first two columns and the c terms from the last two; the
    // determinant and all sixteen entries reuse them.
    float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
    float s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
    float c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11], c3 = a[9] * a[14] - a[13] * a[10];
    float c2 = a[8] * a[15] - a[12] * a[11], c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det == 0.0f) return {};
    float k = 1.0f / det;
    Mat4 r;
    float* b = r.m;
    b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
    return r;
}

Mat4 Mat4::from(const Transform& t) {
    const Basis& b = t.basis;
    return {{b.x.x, b.x.y, b.x.z, 0, b.y.x, b.y.y, b.y.z, 0, b.z.x, b.z.y, b.z.z, 0, t.origin.x, t.origin.y,
             t.origin.z, 1}};
}

Mat4 Mat4::perspective(float fov_y_degrees, float aspect, float near, float far) {
    // Degrees times pi / 360 is half the angle in radians: 90 degrees gives tan(45°) = 1, so f =
    // 1.
    float f = 1.0f / std::tan(fov_y_degrees * 3.14159265358979f / 360.0f);
    Mat4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (far + near) / (near - far);
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * far * near / (near - far);
    // The default matrix is the identity, so this 1 must be cleared for w to be exactly -z. With
    // near 1 and far 3, z = -1 maps to -1 / 1 = -1 and z = -3 to 3 / 3 = 1.
    r.m[15] = 0.0f;
    return r;
}

Mat4 Mat4::orthographic(float size_y, float aspect, float near, float far) {
    // size_y is the full height: 10 with aspect 2 shows 5 up and down and 10 to each side.
    float half_h = size_y / 2.0f, half_w = half_h * aspect;
    Mat4 r;
    r.m[0] = 1.0f / half_w;
    r.m[5] = 1.0f / half_h;
    r.m[10] = -2.0f / (far - near);
    r.m[14] = -(far + near) / (far - near);
    return r;
}

}  // namespace engine
