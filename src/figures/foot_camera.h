#pragma once
// The camera rig of the local player on foot: over the shoulder, kept clear of the town's walls,
// floors and ceilings, aimed at the point the player's shots would hit, zoomed while aiming; a
// first-person view with its own view model when there is no room behind or the player asks.
// Its yaw and pitch are the player's on-foot aim. A child of the stage's camera.

#include <optional>

#include "engine/gfx/camera.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/node.h"
#include "figures/devices.h"
#include "net/wire.h"

namespace figures {

class Pilot;

class Sight : public engine::Node {
public:
    Sight();

    double yaw = -3.14159265358979323846 / 2;
    double pitch = -0.045;
    bool first_person = false;
    bool aiming = false;
    engine::MeshNode* flash = nullptr;

    double zoom = 0.0;
    double reach = 1.0;
    double shoulder = 1.0;
    bool close = false;
    std::optional<engine::Vec3> parallax;
    int mode = -1;
    int loaded = -1;
    bool rifle_held = false;
    int previous = -1;
    double kick = 0.0;
    double flash_time = 0.0;
    double rhythm = 0.0;
    engine::MeshNode* hand = nullptr;
    engine::MeshNode* support = nullptr;
    engine::MeshNode* sleeve = nullptr;
    BarrelSpin rotary;
    // The visible screen's aspect (width / height), set by the stage.
    double aspect = 16.0 / 9.0;

    void turn(engine::Vec2 delta, double screen_height);
    void follow(engine::Camera& camera, Pilot& actor, const net::wire::CarView& p, const net::wire::FrameState& state,
                double dt);
    void reset();

    // The share of the offset from `at` the camera may use before meeting a floor, ceiling or wall.
    static double _clearance(engine::Vec3 at, engine::Vec3 offset, const std::vector<sim::Site>& houses);
    static double _focus_distance(engine::Vec3 eye, engine::Vec3 d, const net::wire::FrameState& state);
    engine::Basis look() const;

private:
    void _frame_opening(engine::Vec3 from, engine::Vec3 to, const std::vector<sim::Site>& houses, double dt);
    void _view_model(const net::wire::CarView& p, double speed, double narrow, double dt);
};

}  // namespace figures
