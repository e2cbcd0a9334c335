// A browser page of the gunfire mixer and the client's own sounds on one Web Audio sink: a small
// fire fight (a car beside the listener firing every few frames, a laser turret humming) followed
// frame by frame with the game's generated clips, the engine loop of a car at 12 m/s and a star
// now and then. The test (audio_page_test.mjs) checks in headless chromium that nothing
// is mixed before the page's first gesture and that the mixer sounds after it.

#include <emscripten.h>

#include <memory>

#include "audio/own_sounds.h"
#include "audio/volley.h"
#include "engine/audio/audio_web_sink.h"
#include "engine/gfx/camera.h"

namespace {

struct Page {
    engine::Mixer mixer{48000};
    engine::AudioWebSink sink;
    audio::ClipBank bank{"/audio"};
    audio::Volley volley{mixer, bank};
    audio::ClipBank sfx{"/sfx"};
    audio::OwnSounds own{mixer, sfx};
    engine::Camera camera;
    net::wire::FrameState state;
    int frames = 0;
};

Page* page = nullptr;

void frame() {
    Page& p = *page;
    ++p.frames;
    p.state.tick = p.frames;
    if (p.frames % 4 == 0) p.state.cars[1].fired = (p.state.cars[1].fired + 1) & 255;
    p.volley.sync(p.state, 1.0 / 60.0, false, true, &p.camera);
    p.own.follow(12.0, false, false, true, 1.0 / 60.0);
    if (p.frames % 45 == 0) p.own.play("star");
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE int ap_open() { return page && page->sink.is_open() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int ap_shots() { return page ? page->volley.shots_played : 0; }
// Seconds the hum has played: it stands still while the context waits for a gesture.
EMSCRIPTEN_KEEPALIVE double ap_hum_position() { return page ? page->volley.hum().position() : -1.0; }
EMSCRIPTEN_KEEPALIVE double ap_engine_position() { return page ? page->own.engine_loop().position() : -1.0; }
EMSCRIPTEN_KEEPALIVE int ap_missing() { return page ? int(page->bank.failed().size() + page->sfx.failed().size()) : -1; }
}

int main() {
    page = new Page();  // lives as long as the page
    page->state.id = 0;
    page->state.cars.resize(4);
    for (int i = 0; i < 4; ++i) {
        auto& c = page->state.cars[size_t(i)];
        c.slot = i;
        c.kind = 4;
        c.pos = {6.0 * i, -8.0};
    }
    page->state.cars[2].beam_end = sim::Vec3{};
    page->sink.open(page->mixer);
    emscripten_set_main_loop(frame, 0, false);
    EM_ASM({ window.audioReady = true; });
    return 0;
}
