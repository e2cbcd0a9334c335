// The renderer's costs: an instanced mesh of 10,000 boxes drawn in one call, the CPU time of
// gathering one frame's draw list from a scene tree of 2,000 nodes, the CPU cost of one draw call,
// and a code-built town drawn with automatic batching.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "mesh/shapes.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/gfx/render_target.h"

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

// Many nodes, each with a mesh of its own and one shared material: nothing can be batched, so the
// time per frame over the node count is the CPU cost of one draw call (llvmpipe's rasterising kept
// small by a tiny target and tiny boxes; the GPU is drained outside the timed part).
void BM_DrawCallCost(benchmark::State& state) {
    const int n = int(state.range(0));
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::looking_at({0, 40, 40}, {0, 0, 0});
    auto material = Material::lit();
    for (int i = 0; i < n; ++i) {
        art::Shapes s;
        s.box({}, {0.05f, 0.05f, 0.05f}, Color::hex(0x8090a0));
        auto mesh = s.finish();
        mesh->set_material(0, material);
        auto* node = root.add<MeshNode>("Box", mesh);
        node->transform = Transform::at({float(i % 32) - 16, 0, float(i / 32) - 16});
    }
    if (!context()) {
        state.SkipWithError("no GL context");
        return;
    }
    GlRenderer renderer;
    RenderTarget target(16, 16);
    RenderStats stats;
    for (auto _ : state) {
        stats = renderer.render_to(target, root, *cam);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["gl_calls_per_draw"] = double(stats.gl_calls) / std::max(stats.draw_calls, 1);
    state.counters["per_draw_us"] = benchmark::Counter(double(stats.draw_calls) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000);
}
BENCHMARK(BM_DrawCallCost)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A code-built town: 42 buildings, 79 trees, 44 cars of 6 parts and 120 props over a ground plate,
// every node its own MeshNode as a scene builder would make them; a few variants of each share
// meshes and materials, so automatic batching can fold them into instanced draws.
struct Town {
    Node root;
    Camera* camera = nullptr;
    int nodes = 0;
};

std::shared_ptr<Mesh> two_part(Vec3 a_size, Color a, Vec3 b_at, Vec3 b_size, Color b,
                               const std::shared_ptr<Material>& ma, const std::shared_ptr<Material>& mb) {
    art::Shapes sa, sb;
    sa.box({0, a_size.y * 0.5f, 0}, a_size, a);
    sb.box(b_at, b_size, b);
    auto mesh = sa.finish();
    Surface second;
    second.positions = sb._vertices;
    second.normals = sb._normals;
    second.colors = sb._colors;
    second.indices = sb._indices;
    mesh->add_surface(std::move(second));
    mesh->set_material(0, ma);
    mesh->set_material(1, mb);
    return mesh;
}

void build_town(Town& t) {
    Node& root = t.root;
    t.camera = root.add<Camera>("Cam");
    t.camera->transform = Transform::looking_at({0, 70, 95}, {0, 0, 0});
    t.camera->far = 400;
    auto walls = Material::lit(), roof = Material::lit(), bark = Material::lit(), leaves = Material::lit();
    auto paint = Material::lit(), rubber = Material::lit(), metal = Material::lit();
    metal->metallic = 0.6f;
    std::vector<std::shared_ptr<Mesh>> houses, trees, bodies, props;
    for (int v = 0; v < 6; ++v)
        houses.push_back(two_part({6 + float(v), 4 + float(v % 3) * 2, 7}, Color::hex(0xc8b090), {0, 7 + float(v % 3) * 2, 0},
                                  {7 + float(v), 1.2f, 8}, Color::hex(0x903020), walls, roof));
    for (int v = 0; v < 3; ++v)
        trees.push_back(two_part({0.4f, 2.5f, 0.4f}, Color::hex(0x604020), {0, 3.5f + float(v) * 0.5f, 0},
                                 {2.5f + float(v) * 0.5f, 2.5f, 2.5f}, Color::hex(0x2f7030), bark, leaves));
    for (int v = 0; v < 4; ++v)
        bodies.push_back(two_part({1.9f, 0.7f, 4.2f + 0.3f * float(v)}, Color::hex(0x3060c0), {0, 1.05f, 0.3f},
                                  {1.6f, 0.6f, 2.0f}, Color::hex(0x202830), paint, metal));
    art::Shapes wheel_shape;
    wheel_shape.box({0.1f, 0, 0}, {0.3f, 0.7f, 0.7f}, Color::hex(0x181818));
    auto wheel = wheel_shape.finish();
    wheel->set_material(0, rubber);
    for (int v = 0; v < 5; ++v) {
        art::Shapes p;
        p.box({0, 0.5f + 0.25f * float(v), 0}, {0.4f + 0.2f * float(v), 1.0f + 0.5f * float(v), 0.4f}, Color::hex(0x707070));
        auto mesh = p.finish();
        mesh->set_material(0, metal);
        props.push_back(mesh);
    }
    art::Shapes ground;
    ground.box({0, -0.05f, 0}, {180, 0.1f, 180}, Color::hex(0x5d7a45));
    root.add<MeshNode>("Ground", ground.finish());
    t.nodes = 1;
    auto place = [&](const std::shared_ptr<Mesh>& mesh, const char* name, float x, float z, float yaw) {
        auto* n = root.add<MeshNode>(name, mesh);
        n->transform = {Basis::rotation({0, 1, 0}, yaw), {x, 0, z}};
        ++t.nodes;
        return n;
    };
    for (int i = 0; i < 42; ++i)
        place(houses[size_t(i % 6)], "House", float(i % 7) * 22 - 66, float(i / 7) * 24 - 60, float(i % 4) * 1.5708f);
    for (int i = 0; i < 79; ++i)
        place(trees[size_t(i % 3)], "Tree", float(i % 10) * 16 - 75 + 5, float(i / 10) * 19 - 70 + 9, 0.3f * float(i));
    for (int i = 0; i < 44; ++i) {
        MeshNode* body = place(bodies[size_t(i % 4)], "Car", float(i % 11) * 12 - 60, float(i / 11) * 24 - 48, 0.2f * float(i));
        const Vec3 at[4] = {{0.95f, 0.35f, 1.3f}, {0.95f, 0.35f, -1.3f}, {-0.95f, 0.35f, 1.3f}, {-0.95f, 0.35f, -1.3f}};
        for (int w = 0; w < 4; ++w) {
            auto* n = body->add<MeshNode>("Wheel", wheel);
            // The left wheels are the right ones mirrored.
            n->transform = {Basis::from_scale({w < 2 ? 1.0f : -1.0f, 1, 1}), at[w]};
            ++t.nodes;
        }
        auto* aerial = body->add<MeshNode>("Aerial", props[0]);
        aerial->transform = {Basis::from_scale({0.1f, 0.5f, 0.1f}), {0.6f, 1.3f, -1.0f}};
        ++t.nodes;
    }
    for (int i = 0; i < 120; ++i)
        place(props[size_t(i % 5)], "Prop", float(i % 15) * 10 - 70 + 2, float(i / 15) * 20 - 72 + 4, 0.5f * float(i));
}

void BM_Town(benchmark::State& state) {
    Town town;
    build_town(town);
    if (!context()) {
        state.SkipWithError("no GL context");
        return;
    }
    GlRenderer renderer;
    renderer.auto_batch = state.range(0) != 0;
    RenderTarget target(320, 180);
    RenderStats stats;
    for (auto _ : state) {
        stats = renderer.render_to(target, town.root, *town.camera);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["nodes"] = town.nodes;
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["instances"] = stats.instances;
    state.counters["culled"] = stats.culled;
    state.counters["gl_calls"] = stats.gl_calls;
}
// 0: every node its own draw; 1: automatic batching.
BENCHMARK(BM_Town)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
