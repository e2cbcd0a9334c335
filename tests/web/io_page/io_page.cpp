// A browser page for the platform layer's page-side pieces: the Web Audio sink (silent until the
// page's first gesture), the page's input listeners, and the GL canvas with the font in WebGL2.
// The test (io_page_test.mjs) drives it in headless chromium and reads the results through the
// exported functions.

#include <emscripten.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/audio_web_sink.h"
#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_tile.h"
#include "engine/canvas/font.h"
#include "engine/gfx/gl_context.h"
#include "engine/input/input_page.h"
#include "engine/audio/mixer.h"

namespace {

// Everything the exported functions read is kept here, because the page goes on calling them after
// main has returned.
struct Page {
    engine::Mixer mixer{48000};
    engine::AudioWebSink sink;
    engine::InputPage input;
    std::unique_ptr<engine::GlContext> gl;
    std::unique_ptr<engine::CanvasGl> canvas;
    engine::CanvasTile tile;
    engine::Image picture;
    engine::Voice* voice = nullptr;
    // Owns the text whose pointer io_events hands out; the next call rewrites it.
    std::string events;
    // Empty while nothing has gone wrong. It holds one message, the latest one recorded.
    std::string failure;
};

// Null until main has run. io_events and io_pixel dereference it without a check, so they may only
// be called after that; window.ioReady marks the moment.
Page* page = nullptr;

const char* type_name(engine::InputEvent::Type t) {
    using T = engine::InputEvent::Type;
    switch (t) {
        case T::TouchPress: return "touch_press";
        case T::TouchDrag: return "touch_drag";
        case T::TouchRelease: return "touch_release";
        case T::TouchCancel: return "touch_cancel";
        case T::MouseButton: return "mouse_button";
        case T::MouseMotion: return "mouse_motion";
        case T::MouseWheel: return "mouse_wheel";
        case T::Key: return "key";
        case T::FocusLost: return "focus_lost";
        case T::FocusGained: return "focus_gained";
        case T::PointerLeave: return "pointer_leave";
        case T::CaptureLost: return "capture_lost";
        // Catches the enum values without a case above, so the record is still printed and not
        // dropped.
        default: return "none";
    }
}

// Draws a small panel into an off-screen tile, keeps its pixels in page->picture, then shows the
// tile on the page. Each early return leaves a reason in page->failure and the picture unset.
void paint() {
    // The context comes first because the canvas and the tile below work through WebGL.
    page->gl = engine::GlContext::create_offscreen();
    if (!page->gl) {
        page->failure = "no WebGL2 context";
        return;
    }
    auto font = engine::Font::load_ui("/assets");
    if (!font) {
        page->failure = "the font is not in the page's files";
        return;
    }
    // The arrow stands in for the fallback font: load_ui can succeed without it, and then this
    // glyph is what is missing.
    if (!font->has_glyph(U'→')) {
        page->failure = "the fallback font is not in the page's files";
        return;
    }
    page->canvas = std::make_unique<engine::CanvasGl>();
    page->canvas->set_font(font);
    // The order matters: the tile needs its size before the canvas can begin drawing into it.
    if (!page->tile.resize(320, 120) || !page->canvas->begin(page->tile)) {
        page->failure = "no off-screen tile";
        return;
    }
    engine::CanvasGl& c = *page->canvas;
    engine::BoxStyle panel;
    panel.fill = engine::rgba_hex(0x234963f5);
    panel.corner = 15;
    panel.border = engine::Color::hex(0x6d95ab);
    panel.border_width = 2;
    // Leaves four pixels clear on every side of the 320 by 120 tile: 4 + 312 + 4 = 320 and 4 + 112
    // + 4 = 120.
    c.box({4, 4, 312, 112}, panel);
    c.circle({40, 40}, 20, engine::Color::hex(0xffce39));
    // Cyrillic letters, a middle dot and guillemets take the text beyond ASCII.
    c.text("Выйти · «ёж»", {80, 80}, 30, engine::Color::hex(0xfffefa), 3, engine::Color::hex(0x12141d));
    c.end();
    // Read only after end() has closed the drawing. The copy stays in memory, so io_pixel needs no
    // further WebGL call.
    page->picture = page->tile.read_pixels(true);
    // And on the page, for the screenshot.
    if (c.begin(320, 120)) {
        c.image(page->tile.image(), {0, 0, 320, 120});
        c.end();
    }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int io_audio_open() { return page && page->sink.is_open() ? 1 : 0; }
// The value -1 stands for a missing page or voice.
EMSCRIPTEN_KEEPALIVE double io_voice_position() { return page && page->voice ? page->voice->position() : -1.0; }

// Every record taken since the last call, one JSON object a line.
EMSCRIPTEN_KEEPALIVE const char* io_events() {
    // Drops the previous batch, which also ends the life of the pointer returned for it.
    page->events.clear();
    for (const engine::InputEvent& e : page->input.take()) {
        // Coordinates are rounded to whole numbers, halves away from zero, so 12.5 prints as 13.
        // The character goes out as its code point, 1092 for ф, and so needs no escaping.
        page->events += "{\"type\":\"" + std::string(type_name(e.type)) + "\",\"finger\":" + std::to_string(e.finger) +
                        ",\"x\":" + std::to_string(int(std::lround(e.position.x))) +
                        ",\"y\":" + std::to_string(int(std::lround(e.position.y))) +
                        ",\"button\":" + std::to_string(e.button) + ",\"pressed\":" + (e.pressed ? "true" : "false") +
                        ",\"emulated\":" + (e.emulated ? "true" : "false") + ",\"code\":\"" +
                        std::string(engine::key_name(e.code)) + "\",\"key\":\"" + std::string(engine::key_name(e.key)) +
                        "\",\"char\":" + std::to_string(uint32_t(e.character)) +
                        ",\"wheel\":" + std::to_string(e.wheel.y) + "}\n";
    }
    return page->events.c_str();
}

// The painted tile's pixel as 0xRRGGBBAA (straight alpha), rows from the top.
EMSCRIPTEN_KEEPALIVE unsigned io_pixel(int x, int y) {
    const engine::Image& img = page->picture;
    // Covers a picture that was never painted as well as coordinates outside it. The 0 returned
    // here equals a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    // Each byte is widened to unsigned before the shift, since a byte of 128 or more shifted by 24
    // does not fit a signed int.
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
}

EMSCRIPTEN_KEEPALIVE const char* io_failure() { return page ? page->failure.c_str() : "no page"; }
}

int main() {
    page = new Page();  // lives as long as the page
    engine::Clip c;
    // Twenty seconds at the mixer's rate of 48000, which is 960,000 samples.
    c.samples.resize(48000 * 20);
    // A step of 0.06 radians a sample gives about 458 Hz at 48000 samples a second, at a twentieth
    // of full level.
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = 0.05f * float(std::sin(0.06 * double(i)));
    page->voice = &page->mixer.add_voice();
    page->voice->set_clip(std::make_shared<const engine::Clip>(std::move(c)));
    page->voice->play();
    // A refused sink is only noted, so the input and the painting below still run.
    if (!page->sink.open(page->mixer)) page->failure = "no Web Audio";
    page->input.attach("#canvas");
    paint();
    // Set last: a script that waits for this flag finds the voice, the listeners and the painting
    // already dealt with.
    EM_ASM({ window.ioReady = true; });
    return 0;
}
