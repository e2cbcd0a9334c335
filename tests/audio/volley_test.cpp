// The gunfire mixer on the null sink: which shots a tick brings, on which voices, how loud and
// where; the laser hum; previews; clips missing or damaged.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "audio_fixture.h"
#include "sim/armory.h"
#include "sim/fleet.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/range_trial.h"
#include "sim/seats.h"

using namespace audio_test;
namespace M = sim::modules;

namespace {

// A fleet kind, seat and tier whose gun is of module `code`; kind -1 when none has it.
struct Gun {
    int kind = -1, seat = 0, tier = 0;
};
Gun find_gun(int code, int seat = -1) {
    for (int kind : sim::fleet::IDS)
        for (int s = 0; s < 4; ++s)
            for (int t = 0; t < 4; ++t)
                if ((seat < 0 || s == seat) && s < sim::seats::capacity(kind) && M::type_for(kind, s, t) == code)
                    return {kind, s, t};
    return {};
}

struct VolleyTest : ::testing::Test {
    Rig rig;
    audio::Volley volley{rig.mixer, rig.bank};
    net::wire::FrameState state = frame(8);
    int64_t tick = 1;

    // One new tick, audible.
    void step(double dt = 1.0 / 30.0) {
        state.tick = tick++;
        volley.sync(state, dt, false, true, &rig.camera);
    }
    std::vector<int> seats_played() const {
        std::vector<int> out;
        for (const auto& s : volley.tick_shots) out.push_back(s[1]);
        return out;
    }
};

TEST_F(VolleyTest, NewShotsComeFromCounterStepsOncePerTick) {
    step();  // every counter is unknown: nothing plays
    EXPECT_EQ(volley.shots_played, 0);
    state.cars[2].fired = 1;
    step();
    ASSERT_EQ(volley.tick_shots.size(), 1u);
    EXPECT_EQ(volley.tick_shots[0][0], 2);
    EXPECT_EQ(volley.tick_shots[0][2], audio::Volley::OWN) << "another car takes the first free shared voice";
    // The same tick again (a second frame) plays nothing more.
    volley.sync(state, 1.0 / 60.0, false, true, &rig.camera);
    EXPECT_EQ(volley.shots_played, 1);
    // A jump of more than 8 is a resynchronisation; counters wrap at 256.
    state.cars[2].fired = 10;
    step();
    EXPECT_TRUE(volley.tick_shots.empty());
    state.cars[3].fired = 255;
    step();
    state.cars[3].fired = 256 + 0;  // 255 -> 0 wraps: one shot
    step();
    EXPECT_EQ(volley.tick_shots.size(), 1u);
    // A parked car forgets its counter; its first tick after the park plays nothing.
    state.cars[3].park = true;
    step();
    state.cars[3].park = false;
    state.cars[3].fired = 5;
    step();
    EXPECT_TRUE(volley.tick_shots.empty());
    // Beyond 88 m nothing plays.
    state.cars[4].pos = {88.0, 0.0};
    step();
    state.cars[4].fired = 1;
    step();
    EXPECT_TRUE(volley.tick_shots.empty());
}

// Side fire: a change of a car's side counter plays one pistol shot per crewed rocket seat, once.
TEST_F(VolleyTest, SideFireCountsOncePerChangeForRocketSeats) {
    const Gun rocket = find_gun(M::ROCKET);
    ASSERT_GE(rocket.kind, 0);
    for (const int slot : {2, 0}) {  // another car, then our own
        SCOPED_TRACE(slot);
        auto& c = state.cars[size_t(slot)];
        c.kind = rocket.kind;
        c.crew = 3;
        c.loadout = {0, 0, 0, 0};
        c.loadout[size_t(rocket.seat)] = rocket.tier;
        c.side_fired = 3;
        step();  // first sight: registered, silent
        const int before = volley.shots_played;
        step();  // unchanged: silent
        EXPECT_EQ(volley.shots_played, before);
        c.side_fired = 4;
        step();
        ASSERT_EQ(volley.tick_shots.size(), 1u);
        EXPECT_EQ(volley.tick_shots[0][0], slot);
        EXPECT_EQ(volley.tick_shots[0][1], rocket.seat);
        if (slot == 0) {
            EXPECT_EQ(volley.tick_shots[0][2], audio::Volley::LIMIT + 2 * rocket.seat) << "own side fire: its seat's lane";
        }
        EXPECT_EQ(volley.last_clip, audio::Volley::clip_name(1, M::BASIC, volley.tick_shots[0][3]));
        volley.sync(state, 1.0 / 60.0, false, true, &rig.camera);  // the same tick, another frame
        EXPECT_EQ(volley.shots_played, before + 1);
        c.side_fired = 4 + 16;  // only the low four bits count
        step();
        EXPECT_TRUE(volley.tick_shots.empty());
        c.walk = true;  // on foot: no side fire
        c.side_fired = 5;
        step();
        EXPECT_TRUE(volley.tick_shots.empty());
        c = state.cars[7];
        c.slot = slot;
        c.pos = {10.0 * slot, 0.0};
        step();
    }
}

TEST_F(VolleyTest, ExtraShotsGoToNewPulseSeatsThenTheFiringMask) {
    struct Case {
        std::vector<int> pulse_seats;
        int firing_mask;
        std::vector<int> want;
    };
    const Case cases[] = {
        {{0, 2}, 0, {1, 0, 2}},
        {{}, 0b1001, {1, 0, 3}},
        {{2}, 0b0011, {1, 2, 0}},
        {{1}, 0, {1}},  // the fired seat itself is not played twice
    };
    int id = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.want.size());
        volley.reset();
        state = frame(8);
        step();
        auto& c = state.cars[0];
        c.seat = 1;
        c.fired += 3;
        c.firing_mask = k.firing_mask;
        state.shots.clear();
        for (int s : k.pulse_seats) state.shots.push_back(pulse(id++, 0, s));
        step();
        EXPECT_EQ(seats_played(), k.want);
    }
}

