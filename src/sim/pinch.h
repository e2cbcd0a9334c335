#pragma once
// Push credit. A car that shoves another leaves on it a push link naming the pusher for
// WINDOW seconds; when the pushed car then strikes an obstacle, the squeeze stresses it and the
// damage is credited to the real pusher, even through a chain of cars, and both cars carry a
// pinch mark for a while. Also sets up the "pinch" stunt scene, in which the player pushes a
// turret car into a building.

#include "sim/vec.h"

namespace sim {
struct Car;
class Room;
}

namespace sim::pinch {

inline constexpr double WINDOW = 0.7;  // life of a push link, s
inline constexpr double MIN_IN = 4.0;  // least closing and transferred speed of a link, m/s
inline constexpr double MARK = 0.55;   // life of the pinch marks, s
inline constexpr double ALIGN = 0.65;  // least cosine between a link and a later push
inline constexpr int SCENE_SITE = 2;   // the building of the stunt scene

// No link and no marks.
void clear(Car& c);
// Ends the link at its expiry or once the car is parked, rebuilding or shielded; ends both
// marks at their expiry.
void tick(Car& c, double clock);
// The car that really drives c along n at `speed`: c itself unless a live link points that way.
Car& source(Room& world, Car& c, Vec2 n, double speed);
// a shoves b along n; records or strengthens b's link and answers whom to credit.
Car& push(Room& world, Car& a, Car& b, Vec2 n, double speed, double transferred);
// Pays sender for new damage to c (mask and core are c's values before the hit); during the
// contact pass the first payment per victim is queued.
void credit(Room& world, Car& sender, Car& c, int mask, int core);
// The pushed car c meets an obstacle along n; mask and core are its values before the hit.
void stop(Room& world, Car& c, Vec2 n, double speed, double reaction, int mask, int core);
// The "pinch" stunt scene.
void start(Room& world);

}  // namespace sim::pinch
