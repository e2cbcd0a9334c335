// A full fire fight on the stage: six vehicles with their seated riders aiming and firing, six
// soldiers on foot, 36 tracers, sparks and an explosion. CPU per frame (the stage's frame with
// the figures, the riders' pose steps and the null renderer's draw list) and the draw calls it
// issues; then the same frame drawn on EGL.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/render_target.h"
#include "figures/firefight.h"

namespace {

void BM_FireFightCpu(benchmark::State& state) {
    engine::Renderer renderer;
    auto s = firefight::build(renderer, KORVETH_ASSET_DIR, 1280, 720, state.range(0) != 0);
    for (int i = 0; i < 10; ++i) firefight::step(*s, 1.0 / 60.0);
    int draws = 0, streaks = 0;
    for (auto _ : state) {
        firefight::step(*s, 1.0 / 60.0);
        if (state.range(0) == 0) firefight::overview(*s);
        const engine::RenderStats stats = renderer.render(*s->stage, *s->stage->camera, 1280, 720);
        draws = stats.draw_calls;
        streaks = s->stage->tracers->drawn();
        benchmark::DoNotOptimize(draws);
    }
    state.counters["draw_calls"] = draws;
    state.counters["streaks"] = streaks;
}
// 0: seen from above the fight; 1: the own soldier on foot in it, over the shoulder.
BENCHMARK(BM_FireFightCpu)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The figures' own share: the stage's frame steps without drawing.
void BM_FireFightStepOnly(benchmark::State& state) {
    engine::Renderer renderer;
    auto s = firefight::build(renderer, KORVETH_ASSET_DIR, 1280, 720);
    for (int i = 0; i < 10; ++i) firefight::step(*s, 1.0 / 60.0);
    for (auto _ : state) firefight::step(*s, 1.0 / 60.0);
}
BENCHMARK(BM_FireFightStepOnly)->Unit(benchmark::kMicrosecond);

void BM_FireFightGl(benchmark::State& state) {
    static std::unique_ptr<engine::GlContext> gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    engine::GlRenderer renderer;
    auto s = firefight::build(renderer, KORVETH_ASSET_DIR, 640, 360);
    engine::RenderTarget target(640, 360);
    for (int i = 0; i < 10; ++i) firefight::step(*s, 1.0 / 60.0);
    int draws = 0;
    for (auto _ : state) {
        firefight::step(*s, 1.0 / 60.0);
        firefight::overview(*s);
        draws = renderer.render_to(target, *s->stage, *s->stage->camera).draw_calls;
    }
    state.counters["draw_calls"] = draws;
}
BENCHMARK(BM_FireFightGl)->Unit(benchmark::kMillisecond);

}  // namespace
