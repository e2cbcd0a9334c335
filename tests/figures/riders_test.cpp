// Rider looks: the colour style of each seat, the low-roof rule, and the helmet and suit caches.

#include <gtest/gtest.h>

#include "figures/riders.h"

using namespace figures;

TEST(RiderLooks, StylesBySeat) {
    struct Case {
        int kind, slot, want;
    } cases[] = {{3, 0, 2}, {24, 0, 1}, {10, 3, 3}, {52, 2, 2}, {55, 9, 1}};
    for (const Case& c : cases) EXPECT_EQ(crew::style(c.kind, c.slot), c.want) << c.kind << "/" << c.slot;
}

TEST(RiderLooks, LowRoofKinds) {
    for (int kind = 0; kind < 60; ++kind) {
        const bool want = kind == 3 || kind == 15 || kind == 22 || kind == 29;
        for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(crew::low_roof(kind, slot), want) << kind << "/" << slot;
    }
}

TEST(RiderLooks, HelmetsWrapAndShareTheirMeshes) {
    EXPECT_EQ(crew::head(-1), crew::head(7));
    EXPECT_EQ(crew::head(9), crew::head(1));
    EXPECT_NE(crew::head(2, true), crew::head(2));
    // Shut eyes change only the eyes: the same vertex budget would not hold, but the shell does.
    EXPECT_EQ(crew::head(2, true)->aabb().min.y, crew::head(2)->aabb().min.y);
    // The low-roof variant has no ornament: every style is the same height.
    const float top = crew::head(0, false, true)->aabb().max.y;
    for (int i = 1; i < 8; ++i) EXPECT_NEAR(crew::head(i, false, true)->aabb().max.y, top, 1e-4) << i;
    // Ornamented helmets rise above the shell (centre 0.386 + radius 0.45).
    for (int i : {0, 2, 3, 5, 6}) EXPECT_GT(crew::head(i)->aabb().max.y, 0.836f + 0.01f) << i;
    for (int i = -20; i < 40; ++i) {
        crew::head(i, i % 2 != 0, i % 3 == 0);
        crew::suit(i);
    }
    EXPECT_LE(crew::helmets_cached(), 32);
    EXPECT_LE(crew::suits_cached(), 8);
    EXPECT_EQ(crew::suit(11), crew::suit(3));
}
