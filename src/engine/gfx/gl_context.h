#pragma once
// A GL ES 3.0 context with no window, for off-screen drawing in tests and tools. Natively it comes
// from EGL (Mesa's surfaceless platform, else a small pbuffer on the default display), so no X
// server is needed; in the browser it is a WebGL2 context on the page's canvas.

#include <memory>
#include <string>

namespace engine {

class GlContext {
public:
    // nullptr when no GL ES 3.0 context can be had here.
    static std::unique_ptr<GlContext> create_offscreen();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool make_current();
    // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string renderer_name() const;

private:
    GlContext() = default;
#ifdef __EMSCRIPTEN__
    int _web_context = 0;
#else
    void* _display = nullptr;
    void* _context = nullptr;
    void* _surface = nullptr;
#endif
};

}  // namespace engine
