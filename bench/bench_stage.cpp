// The 3D stage's cost per frame: draw_state on a decoded room frame plus the gathering of the
// frame's draw list, with the draw calls it issues, at the best quality. The road here is the
// tests' stand-in; the valley takes its place once it is built.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gl_context.h"
#include "engine/gl_renderer.h"
#include "engine/render_target.h"
#include "net/wire.h"
#include "sim/map.h"
#include "sim/room.h"
#include "stand_in_road.h"
#include "view.h"

namespace {

net::wire::FrameState room_frame(sim::Room& room, uint32_t tick) {
    sim::Inputs inputs;
    room.step(1.0 / 30.0, inputs);
    auto state = net::wire::decode(net::wire::personal(net::wire::world(room, tick), room.cars[0], {}), nullptr, true);
    return state ? std::move(*state) : net::wire::FrameState{};
}

void look_along_the_road(View& stage) {
    const sim::Vec2 eye = sim::Map::at(40.0), target = sim::Map::at(70.0);
    stage.camera->transform =
        engine::Transform::looking_at({float(eye.x), 4.5f, float(eye.y)}, {float(target.x), 0.0f, float(target.y)});
}

// CPU only: the stage's frame and the null renderer's draw list.
void BM_StageFrameCpu(benchmark::State& state) {
    sim::Room room;
    engine::Renderer renderer;
    View stage(&renderer, std::make_unique<stand_in::Road>(room));
    stage.resize(1280, 720);
    stage.enter();
    stage.set_quality(4);
    uint32_t tick = 2;
    net::wire::FrameState frame = room_frame(room, tick);
    look_along_the_road(stage);
    int draws = 0;
    for (auto _ : state) {
        stage.draw_state(frame, 1.0 / 60.0, false, 0.03, -1);
        const engine::RenderStats stats = renderer.render(stage, *stage.camera, 1280, 720);
        draws = stats.draw_calls;
        benchmark::DoNotOptimize(draws);
    }
    state.counters["draw_calls"] = draws;
}
BENCHMARK(BM_StageFrameCpu);

// The same frame drawn on EGL (llvmpipe where there is no GPU).
void BM_StageFrameGl(benchmark::State& state) {
    static std::unique_ptr<engine::GlContext> gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    sim::Room room;
    engine::GlRenderer renderer;
    View stage(&renderer, std::make_unique<stand_in::Road>(room));
    stage.resize(640, 360);
    stage.enter();
    stage.set_quality(4);
    net::wire::FrameState frame = room_frame(room, 2);
    look_along_the_road(stage);
    engine::RenderTarget target(640, 360);
    int draws = 0;
    for (auto _ : state) {
        stage.draw_state(frame, 1.0 / 60.0, false, 0.03, -1);
        draws = renderer.render_to(target, stage, *stage.camera).draw_calls;
    }
    state.counters["draw_calls"] = draws;
}
BENCHMARK(BM_StageFrameGl)->Unit(benchmark::kMillisecond);

}  // namespace
