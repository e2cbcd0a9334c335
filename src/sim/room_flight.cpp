// Projectiles, blasts and hits: the flight of every pulse and what it meets. Not built yet:
// every operation here is an empty placeholder.

#include <limits>

#include "sim/room.h"

namespace sim {

namespace {
constexpr double MISS = std::numeric_limits<double>::infinity();
}

void Room::_flight(double) {}  // not built yet

bool Room::_view_pulse(Car&, Pulse&, double) { return false; }  // not built yet

bool Room::_cross_wall(Car&, Pulse&, Vec2, double) { return false; }  // not built yet

bool Room::_grenade_surface(Pulse&, Vec2, double) { return false; }  // not built yet

void Room::_blast_site(Car&, Pulse&) {}  // not built yet

void Room::_wave(Car&, Pulse&) {}  // not built yet

double Room::_entry(const Car&, Vec2, double, Vec2, double, double, double) { return MISS; }  // not built yet

double Room::_box_entry(Vec3, Vec3, Vec3, double) { return MISS; }  // not built yet

double Room::_pod_entry(const Car&, int, Vec2, double, Vec2, double, double) { return MISS; }  // not built yet

Vec2 Room::_pod_contact(const Car&, Vec2, double, Vec2, double, double, double) { return {MISS, 0.0}; }  // not built yet

void Room::_strike_pod(Car&, Car&, int, double) {}  // not built yet

bool Room::_part_hit(Car&, Pulse&, Vec2, Vec2, double) { return false; }  // not built yet

void Room::_hit_actor(Car&, Pulse&, Car&, Vec2, Vec2) {}  // not built yet

}  // namespace sim
