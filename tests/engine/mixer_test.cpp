#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/audio_null_sink.h"
#include "engine/audio/audio_space.h"

using engine::AudioNullSink;
using engine::Clip;
using engine::Mixer;
using engine::Voice;

namespace {

constexpr double PI = 3.14159265358979;

std::shared_ptr<const Clip> sine(double hz, double seconds, int rate = 48000, float amplitude = 0.5f) {
    Clip c;
    c.rate = rate;
    c.channels = 1;
    c.samples.resize(size_t(seconds * rate));
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = amplitude * float(std::sin(2 * PI * hz * double(i) / rate));
    return std::make_shared<const Clip>(std::move(c));
}

// One channel of interleaved stereo, from frame `from` on.
std::vector<float> channel(const std::vector<float>& st, int ch, size_t from = 0) {
    std::vector<float> out;
    for (size_t i = from * 2 + size_t(ch); i < st.size(); i += 2) out.push_back(st[i]);
    return out;
}

float peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

double rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += double(v) * v;
    return x.empty() ? 0.0 : std::sqrt(s / double(x.size()));
}

// Frequency from the rising zero crossings over the samples.
double frequency(const std::vector<float>& x, int rate) {
    int first = -1, last = -1, count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++count;
        }
    return count > 1 ? double(count - 1) * rate / double(last - first) : 0.0;
}

struct Rig {
    Mixer mixer{48000};
    AudioNullSink sink;
    Rig() { sink.open(mixer); }
};

}  // namespace

TEST(Mixer, PlaybackRateResamplesPitchAndLength) {
    struct Case {
        int clip_rate;
        float rate;
        double expect_hz;
    } cases[] = {{48000, 1.0f, 440}, {48000, 2.0f, 880}, {48000, 0.5f, 220}, {22050, 1.0f, 440}, {22050, 2.0f, 880}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip_rate * 10 + int(c.rate * 2));
        Rig r;
        Voice& v = r.mixer.add_voice();
        v.set_clip(sine(440, 1.0, c.clip_rate));
        v.set_rate(c.rate);
        v.play();
        std::vector<float> out = r.sink.render(12000);  // a quarter second
        EXPECT_NEAR(frequency(channel(out, 0), 48000), c.expect_hz, c.expect_hz * 0.003);
        // Interpolation keeps the level: no loss, no ringing above the source.
        EXPECT_NEAR(peak(channel(out, 0)), 0.5f, 0.01f);
        // The clip lasts 1 s at rate 1, half that at rate 2.
        r.sink.render_seconds(1.0 / c.rate - 0.25 - 0.01);
        EXPECT_TRUE(v.playing());
        r.sink.render_seconds(0.02);
        EXPECT_FALSE(v.playing());
    }
}

TEST(Mixer, PanAndStrength) {
    struct Case {
        float pan, strength, left, right;
    } cases[] = {
        {-1.0f, 1.0f, 0.5f, 0.0f},
        {1.0f, 1.0f, 0.0f, 0.5f},
        {0.0f, 1.0f, 0.5f, 0.5f},
        {-1.0f, 0.5f, 0.5f, 0.5f * float(std::sin(PI / 4))},
        {-1.0f, 0.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan * 10 + c.strength);
        Rig r;
        Voice& v = r.mixer.add_voice();
        v.set_clip(sine(300, 0.5));
        v.set_pan(c.pan);
        v.set_pan_strength(c.strength);
        v.play();
        std::vector<float> out = r.sink.render(9600);
        EXPECT_NEAR(peak(channel(out, 0)), c.left, 0.005f);
        if (c.right == 0.0f)
            EXPECT_EQ(peak(channel(out, 1)), 0.0f);  // full left is silent on the right, exactly
        else
            EXPECT_NEAR(peak(channel(out, 1)), c.right, 0.005f);
    }
}

TEST(Mixer, LowPassAttenuatesHighTonesAndPassesLowOnes) {
    auto level = [](double hz, float cutoff) {
        Rig r;
        Voice& v = r.mixer.add_voice();
        v.set_clip(sine(hz, 0.5));
        v.set_lowpass(cutoff);
        v.play();
        std::vector<float> out = r.sink.render(19200);
        return 20 * std::log10(rms(channel(out, 0, 4800)) / (0.5 / std::sqrt(2.0)));
    };
    EXPECT_LT(level(8000, 500), -20.0);   // a one-pole falls about 6 dB an octave
    EXPECT_GT(level(100, 500), -0.5);
    EXPECT_NEAR(level(500, 500), -3.0, 1.0);
    EXPECT_GT(level(8000, 0), -0.2);      // off
    EXPECT_GT(level(8000, 30000), -0.2);  // past Nyquist: off
}

