// The renderer's costs: an instanced mesh of 10,000 boxes drawn in one call, and the CPU time of
// gathering one frame's draw list from a scene tree of 2,000 nodes.

#include <benchmark/benchmark.h>

#include <memory>

#include "art/shapes.h"
#include "engine/gl_context.h"
#include "engine/gl_renderer.h"
#include "engine/material.h"
#include "engine/multi_mesh_node.h"
#include "engine/render_target.h"

using namespace engine;

namespace {

std::shared_ptr<Mesh> box_mesh() {
    art::Shapes cube;
    cube.box({}, {0.5f, 0.5f, 0.5f}, Color::hex(0x8090a0));
    return cube.finish();
}

GlContext* context() {
    static std::unique_ptr<GlContext> ctx = GlContext::create_offscreen();
    return ctx.get();
}

void BM_InstancedBoxes(benchmark::State& state) {
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::looking_at({0, 70, 70}, {0, 0, 0});
    auto multi = std::make_shared<MultiMesh>();
    multi->mesh = box_mesh();
    multi->set_instance_count(10000);
    for (int i = 0; i < 10000; ++i) {
        multi->set_transform(i, Transform::at({float(i % 100) - 50, 0, float(i / 100) - 50}));
        multi->set_color(i, Color::hex(i % 2 ? 0xff8040 : 0x40a0ff));
    }
    root.add<MultiMeshNode>("Boxes", multi);

    // Drawn by GL when a context can be had (EGL on llvmpipe here), else only counted.
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RenderTarget> target;
    if (context()) {
        auto gl = std::make_unique<GlRenderer>();
        if (gl->ok()) {
            renderer = std::move(gl);
            target = std::make_unique<RenderTarget>(320, 240);
        }
    }
    if (!renderer) renderer = std::make_unique<Renderer>();
    RenderStats stats;
    for (auto _ : state) {
        stats = target ? renderer->render_to(*target, root, *cam) : renderer->render(root, *cam, 320, 240);
        if (target) benchmark::DoNotOptimize(target->read_pixels().rgba.data());
    }
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["instances"] = stats.instances;
    state.counters["gpu"] = target ? 1 : 0;
}
BENCHMARK(BM_InstancedBoxes)->Unit(benchmark::kMillisecond);

void BM_DrawList2000Nodes(benchmark::State& state) {
    // 40 groups of 49 boxes plus the groups themselves and a few extra: 2,000 nodes, most in view.
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::looking_at({0, 30, 60}, {0, 0, 0});
    auto mesh = box_mesh();
    auto glass = Material::lit();
    glass->blend = Blend::Alpha;
    int nodes = 0;  // under the root, the camera aside
    for (int g = 0; g < 40; ++g) {
        Node* group = root.add<Node>("Group" + std::to_string(g));
        group->transform = {Basis::rotation({0, 1, 0}, 0.1f * float(g)), {float(g % 8) * 12 - 48, 0, float(g / 8) * 12 - 30}};
        ++nodes;
        for (int i = 0; i < 49; ++i) {
            MeshNode* n = art::Shapes::mount(*group, mesh, "Part" + std::to_string(i), i % 7 == 0 ? 40.0f : 85.0f);
            n->transform = {Basis::from_scale({1, 1.0f + 0.1f * float(i % 5), 1}), {float(i % 7) - 3, 0, float(i / 7) - 3}};
            if (i % 10 == 0) n->material_override = glass;
            ++nodes;
        }
    }
    while (nodes < 2000) {
        root.add<Node>("Extra");
        ++nodes;
    }
    DrawList list;
    for (auto _ : state) {
        list.build(root, *cam, 16.0f / 9.0f);
        benchmark::DoNotOptimize(list.opaque.data());
    }
    state.counters["nodes"] = nodes;
    state.counters["opaque"] = double(list.opaque.size());
    state.counters["transparent"] = double(list.transparent.size());
    state.counters["culled"] = list.culled;
}
BENCHMARK(BM_DrawList2000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
