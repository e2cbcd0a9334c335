// The desktop client: an SDL2 window with a GL ES 3.0 context, the engine's loop and input, the
// SDL audio device and Beast WebSockets polled on the main loop. Without a display the client
// still runs, drawing with the null renderer (it then has no sound).
#ifndef __EMSCRIPTEN__

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "client.h"
#include "client_ports.h"
#include "client_hud.h"
#include "client_volley.h"
#include "engine/audio/audio_sdl_sink.h"
#include "engine/canvas/canvas_gl.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image.h"
#include "engine/gfx/image_write.h"
#include "engine/input/input_sdl.h"
#include "engine/core/loop.h"
#include "engine/audio/mixer.h"
#include "engine/gfx/window.h"
#include "net/io/socket.h"
#include "engine/canvas/font.h"
#include "ui/hud.h"
#include "stage/view.h"
#include "sim/clock.h"

#ifndef KORVETH_ASSETS
#define KORVETH_ASSETS "assets"
#endif

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;

// The window's back buffer as PNG (rows read bottom-up by GL, written top-down).
int save_back_buffer(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return 2;
    engine::Image image(width, height);
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.begin() + std::ptrdiff_t(size_t(height - 1 - y) * stride), stride,
                    image.rgba.begin() + std::ptrdiff_t(size_t(y) * stride));
    return engine::image_write::write_png(path, image) ? 0 : 1;
}

// Whether a desktop session is there to open a window on; without one the video drivers are not
// even loaded (they leave memory behind that nothing can name).
bool display_present() {
#if defined(__linux__)
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
#else
    return true;
#endif
}

}  // namespace

int run_client(const std::vector<std::string>& args) {
    std::unique_ptr<engine::Window> window =
        display_present() ? engine::Window::open("Korveth", WIDTH, HEIGHT) : nullptr;
    std::unique_ptr<engine::GlRenderer> gl;
    if (window) {
        gl = std::make_unique<engine::GlRenderer>();
        if (!gl->ok()) {
            std::fprintf(stderr, "GL renderer failed: %s\n", gl->error().c_str());
            gl.reset();
        }
    }
    // The 2D layer: the HUD and the connecting banner, in the game's font.
    std::unique_ptr<engine::CanvasGl> canvas;
    if (gl) {
        canvas = std::make_unique<engine::CanvasGl>();
        canvas->set_font(engine::Font::load_ui(KORVETH_ASSETS));
    }
    engine::Renderer null_renderer;
    engine::Renderer& renderer = gl ? static_cast<engine::Renderer&>(*gl) : null_renderer;

    engine::Mixer mixer;
    engine::AudioSdlSink sink;
    const bool audio = window && sink.open(mixer);

    engine::Loop loop(sim::TICK_RATE);
    View stage(&renderer, KORVETH_ASSETS);
    stage.resize(window ? window->width() : WIDTH, window ? window->height() : HEIGHT);
    stage.enter();
    const engine::Window* shown = window.get();
    std::unique_ptr<ui::Hud> hud_owner = make_run_hud(client::choose(client_build_tags(), args), stage, [shown] {
        return shown ? sim::Vec2{double(shown->width()), double(shown->height())} : sim::Vec2{};
    });
    ui::Hud& hud = *hud_owner;
    hud.set_font(engine::Font::load_ui(KORVETH_ASSETS));
    hud.set_window_size(window ? window->width() : WIDTH, window ? window->height() : HEIGHT);
    // The gunfire mixer plays only where sound can be heard; otherwise the silent one stands in.
    BasicVolley silent;
    std::unique_ptr<MixerVolley> mixed = audio ? std::make_unique<MixerVolley>(mixer, KORVETH_ASSETS "/audio") : nullptr;
    VolleyPort& volley = mixed ? static_cast<VolleyPort&>(*mixed) : silent;

    ClientHost host;
    host.connect = [](const std::string& url) {
        net::LinkLimits limits;
        limits.inbound_bytes = 64u << 10;  // snapshots and bulletins
        return net::make_client(url, limits);
    };
    host.print = [](std::string_view line) {
        std::cout << line << std::endl;  // flushed: tests and tools read it as it comes
    };
    host.quit = [&loop] { loop.quit(0); };
    engine::Window* w = window.get();
    host.save_picture = [w](const std::string& path) {
        return w ? save_back_buffer(path, w->width(), w->height()) : 3;
    };
    host.window_size = [w] {
        return w ? sim::Vec2{double(w->width()), double(w->height())} : sim::Vec2{WIDTH, HEIGHT};
    };
    host.capture_mouse = [](bool on) { engine::capture_mouse(on); };
    host.connect_with = [](const std::string& url, const net::HeaderLines& headers) {
        net::LinkLimits limits;
        limits.inbound_bytes = 64u << 10;
        return net::make_client(url, limits, {}, headers);
    };
    // An Android career run on the desktop: the cookie in this app's own folder, the address
    // opened by the desktop's browser.
    char* own = client_build_tags().android ? SDL_GetPrefPath("vantorix", "dorvant") : nullptr;
    if (own) {
        host.android.cookie_file = std::string(own) + std::string(net::AndroidGuest::STORE);
        SDL_free(own);
    }
    host.android.build = KORVETH_ANDROID_BUILD;
    host.android.open_url = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
    host.display = audio;
    host.assets_dir = KORVETH_ASSETS;

    Client client(client_build_tags(), args, {}, std::move(host), hud, volley, stage, audio ? &mixer : nullptr);
    engine::InputState input;
    if (window) {
        window->add_listener([&](const SDL_Event& e) {
            if (e.type == SDL_QUIT) {
                client._quit();  // closing the window ends the run the orderly way
                return;
            }
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                stage.resize(window->width(), window->height());
            input.window_size = {float(window->width()), float(window->height())};
            if (e.type == SDL_TEXTINPUT) client.text_input(e.text.text);
            if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                client.back();
                return;
            }
            if (auto ev = engine::input_sdl::normalise(e, input)) {
                if (ev->type == engine::InputEvent::Type::FocusLost) client.focus(false);
                if (ev->type == engine::InputEvent::Type::FocusGained) client.focus(true);
                if (!client.range_input(*ev)) client.input(*ev);
            }
        });
    }
    loop.set_frame_cap(60);
    loop.on_tick([&client] { client.fixed_step(); });
    loop.on_frame([&](double dt) {
        client.frame(dt);
        // The device is fed from this loop (queue mode): top it up every frame.
        if (audio) sink.pump();
        if (loop.quitting()) return;
        const int width = window ? window->width() : WIDTH, height = window ? window->height() : HEIGHT;
        client.render_stage(renderer, width, height);
        if (canvas && canvas->begin(width, height)) {
            client.draw_layer(*canvas, width, height);
            canvas->end();
        }
        client.drawn();
    });
    client.start();
    const int code = window ? window->run(loop) : loop.run();
    return code;
}

#endif