TEST(Mixer, ForwardLoopRepeatsExactlyItsFrames) {
    Clip c;
    c.rate = 48000;
    c.samples.resize(1000);
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = float(i % 97) / 200.0f - float(i) / 4000.0f;
    auto clip = std::make_shared<const Clip>(c.looped(200, 700));
    ASSERT_TRUE(clip->loop);
    Rig r;
    Voice& v = r.mixer.add_voice();
    v.set_clip(clip);
    v.play();
    std::vector<float> out = channel(r.sink.render(4000), 0);
    for (size_t i = 0; i < out.size(); ++i) {
        size_t src = i < 700 ? i : 200 + (i - 700) % 500;
        ASSERT_EQ(out[i], c.samples[src]) << i;
    }
    EXPECT_TRUE(v.playing());
    // An empty or reversed range gives no loop; a range past the end is held to the clip.
    EXPECT_FALSE(c.looped(500, 500).loop);
    EXPECT_FALSE(c.looped(700, 200).loop);
    EXPECT_EQ(c.looped(900, 5000).loop_end, 1000);
}

TEST(Mixer, ResampledLoopIsSeamless) {
    // Silence, then a cosine whose loop spans exactly one period and starts on its crest: played
    // at a fractional rate, the output is the same cosine through every seam.
    Clip c;
    c.rate = 48000;
    c.samples.assign(100, 0.0f);
    for (int i = 0; i < 960; ++i) c.samples.push_back(0.5f * float(std::cos(2 * PI * i / 480.0)));
    auto clip = std::make_shared<const Clip>(c.looped(100, 580));
    Rig r;
    Voice& v = r.mixer.add_voice();
    v.set_clip(clip);
    v.set_rate(1.37f);
    v.play(100.0 / 48000);
    std::vector<float> out = channel(r.sink.render(6000), 0);
    float worst = 0;
    for (size_t j = 0; j < out.size(); ++j)
        worst = std::max(worst, std::fabs(out[j] - 0.5f * float(std::cos(2 * PI * 1.37 * double(j) / 480.0))));
    EXPECT_LT(worst, 1e-3f);
}

TEST(Mixer, BusVolumeMuteAndVoiceGainInDecibels) {
    auto amplitude = [](float bus_db, bool mute, float voice_db) {
        Rig r;
        int sfx = r.mixer.add_bus("sfx");
        r.mixer.bus(sfx).volume_db = bus_db;
        r.mixer.bus(sfx).mute = mute;
        Voice& v = r.mixer.add_voice(sfx);
        v.set_clip(sine(440, 0.5));
        v.set_gain_db(voice_db);
        v.play();
        return peak(channel(r.sink.render(9600), 0));
    };
    const float full = amplitude(0, false, 0);
    EXPECT_NEAR(full, 0.5f, 0.002f);
    EXPECT_EQ(amplitude(0, true, 0), 0.0f);
    EXPECT_NEAR(amplitude(-6, false, 0) / full, 0.5f, 0.005f);  // -6 dB is half the amplitude
    EXPECT_NEAR(amplitude(0, false, -6) / full, 0.5f, 0.005f);
    EXPECT_NEAR(amplitude(-6, false, -6) / full, 0.25f, 0.005f);
    EXPECT_NEAR(engine::gain_to_db(engine::db_to_gain(-16.0f)), -16.0f, 1e-4f);
    EXPECT_EQ(engine::db_to_gain(-INFINITY), 0.0f);
}

TEST(Mixer, ManyVoicesNeverPassFullScale) {
    Rig r;
    auto clip = sine(220, 2.0, 48000, 1.0f);
    for (int i = 0; i < 32; ++i) {
        Voice& v = r.mixer.add_voice();
        v.set_clip(clip);
        v.play();
    }
    std::vector<float> out = r.sink.render(48000);
    std::vector<float> left = channel(out, 0);
    EXPECT_LE(peak(left), 1.0f);
    EXPECT_GT(peak(left), 0.95f);  // limited, not squashed to nothing
    // Once the limiter has settled the result is still the sine, not a flattened wave.
    double dot = 0, nx = 0, ny = 0;
    for (size_t i = 24000; i < 48000; ++i) {
        double ref = std::sin(2 * PI * 220 * double(i) / 48000);
        dot += ref * left[i];
        nx += ref * ref;
        ny += double(left[i]) * left[i];
    }
    EXPECT_GT(dot / std::sqrt(nx * ny), 0.999);
}

