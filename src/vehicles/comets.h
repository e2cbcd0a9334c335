#pragma once
// Rockets in flight and their explosions, all drawn as instanced batches (one mesh, many
// transforms), so a salvo costs a handful of draws: missile bodies per rack kind, exhaust
// flares, a ring of smoke puffs along the trails, and per explosion a flash, a shock ring,
// billowing cloud lobes and a spray of embers. Also gives the camera a shake from fresh
// explosions near a focus point.
//
// Per frame: `begin`, any number of `draw_one`, `finish`. Positions are in this node's frame
// (its owner's world); a pulse record's 2D position (x, y) is the point (x, z) at height `z`.

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "mesh/shapes.h"
#include "engine/gfx/multi_mesh_node.h"

namespace sim {
struct Pulse;
}

namespace art {

// What the rocket renderer reads of a shot's drawn streak: its head, its unit heading, and the
// anchor of its smoke trail (infinite until the first draw sets it).
struct RocketPath {
    static constexpr float UNSET = std::numeric_limits<float>::infinity();
    Vec3 tip;
    Vec3 direction{0, 0, -1};
    Vec3 smoke{UNSET, UNSET, UNSET};
};

class Comets : public engine::Node {
public:
    static constexpr int LIMIT = 36;
    static constexpr int CLOUDS = 120;
    static constexpr int BURSTS = 12;
    static constexpr float DURATION = 0.35f;
    static constexpr float RADIUS = 4.6f;
    static constexpr float AFTERGLOW = 0.86f;
    static constexpr int LOBES = 9;
    static constexpr int FRAGMENTS = 13;
    // Blast radius of a foot soldier's rocket.
    static constexpr float FOOT_RADIUS = 5.6f;

    struct Blast {
        int id = 0;
        Vec3 pos;
        float age = 0.0f;
        float phase = 0.0f;
        bool personal = false;
        float radius = RADIUS;
    };

    Comets();

    bool bench = false;
    bool compact = false;
    engine::MultiMeshNode* shells = nullptr;
    engine::MultiMeshNode* flares = nullptr;
    engine::MultiMeshNode* puffs = nullptr;
    engine::MultiMeshNode* flashes = nullptr;
    engine::MultiMeshNode* crests = nullptr;
    engine::MultiMeshNode* billows = nullptr;
    engine::MultiMeshNode* embers = nullptr;
    std::map<int, engine::MultiMeshNode*> _extra;
    std::map<int, int> _used;
    int _count = 0;
    std::array<Vec3, CLOUDS> _centres{};
    std::array<float, CLOUDS> _ages{};
    std::array<float, CLOUDS> _scales{};
    int _cursor = 0;
    std::vector<Blast> _blasts;  // live explosions, insertion order
    // Ids of finished explosions whose impact is still listed: they are not started again, and
    // they hold no slot, so a new impact is not kept waiting behind them.
    std::vector<int> _spent;
    float _time = 0.0f;

    void begin(float dt, const std::vector<sim::Pulse>& contacts, int viewer = -1, Vec3 eye = {},
               Vec3 forward = {0, 0, -1});
    void draw_one(RocketPath& path, float fade, bool personal = false, int kind = 12);
    void finish();
    void clear();
    float kick(engine::Vec2 focus) const;

    engine::MultiMeshNode* _batch(std::shared_ptr<engine::Mesh> mesh, int limit, bool lit = false, bool tint = false);
    void _puff(Vec3 pos, float size);

    static std::shared_ptr<engine::Mesh> _flare_mesh();
    static std::shared_ptr<engine::Mesh> _puff_mesh();
    static std::shared_ptr<engine::Mesh> _flash_mesh();
    static std::shared_ptr<engine::Mesh> _ring_mesh();
    static std::shared_ptr<engine::Mesh> _lobe_mesh();
    static std::shared_ptr<engine::Mesh> _ember_mesh();
};

}  // namespace art
