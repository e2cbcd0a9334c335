// The track's road frames, pads, stars and pad heights against the room's own layout: the two are
// laid out apart and must agree number for number.

#include <gtest/gtest.h>

#include <cmath>

#include "sim/map.h"
#include "sim/room.h"
#include "stage/stage_fixture.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Yaw of the local z axis about the vertical. A uniform scale cancels in atan2, so the shrunken
// stars can be measured with it as well as the road frames.
float heading(const engine::Transform& t) { return std::atan2(t.basis.z.x, t.basis.z.z); }

// The heading difference is folded into -PI to PI before it is compared: 3.14159 and -3.14159 are
// 6.28318 apart as numbers but nearly the same direction, and pass.
void expect_same_frame(const engine::Transform& a, const engine::Transform& b, const char* what) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3) << what;
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3) << what;
    EXPECT_NEAR(a.origin.z, b.origin.z, 1e-3) << what;
    EXPECT_NEAR(std::remainder(heading(a) - heading(b), 2 * PI), 0.0, 1e-4) << what;
}

}  // namespace

TEST(Track, PadsAndStarsAreTheRoomsOwn) {
    const Valley& v = stage_fixture::shared_valley();
    const sim::Room room;
    // Must stop the test on a mismatch, since the loop indexes both lists with the same n.
    ASSERT_EQ(v.pads.size(), room._pads.size());
    EXPECT_DOUBLE_EQ(v.length, sim::Map::LENGTH);
    for (size_t n = 0; n < v.pads.size(); ++n) {
        SCOPED_TRACE(n);
        // The room keeps a pad as a 2D point whose x is the distance along the road and whose y is
        // the offset across it.
        EXPECT_NEAR(v.pads[n].d, room._pads[n].x, 1e-9);
        EXPECT_NEAR(v.pads[n].d, (double(n) + 0.58) * sim::Room::SECTOR_LENGTH, 1e-9);
        EXPECT_EQ(v.pads[n].x, room._pads[n].y);
        EXPECT_EQ(v.pads[n].x, sim::Room::PAD_X[n]);
        EXPECT_EQ(v.pads[n].jump, n % 2 == 1);  // the room jumps on odd pads
    }
    ASSERT_EQ(v.stars.size(), room._stars.size());
    ASSERT_EQ(v.stars.size(), size_t(sim::Room::STARS_PER_PAD * 7));
    for (size_t j = 0; j < v.stars.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(v.stars[j].d, room._stars[j].x, 1e-9);
        EXPECT_EQ(v.stars[j].x, room._stars[j].y);
        // Three stars in a row share a lane and the lanes repeat after four pads: stars 12 to 14
        // give 12 / 3 = 4, which is entry 0 again.
        EXPECT_EQ(v.stars[j].x, sim::Room::STAR_X[(j / 3) % 4]);
        EXPECT_DOUBLE_EQ(v.stars[j].y, 1.24);
        ASSERT_NE(v.stars[j].obj, nullptr);
        EXPECT_EQ(v.stars[j].obj->mesh, v.star_mesh);  // one mesh for all 21
    }
    // A plain number for the last star also catches a change that moves both layouts together,
    // which the comparisons above would let through.
    EXPECT_NEAR(v.stars[20].d, 655.1268, 1e-9);
}