TEST(Mixer, VoicesWithoutUsableClipsStaySilent) {
    Rig r;
    Voice& none = r.mixer.add_voice();
    none.play();
    EXPECT_FALSE(none.playing());
    Voice& late = r.mixer.add_voice();
    late.set_clip(sine(440, 0.1));
    late.play(0.2);  // past the end
    EXPECT_FALSE(late.playing());
    Voice& stopped = r.mixer.add_voice();
    stopped.set_clip(sine(440, 0.1));
    stopped.play();
    stopped.stop();
    Voice& unknown_bus = r.mixer.add_voice(42);  // plays into the master bus
    unknown_bus.set_clip(sine(440, 0.1));
    unknown_bus.play(0.05);
    EXPECT_NEAR(unknown_bus.position(), 0.05, 1e-9);
    std::vector<float> out = r.sink.render(4800);
    EXPECT_NEAR(peak(channel(out, 0)), 0.5f, 0.01f);
    EXPECT_FALSE(unknown_bus.playing());  // 50 ms left of it, 100 ms rendered
    EXPECT_EQ(r.mixer.playing_count(), 0);
}

TEST(AudioSpace, PanAndGainFromTheCamera) {
    // A camera at the origin looking down -z, x to its right.
    engine::Transform cam;
    struct Case {
        engine::Vec3 point;
        float unit, max, pan, gain;
    } cases[] = {
        {{10, 0, 0}, 0, 0, 1.0f, 1.0f},       // right
        {{-10, 0, 0}, 0, 0, -1.0f, 1.0f},     // left
        {{0, 0, -10}, 0, 0, 0.0f, 1.0f},      // ahead
        {{0, 0, 10}, 0, 0, 0.0f, 1.0f},       // behind
        {{5, 0, -5}, 0, 0, 0.7071f, 1.0f},    // ahead right
        {{0, 0, -20}, 5, 0, 0.0f, 0.25f},     // attenuated as unit / distance
        {{0, 0, -2}, 5, 0, 0.0f, 1.0f},       // nearer than the unit size: full
        {{0, 0, -100}, 0, 88, 0.0f, 0.0f},    // out of reach
        {{0, 0, 0}, 0, 0, 0.0f, 1.0f},        // at the ear
    };
    for (const Case& c : cases) {
        engine::Heard h = engine::hear(cam, c.point, c.unit, c.max);
        EXPECT_NEAR(h.pan, c.pan, 1e-3f);
        EXPECT_NEAR(h.gain, c.gain, 1e-4f);
    }
    // A camera turned to look down +x hears a point at +z on its right.
    engine::Transform turned = engine::Transform::looking_at({0, 0, 0}, {1, 0, 0});
    EXPECT_NEAR(engine::hear(turned, {0, 0, 10}).pan, 1.0f, 1e-4f);
}

TEST(Mixer, OutputRateTheDeviceGivesKeepsPitchPlaceAndLength) {
    // A browser opens its audio at a rate of its own choosing, after voices may have started.
    for (int device : {44100, 22050, 96000, 8000}) {
        SCOPED_TRACE(device);
        Rig r;
        Voice& v = r.mixer.add_voice();
        v.set_clip(sine(440, 1.0, 48000));
        v.play();
        r.sink.render(4800);  // 0.1 s at the first rate
        r.mixer.set_rate(device);
        EXPECT_EQ(r.mixer.rate(), device);
        std::vector<float> out = r.sink.render(device / 4);
        // 8 kHz cannot hold a clean 440 Hz to the same tolerance as the others.
        EXPECT_NEAR(frequency(channel(out, 0), device), 440, device < 16000 ? 4.0 : 1.5);
        EXPECT_NEAR(peak(channel(out, 0)), 0.5f, 0.02f);
        EXPECT_NEAR(v.position(), 0.35, 1e-3);
        r.sink.render(int(device * 0.64));
        EXPECT_TRUE(v.playing());
        r.sink.render(int(device * 0.02));
        EXPECT_FALSE(v.playing());
    }
    Mixer m(48000);
    m.set_rate(0);
    EXPECT_EQ(m.rate(), 8000);
    m.set_rate(1 << 30);
    EXPECT_EQ(m.rate(), 192000);
}