TEST_F(VolleyTest, PulseIdsCountOnceAndRaiseTheLocalFootShot) {
    int raised = 0;
    volley.local_foot_shot = [&] { ++raised; };
    state.cars[0].walk = true;
    state.shots = {pulse(7, 0, 0, true), pulse(8, 1, 0, false)};
    step();  // the first tick after a reset: pulses in flight count as new
    EXPECT_EQ(raised, 1);
    step();
    EXPECT_EQ(raised, 1) << "the same id on the next tick is not new";
    state.shots.push_back(pulse(9, 0, 0, true));
    state.tick = tick++;
    volley.sync(state, 0.03, true, true, &rig.camera);
    EXPECT_EQ(raised, 1) << "not in the garage";
    state.shots.push_back(pulse(10, 0, 0, true));
    state.tick = tick++;
    volley.sync(state, 0.03, false, false, nullptr);
    EXPECT_EQ(raised, 2) << "raised even while gunfire is not audible";
    // A state without a tick handles every frame as a new tick.
    state.tick = -1;
    volley.reset();
    state.shots = {pulse(20, 0, 0, true)};
    volley.sync(state, 0.03, false, true, &rig.camera);
    state.shots.push_back(pulse(21, 0, 0, true));
    volley.sync(state, 0.03, false, true, &rig.camera);
    EXPECT_EQ(raised, 4);
}

