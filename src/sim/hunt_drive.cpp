// The five scripted hunt scenes: staging and the rivals' made-up inputs.

#include "sim/hunt_drive.h"

#include <algorithm>

#include "sim/map.h"
#include "sim/pinch.h"

namespace sim {

namespace {

// One row of a scene's cast, in the order `_rival` takes its arguments. lane is a signed offset
// across the road; speed goes to `_place` and is then the speed `advance` holds.
struct Rival {
    int slot, kind;
    double d, lane, speed;
};

}  // namespace

std::optional<JoinSpec> HuntDrive::_build(std::string_view) { return std::nullopt; }

std::optional<JoinSpec> HuntDrive::stage_scene(int idx, const std::string& custom) {
    // 1. Scenes 1 and 2 share a seed, and so do scenes 3 and 4.
    scenario = std::clamp(idx, 0, SCENES - 1);
    // Scenes 0 to 4 get 8617, 8619, 8619, 8621 and 8621.
    scatter_seed = uint32_t(8617 + scenario + (scenario == 1 || scenario == 3 ? 1 : 0));

    // 2.
    std::optional<JoinSpec> spec;
    // A custom code that decodes must end the search: HuntScenes keeps the last decoded build, so
    // decoding the scene's own code as well would answer a profile other than the one that joined.
    if (scenario == 4) spec = _build(custom);
    if (!spec) spec = _build(CARS[size_t(scenario)]);

    // 3.
    if (scenario < 4)
        for (Car& c : cars) c.park = true;

    // 4.
    join(0, spec.value_or(JoinSpec{}));
    Car& me = cars[0];

    // 5.
    switch (scenario) {
    case 0:
        _place(me, 650.0, 0.0, 16.0);
        for (const Rival& r : {Rival{1, 28, 686.0, -3.9, 19.0}, Rival{2, 7, 691.0, 3.8, 20.0},
                               Rival{3, 14, 630.0, 2.8, 23.0}})
            _rival(r.slot, r.kind, r.d, r.lane, r.speed);
        me.road_ticks = 1230;
        me.road_cycle = 330;
        me.road_best = 1590;
        me.road_advance = 160.0;
        me.record_paid = true;
        break;
    case 1:
        _place(me, 650.0, 0.0, 10.0);
        for (const Rival& r : {Rival{1, 19, 673.0, -4.1, 14.0}, Rival{2, 5, 665.0, 0.9, 11.0},
                               Rival{3, kinds::EXCAVATOR, 681.0, 4.4, 14.0}})
            _rival(r.slot, r.kind, r.d, r.lane, r.speed);
        cars[1].road_ticks = 1620;
        cars[1].road_advance = 264.0;
        board[2].wins = {{6, 144.0}, {7, 163.0}, {8, 179.0}};
        board[3].lots = {{7, 94.0}, {5, 115.0}, {18, 140.0}, {22, 169.0}};
        break;
    case 2:
        pinch::start(*this);
        board[1].lots = {{6, 101.0}, {7, 142.0}, {9, 176.0}};
        break;
    case 3:
        _place(me, 170.0, 0.0, 11.0);
        _rival(1, kinds::TINY, 186.0, 0.2, 10.0);
        board[0].grudge = 1;
        board[0].end = GRUDGE;
        break;
    default:
        break;
    }

    // 6. The player waits at the start, without the launch boost, and the rivals' leads and
    // tags exist before the first step.
    if (scenario < 4) {
        me.shield = 0.0;
        me.started = false;
        me.departed = true;
        me.launch = 0.0;
        _elect();
    }
    return spec;
}

void HuntDrive::_rival(int slot, int kind, double d, double lane, double speed) {
    // Slot 0 is the player's. A refused slot gets no `featured` entry either, so `advance` makes
    // up no input for it.
    if (slot <= 0 || slot >= driver_slots()) return;
    JoinSpec spec;
    spec.kind = kind;
    join(slot, spec);
    Car& c = cars[size_t(slot)];
    _place(c, d, lane, speed);
    // Joining gives a start shield, so it can only be cleared after join.
    c.shield = 0.0;
    c.started = true;
    c.departed = true;
    c.launch = 0.0;
    c.reload = 1.5;
    featured.push_back({slot, lane, speed});
}

void HuntDrive::advance(double dt, const Input& cmd) {
    // 1. Before the player sets off, nothing moves at all.
    if (!running) {
        // Returns before `step`, so no time passes; the call that brings the first press also
        // makes the first step.
        if (!cmd.gas && !cmd.brake) return;
        running = true;
    }
    // 2.
    Inputs inputs{};
    inputs[0] = cmd;
    for (const Featured& f : featured) {
        const Car* a = car_at(f.slot);
        if (!a) continue;
        Input in;
        // Gas is on or off and the brake is left alone, so a rival above its speed coasts.
        in.gas = a->v < f.speed;
        // The aim point on the rival's lane moves farther ahead with speed: 15.6 at speed 20.
        // Map::at wraps the distance past the lap's end.
        const Vec2 aim = Map::at(a->d + 8.0 + 0.38 * a->v, f.lane) - a->pos;
        // Steering saturates once `_turn` answers about 0.38 either way (1 / 2.65).
        in.steer = std::clamp(2.65 * _turn(forward(a->yaw), aim), -1.0, 1.0);
        inputs[size_t(f.slot)] = in;
    }
    // 3.
    step(dt, inputs);
}

}  // namespace sim
