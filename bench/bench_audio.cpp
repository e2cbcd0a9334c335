// The gunfire mixer in a full fire fight: every one of its 29 voices busy (10 positional, 8
// overlap, 3 preview, the hum, the crew voice, 2 crowd speakers, 4 effect channels) with the
// game's generated clips, 44 cars firing each tick; one second of 48 kHz stereo per iteration,
// with the per-frame `sync` at 60 frames a second included.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/volley.h"
#include "engine/gfx/camera.h"
#include "sim/fleet.h"
#include "sim/modules.h"
#include "sim/seats.h"

namespace {

namespace M = sim::modules;

// The fleet kind with the most seats carrying fast-firing guns (they use the overlap voices),
// and the tiers that give them.
std::pair<int, std::array<int, 4>> layered_kind() {
    int best = 4, most = -1;
    std::array<int, 4> best_tiers{1, 2, 2, 3};
    for (int kind : sim::fleet::IDS) {
        std::array<int, 4> tiers{};
        int n = 0;
        for (int seat = 0; seat < std::min(4, sim::seats::capacity(kind)); ++seat)
            for (int tier = 0; tier < 4; ++tier) {
                const int code = M::type_for(kind, seat, tier);
                if (code == M::RAPID || code == M::BURST || code == M::COMPACT) {
                    tiers[size_t(seat)] = tier;
                    ++n;
                    break;
                }
            }
        if (n > most) most = n, best = kind, best_tiers = tiers;
    }
    return {best, best_tiers};
}

void full_fire_fight(benchmark::State& state) {
    engine::Mixer mixer(48000);
    audio::ClipBank bank(KORVETH_ASSET_DIR "/audio");
    audio::Volley volley(mixer, bank);
    engine::Camera camera;
    net::wire::FrameState s;
    s.cars.resize(44);
    for (int i = 0; i < 44; ++i) {
        auto& c = s.cars[size_t(i)];
        c.slot = i;
        c.kind = 4;
        c.crew = 3;
        c.loadout = {1, 2, 2, 3};
        c.pos = {6.0 * std::cos(i * 0.7) * (1 + i % 5), 6.0 * std::sin(i * 0.7) * (1 + i % 5)};
    }
    const auto [kind, tiers] = layered_kind();
    s.cars[0].kind = kind;
    s.cars[0].loadout = tiers;
    s.cars[3].beam_end = sim::Vec3{};
    std::vector<float> out(48000 * 2);
    int64_t tick = 0;
    const std::string lane_clip(audio::Volley::clip_name(3, M::RAPID, 0));
    const auto keep_busy = [&] {
        // Voices the shots leave silent: previews, the crew and the crowd, as loud as in play; and
        // the overlap lanes of seats no fleet kind gives a layered gun.
        for (int i = 0; i < audio::Volley::OWN * audio::Volley::TAILS; ++i)
            if (engine::Voice& v = volley.overlap(i); !v.playing()) v.set_clip(bank.get(lane_clip)), v.set_gain(0.25f), v.play();
        for (int i = 0; i < 3; ++i)
            if (engine::Voice& v = volley.preview_player(i); !v.playing()) v.set_clip(bank.get("cue20.wav")), v.play();
        auto& r = volley._reactions;
        if (!r._voice.playing()) r._voice.set_clip(bank.get("quip_quiet0.ogg")), r._voice.play();
        for (engine::Voice* v : r._crowd)
            if (!v->playing()) v->set_clip(bank.get("quip_pin0.ogg")), v->play();
        for (engine::Voice* v : r._fx)
            if (!v->playing()) v->set_clip(bank.get("pop.wav")), v->play();
    };
    double busy = 0.0, pool = 0.0, lanes = 0.0, hum = 0.0, frames = 0.0;
    for (auto _ : state) {
        for (int frame = 0; frame < 60; ++frame) {
            s.tick = ++tick;
            for (auto& c : s.cars) {
                c.fired = (c.fired + 1) & 255;
                c.seat = int(tick % 4);
            }
            // The own crew fires from every seat each tick, so its layered guns fill their lanes.
            s.cars[0].fired = (s.cars[0].fired + 3) & 255;
            s.cars[0].firing_mask = 15;
            volley.sync(s, 1.0 / 60.0, false, true, &camera);
            keep_busy();
            mixer.render(out.data(), 800);
            busy += mixer.playing_count();
            for (int i = 0; i < audio::Volley::LIMIT; ++i) pool += volley.voice(i).playing();
            for (int i = 0; i < audio::Volley::OWN * audio::Volley::TAILS; ++i) lanes += volley.overlap(i).playing();
            hum += volley.hum().playing();
            frames += 1.0;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["busy_voices"] = frames > 0 ? busy / frames : 0.0;
    state.counters["voice_count"] = double(mixer.voice_count());
    state.counters["pool_busy"] = frames > 0 ? pool / frames : 0.0;
    state.counters["overlap_busy"] = frames > 0 ? lanes / frames : 0.0;
    state.counters["hum_busy"] = frames > 0 ? hum / frames : 0.0;
}
BENCHMARK(full_fire_fight)->Unit(benchmark::kMillisecond);

}  // namespace
