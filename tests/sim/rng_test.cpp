#include "sim/rng.h"

#include <gtest/gtest.h>


namespace {

// The town layout and every seeded rule depend on these exact values: a change here
// changes the world on every server and client, so it must be deliberate.
TEST(Rng, FixedSeedGivesGoldenSequence) {
    sim::Rng r(8430);
    const uint64_t golden[] = {0x13deedc151217ad1ull, 0x9ec1dc55cc27c935ull, 0xcfdfc2dd7cdee676ull,
                              0x4c6e32aecfab5ba9ull, 0x57f36f04f0fd676aull, 0xbba61c0ed384bf76ull};
    for (uint64_t g : golden) EXPECT_EQ(r.next_u64(), g);
}

TEST(Rng, UnitDrawsStayInRangeAndSeedsDiffer) {
    sim::Rng a(1), b(2);
    int same = 0;
    for (int i = 0; i < 10000; ++i) {
        const double u = a.next_unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        if (u == b.next_unit()) ++same;
    }
    EXPECT_EQ(same, 0);
}

TEST(Rng, UniformAndRangeBounds) {
    sim::Rng r(77);
    for (int i = 0; i < 10000; ++i) {
        const double v = r.uniform(-2.5, 4.0);
        ASSERT_GE(v, -2.5);
        ASSERT_LT(v, 4.0);
        const int64_t k = r.range(3, 9);
        ASSERT_GE(k, 3);
        ASSERT_LE(k, 9);
    }
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 1), 5);
}

TEST(Hash, GoldenValues) {
    EXPECT_EQ(sim::hash32(0u), 0u);
    EXPECT_EQ(sim::hash32(8430u), 2116569044u);
    EXPECT_EQ(sim::hash64(8430ull), 0x111b1c27511aa315ull);
    EXPECT_NE(sim::hash_combine(1, 2), sim::hash_combine(2, 1));
}

}  // namespace
