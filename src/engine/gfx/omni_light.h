#pragma once
// A point light: full strength at its node, falling to nothing at `range` metres.

#include "engine/gfx/node.h"

namespace engine {

class OmniLight : public Node {
public:
    explicit OmniLight(std::string name = {}) : Node(std::move(name), Kind::omni_light) {}

    Color color{1, 1, 1, 1};  // sRGB
    float energy = 1.0f;
    float range = 5.0f;
};

}  // namespace engine
