#pragma once
// A node that draws a mesh (or nothing until it is given one).

#include <memory>

#include "engine/gfx/mesh.h"
#include "engine/gfx/node.h"

namespace engine {

class MeshNode : public Node {
public:
    explicit MeshNode(std::string name = {}, std::shared_ptr<Mesh> mesh = nullptr)
        : Node(std::move(name), Kind::mesh), mesh(std::move(mesh)) {}

    std::shared_ptr<Mesh> mesh;
    // Replaces every surface's material when set.
    std::shared_ptr<Material> material_override;
};

}  // namespace engine
