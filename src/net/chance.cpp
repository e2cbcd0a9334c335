#include "net/chance.h"

#include "net/entropy.h"
#include "sim/rng.h"

namespace net::chance {

namespace {

struct Source {
    sim::Rng rng;
    bool seeded = false;
};

// The server and the client run one main loop; nothing draws from another thread.
Source& source() {
    static Source s;
    return s;
}

}  // namespace

void seed(std::uint64_t value) {
    source().rng.seed(value);
    source().seeded = true;
}

std::uint32_t next_u32() {
    Source& s = source();
    if (!s.seeded) {
        std::uint8_t b[8] = {};
        std::uint64_t start = 0;
        if (entropy::fill(b, sizeof b))
            for (int i = 0; i < 8; ++i) start |= std::uint64_t(b[i]) << (8 * i);
        seed(start);
    }
    return s.rng.next_u32();
}

}  // namespace net::chance
