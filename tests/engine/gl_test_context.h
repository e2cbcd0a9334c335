#pragma once
// One off-screen GL ES 3.0 context for a whole test binary (EGL displays are process-wide), made
// current on every call; nullptr when none can be had.

#include <memory>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"

inline engine::GlContext* test_gl_context() {
    static std::unique_ptr<engine::GlContext> ctx = engine::GlContext::create_offscreen();
    if (ctx) ctx->make_current();
    return ctx.get();
}

// A model picture's lighting: no sky, a black background and the sun from the front right.
inline void studio_light(engine::GlRenderer& renderer) {
    renderer.environment.sky = false;
    renderer.environment.background = engine::Color::hex(0x000000);
    renderer.environment.sun_direction = {0.6f, 0.8f, -0.5f};
}
