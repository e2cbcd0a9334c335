#pragma once
// The on-foot figure. Walker is the jointed rig (suit, helmet, two arms with gloves, two legs with
// boots, a spark ball) whose part meshes are built once per suit level; Pilot is the live figure
// of one walker that the stage drives every frame from its car record: it follows the record's
// position and heading, walks with a spring-lagged torso, holds its device by weapon mode, hangs
// under its parachute while gliding, wears vest bands, carries a marker ring and flashes at shots.
//
// Frame: metres, +y up, the figure faces -z, +x its right; the root stands 0.06 above the floor.

#include <array>
#include <limits>
#include <map>
#include <memory>

#include "engine/gfx/mesh_node.h"
#include "engine/gfx/node.h"
#include "figures/devices.h"
#include "net/wire.h"
#include "sim/vec.h"

namespace figures {

struct WalkerParts {
    std::shared_ptr<engine::Mesh> body, head, arm, hand, leg, foot, ball;
};

class Walker : public engine::Node {
public:
    explicit Walker(std::string name = "Walker") : engine::Node(std::move(name)) {}

    int rank = 1;  // suit level 1..3, set before build
    double _clock = 0.0;

    engine::MeshNode* _torso = nullptr;
    engine::MeshNode* _helmet = nullptr;
    std::array<engine::MeshNode*, 2> _upper{};
    std::array<engine::MeshNode*, 2> _forearm{};
    std::array<engine::MeshNode*, 2> _thigh{};
    std::array<engine::MeshNode*, 2> _shin{};
    engine::MeshNode* _ball = nullptr;

    // Mounts the rig in its rest pose (clamping rank first). Idempotent.
    virtual void build();
    bool built() const { return _torso != nullptr; }

    static const WalkerParts& parts(int level);
    static WalkerParts _make_parts(int level);
    static std::map<int, WalkerParts>& _cache();

    // Sets a rig node's rotation (Ry*Rx*Rz) keeping its position.
    static void turn(engine::Node& n, engine::Vec3 angles);
    static void place(engine::Node& n, engine::Vec3 pos, engine::Vec3 angles);
};

class Pilot : public Walker {
public:
    Pilot() : Walker("Pilot") {}

    // Set before build.
    bool owned = false;
    int suit_color = 0;

    engine::MeshNode* parachute = nullptr;
    engine::MeshNode* device = nullptr;
    engine::MeshNode* jacket = nullptr;
    engine::MeshNode* halo = nullptr;
    engine::MeshNode* flash = nullptr;
    bool gliding = false;
    int mode = -1;
    int loaded = -1;
    bool rifle_held = false;
    int last_fired = 0;
    double pulse = 0.0;
    double speed = 0.0;
    BarrelSpin rotary;
    // Gait state.
    engine::Vec3 follow_velocity;
    double recoil = 0.0;
    sim::Vec2 lag, lag_rate;
    double phase = 0.0;
    double stride = 0.0;
    double landing = 0.0;
    double last_heading = 0.0;
    double heading = 0.0;
    double torso_yaw = 0.0;

    void build() override;
    // One rendered frame of the figure of car record c.
    void drive(const net::wire::CarView& c, double dt, bool fresh,
               double local_pitch = std::numeric_limits<double>::infinity(), sim::Vec2 offset = {});
    void aim_rifle(double angle);

    // The vest bands shown (0 hidden), for tests.
    int vest_shown = 0;

    static std::shared_ptr<engine::Mesh> _airborne();
    static std::shared_ptr<engine::Mesh> _jacket(int level);
    static std::shared_ptr<engine::Mesh> _circle(bool own);

private:
    void _wobble(double look, double kick, double dt);
    void _grasp(int i, engine::Vec3 target);
    void _pick_device(int shown, int count, bool rifle);
};

}  // namespace figures
