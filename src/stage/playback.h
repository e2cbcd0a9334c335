#pragma once
// Smooth motion between world snapshots: the playback keeps its own clock of how far the drawing
// is past the newest snapshot (absorbing arrival jitter instead of jumping back to zero), learns
// each car's turn rate from the last two snapshots so extrapolated cars follow arcs, tells which
// cars moved continuously (a large correction is then blended, not snapped), and predicts the own
// walker's stride while no wall is in the way.

#include <cstdint>
#include <vector>

#include "net/wire.h"
#include "sim/vec.h"

namespace art {

class Playback {
public:
    static constexpr double TICKS = 30.0;
    static constexpr double CRUISE = 0.16;
    static constexpr double COAST = 0.16;
    static constexpr double WALK_LIMIT = 0.18;

    bool active = false;

    void reset();
    // The age to draw this frame with, s; enabled = not in the garage.
    double sample(const net::wire::FrameState& state, double dt, double age, bool enabled);
    sim::Vec2 point(const sim::Car& c, double age) const;
    double heading(const sim::Car& c, double age) const;
    bool continuous(int slot) const;
    sim::Vec2 walk_offset(int slot, double age) const;

    // The learnt turn rate of a slot, rad/s (0 when none).
    double turn(int slot) const;
    // The playback's own age past the newest snapshot, s.
    double own_age() const { return _age; }

private:
    // What the next snapshot is compared with, of each car record.
    struct Seen {
        sim::Vec2 pos, vel, foot;
        double yaw = 0.0, v = 0.0, z = 0.0, out = 0.0;
        int kind = 0;
        bool bot = false, park = false, walk = false;
    };
    void _predict_walk(const net::wire::FrameState& state, const sim::Car& c, const Seen& old, double step);

    int64_t _tick = -1;
    double _age = 0.0;
    std::vector<Seen> _previous;
    std::vector<float> _turn;
    std::vector<uint8_t> _continuous;
    sim::Vec2 _stride;
    int _walker = -1;
};

}  // namespace art
