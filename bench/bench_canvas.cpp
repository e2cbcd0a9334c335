// The CPU side of one HUD-like redraw: tessellating boxes, strokes, arcs, polygons and laying out
// text, as CanvasGl does before it hands the triangles to GL. The screens redraw up to 30 times a
// second, so this is the per-frame cost before any GPU work.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/canvas/canvas_geometry.h"
#include "engine/canvas/font.h"

namespace cg = engine::canvas_geometry;
using engine::Vec2;

namespace {

void BM_TessellateHudFrame(benchmark::State& state) {
    cg::Mesh mesh;
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        float a = float(i) * 0.6283185f, r = i % 2 ? 5.5f : 11.8f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    engine::Stroke round;
    round.width = 3.6f;
    engine::Stroke miter;
    miter.width = 3.0f;
    miter.join = engine::LineJoin::Miter;
    for (auto _ : state) {
        mesh.clear();
        // 60 rounded boxes with borders, 40 icon strokes, 30 arcs, 30 stars, 20 dashed segments.
        for (int i = 0; i < 60; ++i) {
            engine::Rect r{float(i % 10) * 120, float(i / 10) * 110, 110, 60};
            auto outline = cg::rounded_rect(r, 22.5f, 7);
            cg::fill_polygon(mesh, outline, 1.0f);
            cg::stroke(mesh, cg::rounded_rect(r.grown(-1.5f), 21, 7), miter, true, 1.0f);
        }
        for (int i = 0; i < 40; ++i) {
            const Vec2 chevron[3] = {{float(i) * 30, 600}, {float(i) * 30 + 12, 612}, {float(i) * 30, 624}};
            cg::stroke(mesh, chevron, round, false, 1.0f);
        }
        for (int i = 0; i < 30; ++i) {
            auto arc = cg::arc_points({float(i) * 40, 680}, 18, -2.46f, -1.3f, 16);
            cg::stroke(mesh, arc, miter, false, 1.0f);
        }
        for (int i = 0; i < 30; ++i) {
            std::vector<Vec2> s = star;
            for (Vec2& p : s) p = p * 2.0f + Vec2{float(i) * 40, 720};
            cg::fill_polygon(mesh, s, 1.0f);
        }
        for (int i = 0; i < 20; ++i) {
            const Vec2 line[2] = {{0, 760 + float(i) * 4}, {1200, 760 + float(i) * 4}};
            for (const auto& d : cg::dashes(line, 10, 6, float(i))) cg::stroke(mesh, d, miter, false, 1.0f);
        }
        benchmark::DoNotOptimize(mesh.indices.data());
    }
    state.counters["triangles"] = double(mesh.indices.size() / 3);
}

void BM_LayOutHudTexts(benchmark::State& state) {
    auto font = engine::Font::load(std::string(KORVETH_ASSET_DIR) + "/" + engine::Font::UI_FONT);
    if (!font) {
        state.SkipWithError("the UI font is missing from the build's assets");
        return;
    }
    const char* texts[] = {"Выйти из игры?", "Соединение с заездом закроется.", "Остаться", "Выйти",
                           "Нужно ещё 1 250 серебра", "Свободное место · нажми «Купить» внизу", "12 345", "№ 3 → …"};
    size_t glyphs = 0;
    for (auto _ : state) {
        // 100 texts a frame, laid out and measured as the screens draw them.
        for (int i = 0; i < 100; ++i) {
            auto placed = font->layout(texts[i % 8], float(12 + i % 40));
            glyphs += placed.size();
            benchmark::DoNotOptimize(font->measure(texts[(i + 3) % 8], 22.0f));
        }
    }
    state.counters["glyphs_per_frame"] = double(glyphs) / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_TessellateHudFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayOutHudTexts)->Unit(benchmark::kMicrosecond);
