#pragma once
// What the range screen drives of its 3D stage; the stage lives with the other 3D classes and
// the screen never sees more of it than this.

#include <array>

#include "engine/canvas/canvas.h"
#include "sim/range_trial.h"

namespace ui {

class RangeTableau {
public:
    virtual ~RangeTableau() = default;
    // The design size and the two lane windows (design units), after every layout.
    virtual void align(engine::Vec2 bounds, const std::array<engine::Rect, 2>& windows) = 0;
    // At the start of every show: both lanes rebuilt from the trials.
    virtual void setup(std::array<sim::RangeTrial, 2>& trials) = 0;
    // Every rendered frame that is not paused, with the stage's own time step.
    virtual void advance(std::array<sim::RangeTrial, 2>& trials, double dt, bool snap = false) = 0;
};

}  // namespace ui
