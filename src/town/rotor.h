#pragma once
// A mill's sails: a mesh node that turns about its own z axis at the windmill rate, by frame time.

#include <memory>
#include <string>

#include "engine/gfx/mesh_node.h"

namespace scenery {

class Rotor : public engine::MeshNode {
public:
    static constexpr float RATE = 0.58f;  // rad/s, the windmill rate of the world layout

    explicit Rotor(std::string name = "Rotor", std::shared_ptr<engine::Mesh> mesh = nullptr);
    // One frame's turn; a frame time that is not a finite positive number turns nothing.
    void turn(double dt);
    // Radians turned since the node's basis was last set by anyone else, in [0, 2 pi).
    float angle() const { return _angle; }

private:
    // The turn is rebuilt from the resting basis each frame rather than accumulated, so hours of
    // frames do not drift the basis off a rotation.
    engine::Basis _rest;
    engine::Basis _written;
    bool _started = false;
    float _angle = 0.0f;
};

}  // namespace scenery
