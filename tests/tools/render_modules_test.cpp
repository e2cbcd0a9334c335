// The weapon stills and strips: the firing table and motion curve, the files a run writes and
// their lines, and the pictures decoded back (sizes, 24 frames, transparent borders and
// background, the weapon in every frame, at rest on the first and last frame, the shot's flash).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/gfx/image_ops.h"
#include "net/files.h"
#include "picture_check.h"
#include "render_modules.h"
#include "net/temp_dir.h"

namespace {

namespace rm = tools::render_modules;

const rm::Pulse& pulse(std::string_view slug) {
    for (const auto& p : rm::PULSES())
        if (p.slug == slug) return p;
    // An unknown slug gets an empty pulse, so a misspelt name fails the expectations instead of
    // crashing. It is static because a reference to it is returned.
    static const rm::Pulse none;
    return none;
}

engine::Image frame_of(const engine::Image& strip, int k) {
    // A strip has six frames to a row. Frame 13 is column 1 of row 2, so with frames of 384 by 224
    // its corner is at (384, 448).
    return engine::image_ops::crop(strip, (k % 6) * rm::FRAME_WIDTH, (k / 6) * rm::FRAME_HEIGHT, rm::FRAME_WIDTH,
                                   rm::FRAME_HEIGHT);
}

TEST(RenderModules, SlugsFireOnTheirFramesAndEaseInAndOut) {
    std::vector<std::string_view> order;
    for (const auto& p : rm::PULSES()) order.push_back(p.slug);
    // Runs write their files in this table's order, which the test of the printed lines relies on
    // too.
    EXPECT_EQ(order, (std::vector<std::string_view>{"p1", "p2", "p3", "compact", "burst", "rapid", "turret", "rocket",
                                                    "foot_burst"}));
    // Frames are counted from the latest shot: p1 fires on frame 2, so frame 23 gives 21. Before
    // the first shot the answer is 100, more than a strip of 24 frames can reach.
    const struct { std::string_view slug; int frame, since; } shots[] = {
        {"p1", 0, 100}, {"p1", 2, 0}, {"p1", 3, 1}, {"p1", 23, 21}, {"burst", 6, 1}, {"rocket", 12, 2}, {"rapid", 11, 1}};
    for (const auto& s : shots) EXPECT_EQ(rm::since_shot(pulse(s.slug), s.frame), s.since) << s.slug << " " << s.frame;
    for (const auto& p : rm::PULSES()) {
        // Exact comparison is intended: the curve must touch 0 at both ends and 1 on frame 2, not
        // merely come near.
        EXPECT_EQ(rm::motion(p, 0), 0.0) << p.slug;
        EXPECT_EQ(rm::motion(p, 23), 0.0) << p.slug;
        EXPECT_EQ(rm::motion(p, 2), 1.0) << p.slug;
    }
    // p1 eases in over frames 0..2 and out from frame 3 to 23.
    EXPECT_NEAR(rm::motion(pulse("p1"), 1), 0.5, 1e-12);
    // Frame 13 is 10 of the 20 frames from 3 to 23, the middle of the way out, where the curve
    // stands at one half.
    EXPECT_NEAR(rm::motion(pulse("p1"), 13), 0.5, 1e-12);
}

TEST(RenderModules, ErrorsEndWithCodeOne) {
    std::ostringstream out, err;
    EXPECT_EQ(rm::run({}, out, err), 1);
    EXPECT_EQ(err.str(), "Missing output directory.\n");
    net::testing::TempDir dir;
    std::ofstream(dir / "file") << "x";
    // A fresh stream, since err still holds the message of the first run. out is shared by both
    // runs, so the last check covers the two of them.
    std::ostringstream err2;
    EXPECT_EQ(rm::run({dir / "file", "p1"}, out, err2), 1);  // a file stands where the folder would be
    EXPECT_NE(err2.str().find("Cannot create the output folder"), std::string::npos) << err2.str();
    EXPECT_EQ(out.str(), "");
}

// One run of three slugs (and one name that is no slug), shared by the tests below.
class RenderRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run.start([](const std::string& folder, std::ostream& out, std::ostream& err) {
            // The slugs are given out of table order and "nope" is unknown, so the tests can see
            // that lines follow the table and that a strange name is passed over with code 0. The
            // nested folder does not exist yet; the run has to create it.
            return rm::run({folder + "/out/modules", "rocket", "foot_burst", "nope", "p1"}, out, err);
        });
    }
    static void TearDownTestSuite() { run.finish(); }
    void SetUp() override {
        // Without GL the run has no folder, and file() would dereference a null pointer. Skipping
        // here keeps the test body from running at all.
        if (!picture_check::has_gl()) GTEST_SKIP() << "no GL ES 3.0 context here";
    }
    static std::string file(const std::string& name) { return run / ("out/modules/" + name); }
    static picture_check::SharedRun run;
};
picture_check::SharedRun RenderRun::run;

TEST_F(RenderRun, WritesStillsAndStripsInOrder) {
    ASSERT_EQ(run.code, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<std::string> stems;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string stem, w, h;
        long bytes = 0;
        // Reading by words splits the size at its space: "(480, 280)" arrives as "(480," and
        // "280)", and is joined again below.
        words >> stem >> w >> h >> bytes;
        stems.push_back(stem);
        // The printed byte count must match the file on disk.
        EXPECT_EQ(bytes, long(std::filesystem::file_size(file(stem + ".webp")))) << line;
        const bool strip = stem.find("-strip") != std::string::npos;
        EXPECT_EQ(w + " " + h, strip ? "(2304, 896)" : "(480, 280)") << line;
    }
    EXPECT_EQ(stems, (std::vector<std::string>{"p1", "p1-strip", "rocket", "rocket-strip", "foot_burst-strip"}));
    // foot_burst has a strip but no still, so this file must be absent even though its slug was
    // asked for.
    EXPECT_FALSE(net::files::exists(file("foot_burst.webp")));
    EXPECT_FALSE(net::files::exists(file("nope.webp")));
}

