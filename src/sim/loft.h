#pragma once
// A car meeting a building's roof: landing on it, being stopped from rising into the eaves
// from below, or being pushed sideways out of the roof's volume. Pure; the room's building
// contact applies the answer (and breaks the roof when the impact is strong enough).

#include "sim/vec.h"

namespace sim {

struct Car;
struct Site;

namespace loft {

// The answer of `contact`, all zero for none:
// (0, 1, 0, d) the car lands: raise it by d; (0, -1, 0, d) it rose into the roof from
// below: lower it by d; (nx, 0, ny, d) push it along the local unit normal (nx, ny) by d.
struct Contact {
    double nx = 0.0;
    double up = 0.0;
    double ny = 0.0;
    double depth = 0.0;

    bool operator==(const Contact&) const = default;
};

// Overhang of the roof rectangle beyond the walls.
inline constexpr Vec2 EAVES{0.45, 0.49};          // houses and barns
inline constexpr Vec2 CANOPY{0.595, 0.785};       // petrol stations
inline constexpr double CANOPY_SHIFT = 0.42;      // a canopy's centre along local +y

// One car against one building's roof for one step. `local` is the car's centre in the
// building's frame, `dir` its forward direction in that frame, `extent` its half extents
// along the local x and y axes, dt the step.
Contact contact(const Site& h, const Car& c, Vec2 local, Vec2 dir, Vec2 extent, double dt);

}  // namespace loft
}  // namespace sim
