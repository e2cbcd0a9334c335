#pragma once
// One off-screen GL ES 3.0 context for a whole test binary (EGL displays are process-wide), made
// current on every call; nullptr when none can be had.

#include <memory>

#include "engine/gl_context.h"

inline engine::GlContext* test_gl_context() {
    static std::unique_ptr<engine::GlContext> ctx = engine::GlContext::create_offscreen();
    if (ctx) ctx->make_current();
    return ctx.get();
}
