#pragma once
// Draws a scene tree seen by a camera. This base class is the null renderer: it builds the frame's
// draw list and counts what would be drawn without touching a GPU (servers, tools, tests).
// GlRenderer issues the same list to GL ES 3.0 / WebGL2.

#include "engine/gfx/draw_list.h"
#include "engine/gfx/environment.h"

namespace engine {

class RenderTarget;

struct RenderStats {
    int draw_calls = 0;
    int instances = 0;  // instances drawn by instanced calls
    int triangles = 0;
    int opaque = 0;
    int transparent = 0;
    int culled = 0;
    int batched = 0;            // nodes folded into automatic batches
    int joined = 0;             // single draws joined into one of their material
    int gl_calls = 0;           // GL calls the draw loop issued (state, uniforms, binds, draws)
    int programs_compiled = 0;  // programs this frame had to compile first
};

// A rectangle of the output in pixels, from its top-left corner.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    Environment environment;

    // The 3D resolution as a fraction of the output size (0.1 to 1): below 1 the scene is drawn into
    // a smaller off-screen target and upscaled.
    void set_render_scale(float scale);
    float render_scale() const { return _render_scale; }

    // Nodes that share a mesh surface and a material are drawn as one instanced draw.
    bool auto_batch = true;
    // With it, small single draws of a joining material are drawn as one (`Material::join`).
    bool auto_join = true;

    // Multisampled antialiasing of the 3D view: samples per pixel, 0 or 1 for none. It takes effect
    // where the context offers multisampling (up to its limit) and may change between any frames.
    void set_msaa(int samples) { _msaa = samples > 1 ? samples : 0; }
    int msaa() const { return _msaa; }

    // Draws into target, or the current window's framebuffer when target is null, of the given size.
    RenderStats render(Node& root, const Camera& camera, int width, int height, RenderTarget* target = nullptr) {
        return render_viewport(root, camera, {0, 0, width, height}, width, height, target);
    }
    // Draws into target at its own size.
    RenderStats render_to(RenderTarget& target, Node& root, const Camera& camera);
    // Draws only into the viewport of an output of width x height (a second stage with a camera of
    // its own, seen at the viewport's aspect); the rest of the output is left as it was.
    virtual RenderStats render_viewport(Node& root, const Camera& camera, const Viewport& viewport, int width,
                                        int height, RenderTarget* target = nullptr);

    const DrawList& draw_list() const { return _list; }
    const RenderStats& stats() const { return _stats; }

protected:
    void _build(Node& root, const Camera& camera, int width, int height);
    DrawList _list;
    RenderStats _stats;
    float _render_scale = 1.0f;
    int _msaa = 0;
};

// The viewport clipped to an output of width x height (empty when nothing of it is inside).
Viewport clip_viewport(const Viewport& viewport, int width, int height);

}  // namespace engine
