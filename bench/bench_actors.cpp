// The stage's cost per frame with a full room of 44 cars in view behind the own car (the chase
// camera), at each quality level: CPU of draw_state plus the gathering of the draw list, and
// the draw calls of the whole frame (valley and cars). The same frame without the other cars
// gives the valley's share.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/render_target.h"
#include "stage/room_cars.h"
#include "stage/view.h"

namespace {

std::unique_ptr<View> stage_at(engine::Renderer& renderer, int width, int height, int level) {
    auto stage = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
    stage->resize(width, height);
    stage->enter();
    stage->set_quality(level);
    return stage;
}

// range(0): quality level; range(1): 1 with the 43 other cars, 0 with the own car alone.
void BM_FullRoomCpu(benchmark::State& state) {
    engine::Renderer renderer;
    auto stage = stage_at(renderer, 1280, 720, int(state.range(0)));
    net::wire::FrameState frame = room_cars::full_room();
    if (state.range(1) == 0)
        for (size_t i = 1; i < frame.cars.size(); ++i) frame.cars[i].park = true;
    // Let the budget of new actors fill the level's detail count first.
    for (int k = 0; k < 30; ++k) stage->draw_state(frame, 1.0 / 60.0, false, 0.0, -1);
    int draws = 0;
    for (auto _ : state) {
        stage->draw_state(frame, 1.0 / 60.0, false, 0.0, -1);
        draws = renderer.render(*stage, *stage->camera, 1280, 720).draw_calls;
        benchmark::DoNotOptimize(draws);
    }
    int detailed = 0;
    for (const auto& a : stage->cars) detailed += a && a->car->visible;
    state.counters["draw_calls"] = draws;
    state.counters["detailed"] = detailed;
}
BENCHMARK(BM_FullRoomCpu)->ArgsProduct({{1, 2, 3, 4}, {1}})->Args({4, 0})->Unit(benchmark::kMicrosecond);

// The full room at the best quality drawn on EGL (llvmpipe where there is no GPU).
void BM_FullRoomGl(benchmark::State& state) {
    static std::unique_ptr<engine::GlContext> gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    engine::GlRenderer renderer;
    auto stage = stage_at(renderer, 640, 360, 4);
    net::wire::FrameState frame = room_cars::full_room();
    for (int k = 0; k < 30; ++k) stage->draw_state(frame, 1.0 / 60.0, false, 0.0, -1);
    engine::RenderTarget target(640, 360);
    int draws = 0;
    for (auto _ : state) {
        stage->draw_state(frame, 1.0 / 60.0, false, 0.0, -1);
        draws = renderer.render_to(target, *stage, *stage->camera).draw_calls;
    }
    state.counters["draw_calls"] = draws;
}
BENCHMARK(BM_FullRoomGl)->Unit(benchmark::kMillisecond);

}  // namespace
