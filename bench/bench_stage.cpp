// The 3D stage's cost per frame over the full valley: draw_state on a decoded room frame plus the
// gathering of the frame's draw list, with the draw calls it issues, at the best quality.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/render_target.h"
#include "net/wire.h"
#include "sim/map.h"
#include "sim/room.h"
#include "stage/view.h"

namespace {

net::wire::FrameState room_frame(sim::Room& room, uint32_t tick) {
    sim::Inputs inputs;
    room.step(1.0 / 30.0, inputs);
    auto state = net::wire::decode(net::wire::personal(net::wire::world(room, tick), room.cars[0], {}), nullptr, true);
    return state ? std::move(*state) : net::wire::FrameState{};
}

// The stage at a fixed quality level on this renderer, its camera looking along the road.
std::unique_ptr<View> stage_at(engine::Renderer& renderer, int width, int height, int level) {
    auto stage = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
    stage->resize(width, height);
    stage->enter();
    stage->set_quality(level);
    const sim::Vec2 eye = sim::Map::at(40.0), target = sim::Map::at(70.0);
    stage->camera->transform =
        engine::Transform::looking_at({float(eye.x), 4.5f, float(eye.y)}, {float(target.x), 0.0f, float(target.y)});
    return stage;
}

// CPU only: the stage's frame and the null renderer's draw list, at the fixed level of the argument.
void BM_StageFrameCpu(benchmark::State& state) {
    sim::Room room;
    engine::Renderer renderer;
    auto stage = stage_at(renderer, 1280, 720, int(state.range(0)));
    net::wire::FrameState frame = room_frame(room, 2);
    int draws = 0;
    for (auto _ : state) {
        stage->draw_state(frame, 1.0 / 60.0, false, 0.03, -1);
        const engine::RenderStats stats = renderer.render(*stage, *stage->camera, 1280, 720);
        draws = stats.draw_calls;
        benchmark::DoNotOptimize(draws);
    }
    state.counters["draw_calls"] = draws;
}
BENCHMARK(BM_StageFrameCpu)->DenseRange(1, 4);

// The whole valley in view from high above its middle, at the best quality: the most it draws.
void BM_StageOverviewCpu(benchmark::State& state) {
    sim::Room room;
    engine::Renderer renderer;
    auto stage = stage_at(renderer, 1280, 720, 4);
    stage->camera->transform = engine::Transform::looking_at({0.0f, 170.0f, 260.0f}, {0.0f, 0.0f, 0.0f});
    net::wire::FrameState frame = room_frame(room, 2);
    int draws = 0;
    for (auto _ : state) {
        stage->draw_state(frame, 1.0 / 60.0, false, 0.03, -1);
        draws = renderer.render(*stage, *stage->camera, 1280, 720).draw_calls;
        benchmark::DoNotOptimize(draws);
    }
    state.counters["draw_calls"] = draws;
}
BENCHMARK(BM_StageOverviewCpu);

// The same frame at the best quality drawn on EGL (llvmpipe where there is no GPU).
void BM_StageFrameGl(benchmark::State& state) {
    static std::unique_ptr<engine::GlContext> gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    sim::Room room;
    engine::GlRenderer renderer;
    auto stage = stage_at(renderer, 640, 360, 4);
    net::wire::FrameState frame = room_frame(room, 2);
    engine::RenderTarget target(640, 360);
    int draws = 0;
    for (auto _ : state) {
        stage->draw_state(frame, 1.0 / 60.0, false, 0.03, -1);
        draws = renderer.render_to(target, *stage, *stage->camera).draw_calls;
    }
    state.counters["draw_calls"] = draws;
}
BENCHMARK(BM_StageFrameGl)->Unit(benchmark::kMillisecond);

}  // namespace
