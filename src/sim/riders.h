#pragma once
// Crew members who lean out of a vehicle: where each one sticks out, and which of them a
// building wall, another car's body or a round post strikes. The room hurts and throws out
// the struck riders.
//
// A point fixed to a car is (x right, y up, z toward the rear); on the ground it lies at
// pos + side * x - f * z, with f the car's forward direction and side = (-f.y, f.x).

#include <vector>

#include "sim/vec.h"

namespace sim {
struct Car;
struct Site;
}

namespace sim::riders {

inline constexpr double RADIUS = 0.14;      // reach of a rider's body, m
inline constexpr double MARGIN = 0.34;      // the room's tolerance before it asks these rules, m
inline constexpr double BRIZ_LIFT = 0.8;    // seat 2 of kind 30 sits this much higher, m
inline constexpr double BUBLIK_LIFT = 0.14; // seat 2 of kind 20 sits at 2.4 m plus this

// One anchor per seat, in the car's frame; empty for a plane.
std::vector<Vec3> anchors(const Car& c);
// Fills `out` (kept storage) with the anchors.
void anchors_into(const Car& c, std::vector<Vec3>& out);
// Seat bits of the riders struck by the walls of site h during a step of dt.
int wall(const Car& c, const Site& h, Vec2 f, double dt);
// Seat bits of c's riders struck by the body of `other`, whose forward direction is axis.
int car(const Car& c, const Car& other, Vec2 f, Vec2 axis);
// Seat bits of riders struck by a round post of that radius centred at delta from c.
int post(const Car& c, Vec2 delta, Vec2 f, double radius);

bool _can_touch(const Car& c);
// The exposed rider point of seat i, or the zero point when it cannot be struck.
Vec3 _point(const Car& c, int i);
// Whether a relative velocity against the rider's outward side strikes hard enough.
bool _fast(const Car& c, int i, Vec2 relative, Vec2 side);

}  // namespace sim::riders
