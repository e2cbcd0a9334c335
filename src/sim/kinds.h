#pragma once
// Vehicle kinds the rules single out by name. A kind is a small integer: the twenty fleet cars
// (sim/fleet), the three special vehicles, the two planes, and the older catalogue the vehicle
// models still draw. Tables with a row per kind (fleet rows, prices, weapon mounts) keep their
// numbers as data; rules that test for one kind use the names here.

#include <array>

namespace sim::kinds {

// The special vehicles: not fleet cars, each in a garage bay of its own.
inline constexpr int MINIBUS = 10;
inline constexpr int DUMP_TRUCK = 52;
inline constexpr int EXCAVATOR = 55;

// Fleet cars some rule names (by the body style of the catalogue).
inline constexpr int PICKUP = 12;  // a chasing bot with two crew arms its rear seat higher
inline constexpr int BUGGY = 14;   // the only kind that jumps
inline constexpr int KEI = 20;     // its rear rider stands on the load bed
inline constexpr int MUSCLE = 22;  // its roof pod fires the straight rocket
inline constexpr int TINY = 24;    // one seat and the laser turret
inline constexpr int LIMO = 29;    // its riders lean out of the windows as the minibus's do
inline constexpr int BEACH = 30;   // its middle rear seat is raised

// The bot planes of slots 42 and 43.
inline constexpr std::array<int, 2> PLANES = {104, 106};
constexpr bool bot_plane(int kind) { return kind == PLANES[0] || kind == PLANES[1]; }

// Kinds from here on fly and seat nobody; those below are ground vehicles.
inline constexpr int FIRST_AIRCRAFT = 100;
inline constexpr int LAST_GROUND = FIRST_AIRCRAFT - 1;

// Site workers: the dump truck, the excavator and the rest of their block of kinds.
constexpr bool builder(int kind) { return kind >= DUMP_TRUCK && kind <= 63; }

// The heavy column of the room's special constants: the site workers and the heavy kinds of
// the older catalogue.
constexpr bool heavy(int kind) {
    return builder(kind) || kind == 0 || kind == 1 || (kind >= 64 && kind <= LAST_GROUND);
}

constexpr bool aircraft(int kind) { return kind >= FIRST_AIRCRAFT; }

}  // namespace sim::kinds
