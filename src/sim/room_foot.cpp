// People on foot: walking, floors and stairs, the parachute drop, knock-downs and thrown
// bodies. Not built yet: every operation here is an empty placeholder.

#include "sim/room.h"

namespace sim {

bool Room::_foot_clear(Vec2, Vec2, double) const { return false; }  // not built yet

double Room::_support_height(Vec2, double) const { return 0.0; }  // not built yet

bool Room::_walk_step(Car&, Vec2) { return false; }  // not built yet

void Room::_drop(Car&) {}  // not built yet

void Room::_down(Car&, const Car*) {}  // not built yet

void Room::_tumble(Car&, double) {}  // not built yet

void Room::_soldier(Car&, const Input&, double) {}  // not built yet

}  // namespace sim
