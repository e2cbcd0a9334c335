// The CPU cost of mixing: 32 voices for one second of 48 kHz stereo, as the game's gunfire, voices
// and effects would keep them busy (resampled rates, pans, some low-passed, some looping).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/mixer.h"

namespace {

std::shared_ptr<const engine::Clip> tone(double hz, int rate, int channels, double seconds) {
    engine::Clip c;
    c.rate = rate;
    c.channels = channels;
    const size_t frames = size_t(seconds * rate);
    c.samples.resize(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            c.samples[i * size_t(channels) + size_t(ch)] =
                0.2f * float(std::sin(6.283185307 * hz * double(i) / rate + ch)) * float(1.0 - double(i) / double(frames));
    // Loop the whole clip so that every voice stays busy for the whole second.
    return std::make_shared<const engine::Clip>(c.looped(0, int64_t(frames)));
}

// lowpass_every: every n-th voice has its low-pass on (0: none).
void mix_32_voices(benchmark::State& state, int lowpass_every, bool stereo_clips) {
    engine::Mixer mixer(48000);
    const int sfx = mixer.add_bus("sfx"), speech = mixer.add_bus("speech");
    mixer.bus(speech).volume_db = -3.0f;
    std::vector<std::shared_ptr<const engine::Clip>> clips;
    for (int i = 0; i < 8; ++i) clips.push_back(tone(180.0 + 70.0 * i, i % 2 ? 44100 : 22050, stereo_clips ? 2 : 1, 0.37 + 0.05 * i));
    for (int i = 0; i < 32; ++i) {
        engine::Voice& v = mixer.add_voice(i % 3 == 0 ? speech : sfx);
        v.set_clip(clips[size_t(i) % clips.size()]);
        v.set_rate(0.93f + 0.01f * float(i % 16));
        v.set_pan(float(i % 9) / 4.0f - 1.0f);
        v.set_pan_strength(i % 2 ? 1.0f : 0.87f);
        v.set_gain_db(-12.0f + float(i % 5));
        if (lowpass_every > 0 && i % lowpass_every == 0) v.set_lowpass(17500.0f - 400.0f * float(i));
        v.play();
    }
    std::vector<float> out(48000 * 2);
    for (auto _ : state) {
        // One second, in the blocks a sink asks for.
        for (int at = 0; at < 48000; at += 1024) mixer.render(out.data() + size_t(at) * 2, std::min(1024, 48000 - at));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["voices_playing"] = mixer.playing_count();
    state.counters["seconds_mixed_per_second"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(int64_t(state.iterations()) * 48000 * 32);
}

void BM_Mix32VoicesOneSecond(benchmark::State& state) { mix_32_voices(state, 0, false); }
void BM_Mix32VoicesOneSecondLowPassed(benchmark::State& state) { mix_32_voices(state, 1, false); }
void BM_Mix32StereoVoicesOneSecondHalfLowPassed(benchmark::State& state) { mix_32_voices(state, 2, true); }

}  // namespace

BENCHMARK(BM_Mix32VoicesOneSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32VoicesOneSecondLowPassed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32StereoVoicesOneSecondHalfLowPassed)->Unit(benchmark::kMillisecond);
