#pragma once
// The aircraft and flying saucers: the id's aircraft scene painted with one paint of its own, its
// impact pieces as `wheels`, the other pieces as `parts`, and the moving part of its air type
// (propeller, rotor, flame, fan or disc) turning with an engine that runs down when wrecked.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/mesh_node.h"
#include "engine/gfx/node.h"

namespace engine {
class Material;
}
namespace cars {
class Beacons;
}

namespace air {

class Air : public engine::Node {
public:
    // Body and trim of the built-in aircraft 100-103 by air type and variant modulo 4.
    static const uint32_t COLORS[4][4][2];
    // Impact pieces by air type, in damage-mask order, and the drive and auxiliary parts.
    static const char* const IMPACT_PARTS[5][4];
    static const char* const DRIVE[5];
    static const char* const AUX[5];  // nullptr: none

    explicit Air(std::string name = "Air") : engine::Node(std::move(name)) {}

    void build(int kind, int variant = 0);
    void animate_air(double dt, double speed, double steer);

    std::vector<engine::MeshNode*> wheels;
    std::vector<engine::MeshNode*> parts;
    bool wrecked = false;
    engine::Node* _model = nullptr;
    std::shared_ptr<engine::Material> _paint;
    engine::MeshNode* _drive = nullptr;
    engine::MeshNode* _aux = nullptr;
    int _id = 0;
    double _clock = 0.0;
    double _spin = 0.0;
    double _turn = 0.0;
    double _power = 1.0;
    cars::Beacons* beacons = nullptr;
};

}  // namespace air
