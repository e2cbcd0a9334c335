/*
 * Draws four small stages into separate or overlapping rectangles of one output and checks pixels,
 * draw counts and shader compilation after them. run() leads each stage through the same path:
 * build a node tree, render it into a viewport, read the whole output back, and hand the findings
 * to one Checker that collects failures instead of stopping. The stages share the renderer, so the
 * sampling setting and background left by one carry over to the next, and their order matters.
 */
#include "render_stage_checks.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "mesh/shapes.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh_node.h"

namespace stage_check {

using namespace engine;

namespace {

// The corners run anticlockwise as seen from +z, which faces the camera made by ortho(). With a
// one-sided material the square would vanish if that order were reversed.
std::shared_ptr<Mesh> square(std::shared_ptr<Material> material, float half, Color col = Color{1, 1, 1, 1}) {
    art::Shapes s;
    s.face({-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}, col);
    auto mesh = s.finish();
    mesh->set_material(0, std::move(material));
    return mesh;
}

// size is the visible height: 2 units over 32 rows gives 16 pixels a unit. The camera belongs to
// root, so the pointer must not outlive it.
Camera* ortho(Node& root, float size) {
    auto* cam = root.add<Camera>("Cam");
    cam->projection = Projection::Orthographic;
    cam->size = size;
    cam->transform = Transform::at({0, 0, 5});
    return cam;
}

struct Checker {
    std::vector<std::string> failures;
    void expect(bool ok, const std::string& what) {
        if (!ok) failures.push_back(what);
    }
    // Each channel must be within the tolerance on its own; alpha is not compared. Values are
    // reported in the 0 to 1 range.
    void colour(const Image& img, int x, int y, Color want, float tolerance, const char* what) {
        Color got = img.pixel(x, y);
        bool ok = std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
                  std::fabs(got.b - want.b) <= tolerance;
        char line[200];
        std::snprintf(line, sizeof line, "%s at (%d, %d): got (%.3f, %.3f, %.3f) want (%.3f, %.3f, %.3f)", what, x, y,
                      got.r, got.g, got.b, want.r, want.g, want.b);
        expect(ok, line);
    }
};

const Color WHITE{1, 1, 1, 1}, BLACK{0, 0, 0, 1}, RED{1, 0, 0, 1}, BLUE{0, 0, 1, 1};

}  // namespace

// None of the three edges is horizontal or vertical, so they cut through many pixels, which is
// what the count of blended edge pixels relies on. The triangle fits a square view of size 2.
void add_wedge(Node& root) {
    art::Shapes t;
    t.tri({-0.9f, -0.9f, 0}, {0.9f, -0.7f, 0}, {-0.6f, 0.9f, 0}, WHITE);
    auto mesh = t.finish();
    mesh->set_material(0, Material::unlit());
    art::Shapes::mount(root, mesh, "Wedge", 0);
}

// With a target, its own pixels are returned and width and height go unused. With null, the
// default framebuffer is read, which stays bound afterwards.
Image read_output(RenderTarget* target, int width, int height) {
    if (target) return target->read_pixels();
    Image img(width, height);
    std::vector<uint8_t> raw(img.rgba.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Asks for rows without padding whatever alignment was set before, since the copy below steps
    // by exactly width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL counts rows from the bottom.
    size_t row = size_t(width) * 4;
    // Turns the image over so that row 0 is the top: at height 64, output row 0 comes from GL row
    // 63.
    for (int y = 0; y < height; ++y)
        std::copy(raw.begin() + long(size_t(height - 1 - y) * row), raw.begin() + long(size_t(height - y) * row),
                  img.rgba.begin() + long(size_t(y) * row));
    return img;
}

// The stages together cover 128 x 64 pixels, and a smaller output is refused before any state
// changes. On return the environment is put back, but the render scale stays at 1 and
// multisampling stays off.
std::vector<std::string> run(GlRenderer& r, RenderTarget* target, int width, int height) {
    Checker c;
    if (width < 128 || height < 64) return {"output too small"};
    const Environment saved = r.environment;
    r.environment.sky = false;
    r.environment.background = BLACK;
    r.set_render_scale(1.0f);

    // 1. A stage of instances, warmed up first, through the multisampled view: 128 x 32 pixels at
    // the top left, 16 pixels a metre.
    {
        Node root;
        Camera* cam = ortho(root, 2);
        auto flat = Material::unlit();  // one-sided
        // Negating x reverses the triangle order, so a mirrored one-sided square shows only if the
        // renderer allows for it.
        const Basis MIRROR = Basis::from_scale({-1, 1, 1});
        auto multi = std::make_shared<MultiMesh>();
        multi->mesh = square(flat, 0.4f);
        multi->set_instance_count(2);
        multi->set_transform(0, Transform::at({-3, 0, 0}));
        multi->set_transform(1, {MIRROR, {-2, 0, 0}});
        root.add<MultiMeshNode>("Instances", multi);
        // Four nodes on one mesh and material, two of them mirrored: two automatic batches.
        auto cell = square(flat, 0.2f);
        for (int i = 0; i < 4; ++i) {
            auto* n = root.add<MeshNode>("Cell", cell);
            n->transform = {i % 2 ? MIRROR : Basis{}, {-0.75f + 0.5f * float(i), 0, 0}};
        }
        // Two see-through panes in one instanced draw, sorted far to near.
        auto glass = Material::unlit();
        glass->blend = Blend::Alpha;
        glass->albedo = Color{1, 1, 1, 0.5f};
        glass->sort_instances = true;
        auto panes = std::make_shared<MultiMesh>();
        panes->mesh = square(glass, 0.6f);
        panes->set_instance_count(2);
        // The nearer red pane is stored first on purpose, so that drawing in stored order gives
        // the wrong mix. Far to near, blue over black is (0, 0, 0.5) and red over that is (0.5, 0,
        // 0.25); unsorted it would be (0.25, 0, 0.5).
        panes->set_transform(0, Transform::at({2.5f, 0, 1}));
        panes->set_color(0, RED);
        panes->set_transform(1, Transform::at({2.5f, 0, 0}));
        panes->set_color(1, BLUE);
        root.add<MultiMeshNode>("Panes", panes);

        // Set before the warm-up, so that the warm-up and the measured frame run with the same
        // sampling.
        r.set_msaa(4);
        int variants = r.warm_up(root);
        c.expect(variants >= 3, "warm-up drew " + std::to_string(variants) + " variants, want at least 3");
        RenderStats stats = r.render_viewport(root, *cam, {0, 0, 128, 32}, width, height, target);
        c.expect(stats.programs_compiled == 0,
                 "the first frame after warm-up compiled " + std::to_string(stats.programs_compiled) + " programs");
        // Two batches for the cells and one draw for the panes leave two for the instance pair,
        // one plain and one mirrored.
        c.expect(stats.draw_calls == 5, "instances stage: " + std::to_string(stats.draw_calls) + " draws, want 5");
        Image img = read_output(target, width, height);
        // Pixel columns are 64 + 16 * x: the instance at x = -3 lands on 16, the mirrored one at
        // -2 on 32, and the cells on 52, 60, 68 and 76.
        c.colour(img, 64 - 48, 16, WHITE, 2.0f / 255, "plain instance");
        c.colour(img, 64 - 32, 16, WHITE, 2.0f / 255, "mirrored instance");
        c.colour(img, 64 - 24, 16, BLACK, 2.0f / 255, "between instances");
        for (int i = 0; i < 4; ++i) c.colour(img, 64 - 12 + 8 * i, 16, WHITE, 2.0f / 255, "batched cell");
        c.colour(img, 64 + 40, 16, {0.5f, 0, 0.25f, 1}, 3.0f / 255, "sorted panes");
    }

    // 2. Multisampling switched off and on again between frames: a wedge's edge at 32 x 32.
    {
        Node root;
        Camera* cam = ortho(root, 2);
        add_wedge(root);
        auto partial = [&]() {
            r.render_viewport(root, *cam, {0, 32, 32, 32}, width, height, target);
            Image img = read_output(target, width, height);
            int n = 0;
            // White on black gives a red of 0 or 1 unless a pixel is partly covered, so the values
            // in between count the smoothed edge pixels.
            for (int y = 32; y < 64; ++y)
                for (int x = 0; x < 32; ++x) n += img.pixel(x, y).r > 0.05f && img.pixel(x, y).r < 0.95f;
            return n;
        };
        r.set_msaa(0);
        int off = partial();
        c.expect(off == 0, "without multisampling " + std::to_string(off) + " edge pixels are blended");
        r.set_msaa(4);
        // Where the renderer reports no multisampling there is nothing to smooth the edge, so this
        // half is left out.
        if (r.msaa_samples() > 1) {
            int on = partial();
            c.expect(on > 10, "with multisampling only " + std::to_string(on) + " edge pixels are blended");
        }
        r.set_msaa(0);
    }

    // 3. A second stage with its own camera in a viewport over a first one.
    {
        Node first;
        Camera* first_cam = ortho(first, 2);
        Node second;
        Camera* second_cam = ortho(second, 1);
        second.add<MeshNode>("Square", square(Material::unlit(), 0.25f));
        r.environment.background = RED;
        // The first tree holds only a camera, so this fills its rectangle with plain red. The
        // second view is multisampled and must leave the red around it untouched.
        r.render_viewport(first, *first_cam, {32, 32, 96, 32}, width, height, target);
        r.environment.background = BLUE;
        r.set_msaa(4);
        r.render_viewport(second, *second_cam, {64, 40, 16, 16}, width, height, target);
        r.set_msaa(0);
        Image img = read_output(target, width, height);
        c.colour(img, 40, 48, RED, 2.0f / 255, "first stage");
        c.colour(img, 63, 48, RED, 2.0f / 255, "left of the viewport");
        // The inner viewport covers columns 64 to 79 and rows 40 to 55, and its square columns 68
        // to 75. The probes sit just inside and outside these borders: column 63 and row 57 must
        // still be red.
        c.colour(img, 65, 41, BLUE, 2.0f / 255, "viewport corner");
        c.colour(img, 72, 48, WHITE, 2.0f / 255, "second stage's square");
        c.colour(img, 67, 48, BLUE, 2.0f / 255, "beside the square");
        c.colour(img, 72, 57, RED, 2.0f / 255, "below the viewport");
    }
    // 4. Small single meshes of a joining material in one draw, a mirrored one among them: each
    // where it would be drawn alone, and the joined stage warmed up with the rest.
    {
        Node root;
        Camera* cam = ortho(root, 2);
        r.environment.background = BLACK;
        auto paint = Material::unlit();  // one-sided
        paint->join = true;
        for (int i = 0; i < 3; ++i) {
            // The colour is put into each mesh rather than the material, because all three have to
            // share one material to be joined.
            auto* n = root.add<MeshNode>("Joined", square(paint, 0.3f, i == 1 ? RED : BLUE));
            n->transform = {i == 2 ? Basis::from_scale({-1, 1, 1}) : Basis{}, {-2.5f + 2.5f * float(i), 0, 0}};
        }
        r.warm_up(root);
        RenderStats stats = r.render_viewport(root, *cam, {0, 0, 128, 32}, width, height, target);
        c.expect(stats.programs_compiled == 0,
                 "the joined frame after warm-up compiled " + std::to_string(stats.programs_compiled) + " programs");
        // Both numbers are needed: one draw alone could also mean that meshes were left out.
        c.expect(stats.draw_calls == 1 && stats.joined == 3, "joined stage: " + std::to_string(stats.draw_calls) +
                                                                 " draws of " + std::to_string(stats.joined) +
                                                                 " joined, want 1 of 3");
        Image img = read_output(target, width, height);
        c.colour(img, 64 - 40, 16, BLUE, 2.0f / 255, "first joined part");
        c.colour(img, 64, 16, RED, 2.0f / 255, "second joined part");
        // The mirrored square ends up in the same draw as the plain ones, so its reversed
        // triangles must be corrected there or this pixel stays black.
        c.colour(img, 64 + 40, 16, BLUE, 2.0f / 255, "mirrored joined part");
        c.colour(img, 64 - 20, 16, BLACK, 2.0f / 255, "between joined parts");
    }
    r.environment = saved;
    return c.failures;
}

}  // namespace stage_check
