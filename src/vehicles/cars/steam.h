#pragma once
// The smoke of a locomotive: twelve puffs rising from the "Chimney" in four staggered groups,
// faster and trailing backward with speed (one instanced sphere mesh), and the side rods "RodL"
// and "RodR" circling with the wheels. It hangs at the body's origin.

#include <vector>

#include "engine/gfx/multi_mesh_node.h"
#include "engine/core/vec.h"

namespace engine {
class MeshNode;
}

namespace cars {

class Steam : public engine::MultiMeshNode {
public:
    static constexpr int PUFFS = 12;

    explicit Steam(std::string name = "Steam") : engine::MultiMeshNode(std::move(name)) {}

    // Call once, after this node is added under body. False when the body has no "Chimney" (the
    // smoke then stays hidden; the rods still turn).
    bool setup(engine::Node& body, bool big);
    // wheels in damage-mask order (front-left, front-right, rear-left, rear-right).
    void tick(double dt, double speed, double roll, bool big, const std::vector<engine::MeshNode*>& wheels);

    engine::Node* pipe = nullptr;
    engine::Vec3 origin;
    std::vector<engine::Node*> links;
    std::vector<engine::Vec3> rests;
    double phase = 0.0;
};

}  // namespace cars
