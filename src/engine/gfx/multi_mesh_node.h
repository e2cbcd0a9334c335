#pragma once
// A node that draws an instanced mesh; instance transforms are relative to the node.

#include <memory>

#include "engine/gfx/multi_mesh.h"
#include "engine/gfx/node.h"

namespace engine {

class Material;

class MultiMeshNode : public Node {
public:
    explicit MultiMeshNode(std::string name = {}, std::shared_ptr<MultiMesh> multimesh = nullptr)
        : Node(std::move(name), Kind::multi_mesh), multimesh(std::move(multimesh)) {}

    std::shared_ptr<MultiMesh> multimesh;
    std::shared_ptr<Material> material_override;
};

}  // namespace engine
