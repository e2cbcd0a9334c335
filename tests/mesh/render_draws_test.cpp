// How the renderer turns a tree into draws: automatic batching, mirrored and sorted instances,
// fixed bounds, visibility ranges and fades, the per-draw GL cost, warm-up, shared programs,
// multisampling, viewports, render targets on the canvas and the sky's curve. The draw list is
// checked with no GPU; the pictures off-screen on EGL (Mesa's llvmpipe).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <set>

#include "mesh/shapes.h"
#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_tile.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/gl_program.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/gfx/omni_light.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/gl_test_context.h"
#include "render_stage_checks.h"

using namespace engine;

namespace {

const Color WHITE = Color::hex(0xffffff);

// A square of side 2 * half in the z = 0 plane, its front toward +z.
std::shared_ptr<Mesh> quad(std::shared_ptr<Material> material, float half = 0.5f, Color col = WHITE) {
    art::Shapes s;
    s.face({-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}, col);
    auto mesh = s.finish();
    mesh->set_material(0, std::move(material));
    return mesh;
}

std::shared_ptr<Mesh> box(std::shared_ptr<Material> material, Vec3 size = {1, 1, 1}, Color col = Color::hex(0xc08050)) {
    art::Shapes s;
    s.box({}, size, col);
    auto mesh = s.finish();
    mesh->set_material(0, std::move(material));
    return mesh;
}

Camera* ortho_camera(Node& root, float size, float z = 5) {
    auto* cam = root.add<Camera>("Cam");
    cam->projection = Projection::Orthographic;
    cam->size = size;
    cam->transform = Transform::at({0, 0, z});
    return cam;
}

void black_stage(GlRenderer& r) {
    r.environment.sky = false;
    r.environment.background = Color{0, 0, 0, 1};
}

std::unique_ptr<GlRenderer> gl_renderer() {
    if (!test_gl_context()) return nullptr;
    auto r = std::make_unique<GlRenderer>();
    return r->ok() ? std::move(r) : nullptr;
}

#define NEED_GL(r)                                                                              \
    auto r = gl_renderer();                                                                     \
    ASSERT_NE(r, nullptr) << "no GL ES 3.0 context with working programs (EGL on llvmpipe expected)"

float fraction_lit(const Image& img, float threshold = 0.5f) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.pixel(x, y).r > threshold) ++n;
    return float(n) / float(img.width * img.height);
}

}  // namespace

// ---- the draw list, no GPU ----

