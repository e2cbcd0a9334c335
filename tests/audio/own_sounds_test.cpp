// The client's own sounds on the null sink: the six effects by key, the engine loop's start,
// pitch and eased volume, and a missing sfx folder that leaves every player silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "audio/own_sounds.h"
#include "audio_fixture.h"

using namespace audio_test;

namespace {

// A mixer on the null sink and the own sounds' clips as tones.
struct OwnRig {
    engine::Mixer mixer{48000};
    engine::AudioNullSink sink;
    audio::ClipBank sfx{"/nonexistent-sfx"};
    OwnRig() {
        sink.open(mixer);
        for (auto key : audio::OwnSounds::KEYS) sfx.put(std::string(key) + ".wav", tone(0.3));
        sfx.put("engine.wav", tone(0.5));
    }
};

TEST(OwnSounds, EachKeyStartsItsOwnPlayerOnly) {
    OwnRig rig;
    audio::OwnSounds own(rig.mixer, rig.sfx);
    for (auto key : audio::OwnSounds::KEYS) {
        own.play(key);
        for (auto other : audio::OwnSounds::KEYS) EXPECT_EQ(own.player(other)->playing(), other == key) << key << " " << other;
        EXPECT_FLOAT_EQ(own.player(key)->gain_db(), -14.0f);
        own.stop();
    }
    own.play("engine");  // not an effect key
    own.play("");
    EXPECT_EQ(own.player("engine"), nullptr);
    EXPECT_FALSE(own.engine_loop().playing());
    for (auto key : audio::OwnSounds::KEYS) EXPECT_FALSE(own.player(key)->playing());
    // A short effect ends by itself; the loop never does.
    own.play("star");
    own.follow(10.0, false, false, true, 1.0 / 60.0);
    rig.sink.render(48000);
    EXPECT_FALSE(own.player("star")->playing());
    EXPECT_TRUE(own.engine_loop().playing());
    own.stop();
    EXPECT_FALSE(own.engine_loop().playing());
}

TEST(OwnSounds, TheEngineLoopStartsOutsideTheGarageWithSoundOnAndFollowsTheSpeed) {
    struct Case {
        double speed;
        bool garage, sound;
        bool starts;
        float pitch;
    };
    const Case cases[] = {
        {0.0, false, true, true, 0.68f},
        {-10.0, false, true, true, 0.94f},  // reversing is as loud and high as going forward
        {200.0, false, true, true, 1.75f},
        {std::numeric_limits<double>::quiet_NaN(), false, true, true, 0.68f},
        {10.0, true, true, false, 0.94f},
        {10.0, false, false, false, 0.94f},
    };
    for (const Case& k : cases) {
        OwnRig rig;
        audio::OwnSounds own(rig.mixer, rig.sfx);
        own.follow(k.speed, k.garage, false, k.sound, 1.0 / 60.0);
        EXPECT_EQ(own.engine_loop().playing(), k.starts) << k.speed;
        EXPECT_NEAR(own.engine_loop().rate(), k.pitch, 1e-5) << k.speed;
    }
}

TEST(OwnSounds, TheEngineVolumeEasesTowardItsLevel) {
    OwnRig rig;
    audio::OwnSounds own(rig.mixer, rig.sfx);
    EXPECT_DOUBLE_EQ(own.engine_db(), -21.0);
    // One frame in the garage: an eighth of a second's share of the way to −50 dB.
    own.follow(10.0, true, false, true, 1.0 / 60.0);
    EXPECT_NEAR(own.engine_db(), -21.0 + (-50.0 + 21.0) * 8.0 / 60.0, 1e-9);
    EXPECT_NEAR(own.engine_loop().gain_db(), own.engine_db(), 1e-3);
    struct Case {
        double speed;
        bool garage, hushed;
        double level;
    };
    const Case cases[] = {{0.2, false, false, -31.0}, {12.0, false, false, -21.0}, {12.0, false, true, -50.0},
                          {12.0, true, false, -50.0}, {-0.49, false, false, -31.0}};
    for (const Case& k : cases) {
        for (int i = 0; i < 120; ++i) own.follow(k.speed, k.garage, k.hushed, true, 1.0 / 60.0);
        EXPECT_NEAR(own.engine_db(), k.level, 0.01) << k.speed;
    }
    // A long frame goes the whole way at once, never past it; a bad frame time changes nothing.
    own.follow(12.0, false, false, true, 0.5);
    EXPECT_DOUBLE_EQ(own.engine_db(), -21.0);
    own.follow(0.0, false, false, true, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(own.engine_db(), -21.0);
}

TEST(OwnSounds, MissingClipsAreReportedOnceAndStaySilent) {
    OwnRig rig;
    audio::ClipBank empty("/nonexistent-sfx");
    testing::internal::CaptureStderr();
    audio::OwnSounds own(rig.mixer, empty);
    audio::OwnSounds again(rig.mixer, empty);  // the same bank: nothing reported twice
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(empty.failed().size(), audio::OwnSounds::KEYS.size() + 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), std::ptrdiff_t(audio::OwnSounds::KEYS.size() + 1)) << err;
    EXPECT_NE(err.find("engine.wav"), std::string::npos);
    own.play("boost");
    own.follow(10.0, false, false, true, 1.0 / 60.0);
    std::vector<float> out(960 * 2);
    rig.mixer.render(out.data(), 960);
    for (float s : out) ASSERT_EQ(s, 0.0f);
}

}  // namespace
