// The town view's costs: one stage frame over a real room's town and valley at the best quality
// (the stage's draw_state with the town's pass, plus the draw list the renderer gathers), seen
// from the chase camera (0), from high over the town and its side street (1) and from high over
// the whole valley (2), with the draw calls; the same frames on llvmpipe; the town pass alone
// when nothing changed and when every record may have; and the cost of building one site's
// meshes again (both storeys of a two-storey house, full and low detail), and the largest
// quarter's joined mesh built again. And a drive: the
// chase camera behind the own car along the road for some seconds, frame by frame, with the mean
// and worst frame and the draw calls it met.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "town/block.h"
#include "town/quality_lod.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/render_target.h"
#include "net/wire.h"
#include "sim/map.h"
#include "sim/room.h"
#include "stage/view.h"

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

// The own car drives on the gas for 8 s of snapshots (30 a second, each drawn on two 60 Hz frames),
// the chase camera behind it: the stage frame and the draw list of every frame timed on its own,
// after the first snapshot was drawn a few times (the joined surfaces and caches it fills).
void BM_TownDriveCpu(benchmark::State& state) {
    engine::Renderer renderer;
    Scene s(renderer, 1280, 720, 0);
    if (!s.ok()) {
        state.SkipWithError("the room's snapshot did not decode");
        return;
    }
    std::vector<net::wire::FrameState> drive;
    sim::Inputs inputs;
    inputs[0] = sim::Input{};
    inputs[0]->gas = true;
    for (uint32_t tick = 31; tick < 31 + 8 * 30; ++tick) {
        s.room.step(1.0 / 30.0, inputs);
        auto frame = net::wire::decode(net::wire::personal(net::wire::world(s.room, tick), s.room.cars[0], {}), nullptr, true);
        if (frame) drive.push_back(std::move(*frame));
    }
    if (drive.empty()) {
        state.SkipWithError("the drive's snapshots did not decode");
        return;
    }
    using clock = std::chrono::steady_clock;
    double mean = 0, worst = 0, draws = 0, most = 0, least = 1e9, metres = 0;
    int frames = 0, rebuilt = 0, quarters = 0;
    std::map<const engine::Surface*, uint32_t> revisions;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            s.stage->draw_state(drive[0], 1.0 / 60.0, false, 0.0, -1);
            renderer.render(*s.stage, *s.stage->camera, 1280, 720);
        }
        const engine::Vec3 start = s.stage->camera->global_position();
        for (auto& frame : drive)
            for (int half = 0; half < 2; ++half) {
                const auto t0 = clock::now();
                s.stage->draw_state(frame, 1.0 / 60.0, false, half / 60.0, -1);
                const engine::RenderStats stats = renderer.render(*s.stage, *s.stage->camera, 1280, 720);
                const double us = std::chrono::duration<double, std::micro>(clock::now() - t0).count();
                // Joined draws and quarters whose surface was built again for this frame.
                for (const engine::DrawItem& it : renderer.draw_list().opaque) {
                    if (!it.joined()) continue;
                    uint32_t& seen = revisions[it.surface];
                    if (seen != 0 && seen != it.surface->revision) ++rebuilt;
                    seen = it.surface->revision;
                }
                for (const art::Quarter& q : s.stage->scenery->_quarters) {
                    uint32_t& seen = revisions[&q.node->mesh->surface(0)];
                    if (seen != 0 && seen != q.node->mesh->surface(0).revision) ++quarters;
                    seen = q.node->mesh->surface(0).revision;
                }
                mean += us;
                worst = std::max(worst, us);
                draws += stats.draw_calls;
                most = std::max(most, double(stats.draw_calls));
                least = std::min(least, double(stats.draw_calls));
                ++frames;
            }
        metres = (s.stage->camera->global_position() - start).length();
    }
    state.counters["frame_mean_us"] = mean / std::max(frames, 1);
    state.counters["frame_worst_us"] = worst;
    state.counters["draws_mean"] = draws / std::max(frames, 1);
    state.counters["draws_max"] = most;
    state.counters["draws_min"] = least;
    state.counters["camera_moved_m"] = metres;
    state.counters["joins_rebuilt_per_s"] = rebuilt / (frames / 60.0);
    state.counters["quarters_rebuilt_per_s"] = quarters / (frames / 60.0);
}
BENCHMARK(BM_TownDriveCpu)->Iterations(3)->Unit(benchmark::kMillisecond);

// The largest quarter's mesh built again, as when one of its storeys changes what it shows.
void BM_QuarterRebuild(benchmark::State& state) {
    engine::Renderer renderer;
    Scene s(renderer, 1280, 720, 0);
    if (!s.ok()) {
        state.SkipWithError("the room's snapshot did not decode");
        return;
    }
    s.draw_state();
    art::Scenery& town = *s.stage->scenery;
    art::Quarter* largest = nullptr;
    for (art::Quarter& q : town._quarters)
        if (!largest || q.joined.size() > largest->joined.size()) largest = &q;
    if (!largest) {
        state.SkipWithError("no quarter");
        return;
    }
    for (auto _ : state) town._build_quarter(*largest);
    state.counters["storeys"] = double(largest->joined.size());
    state.counters["vertices"] = double(largest->node->mesh->surface(0).vertex_count());
    double all = 0;
    for (const art::Quarter& q : town._quarters) all += q.node->mesh->surface(0).vertex_count();
    state.counters["all_quarters_vertices"] = all;
}
BENCHMARK(BM_QuarterRebuild)->Unit(benchmark::kMicrosecond);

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
