#pragma once
// A camera node: it looks down its own -z axis, y up.

#include "engine/gfx/node.h"

namespace engine {

enum class Projection { Perspective, Orthographic };

class Camera : public Node {
public:
    explicit Camera(std::string name = {}) : Node(std::move(name)) {}

    Projection projection = Projection::Perspective;
    float fov = 70.0f;   // vertical field of view, degrees (perspective)
    float size = 10.0f;  // height of the view, metres (orthographic)
    float near = 0.05f;
    float far = 1000.0f;
    // Moves the eye this many metres along the camera's own up axis without moving the node, so a
    // shake of the view leaves the node's transform (and whatever is placed from it) alone.
    float v_offset = 0.0f;

    // The transform the view is seen from: the global one with the vertical view offset applied.
    Transform eye_transform() const;

    Mat4 projection_matrix(float aspect) const;
    Mat4 view_matrix() const;
    Vec3 forward() const;
    // True when the world point lies behind the camera's near plane.
    bool is_behind(Vec3 point) const;
    // The world point's pixel in a viewport of the given size (y down); (-1, -1) behind the camera.
    Vec2 unproject_to_screen(Vec3 point, Vec2 viewport) const;
    // The world direction through a viewport pixel (y down), unit length.
    Vec3 ray_direction(Vec2 pixel, Vec2 viewport) const;
};

}  // namespace engine
