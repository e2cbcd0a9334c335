#pragma once
// Bakes posed parts of a figure into one still mesh: each listed node and its shown descendants,
// in their current pose relative to the figure, appended to one mesh-kit builder.

#include <initializer_list>
#include <memory>

#include "engine/gfx/mesh.h"
#include "engine/gfx/node.h"

namespace figures {

std::shared_ptr<engine::Mesh> bake(const engine::Node& root, std::initializer_list<const engine::Node*> parts);

}  // namespace figures