TEST_F(VolleyTest, OtherCarsStealTheQuietestSharedVoice) {
    state = frame(10);
    for (int i = 1; i < 10; ++i) state.cars[size_t(i)].pos = {4.0 + 8.0 * i, 0.0};
    step();
    // Six other cars, nearest first, fill voices 4..9.
    for (int i = 1; i <= 6; ++i) state.cars[size_t(i)].fired = 1;
    step();
    ASSERT_EQ(volley.tick_shots.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(volley.tick_shots[size_t(i)][2], 4 + i);
    // A farther (quieter) car finds no voice: all six play louder shots.
    state.cars[7].fired = 1;
    step();
    EXPECT_TRUE(volley.tick_shots.empty());
    // A nearer car steals the quietest voice (the farthest car's, voice 9).
    state.cars[9].pos = {1.0, 0.0};
    step();
    state.cars[9].fired = 1;
    step();
    ASSERT_EQ(volley.tick_shots.size(), 1u);
    EXPECT_EQ(volley.tick_shots[0][2], 9);
}

TEST_F(VolleyTest, GainsAndPansFollowThePositions) {
    const Gun pistol = find_gun(M::BASIC, 0);
    ASSERT_GE(pistol.kind, 0);
    for (auto& c : state.cars) {
        c.kind = pistol.kind;
        c.loadout[0] = pistol.tier;
    }
    state.cars[0].pos = {0.0, 0.0};
    state.cars[1].pos = {30.0, 0.0};   // to the camera's right
    state.cars[2].pos = {-30.0, 0.0};  // to its left
    step();
    for (int i = 0; i < 3; ++i) state.cars[size_t(i)].fired = 1;
    step();
    ASSERT_EQ(volley.tick_shots.size(), 3u);
    EXPECT_FLOAT_EQ(volley.voice(0).gain(), 0.32f);
    const double d = 30.0;
    EXPECT_NEAR(volley.voice(4).gain(), 0.067 * (1 - d / 88) / (1 + 0.038 * d), 1e-6);
    EXPECT_GT(volley.voice(4).pan(), 0.9f);
    EXPECT_LT(volley.voice(5).pan(), -0.9f);
    // The rate is the module's pitch times the variation and the gun's own pitch.
    const int variation = 1 + 0 * 11 + 0 * 7;
    const double want = 1.0 * (0.969 + ((variation * 37) % 61) * 0.001) * sim::armory::get_item(pistol.kind, 0, pistol.tier).pitch;
    EXPECT_NEAR(volley.voice(0).rate(), want, 1e-5);
    // Own shots of other seats are quieter.
    if (M::type_for(pistol.kind, 1, state.cars[0].loadout[1]) == M::BASIC) {
        state.cars[0].seat = 1;
        state.cars[0].fired = 2;
        step();
        EXPECT_FLOAT_EQ(volley.voice(1).gain(), 0.145f);
    }
}

TEST_F(VolleyTest, MinimalModeThinsOtherCarsOnly) {
    volley.minimal = true;
    for (int i = 1; i < 5; ++i) state.cars[size_t(i)].pos = {5.0 * i, 0.0};
    state.cars[5].pos = {33.0, 0.0};
    step();
    for (int i = 0; i < 6; ++i) state.cars[size_t(i)].fired = 1;
    step();
    // Own car, then the budget of two other cars; cars 3, 4 and the one 33 m away stay silent.
    std::vector<int> slots;
    for (const auto& s : volley.tick_shots) slots.push_back(s[0]);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2}));
}

TEST_F(VolleyTest, OwnLayeredShotsRotateVoicesAndVariants) {
    const Gun rapid = find_gun(M::RAPID, 0);
    const Gun burst = find_gun(M::BURST, 1);
    for (const auto& [gun, seat, first_variant] : {std::tuple{rapid, 0, 0}, std::tuple{burst, 1, 1}}) {
        if (gun.kind < 0) continue;
        SCOPED_TRACE(gun.kind);
        volley.reset();
        state = frame(4);
        auto& c = state.cars[0];
        c.kind = gun.kind;
        c.seat = seat;
        c.loadout[size_t(seat)] = gun.tier;
        step();
        std::vector<int> voices, variants;
        for (int k = 0; k < 5; ++k) {
            c.fired += 1;
            step();
            ASSERT_EQ(volley.tick_shots.size(), 1u);
            voices.push_back(volley.tick_shots[0][2]);
            variants.push_back(volley.tick_shots[0][3]);
        }
        const int o = audio::Volley::LIMIT + 2 * seat;
        EXPECT_EQ(voices, (std::vector<int>{seat, o, o + 1, seat, o}));
        std::vector<int> want;
        for (int k = 0; k < 5; ++k) want.push_back((k + first_variant) & 3);
        EXPECT_EQ(variants, want);
    }
    EXPECT_GE(rapid.kind, 0) << "some fleet gun is a machine gun";
}

