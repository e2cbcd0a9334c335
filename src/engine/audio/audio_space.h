#pragma once
// Turns a 3D point heard from a camera into a pan and a gain for a voice. The camera looks down
// its -z axis with x to its right, as the renderer's cameras do.

#include "engine/core/vec.h"

namespace engine {

struct Heard {
    float pan = 0.0f;       // -1 left .. +1 right, before the voice's pan strength
    float gain = 1.0f;      // distance attenuation (1 when attenuation is off)
    float distance = 0.0f;  // metres from the camera
};

// `unit_size` 0 turns distance attenuation off (gain 1); otherwise the gain falls as
// unit_size / distance beyond unit_size. Beyond `max_distance` (when above 0) the gain is 0.
Heard hear(const Transform& camera, Vec3 point, float unit_size = 0.0f, float max_distance = 0.0f);

}  // namespace engine
