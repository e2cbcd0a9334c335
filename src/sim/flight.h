#pragma once
// The life cycle of the room's two bot planes.
//
// A hit plane spirals down and falls, crashes into a small wreck that slides to a stop, rests,
// and then departs on a fresh sortie: from the edge of the world it climbs along a curve to a
// road point ahead of the first player, where the room's own cruise takes over.

#include "sim/vec.h"

namespace sim {

struct Car;
class Room;

// A plane's take-off path (the car record's `sortie`), a cubic curve from `from` to `end`.
struct Sortie {
    Vec2 from;         // start, on a circle of 199 m around the origin
    Vec2 a;            // first control point, 19 m from the start towards the end
    Vec2 b;            // second control point, 36 m before the end against the road's direction
    Vec2 end;          // the road point where the sortie ends
    double time = 0.0; // s since the sortie started
};

namespace flight {

inline constexpr double REST = 4.6;   // a wreck's rest before departure, s
inline constexpr double CLIMB = 5.6;  // the length of a sortie, s

// The plane's body box, m: flying and as a wreck.
inline constexpr double FLY_HALF_WIDTH = 2.85, FLY_HALF_LENGTH = 2.5, FLY_HEIGHT = 1.65;
inline constexpr double WRECK_HALF_WIDTH = 0.86, WRECK_HALF_LENGTH = 1.08, WRECK_HEIGHT = 0.77;

// The plane c has been hit: it starts falling.
void hit(Car& c);

// One step of plane c. True when this moved the plane (falling, wreck, sortie); false when it
// has no sortie and the room cruises it.
bool tick(Room& room, Car& c, double dt);

void _crash(Car& c);
void _depart(Room& room, Car& c);

}  // namespace flight
}  // namespace sim
