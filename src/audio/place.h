#pragma once
// Puts a positional voice at a point of the world (the room's ground point (x, y) at height z
// stands at (x, z, y)): heard from the camera, the position only pans it.

#include "engine/audio/mixer.h"
#include "sim/vec.h"

namespace engine {
class Camera;
}

namespace audio {

// The pan of a room point at height z heard from the camera; centred without a camera.
float pan_of(const engine::Camera* camera, sim::Vec2 ground, double height);

}  // namespace audio