TEST_F(VolleyTest, TheHumLoopsWhileATurretFiresAndStops) {
    step();
    state.cars[0].beam_end = sim::Vec3{1, 2, 3};
    step();
    EXPECT_TRUE(volley.hum().playing());
    EXPECT_FLOAT_EQ(volley.hum().gain(), 0.25f);
    ASSERT_TRUE(volley.hum().clip());
    EXPECT_TRUE(volley.hum().clip()->loop);
    EXPECT_EQ(volley.hum().clip()->loop_end, volley.hum().clip()->frames());
    // Another car's turret 20 m away hums quieter.
    state.cars[0].beam_end.reset();
    state.cars[2].beam_end = sim::Vec3{};
    step();
    EXPECT_NEAR(volley.hum().gain(), 0.115 * (1 - sim::math::smoothstep(4, 38, 20)), 1e-6);
    state.cars[2].beam_end.reset();
    step();
    EXPECT_FALSE(volley.hum().playing());
    // Turning the sound off stops everything at once.
    state.cars[0].beam_end = sim::Vec3{};
    step();
    EXPECT_TRUE(volley.hum().playing());
    state.tick = tick++;
    volley.sync(state, 0.03, false, false, &rig.camera);
    EXPECT_FALSE(volley.hum().playing());
}

TEST_F(VolleyTest, PreviewsPlayOnlyInTheGarage) {
    volley.preview(2);
    EXPECT_FALSE(volley.preview_player(0).playing()) << "not before a garage sync";
    state.tick = tick++;
    volley.sync(state, 0.03, true, true, &rig.camera);
    volley.preview(4);
    EXPECT_FALSE(volley.preview_player(0).playing()) << "tier out of range";
    volley.preview(2);
    EXPECT_TRUE(volley.preview_player(0).playing());
    EXPECT_EQ(volley.last_clip, "cue20.wav");
    EXPECT_NEAR(volley.preview_player(0).gain_db(), -16.0, 1e-3);
    // A turret preview plays the whole beam clip once.
    volley.preview(1, M::TURRET);
    EXPECT_EQ(volley.last_clip, "beam.wav");
    ASSERT_TRUE(volley.preview_player(0).clip());
    EXPECT_FALSE(volley.preview_player(0).clip()->loop);
    // Layered previews rotate the three preview players.
    for (int k = 0; k < 3; ++k) volley.preview(0, M::RAPID);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(volley.preview_player(k).playing());
    EXPECT_NEAR(volley.preview_player(1).gain_db(), -11.2, 1e-3);
    // Leaving the garage stops them.
    step();
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(volley.preview_player(k).playing());
}

TEST_F(VolleyTest, AStateWithoutOwnSlotSilencesOnce) {
    step();
    state.cars[1].beam_end = sim::Vec3{};
    step();
    EXPECT_TRUE(volley.hum().playing());
    state.id = 99;
    step();
    EXPECT_FALSE(volley.hum().playing());
    EXPECT_EQ(volley._player, -1);
}

// A WAV file of the given format with `frames` frames of a tone.
void write_wav(const std::string& path, int channels, int bits, bool floating, int frames) {
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const int block = channels * bits / 8;
    out.write("RIFF", 4);
    u32(uint32_t(36 + frames * block));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(floating ? 3 : 1);
    u16(uint16_t(channels));
    u32(44100);
    u32(uint32_t(44100 * block));
    u16(uint16_t(block));
    u16(uint16_t(bits));
    out.write("data", 4);
    u32(uint32_t(frames * block));
    for (int i = 0; i < frames * channels; ++i) {
        const double v = 0.5 * std::sin(0.03 * i);
        if (floating) {
            const float f = float(v);
            out.write(reinterpret_cast<const char*>(&f), 4);
        } else {
            u16(uint16_t(int16_t(v * 30000)));
        }
    }
}

TEST(VolleyClips, TheHumLoopSpansTheWholeClipInAnyFormat) {
    const auto dir = std::filesystem::temp_directory_path() / ("korveth_audio_hum_" + std::to_string(::getpid()));
    struct Format {
        int channels, bits;
        bool floating;
    };
    for (const Format f : {Format{1, 16, false}, Format{2, 16, false}, Format{1, 32, true}, Format{2, 32, true}}) {
        SCOPED_TRACE(f.channels * 100 + f.bits);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        write_wav((dir / "beam.wav").string(), f.channels, f.bits, f.floating, 5000);
        engine::Mixer mixer;
        audio::ClipBank bank(dir.string());
        audio::Volley volley(mixer, bank);
        engine::Camera camera;
        net::wire::FrameState s = frame(2);
        s.cars[0].beam_end = sim::Vec3{};
        volley.sync(s, 0.03, false, true, &camera);
        ASSERT_TRUE(volley.hum().clip());
        EXPECT_EQ(volley.hum().clip()->frames(), 5000);
        EXPECT_EQ(volley.hum().clip()->loop_end, 5000);
    }
    std::filesystem::remove_all(dir);
}

