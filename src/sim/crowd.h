#pragma once
// Jobs of the room's bots: roles and starting places of the driving bots, the chasers'
// targets, the site work of the dump trucks and excavators (claims shared with the room's
// building work), and the parachute drop and patrol of the soldiers on foot.

#include <span>

#include "sim/vec.h"

namespace sim {

struct Car;
struct Site;
struct Input;

namespace crowd {

// Driving bots by index i = slot - 12: start road distance and lane.
inline constexpr double GRID[24] = {7,   16,  17,  31,  50,  84,  148, 235, 344, 485, 570, 654,
                                    12,  117, 255, 375, 536, 690, 29,  295, 625, 136, 408, 570};
inline constexpr double LANES[24] = {3.8, -3.8, 3.8, 0,  -4, 3,  -4, 0,  4,  -3, 0,  3,
                                     -1,  4,    -4,  0,  3,  -3, -5, -4, 4,  5,  -5, -5};

// Landing sites of the soldiers on foot, by index k = slot - 36.
inline constexpr int LANDING[6] = {3, 6, 13, 19, 24, 31};

// Sets the role of driving bot c (slots 12 to 35) and returns its start (d, lane).
Vec2 assign(Car& c);

// The lateral target of a chasing bot for this step.
double chase(Car& c, double lane, std::span<const Car> cars);

// The site work of a bot dump truck or excavator: -1 no site work now, 0 stop here, above 0
// the speed to drive at (steer, gas and brake already set). ruins counts buildings not built.
double work(Car& c, double dt, std::span<Site> houses, int ruins);

// A bot builder gives up its site.
void release(Car& c, std::span<Site> houses);

// Where soldier c (slots 36 to 41) lands.
void landing(Car& c, std::span<const Site> houses);

// The soldier's controls for this step.
Input runner(Car& c, double dt, std::span<const Site> houses);

}  // namespace crowd
}  // namespace sim
