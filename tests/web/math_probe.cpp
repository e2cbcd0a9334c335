// Prints a digest of the simulation's elementary functions; the native build prints the
// same through tests/sim, and the web test compares the two.
#include "sim/math.h"
#include "sim/rng.h"
#include "digests.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

uint64_t math_digest() {
    uint64_t h = 0;
    auto mix = [&](double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h = sim::hash_combine(h, bits);
    };
    sim::Rng r(8430);
    for (int i = 0; i < 20000; ++i) {
        const double x = r.uniform(-400.0, 400.0);
        mix(sim::math::sin(x));
        mix(sim::math::cos(x));
        mix(sim::math::atan2(x, r.uniform(-50.0, 50.0)));
        mix(sim::math::exp(x / 20.0));
        mix(sim::math::log(1.0 + x * x));
        mix(sim::math::pow(1.0 + x * x, 0.37));
    }
    return h;
}

#ifndef MATH_PROBE_NO_MAIN
int main() {
    const uint64_t d = math_digest();
    std::printf("math digest %016llx (want %016llx)\n", (unsigned long long)d, (unsigned long long)MATH_DIGEST);
    return d == MATH_DIGEST ? 0 : 1;
}
#endif
