#pragma once
// The showroom floor under the car in the garage: a large shader-drawn floor whose pattern is
// scaled to the car's length, a fill light the garage camera moves with itself, and the player's
// drag offset of the showroom camera with the pause it puts on the automatic orbit.

#include <memory>

#include "engine/gfx/material.h"
#include "engine/gfx/node.h"
#include "engine/gfx/omni_light.h"

namespace art {

class Paddock : public engine::Node {
public:
    static constexpr float SIZE = 520.0f;   // the floor plane's side, metres
    static constexpr double HOLD = 3.2;     // seconds a drag holds the orbit

    Paddock();

    std::shared_ptr<engine::Material> floor_material;  // parameter `scale_factor`
    engine::OmniLight* fill = nullptr;
    int kind = -1;
    double rotation_offset = 0.0;  // radians, -pi..pi
    double pause = 0.0;            // seconds before the orbit resumes

    // The pattern's scale for a kind: 2.78 / the car's span.
    static float scale_for(int kind);
    // The HUD's preview drag, radians.
    void drag(double delta);
    // Every garage frame: the own car's ground point and heading, its kind, the frame time.
    void update_pose(const engine::Transform& tr, int model, double dt);
    // Every frame outside the garage.
    void rest();
};

}  // namespace art