TEST(DrawBatching, NodesSharingSurfaceAndMaterialBecomeOneInstancedDraw) {
    auto lit = Material::lit(), other = Material::lit(), glass = Material::lit();
    glass->blend = Blend::Alpha;
    auto custom_vertex = Material::lit();
    custom_vertex->shader = Shader::from_source("void main() { gl_Position = vec4(0.0); }", "out vec4 o; void main() { o = vec4(1.0); }");
    auto custom_fragment = Material::lit();
    custom_fragment->shader = Shader::from_source("", "out vec4 o; void main() { o = vec4(1.0); }");
    auto shared = box(lit);

    struct Case {
        const char* name;
        int nodes;                      // copies of the shared box
        std::shared_ptr<Material> override_material;
        int mirrored;                   // of those, how many mirrored
        float fade_distance;            // >0: the nodes fade (range end there with a fade margin)
        bool batching;
        int draw_calls;
        int batched;
    } cases[] = {
        {"five alike", 5, nullptr, 0, 0, true, 1, 5},
        {"batching off", 5, nullptr, 0, 0, false, 5, 0},
        {"one alone stays single", 1, nullptr, 0, 0, true, 1, 0},
        {"mirrored ones batch apart", 6, nullptr, 2, 0, true, 2, 6},
        {"transparent keeps its sort", 4, glass, 0, 0, true, 4, 0},
        {"a custom vertex stage is not batched", 3, custom_vertex, 0, 0, true, 3, 0},
        {"a custom fragment stage is", 3, custom_fragment, 0, 0, true, 1, 3},
        {"fading nodes draw alone", 3, nullptr, 0, 2, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node root;
        Camera* cam = ortho_camera(root, 20, 10);
        std::set<std::pair<float, float>> placed;
        for (int i = 0; i < c.nodes; ++i) {
            auto* n = root.add<MeshNode>("Box", shared);
            bool mirror = i < c.mirrored;
            n->transform = {Basis::from_scale({mirror ? -1.0f : 1.0f, 1.0f + 0.5f * float(i), 1}), {float(i) * 2 - 5, 0, 0}};
            n->material_override = c.override_material;
            if (c.fade_distance > 0) {
                n->visibility_range_end = 1;
                n->visibility_range_end_margin = 100;
                n->visibility_range_fade = true;
            }
            placed.insert({n->transform.origin.x, n->transform.basis.y.y});
        }
        // A different material on the same mesh is a draw of its own.
        auto* odd = root.add<MeshNode>("Odd", shared);
        odd->material_override = other;
        odd->transform = Transform::at({0, 5, 0});
        Renderer null;
        null.auto_batch = c.batching;
        RenderStats stats = null.render(root, *cam, 64, 64);
        EXPECT_EQ(stats.draw_calls, c.draw_calls + 1);
        EXPECT_EQ(stats.batched, c.batched);
        // A batch holds exactly the world transforms of its nodes, and its winding is theirs.
        const DrawList& list = null.draw_list();
        std::set<std::pair<float, float>> in_batches;
        for (const DrawItem& it : list.opaque) {
            if (it.batch_count == 0) continue;
            EXPECT_TRUE(it.instanced());
            EXPECT_EQ(it.world, Transform{});
            for (int k = 0; k < it.batch_count; ++k) {
                const Transform& t = list.batch_transforms[size_t(it.batch_first + k)];
                EXPECT_EQ(t.basis.determinant() < 0, it.flip_winding);
                in_batches.insert({t.origin.x, t.basis.y.y});
            }
        }
        if (c.batched > 0) {
            EXPECT_EQ(in_batches, placed);
        }
    }
}

TEST(DrawInstances, MirroredInstancesRunApartAndSortedOnesGoBackToFront) {
    auto lit = Material::lit();
    auto glass = Material::unlit();
    glass->blend = Blend::Alpha;
    glass->sort_instances = true;
    const Transform MIRROR{Basis::from_scale({-1, 1, 1}), {}};
    struct Case {
        const char* name;
        std::shared_ptr<Material> material;
        bool node_mirrored;
        std::vector<float> z;        // instance depths (larger is nearer the camera at +z)
        std::vector<bool> mirrored;
        std::vector<int> order;      // expected instance order; empty: their own
        std::vector<bool> run_flips; // expected windings of the draws
    } cases[] = {
        {"plain", lit, false, {0, 1, 2}, {false, false, false}, {}, {false}},
        {"mirrored ones last", lit, false, {0, 1, 2, 3}, {true, false, true, false}, {1, 3, 0, 2}, {false, true}},
        {"a mirrored node flips them all", lit, true, {0, 1, 2}, {false, true, false}, {0, 2, 1}, {true, false}},
        {"sorted far to near", glass, false, {2, 0, 1}, {false, false, false}, {1, 2, 0}, {false}},
        {"sorted, windings in runs", glass, false, {3, 2, 1, 0}, {false, true, true, false}, {3, 2, 1, 0},
         {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node root;
        Camera* cam = ortho_camera(root, 20, 10);
        auto multi = std::make_shared<MultiMesh>();
        multi->mesh = quad(c.material);
        multi->set_instance_count(int(c.z.size()));
        for (size_t i = 0; i < c.z.size(); ++i) {
            Transform t = Transform::at({float(i), 0, c.z[i]});
            if (c.mirrored[i]) t = t * MIRROR;
            multi->set_transform(int(i), t);
        }
        auto* node = root.add<MultiMeshNode>("Many", multi);
        if (c.node_mirrored) node->transform = MIRROR;
        Renderer null;
        RenderStats stats = null.render(root, *cam, 64, 64);
        const DrawList& list = null.draw_list();
        ASSERT_EQ(list.opaque.size() + list.transparent.size(), 1u);
        const DrawItem& it = list.opaque.empty() ? list.transparent[0] : list.opaque[0];
        std::vector<int> order;
        if (it.order_first >= 0)
            order.assign(list.instance_order.begin() + it.order_first,
                         list.instance_order.begin() + it.order_first + int(c.z.size()));
        EXPECT_EQ(order, c.order);
        std::vector<bool> flips;
        int covered = 0;
        if (it.runs_count == 0) flips.push_back(it.flip_winding);
        for (int r = 0; r < it.runs_count; ++r) {
            const InstanceRun& run = list.runs[size_t(it.runs_first + r)];
            EXPECT_EQ(run.first, covered);
            covered += run.count;
            flips.push_back(run.flip_winding);
        }
        if (it.runs_count > 0) {
            EXPECT_EQ(covered, int(c.z.size()));
        }
        EXPECT_EQ(flips, c.run_flips);
        EXPECT_EQ(stats.draw_calls, int(c.run_flips.size()));
        EXPECT_EQ(stats.instances, int(c.z.size()));
    }
}

TEST(DrawCulling, FixedBoundsAndExtraMarginDecideWhatIsInView) {
    auto lit = Material::lit();
    struct Case {
        const char* name;
        Vec3 at;            // the node, the camera at z = 10 looking down -z with a 5 m wide view
        Aabb custom;        // in the node's space; empty: computed
        float margin;
        bool instanced;
        bool drawn;
    } cases[] = {
        {"in view", {0, 0, 0}, {}, 0, false, true},
        {"behind the camera", {0, 0, 11}, {}, 0, false, false},
        {"behind, with a wide margin", {0, 0, 11}, {}, 20, false, true},
        {"beside the view", {9, 0, 0}, {}, 0, false, false},
        {"beside, fixed bounds reach in", {9, 0, 0}, {{-10, -1, -1}, {1, 1, 1}, false}, 0, false, true},
        {"in view, fixed bounds elsewhere", {0, 0, 0}, {{30, 0, 0}, {31, 1, 1}, false}, 0, false, false},
        {"instanced, fixed bounds reach in", {9, 0, 0}, {{-10, -1, -1}, {1, 1, 1}, false}, 0, true, true},
        {"instanced beside the view", {9, 0, 0}, {}, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node root;
        Camera* cam = ortho_camera(root, 5, 10);
        Node* n;
        if (c.instanced) {
            auto multi = std::make_shared<MultiMesh>();
            multi->mesh = box(lit);
            multi->set_instance_count(2);
            multi->set_transform(1, Transform::at({0.5f, 0, 0}));
            n = root.add<MultiMeshNode>("Many", multi);
        } else {
            n = root.add<MeshNode>("Box", box(lit));
        }
        n->transform = Transform::at(c.at);
        n->custom_aabb = c.custom;
        n->extra_cull_margin = c.margin;
        Renderer null;
        RenderStats stats = null.render(root, *cam, 64, 64);
        EXPECT_EQ(stats.draw_calls, c.drawn ? 1 : 0);
        EXPECT_EQ(stats.culled, c.drawn ? 0 : 1);
    }
}

TEST(VisibilityRange, StartAndEndWithHysteresisOrFade) {
    struct Step {
        float distance;
        bool shown;
        float fade;
    };
    struct Case {
        const char* name;
        float begin, begin_margin, end, end_margin;
        bool fade;
        std::vector<Step> walk;  // the camera's distance from the node, frame after frame
    } cases[] = {
        {"start with hysteresis", 10, 2, 0, 0, false,
         {{20, true, 1}, {9, true, 1}, {7.5f, false, 0}, {11, false, 0}, {12.5f, true, 1}, {1000, true, 1}}},
        {"start and end", 10, 0, 50, 5, false,
         {{5, false, 0}, {10.5f, true, 1}, {54, true, 1}, {56, false, 0}, {46, false, 0}, {44, true, 1}, {9, false, 0}}},
        {"end fades over its margin", 0, 0, 40, 10, true,
         {{10, true, 1}, {40, true, 1}, {45, true, 0.5f}, {47.5f, true, 0.25f}, {50, false, 0}, {45, true, 0.5f}}},
        {"start fades in over its margin", 20, 8, 0, 0, true,
         {{10, false, 0}, {12, false, 0}, {14, true, 0.25f}, {18, true, 0.75f}, {20, true, 1}, {300, true, 1}}},
        {"both fade; the lower wins", 10, 10, 14, 10, true, {{5, true, 0.5f}, {15, true, 0.9f}, {24, false, 0}}},
        {"a fade with no margin cuts", 0, 0, 30, 0, true, {{29.9f, true, 1}, {30.1f, false, 0}}},
        {"a NaN margin is none", 0, 0, 30, std::nanf(""), false, {{29, true, 1}, {31, false, 0}, {29, true, 1}}},
        {"a negative margin is none", 10, -3, 0, 0, true, {{9.9f, false, 0}, {10.1f, true, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node n;
        n.visibility_range_begin = c.begin;
        n.visibility_range_begin_margin = c.begin_margin;
        n.visibility_range_end = c.end;
        n.visibility_range_end_margin = c.end_margin;
        n.visibility_range_fade = c.fade;
        for (const Step& s : c.walk) {
            SCOPED_TRACE(s.distance);
            EXPECT_EQ(n.update_range({0, 0, s.distance}, {}), s.shown);
            EXPECT_EQ(n.in_range(), s.shown);
            EXPECT_NEAR(n.range_fade(), s.fade, 1e-5f);
        }
    }
}

TEST(Viewport, ClippedToTheOutput) {
    struct Case {
        Viewport in;
        Viewport out;
    } cases[] = {
        {{0, 0, 64, 32}, {0, 0, 64, 32}},
        {{40, 4, 16, 16}, {40, 4, 16, 16}},
        {{50, 20, 30, 30}, {50, 20, 14, 12}},
        {{-10, -5, 20, 10}, {0, 0, 10, 5}},
        {{70, 0, 10, 10}, {64, 0, 0, 10}},
        {{0, 0, -5, 10}, {0, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        Viewport v = clip_viewport(c.in, 64, 32);
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_EQ(v.y, c.out.y);
        EXPECT_EQ(v.width, c.out.width);
        EXPECT_EQ(v.height, c.out.height);
    }
    // The null renderer draws nothing into an empty viewport and builds for the viewport's aspect.
    Node root;
    Camera* cam = ortho_camera(root, 2);
    root.add<MeshNode>("Q", quad(Material::unlit()))->transform = Transform::at({1.5f, 0, 0});
    Renderer null;
    EXPECT_EQ(null.render_viewport(root, *cam, {0, 0, 16, 32}, 64, 32).draw_calls, 0);  // tall: x reaches 0.5
    EXPECT_EQ(null.render_viewport(root, *cam, {0, 0, 64, 32}, 64, 32).draw_calls, 1);  // wide: x reaches 2
}

// ---- pixels ----

TEST(RenderInstances, MirroredInstancesShowTheirFrontsAndBackFacesStayCulled) {
    NEED_GL(r);
    black_stage(*r);
    Node root;
    Camera* cam = ortho_camera(root, 2);
    auto flat = Material::unlit();  // one-sided
    auto plain = std::make_shared<MultiMesh>(), mirrored_node = std::make_shared<MultiMesh>();
    plain->mesh = mirrored_node->mesh = quad(flat, 0.4f);
    const Basis MIRROR = Basis::from_scale({-1, 1, 1});
    // World x -3: plain; -1.5: mirrored; 0: turned away (must stay culled).
    plain->set_instance_count(3);
    plain->set_transform(0, Transform::at({-3, 0, 0}));
    plain->set_transform(1, {MIRROR, {-1.5f, 0, 0}});
    plain->set_transform(2, {Basis::rotation({0, 1, 0}, 3.14159265f), {0, 0, 0}});
    root.add<MultiMeshNode>("Plain", plain);
    // Under a mirrored node: world x +1.5 plain, +3 mirrored twice over.
    mirrored_node->set_instance_count(2);
    mirrored_node->set_transform(0, Transform::at({-1.5f, 0, 0}));
    mirrored_node->set_transform(1, {MIRROR, {-3, 0, 0}});
    root.add<MultiMeshNode>("Mirrored", mirrored_node)->transform = {MIRROR, {}};
    RenderTarget target(128, 32);  // 8 m by 2 m: 16 pixels a metre
    RenderStats stats = r->render_to(target, root, *cam);
    Image img = target.read_pixels();
    const struct {
        float x;
        bool shown;
    } probes[] = {{-3, true}, {-1.5f, true}, {0, false}, {1.5f, true}, {3, true}, {-2.25f, false}};
    for (const auto& p : probes) {
        SCOPED_TRACE(p.x);
        Color c = img.pixel(int(64 + p.x * 16), 16);
        EXPECT_NEAR(c.r, p.shown ? 1.0f : 0.0f, 1.5f / 255);
    }
    EXPECT_EQ(stats.draw_calls, 4);
}

TEST(RenderInstances, SortedTransparentInstancesBlendFarToNear) {
    NEED_GL(r);
    black_stage(*r);
    Node root;
    Camera* cam = ortho_camera(root, 2);
    auto glass = Material::unlit();
    glass->blend = Blend::Alpha;
    glass->cull = Cull::Disabled;
    glass->albedo = Color{1, 1, 1, 0.5f};
    auto multi = std::make_shared<MultiMesh>();
    multi->mesh = quad(glass, 0.8f);
    multi->set_instance_count(2);
    multi->set_transform(0, Transform::at({0, 0, 1}));  // near, red, first in the buffer
    multi->set_color(0, Color{1, 0, 0, 1});
    multi->set_transform(1, Transform::at({0, 0, 0}));  // far, blue
    multi->set_color(1, Color{0, 0, 1, 1});
    root.add<MultiMeshNode>("Panes", multi);
    RenderTarget target(16, 16);
    struct Case {
        bool sort;
        Color expected;  // blended on the stored (sRGB-encoded) values over black
    } cases[] = {{true, {0.5f, 0, 0.25f, 1}}, {false, {0.25f, 0, 0.5f, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        glass->sort_instances = c.sort;
        r->render_to(target, root, *cam);
        Color got = target.read_pixels().pixel(8, 8);
        EXPECT_NEAR(got.r, c.expected.r, 2.0f / 255);
        EXPECT_NEAR(got.b, c.expected.b, 2.0f / 255);
    }
    // The camera moves behind the panes: the order follows it.
    glass->sort_instances = true;
    cam->transform = {Basis::rotation({0, 1, 0}, 3.14159265f), {0, 0, -5}};
    r->render_to(target, root, *cam);
    Color behind = target.read_pixels().pixel(8, 8);
    EXPECT_NEAR(behind.r, 0.25f, 2.0f / 255);
    EXPECT_NEAR(behind.b, 0.5f, 2.0f / 255);
}

// The batching and joining scenes' stage: a dark blue background, seen from above and in front.
Camera* raised_view(GlRenderer& r, Node& root) {
    r.environment.sky = false;
    r.environment.background = Color::hex(0x102030);
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::looking_at({2, 4.5f, 7}, {0, 0, 0});
    return cam;
}

TEST(RenderBatching, BatchedNodesDrawTheSamePixelsAsSingleNodes) {
    NEED_GL(r);
    Node root;
    Camera* cam = raised_view(*r, root);
    auto lit = Material::lit();
    lit->roughness = 0.4f;
    auto unlit = Material::unlit();
    auto brick = box(lit, {1, 1, 1}), post = box(unlit, {0.3f, 1.5f, 0.3f}, Color::hex(0x40a0ff));
    for (int i = 0; i < 12; ++i) {
        auto* n = root.add<MeshNode>("Brick", brick);
        // Turned, stretched unevenly and every third one mirrored: normals and winding must follow.
        Vec3 scale{i % 3 == 0 ? -1.0f : 1.0f, 0.5f + 0.25f * float(i % 4), 1.0f + 0.2f * float(i % 2)};
        n->transform = {Basis::rotation({0, 1, 0}, 0.4f * float(i)) * Basis::from_scale(scale),
                        {float(i % 4) * 2.2f - 3.3f, 0, float(i / 4) * 2.5f - 2.5f}};
        auto* p = n->add<MeshNode>("Post", post);
        p->transform = Transform::at({0, 1.2f, 0});
    }
    auto* lamp = root.add<OmniLight>("Lamp");
    lamp->transform = Transform::at({0, 2, 0});
    lamp->range = 6;
    RenderTarget target(160, 120);
    r->auto_batch = false;
    RenderStats single = r->render_to(target, root, *cam);
    Image a = target.read_pixels();
    r->auto_batch = true;
    RenderStats batched = r->render_to(target, root, *cam);
    Image b = target.read_pixels();
    image_write::write_png("render_batched.png", b);
    EXPECT_EQ(single.draw_calls, 24);
    EXPECT_EQ(batched.draw_calls, 4);  // bricks and their posts, each in both windings
    EXPECT_EQ(batched.batched, 24);
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    int differ = 0, covered = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) differ += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 2;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) covered += a.pixel(x, y).b < 0.15f || a.pixel(x, y).r > 0.2f;
    // The same triangles through another matrix path: at most a few edge pixels round differently.
    EXPECT_LE(differ, 40);
    EXPECT_GT(covered, 2000);  // the scene really covers the picture
}

// Small single draws of a joining material become one draw whose parts are placed on the GPU:
// the same pixels as drawn one by one, mirrored and unevenly scaled parts included; the joined
// surface is built once and kept while the same parts are drawn, however they move.
TEST(RenderJoining, SmallSingleDrawsOfAJoiningMaterialDrawAsOne) {
    NEED_GL(r);
    Node root;
    Camera* cam = raised_view(*r, root);
    auto paint = Material::lit();
    paint->join = true;
    paint->roughness = 0.4f;
    std::vector<MeshNode*> parts;
    for (int i = 0; i < 12; ++i) {
        auto* n = root.add<MeshNode>("Part", box(paint, {0.6f + 0.05f * float(i), 1, 0.8f}, Color::hex(0x305080 + 0x0a0300 * uint32_t(i))));
        Vec3 scale{i % 3 == 0 ? -1.0f : 1.0f, 0.5f + 0.25f * float(i % 4), 1.0f + 0.2f * float(i % 2)};
        n->transform = {Basis::rotation({0, 1, 0}, 0.4f * float(i)) * Basis::from_scale(scale),
                        {float(i % 4) * 2.2f - 3.3f, 0, float(i / 4) * 2.5f - 2.5f}};
        parts.push_back(n);
    }
    art::Shapes big;  // past the joining limit
    big.oval({}, {0.5f, 0.5f, 0.5f}, Color::hex(0xe0e0e0), 40, 30);
    ASSERT_GT(big.vertex_count(), DrawList::JOIN_VERTICES);
    auto big_mesh = big.finish();
    big_mesh->set_material(0, paint);
    root.add<MeshNode>("Big", big_mesh)->transform = Transform::at({0, 1.2f, 0});
    root.add<MeshNode>("Plain", box(Material::lit()))->transform = Transform::at({1.5f, 1.2f, 0});
    auto* lamp = root.add<OmniLight>("Lamp");
    lamp->transform = Transform::at({0, 2, 0});
    lamp->range = 6;

    RenderTarget target(160, 120);
    r->auto_batch = false;
    const RenderStats single = r->render_to(target, root, *cam);
    const Image a = target.read_pixels();
    r->auto_batch = true;
    const RenderStats joined = r->render_to(target, root, *cam);
    const Image b = target.read_pixels();
    image_write::write_png("render_joined.png", b);
    EXPECT_EQ(single.draw_calls, 14);
    EXPECT_EQ(joined.draw_calls, 3);  // the joined parts, the big one, the other material
    EXPECT_EQ(joined.joined, 12);
    int differ = 0, covered = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) differ += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 2;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) covered += a.pixel(x, y).r > 0.15f || a.pixel(x, y).g > 0.2f;
    EXPECT_LE(differ, 40);
    EXPECT_GT(covered, 2000);

    // Moving parts changes only their placement; a part leaving the frame rebuilds the surface.
    const uint32_t built = r->draw_list().joined.at(0).surface->revision;
    parts[5]->transform.origin.y += 0.5f;
    r->render_to(target, root, *cam);
    EXPECT_EQ(r->draw_list().joined.at(0).surface->revision, built);
    const Image moved = target.read_pixels();
    EXPECT_NE(moved.rgba, b.rgba);
    parts[5]->visible = false;
    EXPECT_EQ(r->render_to(target, root, *cam).joined, 11);
    EXPECT_NE(r->draw_list().joined.at(0).surface->revision, built);
    parts[5]->visible = true;
    parts[5]->transform.origin.y -= 0.5f;
    r->render_to(target, root, *cam);
    EXPECT_LE(std::inner_product(a.rgba.begin(), a.rgba.end(), target.read_pixels().rgba.begin(), 0, std::plus<>(),
                                 [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)) > 2 ? 1 : 0; }),
              40);
}

// A few copies of one small joining mesh go into the joined draw with the other small parts
// instead of an instanced draw of their own; many copies, or big or non-joining meshes, still batch.
TEST(DrawJoining, FewCopiesOfASmallJoiningMeshAreJoinedNotBatched) {
    auto paint = Material::lit();
    paint->join = true;
    art::Shapes ball;
    ball.oval({}, {0.5f, 0.5f, 0.5f}, Color::hex(0xe0e0e0), 40, 30);
    auto big = ball.finish();
    big->set_material(0, paint);
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;  // null: a small box of the joining paint
        int copies, mirrored;
        bool joining;
        int draw_calls, batched, joined;  // besides the four distinct small parts
    } cases[] = {
        {"three copies join", nullptr, 3, 0, true, 1, 0, 7},
        {"mirrored copies join too", nullptr, 3, 2, true, 1, 0, 7},
        {"as many as the limit batch", nullptr, DrawList::JOIN_BEFORE_BATCH, 0, true, 2, DrawList::JOIN_BEFORE_BATCH, 4},
        {"a big mesh batches", big, 3, 0, true, 2, 3, 4},
        {"other paint batches", box(Material::lit()), 3, 0, true, 2, 3, 4},
        {"joining off: copies batch", nullptr, 3, 0, false, 5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node root;
        Camera* cam = ortho_camera(root, 40);
        auto shared = c.mesh ? c.mesh : box(paint, {0.5f, 0.5f, 0.5f});
        for (int i = 0; i < c.copies; ++i) {
            auto* n = root.add<MeshNode>("Copy", shared);
            n->transform = {Basis::from_scale({i < c.mirrored ? -1.0f : 1.0f, 1, 1}), {float(i) * 2 - 9, 4, 0}};
        }
        for (int i = 0; i < 4; ++i)
            root.add<MeshNode>("Part", box(paint, {0.4f + 0.1f * float(i), 0.5f, 0.5f}))->transform =
                Transform::at({float(i) * 2 - 4, -4, 0});
        Renderer null;
        null.auto_join = c.joining;
        const RenderStats stats = null.render(root, *cam, 64, 64);
        EXPECT_EQ(stats.draw_calls, c.draw_calls);
        EXPECT_EQ(stats.batched, c.batched);
        EXPECT_EQ(stats.joined, c.joined);
    }
}

// Joined draws hold at most JOIN_PARTS parts, and a mesh that leaves the frame is let go.
// A material may join larger surfaces than the renderer's own limit: a surface joins up to its
// material's join_vertices (0 keeps the renderer's limit), and no further.
TEST(RenderJoining, AMaterialsOwnLimitJoinsLargerSurfaces) {
    art::Shapes big;
    big.oval({}, {0.5f, 0.5f, 0.5f}, Color::hex(0xe0e0e0), 40, 30);
    const int n = big.vertex_count();
    ASSERT_GT(n, DrawList::JOIN_VERTICES);
    auto big_mesh = big.finish();
    struct Case {
        int limit;
        bool joins;  // the big surfaces join the small one
    };
    for (const Case& c : {Case{0, false}, Case{n - 1, false}, Case{n, true}, Case{4 * n, true}}) {
        Node root;
        auto* cam = root.add<Camera>("Cam");
        cam->transform = Transform::looking_at({2, 4.5f, 7}, {0, 0, 0});
        auto paint = Material::lit();
        paint->join = true;
        paint->join_vertices = c.limit;
        root.add<MeshNode>("Small", box(paint))->transform = Transform::at({-1.5f, 0, 0});
        for (float x : {0.0f, 1.5f}) {
            auto* node = root.add<MeshNode>("Big", big_mesh);
            node->material_override = paint;
            node->transform = Transform::at({x, 0, 0});
        }
        Renderer r;
        const RenderStats stats = r.render(root, *cam, 160, 120);
        // Else the two big ones batch, and the lone small one draws as it is.
        EXPECT_EQ(stats.joined, c.joins ? 3 : 0) << c.limit;
        EXPECT_EQ(stats.draw_calls, c.joins ? 1 : 2) << c.limit;
    }
}

TEST(RenderJoining, PartsPerDrawAreBoundedAndLeftMeshesAreReleased) {
    Renderer null;
    Node root;
    Camera* cam = ortho_camera(root, 40);
    auto paint = Material::lit();
    paint->join = true;
    std::vector<MeshNode*> nodes;
    for (int i = 0; i < DrawList::JOIN_PARTS + 1; ++i) {
        auto* n = root.add<MeshNode>("Part", box(paint, {0.5f, 0.5f, 0.5f}));
        n->transform = Transform::at({float(i % 10) * 2 - 9, float(i / 10) * 2 - 6, 0});
        nodes.push_back(n);
    }
    RenderStats stats = null.render(root, *cam, 64, 64);
    EXPECT_EQ(stats.draw_calls, 2);  // 60 parts, and the last one alone
    EXPECT_EQ(stats.joined, DrawList::JOIN_PARTS);
    nodes.back()->visible = false;
    std::weak_ptr<Mesh> gone = nodes[0]->mesh;
    root.remove_child(nodes[0]);  // detached and freed: only the joined surface still holds its mesh
    EXPECT_FALSE(gone.expired());
    stats = null.render(root, *cam, 64, 64);
    EXPECT_EQ(stats.draw_calls, 1);
    EXPECT_EQ(stats.joined, DrawList::JOIN_PARTS - 1);
    EXPECT_TRUE(gone.expired());
}

// A joined surface kept from frame to frame is rebuilt only from the first part that changed: after
// every change it holds exactly what a list built from nothing holds, and the GPU hears of it.
TEST(DrawJoining, AKeptJoinedSurfaceMatchesOneBuiltAfresh) {
    Node root;
    Camera* cam = ortho_camera(root, 40);
    auto paint = Material::lit();
    paint->join = true;
    std::vector<MeshNode*> parts;
    for (int i = 0; i < 12; ++i) {
        std::shared_ptr<Mesh> mesh = box(paint, {0.4f + 0.05f * float(i), 0.5f, 0.5f});
        if (i % 3 == 0) {  // parts of other sizes: their stretches differ in length
            art::Shapes s;
            s.oval({}, {0.5f, 0.4f, 0.3f}, Color::hex(0x80c040), 6 + i, 4);
            mesh = s.finish();
            mesh->set_material(0, paint);
        }
        auto* n = root.add<MeshNode>("Part", mesh);
        n->transform = Transform::at({float(i % 4) * 3 - 5, float(i / 4) * 3 - 4, 0});
        parts.push_back(n);
    }
    Renderer kept;
    kept.render(root, *cam, 64, 64);
    auto mirror = [](MeshNode* n) { n->transform.basis = Basis::from_scale({-1, 1, 1}); };
    MeshNode* late = nullptr;
    struct Step {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"a middle part leaves", [&] { parts[5]->visible = false; }},
        {"it comes back", [&] { parts[5]->visible = true; }},
        {"one is mirrored", [&] { mirror(parts[7]); }},
        {"the last leaves", [&] { parts[11]->visible = false; }},
        {"the first leaves", [&] { parts[0]->visible = false; }},
        {"its mesh is edited", [&] { ++parts[3]->mesh->surface(0).revision; }},
        {"a new part comes after the rest", [&] {
             late = root.add<MeshNode>("Late", box(paint, {0.3f, 0.3f, 0.3f}));
             late->transform = Transform::at({6, 6, 0});
         }},
        {"all but two leave", [&] {
             for (size_t i = 2; i < parts.size(); ++i) parts[i]->visible = false;
             parts[0]->visible = true;
             late->visible = false;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const uint32_t before = kept.draw_list().joined.at(0).surface->revision;
        step.change();
        const RenderStats stats = kept.render(root, *cam, 64, 64);
        Renderer fresh;
        EXPECT_EQ(fresh.render(root, *cam, 64, 64).joined, stats.joined);
        if (stats.joined == 0) continue;
        const Surface& a = *kept.draw_list().joined.at(0).surface;
        const Surface& b = *fresh.draw_list().joined.at(0).surface;
        EXPECT_NE(a.revision, before);
        EXPECT_EQ(a.positions, b.positions);
        EXPECT_EQ(a.normals, b.normals);
        EXPECT_EQ(a.colors, b.colors);
        EXPECT_EQ(a.uvs, b.uvs);
        EXPECT_EQ(a.uvs2, b.uvs2);
        EXPECT_EQ(a.indices, b.indices);
    }
}

TEST(RenderBatching, DrawsOfOneMaterialIssueOnlyWhatChanges) {
    NEED_GL(r);
    black_stage(*r);
    auto lit = Material::lit();
    auto calls_for = [&](int nodes, bool shared) {
        Node root;
        Camera* cam = ortho_camera(root, 20);
        auto one = box(lit, {0.5f, 0.5f, 0.5f});
        for (int i = 0; i < nodes; ++i) {
            auto* n = root.add<MeshNode>("Box", shared ? one : box(lit, {0.5f, 0.5f, 0.5f}));
            n->transform = {Basis::rotation({0, 1, 0}, 0.3f * float(i)), {float(i % 8) * 2 - 7, float(i / 8) * 2 - 3, 0}};
        }
        RenderTarget target(32, 32);
        r->render_to(target, root, *cam);  // the first frame compiles and uploads
        return r->render_to(target, root, *cam);
    };
    RenderStats ten = calls_for(10, false), twenty = calls_for(20, false);
    EXPECT_EQ(twenty.draw_calls, 20);
    // Per extra draw: the mesh's VAO, the model and normal matrices and the draw itself.
    EXPECT_LE(twenty.gl_calls - ten.gl_calls, 10 * 4);
    RenderStats shared = calls_for(20, true);
    EXPECT_EQ(shared.draw_calls, 1);
    EXPECT_EQ(shared.instances, 20);
    EXPECT_LT(shared.gl_calls, ten.gl_calls);
}

TEST(RenderFade, FadingDrawingThinsOutOpaqueAndLowersTransparentAlpha) {
    NEED_GL(r);
    black_stage(*r);
    auto flat = Material::unlit();
    auto glass = Material::unlit();
    glass->blend = Blend::Alpha;
    glass->albedo = Color{1, 1, 1, 0.8f};
    struct Case {
        float distance;  // the range ends at 10 with a 10 m fade margin
        float opaque_share;
        float glass_red;  // 0.8 alpha times the fade, over black
        int draws;
    } cases[] = {{5, 1.0f, 0.8f, 1}, {15, 0.5f, 0.4f, 1}, {17.5f, 0.25f, 0.2f, 1}, {25, 0.0f, 0.0f, 0}};
    RenderTarget target(32, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        for (int pass = 0; pass < 2; ++pass) {
            Node root;
            Camera* cam = ortho_camera(root, 2, c.distance);
            auto* n = root.add<MeshNode>("Pane", quad(pass == 0 ? flat : glass, 2));
            n->visibility_range_end = 10;
            n->visibility_range_end_margin = 10;
            n->visibility_range_fade = true;
            RenderStats stats = r->render_to(target, root, *cam);
            Image img = target.read_pixels();
            EXPECT_EQ(stats.draw_calls, c.draws);
            if (pass == 0) {
                EXPECT_NEAR(fraction_lit(img), c.opaque_share, 0.01f);
            } else {
                EXPECT_NEAR(img.pixel(16, 16).r, c.glass_red, 2.0f / 255);
            }
        }
    }
}

TEST(RenderWarmUp, EveryVariantIsDrawnOnceOffScreenAndTheFirstFrameCompilesNothing) {
    NEED_GL(r);
    black_stage(*r);
    Node root;
    Camera* cam = ortho_camera(root, 6);
    auto lit = Material::lit();
    auto lit_box = box(lit);
    root.add<MeshNode>("Box", lit_box)->transform = Transform::at({-2, 0, 0});
    root.add<MeshNode>("Mirrored", lit_box)->transform = {Basis::from_scale({-1, 1, 1}), {-1, 0, 0}};
    Node* hidden = root.add<Node>("Hidden");
    hidden->visible = false;
    hidden->add<MeshNode>("Flat", box(Material::unlit()));
    auto glass = Material::lit();
    glass->blend = Blend::Alpha;
    glass->cull = Cull::Disabled;
    root.add<MeshNode>("Glass", quad(glass));
    root.add<MeshNode>("Glow", quad(Material::additive()))->transform = Transform::at({1, 0, 0});
    auto multi = std::make_shared<MultiMesh>();
    multi->mesh = lit_box;  // the same states as the batched boxes: nothing new
    multi->set_instance_count(2);
    multi->set_transform(1, {Basis::from_scale({-1, 1, 1}), {0, 2, 0}});
    root.add<MultiMeshNode>("Many", multi);
    auto custom = Material::lit();
    // A vertex stage of its own, with the standard inputs: drawn plain only.
    custom->shader = Shader::from_source(
        "layout(location = 0) in vec3 a_position;\nuniform mat4 u_model;\nuniform mat4 u_view;\nuniform mat4 "
        "u_projection;\nvoid main() { gl_Position = u_projection * u_view * u_model * vec4(a_position, 1.0); }\n",
        "uniform vec4 tint;\nout vec4 o_color;\nvoid main() { o_color = tint; }\n");
    custom->set_param("tint", Vec4{0, 1, 0, 1});
    root.add<MeshNode>("Custom", quad(custom))->transform = Transform::at({2, 0, 0});

    // Something already drawn where the caller is: warm-up must leave it and the binding alone.
    RenderTarget mine(8, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, mine.framebuffer());
    glViewport(1, 1, 5, 5);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Lit box plain and batched, both windings (4); the hidden unlit box (2); glass, glow and the
    // custom program once each (3); the instanced boxes share the batched boxes' states.
    EXPECT_EQ(r->warm_up(root), 9);
    GLint bound = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(GLuint(bound), mine.framebuffer());
    EXPECT_EQ(viewport[2], 5);
    Color kept = mine.read_pixels().pixel(3, 3);
    EXPECT_NEAR(kept.g, 0.0f, 1.0f / 255);
    EXPECT_NEAR(kept.b, 1.0f, 1.0f / 255);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    RenderTarget target(48, 16);
    EXPECT_EQ(r->render_to(target, root, *cam).programs_compiled, 0);
    hidden->visible = true;
    EXPECT_EQ(r->render_to(target, root, *cam).programs_compiled, 0);
    EXPECT_EQ(r->warm_up(root), 9);  // again: the same draws, no compiles

    // A second renderer on the context uses the programs already made.
    int programs = r->program_count();
    GlRenderer second;
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.program_count(), programs);
    second.environment = r->environment;
    EXPECT_EQ(second.render_to(target, root, *cam).programs_compiled, 0);
    EXPECT_EQ(r->program_count(), programs);
    // Without automatic batching the boxes are drawn plain only, and the instanced mesh brings its
    // own two windings: lit both ways, unlit, glass, glow, custom, instanced both ways.
    second.auto_batch = false;
    EXPECT_EQ(second.warm_up(root), 8);
}

TEST(RenderMsaa, MultisampledViewSwitchesAtRunTime) {
    NEED_GL(r);
    black_stage(*r);
    Node root;
    Camera* cam = ortho_camera(root, 2);
    stage_check::add_wedge(root);
    auto partial = [&]() {
        RenderTarget target(32, 32);  // single-sampled: the renderer's own samples resolve into it
        r->render_to(target, root, *cam);
        Image img = target.read_pixels();
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += img.pixel(x, y).r > 0.05f && img.pixel(x, y).r < 0.95f;
        return n;
    };
    r->set_msaa(0);
    EXPECT_EQ(r->msaa_samples(), 0);
    EXPECT_EQ(partial(), 0);
    r->set_msaa(4);
    if (r->msaa_samples() < 2) GTEST_SKIP() << "the context offers no multisampling";
    EXPECT_GT(partial(), 10);
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    r->set_msaa(64);  // more than offered: the context's limit
    EXPECT_EQ(r->msaa_samples(), std::min(64, int(most)));
    EXPECT_GT(partial(), 10);
    r->set_msaa(1);
    EXPECT_EQ(partial(), 0);
}

TEST(RenderViewport, ASecondStageDrawsIntoItsRectangleOnly) {
    NEED_GL(r);
    Node first;
    Camera* first_cam = ortho_camera(first, 2);
    Node second;
    Camera* second_cam = ortho_camera(second, 1);
    second.add<MeshNode>("Square", quad(Material::unlit(), 0.25f));
    struct Case {
        const char* name;
        float scale;
        int msaa;
    } cases[] = {{"direct", 1.0f, 0}, {"scaled", 0.5f, 0}, {"multisampled", 1.0f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTarget target(64, 32);
        r->environment.sky = false;
        r->environment.background = Color{1, 0, 0, 1};
        r->set_render_scale(1.0f);
        r->set_msaa(0);
        r->render_to(target, first, *first_cam);
        r->environment.background = Color{0, 0, 1, 1};
        r->set_render_scale(c.scale);
        r->set_msaa(c.msaa);
        // 16 by 16 pixels from (40, 4): the 0.5 m square over the 1 m view is 8 pixels wide and high.
        RenderStats stats = r->render_viewport(second, *second_cam, {40, 4, 16, 16}, 64, 32, &target);
        EXPECT_EQ(stats.draw_calls, 1);
        Image img = target.read_pixels();
        const struct {
            int x, y;
            Color expected;
        } probes[] = {{10, 10, {1, 0, 0, 1}}, {39, 12, {1, 0, 0, 1}}, {41, 5, {0, 0, 1, 1}},  {54, 18, {0, 0, 1, 1}},
                      {48, 12, {1, 1, 1, 1}}, {45, 12, {1, 1, 1, 1}}, {42, 12, {0, 0, 1, 1}}, {48, 9, {1, 1, 1, 1}},
                      {48, 6, {0, 0, 1, 1}},  {48, 21, {1, 0, 0, 1}}, {60, 28, {1, 0, 0, 1}}};
        for (const auto& p : probes) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            Color got = img.pixel(p.x, p.y);
            EXPECT_NEAR(got.r, p.expected.r, 0.1f);
            EXPECT_NEAR(got.g, p.expected.g, 0.1f);
            EXPECT_NEAR(got.b, p.expected.b, 0.1f);
        }
    }
    r->set_render_scale(1.0f);
    r->set_msaa(0);
}

TEST(RenderTargetOnCanvas, ShownPremultipliedAndTheRightWayUp) {
    NEED_GL(r);
    r->environment.sky = false;
    r->environment.background = Color{0, 0, 0, 0};  // see-through
    Node root;
    Camera* cam = ortho_camera(root, 2);
    auto glass = Material::unlit();
    glass->blend = Blend::Alpha;
    art::Shapes top;
    // The top half: half-transparent green; the bottom half: nothing.
    top.face({-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, Color{0, 1, 0, 0.5f});
    auto mesh = top.finish();
    mesh->set_material(0, glass);
    root.add<MeshNode>("Pane", mesh);
    RenderTarget picture(16, 16);
    r->render_to(picture, root, *cam);
    Color stored = picture.read_pixels().pixel(8, 4);
    EXPECT_NEAR(stored.g, 0.5f, 2.0f / 255);  // premultiplied: green times its alpha
    EXPECT_NEAR(stored.a, 0.5f, 2.0f / 255);

    CanvasTile tile;
    ASSERT_TRUE(tile.resize(16, 16));
    CanvasGl canvas;
    ASSERT_TRUE(canvas.begin(tile));
    BoxStyle red;
    red.fill = Color{1, 0, 0, 1};
    canvas.box({0, 0, 16, 16}, red);
    canvas.image(picture.image(), {0, 0, 16, 16});
    canvas.end();
    Image shown = tile.read_pixels();
    Color over = shown.pixel(8, 4), bare = shown.pixel(8, 12);
    EXPECT_NEAR(over.r, 0.5f, 3.0f / 255);  // green over red by half, not darkened twice
    EXPECT_NEAR(over.g, 0.5f, 3.0f / 255);
    EXPECT_NEAR(bare.r, 1.0f, 2.0f / 255);  // the see-through part leaves the red alone
    EXPECT_NEAR(bare.g, 0.0f, 2.0f / 255);
    // A resized target's picture follows its new texture and size.
    ASSERT_TRUE(picture.resize(8, 4));
    EXPECT_EQ(picture.image().texture(), picture.texture());
    EXPECT_EQ(picture.image().width(), 8);
    EXPECT_EQ(picture.image().height(), 4);
    EXPECT_TRUE(picture.image().flipped());
}

TEST(RenderSky, TheCurveShapesTheGradientAsTheEnvironmentSays) {
    NEED_GL(r);
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->fov = 90;
    cam->transform = {Basis::rotation({1, 0, 0}, 0.6f), {}};  // looking up from the horizon
    Environment& env = r->environment;
    env.sky = true;
    env.sun_disc = 1.0f;
    env.sky_top = Color::hex(0x1471e6);
    env.sky_horizon = Color::hex(0xadf0ff);
    RenderTarget target(32, 32);
    const Vec2 size{32, 32};
    std::vector<float> at_middle;
    for (float curve : {0.05f, 0.27f, 1.0f}) {
        SCOPED_TRACE(curve);
        env.sky_curve = curve;
        r->render_to(target, root, *cam);
        Image img = target.read_pixels();
        for (int y : {2, 16, 29}) {
            Color want = env.sky_color(cam->ray_direction({16.5f, float(y) + 0.5f}, size));
            Color got = img.pixel(16, y);
            EXPECT_NEAR(got.r, want.r, 3.0f / 255);
            EXPECT_NEAR(got.g, want.g, 3.0f / 255);
            EXPECT_NEAR(got.b, want.b, 3.0f / 255);
        }
        at_middle.push_back(img.pixel(16, 16).r);
    }
    // A curve of zero or NaN draws as the smallest one, not as a division by zero.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        env.sky_curve = bad;
        Color c = env.sky_color(cam->ray_direction({16.5f, 16.5f}, size));
        EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b));
        r->render_to(target, root, *cam);
        EXPECT_NEAR(target.read_pixels().pixel(16, 16).r, c.r, 3.0f / 255);
    }
    // A larger curve keeps the horizon colour (more red) higher up.
    EXPECT_LT(at_middle[0] + 0.05f, at_middle[1]);
    EXPECT_LT(at_middle[1] + 0.05f, at_middle[2]);
}

TEST(GlProgram, RefusedProgramsKeepTheDriversWords) {
    ASSERT_NE(test_gl_context(), nullptr);
    const std::string vertex = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    const std::string fragment = "#version 300 es\nprecision mediump float;\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
    struct Case {
        const char* name;
        std::string vertex, fragment;
        bool ok;
        const char* stage;  // the log's stage, when refused
    } cases[] = {
        {"fine", vertex, fragment, true, ""},
        {"fragment typo", vertex, "#version 300 es\nprecision mediump float;\nout vec4 o;\nvoid main() { o = vec4(1.0) }\n",
         false, "fragment: "},
        {"vertex typo", "#version 300 es\nvoid main() { gl_Position = undeclared; }\n", fragment, false, "vertex: "},
        {"link: an input with no output", vertex,
         "#version 300 es\nprecision mediump float;\nin vec4 v_missing;\nout vec4 o;\nvoid main() { o = v_missing; }\n",
         false, "link: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log = "stale";
        unsigned p = build_gl_program(c.vertex, c.fragment, log);
        EXPECT_EQ(p != 0, c.ok);
        if (p) glDeleteProgram(p);
        if (c.ok) continue;
        EXPECT_NE(log.find(c.stage), std::string::npos) << log;
        EXPECT_GT(log.size(), std::string(c.stage).size() + 4) << log;
    }
    // The renderer hands a custom shader's refusal on and draws the rest.
    NEED_GL(r);
    black_stage(*r);
    Node root;
    Camera* cam = ortho_camera(root, 2);
    auto broken = Material::unlit();
    broken->shader = Shader::from_source("", "out vec4 o_color;\nvoid main() { o_color = vec4(1.0) }\n");
    root.add<MeshNode>("Broken", quad(broken, 0.4f))->transform = Transform::at({-1, 0, 0});
    root.add<MeshNode>("Fine", quad(Material::unlit(), 0.4f))->transform = Transform::at({1, 0, 0});
    RenderTarget target(32, 16);
    r->render_to(target, root, *cam);
    EXPECT_NE(r->error().find("fragment: "), std::string::npos) << r->error();
    EXPECT_NEAR(target.read_pixels().pixel(24, 8).r, 1.0f, 1.5f / 255);
}

TEST(RenderStages, DrawnStraightIntoAnOutputAsInThePage) {
    NEED_GL(r);
    RenderTarget output(160, 96);
    std::vector<std::string> failures = stage_check::run(*r, &output, 160, 96);
    std::string all;
    for (const auto& f : failures) all += f + "\n";
    EXPECT_TRUE(failures.empty()) << all;
}

TEST(RenderBatching, TexturesAreBoundAgainAfterAnotherMaterialTookTheUnits) {
    NEED_GL(r);
    black_stage(*r);
    auto solid = [](Color c) {
        Image img(2, 2);
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            const float v[4] = {c.r, c.g, c.b, c.a};
            for (size_t k = 0; k < 4; ++k) img.rgba[i + k] = uint8_t(v[k] * 255.0f);
        }
        return Texture::from_image(img);
    };
    // Back to front: red (lit program), green (unlit program), red again: the last draw finds its
    // program still holding its material's uniforms, but unit 0 holding the green picture.
    auto red = Material::lit(), green = Material::unlit();
    for (auto* m : {&red, &green}) {
        (*m)->blend = Blend::Alpha;
        (*m)->use_vertex_color = false;
    }
    red->albedo_texture = solid(Color{1, 0, 0, 1});
    green->albedo_texture = solid(Color{0, 1, 0, 1});
    r->environment.sun_enabled = false;
    r->environment.ambient_energy = 1.0f;  // white ambient only: the lit pane shows its albedo
    Node root;
    Camera* cam = ortho_camera(root, 2);
    const struct {
        float x, z;
        std::shared_ptr<Material> m;
    } panes[] = {{-1.5f, 0, red}, {0, 0.5f, green}, {1.5f, 1, red}};
    for (const auto& p : panes) {
        art::Shapes s;
        s.face({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, WHITE);
        auto mesh = s.finish();
        mesh->surface(0).uvs.assign(mesh->surface(0).positions.size(), Vec2{0.5f, 0.5f});
        mesh->set_material(0, p.m);
        root.add<MeshNode>("Pane", mesh)->transform = Transform::at({p.x, 0, p.z});
    }
    RenderTarget target(64, 16);
    RenderStats stats = r->render_to(target, root, *cam);
    EXPECT_EQ(stats.draw_calls, 3);
    Image img = target.read_pixels();
    const struct {
        int x;
        Color want;
    } probes[] = {{20, {1, 0, 0, 1}}, {32, {0, 1, 0, 1}}, {44, {1, 0, 0, 1}}};  // 8 pixels a metre
    for (const auto& p : probes) {
        SCOPED_TRACE(p.x);
        Color got = img.pixel(p.x, 8);
        EXPECT_NEAR(got.r, p.want.r, 3.0f / 255);
        EXPECT_NEAR(got.g, p.want.g, 3.0f / 255);
    }
}
