/*
 * Opens a drawing surface with a current GL context and feeds its frames to a Loop, with one
 * implementation for the browser and one for SDL. Natively, run is a blocking loop that polls
 * events, advances the Loop, swaps and sleeps off the rest of the frame cap. In the browser, run
 * registers web_frame as a callback, which skips frames that come too early for the cap. GL
 * objects can be made only after open has succeeded, and must be released before the Window is
 * destroyed.
 */
#include "engine/gfx/window.h"

#include <chrono>
#include <thread>

#include "engine/gfx/gl.h"
#include "engine/core/loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#else
#include <SDL.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

std::unique_ptr<Window> Window::open(const std::string&, int width, int height) {
    if (width > 0 && height > 0) emscripten_set_canvas_element_size("#canvas", width, height);
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.antialias = false;  // the render-scale blit cannot target a multisampled canvas
    attrs.depth = true;
    attrs.alpha = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context("#canvas", &attrs);
    if (handle <= 0) return nullptr;
    if (emscripten_webgl_make_context_current(handle) != EMSCRIPTEN_RESULT_SUCCESS) return nullptr;
    std::unique_ptr<Window> w(new Window());
    w->_web_context = int(handle);
    return w;
}

Window::~Window() {
    if (_web_context > 0) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(_web_context));
}

int Window::width() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    return h;
}

void Window::swap() {}  // the browser presents the canvas after each animation frame

// Nothing in the browser build sets _closed, so this stays true there.
bool Window::poll() { return !_closed; }

namespace {

struct WebRun {
    Window* window;
    Loop* loop;
    // Negative means no frame has run yet, so the first one is not held to the cap.
    double last = -1.0;
};

void web_frame(void* arg) {
    auto* run = static_cast<WebRun*>(arg);
    // A quit requested during a frame takes effect here, at the next callback, because the browser
    // and not a loop of ours calls this function.
    if (run->loop->quitting()) {
        emscripten_cancel_main_loop();
        return;
    }
    double now = Loop::clock();
    int cap = run->loop->frame_cap();
    // Animation frames come at the display's rate: skip those that arrive before the cap allows,
    // with a little slack so a 60 Hz cap on a 60 Hz display keeps every frame.
    if (cap > 0 && run->last >= 0 && now - run->last < 0.9 / cap) return;
    run->last = now;
    run->loop->advance(now);
}

}  // namespace

int Window::run(Loop& loop) {
    // Static because the callback uses it after this call's stack is gone: the last argument of
    // emscripten_set_main_loop_arg makes it unwind the stack instead of returning. The 0 before it
    // selects requestAnimationFrame timing.
    static WebRun state;
    state = {this, &loop, -1.0};
    emscripten_set_main_loop_arg(web_frame, &state, 0, 1);
    return 0;
}

#else

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
    // The attributes must be set before the window is created, since SDL picks the window's pixel
    // format and the context version from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        // Each failure path undoes the steps that succeeded before it, because no Window exists
        // yet whose destructor could do so.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);
    std::unique_ptr<Window> w(new Window());
    w->_window = window;
    w->_context = context;
    return w;
}

Window::~Window() {
    // The context goes before the window it was made for, and the subsystems last, balancing the
    // SDL_InitSubSystem call in open.
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return h;
}

void Window::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window)); }

void Window::add_listener(std::function<void(const SDL_Event&)> listener) {
    _listeners.push_back(std::move(listener));
}

bool Window::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A quit event only sets the flag: listeners still receive it, and the rest of the queue
        // is drained before the result is returned.
        if (e.type == SDL_QUIT) _closed = true;
        for (auto& l : _listeners) l(e);
    }
    return !_closed;
}

int Window::run(Loop& loop) {
    while (!loop.quitting()) {
        double start = Loop::clock();
        if (!poll()) {
            loop.quit(0);
            break;
        }
        loop.advance(start);
        // A quit during advance leaves before the swap, so that last frame is not presented.
        if (loop.quitting()) break;
        swap();
        int cap = loop.frame_cap();
        if (cap > 0) {
            // The start time was taken before poll, so events, drawing and the swap count toward
            // the frame. With a cap of 50 (20 ms), a frame that took 12 ms sleeps for 8; one that
            // took longer than 20 does not sleep.
            double wait = 1.0 / cap - (Loop::clock() - start);
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    return 0;
}

#endif

}  // namespace engine
