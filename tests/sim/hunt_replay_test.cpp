// Replays of hunt rooms: two rooms from the same scene and inputs stay identical, and the
// scripted replay reaches the digest the browser build must reach too.
#include "sim/loaner.h"

#include <gtest/gtest.h>

#define HUNT_REPLAY_NO_MAIN
#include "../web/hunt_replay.cpp"

namespace sim {
namespace {

TEST(HuntReplay, SameSceneAndInputsGiveTheSameRoom) {
    loaner::HuntScenes a, b;
    for (loaner::HuntScenes* r : {&a, &b}) {
        r->wall_clock = [] { return 1.8e9; };
        r->stage_scene(1);
    }
    ASSERT_EQ(hunt_digest(a), hunt_digest(b));
    int leaders = 0;
    for (int i = 0; i < 3000; ++i) {
        a.advance(1.0 / 30.0, hunt_replay_input(i));
        b.advance(1.0 / 30.0, hunt_replay_input(i));
        ASSERT_EQ(hunt_digest(a), hunt_digest(b)) << "step " << i;
        for (int lead : a.leads) leaders += lead >= 0;
    }
    EXPECT_GT(leaders, 0);
    // The digest tracks the hunt's own state too.
    const uint64_t before = hunt_digest(a);
    a.board[5].silver["hunt"] += 1;
    EXPECT_NE(hunt_digest(a), before);
    a.board[5].silver["hunt"] -= 1;
    a.notices.push_back({"x", 1.0, 2});
    EXPECT_NE(hunt_digest(a), before);
}

TEST(HuntReplay, ScriptedScenesReachTheSharedDigest) {
    // When the hunt's rules change on purpose, the new digest goes into tests/web/digests.h
    // (and the browser build must then reach it too).
    const uint64_t digest = hunt_replay_digest();
    EXPECT_EQ(digest, HUNT_DIGEST) << "hunt digest now " << std::hex << digest;
}

}  // namespace
}  // namespace sim
