// The browser page of the 3D check scene: opens the page's canvas as a WebGL2 window, draws the
// scene's two views off-screen on every animation frame, shows them side by side on the canvas and
// reads the canvas back, so the page's test can compare the shown pixels with the expected ones.

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "engine/gfx/gl.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/core/loop.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/window.h"
#include "mesh/render_scene.h"
#include "mesh/render_stage_checks.h"
#include "sim/clock.h"

using namespace engine;

namespace {

struct Page {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<RenderTarget> views[2];
    scene_check::Scene scene;
    Loop loop{sim::TICK_RATE};
    Image shown;     // the canvas as read back after the last frame
    Image read[2];   // the off-screen views as read back
    std::string probes;
    std::string failures;
    std::string renderer_name;
    std::string stage_failures;
};

Page* page = nullptr;

void frame() {
    Page& p = *page;
    const int w = scene_check::WIDTH, h = scene_check::HEIGHT;
    p.renderer->set_render_scale(1.0f);
    p.renderer->render_to(*p.views[0], *p.scene.root, *p.scene.perspective);
    p.renderer->set_render_scale(scene_check::ORTHO_RENDER_SCALE);
    p.renderer->render_to(*p.views[1], *p.scene.root, *p.scene.orthographic);
    for (int v = 0; v < 2; ++v) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, p.views[v]->framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, v * w, 0, (v + 1) * w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        p.read[v] = p.views[v]->read_pixels();
    }
    p.shown = stage_check::read_output(nullptr, 2 * w, h);

    std::vector<std::string> failed = scene_check::check(p.scene, p.read[0], p.read[1]);
    p.failures = "[";
    for (size_t i = 0; i < failed.size(); ++i) p.failures += (i ? ",\"" : "\"") + failed[i] + "\"";
    p.failures += "]";
    EM_ASM({ window.sceneState.frames += 1; });
}

}  // namespace

extern "C" {

// The canvas pixel of a view's (x, y) as 0xRRGGBBAA.
EMSCRIPTEN_KEEPALIVE unsigned scene_pixel(int view, int x, int y) {
    if (!page || view < 0 || view > 1 || x < 0 || x >= scene_check::WIDTH) return 0;
    Color c = page->shown.pixel(view * scene_check::WIDTH + x, y);
    auto b = [](float v) { return unsigned(v * 255.0f + 0.5f); };
    return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a);
}

EMSCRIPTEN_KEEPALIVE const char* scene_probes() { return page ? page->probes.c_str() : "[]"; }

// The native check's verdict on the off-screen read-back: a JSON list of mismatches.
EMSCRIPTEN_KEEPALIVE const char* scene_failures() { return page ? page->failures.c_str() : "[\"no page\"]"; }

EMSCRIPTEN_KEEPALIVE const char* scene_renderer() { return page ? page->renderer_name.c_str() : ""; }

// The small stages drawn straight into the canvas before the first frame: a JSON list of failures.
EMSCRIPTEN_KEEPALIVE const char* stage_failures() { return page ? page->stage_failures.c_str() : "[\"no page\"]"; }
}

int main() {
    page = new Page();
    Page& p = *page;
    p.window = Window::open("Korveth", 2 * scene_check::WIDTH, scene_check::HEIGHT);
    if (!p.window) {
        EM_ASM({ window.sceneState.error = "no WebGL2 context"; });
        return 1;
    }
    p.renderer = std::make_unique<GlRenderer>();
    if (!p.renderer->ok()) {
        EM_ASM({ window.sceneState.error = "shaders: " + UTF8ToString($0); }, p.renderer->error().c_str());
        return 1;
    }
    const GLubyte* name = glGetString(GL_RENDERER);
    p.renderer_name = name ? reinterpret_cast<const char*>(name) : "";
    std::vector<std::string> failed = stage_check::run(*p.renderer, nullptr, 2 * scene_check::WIDTH, scene_check::HEIGHT);
    p.stage_failures = "[";
    for (size_t i = 0; i < failed.size(); ++i) p.stage_failures += (i ? ",\"" : "\"") + failed[i] + "\"";
    p.stage_failures += "]";
    p.scene = scene_check::build();
    p.renderer->environment = p.scene.environment;
    for (auto& v : p.views) v = std::make_unique<RenderTarget>(scene_check::WIDTH, scene_check::HEIGHT);
    p.probes = scene_check::probes_json(p.scene);
    p.loop.set_frame_cap(30);
    p.loop.on_frame([](double) { frame(); });
    return p.window->run(p.loop);
}
