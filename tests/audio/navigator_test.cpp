// The career navigator: which hint a scan picks, in which order, and when it may speak.

#include "audio_fixture.h"
#include "sim/map.h"
#include "sim/room.h"

using namespace audio_test;

namespace {

struct NavigatorTest : ::testing::Test {
    static void SetUpTestSuite() { static sim::Map map; }
    Rig rig{0.2};
    audio::Reactions voice{rig.mixer, rig.bank};
    net::CareerFeed feed;
    sim::Car car;
    std::vector<sim::Site> houses;

    void SetUp() override {
        feed.running = true;
        feed.played = 10.0;
        // Every site far away: only what a test places is near the car.
        houses = sim::Map::original;
        for (size_t i = 0; i < houses.size(); ++i) houses[i].pos = {5000.0 + 30.0 * double(i), 5000.0};
        car.pos = {2000, 2000};
        car.yaw = 0.0;  // facing (0, -1)
        car.v = 10.0;
        car.kind = 3;
    }
    // Ground point `ahead` metres in front of the car and `right` metres to its right.
    sim::Vec2 at(double ahead, double right) const {
        const sim::Vec2 f = sim::Room::forward(car.yaw);
        return car.pos + f * ahead + sim::Vec2{-f.y, f.x} * right;
    }
    std::string pick(double played = 10.0) {
        return audio::Navigator::pick(feed.nav, car, houses, nullptr, played, feed.tips ? *feed.tips : sim::RouteTips{});
    }
    // One update with the voice free again.
    void update(int64_t wallet = 0) {
        rig.sink.render_seconds(0.4);
        voice._time = feed.played;
        voice._talk_at = 0.0;
        audio::Navigator::update(car, houses, nullptr, feed, &voice, true, wallet);
    }
};

TEST_F(NavigatorTest, RoadAndStaleHintsFollowTheSeriesTicks) {
    struct Case {
        double v;
        int ticks;
        const char* want;
    };
    const Case cases[] = {
        {5.0, 60, "road"}, {4.9, 60, ""},  {10, 59, ""},        {10, 689, "road"},
        {10, 690, ""},     {10, 1259, ""}, {10, 1260, "stale"},
    };
    for (const Case& k : cases) {
        car.v = k.v;
        car.road_ticks = k.ticks;
        EXPECT_EQ(pick(), k.want) << k.v << " m/s, " << k.ticks << " ticks";
    }
    car.road_ticks = 60;
    for (auto spoil : {+[](sim::Car& c) { c.z = 0.2; }, +[](sim::Car& c) { c.core = 3; },
                       +[](sim::Car& c) { c.ejected = 1; }, +[](sim::Car& c) { c.hit_flash = 0.1; },
                       +[](sim::Car& c) { c.park = true; }}) {
        sim::Car keep = car;
        spoil(car);
        EXPECT_EQ(pick(), "");
        car = keep;
    }
    EXPECT_EQ(pick(2.9), "") << "before the first prompt time";
    EXPECT_EQ(pick(240.0), "");
}

TEST_F(NavigatorTest, TheShopComesBeforeARamp) {
    // A ramp entry straight ahead, 60 m out, pointing the car's way.
    feed.nav.ramps = {{at(60, 0), sim::Room::forward(car.yaw), 3}};
    feed.tips.emplace();
    update(2999);
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("launch")->line);
    feed.nav.heard.clear();
    feed.nav.next = 0.0;
    feed.played += 1.0;
    update(3000);
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("shop")->line);
    EXPECT_TRUE(feed.tips->shop);
}

TEST_F(NavigatorTest, RampsBySideLockAndLimit) {
    const sim::Vec2 f = sim::Room::forward(car.yaw);
    feed.nav.ramps = {{at(70, -20), f, 3}, {at(50, 15), f, 5}};
    sim::RouteTips tips;
    EXPECT_EQ(audio::Navigator::pick(feed.nav, car, houses, nullptr, 10, tips), "right") << "the nearest ramp";
    tips.locked = {5};
    EXPECT_EQ(audio::Navigator::pick(feed.nav, car, houses, nullptr, 10, tips), "left");
    tips.limit = true;
    EXPECT_EQ(audio::Navigator::pick(feed.nav, car, houses, nullptr, 10, tips), "");
    tips = {};
    // A ramp behind the car's heading, or one beyond 116 m, is not offered.
    feed.nav.ramps = {{at(70, 0), -f, 3}, {at(117, 0), f, 4}};
    EXPECT_EQ(audio::Navigator::pick(feed.nav, car, houses, nullptr, 10, tips), "");
    // A standing building on the way hides the ramp.
    feed.nav.ramps = {{at(60, 0), f, 3}};
    houses[0].pos = at(30, 2);
    EXPECT_EQ(audio::Navigator::pick(feed.nav, car, houses, nullptr, 10, tips), "");
    houses[0].built = false;
    EXPECT_EQ(audio::Navigator::pick(feed.nav, car, houses, nullptr, 10, tips), "launch");
}

