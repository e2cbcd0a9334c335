#pragma once
// The vehicle kit: the child node of a drawn vehicle that carries what the garage gives it rather
// than the body: the upgrade parts of scene-built kinds ("Turbines", rim caps "Rim0".."Rim3",
// "Guard"), the utility cab and panels of the minibus, dump truck and excavator, one seated
// rider per occupied seat and the roof weapon pod of the seat whose module is remote. Every
// frame it hands the car record's pod state to the pod, turns firing counters and pulse records
// into shots on the right emitter, reports muzzle points for tracers, and feeds the riders the
// vehicle's motion and wounds.
//
// Kit frame = the vehicle frame: x right, y up, the vehicle faces -z.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "vehicles/rider.h"
#include "mesh/shapes.h"
#include "engine/gfx/mesh_node.h"

namespace art {

class AutoPod;
using engine::Vec2;

class Kit : public engine::Node {
public:
    static constexpr Color STEEL = Color::hex(0x6e93ae);
    static constexpr Color CHROME = Color::hex(0xd7e6f0);
    static constexpr Color INK = Color::hex(0x1b324e);
    static constexpr Color DEEP = Color::hex(0x101b30);
    static constexpr Color GOLD = Color::hex(0xffba12);
    static constexpr Color ORANGE = Color::hex(0xff611c);
    static constexpr Color CYAN = Color::hex(0x22f1ed);
    static constexpr Color WHITE = Color::hex(0xfff9e8);

    Kit() : engine::Node("Kit") {}

    int slot = -1;
    int featured = -1;
    std::vector<Rider*> _riders;
    AutoPod* _pod = nullptr;
    std::vector<engine::MeshNode*> _caps;
    engine::MeshNode* _drive = nullptr;
    engine::MeshNode* _guard = nullptr;

    std::vector<engine::MeshNode*>* _wheels = nullptr;
    std::vector<float> _sizes;
    int _impact = 0;
    int _away = 0;
    float _time = 0.0f;
    Vec2 _last_velocity;
    float _last_height = 0.0f;
    float _vertical = 0.0f;
    float _distance = 0.0f;
    bool _initial = true;
    bool _display = false;
    // The impulse of the last tick, as handed to the riders.
    Vec3 _impulse;

    void setup(int kind, const std::array<int, 4>& levels, int crew = 0, const std::vector<int>& loadout = {0, 0, 1, 3});
    void mount_state(const sim::Car& c, Vec3 offset = {});
    Vec3 flash_point(int seat, int track = -1, int pulse = -1) const;
    // local: the shots come from a room stepped here (offline, the range), whose records always
    // name their target, -1 for none; world snapshots name none and the rider picks one.
    void shot(int index = 0, const std::vector<sim::Pulse>& shots = {}, const Records& actors = {}, bool side = false,
              std::optional<Vec2> hand = std::nullopt, bool local = false);
    // `side_fired` is the caller's copy of the last seen side-shot counter.
    void secondary(const sim::Car& c, int& side_fired, const std::vector<sim::Pulse>& shots, const Records& actors);
    void tick(float dt, int mask, const std::array<double, 4>& wounds = {}, Vec2 velocity = {}, float yaw = 0,
              float height = 0, float steer = 0, bool showroom = false, int ejected = 0, bool inspect = false,
              const Records& actors = {});

    // The upgrade part mesh of part 0 (turbines), 1 (rim cap) or 2 (guard cage) at tier 1-3.
    static std::shared_ptr<engine::Mesh> _part(int part, int tier);

private:
    void _eject(int ejected, const std::array<double, 4>& wounds);
};

}  // namespace art
