// The browser build must write and read snapshots exactly as the native build does.
#include <gtest/gtest.h>

#define WIRE_PROBE_NO_MAIN
#include "../web/wire_probe.cpp"

TEST(WireDigest, MatchesTheBrowserBuild) { EXPECT_EQ(wire_digest(), WIRE_DIGEST); }
