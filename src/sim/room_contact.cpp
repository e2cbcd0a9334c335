// Car contacts, damage, frame strain, injuries and damage pay. Not built yet: every operation
// here is an empty placeholder.

#include <cmath>

#include "sim/room.h"

namespace sim {

void Room::_contact(Car&, Car&) {}  // not built yet

double Room::_extent(const Car& c, Vec2 f, Vec2 n) {
    return std::fabs(f.dot(n)) * c.half_length + std::fabs(f.cross(n)) * c.half_width;
}

void Room::_bump(Car&, double) {}  // not built yet

bool Room::_damage(Car&, double, double, bool, bool) { return false; }  // not built yet

bool Room::_stress(Car&, double, int, bool, bool) { return false; }  // not built yet

void Room::_injury(Car&, int, bool) {}  // not built yet

int Room::_seat_at(const Car&, int) { return 0; }  // not built yet

void Room::_spill(Car&, int) {}  // not built yet

void Room::_restore_damage(Car&, const JoinSpec&) {}  // not built yet

void Room::_damage_reward(Car&, Car&, int, int) {}  // not built yet

}  // namespace sim
