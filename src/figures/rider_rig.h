#pragma once
// The seated rider: the crew member drawn in one seat of a vehicle, fitted to the seat's geometry,
// holding the seat's gun in one hand and, for the driver, the wheel in the other. Its origin is
// the seat's hip point in the kit's space; the node is scaled by the seat's scale. Every rendered
// frame the kit poses it: springs from the vehicle's motion, an idle gaze, a held aim after a
// shot that follows its target, recoil, and a hit reaction with a slump and dizzy stars.

#include <vector>

#include "vehicles/rider.h"
#include "engine/gfx/mesh_node.h"
#include "sim/room.h"

namespace figures {

// Makes every vehicle kit built from now on seat these riders (the stage and the tools that draw
// vehicles call it once).
void seat_riders();

class Crew : public art::Rider {
public:
    Crew() : art::Rider("Crew") {}

    static constexpr double CHEST = 0.3275;
    static constexpr double RELEASE = 0.47;
    static constexpr double FLASH_LOCK = 0.048;
    static constexpr engine::Vec3 BED_REACH{0.745f, -0.094f, -0.405f};
    static constexpr engine::Vec3 SOLO_REACH{0.342f, 0.141f, -0.494f};
    static constexpr engine::Vec3 EXTENSION{0, 0.115f, -0.614f};
    static constexpr engine::Vec3 HIGH_GRIP{0, 0.178f, -0.484f};

    void setup(int slot, int kind, int rank, int capacity, int featured = -1) override;
    engine::Vec3 flash_point() const override;
    engine::Vec3 torso() const override;

    void fire(sim::Vec2 direction = {}, double elevation = 0.0) override;
    // carries_target: the record comes from a local room, whose pulse records name their target
    // (-1 none); snapshot records carry none and the aim picks the nearest record along it.
    void observe(const sim::Pulse* shot, const art::Records& actors, bool carries_target = false) override;
    void follow(double dt, const sim::Car& source, const art::Records& actors) override;
    void pose(sim::Vec2 direction) override;
    void tick(double dt, double clock, double wound, engine::Vec3 impulse = {}, double turn = 0.0, double road = 0.0,
              bool showroom = false, double yaw = 0.0, engine::Vec3 viewer = {}, bool inspect = false) override;
    void rest_for_display() override;

    // Fitting.
    int _seat = 0, _side = -1, _hand = -1, _rank = 0, _code = 0, _kind = 0;
    bool _braced = false;
    double _hold = 0.0;
    double _arm_kick = 1.0;
    int _style = 0;
    bool _tight = false, _open = false, _center = false, _deck = false, _van_window = false, _limo_window = false;
    bool _solo_driver = false, _over_bed = false, _rotary_gun = false;
    double _sill = 0, _ceiling = 0, _edge = 0, _window_center = 0;
    engine::Vec3 _wheel_center;
    engine::Basis _rim;
    engine::Vec3 _waist{0.11f, 0.195f, -0.114f};
    double _torso_size = 1.0, _helmet_size = 1.0, _freedom = 1.0;
    engine::Vec3 _grip_home{0, 0, -0.32f};
    engine::Vec3 _support;
    engine::Aabb _bound;
    std::shared_ptr<engine::Mesh> _rest_hand, _bracing_hand;
    int _grip = 0;  // 0 default, 1 extended, 2 raised, 3 pod reach

    // Parts.
    engine::MeshNode* legs = nullptr;
    engine::MeshNode* _body = nullptr;
    engine::MeshNode* _head = nullptr;
    engine::MeshNode* _free = nullptr;
    engine::MeshNode* _relaxed = nullptr;
    engine::MeshNode* _arm = nullptr;
    engine::MeshNode* _prop = nullptr;
    engine::MeshNode* _rotor = nullptr;
    engine::MeshNode* _status = nullptr;
    engine::MeshNode* _sleeve_link = nullptr;
    engine::MeshNode* _upper_link = nullptr;
    engine::MeshNode* _fist = nullptr;
    engine::MeshNode* _stars = nullptr;

    // Pose state.
    sim::Vec2 _target, _face;
    double _elevation = 0.0;
    double _reach = 0.0;
    double _bias = 0.0, _slope = 0.0;
    sim::Vec2 _last_delta;
    engine::Vec3 _bend, _rate;
    sim::Vec2 _neck, _sway;
    double _flinch = 0.0;
    double _timer = 0.0, _last_timer = 0.0;
    engine::Basis _lean;
    engine::Vec3 _pivot;
    double _shoulders = 0.0;
    double _steering = 0.69;
    double _flash_age = 1.0;
    double _spin = 0.0;
    int _port = 0;
    bool _blink = false;
    double _look_at = 0.0;
    bool _posed = false;
    bool _inspect = false;
    double _yaw = 0.0;
    double _clock = 0.0;
    // Spring sub-steps run by the last pose step (tests).
    int _substeps = 0;
    double _reaction = 6.0;  // t of the hit reaction
    double _head_x = 0.0, _head_y = 0.0, _head_z = 0.0;  // helmet angles

private:
    // The values one pose step hands from stage to stage.
    struct Beat {
        double a = 0.0;          // aim blend
        double phi = 0.0, wave = 0.0;  // the rider's rhythm and its sine
        double commotion = 0.0;
        double bob = 0.0;
        double nod = 0.0, bank = 0.0;
        double gaze = 0.0, heading = 0.0, roll = 0.0, pitch = 0.0;
    };
    // The rhythm, the springs under the ride's impulse, flinch and bob.
    void _ride(Beat& b, double dt, double clock, engine::Vec3 impulse, double turn, double road, bool showroom);
    // Nod and bank as the seat's fitting allows, and the chest pivot.
    void _lean_by_fitting(Beat& b, bool inspect);
    // Where the head looks: its glance, the showroom viewer, and the head's pitch and roll.
    void _gaze(Beat& b, double dt, double clock, bool showroom, engine::Vec3 viewer);
    void _turn_shoulders(Beat& b, bool showroom, bool inspect);
    void _arms(const Beat& b, bool inspect);
    // The rotary gun's carousel and the muzzle flash's life.
    void _spin_and_flash(double dt);
    void _hold_aim(sim::Vec2 d, double e);
    void _point(double w);
    void _springs(double dt, engine::Vec3 impulse, engine::Vec3 target, double mobility);
    double _hit_timer(double dt, double wound);
    void _hit_reaction(double t, double clock);
    void _place_chest_head();
    void _place_hands();
    void _set_eyes(bool shut);
    bool _live() const;
    engine::Basis _torso_basis() const;
};

}  // namespace figures