TEST_F(NavigatorTest, BuildingHints) {
    feed.nav.ramps = {{{-9999, -9999}, {1, 0}, 1}};  // no ramp near
    sim::RouteTips tips;
    const auto pick_tips = [&] { return audio::Navigator::pick(feed.nav, car, houses, nullptr, 10, tips); };
    houses[1].pos = at(50, 0);  // dead ahead
    EXPECT_EQ(pick_tips(), "") << "a standing building dead ahead";
    houses[1].built = false;
    EXPECT_EQ(pick_tips(), "") << "a ruin, not for this vehicle";
    for (int kind : {52, 55}) {
        car.kind = kind;
        EXPECT_EQ(pick_tips(), "repair");
    }
    car.kind = 3;
    houses[1].built = true;
    houses[1].pos = at(50, -12);
    EXPECT_EQ(pick_tips(), "house_l");
    houses[1].pos = at(50, 12);
    EXPECT_EQ(pick_tips(), "house_r");
    houses[1].grace = 2.0;
    EXPECT_EQ(pick_tips(), "") << "just rebuilt";
    houses[1].grace = 0.0;
    tips.sites = {1};
    EXPECT_EQ(pick_tips(), "");
}

TEST_F(NavigatorTest, PromptTimingAndEachKeyOnce) {
    car.road_ticks = 100;
    feed.played = 2.0;
    update();
    EXPECT_TRUE(feed.nav.line.empty()) << "nothing before 3 s of play";
    feed.played = 3.0;
    update();
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("road")->line);
    EXPECT_DOUBLE_EQ(feed.nav.until, 5.7);
    EXPECT_DOUBLE_EQ(feed.nav.next, 19.0);
    // "stunt" is due but must wait for the next prompt time.
    feed.tips.emplace().almost = true;
    feed.played = 18.9;
    update();
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("road")->line);
    feed.played = 19.0;
    // A refused prompt changes nothing but the scan time.
    voice.set_voices_enabled(false);
    audio::Navigator::update(car, houses, nullptr, feed, &voice, true, 0);
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("road")->line);
    EXPECT_DOUBLE_EQ(feed.nav.scan, 19.18);
    voice.set_voices_enabled(true);
    feed.played = 19.1;
    update();
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("road")->line) << "one scan per 0.18 s";
    feed.played = 19.2;
    update();
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("stunt")->line);
    // Heard keys are not offered again; nothing from 240 s on.
    feed.played = 40.0;
    update();
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("stunt")->line);
    EXPECT_EQ(feed.nav.heard.size(), 2u);
    car.road_ticks = 1300;
    feed.played = 240.0;
    update();
    EXPECT_EQ(feed.nav.heard.size(), 2u);
    feed.played = 239.0;
    update();
    EXPECT_EQ(feed.nav.line, audio::Navigator::hint("stale")->line);
}

TEST_F(NavigatorTest, SideWithACamera) {
    engine::Camera camera;
    // The camera behind the car at 1.3 m, looking along the car's heading.
    camera.transform.origin = {float(car.pos.x), 1.3f, float(car.pos.y) + 6.0f};
    EXPECT_EQ(audio::Navigator::side(car, at(60, 0), &camera, 26), 0);
    EXPECT_EQ(audio::Navigator::side(car, at(60, 20), &camera, 26), 1);
    EXPECT_EQ(audio::Navigator::side(car, at(60, -20), &camera, 26), -1);
    EXPECT_EQ(audio::Navigator::side(car, at(20, 0), &camera, 26), 9) << "nearer than the minimum";
    EXPECT_EQ(audio::Navigator::side(car, at(60, 45), &camera, 26), 9) << "too far aside";
    // Turned away: out of the camera's view.
    camera.transform.basis = engine::Basis::rotation({0, 1, 0}, 3.14159f);
    EXPECT_EQ(audio::Navigator::side(car, at(60, 0), &camera, 26), 9);
}

}  // namespace
