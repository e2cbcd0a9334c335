// Crew lines, crowd barks and effect sounds on the null sink: what the first frame registers
// silently, the gates and cool-downs of each line, the choice of lines, voices off.

#include "audio_fixture.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/modules.h"

using namespace audio_test;

namespace {

struct ReactionsTest : ::testing::Test {
    static void SetUpTestSuite() { static sim::Map map; }  // lays out the town: the building count
    Rig rig{0.2};
    audio::Reactions r{rig.mixer, rig.bank};
    net::wire::FrameState state = frame(6);
    std::vector<sim::Site> houses;

    void tick(double dt = 1.0 / 30.0) {
        r._time += dt;
        r.vuda(state.cars, state.shots, state.impacts, state.id, state.cars[0].pos, houses);
    }
    // Lets the voices finish their clips.
    void drain() { rig.sink.render_seconds(0.4); }
    sim::Pulse impact(int id, int owner, sim::Vec2 at) {
        sim::Pulse p = pulse(id, owner);
        p.pos = at;
        return p;
    }
};

TEST_F(ReactionsTest, TheFirstFrameRegistersSilently) {
    state.impacts = {impact(1, 1, {5, 0})};
    sim::Pulse rocket = pulse(2, 1);
    rocket.module = sim::modules::ROCKET;
    rocket.pos = {6, 0};
    state.shots = {rocket};
    tick();
    tick();
    EXPECT_FALSE(r._fx[audio::Reactions::BOOM]->playing());
    EXPECT_FALSE(r._fx[audio::Reactions::PASS]->playing());
    // New ones sound; a second blast within the channel's gap does not.
    state.impacts.push_back(impact(3, 1, {5, 0}));
    tick();
    EXPECT_TRUE(r._fx[audio::Reactions::BOOM]->playing());
    EXPECT_NEAR(r._fx[audio::Reactions::BOOM]->gain(), (1 - 5.0 / 44) * 0.36, 1e-6);
    r._fx[audio::Reactions::BOOM]->stop();
    state.impacts.push_back(impact(4, 1, {5, 0}));
    r._time += 0.05;
    tick(0.0);
    EXPECT_FALSE(r._fx[audio::Reactions::BOOM]->playing());
    // The range variant registers nothing silently; it is fed through bench (see the mixer).
}

TEST_F(ReactionsTest, TheFirstQuietLineIsTheStrongOneThenTheGatesHold) {
    auto& me = state.cars[0];
    me.v = 10.0;
    tick();
    for (int k = 0; k < 19 * 30 + 2; ++k) tick();
    EXPECT_EQ(r.voice_clip, "quip_quiet4.ogg");
    EXPECT_FALSE(r._first_joke);
    EXPECT_GE(r._quiet_wait, 38.0);
    EXPECT_LE(r._quiet_wait, 64.0);
    // A shot within 18 m stops the count of calm driving.
    drain();
    state.shots = {pulse(9, 3)};
    state.shots[0].pos = {10, 0};
    tick();
    EXPECT_LT(r._quiet_from, 0.0);
}

TEST_F(ReactionsTest, PinLinesWaitForThePinGate) {
    auto& me = state.cars[0];
    me.pinch_by = 2;
    struct Step {
        double at;
        bool speaks;
    };
    // Pinned all along: a line at once, then none before the 4-s pin gate, then another.
    const Step steps[] = {{0.1, true}, {1.0, false}, {3.9, false}, {4.2, true}};
    double now = 0.0;
    for (const Step& s : steps) {
        drain();
        r.voice_clip.clear();
        tick(s.at - now);
        now = s.at;
        EXPECT_EQ(!r.voice_clip.empty(), s.speaks) << s.at;
        if (s.speaks) {
            EXPECT_EQ(r.voice_clip.rfind("quip_pin", 0), 0u) << r.voice_clip;
        }
    }
    // Pinning another car is a "crush" line.
    me.pinch_by = -1;
    me.pinch_target = 3;
    drain();
    tick(4.5);
    EXPECT_EQ(r.voice_clip.rfind("quip_crush", 0), 0u) << r.voice_clip;
}

TEST_F(ReactionsTest, ANearbyWreckBringsARivalAnswer) {
    tick();
    r._swear_at = 1e9;  // no strong line: the answer is the plain one
    auto& other = state.cars[2];  // 20 m away
    other.core = 3;
    tick();
    ASSERT_GE(r._answer_at, r._time + 0.75 - 1e-9);
    EXPECT_LE(r._answer_at, r._time + 1.15 + 1e-9);
    EXPECT_TRUE(r._fx[audio::Reactions::CRASH]->playing());
    EXPECT_FALSE(r.prompt("nav_left.ogg")) << "a pending answer refuses prompts";
    r.voice_clip.clear();
    tick(0.5);
    EXPECT_TRUE(r.voice_clip.empty());
    tick(0.7);
    EXPECT_EQ(r.voice_clip, "quip_rival0.ogg");
    EXPECT_LT(r._answer_at, 0.0);
    // Far away and not caused by the local player: a wreck brings no answer.
    state.cars[4].pos = {30, 0};
    tick();
    state.cars[4].core = 3;
    tick();
    EXPECT_LT(r._answer_at, 0.0);
    // The answer is dropped when the own car is wrecked by then.
    state.cars[5].pos = {3, 0};
    tick();
    state.cars[5].core = 3;
    tick();
    ASSERT_GE(r._answer_at, 0.0);
    state.cars[0].core = 3;
    drain();
    r.voice_clip.clear();
    tick(0.1);  // own wreck line
    drain();
    r.voice_clip.clear();
    r._talk_at = 0.0;
    tick(1.2);
    EXPECT_EQ(r.voice_clip.find("rival"), std::string::npos) << r.voice_clip;
    EXPECT_LT(r._answer_at, 0.0);
}

TEST_F(ReactionsTest, AKindChangeGivesNoReaction) {
    tick();
    state.cars[0].kind = 4;
    state.cars[0].core = 3;
    tick();
    EXPECT_FALSE(r._fx[audio::Reactions::CRASH]->playing());
    EXPECT_TRUE(r.voice_clip.empty());
}

TEST_F(ReactionsTest, FallingRoofsNearTheListenerAreNamed) {
    houses = sim::Map::original;
    ASSERT_GT(sim::Map::buildings, 3);
    for (auto& h : houses) h.pos = {1000, 1000};
    houses[1].pos = {11, 0};
    houses[2].pos = {0, 11};
    houses[2].kind = "mill";
    houses[3].pos = {0, -5};
    houses[3].built = false;  // already down when first seen
    tick();
    houses[1].roof_lost = true;
    tick();
    EXPECT_EQ(r.voice_clip.rfind("quip_roof", 0), 0u) << r.voice_clip;
    drain();
    r._talk_at = 0.0;
    r.voice_clip.clear();
    houses[2].built = false;
    houses[3].roof_lost = true;
    tick();
    EXPECT_EQ(r.voice_clip.rfind("quip_mill", 0), 0u) << r.voice_clip;
}

TEST_F(ReactionsTest, VoicesOffSilenceLinesButNotEffects) {
    r.set_voices_enabled(false);
    tick();
    state.cars[0].ejected = 1;
    state.cars[0].mask = 1;
    state.impacts = {impact(5, 0, {2, 0})};
    tick();
    EXPECT_TRUE(r.voice_clip.empty());
    EXPECT_FALSE(r._voice.playing());
    EXPECT_TRUE(r._fx[audio::Reactions::HIT]->playing());
    EXPECT_TRUE(r._fx[audio::Reactions::BOOM]->playing());
    EXPECT_FALSE(r.prompt("nav_left.ogg"));
    r.set_voices_enabled(true);
    EXPECT_TRUE(r.prompt("nav_left.ogg"));
    EXPECT_FALSE(r.prompt("nav_right.ogg")) << "the voice is talking";
    drain();
    EXPECT_FALSE(r.prompt("nav_right.ogg")) << "the talk gate holds a second after the clip";
    r._time += 1.3;
    EXPECT_TRUE(r.prompt("nav_right.ogg"));
}

TEST_F(ReactionsTest, LineChoiceAvoidsRepeats) {
    // More than two candidates: the last line never comes again directly.
    for (uint64_t seed = 1; seed < 60; ++seed) {
        r.seed(seed);
        r._heard.clear();
        r._swear_at = 1e9;
        r._last = "quip_quiet0.ogg";
        EXPECT_NE(r._choose("quiet", {}, {}), "quip_quiet0.ogg");
    }
    // Two candidates both heard lately: the last may repeat; it is always one of the two.
    bool repeated = false;
    for (uint64_t seed = 1; seed < 60; ++seed) {
        r.seed(seed);
        r._heard = {"quip_eject5.ogg", "quip_eject_bus.ogg"};
        r._last = "quip_eject5.ogg";
        const std::string line = r._choose("eject", {}, {});
        EXPECT_TRUE(line == "quip_eject5.ogg" || line == "quip_eject_bus.ogg");
        repeated = repeated || line == "quip_eject5.ogg";
    }
    EXPECT_TRUE(repeated);
    // A strong line heard lately is refused; the older clips join the candidates.
    r._heard = {"quip_quiet4.ogg"};
    r._first_joke = true;
    r._swear_at = 0.0;
    EXPECT_NE(r._choose("quiet", {}, {}), "quip_quiet4.ogg");
    EXPECT_EQ(r._heard.size(), 2u);
    for (int k = 0; k < 10; ++k) r._choose("win", audio::Reactions::WIN, {});
    EXPECT_EQ(r._heard.size(), 7u) << "only the last seven are kept";
}

TEST_F(ReactionsTest, CrowdBarksOnTwoSpeakers) {
    tick();
    state.cars[1].ejected = 2;  // 10 m away, a rider thrown out
    state.cars[3].ejected = 1;  // 30 m away
    tick();
    EXPECT_TRUE(r._crowd[0]->playing());
    EXPECT_EQ(r._speakers[0], 1) << "the best-scored offer of the frame";
    EXPECT_FALSE(r._crowd[1]->playing()) << "one new bark a frame at most";
    EXPECT_NEAR(r._crowd[0]->gain(), 0.325 * (1 - sim::math::smoothstep(3, 44, 10)), 1e-6);
    // A speaker whose car parks is stopped.
    state.cars[1].park = true;
    tick();
    EXPECT_FALSE(r._crowd[0]->playing());
}

}  // namespace
