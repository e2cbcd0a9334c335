#pragma once
// Pay for keeping a series of driving on the road.
//
// Every 30 s of unbroken driving above 20 km/h pays a period bonus that grows with the series,
// a series that beats the driver's best pays a record bonus once, and a broken series pays for
// the whole 5-s blocks of its unfinished period. A separate 30-s cycle of driving lets the
// stars on the road be collected again. Everything counts in room steps of 1/30 s.

#include "sim/clock.h"

namespace sim {
struct Car;
}

namespace sim::road_run {

inline constexpr int HZ = TICK_RATE;            // steps per second
inline constexpr int PERIOD = 30 * HZ;          // one paid period of a series
inline constexpr int GRACE = 45;                // steps off the road or too slow that a series survives
inline constexpr int COLLISION = 4 * HZ;        // collision grace the room sets after a knock
inline constexpr int RECORD = 20;               // coins for beating the best series
inline constexpr double MIN_SPEED = 20.0 / 3.6; // least speed that counts as driving, m/s
inline constexpr int PART = 5 * HZ;             // block of a broken period that is still paid
inline constexpr int RESCUE = 4;                // coins per block of a broken series, road mission
inline constexpr int PASSIVE_RESCUE = 2;        // the same on other missions
inline constexpr int PASSIVE = 20;              // period pay on other missions
inline constexpr int FIRST = 30;                // first period on the road mission
inline constexpr int RAISE = 15;                // raise per further period, at most twice

// Half width of the road for the series, m: a car further out is off the road.
inline constexpr double ROAD_HALF = 8.2;

// One room step of car c; distance is the signed road advance of this step in metres.
void tick(Car& c, double distance);

// Ends the series, paying its remainder.
void reset(Car& c);

// Coins a broken series is worth now.
int remainder(const Car& c);

// Coins of the next period payout. The second form serves callers that hold only the mission
// and the series length (the HUD's estimate from a decoded car).
int bonus(const Car& c);
int bonus(int mission, int road_ticks);

}  // namespace sim::road_run
