#pragma once
// Jump ramps beside some buildings of the town, and the stunt test drive.
//
// A ramp rises from the ground ENTRY metres out from its building's centre to its lip at LIP
// metres, then stays flat for the last 1.7 m; a car that drives up it towards the building and
// crosses the lip fast enough is thrown into the air. Ramps work in that one direction only.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/vec.h"

namespace sim {

struct Car;
struct Site;
class Room;

// One roadside ramp (an entry of a room's `stunts`).
struct Ramp {
    std::string name;  // kind of the ramp's building: "house", "mill", "barn", "station"
    int id = -1;       // the building's site id
    Vec2 pos;          // the building's centre
    Vec2 out;          // outward unit direction; a car jumps by driving along -out
    Vec2 side;         // (-out.y, out.x), across the ramp
};

namespace stunts {

inline constexpr double ENTRY = 30.0;  // outward distance of the ramp's low end, m
inline constexpr double LIP = 21.0;    // outward distance of the lip, m
inline constexpr double HEIGHT = 1.68; // height at the lip, m
inline constexpr double HALF = 2.46;   // half width, m
inline constexpr double TOP = 1.7;     // flat top past the lip, m

// A ramp of the layout: its building and its outward angle in the building's local frame,
// degrees (the local vector (-sin a, cos a)).
struct RampSite {
    std::string_view name;  // the key of ROUTES; empty for EXTRA
    int id;
    double angle;
};

// The ramps of every room, keyed by their building's kind, in this order.
inline constexpr RampSite ROUTES[] = {{"house", 24, 175.0}, {"mill", 13, 175.0}};

// The further ramps of career rooms, in this order.
inline constexpr RampSite EXTRA[] = {{"", 5, 96.0},   {"", 11, 84.0},  {"", 12, 267.0},
                                     {"", 19, 111.0}, {"", 23, 108.0}, {"", 26, 270.0},
                                     {"", 30, 273.0}, {"", 33, 105.0}};

// True when name is a key of ROUTES (the stunt page parameter is checked with it).
bool has_route(std::string_view name);

// The ramps of a room: ROUTES in order, then for a career room EXTRA. houses is the site list
// in layout order; a ramp whose site is missing from it is left out.
std::vector<Ramp> routes(std::span<const Site> houses, bool career = false);

// Height of a ramp's surface at outward distance d from its building's centre.
double surface(double d);

// One step of a ground car that is off the road: the first ramp under it carries it up and
// may launch it at the lip.
void rise(Car& c, std::span<const Ramp> paths, double dt);

// The stunt test drive: car 0 of world stands 56 m out in front of the first ramp named
// name, facing it, at rest. Nothing happens for an unknown name.
void start(Room& world, std::string_view name);

}  // namespace stunts
}  // namespace sim
