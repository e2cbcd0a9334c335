#include "engine/audio/audio_space.h"

#include <algorithm>
#include <cmath>

namespace engine {

Heard hear(const Transform& camera, Vec3 point, float unit_size, float max_distance) {
    Heard h;
    Vec3 to = point - camera.origin;
    h.distance = to.length();
    Vec3 right = camera.basis.x.normalized();
    // The sideways share of the direction: straight ahead or behind is centred, beside is full.
    if (h.distance > 1e-6f) h.pan = std::clamp(to.dot(right) / h.distance, -1.0f, 1.0f);
    if (unit_size > 0.0f && h.distance > unit_size) h.gain = unit_size / h.distance;
    if (max_distance > 0.0f && h.distance > max_distance) h.gain = 0.0f;
    return h;
}

}  // namespace engine
