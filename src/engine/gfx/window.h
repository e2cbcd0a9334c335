#pragma once
// The desktop window (SDL2 with a GL ES 3.0 context) or, in the browser, the page's canvas with a
// WebGL2 context; and the frame source that drives a Loop with it: the window's own frames
// natively, requestAnimationFrame in the browser. Both honour the loop's frame cap.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef __EMSCRIPTEN__
union SDL_Event;
#endif

namespace engine {

class Loop;

class Window {
public:
    // nullptr when no window or context can be made (no display, no GL ES 3.0).
    static std::unique_ptr<Window> open(const std::string& title, int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The drawable size in pixels (may differ from the requested size on high-density screens).
    int width() const;
    int height() const;
    void swap();
    // Handles pending events; false once the window was asked to close.
    bool poll();

#ifndef __EMSCRIPTEN__
    // Every native event goes to the listeners (input, focus) in the order they were added.
    void add_listener(std::function<void(const SDL_Event&)> listener);
#endif

    // Runs the loop on this window's frames until loop.quit() or the window closes. In the browser
    // it hands the loop to requestAnimationFrame and never returns to the caller: keep the window
    // and the loop alive (heap or static).
    int run(Loop& loop);

private:
    Window() = default;
    bool _closed = false;
#ifdef __EMSCRIPTEN__
    int _web_context = 0;
#else
    void* _window = nullptr;
    void* _context = nullptr;
    std::vector<std::function<void(const SDL_Event&)>> _listeners;
#endif
};

}  // namespace engine
