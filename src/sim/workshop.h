#pragma once
// Damage and repair of one car: which of its eight parts are broken, how long a part stays
// dented, the repair that mends one broken part after another while the car drives on, the
// wreck and its staged rebuild, the times shown to the player, and one saved damage state per
// vehicle kind for a player who switches vehicles.
//
// Parts are damage-mask bits: 0..3 the wheels front-left, front-right, rear-left, rear-right,
// 4..7 the body corners in the same order. A wreck has all eight (255).

#include "sim/damage_mask.h"

namespace sim {
struct Car;
}

namespace sim::workshop {

inline constexpr double QUIET = 2.25;      // longest pause one hit imposes on a repair, s
inline constexpr double MAX_DELAY = 3.6;   // pause budget of a newly started repair, s
inline constexpr double NEXT_DELAY = 0.8;  // pause budget of each further part, s
// Repair units per second while the car drives; the garage shows recovery / MOVING as the
// repair time of one part.
inline constexpr double MOVING = 0.55;
inline constexpr double IDLE_BONUS = 3.0;  // standing (or wrecked) cars repair this much faster
inline constexpr double NEXT_PART = 0.62;  // work of each further part, in parts
inline constexpr double WEAR_LIFE = 10.0;  // s after the last wearing hit until wear is forgotten
inline constexpr double WRECK_PAUSE = 2.4; // s a wreck lies before its rebuild starts
inline constexpr double WRECK_WORK = 1.35; // work of a wreck's first part, in parts
inline constexpr double PRESSURE_CAP = 16.0;
inline constexpr double PRESSURE_RECOVERY = 20.0;  // per second
inline constexpr int WRECK = mask::ALL;

// A part has just broken (its bit is already set in `mask`): starts a repair on the lowest
// broken part unless one runs, flashes the hit and stops any boost.
void broken(Car& c, int part);
// A hit on a part, broken or not: hit flash, and a pause of the running repair.
void contact(Car& c, int part);
// Wrecks the car: every part broken, a pause, then the staged rebuild.
void collapse(Car& c, int part);
// One step of pressure, hit flash, wear and repair.
void tick(Car& c, double dt);
// Seconds left on the part under repair.
double seconds(const Car& c);
// Seconds until the car and its roof pod are whole.
double total_seconds(const Car& c);
// Parts worn but not broken while the wear is remembered (dent mask). A record decoded from
// a snapshot carries the sender's dent mask instead.
int dents(const Car& c);
// Index of the lowest set bit; 0 for an empty mask.
int first_part(int mask);
// Switches c to another vehicle kind, keeping each kind's damage in `bays`.
void swap(Car& c, int kind);
void _reset_shell(Car& c);

}  // namespace sim::workshop
