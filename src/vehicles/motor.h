#pragma once
// The 3D model of one of the fleet cars. It keeps the vehicle node interface of `cars::Car`
// (`wheels`, `parts`, `_body`, `_frame`) but builds everything in code: `assemble` mounts the body
// meshes of `art::MotorBody` and four tyres made here, and derives the suspension from the fleet
// spec and tune record; `drive_pose`, once per rendered frame, spins and steers the wheels and
// moves the body on a damped spring (heave, pitch, roll) driven by speed changes, slides,
// landings, newly lost parts and hits, sags it over lost wheels, and slides refitted wheels and
// corners back into place.
//
// Node space: x right, y up, -z toward the front. A positive rotation about x lifts the nose,
// about z lowers the left side.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "vehicles/motor_body.h"
#include "cars/car.h"
#include "sim/fleet.h"

namespace art {

class Motor : public cars::Car {
public:
    static constexpr Color RUBBER = Color::hex(0x151529);
    static constexpr Color EDGE = Color::hex(0x30324b);
    static constexpr Color ALLOY = Color::hex(0xbdcede);
    static constexpr Color DARK = Color::hex(0x242842);
    static constexpr Color BRASS = Color::hex(0xffb334);

    // The body's meshes: the core, the four corner sections, then all five joined into one.
    using Skin = std::vector<std::shared_ptr<engine::Mesh>>;
    static constexpr size_t WHOLE = 5;
    using SkinKey = std::array<int, 3>;  // kind, engine tier, protection tier

    // Bodies shared by every car of one kind and tiers. Bounded: when full, the entry stored
    // first goes (insertion order, not use). The cache shares ownership with the nodes that
    // show a body, so a body dropped here lives on while a car still draws it.
    struct SkinCache {
        static constexpr size_t LIMIT = 48;
        std::map<SkinKey, Skin> entries;
        std::deque<SkinKey> order;  // oldest insertion first

        // The stored body of key, built and stored on a miss.
        Skin fetch(const SkinKey& key, const std::function<Skin()>& build);
        bool holds(const SkinKey& key) const { return entries.count(key) > 0; }
        void clear() {
            entries.clear();
            order.clear();
        }
    };

    explicit Motor(std::string name = "Motor");

    // Called once, right after the node is added under its parent. kind is a fleet kind (any
    // other builds nothing); levels are the car's upgrade levels, clamped to 0-3.
    void assemble(int kind, const sim::fleet::Levels& levels);

    // Once per rendered frame while the car is shown. speed: forward speed, m/s; steer -1..1;
    // side_speed: sideways speed, m/s; clearance: height above the road, m; dirt: off the
    // paved road; mask: the damage mask; hit_part 0-7 or -1; flash: the hit flash 0..1; snap:
    // placed afresh without smoothing. The caller then copies `_body`'s transform to the kit.
    void drive_pose(double dt, double speed, double steer, bool boost, double side_speed, double clearance,
                    bool dirt, int mask, int hit_part = -1, double flash = 0.0, bool snap = false);

    // A piece of the body as built: 0 the core, 1-4 the corner sections (null when none).
    std::shared_ptr<engine::Mesh> piece(int i) const;
    // Draws the body as one joined mesh (one draw instead of five) while every corner section is
    // shown at its home with its own piece: `_body` shows the joined mesh and the corner nodes no
    // mesh. Call it once the frame is done with the corner nodes (pose, wreck, dents); the next
    // `drive_pose` first hands the corners their meshes back. A car assembled and not yet settled
    // draws its pieces.
    void settle();
    bool whole() const { return _whole; }

    // The tyre's half width of a spec: wider for the wide-tyre styles.
    static float track(const sim::fleet::FleetSpec& spec);
    // The tyre mesh of a kind at a tyre tier (0-3), outer face toward +x.
    static std::shared_ptr<engine::Mesh> _tyre(const sim::fleet::FleetSpec& spec, int tier);

    static SkinCache& _skins();
    // Tyre meshes by (kind, tyre tier); never evicted (at most 20 x 4 entries with clamped tiers).
    static std::map<std::pair<int, int>, std::shared_ptr<engine::Mesh>>& _rims();

    // Spring state: x heave (m), y pitch (rad about x), z roll (rad about z).
    Vec3 _pose;
    Vec3 _rate;
    float _frequency = 18.0f;
    float _damping = 0.5f;
    float _bank = 0.1f;
    float _pitch_gain = 0.003f;
    float _travel = 0.1f;
    float _axle = 1.2f;
    float _side = 0.8f;
    double _last_speed = 0.0;
    double _last_side = 0.0;
    double _last_clearance = 0.0;
    float _flight = 0.0f;
    float _fall = 0.0f;
    int _damage_mask = -1;
    Vec3 _sag;
    int _fitting = 0;
    std::array<float, 8> _fit_age{};
    int _last_hit = -1;
    double _last_flash = 0.0;
    // The levels the node was assembled with, after clamping.
    sim::fleet::Levels _levels{};
    Skin _skin;
    bool _whole = false;
    std::array<std::shared_ptr<engine::Mesh>, 4> _held;  // the corners' meshes while joined

    // The exact step of x'' = -w^2 (x - target) - 2 z w x' over dt, per component.
    void _spring(float dt, Vec3 target);
    void _parts_changed(int mask, bool reset);
    void _hit_kick(int part);
    void _slide(float dt);
    // Back to separate pieces, the corners' meshes as they were when the body was joined.
    void _split();
    // The skin of a body with the joined mesh added after the pieces.
    static Skin _joined(Skin pieces);
};

}  // namespace art
