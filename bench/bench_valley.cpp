// The valley's costs: building it once (road, pads, ramps, fence, hills and props, loading the
// prop meshes), and one frame of it on the CPU (the draw list the renderer gathers) with the draw
// calls that frame takes, seen from the road (0), from high above the whole valley (1), and from
// above with every flower patch shown however far (2, more than any quality level shows). The GL
// run draws the same frames on llvmpipe.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gfx/camera.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/render_target.h"
#include "town/props.h"
#include "stage/valley.h"

namespace {

std::unique_ptr<Valley> valley() {
    auto v = std::make_unique<Valley>();
    v->build(0, std::make_shared<scenery::Props>(KORVETH_ASSET_DIR));
    return v;
}

const char* const LABELS[] = {"road", "overhead", "overhead, every flower"};

struct World {
    engine::Node root{"Root"};
    Valley* valley = nullptr;
    engine::Camera* camera = nullptr;

    explicit World(int view) {
        const bool overhead = view != 0;
        valley = static_cast<Valley*>(root.add_child(::valley()));
        if (view == 2)
            for (scenery::PropNode* f : valley->flowers) f->visibility_range_end = 0;
        camera = root.add<engine::Camera>("Cam");
        camera->fov = 70;
        if (overhead)
            camera->transform = engine::Transform::looking_at({0, 260, 240}, {0, 0, 0});
        else
            camera->transform = engine::Transform::looking_at(valley->frame(40).xform({0, 3, 0}),
                                                              valley->frame(70).xform({0, 0, 0}));
    }
};

void BM_ValleyBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(valley());
}
BENCHMARK(BM_ValleyBuild)->Unit(benchmark::kMillisecond);

void BM_ValleyFrameCpu(benchmark::State& state) {
    World w(int(state.range(0)));
    engine::Renderer null_renderer;
    double time = 0;
    for (auto _ : state) {
        time += 1.0 / 60;
        w.valley->animate(time);
        null_renderer.render(w.root, *w.camera, 1280, 720);
    }
    state.counters["draw_calls"] = null_renderer.stats().draw_calls;
    state.counters["triangles"] = null_renderer.stats().triangles;
    state.counters["batched"] = null_renderer.stats().batched;
    state.SetLabel(LABELS[state.range(0)]);
}
BENCHMARK(BM_ValleyFrameCpu)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_ValleyFrameGl(benchmark::State& state) {
    static std::unique_ptr<engine::GlContext> gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    World w(int(state.range(0)));
    engine::GlRenderer renderer;
    engine::RenderTarget target(640, 360);
    engine::RenderStats stats;
    for (auto _ : state) {
        stats = renderer.render_to(target, w.root, *w.camera);
        benchmark::DoNotOptimize(target.read_pixels());
    }
    state.counters["draw_calls"] = stats.draw_calls;
    state.SetLabel(LABELS[state.range(0)]);
}
BENCHMARK(BM_ValleyFrameGl)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
