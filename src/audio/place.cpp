/*
 * Asks the engine how a point is heard from the camera and keeps just the pan from the answer.
 */
#include "audio/place.h"

#include "engine/audio/audio_space.h"
#include "engine/gfx/camera.h"

namespace audio {

float pan_of(const engine::Camera* camera, sim::Vec2 ground, double height) {
    if (!camera) return 0.0f;
    const engine::Vec3 point{float(ground.x), float(height), float(ground.y)};
    return engine::hear(camera->global_transform(), point).pan;
}

}  // namespace audio
