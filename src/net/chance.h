#pragma once
// The process-wide generator for draws that are nobody's secret and need not repeat, such as a
// new player's starter car. It starts from the system's random source; a tool that must repeat
// its run (the room benchmark) seeds it. Tokens and keys never come from here (net/entropy).

#include <cstdint>

namespace net::chance {

// Fixes the sequence from now on.
void seed(std::uint64_t value);

// The next draw; the first one seeds the generator from the system's random source unless
// `seed` came first (with no random source the sequence starts from 0).
std::uint32_t next_u32();

}  // namespace net::chance
