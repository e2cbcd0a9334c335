// Replays of career rooms: two rooms from the same checkpoint and inputs stay identical, and the
// scripted replay reaches the digest the browser build must reach too.
#include "sim/career.h"

#include <gtest/gtest.h>

#define CAREER_REPLAY_NO_MAIN
#include "../web/career_replay.cpp"

namespace sim {
namespace {

TEST(CareerReplay, SameCheckpointAndInputsGiveTheSameRoom) {
    Career a, b;
    for (Career* r : {&a, &b}) {
        r->wall_clock = [] { return 1.8e9; };
        r->begin(JoinSpec{}, career_replay_saved());
    }
    ASSERT_EQ(career_digest(a), career_digest(b));
    Inputs in;
    int bought = 0;
    for (int i = 0; i < 2000; ++i) {
        in[0] = career_replay_input(i);
        a.step(1.0 / 30.0, in);
        b.step(1.0 / 30.0, in);
        ASSERT_EQ(career_digest(a), career_digest(b)) << "step " << i;
        bought += a.changed;
        a.changed = b.changed = false;
    }
    EXPECT_GT(bought, 0);
    // The digest tracks the career's own state too.
    const uint64_t before = career_digest(a);
    a.garages[4].account.coins += 1;
    EXPECT_NE(career_digest(a), before);
    a.garages[4].account.coins -= 1;
    a.airtime[3] = JumpRecord{};
    EXPECT_NE(career_digest(a), before);
}

TEST(CareerReplay, ScriptedCareerReachesTheSharedDigest) {
    // When the rules change on purpose, the new digest goes into tests/web/digests.h (and the
    // browser build must then reach it too).
    const uint64_t digest = career_replay_digest();
    EXPECT_EQ(digest, CAREER_DIGEST) << "career digest now " << std::hex << digest;
}

}  // namespace
}  // namespace sim
