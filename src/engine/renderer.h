#pragma once
// Draws a scene tree seen by a camera. This base class is the null renderer: it builds the frame's
// draw list and counts what would be drawn without touching a GPU (servers, tools, tests).
// GlRenderer issues the same list to GL ES 3.0 / WebGL2.

#include "engine/draw_list.h"
#include "engine/environment.h"

namespace engine {

class RenderTarget;

struct RenderStats {
    int draw_calls = 0;
    int instances = 0;  // instances drawn by instanced calls
    int triangles = 0;
    int opaque = 0;
    int transparent = 0;
    int culled = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    Environment environment;

    // The 3D resolution as a fraction of the output size (0.1 to 1): below 1 the scene is drawn into
    // a smaller off-screen target and upscaled.
    void set_render_scale(float scale);
    float render_scale() const { return _render_scale; }

    // Draws into target, or the current window's framebuffer when target is null, of the given size.
    virtual RenderStats render(Node& root, const Camera& camera, int width, int height, RenderTarget* target = nullptr);
    // Draws into target at its own size.
    RenderStats render_to(RenderTarget& target, Node& root, const Camera& camera);

    const DrawList& draw_list() const { return _list; }
    const RenderStats& stats() const { return _stats; }

protected:
    void _build(Node& root, const Camera& camera, int width, int height);
    DrawList _list;
    RenderStats _stats;
    float _render_scale = 1.0f;
};

}  // namespace engine
