#pragma once
// Digests that the native tests and the same programs compiled to WebAssembly must both reach.
#include <cstdint>

inline constexpr uint64_t MATH_DIGEST = 0x0ac676fa398aa9eaull;
// The scripted room of room_replay.cpp after 10,000 steps; it moves whenever the room's rules do.
inline constexpr uint64_t ROOM_DIGEST = 0xa3696d086fadc134ull;
// The range trials of range_replay.cpp; it moves whenever the fire, flight or repair rules do.
inline constexpr uint64_t RANGE_DIGEST = 0x4d961e67159d70e1ull;
// The two scripted hunt scenes of hunt_replay.cpp, the player in each scene's build; it moves
// whenever the room's or the hunt's rules or the scenes' builds do.
inline constexpr uint64_t HUNT_DIGEST = 0xcd526f48ceed4083ull;
// World snapshots of wire_probe.cpp and their decoded values; moves whenever the codec does.
inline constexpr uint64_t WIRE_DIGEST = 0xcc515360266ede96ull;
// The scripted career room of career_replay.cpp; it moves whenever the room's, the hunt's or the
// career's rules do.
inline constexpr uint64_t CAREER_DIGEST = 0x133a39e1851c9e6aull;
// The room benchmark's "fresh" scenario with 60 measured steps (its snapshots' SHA-256, first 16
// hex digits); it moves whenever the career room's rules or the snapshot codec do.
inline constexpr const char* BENCH_FRESH_DIGEST = "4804b8ad9f329cd1";
