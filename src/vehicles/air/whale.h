#pragma once
// A cartoon whale: a plump blue body with a pale belly, big eyes, a smile, pink cheeks, a golden
// crown, two flippers, a tail with flukes and a fountain of bubbles from its blowhole. It idles
// with a slow bob, sway, tail beat and blink, and in its excited state bounces, rocks, flaps and
// blows a bigger fountain. Whoever places it builds it once (`_ready`) and calls `animate` every
// frame with a steadily increasing time.
//
// Own coordinates: y up, the head toward +z (nose at z = 4), the tail toward -z.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/core/vec.h"

namespace air {

using engine::Basis;
using engine::Color;
using engine::Vec3;

class Whale : public engine::Node {
public:
    static constexpr Color SKY = Color::hex(0x21afff);
    static constexpr Color BLUE = Color::hex(0x1178e9);
    static constexpr Color PALE = Color::hex(0x8decff);
    static constexpr Color BELLY = Color::hex(0xfffcf1);
    static constexpr Color INK = Color::hex(0x17264d);
    static constexpr Color SUN = Color::hex(0xffb313);
    static constexpr Color LEMON = Color::hex(0xfff063);
    static constexpr Color PINK = Color::hex(0xff8399);

    static constexpr Vec3 REAR{0.0f, 0.15f, -2.12f};   // the tail node
    static constexpr Vec3 SPRAY{-0.29f, 1.5f, 0.76f};  // the blowhole
    static constexpr float EYES_Y = 0.17f;
    static constexpr int DROPS = 18;

    explicit Whale(std::string name = "Whale");

    // Start-up: builds the rig and its parts (meshes shared by every whale), then poses it at 0.
    void _ready();
    // t: running time in seconds; excited: the excited state. Nothing before start-up.
    void animate(double t, bool excited);

    // The part meshes by name ("Whale", "Eyes", "Tail", "Left", "Right", "Fountain").
    static const std::shared_ptr<engine::Mesh>& _model(const std::string& part);

    engine::Node* rig = nullptr;
    engine::MeshNode* eyes = nullptr;
    engine::MeshNode* tail = nullptr;
    std::array<engine::MeshNode*, 2> flippers{};  // left, right
    engine::MultiMeshNode* fountain = nullptr;
    float joy = 0.0f;

private:
    double _last = -1.0;
};

}  // namespace air
