// The browser page of pictures, textures, scene assets and sprites: the page fetches the files
// into the module's file system before main (WebP decoded by the browser), the module decodes the
// PNG itself, loads the glTF scene (whose board samples the WebP), draws them with a run-time
// gradient sprite and reports what it read and the probed pixels for the page's test.

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "engine/gfx/camera.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/gradient.h"
#include "engine/gfx/image_decode.h"
#include "engine/core/loop.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/scene_asset.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/window.h"
#include "sim/clock.h"

using namespace engine;

namespace {

// With the camera's 4 m view this gives 32 pixels a metre, the scale the probe coordinates are
// written in: world (x, y) lands at pixel ((x + 2) * 32, (2 - y) * 32). Changing the size or the
// view moves every probe off its picture.
constexpr int SIZE = 128;

struct Probe {
    const char* name;
    int x, y;
    // The expected colour as shown on screen, each channel from 0 to 1. The vertex colour probe is
    // the sRGB encoding of the linear 0.2, 0.6, 0.05 stored in the scene: 0.2 becomes 0.4845.
    Color want;
};

// The view is 4 m square: top left the PNG, top right the WebP, bottom left the scene's triangle,
// bottom right its WebP board; a gradient sprite in the middle.
const Probe PROBES[] = {
    {"png red", 8, 8, Color::hex(0xff0000)},         {"png white", 56, 56, Color::hex(0xffffff)},
    {"png blue", 8, 56, Color::hex(0x0000ff)},       {"webp magenta", 72, 8, Color::hex(0xff00ff)},
    {"webp yellow", 120, 8, Color::hex(0xffff00)},   {"webp black", 120, 56, Color::hex(0x000000)},
    {"gltf vertex colour", 22, 106, {0.4845f, 0.7976f, 0.2462f, 1}},
    {"gltf board cyan", 76, 120, Color::hex(0x00ffff)}, {"gltf board yellow", 120, 76, Color::hex(0xffff00)},
    {"sprite core", 64, 64, Color::hex(0xffffff)},
};

struct Page {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<RenderTarget> target;
    Node root{"Root"};
    // Borrowed pointer to the node main adds under root. It is null until then and frame()
    // dereferences it untested, so it must be set before the loop runs.
    Camera* camera = nullptr;
    Loop loop{sim::TICK_RATE};
    // JSON members without the enclosing braces; main fills it once and frame() adds the braces
    // and the fresh probes.
    std::string report;
};

Page* page = nullptr;

// Builds a rectangle in the z = 0 plane with (x0, y0) as its lower left and (x1, y1) as its upper
// right corner.
std::shared_ptr<Mesh> quad(float x0, float y0, float x1, float y1, std::shared_ptr<Texture> t) {
    Surface s;
    // Corners run clockwise from the top left, and the uvs below follow the same order, so v = 0
    // is the upper edge and the image's first row shows on top.
    s.positions = {{x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
    s.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s.indices = {0, 1, 2, 0, 2, 3};
    // Unlit, so the probed colours come from the texture and not from any light.
    auto m = Material::unlit();
    m->albedo_texture = std::move(t);
    s.material = m;
    auto mesh = std::make_shared<Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

void frame() {
    Page& p = *page;
    p.renderer->render_to(*p.target, p.root, *p.camera);
    Image img = p.target->read_pixels();
    std::string probes = "[";
    for (const Probe& pr : PROBES) {
        Color c = img.pixel(pr.x, pr.y);
        // Rounds to the nearest byte: 0.4845 * 255 + 0.5 = 124.05 gives 124. The read and the
        // wanted colour both pass through it, and both are only reported; no comparison happens
        // here.
        auto b = [](float v) { return std::to_string(int(v * 255.0f + 0.5f)); };
        // A size above 1 means an entry already follows the opening bracket.
        if (probes.size() > 1) probes += ",";
        probes += "{\"name\":" + quoted(pr.name) + ",\"got\":[" + b(c.r) + "," + b(c.g) + "," + b(c.b) + "],\"want\":[" +
                  b(pr.want.r) + "," + b(pr.want.g) + "," + b(pr.want.b) + "]}";
    }
    probes += "]";
    std::string json = "{" + p.report + ",\"probes\":" + probes + "}";
    // UTF8ToString copies the text during the call, so json may die afterwards. The page must have
    // created window.assetState beforehand, as only its properties are set here.
    EM_ASM({ window.assetState.result = JSON.parse(UTF8ToString($0)); window.assetState.frames += 1; }, json.c_str());
}

}  // namespace

int main() {
    page = new Page();
    Page& p = *page;
    p.window = Window::open("Korveth", SIZE, SIZE);
    if (!p.window) {
        EM_ASM({ window.assetState.error = "no WebGL2 context"; });
        return 1;
    }
    p.renderer = std::make_unique<GlRenderer>();
    if (!p.renderer->ok()) {
        EM_ASM({ window.assetState.error = "shaders: " + UTF8ToString($0); }, p.renderer->error().c_str());
        return 1;
    }
    p.renderer->environment.sky = false;
    p.renderer->environment.background = Color{0, 0, 0, 1};
    p.target = std::make_unique<RenderTarget>(SIZE, SIZE);

    Image png = image_decode::file("/assets/pattern.png");
    Image webp = image_decode::file("/assets/pattern.webp");
    // An empty image is the expected outcome; it is reported as broken_empty and never drawn.
    Image broken = image_decode::file("/assets/broken.webp");
    auto scene = SceneAsset::load("/assets/scene.gltf");
    // The result is used without a null test, so a failed load must still give an object, with
    // ok() telling the outcome and instantiate() giving a tree to count.
    auto missing = SceneAsset::load("/assets/missing.gltf");
    auto missing_tree = missing->instantiate();
    auto tree = scene->instantiate();
    // Stays the JSON literal null unless the node "Tri" is found, is a mesh node and has a second
    // uv set. The generated scene stores (0.5, 0.25) there, which to_string writes as
    // [0.500000,0.250000].
    std::string uv2 = "null";
    if (auto* tri = dynamic_cast<MeshNode*>(tree->find("Tri")); tri && tri->mesh->surface_count() > 0 &&
                                                                !tri->mesh->surface(0).uvs2.empty())
        uv2 = "[" + std::to_string(tri->mesh->surface(0).uvs2[0].x) + "," + std::to_string(tri->mesh->surface(0).uvs2[0].y) + "]";
    // Has to be put together before the tree is moved into the root below, since it reads the
    // tree's children.
    p.report = "\"png\":[" + std::to_string(png.width) + "," + std::to_string(png.height) + "],\"webp\":[" +
               std::to_string(webp.width) + "," + std::to_string(webp.height) + "],\"broken_empty\":" +
               (broken.empty() ? "true" : "false") + ",\"scene_ok\":" + (scene->ok() ? "true" : "false") +
               ",\"scene_children\":" + std::to_string(tree->child_count()) + ",\"first_child\":" +
               quoted(tree->child_count() ? tree->child_at(0)->name : "") + ",\"uv2\":" + uv2 +
               ",\"missing_ok\":" + (missing->ok() ? "true" : "false") +
               ",\"missing_children\":" + std::to_string(missing_tree->child_count());

    p.camera = p.root.add<Camera>("Cam");
    p.camera->projection = Projection::Orthographic;
    p.camera->size = 4;
    p.camera->transform = Transform::at({0, 0, 5});
    auto png_texture = Texture::from_image(png), webp_texture = Texture::from_image(webp);
    // Two texels cover 64 pixels, so Nearest gives flat blocks of 32 x 32 pixels; blending would
    // mix neighbouring colours across them.
    png_texture->filter = webp_texture->filter = TextureFilter::Nearest;
    p.root.add<MeshNode>("Png", quad(-2, 0, 0, 2, png_texture));
    p.root.add<MeshNode>("Webp", quad(0, 0, 2, 2, webp_texture));
    p.root.add_child(std::move(tree));
    // An opaque core fading out over the outer half.
    Gradient glow{{{0, Color{1, 1, 1, 1}}, {0.5f, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}}};
    auto* sprite = p.root.add<Sprite>("Glow", Texture::from_image(radial_gradient_image(glow, 64)), Vec2{0.5f, 0.5f});
    // Nearer to the camera at z = 5 than the pictures at z = 0, so the sprite lies over the point
    // where the four quarters meet, which its probe at (64, 64) reads.
    sprite->transform = Transform::at({0, 0, 1});

    p.loop.set_frame_cap(30);
    // The lambda captures nothing; frame() finds its state through the page pointer.
    p.loop.on_frame([](double) { frame(); });
    return p.window->run(p.loop);
}
