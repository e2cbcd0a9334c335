// The town view's costs: one stage frame over a real room's town and valley at the best quality
// (the stage's draw_state with the town's pass, plus the draw list the renderer gathers), seen
// from the chase camera (0), from high over the town and its side street (1) and from high over
// the whole valley (2), with the draw calls; the same frames on llvmpipe; the town pass alone
// when nothing changed and when every record may have; and the cost of building one site's
// meshes again (both storeys of a two-storey house, full and low detail).

#include <benchmark/benchmark.h>

#include <memory>

#include "art/block.h"
#include "art/quality_lod.h"
#include "engine/gl_context.h"
#include "engine/gl_renderer.h"
#include "engine/render_target.h"
#include "net/wire.h"
#include "sim/map.h"
#include "sim/room.h"
#include "view.h"

namespace {

const char* const LABELS[] = {"chase", "over the town", "whole valley and town"};

struct Scene {
    sim::Room room;
    net::wire::FrameState frame;
    std::unique_ptr<View> stage;
    int view = 0;

    Scene(engine::Renderer& renderer, int width, int height, int view_) : view(view_) {
        room.cars[0].bot = false;
        room.cars[0].park = false;
        sim::Inputs inputs;
        for (int i = 0; i < 30; ++i) room.step(1.0 / 30.0, inputs);
        auto state = net::wire::decode(net::wire::personal(net::wire::world(room, 30), room.cars[0], {}), nullptr, true);
        if (state) frame = std::move(*state);
        stage = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
        stage->resize(width, height);
        stage->enter();
        stage->set_quality(4);
    }
    bool ok() const { return frame.id >= 0 && frame.houses; }
    void draw_state() {
        stage->draw_state(frame, 1.0 / 60.0, false, 0.03, -1);
        if (view == 1) {
            const sim::Vec2 j = sim::Map::junction;
            stage->camera->transform = engine::Transform::looking_at(
                {float(j.x) + 10, 70, float(j.y) - 60}, {float(j.x) + 45, 0, float(j.y)});
        } else if (view == 2) {
            stage->camera->transform = engine::Transform::looking_at({0, 170, 260}, {0, 0, 0});
        }
    }
};

void BM_TownStageFrameCpu(benchmark::State& state) {
    engine::Renderer renderer;
    Scene s(renderer, 1280, 720, int(state.range(0)));
    if (!s.ok()) {
        state.SkipWithError("the room's snapshot did not decode");
        return;
    }
    engine::RenderStats stats;
    for (auto _ : state) {
        s.draw_state();
        stats = renderer.render(*s.stage, *s.stage->camera, 1280, 720);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["triangles"] = stats.triangles;
    state.counters["batched"] = stats.batched;
    state.counters["sites"] = double(s.frame.houses->size());
    state.SetLabel(LABELS[state.range(0)]);
}
BENCHMARK(BM_TownStageFrameCpu)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_TownStageFrameGl(benchmark::State& state) {
    static std::unique_ptr<engine::GlContext> gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    engine::GlRenderer renderer;
    Scene s(renderer, 640, 360, int(state.range(0)));
    if (!s.ok()) {
        state.SkipWithError("the room's snapshot did not decode");
        return;
    }
    engine::RenderTarget target(640, 360);
    engine::RenderStats stats;
    for (auto _ : state) {
        s.draw_state();
        stats = renderer.render_to(target, *s.stage, *s.stage->camera);
        benchmark::DoNotOptimize(target.read_pixels());
    }
    state.counters["draw_calls"] = stats.draw_calls;
    state.SetLabel(LABELS[state.range(0)]);
}
BENCHMARK(BM_TownStageFrameGl)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The town's pass alone while the car runs along the road: on quiet frames (0, nothing changed)
// and with every frame a full pass (1, the site records said to have changed, as whenever a
// snapshot brings new site bytes).
void BM_TownPass(benchmark::State& state) {
    engine::Renderer renderer;
    Scene s(renderer, 1280, 720, 0);
    if (!s.ok()) {
        state.SkipWithError("the room's snapshot did not decode");
        return;
    }
    s.draw_state();
    const bool unchanged = state.range(0) == 0;
    double d = 0;
    for (auto _ : state) {
        d += 0.4;
        s.stage->scenery->sync(*s.frame.houses, 1.0 / 60, sim::Map::at(d, 2.0), -1, false, false, unchanged);
    }
    state.SetLabel(unchanged ? "quiet" : "full");
}
BENCHMARK(BM_TownPass)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_SiteRebuildMeshes(benchmark::State& state) {
    sim::Site h;
    h.kind = "house";
    h.scale = 1.07;
    h.upper = 0;
    sim::Site layer = h;
    layer.upper.reset();
    for (auto _ : state) {
        art::Block a, b;
        art::QualityLod c, d;
        benchmark::DoNotOptimize(a.make(h));
        benchmark::DoNotOptimize(b.make(layer, true));
        benchmark::DoNotOptimize(c.make(h));
        benchmark::DoNotOptimize(d.make(layer, true));
    }
}
BENCHMARK(BM_SiteRebuildMeshes)->Unit(benchmark::kMicrosecond);

}  // namespace
