#pragma once
// The game's two time bases: the fixed step every role runs on, and wall-clock time for the
// few records that outlive a room (saved locks, profiles).

namespace sim {

// Fixed steps a second: the room's step, the server's tick and the client's fixed step.
inline constexpr int TICK_RATE = 30;
inline constexpr double TICK = 1.0 / TICK_RATE;

// Unix time now, in seconds. The room reads it only through its replaceable `wall_clock`.
double unix_now();

}  // namespace sim
