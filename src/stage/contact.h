#pragma once
// Soft contact shadows under the cars near the camera's focus: one instanced quad on the ground
// per car, faded out with distance and with height. The sun casts no shadows, so these are the
// only shadows under vehicles. The stage refills it every frame between `begin` and `finish`.

#include <memory>

#include "engine/gfx/multi_mesh_node.h"
#include "sim/vec.h"

namespace art {

class Contact : public engine::MultiMeshNode {
public:
    static constexpr float WIDTH = 3.95f;   // across (x), m
    static constexpr float LENGTH = 6.1f;   // along (z), m
    static constexpr float LIFT = 0.033f;   // above world level 0, m
    static constexpr float OFFSET = 0.1f;   // the same small shift in x and z for every shadow

    Contact();

    // Starts a frame of up to count shadows within radius metres of the focus; the instances grow
    // to count and never shrink.
    void begin(int count, double radius);
    // One shadow at a car's ground position (x, z), heading, height above world level 0 and
    // squared distance from the focus; none beyond the reach, at 3 m or higher, or past count.
    void place(sim::Vec2 pos, double yaw, double height, double d2);
    // Shows exactly the shadows placed since `begin`.
    void finish();

    int used = 0;
    double radius2 = 0.0;
};

}  // namespace art
