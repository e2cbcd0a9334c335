/*
 * Builds one small scene together with a list of pixels and the colours expected there, then
 * compares rendered images with that list or writes it out as JSON. build() sets the environment
 * and both cameras before anything else, because the probes are projected through those cameras
 * and their colours are computed from that environment. Changing a camera, light or shape after
 * build() therefore leaves the stored probes out of date. check() and probes_json() only read the
 * scene, so both can work from the same one.
 */
#include "render_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mesh/shapes.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh_node.h"

namespace scene_check {

using namespace engine;

namespace {

// Alpha is dropped, and k scales the linear value: an energy of 0.25 means a quarter of the light,
// not a quarter of the stored sRGB number.
Vec3 lin(Color c, float k = 1.0f) { return Vec3{srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)} * k; }

Color to_srgb(Vec3 c) { return {linear_to_srgb(c.x), linear_to_srgb(c.y), linear_to_srgb(c.z), 1.0f}; }

// t = 0 gives a and t = 1 gives b; t is not clamped, so the fog amount has to lie in that range
// already.
Vec3 mixv(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// The standard material's lighting, as the fragment shader computes it, for a point p with normal n.
Color lit(const Environment& env, Vec3 camera, Color albedo, Vec3 n, Vec3 p, float roughness) {
    Vec3 base = lin(albedo);
    Vec3 v = (camera - p).normalized();
    // The two floors keep the exponent usable. Roughness 0.54 gives a = 0.2916 and a shininess of
    // about 21.5; roughness 0 would divide by zero without the 0.01, and roughness 1 would give an
    // exponent of 0 without the lower limit of 1.
    float a = std::max(roughness * roughness, 0.01f);
    float shininess = std::max(2.0f / (a * a) - 2.0f, 1.0f);
    Vec3 c = lin(env.ambient_color, env.ambient_energy).mul(base);
    Vec3 l = env.sun_direction.normalized();
    float ndl = std::max(n.dot(l), 0.0f);
    Vec3 h = (l + v).normalized();
    float specular = std::pow(std::max(n.dot(h), 0.0f), shininess) * (shininess + 8.0f) / 8.0f;
    // The highlight sits inside the ndl factor, so a face turned away from the sun gets neither
    // diffuse nor specular light and keeps only the ambient term. Fog is mixed in afterwards,
    // still in linear space.
    c += lin(env.sun_color, env.sun_energy).mul(base + Vec3{0.04f, 0.04f, 0.04f} * specular) * ndl;
    float fog = env.fog_amount((p - camera).length());
    return to_srgb(mixv(c, lin(env.fog_color), fog));
}

Color unlit(const Environment& env, Vec3 camera, Color col, Vec3 p) {
    float fog = env.fog_amount((p - camera).length());
    return to_srgb(mixv(lin(col), lin(env.fog_color), fog));
}

// Used both to colour the shapes and to work out the expected pixels, so a colour changed here
// stays consistent on both sides.
constexpr Color BOX = Color::hex(0xd04030);
constexpr Color MIRRORED = Color::hex(0xd0a030);
constexpr Color GROUND = Color::hex(0x5d7a45);
constexpr Color PANEL = Color::hex(0x303030);
constexpr Color GLASS = Color::hex(0x2060ff, 0.5f);
constexpr Color FOG_BOX = Color::hex(0xffffff);
constexpr Color ROW[4] = {Color::hex(0xff2020), Color::hex(0x20ff20), Color::hex(0x2020ff), Color::hex(0xffff20)};

// size is the full extent, so a face centre lies at centre plus or minus half of it.
struct Placed {
    Vec3 centre;
    Vec3 size;
};

}  // namespace

// The root node owns the tree, while the two camera pointers in the Scene are plain references
// into it. They survive moving the Scene but not resetting its root.
Scene build() {
    Scene s;
    s.root = std::make_unique<Node>("Root");
    Node& root = *s.root;
    Environment& env = s.environment;
    env.sky = true;
    env.sun_direction = Vec3{-0.55f, 0.62f, 0.56f}.normalized();
    env.sun_color = Color::hex(0xffffff);
    env.sun_energy = 1.0f;
    env.sun_disc = 1.0f;  // no disc, so the sky probes stay smooth
    env.ambient_color = Color::hex(0xffffff);
    env.ambient_energy = 0.25f;
    env.fog_enabled = true;
    env.fog_color = Color::hex(0xc8d0d8);
    env.fog_density = 0.02f;

    auto* cam = root.add<Camera>("Perspective");
    cam->transform = Transform::looking_at({0, 2.2f, 9}, {0, 1, 0});
    cam->fov = 55;
    cam->near = 0.1f;
    cam->far = 200;
    s.perspective = cam;
    auto* top = root.add<Camera>("Orthographic");
    top->projection = Projection::Orthographic;
    // The view points straight down, so the up vector has to be horizontal; here -z is the top of
    // the image.
    top->transform = Transform::looking_at({0, 20, 1.5f}, {0, 0, 1.5f}, {0, 0, -1});
    top->size = 12;
    top->near = 0.5f;
    top->far = 60;
    s.orthographic = top;

    // Lit shapes from the kit (shared material, roughness 0.54).
    art::Shapes ground;
    ground.box({0, -0.1f, -20}, {60, 0.2f, 80}, GROUND);
    art::Shapes::mount(root, ground.finish(), "Ground", 0);

    const Placed box{{-2.2f, 1.0f, 0.5f}, {1.6f, 2.0f, 1.6f}};
    art::Shapes lit_box;
    lit_box.box(box.centre, box.size, BOX);
    art::Shapes::mount(root, lit_box.finish(), "Box");

    // Built at the origin and placed through a mirroring node: the winding must flip.
    const Placed mirrored{{2.4f, 0.8f, 0.5f}, {1.4f, 1.6f, 1.4f}};
    art::Shapes m;
    m.box({0, 0, 0}, mirrored.size, MIRRORED);
    auto* mirror = art::Shapes::mount(root, m.finish(), "Mirrored");
    // The box is symmetric about its own origin, so the mirroring leaves its outline and outward
    // normals as they were and reverses only the triangle order. That is why the probes below can
    // use ordinary world normals.
    mirror->transform = {Basis::from_scale({-1, 1, 1}), mirrored.centre};

    // An unlit panel with a blended quad in front of it.
    auto panel_mat = Material::unlit();
    art::Shapes panel;
    panel.box({0, 1.4f, -3}, {2.6f, 1.8f, 0.1f}, PANEL);
    auto panel_mesh = panel.finish();
    panel_mesh->set_material(0, panel_mat);
    art::Shapes::mount(root, panel_mesh, "Panel");

    auto glass_mat = Material::unlit();
    glass_mat->blend = Blend::Alpha;
    art::Shapes glass;
    glass.box({0, 1.4f, -2}, {1.2f, 1.0f, 0.04f}, GLASS);
    auto glass_mesh = glass.finish();
    glass_mesh->set_material(0, glass_mat);
    art::Shapes::mount(root, glass_mesh, "Glass");

    // An instanced row of unlit boxes: one mesh, eight transforms and colours.
    auto row_mat = Material::unlit();
    art::Shapes cube;
    // White, so the expected colour of each instance is simply its ROW entry.
    cube.box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Color::hex(0xffffff));
    auto cube_mesh = cube.finish();
    cube_mesh->set_material(0, row_mat);
    auto row = std::make_shared<MultiMesh>();
    row->mesh = cube_mesh;
    row->set_instance_count(10);
    for (int i = 0; i < 10; ++i) {
        row->set_transform(i, Transform::at({-2.8f + 0.8f * float(i), 0.25f, 3.4f}));
        row->set_color(i, ROW[i % 4]);
    }
    row->set_visible_count(8);  // the last two are never drawn
    root.add<MultiMeshNode>("Row", row);

