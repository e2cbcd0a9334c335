#pragma once
// A windmill's sail wheel: four blades on a drum, any of them left off by a mask of lost blades,
// and the loose blade that flies off when the room breaks one. Also the wheel's per-frame pose
// (turning with the room's blade phase, breaking away with the mill's top, growing back at the
// end of a rebuild) and the loose blades' flight, for the town view to call.

#include <memory>
#include <vector>

#include "mesh/shapes.h"
#include "engine/core/vec.h"
#include "sim/map.h"

namespace art {

using engine::Transform;

// What the town view keeps of one mill's wheel.
struct SailWheel {
    engine::MeshNode* rotormesh = nullptr;  // child of the mill's model
    int blades = 0;                         // lost blades the wheel now shows, bit i = blade i
    float spin = 0.0f;                      // phase drawn, rad
    bool rotating = false;                  // the phase has been taken over once
    Vec3 pivot;                             // the hub in the mill's frame
};

// The mill storey's applied state that the wheel follows.
struct MillTop {
    bool top_gone = false;
    float top_age = 0.0f;   // seconds since the top broke (the top's fragment age)
    float progress = 1.0f;  // rebuild progress
    int cut = 0;            // cutaway active when non-zero
};

// One blade in flight.
struct LooseBlade {
    engine::MeshNode* node = nullptr;
    Vec3 vel;         // launch velocity in the world, m/s
    Transform start;  // placement at launch
    float age = 0.0f;
};

class Sails : public Shapes {
public:
    static constexpr Color WOOD = Color::hex(0x824225);
    static constexpr Color WHITE = Color::hex(0xfff0ca);
    static constexpr Color RED = Color::hex(0xd74030);
    static constexpr Color GOLD = Color::hex(0xffb32c);
    // The point of a blade, in its own frame at the hub, about which a loose blade turns.
    static constexpr Vec3 PIVOT{-0.4f, 3.04f, 0.0f};
    // The wheel's largest z, whatever its mask.
    static constexpr float FRONT = 0.815f;
    static constexpr float BREAK_TIME = 1.28f;  // s for a broken wheel to fall and shrink away
    static constexpr float GROW_FROM = 0.74f;   // rebuild progress at which the wheel reappears
    static constexpr float RANGE = 452.0f;  // m, the visibility range of every node the town mounts

    // The wheel with every blade whose bit of mask is clear; only the low four bits count. Built
    // once per mask and kept.
    static const std::shared_ptr<engine::Mesh>& wheel(int mask);
    // One blade whose origin is its PIVOT; built once and kept.
    static const std::shared_ptr<engine::Mesh>& fragment();

    // Blade i's turn on a wheel turned by spin: 45 deg + i x 90 deg further about the hub axis.
    static engine::Basis blade_frame(float spin, int i);
    // The hub in the mill's frame for a mill of half extents half.
    static Vec3 hub(sim::Vec2 half);

    // Set-up: places the wheel node at the hub with the record's lost blades; returns the
    // half depth of the mill's blocking box that covers the wheel.
    static float setup(SailWheel& w, const sim::Site& h);

    // One frame of a visible mill: phase, lost blades (shedding loose blades into debris when the
    // top stands and the mill is within the effects range), visibility and pose. time is the town
    // clock; d2 the squared distance to the focus; mill the mill model's world placement.
    static void update(SailWheel& w, const sim::Site& h, double dt, double time, float d2, float fx_range,
                       const MillTop& top, const Transform& mill, class SailDebris& debris);

    // The wheel's local transform for a phase and top state; false when the wheel is hidden.
    static bool pose(const SailWheel& w, const MillTop& top, Transform& out);

    void _blade(const engine::Basis& frame, Vec3 origin);
};

// The loose blades of the whole town, capped at twice the quality level's breakage limit.
class SailDebris {
public:
    std::vector<LooseBlade> _debris;
    int _limit = 3;  // breakage limit of the quality level

    explicit SailDebris(engine::Node& parent) : _parent(parent) {}

    // Launches blade i of a wheel drawn at phase spin on a mill placed at mill; nothing when the
    // list is full.
    void _shed(const SailWheel& w, const Transform& mill, int i);
    // Moves every loose blade by dt, freeing those that have lain long enough.
    void _fall(float dt);

    // Where a blade launched at start with velocity vel stands after t seconds, and its scale;
    // false once it is to be freed.
    static bool flight(const Transform& start, Vec3 vel, float t, Transform& out);

private:
    engine::Node& _parent;
};

}  // namespace art
