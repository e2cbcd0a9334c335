// The browser page of the 3D stage: opens the page's canvas as a WebGL2 window, lets the stage
// draw a real room's decoded frame over the valley (its prop meshes fetched into the file system
// before main) off-screen on every animation frame, shows it on the canvas and checks the
// read-back pixels with the same probes as the native test.

#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/gl.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/core/loop.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/window.h"
#include "stage/stage_picture.h"
#include "sim/clock.h"

using namespace engine;

namespace {

struct Page {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<RenderTarget> view;
    std::unique_ptr<stage_picture::Picture> picture;
    Loop loop{sim::TICK_RATE};
    std::string failures = "[\"no frame yet\"]";
    int draw_calls = 0;
};

Page* page = nullptr;

std::string json_list(const std::vector<std::string>& lines) {
    std::string out = "[";
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? ",\"" : "\"") + lines[i] + "\"";
    return out + "]";
}

void frame() {
    Page& p = *page;
    const int w = stage_picture::WIDTH, h = stage_picture::HEIGHT;
    p.draw_calls = p.renderer->render_to(*p.view, *p.picture->stage, *p.picture->stage->camera).draw_calls;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p.view->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    p.failures = json_list(stage_picture::check(*p.picture, p.view->read_pixels()));
    EM_ASM({ window.sceneState.frames += 1; });
}

}  // namespace

extern "C" {
// The probes that did not hold on the last frame: a JSON list.
EMSCRIPTEN_KEEPALIVE const char* stage_page_failures() { return page ? page->failures.c_str() : "[\"no page\"]"; }
EMSCRIPTEN_KEEPALIVE int stage_page_draw_calls() { return page ? page->draw_calls : 0; }
}

int main() {
    page = new Page();
    Page& p = *page;
    p.window = Window::open("Korveth", stage_picture::WIDTH, stage_picture::HEIGHT);
    if (!p.window) {
        EM_ASM({ window.sceneState.error = "no WebGL2 context"; });
        return 1;
    }
    p.renderer = std::make_unique<GlRenderer>();
    if (!p.renderer->ok()) {
        EM_ASM({ window.sceneState.error = "shaders: " + UTF8ToString($0); }, p.renderer->error().c_str());
        return 1;
    }
    p.picture = stage_picture::build(*p.renderer, "/assets");
    p.view = std::make_unique<RenderTarget>(stage_picture::WIDTH, stage_picture::HEIGHT);
    p.loop.set_frame_cap(30);
    p.loop.on_frame([](double) { frame(); });
    return p.window->run(p.loop);
}
