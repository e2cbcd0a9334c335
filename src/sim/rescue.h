#pragma once
// Respawn spots beside the road, and moving a rebuilt wreck (or a car taking a seat in a
// running shared room) to the spot whose surroundings are clearest of traffic.

#include <cstdint>
#include <vector>

#include "sim/vec.h"

namespace sim {

struct Car;
class Room;

// One place a car may be respawned at (an entry of a room's `respawn_spots`).
struct RespawnSpot {
    Vec2 pos;
    double d = 0.0;    // track coordinates of pos
    double x = 0.0;
    double yaw = 0.0;  // faces the road 10 m further on
};

namespace rescue {

inline constexpr int SAMPLES = 84;                              // road samples
inline constexpr double MARGIN = 3.7;                           // clearance, m
inline constexpr double OFFSET[4] = {14.0, 19.0, 25.0, 31.0};   // lateral offsets tried, m
inline constexpr int MAX_SPOTS = 2 * SAMPLES;                   // a spot a side a sample at most

// Respawns car c at the clearest spot, chosen the same way on every machine.
void relocate(Room& room, Car& c);

// The spot for c: among the spots more than 45 m from it, one of those whose clearance of
// the other cars' next second comes close to the best, picked by seed.
RespawnSpot destination(Room& room, const Car& c, uint64_t seed);

// The spots of the room's layout and ramps; `_spots_into` puts them in `spots`, emptied first.
std::vector<RespawnSpot> _spots(const Room& room);
void _spots_into(const Room& room, std::vector<RespawnSpot>& spots);

// The path from start to end keeps clear of the world's edge, the ramps and the sites.
bool _clear(const Room& room, Vec2 start, Vec2 end);

// The segment from start to end passes within radius of centre.
bool _blocked(Vec2 start, Vec2 end, Vec2 centre, double radius);

}  // namespace rescue
}  // namespace sim