TEST(Track, SurfaceHeightFollowsThePadSlopes) {
    const Valley& v = stage_fixture::shared_valley();
    const Track::Pad boost = v.pads[0], jump = v.pads[1];
    struct Case {
        const char* what;
        double d, lane, height;
    };
    // A pad is 7.6 m long and rises evenly, so the jump's centre is (0.055 + 1.07) / 2 = 0.5625.
    // The 1e-12 keeps the end samples on the pad whichever way pad.d plus or minus 3.8 rounds.
    const Case cases[] = {
        {"jump start", jump.d - 3.8 + 1e-12, jump.x, 0.055},
        {"jump end", jump.d + 3.8 - 1e-12, jump.x, 1.07},
        {"jump centre", jump.d, jump.x, 0.5625},
        {"jump edge, inclusive", jump.d, jump.x + 2.09, 0.5625},
        {"jump other edge", jump.d, jump.x - 2.09, 0.5625},
        {"beside the jump", jump.d, jump.x + 2.0901, 0.0},
        {"before the jump", jump.d - 3.8001, jump.x, 0.0},
        {"past the jump", jump.d + 3.8001, jump.x, 0.0},
        {"boost start", boost.d - 3.8 + 1e-12, boost.x, 0.055},
        {"boost end", boost.d + 3.8 - 1e-12, boost.x, 0.068},
        {"bare road", 10.0, 0.0, 0.0},
        {"jump a lap later", jump.d + 2 * sim::Map::LENGTH, jump.x, 0.5625},
        {"jump a lap earlier", jump.d - sim::Map::LENGTH, jump.x, 0.5625},
        {"not a number", std::nan(""), 0.0, 0.0},
        {"infinite lane", jump.d, INFINITY, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(v.surface_height(c.d, c.lane), c.height, 1e-9) << c.what;
    // The room lifts a car on a jump pad to the same surface.
    for (double f : {0.001, 0.3, 0.9}) {
        // f is the fraction of the pad already driven: 0.3 lies 1.52 m before the centre, at 0.055
        // + 1.015 * 0.3 = 0.3595.
        const double d = jump.d - 3.8 + 7.6 * f;
        EXPECT_NEAR(v.surface_height(d, jump.x), 0.055 + (1.07 - 0.055) * f, 1e-9);
    }
    // A lap is 763.68 m, so 10 m before the start line is the same place as 753.68.
    EXPECT_DOUBLE_EQ(v.surface_height(-10.0, 0.0), v.surface_height(753.68, 0.0));
}

TEST(Track, TheRoomLiftsAndBoostsExactlyWhereTheTrackDrawsPads) {
    const Valley& v = stage_fixture::shared_valley();
    sim::Room room;
    for (const Track::Pad& p : v.pads) {
        // The bounds themselves included: the two must agree there to the last bit too.
        for (double along : {-3.8, -3.8 + 1e-12, -3.79, -1.0, 0.0, 2.0, 3.79, 3.8, 3.81, -3.81}) {
            for (double across : {0.0, 1.5, 2.09, -2.09, 2.0901, -2.3}) {
                SCOPED_TRACE(testing::Message() << "pad " << p.d << " along " << along << " across " << across);
                // A fresh copy with its height, motion and boost cleared, so that what is read
                // after the call comes from this one position and not from the probe before.
                sim::Car c = room.cars[0];
                c.d = p.d + along;
                c.x = p.x + across;
                c.z = 0;
                c.w = 0;
                c.vel = {};
                c.pad = -1;
                c.boost = 0;
                // Asked before the room changes the car, so both answers are for the same spot.
                const double surface = v.surface_height(c.d, c.x);
                room._track_pad(c, 5.0);
                // On a jump pad the heights must match, off its edges too, where both are 0. A
                // boost pad is compared by effect instead: its surface is at least 0.055 high, so
                // a height above 0 means the car is on it.
                if (p.jump) EXPECT_NEAR(c.z, surface, 1e-9);
                else EXPECT_EQ(c.boost > 0, surface > 0);
            }
        }
    }
}

TEST(Track, FramesFollowTheWorldLayout) {
    const Valley& v = stage_fixture::shared_valley();
    ASSERT_EQ(v.frames.size(), size_t(Track::N));
    for (int i : {0, 1, 77, 299, 450, 599}) {
        SCOPED_TRACE(i);
        // The 600 frames stand 1.2728 m apart, so frame 77 is at 98.0056 m. Asking at exact
        // multiples tests the stored frames without any blending.
        const double d = i * sim::Map::LENGTH / Track::N;
        const engine::Transform f = v.frame(d);
        for (double lane : {0.0, -3.75, 6.0}) {
            // The map is flat, and its second coordinate is the world's z; that is why p.y is held
            // against q.z below.
            const sim::Vec2 p = sim::Map::at(d, lane);
            const engine::Vec3 q = f.xform({float(lane), 0, 0});
            EXPECT_NEAR(q.x, p.x, 1e-3);
            EXPECT_NEAR(q.z, p.y, 1e-3);
        }
        // Local -z is the direction of travel.
        const double yaw = sim::Map::yaw(d);
        const engine::Vec3 ahead = f.xform_dir({0, 0, -1});
        EXPECT_NEAR(ahead.x, -std::sin(yaw), 1e-4);
        EXPECT_NEAR(ahead.z, -std::cos(yaw), 1e-4);
        EXPECT_NEAR(ahead.y, 0, 1e-6);
    }
    // A full lap has to come back to frame 0 instead of reaching for an index past the last one,
    // and a distance that is not a number falls back to the start.
    expect_same_frame(v.frame(v.length), v.frame(0), "a lap");
    expect_same_frame(v.frame(-10), v.frame(753.68), "wrapped back");
    expect_same_frame(v.frame(std::nan("")), v.frame(0), "not a number");
    // Halfway between two frames is the halfway transform of the two (including across the seam).
    for (int i : {10, 599}) {
        // For i = 599 the next index wraps to 0, which makes this pair the one across the seam.
        const engine::Transform a = v.frames[size_t(i)], b = v.frames[size_t((i + 1) % Track::N)];
        const engine::Transform m = v.frame((i + 0.5) * v.length / Track::N);
        EXPECT_NEAR(m.origin.x, (a.origin.x + b.origin.x) / 2, 1e-3);
        EXPECT_NEAR(m.origin.z, (a.origin.z + b.origin.z) / 2, 1e-3);
        // Half of the shorter turn is added to the first heading. For 3.1 and -3.1 the turn is
        // 0.083, giving about 3.142, where a plain mean would give 0 and point backwards.
        const double half = heading(a) + std::remainder(heading(b) - heading(a), 2 * PI) / 2;
        EXPECT_NEAR(std::remainder(heading(m) - half, 2 * PI), 0.0, 1e-4);
    }
}

TEST(Track, BeforeItsFramesExistTheQueriesAreNeutral) {
    Track t;
    EXPECT_EQ(t.frame(12.0), engine::Transform{});
    EXPECT_EQ(t.surface_height(55.0, 0.0), 0.0);
}

TEST(Track, ASecondBuildKeepsTheFirst) {
    auto v = stage_fixture::make_valley();
    const int children = v->child_count();
    engine::MeshNode* star = v->stars[0].obj;
    // A repeated build must leave the nodes alone, since pointers such as star are held elsewhere,
    // and its null props must not replace those of the first build.
    v->build(0, nullptr);
    EXPECT_EQ(v->child_count(), children);
    EXPECT_EQ(v->stars.size(), 21u);
    EXPECT_EQ(v->stars[0].obj, star);
    EXPECT_NE(v->props, nullptr);
}

TEST(Track, AnimateSpinsFreeStarsAndFloatsBalloons) {
    auto v = stage_fixture::make_valley();
    ASSERT_EQ(v->balloons.size(), 9u);
    v->stars[4].taken = true;
    // Copied before animate runs, so the taken star can be shown to have kept its pose exactly.
    const engine::Transform kept = v->stars[4].obj->transform;
    const double time = 2.5;
    v->animate(time);
    for (size_t i = 0; i < v->stars.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Transform& t = v->stars[i].obj->transform;
        if (i == 4) {
            EXPECT_EQ(t, kept);
            continue;
        }
        // Each star is turned 0.46 further than the one before. Star 5 at 2.5 s stands at 3.3 +
        // 2.3 = 5.6, which heading reports as about -0.683, hence the folding.
        EXPECT_NEAR(std::remainder(heading(t) - (1.32 * time + 0.46 * double(i)), 2 * PI), 0.0, 1e-4);
        EXPECT_NEAR(t.basis.x.length(), 0.86, 1e-5);  // the scale stays
        EXPECT_NEAR(t.origin.y, 1.24 + 0.14 * std::sin(3.1 * time + double(i)), 1e-5);
    }
    // Each balloon is a node paired with its rest height; it swings 1.1 m to either side of that,
    // so the height must not be overwritten with the animated one.
    for (size_t i = 0; i < v->balloons.size(); ++i)
        EXPECT_NEAR(v->balloons[i].first->transform.origin.y,
                    v->balloons[i].second + 1.1 * std::sin(0.69 * time + double(i)), 1e-4);
    // A star given back takes the pose of the current time.
    v->stars[4].taken = false;
    // The pose depends on the time passed in and not on earlier calls, so a star that missed a
    // call is back in step after one more at the same time.
    v->animate(time);
    EXPECT_NEAR(v->stars[4].obj->transform.origin.y, 1.24 + 0.14 * std::sin(3.1 * time + 4.0), 1e-5);
    // A broken clock moves nothing.
    const engine::Transform before = v->stars[0].obj->transform;
    // The sine of either value is not a number and would spoil the pose for good if it were
    // stored.
    v->animate(std::nan(""));
    v->animate(INFINITY);
    EXPECT_EQ(v->stars[0].obj->transform, before);
}