    // Unlit white boxes ever farther away: fog takes them toward its colour.
    auto fog_mat = Material::unlit();
    // They float apart so that none hides another.
    const Placed far_boxes[4] = {{{4, 6, -8}, {2, 2, 2}},
                                 {{-6, 9, -26}, {4, 4, 4}},
                                 {{22, 12, -50}, {6, 6, 6}},
                                 {{-40, 16, -95}, {10, 10, 10}}};
    for (int i = 0; i < 4; ++i) {
        art::Shapes b;
        b.box(far_boxes[i].centre, far_boxes[i].size, FOG_BOX);
        auto mesh = b.finish();
        mesh->set_material(0, fog_mat);
        art::Shapes::mount(root, mesh, "Far" + std::to_string(i), 0);
    }

    // Probes. A probe sits on a face centre, projected through the camera that sees it.
    Vec2 viewport{float(WIDTH), float(HEIGHT)};
    Vec3 eye = cam->global_position();
    // Projects p at full output size, even for the view rendered at a reduced scale, and cuts the
    // result down to whole pixels. The caller picks a point that its camera really sees, since
    // nothing here tests for occlusion.
    auto add = [&](const std::string& name, int view, Vec3 p, Color want, float tolerance = 5.0f / 255.0f) {
        const Camera* c = view == 0 ? cam : top;
        Vec2 px = c->unproject_to_screen(p, viewport);
        s.probes.push_back({name, view, int(px.x), int(px.y), want, tolerance});
    };

