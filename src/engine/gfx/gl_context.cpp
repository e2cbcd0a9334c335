/*
 * Creates a GL context that needs no window, through Emscripten's WebGL calls in the browser and
 * through EGL elsewhere, chosen at compile time. The EGL path goes from display to API, config,
 * context and, where needed, a surface, and both paths end by making the context current. A failed
 * step gives nullptr. The handles are stored in the object before that last step, so its
 * destructor releases them if it fails.
 */
#include "engine/gfx/gl_context.h"

#include <cstring>

#include "engine/gfx/gl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

std::unique_ptr<GlContext> GlContext::create_offscreen() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.antialias = false;  // blitting into a multisampled canvas is an error in WebGL2
    attrs.depth = true;
    attrs.alpha = false;
    // Without this the browser may clear the canvas once it has shown it, and a later read would
    // find nothing.
    attrs.preserveDrawingBuffer = true;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context("#canvas", &attrs);
    if (handle <= 0) return nullptr;
    std::unique_ptr<GlContext> ctx(new GlContext());
    // From here on the object owns the handle, so the early return below destroys the context as
    // well.
    ctx->_web_context = int(handle);
    if (!ctx->make_current()) return nullptr;
    return ctx;
}

GlContext::~GlContext() {
    if (_web_context > 0) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(_web_context));
}

bool GlContext::make_current() {
    return emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(_web_context)) ==
           EMSCRIPTEN_RESULT_SUCCESS;
}

#else

namespace {

bool has_extension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    // A bare substring search would also accept a longer name that contains this one, so a match
    // counts when it is bounded by spaces or the ends of the list.
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay open_display() {
    // With EGL_NO_DISPLAY this asks for the client extensions, which needs no initialised display;
    // where EGL has none it returns null, and has_extension takes that as no match.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (has_extension(client, "EGL_MESA_platform_surfaceless")) {
        auto get_platform_display =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (get_platform_display) {
            EGLDisplay d = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<GlContext> GlContext::create_offscreen() {
    EGLDisplay display = open_display();
    if (display == EGL_NO_DISPLAY) return nullptr;
    // eglCreateContext makes a context for whichever API the thread has bound, so this must come
    // before it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        eglTerminate(display);
        return nullptr;
    }
    bool surfaceless = has_extension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint attribs[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
                              EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                              EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                              EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match no config, so the count is checked too.
    if (!eglChooseConfig(display, attribs, &config, 1, &count) || count < 1) {
        eglTerminate(display);
        return nullptr;
    }
    const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attribs);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return nullptr;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    // Without the surfaceless extension a context needs a surface to become current, and a small
    // pbuffer is enough for that.
    if (!surfaceless) {
        const EGLint pbuffer[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbuffer);
    }
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->_display = display;
    ctx->_context = context;
    ctx->_surface = surface;
    if (!ctx->make_current()) return nullptr;
    return ctx;
}

GlContext::~GlContext() {
    if (!_display) return;
    // EGL puts off destroying a context or surface that is still current, so the thread lets go of
    // them first.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_surface) eglDestroySurface(_display, _surface);
    if (_context) eglDestroyContext(_display, _context);
    // The display is shared by every context of the process: it stays initialised.
}

bool GlContext::make_current() {
    return eglMakeCurrent(_display, _surface, _surface, _context) == EGL_TRUE;
}

#endif

std::string GlContext::renderer_name() const {
    // This is null when no context is current, and a std::string cannot be built from a null
    // pointer.
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace engine
