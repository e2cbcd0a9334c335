#pragma once
// A small cottage on a work pad shown as a building site: while unbuilt, nine parts rise into
// place one after the other as the building progress grows, under a floating build marker; once
// built, the whole cottage is one mesh; when a built cottage is lost, its parts fly apart and
// shrink away. The owner places the node, calls setup once and feeds it the site's state.

#include <array>
#include <memory>

#include "mesh/shapes.h"
#include "engine/gfx/node.h"

namespace art {

class House : public engine::Node {
public:
    static constexpr Color NAVY = Color::hex(0x203958);
    static constexpr Color CREAM = Color::hex(0xfff7dd);
    static constexpr Color GLASS = Color::hex(0x1382bb);
    static constexpr Color SKY = Color::hex(0x6de7f7);
    static constexpr Color GOLD = Color::hex(0xffbe1c);
    static constexpr Color RED = Color::hex(0xf34e30);
    static constexpr Color TEAL = Color::hex(0x00cba9);
    static constexpr float CHUNK_TIME = 1.42f;  // s, the length of the collapse
    static constexpr int PARTS = 9;

    // The meshes of one side, built once and shared by every cottage of that side.
    struct Assets {
        std::shared_ptr<engine::Mesh> whole;
        std::array<std::pair<std::shared_ptr<engine::Mesh>, Vec3>, PARTS> parts;
        std::shared_ptr<engine::Mesh> sign;
        std::shared_ptr<engine::Mesh> pad;
    };
    static const Assets& assets(int side);

    explicit House(std::string name = "House") : engine::Node(std::move(name)) {}

    // side +1 or -1 (anything else counts as +1).
    void setup(int side = 1);
    // The site's state; any time, every frame allowed. progress is clamped to 0..1.
    void sync_state(bool built, float progress);
    // One frame of animation; runs by itself (on_frame) only while the cottage is not whole.
    void step(double dt);
    bool animating() const { return bool(on_frame); }

    engine::MeshNode* _intact = nullptr;
    engine::MeshNode* _sign = nullptr;
    engine::MeshNode* _pad = nullptr;
    std::array<engine::MeshNode*, PARTS> _parts{};
    std::array<Vec3, PARTS> _homes{};
    int _side = 1;
    bool _started = false;
    bool _built = false;
    double _clock = 0.0;
    double _collapse = -1.0;
    float _target = 0.0f;
    float _fraction = 0.0f;

private:
    void _animate(bool on);
    void _show_whole();
    void _collapse_pose(float t);
};

}  // namespace art
