// The browser page of the valley: the page fetches the generated prop meshes into the module's
// file system before main; the module loads every prop kind and variant, draws the valley (full
// road, then compact) with WebGL2 and reports the probes that failed for the page's test.

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "engine/gfx/gl_renderer.h"
#include "engine/core/loop.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/window.h"
#include "town/props.h"
#include "stage/valley_scene.h"
#include "sim/clock.h"

using namespace engine;

namespace {

struct Page {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<RenderTarget> target;
    std::unique_ptr<valley_scene::Scene> scene;
    Loop loop{sim::TICK_RATE};
    int props_loaded = 0;
    // Counts every variant tried, so the page's test can tell a full load by props_loaded being
    // equal to it.
    int props_asked = 0;
};

Page* page = nullptr;

// Escapes quotes and backslashes, so a"b becomes "a\"b". Control characters pass through unchanged
// and JSON.parse refuses them, so messages must stay on one line.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

void frame() {
    Page& p = *page;
    std::string failures = "[";
    // Both layouts are drawn into the same target, so each must be read back and checked before
    // the next draw overwrites it. The valley is left compact after a frame, and the next frame
    // sets it back to full first.
    for (bool compact : {false, true}) {
        p.scene->valley->compact(compact);
        p.renderer->render_to(*p.target, p.scene->root, *p.scene->camera);
        // The layout's name goes to the check along with the pixels, and the failures of both
        // passes collect in one list; it stays [] when all probes hold.
        for (const std::string& f : valley_scene::check(*p.scene, p.target->read_pixels(), compact ? "compact" : "full"))
            failures += (failures.size() > 1 ? "," : "") + quoted(f);
    }
    failures += "]";
    const std::string json = "{\"props_loaded\":" + std::to_string(p.props_loaded) +
                             ",\"props_asked\":" + std::to_string(p.props_asked) + ",\"failures\":" + failures +
                             ",\"renderer_error\":" + quoted(p.renderer->error()) + "}";
    EM_ASM({ window.valleyState.result = JSON.parse(UTF8ToString($0)); window.valleyState.frames += 1; }, json.c_str());
}

}  // namespace

int main() {
    page = new Page();
    Page& p = *page;
    p.window = Window::open("Korveth", valley_scene::WIDTH, valley_scene::HEIGHT);
    if (!p.window) {
        EM_ASM({ window.valleyState.error = "no WebGL2 context"; });
        return 1;
    }
    p.renderer = std::make_unique<GlRenderer>();
    if (!p.renderer->ok()) {
        EM_ASM({ window.valleyState.error = "shaders: " + UTF8ToString($0); }, p.renderer->error().c_str());
        return 1;
    }
    p.target = std::make_unique<RenderTarget>(valley_scene::WIDTH, valley_scene::HEIGHT);

    // Used only for counting: each node made below is dropped at the end of its turn, and the
    // drawn scene is built separately from the same folder.
    scenery::Props every("/assets");
    for (const auto& [kind, count] : scenery::Props::VARIANTS)
        for (int v = 0; v < count; ++v) {
            ++p.props_asked;
            auto node = every.make(kind, v);
            // Adds 1 or 0. The order of the tests matters: a null mesh or one without surfaces
            // stops before surface(0) is reached. A mesh with two surfaces, or with one that has
            // no triangles, counts as not loaded.
            p.props_loaded += node->mesh && node->mesh->surface_count() == 1 && node->mesh->surface(0).triangle_count() > 0;
        }
    p.scene = valley_scene::build("/assets");

    p.loop.set_frame_cap(30);
    p.loop.on_frame([](double) { frame(); });
    return p.window->run(p.loop);
}
