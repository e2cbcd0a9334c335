// The HUD's cost at the moments it is paced to: the per-frame view feed (every rendered frame),
// a full redraw of the driving overlay, the on-foot overlay and the garage (at most every 33 ms,
// into the recording canvas for the HUD's own CPU share and into the GL tile for the whole
// repaint), the career dashboard's touch repaint with and without its cached tiles, and the
// per-frame composite of the retained layer over a window-sized frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/render_target.h"
#include "net/career_feed.h"
#include "sim/map.h"
#include "ui/hud.h"
#include "ui/shop_hud.h"

namespace {

HudView driving_record() {
    static sim::Map map;  // the road the minimap draws
    HudView r;
    r.online = true;
    r.kind = 4;
    r.coins = 12345;
    r.series = 47.3;
    r.active = true;
    r.v = 21.0;
    r.mission = 1;
    r.progress = 1;
    r.world_xz = sim::Vec2{12, -40};
    r.target_xz = sim::Vec2{120, 80};
    r.bearing = 0.4;
    r.hint = "Самолёт  ·  120 м";
    r.toast = "Графика  ·  Баланс";
    for (int i = 0; i < 44; ++i) {
        ui::OtherCar o;
        o.bot = i >= 12;
        o.walk = i >= 36 && i < 42;
        o.kind = i >= 42 ? 100 : 4;
        o.pos = o.foot = sim::Vec2{double(i * 7 % 300 - 150), double(i * 13 % 300 - 150)};
        r.others.push_back(o);
    }
    return r;
}

struct Fixture {
    ui::Hud hud;
    double clock = 0;
    explicit Fixture(const HudView& r, int w = 1280, int h = 720) {
        hud.set_font(engine::Font::load_ui(KORVETH_ASSET_DIR));
        hud.clock_ms = [this] { return clock; };
        hud._mobile = false;
        hud.set_window_size(w, h);
        hud.update_view(r);
    }
};

void BM_HudViewFeed(benchmark::State& state) {
    const HudView r = driving_record();
    Fixture f(r);
    for (auto _ : state) {
        f.clock += 16.7;
        f.hud.update_view(r);
        benchmark::DoNotOptimize(f.hud.redraw_requested());
    }
}
BENCHMARK(BM_HudViewFeed);

void redraw_recorded(benchmark::State& state, HudView r) {
    Fixture f(r);
    engine::CanvasRecorder rec;
    for (auto _ : state) {
        rec.clear();
        f.hud.paint(rec);
        benchmark::DoNotOptimize(rec.commands.data());
    }
    state.counters["commands"] = double(rec.commands.size());
}

void BM_HudRedrawDrivingRecorded(benchmark::State& state) { redraw_recorded(state, driving_record()); }
BENCHMARK(BM_HudRedrawDrivingRecorded);

void BM_HudRedrawOnFootRecorded(benchmark::State& state) {
    HudView r = driving_record();
    r.walk = true;
    redraw_recorded(state, r);
}
BENCHMARK(BM_HudRedrawOnFootRecorded);

void BM_HudRedrawGarageRecorded(benchmark::State& state) {
    HudView r = driving_record();
    r.garage = true;
    redraw_recorded(state, r);
}
BENCHMARK(BM_HudRedrawGarageRecorded);

std::unique_ptr<engine::GlContext>& context() {
    static std::unique_ptr<engine::GlContext> gl = [] {
        auto c = engine::GlContext::create_offscreen();
        return c && c->make_current() ? std::move(c) : nullptr;
    }();
    return gl;
}

// The whole repaint of the retained layer with the GL canvas (tessellation, glyphs, upload).
void BM_HudRenderLayerGl(benchmark::State& state) {
    if (!context()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    Fixture f(driving_record(), int(state.range(0)), int(state.range(1)));
    engine::CanvasGl painter;
    for (auto _ : state) {
        f.hud._request_redraw();
        f.hud.render(painter);
        glFinish();
    }
}
BENCHMARK(BM_HudRenderLayerGl)->Args({1280, 720})->Args({1920, 1080});

// The career dashboard's whole repaint on a touch layout: argument 1 in the Android build, which
// copies the minimap backdrop, pedals and damage silhouette from its tiles; 0 drawing them.
void BM_CareerTouchRenderGl(benchmark::State& state) {
    if (!context()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    HudView r = driving_record();
    r.career = true;
    r.capacity = 2;
    r.crew = 1;
    r.mask = 1;
    net::CareerFeed feed;
    feed.cars.assign(4, sim::Car{});
    for (size_t i = 0; i < feed.cars.size(); ++i) feed.cars[i].slot = int(i);
    feed.running = true;
    ui::ShopHud hud;
    hud.set_font(engine::Font::load_ui(KORVETH_ASSET_DIR));
    hud.clock_ms = [] { return 0.0; };
    hud.vuda = &feed;
    hud.build = state.range(0) ? ui::VudaDashboard::Build::android : ui::VudaDashboard::Build::desktop;
    hud._mobile = true;
    hud.set_window_size(1920, 1080);
    hud.update_view(r);
    engine::CanvasGl painter;
    for (auto _ : state) {
        hud._request_redraw();
        hud.render(painter);
        glFinish();
    }
    state.counters["tiles"] = hud.cached() ? 1 : 0;
}
BENCHMARK(BM_CareerTouchRenderGl)->Arg(0)->Arg(1);

// Every frame: the retained layer drawn over the frame, one textured quad.
void BM_HudCompositeGl(benchmark::State& state) {
    if (!context()) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    const int w = int(state.range(0)), h = int(state.range(1));
    Fixture f(driving_record(), w, h);
    engine::CanvasGl painter, screen;
    f.hud.render(painter);
    engine::RenderTarget frame(w, h);
    for (auto _ : state) {
        screen.begin(w, h, frame.framebuffer());
        f.hud.composite(screen);
        screen.end();
        glFinish();  // the GPU's share (llvmpipe draws on the CPU) is part of the frame
    }
}
BENCHMARK(BM_HudCompositeGl)->Args({1280, 720})->Args({1920, 1080});

}  // namespace
