#pragma once
// A seeded uniform generator and an integer hash of our own.
//
// The standard library's distributions and std::hash differ between library
// implementations; the browser build (Emscripten's libc++) must lay out the same
// town and step the same room as the Linux server (libstdc++), so every seeded
// choice in the simulation goes through these.

#include <cstdint>

namespace sim {

// splitmix64: one 64-bit state word, full period, and a good spread even for
// small consecutive seeds (the layout seed is 8430).
class Rng {
public:
    explicit Rng(uint64_t seed = 0) : state_(seed) {}

    void seed(uint64_t s) { state_ = s; }
    uint64_t state() const { return state_; }

    uint64_t next_u64();
    uint32_t next_u32() { return uint32_t(next_u64() >> 32); }

    // A uniform real in [0, 1), from the top 53 bits: exact in double.
    double next_unit();

    // One uniform draw between a and b (a + (b - a) * u, u in [0, 1)).
    double uniform(double a, double b) { return a + (b - a) * next_unit(); }

    // A uniform integer in [lo, hi] (inclusive); lo when hi < lo.
    int64_t range(int64_t lo, int64_t hi);

private:
    uint64_t state_;
};

// Deterministic integer hashes, the same on every machine.
uint32_t hash32(uint32_t x);
uint64_t hash64(uint64_t x);
// Mixes a value into a running hash (order matters).
uint64_t hash_combine(uint64_t h, uint64_t v);

}  // namespace sim
