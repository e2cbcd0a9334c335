#pragma once
// Riders thrown out of vehicles: each launch takes a pooled body in the seat's colour style, which
// flies from the seat's exit point in fixed 1/60 s steps, bounces off walls and off the ground or a
// road pad, turns and flails, lands, lies still (baked into one still mesh per look) and dissolves
// at the end of its 8 s life.

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/gfx/mesh_node.h"
#include "engine/gfx/node.h"
#include "sim/map.h"
#include "sim/vec.h"

namespace figures {

struct PadRecord {
    double d = 0.0;
    double x = 0.0;
    bool jump = false;
};

class TumbleBody : public engine::Node {
public:
    TumbleBody();
    static constexpr double G = 17.0;
    static constexpr double STEP = 1.0 / 60.0;
    static constexpr double FLOOR = 0.29;

    double age = 0.0;
    double _time = 0.0;
    engine::Vec3 _point;
    engine::Vec3 _velocity;
    double _landed = -1.0;
    double _impact = 0.0;
    double _floor = 0.0;
    double _rest_height = 0.0;
    bool _sleeping = false;
    std::vector<int> _sites;
    struct Pad {
        sim::Vec2 centre;
        double yaw = 0.0;
        double top = 0.0;
    };
    std::vector<Pad> _pads;
    int _style = 0;
    bool _low = false;
    double _variation = 0.0;
    int _flip = 0;
    double _rebound = 0.32;
    double _seated = 1.0, _scale = 1.0;
    double _side = -1.0;
    double _start_yaw = 0.0, _yaw = 0.0, _spin = 0.0;
    bool _closed = false;

    engine::MeshNode* _shadow = nullptr;
    engine::MeshNode* _still = nullptr;
    engine::MeshNode* _torso = nullptr;
    engine::MeshNode* _helmet = nullptr;
    std::array<engine::MeshNode*, 2> _shoulder{}, _elbow{}, _hip{}, _knee{};

    void start(int kind, int slot, engine::Vec3 origin, engine::Vec3 velocity, double yaw, bool hit,
               const std::vector<sim::Site>& houses, const std::vector<PadRecord>& pads, bool crash);
    void animate(double life, const std::vector<sim::Site>& houses);
    bool settle(bool allow_new);
    double ground_height(sim::Vec2 p) const;

    static std::map<int, std::shared_ptr<engine::Mesh>>& _flat();

private:
    void _step(const std::vector<sim::Site>& houses);
    void _pose();
};

class Tumble : public engine::Node {
public:
    Tumble() : engine::Node("Tumble") {}
    static constexpr double LIFE = 8.0;

    // Set by the owner every frame (none on the range stage).
    const std::vector<sim::Site>* houses = nullptr;
    std::vector<PadRecord> pads;
    std::vector<TumbleBody*> _pool;
    int _limit = 10;

    void launch(int kind, int slot, engine::Vec3 origin, engine::Vec3 velocity, double yaw, bool hit, bool lite,
                bool crash = false);
    void advance(double dt, sim::Vec2 focus, bool garage, bool lite);

private:
    void _quality(bool lite);
};

}  // namespace figures
