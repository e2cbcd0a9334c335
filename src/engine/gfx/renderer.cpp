/*
 * Prepares a frame without drawing it: clips the viewport, builds the draw list and derives the
 * statistics from it. `render_to` goes through `render` to the virtual `render_viewport`, so an
 * override there serves all the entry points.
 */
#include "engine/gfx/renderer.h"

#include <algorithm>

#include "engine/gfx/multi_mesh.h"
#include "engine/gfx/render_target.h"

namespace engine {

void Renderer::set_render_scale(float scale) { _render_scale = std::clamp(scale, 0.1f, 1.0f); }

// An x of -10 with a width of 50 in an output 100 wide gives x 0 and width 40. The far edge is
// clamped to no less than the near one, so sizes never go negative.
Viewport clip_viewport(const Viewport& v, int width, int height) {
    int x0 = std::clamp(v.x, 0, std::max(width, 0)), y0 = std::clamp(v.y, 0, std::max(height, 0));
    int x1 = std::clamp(v.x + std::max(v.width, 0), x0, std::max(width, 0));
    int y1 = std::clamp(v.y + std::max(v.height, 0), y0, std::max(height, 0));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Renderer::_build(Node& root, const Camera& camera, int width, int height) {
    _list.auto_batch = auto_batch;
    _list.auto_join = auto_join;
    // The list must be built before the counts below are read from it; a height of 0 falls back to
    // an aspect of 1.
    _list.build(root, camera, height > 0 ? float(width) / float(height) : 1.0f);
    _stats = {};
    _stats.opaque = int(_list.opaque.size());
    _stats.transparent = int(_list.transparent.size());
    _stats.culled = _list.culled;
    _stats.draw_calls = _list.draw_calls();
    _stats.batched = int(_list.batch_transforms.size());
    _stats.joined = _list.joined_items;
    for (const auto* items : {&_list.opaque, &_list.transparent})
        for (const DrawItem& it : *items) {
            int n = it.instance_count();
            if (it.instanced()) _stats.instances += n;
            // A 12-triangle surface with 5 instances counts as 60.
            _stats.triangles += it.surface->triangle_count() * n;
        }
}

RenderStats Renderer::render_viewport(Node& root, const Camera& camera, const Viewport& viewport, int width, int height,
                                      RenderTarget*) {
    Viewport v = clip_viewport(viewport, width, height);
    _build(root, camera, v.width, v.height);
    return _stats;
}

RenderStats Renderer::render_to(RenderTarget& target, Node& root, const Camera& camera) {
    return render(root, camera, target.width(), target.height(), &target);
}

}  // namespace engine
