#pragma once
// The byte layer of the game protocol: little-endian fields, the protocol's rounding and its
// fixed scales. Every binary message (snapshot, input packet, timing report) writes and reads
// its fields through these, so writer and reader cannot drift apart.

#include <cmath>
#include <cstdint>

namespace net::wire {

// Fixed-point scales of the protocol.
inline constexpr double PER_METRE = 128;     // car positions, heights, speeds; pulse heights
inline constexpr double PER_RADIAN = 10000;  // yaw, look, aim, aim pitch, beam yaw
inline constexpr double PER_CENTI = 100;     // pulse and beam positions, look and pulse pitch
inline constexpr double PER_STEER = 127;     // steering, in the input packet and the personal tail

namespace bytes {

// Beyond this every conversion saturates; far outside anything a field holds.
inline constexpr double BIG = 1e15;

inline int64_t saturated(double v) { return std::isnan(v) ? 0 : v < 0 ? -int64_t(BIG) : int64_t(BIG); }

// Nearest integer, halves away from zero (as std::round). NaN gives 0 and huge values saturate,
// so a bad record never reaches undefined behaviour in a conversion. Below 2^53 the truncation
// and the remainder are exact, so no library call is needed (a snapshot rounds some 700 values).
inline int64_t nearest(double v) {
    if (v == 0.0) return 0;  // most fields of a snapshot rest at zero: no conversions for them
    if (!(v > -BIG && v < BIG)) return saturated(v);
    int64_t t = int64_t(v);
    const double f = v - double(t);
    t += int64_t(f >= 0.5) - int64_t(f <= -0.5);
    return t;
}

// The smallest integer not below v, with the same saturation.
inline int64_t ceiling(double v) {
    if (!(v > -BIG && v < BIG)) return saturated(v);
    const int64_t t = int64_t(v);
    return t + int64_t(double(t) < v);
}

inline int64_t clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Quantised fields: values past the field's range are clamped, never wrapped.
inline int16_t s16(double v, int64_t lo = -32768) { return int16_t(clamp(nearest(v), lo, 32767)); }
inline uint8_t s8(double v) { return uint8_t(int8_t(clamp(nearest(v), -127, 127))); }
inline uint8_t u8(int64_t v) { return uint8_t(clamp(v, 0, 255)); }
inline uint16_t u16(int64_t v) { return uint16_t(clamp(v, 0, 65535)); }
inline uint32_t u32(int64_t v) { return uint32_t(clamp(v, 0, int64_t(UINT32_MAX))); }
inline uint8_t bits2(int v) { return uint8_t(v < 0 ? 0 : v > 3 ? 3 : v); }

inline void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put_s16(uint8_t* p, int16_t v) { put16(p, uint16_t(v)); }
inline void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline int16_t get_s16(const uint8_t* p) { return int16_t(get16(p)); }
inline uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace bytes
}  // namespace net::wire