    // Sky at the top middle: the direction through that pixel's centre.
    Vec3 up_dir = cam->ray_direction({WIDTH / 2.0f + 0.5f, 2.5f}, viewport);
    s.probes.push_back({"sky top", 0, WIDTH / 2, 2, env.sky_color(up_dir), 4.0f / 255.0f});
    Vec3 corner_dir = cam->ray_direction({8.5f, 8.5f}, viewport);
    s.probes.push_back({"sky corner", 0, 8, 8, env.sky_color(corner_dir), 4.0f / 255.0f});

    Vec3 front = box.centre + Vec3{0, 0, box.size.z / 2};
    Vec3 side = box.centre + Vec3{box.size.x / 2, 0, 0};
    add("box lit face", 0, front, lit(env, eye, BOX, {0, 0, 1}, front, 0.54f));
    // The probe is moved 0.2 towards the camera while the colour is computed at the face centre.
    // This face points away from the sun, so only the fog distance differs between the two points.
    add("box shaded face", 0, side + Vec3{0, 0, 0.2f}, lit(env, eye, BOX, {1, 0, 0}, side, 0.54f));
    Vec3 mfront = mirrored.centre + Vec3{0, 0, mirrored.size.z / 2};
    Vec3 mside = mirrored.centre - Vec3{mirrored.size.x / 2, 0, 0};
    add("mirrored front face", 0, mfront, lit(env, eye, MIRRORED, {0, 0, 1}, mfront, 0.54f));
    add("mirrored side face", 0, mside + Vec3{0, 0, 0.2f}, lit(env, eye, MIRRORED, {-1, 0, 0}, mside, 0.54f));

    // The blend runs on the stored (sRGB) values: out = src * a + dst * (1 - a).
    Vec3 gp{0, 1.4f, -1.98f};
    Color src = unlit(env, eye, GLASS, gp);
    Color dst = unlit(env, eye, PANEL, {0, 1.4f, -2.95f});
    // Both inputs are already fogged and sRGB encoded, so they are averaged as they are, without
    // going back to linear. The 0.5 is the alpha of GLASS and has to change with it.
    Color blended{src.r * 0.5f + dst.r * 0.5f, src.g * 0.5f + dst.g * 0.5f, src.b * 0.5f + dst.b * 0.5f, 1};
    add("glass over panel", 0, gp, blended, 6.0f / 255.0f);
    // The glass reaches only 0.6 to either side and the panel 1.3, so x = -1 shows bare panel. The
    // colour computed for the panel's middle is reused, as the fog distance is nearly the same.
    add("panel beside glass", 0, {-1.0f, 1.4f, -2.95f}, dst);

