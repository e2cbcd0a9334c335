#pragma once
// Knocked-down walkers: when a walking record's `out` timer turns positive the stage hides its
// standing figure and this pool shows a body instead. It falls along a short ballistic arc,
// pushed by a nearby blast or a passing vehicle and stopped short of walls, bounces twice, comes to
// rest as one baked still mesh per look, lies 22 s in all and shrinks away at the end. A record
// thrown by a vehicle (`launched`) is followed until it lands.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "figures/walker.h"
#include "net/wire.h"

namespace figures {

class FallenBody : public Walker {
public:
    FallenBody();
    static constexpr double GRAVITY = 17.0;
    static constexpr double FLOOR = 0.259;

    double age = 0.0;
    sim::Vec2 origin;
    int tracked = -1;
    sim::Vec2 _travel;
    double _look = 0.0, _turn = 0.0, _lift = 0.0, _duration = 0.0, _impact = 0.0, _spin = 0.0, _style = 0.0;
    int _id = 0;
    double _height = 0.0;
    bool _resting = false;
    engine::MeshNode* _rest = nullptr;

    void start(sim::Vec2 at, double look, sim::Vec2 travel, double impact, int suit, int hat, double elapsed);
    void follow(const net::wire::CarView& c, double dt);
    void animate(double life);
    // Height of the body origin, for tests.
    double height() const { return transform.origin.y; }

    static std::map<int, std::shared_ptr<engine::Mesh>>& _flat();

private:
    void _settle();
};

class Fallen : public engine::Node {
public:
    Fallen() : engine::Node("Fallen") {}
    static constexpr double LIFE = 22.0;

    std::vector<FallenBody*> _pool;
    uint64_t _down = 0;

    void sync(const net::wire::FrameState& state, double dt, sim::Vec2 focus, bool garage, bool lite);

    // The pushes, exposed for tests: zero when none.
    static sim::Vec2 blast_push(sim::Vec2 point, const std::vector<sim::Pulse>& impacts,
                                const std::vector<sim::Site>& houses);
    static sim::Vec2 vehicle_push(sim::Vec2 point, const std::vector<net::wire::CarView>& cars);

private:
    void _spawn(const net::wire::CarView& c, const net::wire::FrameState& state, int limit);
};

}  // namespace figures
