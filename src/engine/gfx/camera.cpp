/*
 * Derives projection, view and the mapping between pixels and world from a camera's transform and
 * lens fields. Nothing is cached, so a changed field counts from the next call. Whatever depends
 * on the eye goes through eye_transform(), while forward() needs a direction alone and reads the
 * node's transform.
 */
#include "engine/gfx/camera.h"

#include <cmath>

namespace engine {

Mat4 Camera::projection_matrix(float aspect) const {
    if (projection == Projection::Orthographic) return Mat4::orthographic(size, aspect, near, far);
    return Mat4::perspective(fov, aspect, near, far);
}

Transform Camera::eye_transform() const {
    Transform g = global_transform();
    if (v_offset != 0.0f) g.origin += g.basis.y.normalized() * v_offset;
    return g;
}

Mat4 Camera::view_matrix() const {
    return Mat4::from(eye_transform().inverse());
}

Vec3 Camera::forward() const {
    return (-global_transform().basis.z).normalized();
}

bool Camera::is_behind(Vec3 point) const {
    Transform g = eye_transform();
    return (point - g.origin).dot(-g.basis.z.normalized()) < near;
}

Vec2 Camera::unproject_to_screen(Vec3 point, Vec2 viewport) const {
    if (is_behind(point)) return {-1, -1};
    Vec4 clip = projection_matrix(viewport.x / viewport.y) * view_matrix() * Vec4{point.x, point.y, point.z, 1};
    float nx = clip.x / clip.w, ny = clip.y / clip.w;
    // Clip y points up and pixel y down: in an 800 by 600 viewport, (0.5, 0.5) lands on pixel
    // (600, 150).
    return {(nx * 0.5f + 0.5f) * viewport.x, (0.5f - ny * 0.5f) * viewport.y};
}

Vec3 Camera::ray_direction(Vec2 pixel, Vec2 viewport) const {
    Transform g = eye_transform();
    if (projection == Projection::Orthographic) return (-g.basis.z).normalized();
    float aspect = viewport.x / viewport.y;
    // Tangent of half the vertical angle, in radians: 90 degrees gives 1.
    float t = std::tan(fov * 3.14159265358979f / 360.0f);
    float nx = pixel.x / viewport.x * 2.0f - 1.0f, ny = 1.0f - pixel.y / viewport.y * 2.0f;
    Vec3 local{nx * t * aspect, ny * t, -1.0f};
    return (g.basis * local).normalized();
}

}  // namespace engine