    for (int i = 0; i < 8; ++i) {
        // The front face of instance i: the transform used for the row, moved forward by half the
        // cube's 0.5 depth.
        Vec3 c{-2.8f + 0.8f * float(i), 0.25f, 3.4f + 0.25f};
        add("row " + std::to_string(i), 0, c, unlit(env, eye, ROW[i % 4], c));
    }
    for (int i = 0; i < 4; ++i) {
        // Centre of the face towards the camera. The distances run from about 17 to about 108,
        // inside the camera's far plane of 200.
        Vec3 c = far_boxes[i].centre + Vec3{0, 0, far_boxes[i].size.z / 2};
        add("fog " + std::to_string(i), 0, c, unlit(env, eye, FOG_BOX, c), 4.0f / 255.0f);
    }

    // From above (orthographic, drawn at half resolution and upscaled): the row's tops, the box's top.
    Vec3 top_eye = top->global_position();
    for (int i = 0; i < 10; i += 3) {
        // Tests instances 0, 3, 6 and 9. Instance 9 lies at x = 4.4, where the ground is expected;
        // its probe may be projected from y = 0.5 because height does not shift a pixel in a view
        // straight down.
        Vec3 c{-2.8f + 0.8f * float(i), 0.5f, 3.4f};
        // Instances 8 and 9 are past the visible count: the ground shows there.
        Color want = i < 8 ? unlit(env, top_eye, ROW[i % 4], c)
                           : lit(env, top_eye, GROUND, {0, 1, 0}, {c.x, 0, c.z}, 0.54f);
        add("top row " + std::to_string(i), 1, c, want);
    }
    Vec3 box_top = box.centre + Vec3{0, box.size.y / 2, 0};
    add("top of box", 1, box_top, lit(env, top_eye, BOX, {0, 1, 0}, box_top, 0.54f));
    return s;
}

std::vector<std::string> check(const Scene& scene, const Image& perspective, const Image& orthographic) {
    std::vector<std::string> failures;
    for (const Probe& p : scene.probes) {
        const Image& img = p.view == 0 ? perspective : orthographic;
        Color got = img.pixel(p.x, p.y);
        // The worst of the three channels decides and alpha is ignored. An error exactly equal to
        // the tolerance still passes.
        float err = std::max({std::fabs(got.r - p.expected.r), std::fabs(got.g - p.expected.g),
                              std::fabs(got.b - p.expected.b)});
        if (err > p.tolerance) {
            char line[200];
            std::snprintf(line, sizeof line, "%s at (%d, %d): got (%d, %d, %d) want (%d, %d, %d)", p.name.c_str(), p.x,
                          p.y, int(std::lround(got.r * 255)), int(std::lround(got.g * 255)),
                          int(std::lround(got.b * 255)), int(std::lround(p.expected.r * 255)),
                          int(std::lround(p.expected.g * 255)), int(std::lround(p.expected.b * 255)));
            failures.push_back(line);
        }
    }
    return failures;
}

// Names are copied in without escaping, so they must not contain quotes or backslashes. Colours
// and tolerances are rounded to 0-255 steps, so 5/255 comes out as 5, and a scene without probes
// gives "[]".
std::string probes_json(const Scene& scene) {
    std::string out = "[";
    for (size_t i = 0; i < scene.probes.size(); ++i) {
        const Probe& p = scene.probes[i];
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s{\"name\":\"%s\",\"view\":%d,\"x\":%d,\"y\":%d,\"r\":%d,\"g\":%d,\"b\":%d,\"tolerance\":%d}",
                      i ? "," : "", p.name.c_str(), p.view, p.x, p.y, int(std::lround(p.expected.r * 255)),
                      int(std::lround(p.expected.g * 255)), int(std::lround(p.expected.b * 255)),
                      int(std::lround(p.tolerance * 255)));
        out += line;
    }
    return out + "]";
}

}  // namespace scene_check
