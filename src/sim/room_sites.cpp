// Buildings and trees: wall contacts, rams, digging, building work, felled trees and rebuild
// blocks. Not built yet: every operation here is an empty placeholder.

#include "sim/map.h"
#include "sim/room.h"

namespace sim {

void Room::_sites(double) {}  // not built yet

bool Room::_shell(Car&, Site&, int, double) { return false; }  // not built yet

void Room::_obstacle(Car&, Vec2, double, int) {}  // not built yet

bool Room::_dig(Car&, Site&, int, double) { return false; }  // not built yet

void Room::_roof_contact(Car&, Site&, Vec2, Vec2, double, double) {}  // not built yet

double Room::_transfer(const Car&, bool) { return 0.0; }  // not built yet

void Room::_break_panels(Car*, int, int, int) {}  // not built yet

void Room::_break_upper(Site&, int) {}  // not built yet

void Room::_lose_roof(Site&) {}  // not built yet

void Room::_lose_blade(Site&, int) {}  // not built yet

int Room::_occupant(const Site&) const { return -1; }  // not built yet

int Room::repair_price(const Site&) { return 0; }  // not built yet

double Room::repair_duration(const Site&) { return BUILD_TIME; }  // not built yet

SiteKey Room::_site_key(const Car&, int id) const { return {std::string(), id}; }  // not built yet

double Room::rebuild_wait(const Car&, int) const { return 0.0; }  // not built yet

}  // namespace sim
