#pragma once
// The laser turret on a roof pod: it picks its own target, turns its head toward it, and burns
// the first car or pod side on its line with continuous damage while it is aligned and nothing
// built stands in the way. Stateless: the turret's keys live in the car record.

#include "sim/vec.h"

namespace sim {
struct Car;
class Room;
}  // namespace sim

namespace sim::beam {

inline constexpr double RATE = 3.65;    // rad/s the head turns
inline constexpr double ALIGN = 0.018;  // rad: the largest aiming error at which it fires

// The car's pod is a working turret and the car can use it.
bool available(const Car& c);
// No target, no beam; the next step starts the head from the car's heading.
void clear(Car& c);
// Whether a building of the room stands between origin at height z and `to` at height y. Any
// part of a building counts: walls, roof, upper floor and windmill blades stop the beam just
// as they stop a bullet.
bool blocked(const Room& world, Vec2 origin, Vec2 to, double z, double y);
// Whether p may be c's target or victim.
bool valid(const Car& c, const Car& p);
// One step of c's turret.
void tick(Room& world, Car& c, double dt);

}  // namespace sim::beam
