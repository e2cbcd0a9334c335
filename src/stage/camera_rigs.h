#pragma once
// The stage's camera rigs: a chase camera behind the own vehicle, a fixed overhead boom for a
// figure in the air or knocked down, and an orbit around the car on the garage floor. The stage
// keeps one set of these fields and calls `work_view` and `_camera` once per rendered frame;
// tests drive a rig on its own camera.

#include <optional>
#include <vector>

#include "town/camera_arm.h"
#include "engine/gfx/camera.h"
#include "sim/room.h"

// The own vehicle as the stage draws it: its point on the ground, heading, height and crew; on
// foot, where the own figure stands when it is drawn.
struct RigSubject {
    sim::Vec2 pos;
    double yaw = 0.0;
    double z = 0.0;
    int crew = 0;
    std::optional<engine::Vec3> figure;  // world position of the shown own figure, none when hidden
};

// What the garage floor and the cabin view tell the orbit.
struct GarageFloor {
    bool paused = false;          // the player's drag holds the orbit
    double rotation_offset = 0.0;  // the player's drag, radians
    engine::Vec3 fill;            // written: the fill light's place in the floor's space
    bool inspect = false;         // inspecting the cabin
    engine::Vec3 cabin_focus;     // in the car's frame
    double cabin_distance = 0.0;
};

// One frame's circumstances of the rig.
struct RigFrame {
    double dt = 0.0;
    bool garage = false;
    bool showroom = false;
    double aspect = 1.0;   // the visible viewport's width / height
    double elapsed = 0.0;  // the stage's clock, s
};

class CameraRigs {
public:
    // -1 unset (the next chase or garage frame jumps), 0 chase, 1 on foot in the air or knocked
    // down, 2 garage orbit, 3 on foot on the ground.
    int view_mode = -1;
    double yaw = 0.0;
    double behind = 0.0;
    double chase_zoom = 0.0;  // the player's zoom, -1 far .. 1 near
    double _zoom_blend = 0.0;
    double _rear_interest = 0.0;  // how strongly a car closes in behind, 0..1
    double _rear_blend = 0.0;
    engine::Vec3 _free_eye;
    double _compression = 0.0;
    double _under = 0.0;
    double _side = 0.0;
    double shake = 0.0;
    double last_speed = 0.0;
    sim::Vec2 work_focus;
    double work_hold = 0.0;
    double work_blend = 0.0;
    double _flying = 0.0;
    double garage_time = 0.0;
    double _orbit = 0.0;
    double _garage_side = 0.0;

    // The work view's bookkeeping, before the rig: the site the own car pushes or builds on.
    void work_view(const sim::Car& p, const std::vector<sim::Site>& houses, double dt, bool garage, bool walking);
    // Places the camera for the chase, on-foot boom and garage rigs. The boom stands over the own
    // figure while it is shown and up, else over the record's foot point.
    // arm: the town's wall and tree test over houses, the frame state's sites.
    void _camera(engine::Camera& camera, const RigSubject& a, const sim::Car& p, const RigFrame& f,
                 art::CameraArm& arm, const std::vector<sim::Site>& houses, GarageFloor& floor);

private:
    // The own car's frame for one chase or garage step: the anchor on the ground turned by the
    // followed yaw, whether the camera jumps this frame, and what the kind changes.
    struct RigPlace {
        engine::Vec3 anchor;
        engine::Basis rot;
        engine::Transform tr;
        bool instant = false;
        bool fleet = false;
        double big = 0.0;  // 1 for the large kinds
        bool turret = false;
        bool landscape = true;
    };
    // Where the rig wants the camera this frame, before the camera moves there.
    struct RigShot {
        engine::Vec3 pos, target;
        double fov = 54.0;
        double aim_weight = 0.0;
    };

    void _boom(engine::Camera& camera, const RigSubject& a, const sim::Car& p, const RigFrame& f);
    // Picks the mode, decides the jump and turns the followed yaw toward the car's.
    RigPlace _follow_car(const engine::Camera& camera, const RigSubject& a, const sim::Car& p, const RigFrame& f);
    void _orbit_shot(RigShot& shot, const RigPlace& at, const sim::Car& p, const RigFrame& f, GarageFloor& floor);
    void _chase_shot(RigShot& shot, const RigPlace& at, const RigSubject& a, const sim::Car& p, const RigFrame& f);
    // The swing toward the site the car pushes or builds on.
    void _work_shot(RigShot& shot, const RigPlace& at) const;
    // Walls shorten the arm and lift the camera, tree crowns drop it beside the car, and the
    // eye travels at most so far a frame.
    void _clearance(RigShot& shot, const RigPlace& at, const engine::Camera& camera, const RigSubject& a,
                    const sim::Car& p, double dt, art::CameraArm& arm, const std::vector<sim::Site>& houses);
    // Whether the ground point lies within the walls of a standing building.
    static bool walled_in(sim::Vec2 at, const std::vector<sim::Site>& houses);
    // The least height of an eye over the ground point: clear of the top of every standing
    // building whose walls it is over, 0 over open ground.
    static double roof_clearance(sim::Vec2 at, const std::vector<sim::Site>& houses);
    // The highest point the town draws of a building, its upper storey included.
    static double drawn_top(const sim::Site& h);
    // Moves the camera toward the shot: at once on a jump, else within the turn limit.
    void _settle(engine::Camera& camera, RigShot shot, const RigPlace& at, const RigFrame& f) const;
};