TEST(VolleyClips, AMissingOrDamagedClipIsReportedOnceAndStaysSilent) {
    const auto dir = std::filesystem::temp_directory_path() / ("korveth_audio_bad_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Mixer mixer;
    engine::AudioNullSink sink;
    sink.open(mixer);
    audio::ClipBank bank(dir.string());
    audio::Volley volley(mixer, bank);
    engine::Camera camera;
    net::wire::FrameState s = frame(3);
    const Gun pistol = find_gun(M::BASIC, 0);
    for (auto& c : s.cars) {
        c.kind = pistol.kind;
        c.loadout[0] = pistol.tier;
    }
    // The clip this gun plays is damaged on disk.
    std::ofstream(dir / ("cue" + std::to_string(pistol.tier) + "0.wav")) << "RIFF this is no wave file";
    std::ofstream(dir / ("cue" + std::to_string(pistol.tier) + "1.wav")) << "RIFF this is no wave file";
    ::testing::internal::CaptureStderr();
    for (int k = 0; k < 4; ++k) {
        s.tick = k + 1;
        for (auto& c : s.cars) c.fired = k;
        volley.sync(s, 0.03, false, true, &camera);
        sink.render(256);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_GT(volley.shots_played, 0);
    EXPECT_FALSE(volley.voice(0).playing());
    EXPECT_TRUE(bank.failed().count("cue" + std::to_string(pistol.tier) + "0.wav")) << err;
    size_t lines = 0;
    for (char ch : err) lines += ch == '\n';
    EXPECT_EQ(lines, bank.failed().size()) << err;
    EXPECT_EQ(bank.get("../escape.wav"), nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The range screen: two lanes stepped side by side, voiced while previews are allowed.
TEST(VolleyRange, TheLanesSoundHitsWrecksAndBlastsAlreadyInFlight) {
    Rig rig(0.2);
    audio::Volley volley(rig.mixer, rig.bank);
    sim::RangeTrial a, b;
    a.start(4, 4, 1, 0, sim::RangeTrial::UNTIL_WRECK);
    b.start(4, 4, 1, 0, sim::RangeTrial::UNTIL_WRECK);
    const std::array<sim::RangeTrial*, 2> trials{&a, &b};
    net::wire::FrameState s = frame(2);
    // Not in the garage: the range stays silent.
    volley.sync(s, 0.03, false, true, &rig.camera);
    sim::Pulse blast = pulse(77, 0);
    a.impacts.push_back(blast);
    volley.range_mix(trials, 0.03);
    EXPECT_FALSE(volley._reactions._fx[audio::Reactions::BOOM]->playing());
    // In the garage: a blast already in flight sounds on the first frame.
    volley.sync(s, 0.03, true, true, &rig.camera);
    volley.range_mix(trials, 0.03);
    EXPECT_TRUE(volley._reactions._fx[audio::Reactions::BOOM]->playing());
    a.impacts.clear();
    bool hit = false, crash = false;
    for (int k = 0; k < 2000 && a.target.core != 3; ++k) {
        a.step_trial();
        b.step_trial();
        volley.sync(s, 1.0 / 30.0, true, true, &rig.camera);
        volley.range_mix(trials, 1.0 / 30.0);
        hit = hit || volley._reactions._fx[audio::Reactions::HIT]->playing();
        rig.sink.render(1600);
    }
    volley.range_mix(trials, 1.0 / 30.0);
    crash = volley._reactions.fx_clip[audio::Reactions::CRASH] == "collapse.wav";
    EXPECT_EQ(a.target.core, 3);
    EXPECT_TRUE(hit);
    EXPECT_TRUE(crash);
    volley.range_end();
    EXPECT_FALSE(volley._reactions._voice.playing());
    EXPECT_FALSE(volley.hum().playing());
}

}  // namespace
