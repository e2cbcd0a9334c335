// The browser client: the page's canvas with a WebGL2 context, requestAnimationFrame as the
// loop's frames, the page's input, Web Audio, the browser's WebSocket, the page's address and
// parameters, and the storage root kept in the browser's lasting storage. The page (web/client/)
// fetches the assets before main runs.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>

#include "client.h"
#include "client_hud.h"
#include "client_ports.h"
#include "client_volley.h"
#include "engine/audio/audio_web_sink.h"
#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/font.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/input/input_page.h"
#include "engine/core/loop.h"
#include "engine/audio/mixer.h"
#include "engine/page/page.h"
#include "engine/page/storage.h"
#include "engine/gfx/window.h"
#include "net/files.h"
#include "net/profile.h"
#include "net/io/socket.h"
#include "ui/hud.h"
#include "stage/view.h"
#include "sim/clock.h"

namespace {

constexpr const char* ASSETS = "/assets";
// The storage root inside Emscripten's file system, kept in the browser's IndexedDB.
constexpr const char* ROOT = "/home/web_user/korveth";

// What the page reports of its address and parameters, as start-up reads it.
client::Page page_of_browser() {
    namespace page = engine::page;
    client::Page p;
    p.params.hunt = page::param(page::Param::hunt);
    p.params.fresh = page::param(page::Param::fresh);
    p.params.drop = page::param(page::Param::drop);
    p.params.drive = page::param(page::Param::drive);
    p.params.stunt = page::param(page::Param::stunt);
    p.params.pair = page::param(page::Param::pair);
    p.params.repair = page::param(page::Param::repair);
    const page::Location l = page::location();
    p.address = {l.hostname, l.host, l.port, l.protocol, l.path};
    p.has_account = page::has_account();
    if (p.has_account) p.account_endpoint = page::account_endpoint();
    return p;
}

// Everything lives as long as the page: the browser's frames call back after main has returned.
struct WebClient {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GlRenderer> gl;
    std::unique_ptr<engine::CanvasGl> canvas;  // the 2D layer: the HUD and the connecting banner
    engine::Renderer null_renderer;
    engine::Renderer* renderer = &null_renderer;
    engine::Mixer mixer;
    engine::AudioWebSink sink;
    engine::InputPage input;
    engine::Loop loop{sim::TICK_RATE};
    std::unique_ptr<View> stage;
    std::unique_ptr<ui::Hud> hud;
    BasicVolley silent;
    std::unique_ptr<MixerVolley> mixed;  // the gunfire mixer, where sound can be heard
    std::unique_ptr<Client> client;
    bool started = false;
    int shown_width = 0, shown_height = 0;  // the canvas size the stage was last given

    int width() const { return window ? window->width() : 1280; }
    int height() const { return window ? window->height() : 720; }
};

WebClient* app = nullptr;

}  // namespace

int run_client(const std::vector<std::string>& args) {
    app = new WebClient();
    WebClient& a = *app;
    net::Profile::set_storage(ROOT);
    // The page sizes the canvas; the window keeps that size.
    a.window = engine::Window::open("Korveth", 0, 0);
    if (a.window) {
        a.gl = std::make_unique<engine::GlRenderer>();
        if (a.gl->ok()) {
            a.renderer = a.gl.get();
            a.canvas = std::make_unique<engine::CanvasGl>();
            a.canvas->set_font(engine::Font::load_ui(ASSETS));
        } else {
            std::fprintf(stderr, "GL renderer failed: %s\n", a.gl->error().c_str());
        }
    } else {
        std::fprintf(stderr, "No WebGL2 context: the world cannot be drawn\n");
    }
    const bool audio = engine::page::can_play_sound() && a.sink.open(a.mixer);
    a.input.attach("#canvas");

    a.stage = std::make_unique<View>(a.renderer, ASSETS);
    a.stage->resize(a.width(), a.height());
    a.stage->enter();
    // One reading of the page for both the run HUD and the client's start-up: a page's `hunt`
    // parameter chooses the hunt HUD as it chooses the scene.
    client::Page page = page_of_browser();
    a.hud = make_run_hud(client::choose(client_build_tags(), args, page), *a.stage,
                         [] { return sim::Vec2{double(app->width()), double(app->height())}; });
    a.hud->set_font(engine::Font::load_ui(ASSETS));
    a.hud->set_window_size(a.width(), a.height());
    if (audio) a.mixed = std::make_unique<MixerVolley>(a.mixer, std::string(ASSETS) + "/audio");
    VolleyPort& volley = a.mixed ? static_cast<VolleyPort&>(*a.mixed) : a.silent;

    ClientHost host;
    host.connect = [](const std::string& url) {
        net::LinkLimits limits;
        limits.inbound_bytes = 64u << 10;  // snapshots and bulletins
        return net::make_client(url, limits);
    };
    host.print = [](std::string_view line) { std::printf("%.*s\n", int(line.size()), line.data()); };
    host.quit = [] { app->loop.quit(0); };
    host.save_picture = [](const std::string&) { return 3; };  // the page has no folder to save into
    host.window_size = [] { return sim::Vec2{double(app->width()), double(app->height())}; };
    host.capture_mouse = [](bool on) { engine::capture_mouse(on); };
    host.display = audio;
    host.assets_dir = ASSETS;
    a.client = std::make_unique<Client>(client_build_tags(), args, std::move(page), std::move(host), *a.hud,
                                        volley, *a.stage, audio ? &a.mixer : nullptr);

    a.loop.on_tick([] {
        if (app->started) app->client->fixed_step();
    });
    a.loop.on_frame([](double dt) {
        WebClient& w = *app;
        if (!w.started) return;
        const int width = w.width(), height = w.height();
        w.input.state().window_size = {float(width), float(height)};
        for (const engine::InputEvent& e : w.input.take()) {
            if (e.type == engine::InputEvent::Type::FocusLost) w.client->focus(false);
            if (e.type == engine::InputEvent::Type::FocusGained) w.client->focus(true);
            if (!w.client->range_input(e)) w.client->input(e);
        }
        if (width != w.shown_width || height != w.shown_height) {
            w.stage->resize(width, height);
            w.hud->set_window_size(width, height);
            w.shown_width = width;
            w.shown_height = height;
        }
        w.client->frame(dt);
        if (w.loop.quitting()) return;
        w.client->render_stage(*w.renderer, width, height);
        if (w.canvas && w.canvas->begin(width, height)) {
            w.client->draw_layer(*w.canvas, width, height);
            w.canvas->end();
        }
        w.client->drawn();
    });
    // The identity, profile and preferences are read only once the lasting storage has loaded
    // (without it, this page's run keeps them for itself).
    // Every atomic write, move and removal under the root is written back.
    net::files::set_written_hook([](const std::string&) { engine::storage::changed(); });
    engine::storage::open(ROOT, [](bool) {
        app->started = true;
        app->client->start();
    });
    if (a.window) return a.window->run(a.loop);
    return a.loop.run();
}

#endif
