// Draws the check scene off-screen with GL ES 3.0 (EGL surfaceless on Mesa's llvmpipe, or a
// pbuffer), reads it back and compares known pixels; the pictures land beside the test's output.

#include <gtest/gtest.h>

#include <cstring>

#include "mesh/shapes.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/gfx/omni_light.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/shader.h"
#include "engine/gl_test_context.h"
#include "render_scene.h"

using namespace engine;

namespace {

// Each rendering test asserts that this is not null before it creates a GlRenderer, since GL calls
// need a current context; the assert ends that test rather than letting it draw without one.
GlContext* context() { return test_gl_context(); }

// Each line gets its own newline, so several failed checks print one below another in a single
// gtest message; an empty list gives an empty string.
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

TEST(Render, CheckSceneShowsKnownColours) {
    ASSERT_NE(context(), nullptr) << "no GL ES 3.0 context (EGL with Mesa's llvmpipe expected)";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    scene_check::Scene scene = scene_check::build();
    // Sky, background and lights' surroundings are renderer state, not nodes under the root, so
    // the scene's settings must be copied over before the first render_to.
    renderer.environment = scene.environment;

    RenderTarget persp(scene_check::WIDTH, scene_check::HEIGHT), ortho(scene_check::WIDTH, scene_check::HEIGHT);
    ASSERT_TRUE(persp.ok());
    ASSERT_TRUE(ortho.ok());
    RenderStats stats = renderer.render_to(persp, *scene.root, *scene.perspective);
    // The scale stays set on the renderer, so it is changed only for the orthographic picture and
    // put back to 1 afterwards. The stats come from the perspective picture, drawn before the
    // change.
    renderer.set_render_scale(scene_check::ORTHO_RENDER_SCALE);
    renderer.render_to(ortho, *scene.root, *scene.orthographic);
    renderer.set_render_scale(1.0f);

    Image a = persp.read_pixels(), b = ortho.read_pixels();
    // The checks read pixels at fixed places, so a picture of another size ends the test here.
    ASSERT_EQ(a.width, scene_check::WIDTH);
    ASSERT_EQ(a.height, scene_check::HEIGHT);
    // Both pictures are written before the checks run, so a failing run still leaves them to look
    // at.
    EXPECT_TRUE(image_write::write_png("render_scene.png", a));
    EXPECT_TRUE(image_write::write_png("render_scene_ortho.png", b));

    std::vector<std::string> failures = scene_check::check(scene, a, b);
    EXPECT_TRUE(failures.empty()) << join(failures);
    // Eight instances in one call; the glass is the only transparent item.
    EXPECT_EQ(stats.instances, 8);
    EXPECT_EQ(stats.transparent, 1);
    // Only a lower bound: the exact number of calls is left open, unlike the instance and
    // transparent counts.
    EXPECT_GT(stats.draw_calls, 5);
}

// With a black background and neither sky, sun nor ambient light, whatever shows on the right-hand
// plate must come from the lamp.
TEST(Render, CustomShaderUniformsAndPointLight) {
    ASSERT_NE(context(), nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    renderer.environment.sky = false;
    renderer.environment.background = Color::hex(0x000000);
    renderer.environment.sun_enabled = false;
    renderer.environment.ambient_energy = 0.0f;

    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->projection = Projection::Orthographic;
    // The view is 4 m high over 64 pixels, so 16 pixels make a metre and pixel (px, py) lies at x
    // = px / 16 - 2, y = 2 - py / 16. Pixel (16, 32) is thus (-1, 0), the middle of the left box.
    cam->size = 4;
    cam->transform = Transform::at({0, 0, 5});

    // Left: a custom fragment stage reading a named uniform. Right: a lit white plate under a point light.
    auto custom = Material::lit();
    // The stage writes the uniform straight out, with no lighting or colour conversion, so the
    // pixel read back must equal the numbers given to set_param.
    custom->shader = Shader::from_source("", "uniform vec4 tint;\nout vec4 o_color;\nvoid main() { o_color = tint; }\n");
    custom->set_param("tint", Vec4{0.25f, 0.5f, 0.75f, 1.0f});
    art::Shapes left;
    left.box({-1, 0, 0}, {1.8f, 3.8f, 0.1f}, Color::hex(0xffffff));
    auto left_mesh = left.finish();
    // A finished mesh starts with the paint material that Shapes shares between meshes. Replacing
    // it on this surface leaves the right-hand plate with the shared lit paint.
    left_mesh->set_material(0, custom);
    art::Shapes::mount(root, left_mesh, "Custom", 0);
    art::Shapes right;
    right.box({1, 0, 0}, {1.8f, 3.8f, 0.1f}, Color::hex(0xffffff));
    art::Shapes::mount(root, right.finish(), "Plate", 0);
    auto* light = root.add<OmniLight>("Lamp");
    // The plate is 0.1 m thick around z = 0, so its front is at 0.05 and the lamp hangs 0.5 m
    // before the point (1, 1), which is pixel (48, 16). Pixel (48, 56) is at y = -1.5, 2.5 m
    // further down and well outside the 1 m range.
    light->transform = Transform::at({1, 1, 0.55f});
    light->range = 1.0f;
    light->energy = 1.0f;

    RenderTarget target(64, 64);
    renderer.render_to(target, root, *cam);
    Image img = target.read_pixels();
    Color c = img.pixel(16, 32);
    EXPECT_NEAR(c.r, 0.25f, 2.0f / 255);
    EXPECT_NEAR(c.g, 0.5f, 2.0f / 255);
    EXPECT_NEAR(c.b, 0.75f, 2.0f / 255);
    // Under the lamp (0.5 m away, a quarter of full strength) lit; beyond its range black.
    Color under = img.pixel(48, 16), beyond = img.pixel(48, 56);
    EXPECT_GT(under.r, 0.3f);
    // The quarter is linear light, while the picture stores sRGB: 0.25 becomes about 0.54, or 137
    // of 255.
    EXPECT_NEAR(under.r, linear_to_srgb(0.25f), 0.05f);
    EXPECT_LT(beyond.r, 1.5f / 255);
    // The custom parameter can change between frames.
    custom->set_param("tint", Color{1, 0, 0, 1});
    renderer.render_to(target, root, *cam);
    // Green was 0.5 in the first frame, so a uniform value kept from that frame would show here.
    EXPECT_NEAR(target.read_pixels().pixel(16, 32).g, 0.0f, 1.5f / 255);
}

TEST(Render, TenThousandInstancesAreOneDrawCall) {
    ASSERT_NE(context(), nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::looking_at({0, 60, 60}, {0, 0, 0});
    art::Shapes cube;
    cube.box({}, {0.5f, 0.5f, 0.5f}, Color::hex(0x808080));
    auto multi = std::make_shared<MultiMesh>();
    multi->mesh = cube.finish();
    // The count is set first, so that the loop fills indices 0 to 9999 of instances that already
    // exist.
    multi->set_instance_count(10000);
    // A 100 by 100 grid with 1 m steps, from -50 to 49 on x and z. Instance 1234 is column 34 of
    // row 12 and lands at (-16, 0, -38).
    for (int i = 0; i < 10000; ++i) multi->set_transform(i, Transform::at({float(i % 100) - 50, 0, float(i / 100) - 50}));
    root.add<MultiMeshNode>("Boxes", multi);
    RenderTarget target(64, 64);
    RenderStats stats = renderer.render_to(target, root, *cam);
    EXPECT_EQ(stats.draw_calls, 1);
    EXPECT_EQ(stats.instances, 10000);
    // A box has 36 indices, so 12 triangles; the count covers all 10000 instances, not the mesh
    // once.
    EXPECT_EQ(stats.triangles, 120000);
}

TEST(ImageWrite, PngAndWebpHaveTheirSignatures) {
    Image img(8, 4);
    // The cast wraps at 256 (i = 37 gives 259, stored as 3), which fills the 128 bytes, alpha
    // included, with varied values.
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = uint8_t(i * 7);
    std::vector<uint8_t> png = image_write::png(img);
    // The size is asserted before the memcmp so that the comparison cannot read past the end of a
    // short result.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    std::vector<uint8_t> webp = image_write::webp(img, 80);
    ASSERT_GT(webp.size(), 12u);
    EXPECT_EQ(std::memcmp(webp.data(), "RIFF", 4), 0);
    // A WebP file is a RIFF container: four letters, a four-byte size, then the form name at
    // offset 8, hence the 12 bytes required above.
    EXPECT_EQ(std::memcmp(webp.data() + 8, "WEBP", 4), 0);
    EXPECT_FALSE(image_write::webp(img, 80, true).empty());
    // An image without pixels yields no bytes at all instead of a bare header.
    EXPECT_TRUE(image_write::png(Image()).empty());
    // A path that cannot be opened is reported through the return value.
    EXPECT_FALSE(image_write::write_png("/nonexistent-dir/x.png", img));
}

TEST(Render, BackFacesCulledUnlessDoubleSidedAndAdditiveAdds) {
    ASSERT_NE(context(), nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    renderer.environment.sky = false;
    renderer.environment.background = Color::hex(0x000000);
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->projection = Projection::Orthographic;
    cam->size = 4;
    cam->transform = Transform::at({0, 0, 5});

    // Two quads whose fronts face away from the camera (-z): one culled, one double-sided.
    auto culled = Material::unlit();
    auto both = Material::unlit();
    // The other material keeps the default culling, so this setting is the only difference between
    // the two quads.
    both->cull = Cull::Disabled;
    const Color WHITE = Color::hex(0xffffff);
    for (int side = 0; side < 2; ++side) {
        art::Shapes q;
        float x0 = side == 0 ? -1.9f : 0.1f, x1 = x0 + 1.8f;
        // Here the corners run up the left edge first, clockwise as the camera sees them, which
        // turns the normal to -z. The glow quad further down lists its corners the other way round
        // and faces the camera.
        q.face({x0, 0.1f, 0}, {x0, 1.9f, 0}, {x1, 1.9f, 0}, {x1, 0.1f, 0}, WHITE);
        // This guards the premise: with normals towards the camera, neither quad would test
        // culling.
        ASSERT_LT(q._normals[0].z, 0.0f);
        auto mesh = q.finish();
        mesh->set_material(0, side == 0 ? culled : both);
        art::Shapes::mount(root, mesh, side == 0 ? "Culled" : "Both", 0);
    }
    // An additive quad (one face: a double-sided box would add twice) over a grey panel: the stored
    // values add up.
    auto grey = Material::unlit();
    art::Shapes panel;
    panel.box({0, -1, -1}, {3.8f, 1.8f, 0.1f}, Color{0.25f, 0.25f, 0.25f, 1});
    auto panel_mesh = panel.finish();
    panel_mesh->set_material(0, grey);
    art::Shapes::mount(root, panel_mesh, "Panel", 0);
    auto glow = Material::additive();
    art::Shapes add;
    // The quad covers columns 24 to 40 and rows 40 to 56 and lies in front of the panel, so pixel
    // (32, 48) gets both layers and pixel (8, 48) the panel alone.
    add.face({-0.5f, -1.5f, 0}, {0.5f, -1.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, Color{0.5f, 0.0f, 0.0f, 1});
    auto add_mesh = add.finish();
    add_mesh->set_material(0, glow);
    art::Shapes::mount(root, add_mesh, "Glow", 0);

    RenderTarget target(64, 64);
    renderer.render_to(target, root, *cam);
    Image img = target.read_pixels();
    EXPECT_LT(img.pixel(16, 16).r, 1.5f / 255);   // culled: background shows
    EXPECT_GT(img.pixel(48, 16).r, 254.0f / 255); // double-sided: drawn from behind
    Color sum = img.pixel(32, 48), beside = img.pixel(8, 48);
    EXPECT_NEAR(beside.r, 0.25f, 2.0f / 255);
    // 0.25 + 0.5 on the stored values. Adding in linear light would give about 0.55 instead, far
    // outside the tolerance.
    EXPECT_NEAR(sum.r, 0.75f, 2.0f / 255);
    EXPECT_NEAR(sum.g, 0.25f, 2.0f / 255);
}

TEST(Render, MultisampledTargetSmoothsEdgesAndKeepsTransparency) {
    ASSERT_NE(context(), nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    renderer.environment.sky = false;
    renderer.environment.background = Color{0, 0, 0, 0};  // a transparent picture, as the tools want
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->projection = Projection::Orthographic;
    cam->size = 2;
    cam->transform = Transform::at({0, 0, 5});
    auto flat = Material::unlit();
    art::Shapes t;
    // A colour alpha on an opaque material is carried but does not make it see-through.
    t.tri({-0.9f, -0.9f, 0}, {0.9f, -0.7f, 0}, {-0.6f, 0.9f, 0}, Color::hex(0xffffff, 0.3f));
    auto mesh = t.finish();
    mesh->set_material(0, flat);
    art::Shapes::mount(root, mesh, "Wedge", 0);

    // Draws the same wedge into a new target with the given sample count. The return value counts
    // pixels whose alpha is neither near 0 nor near 1, and the second parameter receives the
    // number of fully clear ones.
    auto partial_pixels = [&](int samples, int& transparent) {
        RenderTarget target(32, 32, samples);
        EXPECT_TRUE(target.ok());
        renderer.render_to(target, root, *cam);
        Image img = target.read_pixels();
        int partial = 0;
        transparent = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color c = img.pixel(x, y);
                // With one sample a pixel is either covered or not, so nothing counts here. With
                // four, an edge pixel can resolve to 0.25, 0.5 or 0.75. A wedge drawn with its own
                // 0.3 alpha would be counted too, even with one sample.
                if (c.a > 0.02f && c.a < 0.98f) ++partial;
                if (c.a == 0.0f) ++transparent;
            }
        return partial;
    };
    int transparent_1 = 0, transparent_4 = 0;
    EXPECT_EQ(partial_pixels(1, transparent_1), 0);
    EXPECT_GT(partial_pixels(4, transparent_4), 10);
    // The wedge covers about 400 of the 1024 pixels, so some 600 stay background and 200 leaves
    // ample room.
    EXPECT_GT(transparent_1, 200);  // the background stays see-through
    EXPECT_GT(transparent_4, 200);
    RenderTarget plain(32, 32);
    renderer.render_to(plain, root, *cam);
    EXPECT_FLOAT_EQ(plain.read_pixels().pixel(10, 20).a, 1.0f);  // inside the wedge
}

TEST(Render, EmissionAndMetallicOfTheLitMaterial) {
    ASSERT_NE(context(), nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    // A reference, so the settings below change the renderer's own environment.
    Environment& env = renderer.environment;
    env.sky = false;
    env.background = Color::hex(0x000000);
    env.sun_enabled = false;
    env.ambient_energy = 1.0f;  // white ambient light only: a dielectric shows its albedo
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->projection = Projection::Orthographic;
    cam->size = 1;  // 3 m by 1 m over 48 by 16 pixels
    cam->transform = Transform::at({0, 0, 5});
    const Color GREY = Color::hex(0x808080);
    // Adds a 0.9 m grey square centred on x with its own material. At 16 pixels a metre the
    // centres -1, 0 and 1 fall on columns 8, 24 and 40, the ones read below.
    auto plate = [&](float x, std::shared_ptr<Material> m) {
        art::Shapes s;
        s.face({x - 0.45f, -0.45f, 0}, {x + 0.45f, -0.45f, 0}, {x + 0.45f, 0.45f, 0}, {x - 0.45f, 0.45f, 0}, GREY);
        auto mesh = s.finish();
        mesh->set_material(0, std::move(m));
        art::Shapes::mount(root, mesh, "Plate", 0);
    };
    auto dielectric = Material::lit();
    auto metal = Material::lit();
    metal->metallic = 1.0f;
    auto glowing = Material::lit();
    // Being fully metallic removes the diffuse part, so the emission is all that is left to read
    // on this plate.
    glowing->metallic = 1.0f;
    glowing->emission = Color::hex(0x204060);
    plate(-1, dielectric);
    plate(0, metal);
    plate(1, glowing);
    RenderTarget target(48, 16);
    renderer.render_to(target, root, *cam);
    Image img = target.read_pixels();
    EXPECT_NEAR(img.pixel(8, 8).r, GREY.r, 2.0f / 255);
    EXPECT_LT(img.pixel(24, 8).r, 1.5f / 255);  // a metal has no diffuse part for the ambient light
    Color glow = img.pixel(40, 8);
    // The emission comes back as its stored hex value, neither added to nor tinted by the grey of
    // the vertices.
    EXPECT_NEAR(glow.r, 0x20 / 255.0f, 2.0f / 255);
    EXPECT_NEAR(glow.g, 0x40 / 255.0f, 2.0f / 255);
    EXPECT_NEAR(glow.b, 0x60 / 255.0f, 2.0f / 255);
}
