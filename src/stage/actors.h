#pragma once
// The stage's vehicle actors and their level of detail. Every frame, for each car record of the
// frame state, the pass decides whether the vehicle is drawn in detail (a full vehicle model,
// built, updated, hidden and rebuilt here), as a cheap proxy mesh of its kind, or not at all; it
// places the contact shadows and measures how closely a car follows the own car (the chase
// camera's rear view). The budget of detailed cars and their reach follow the quality governor.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/gfx/camera.h"
#include "engine/gfx/mesh_node.h"
#include "vehicles/wreck.h"
#include "engine/gfx/node.h"
#include "net/wire.h"
#include "sim/vec.h"

namespace art {
class Contact;
class Kit;
class Motor;
class Playback;
}  // namespace art
namespace cars {
class Attachments;
class Car;
}  // namespace cars
class Valley;

// The stage's record of one detailed vehicle.
struct Actor {
    engine::Node* car = nullptr;  // the vehicle node, a child of the stage
    cars::Car* scene = nullptr;   // the same node: a scene-built model
    art::Motor* motor = nullptr;  // or the same node: a fleet car
    art::Kit* kit = nullptr;      // under the car node, for kinds below 100
    art::WreckActor wreck;        // what the wreck effects last showed of this vehicle
    int kind = 0;
    int crew = 0;
    std::array<int, 4> loadout{};
    std::array<int, 4> levels{};
    sim::Vec2 pos;
    double yaw = 0.0;
    double z = 0.0;
    int mask = 0;
    int fired = 0;
    double steer = 0.0;
    double arm = 0.0;
    sim::Vec2 lean;  // x roll, y pitch
    bool fresh = true;
    bool park = false;
    sim::Vec2 velocity;
    int away = 0;
    std::optional<bool> display;
    sim::Vec2 attitude;
    double extension = 0.0;
    int side_fired = 0;
    std::optional<double> scoop_reach, scoop_angle, scoop_goal, scoop_yaw;
};

// What the pass needs to know of the frame beyond the frame state.
struct LodFrame {
    double dt = 0.0;
    bool garage = false;
    double age = 0.0;  // the playback's age
    sim::Vec2 focus;   // the own car, or its foot point on foot
    bool walking = false;
    int level = 3;  // quality level 1-4
    bool lite = false;
    bool emergency = false;
    bool minimal = false;
    bool inspect = false;  // the garage's cabin inspection
    // Side culling and the behind test look through this camera; the side planes only when
    // `frustum` is set (the chase and standing on-foot views outside the garage).
    const engine::Camera* camera = nullptr;
    bool frustum = false;
    double aspect = 1.0;
};

class VehicleActors {
public:
    static constexpr double HYSTERESIS = 4.0;  // m added to the reach of a car already detailed
    static constexpr int NEW_LITE = 1;         // new actors a frame at quality 2 and below
    static constexpr int NEW_FULL = 3;
    static constexpr double SHADOW_REACH = 48.0;

    // By slot; none where the slot has no actor. Grown to the frame's cars, never shrunk.
    std::vector<std::unique_ptr<Actor>> cars;
    // By slot: the proxy node, made on first need (null before).
    std::vector<engine::MeshNode*> _traffic;
    // By slot: squared ground distance from the focus, 0 for the own car, -1 when not drawn.
    std::vector<double> _depths;
    // By slot: seconds a candidate has stayed eligible (the emergency state's dwell).
    std::vector<double> _near_time;
    // This frame's detailed slots, nearest first.
    std::vector<int> _detail;
    art::Contact* contact = nullptr;  // the stage's contact shadows, when it has them
    art::Wreck* wreck = nullptr;      // the stage's wreck effects, when it has them

    // The pass: chooses, builds, updates and hides actors and proxies, places the shadows, and
    // returns the rear interest (0..1: how strongly a car closes in behind the own car).
    double _vehicles(net::wire::FrameState& state, const LodFrame& f, engine::Node& stage,
                     const art::Playback& playback, Valley* road);
    // Builds one actor for a record; its car node is added under stage.
    std::unique_ptr<Actor> _vehicle(const sim::Car& c, engine::Node& stage);
    // One frame of one detailed actor.
    void _update(double dt, Actor& a, net::wire::CarView& c, bool own, bool display, double age,
                 const art::Playback& playback, Valley* road, const net::wire::FrameState& state,
                 bool inspect = false);
    // The seats a moved shot counter fires, as bits: one shot (a move of exactly 1, modulo 256) of
    // a vehicle below kind 100 not on foot fires the record's own seat, as does any move when
    // `firing_mask` is 0; otherwise the seats of `firing_mask`. None when it has not moved.
    static int _firing_seats(const sim::Car& c, int last_fired);
    // The excavator arm of one actor.
    static void _bucket(cars::Attachments& tool, Actor& a, const sim::Car& c, double dt, double age, bool snap);
    // The muzzle of a vehicle's shot from its kit (owner slot, seat, second, pulse id); the zero
    // vector when the owner has no visible actor or its kit no muzzle for the shot.
    engine::Vec3 _vehicle_flash(int owner, int seat, bool second, int pulse) const;

    // The own record as the garage floor shows it: at the origin, at rest, whole.
    static net::wire::CarView garage_copy(const net::wire::CarView& c);
    // Clears what the road did to a record (damage, dents, wear, pod state, wounds, ejected
    // riders): the garage floor and the catalogue preview both show a car whole.
    static void make_whole(net::wire::CarView& c);

private:
    void _free(int slot, engine::Node& stage);
    void _proxy(int slot, net::wire::CarView& c, const LodFrame& f, bool small_plane, engine::Node& stage,
                const art::Playback& playback, Valley* road);
};
