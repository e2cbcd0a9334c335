#pragma once
// The collectable star the track stands along the road: a five-pointed star in the x-y plane,
// outer radius 1, inner radius 0.54, with an orange bevel and a low pyramid of yellow facets on
// each face.

#include <memory>

#include "engine/gfx/mesh.h"

namespace toys {

// A new mesh with its own glowing, double-sided material (made on request, not cached).
std::shared_ptr<engine::Mesh> star();

}  // namespace toys
