#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_null_sink.h"
#include "engine/audio/audio_sdl_sink.h"

namespace {

std::shared_ptr<const engine::Clip> beep() {
    engine::Clip c;
    c.rate = 48000;
    c.samples.resize(4800);
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = 0.25f * float(std::sin(0.05 * double(i)));
    return std::make_shared<const engine::Clip>(std::move(c));
}

}  // namespace

TEST(AudioSink, NullSinkRendersOnlyWhileOpen) {
    engine::Mixer mixer;
    engine::AudioNullSink sink;
    EXPECT_TRUE(sink.render(100).empty());
    ASSERT_TRUE(sink.open(mixer));
    engine::Voice& v = mixer.add_voice();
    v.set_clip(beep());
    v.play();
    std::vector<float> out = sink.render_seconds(0.05);
    ASSERT_EQ(out.size(), 2400u * 2);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.25f, 0.01f);
    EXPECT_TRUE(sink.render_seconds(-1).empty());
    sink.close();
    EXPECT_FALSE(sink.is_open());
    EXPECT_TRUE(sink.render(10).empty());
}

TEST(AudioSink, SdlSinkKeepsItsQueueTopped) {
    // SDL's dummy driver: a device that consumes frames in real time and plays nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Mixer mixer;
    engine::Voice& v = mixer.add_voice();
    v.set_clip(beep());
    v.play();
    engine::AudioSdlSink sink(2048);
    if (!sink.open(mixer)) GTEST_SKIP() << "SDL has no dummy audio driver: " << SDL_GetError();
    EXPECT_TRUE(sink.is_open());
    EXPECT_GT(sink.queued(), 0);
    EXPECT_LE(sink.queued(), 2048);
    const double before = v.position();
    EXPECT_GT(before, 0.0);  // the first pump already mixed the lead
    sink.pump();             // topped up again: never more than the lead queued
    EXPECT_LE(sink.queued(), 2048);
    sink.close();
    EXPECT_FALSE(sink.is_open());
    EXPECT_EQ(sink.queued(), 0);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));  // the sink started the subsystem and ended it
    unsetenv("SDL_AUDIODRIVER");
}