TEST_F(RenderRun, StillsShowTheWeaponOnATransparentBackground) {
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* slug : {"p1", "rocket"}) {
        const engine::Image still = picture_check::read_webp(file(std::string(slug) + ".webp"));
        ASSERT_EQ(still.width, 480) << slug;
        ASSERT_EQ(still.height, 280) << slug;
        picture_check::keep(still, std::string("module_") + slug + ".png");
        const auto box = engine::image_ops::visible_box(still);
        EXPECT_GT(box.width, 200) << slug;  // framed to fill the picture
        // At least a tenth of the picture, 13440 pixels, has to be covered, so a thin outline with
        // a wide box would not pass.
        EXPECT_GT(picture_check::shown(still, 0, 0, 480, 280), 480 * 280 / 10) << slug;
        for (auto [x, y] : {std::pair{0, 0}, {479, 0}, {0, 279}, {479, 279}}) EXPECT_EQ(still.pixel(x, y).a, 0) << slug;
    }
}

TEST_F(RenderRun, StripsHold24FramesWithClearBordersAndTheWeaponAtRestAtBothEnds) {
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* slug : {"p1", "rocket", "foot_burst"}) {
        const engine::Image strip = picture_check::read_webp(file(std::string(slug) + "-strip.webp"));
        ASSERT_EQ(strip.width, 2304) << slug;
        ASSERT_EQ(strip.height, 896) << slug;
        picture_check::keep(strip, std::string("module_") + slug + "_strip.png");
        for (int k = 0; k < 24; ++k) {
            const engine::Image f = frame_of(strip, k);
            const int w = rm::FRAME_WIDTH, h = rm::FRAME_HEIGHT;
            // Corner pixels are counted twice, which does not matter because the sum is only
            // compared with 0. A weapon touching the edge would be cut off or run into the
            // neighbouring frame of the strip.
            const int border = picture_check::shown(f, 0, 0, w, 1) + picture_check::shown(f, 0, h - 1, w, 1) +
                               picture_check::shown(f, 0, 0, 1, h) + picture_check::shown(f, w - 1, 0, 1, h);
            EXPECT_EQ(border, 0) << slug << " frame " << k;
            // A twelfth of a 384 by 224 frame is 7168 pixels; this catches a frame left blank or
            // nearly so.
            EXPECT_GT(picture_check::shown(f, 0, 0, w, h), w * h / 12) << slug << " frame " << k;
        }
        // The gun is reset after the rider's tick: at rest the last frame matches the first.
        const auto first = engine::image_ops::visible_box(frame_of(strip, 0));
        const auto last = engine::image_ops::visible_box(frame_of(strip, 23));
        // A few pixels of slack are allowed, since the boxes come from two separately drawn and
        // encoded frames.
        EXPECT_NEAR(first.x, last.x, 2) << slug;
        EXPECT_NEAR(first.y, last.y, 2) << slug;
        EXPECT_NEAR(first.width, last.width, 3) << slug;
        EXPECT_NEAR(first.height, last.height, 3) << slug;
        // It has no still to compare with, so its checks end here.
        if (std::string(slug) == "foot_burst") continue;
        // ... and where the still, taken before any tick, shows it (a frame is 0.8 of a still).
        const auto still = engine::image_ops::visible_box(picture_check::read_webp(file(std::string(slug) + ".webp")));
        // Centres are compared on the frame's scale: 0.8 of 480 by 280 is 384 by 224, so a still
        // centred at x = 240 should match a frame centred at x = 192.
        EXPECT_NEAR(first.x + first.width / 2.0, 0.8 * (still.x + still.width / 2.0), 4) << slug;
        EXPECT_NEAR(first.y + first.height / 2.0, 0.8 * (still.y + still.height / 2.0), 4) << slug;
        EXPECT_NEAR(first.width, 0.8 * still.width, 4) << slug;
    }
}

// Warm, bright pixels: the muzzle flash, the streak and the glint's light.
int warm(const engine::Image& f) {
    int n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const engine::Color c = f.pixel(x, y);
            // The gap between red and blue keeps out white and grey highlights: (1.0, 0.8, 0.4)
            // counts, while pure white has a gap of 0. The alpha limit drops faint edges.
            if (c.a > 0.5f && c.r > 0.85f && c.g > 0.55f && c.r - c.b > 0.3f) ++n;
        }
    return n;
}

TEST_F(RenderRun, ThePistolFlashesOnlyOnItsShot) {
    ASSERT_EQ(run.code, 0) << run.err;
    const engine::Image strip = picture_check::read_webp(file("p1-strip.webp"));
    ASSERT_FALSE(strip.empty());
    // Frame 2 is the shot itself and frame 3 the one after it. Frame 0 gives the warm pixels the
    // weapon shows at rest, so the flash is measured against them and not against zero.
    const int rest = warm(frame_of(strip, 0)), shot = warm(frame_of(strip, 2)), after = warm(frame_of(strip, 3));
    EXPECT_GT(shot, rest + 40) << rest << " " << shot;
    EXPECT_GT(after, rest) << rest << " " << after;
    // The light must fade: still above rest one frame later but already weaker than on the shot.
    EXPECT_LT(after, shot);
    // Six frames after the shot the count must be back at rest, give or take 5 pixels.
    EXPECT_LE(warm(frame_of(strip, 8)), rest + 5);
}

}  // namespace
