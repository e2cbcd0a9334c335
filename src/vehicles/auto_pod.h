#pragma once
// The roof weapon pod: the twin rocket rack ("Comet") or the laser turret ("Bumble") mounted on a
// vehicle at its module's mount point. A pedestal, a head that swivels to aim, two missiles on
// rails (rocket pod), a muzzle glimmer, fault markers for lost parts and the part that grows back
// while it is repaired. The turret's beam is an `art::Glow` made when it first has an end point.
//
// Pod frame = the vehicle frame: x right, y up, the vehicle faces -z; the head looks along -z.

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "mesh/shapes.h"
#include "engine/gfx/mesh_node.h"

namespace sim {
struct Car;
}

namespace art {

using engine::Vec2;

// The turret's beam, placed in world space every frame it is traced.
class Glow : public engine::Node {
public:
    Glow();
    engine::MeshNode* core = nullptr;
    engine::MeshNode* edge = nullptr;
    engine::MeshNode* point = nullptr;
    std::array<engine::MeshNode*, 6> sparks{};
    float time = 0.0f;
    Vec3 previous;

    // Draws the beam from source to target (world points) for this frame; touched shows the impact.
    void trace(Vec3 source, Vec3 target, float dt, bool touched);
};

class AutoPod : public engine::Node {
public:
    static constexpr float TRACK = 0.335f;
    static constexpr float NOSE = 0.825f;
    static constexpr float EMITTER = 0.93f;
    static constexpr float LOD = 120.0f;
    static constexpr Color INK = Color::hex(0x0c1a32);
    static constexpr Color NAVY = Color::hex(0x253952);
    static constexpr Color GOLD = Color::hex(0xffb713);
    static constexpr Color LIGHT = Color::hex(0xfff8df);
    static constexpr Color CORAL = Color::hex(0xff493d);
    static constexpr Color MINT = Color::hex(0x21ffe2);
    static constexpr Color COOL = Color::hex(0x7294b9);

    using Piece = std::pair<std::shared_ptr<engine::Mesh>, engine::Transform>;

    AutoPod() : engine::Node("Comet") {}

    int seat = 0;
    bool _rocket = false;
    engine::MeshNode* _plinth = nullptr;
    engine::MeshNode* _head = nullptr;
    engine::MeshNode* _spark = nullptr;
    std::array<engine::MeshNode*, 2> _pair{};
    engine::MeshNode* _fault = nullptr;
    engine::MeshNode* _returning = nullptr;
    Glow* _beam = nullptr;
    float _nose = NOSE;
    float _rack = -1.0f;
    bool _single = false;
    int _damage = 0;
    int _active = 0;
    float _repair = 0.0f;
    float _age = 2.0f;
    float _clock = 0.0f;
    bool _tracked = false;
    float _angle = 0.0f;
    std::optional<Vec3> _tip;
    bool _contact = false;
    // The head's turn without its repair scale.
    engine::Basis _turn;
    float _size = 1.0f;

    void setup(int kind, int index, int code);
    void track(const sim::Car& c, Vec3 offset = {});
    void magazine(float rack, bool single, int damage = 0, int active = 0, float repair = 0.0f);
    void fire(Vec2 direction = {}, float pitch = 0.0f, int track = -1);
    void tick(float dt, bool shown);
    Vec3 flash_point(int track = -1) const;
    std::vector<Piece> detached_parts(int bit) const;
    // Everything lost: no shots, no glimmer, no beam.
    bool blocked() const { return _damage == (_rocket ? 3 : 1); }

    static std::shared_ptr<engine::Mesh> flight_mesh(int kind = 12);
    static std::shared_ptr<engine::Mesh> _pedestal(bool rocket);
    static std::shared_ptr<engine::Mesh> _tray(int damage, int active);
    static std::shared_ptr<engine::Mesh> _marker(bool rocket, int damage, int active);
    static std::shared_ptr<engine::Mesh> _platform(int bit);
    static std::shared_ptr<engine::Mesh> _projector();
    static std::shared_ptr<engine::Mesh> _turret_head(bool sleeping);
    static std::shared_ptr<engine::Mesh> _glimmer();

private:
    void _pose_head();
    void _repair_pose();
};

}  // namespace art
