// The cost of one frame of rockets and explosions: a salvo of 16 rockets in flight with their
// smoke, while up to 12 explosions burn, and what the renderer draws for it (draw calls from
// the null renderer, which builds the same draw list the GL renderer issues). Also one frame of
// the wreck effects with a full set of debris.

#include <benchmark/benchmark.h>

#include "vehicles/comets.h"
#include "vehicles/wreck.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/renderer.h"
#include "sim/room.h"

namespace {

void SalvoFrame(benchmark::State& state) {
    const int blasts = int(state.range(0));
    engine::Node root;
    auto* comets = root.add<art::Comets>();
    std::vector<sim::Pulse> impacts;
    for (int i = 0; i < blasts; ++i) {
        sim::Pulse p;
        p.id = i + 1;
        p.pos = {double(i) * 3.0, -20.0};
        impacts.push_back(p);
    }
    std::vector<art::RocketPath> paths(16);
    float z = 0;
    auto frame = [&] {
        comets->begin(1.0f / 60, impacts);
        z -= 0.75f;
        for (int i = 0; i < 16; ++i) {
            paths[size_t(i)].tip = {float(i % 8), 1.5f + float(i / 8), z};
            comets->draw_one(paths[size_t(i)], 1.0f);
        }
        comets->finish();
    };
    // The blasts at 0.1 s: every part of them is drawn.
    for (int f = 0; f < 6; ++f) frame();
    for (auto _ : state) {
        frame();
        if (z < -60) {
            z = 0;
            for (auto& p : paths) p.smoke = {art::RocketPath::UNSET, art::RocketPath::UNSET, art::RocketPath::UNSET};
        }
        // Keep the explosions young so the measured frame always draws them.
        for (auto& b : comets->_blasts) b.age = 0.1f;
    }
    engine::Renderer null;
    auto* cam = root.add<engine::Camera>("Cam");
    cam->transform = engine::Transform::looking_at({20, 10, 20}, {0, 1, -20});
    const auto stats = null.render(root, *cam, 1280, 720);
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["instances"] = stats.instances;
}
BENCHMARK(SalvoFrame)->Arg(0)->Arg(1)->Arg(12)->Unit(benchmark::kMicrosecond);

void WreckDebrisFrame(benchmark::State& state) {
    engine::Node root;
    auto* wreck = root.add<art::Wreck>();
    art::Shapes m;
    m.box({}, {0.5f, 0.3f, 0.8f}, engine::Color::hex(0x808080));
    const auto mesh = m.finish();
    for (auto _ : state) {
        state.PauseTiming();
        while (int(wreck->debris.size()) < art::Wreck::SHARDS)
            wreck->_throw(mesh, engine::Transform::at({0, 1, 0}), nullptr, int(wreck->debris.size()) % 8, 0,
                          {3, 5, 1}, false);
        state.ResumeTiming();
        wreck->advance(1.0f / 60, false, false);
    }
}
BENCHMARK(WreckDebrisFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
