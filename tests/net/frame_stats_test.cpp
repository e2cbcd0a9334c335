#include "net/frame_stats.h"

#include <gtest/gtest.h>

#include "net/wire.h"
#include "sim/modules.h"

namespace {

int field(const std::vector<uint8_t>& r, size_t at) { return r[at] | (r[at + 1] << 8); }

// Frames every `step` ms from `from` to `to`, one snapshot each; returns the last result.
std::vector<uint8_t> run(net::FrameStats& s, int64_t from, int64_t to, int64_t step) {
    std::vector<uint8_t> out;
    for (int64_t t = from; t <= to; t += step) {
        auto r = s.sample(t, true, 1);
        if (!r.empty()) out = r;
    }
    return out;
}

TEST(FrameStats, ShortPlaySendsNothingLongerPlaySendsItsWindow) {
    net::FrameStats a;
    run(a, 1000, 2200, 20);
    EXPECT_TRUE(a.sample(2200, false, 0).empty());  // 1.2 s: nothing

    net::FrameStats b;
    run(b, 1000, 2500, 20);
    auto r = b.sample(2500, false, 0);
    ASSERT_EQ(r.size(), 28u);
    EXPECT_EQ(r[0], 77);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(field(r, 2), 1500);
    EXPECT_EQ(field(r, 4), 76);  // frames 1000..2500 every 20 ms
    EXPECT_TRUE(b.sample(2600, false, 0).empty());  // everything was forgotten
}

TEST(FrameStats, SlowFramesLateAndBatchedSnapshots) {
    net::FrameStats s;
    s.sample(0, true, 1);
    s.sample(16, true, 0);
    s.sample(136, true, 0);  // a 120 ms gap: slow, and other-slow outside rapid fire
    s.sample(152, true, 2);  // two snapshots in one frame; 152 ms since the last: late
    EXPECT_EQ(s.max_frame_ms, 120);
    EXPECT_EQ(s.max_world_ms, 152);
    std::vector<uint8_t> r;
    for (int64_t t = 168; t <= 10100 && r.empty(); t += 16) r = s.sample(t, true, 1);
    ASSERT_EQ(r.size(), 28u);
    EXPECT_EQ(field(r, 6), 120);  // frame peak
    EXPECT_EQ(field(r, 10), 1);   // slow frames
    EXPECT_EQ(field(r, 12), 1);   // late snapshots
    EXPECT_EQ(field(r, 14), 1);   // batched
    EXPECT_EQ(field(r, 16), 0);   // no rapid frames
    EXPECT_EQ(field(r, 24), 120); // other frame peak
    EXPECT_EQ(field(r, 26), 1);   // other slow
    // The window restarts but the per-second maxima carry on.
    EXPECT_GE(field(r, 2), 10000);
}

TEST(FrameStats, RapidFireNearThePlayerMarksFrames) {
    net::wire::FrameState st;
    st.id = 0;
    st.cars.resize(44);
    sim::Pulse p;
    p.module = sim::modules::RAPID;
    p.owner = 5;
    p.pos = {30, 0};  // 30 m away: near
    st.shots.push_back(p);
    net::FrameStats s;
    s.sample(0, true, 1, &st);
    s.sample(50, true, 0);   // previous frame at 0 <= rapid end 200: rapid, 50 >= 34: rapid slow
    s.sample(300, true, 0);  // previous frame at 50: still rapid
    s.sample(340, true, 0);  // previous frame at 300: outside
    std::vector<uint8_t> r;
    for (int64_t t = 356; t <= 10100 && r.empty(); t += 16) r = s.sample(t, true, 0);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(field(r, 16), 2);    // rapid frames
    EXPECT_EQ(field(r, 18), 250);  // rapid frame peak
    EXPECT_EQ(field(r, 22), 2);    // rapid slow
    EXPECT_GE(field(r, 20), 300);  // rapid world peak: waiting since the rapid snapshot
}

}  // namespace
