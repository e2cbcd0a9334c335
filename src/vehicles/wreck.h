#pragma once
// The one node that shows vehicle damage for the whole stage. Every frame the stage hands it each
// detailed vehicle with its car record and it turns changes of the damage state into visuals:
// lost wheels and corners fly off as debris with a little rigid-body physics of their own; a roof
// pod side that breaks throws its rail and missile; dents follow the dent state; strained bodies
// squash and smoke; a wrecked body becomes the kind's burnt shell, throws its roof lid and
// explodes; aircraft lose parts the same way and when down become a small burnt hulk.
//
// Pieces and explosions live in this node's frame, which is the frame of the vehicles' parent;
// the smoke lives on the vehicle node. Up is +y, a vehicle's front is -z.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "vehicles/dents.h"
#include "mesh/shapes.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh_node.h"

namespace cars {
class Car;
}
namespace sim {
struct Car;
}

namespace art {

class Kit;

// What the wreck effects keep of one drawn vehicle (the stage's actor record holds one).
struct WreckActor {
    cars::Car* car = nullptr;  // the vehicle node with `wheels`, `parts`, `_body`, `_frame`
    Kit* kit = nullptr;
    int mask = 0;  // the damage mask last applied
    int core = 0;  // the damage phase last applied
    engine::MultiMeshNode* smoke = nullptr;  // "Ash"
    engine::MeshNode* bent = nullptr;        // "Buckled"
    engine::MeshNode* hulk = nullptr;        // "Fuselage"
    dents::State dents;
};

class Wreck : public engine::Node {
public:
    static constexpr int SHARDS = 44;
    static constexpr int SMALL = 12;
    static constexpr int BURSTS = 5;
    static constexpr int LITE_BURSTS = 2;

    struct Debris {
        engine::MeshNode* mesh = nullptr;
        Vec3 v;
        Vec3 spin;
        float ground = 0.0f;
        Vec3 pivot;
        Vec3 center;
        Vec3 half;
        float ground_band = 2.0f;
        Vec3 stretch{1, 1, 1};
        bool wheel = false;
        float life = 0.0f;
    };
    struct Burst {
        engine::MeshNode* ball = nullptr;  // "Flash"
        engine::MeshNode* halo = nullptr;  // "Shock"
        Vec3 at;
        float age = 0.0f;
        float ground = 0.0f;
    };

    Wreck() : engine::Node("Wreck") {}

    bool compact = false;
    bool lite = false;
    std::function<float(engine::Vec2)> ground_at;
    std::vector<Debris> debris;
    std::vector<Burst> bursts;
    std::vector<engine::MeshNode*> _spares;
    std::vector<Burst> _standby;
    float _clock = 0.0f;
    engine::MultiMeshNode* _shadows = nullptr;

    // dents: the dent mask to draw; absent takes the record's own (`sim::workshop::dents`).
    void apply(WreckActor& a, const sim::Car& c, float ground, bool snap, std::optional<int> dents = std::nullopt);
    void advance(float dt, bool garage, bool simple);

    void _aircraft(WreckActor& a, const sim::Car& c, float ground, bool snap);
    void _detach(WreckActor& a, const sim::Car& c, float ground, bool spawn, bool crash);
    void _detach_pod(WreckActor& a, const sim::Car& c, float ground, bool crash);
    void _throw(std::shared_ptr<engine::Mesh> part, const engine::Transform& pose,
                std::shared_ptr<engine::Material> material, int index, float ground, Vec3 velocity, bool crash,
                std::shared_ptr<engine::Mesh> hubcap = nullptr);
    void _fragment(Debris& f, float dt);
    static float _support(const engine::Basis& R, Vec3 half, bool wheel);
    void _release(size_t j);
    void _retire(size_t j);
    void _burst(Vec3 at, float ground);
    void _pulse(Burst& e);
    void _smoke(WreckActor& a, const sim::Car& c, int phase);
    void _shadow_batch();
    static std::shared_ptr<engine::Mesh> _hulk();

private:
    int _limit() const { return lite ? SMALL : SHARDS; }
    int _cap() const { return lite ? LITE_BURSTS : BURSTS; }
    // The pose of a node in this node's frame.
    engine::Transform _local(const engine::Node& n) const;
};

}  // namespace art
