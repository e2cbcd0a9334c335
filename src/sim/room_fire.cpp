// Crew fire and aiming: the automatic trigger, target choice, seat arcs, window limits, the
// seeded aim scatter and the pulse record of a shot. Not built yet: every operation here is
// an empty placeholder.

#include "sim/room.h"

namespace sim {

void Room::_assist(Car&) {}  // not built yet

void Room::_shoot(Car&, double, int, bool) {}  // not built yet

bool Room::_arc(const Car&, int, double, double) { return false; }  // not built yet

Vec2 Room::_window_direction(Vec2, int, Vec2 dir, double) { return dir; }  // not built yet

Vec2 Room::_scatter(Car&, int, const Car&, Vec3, int, int) { return {}; }  // not built yet

}  // namespace sim
