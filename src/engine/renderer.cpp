/*
 * Builds the draw list, then derives the frame's statistics from that list, so the counts follow
 * what the list holds for this camera. render_to hands its target's own size to render.
 */
#include "engine/renderer.h"

#include <algorithm>

#include "engine/multi_mesh.h"
#include "engine/render_target.h"

namespace engine {

void Renderer::set_render_scale(float scale) { _render_scale = std::clamp(scale, 0.1f, 1.0f); }

void Renderer::_build(Node& root, const Camera& camera, int width, int height) {
    // A height of zero or less gives an aspect of 1 instead of a division by zero.
    _list.build(root, camera, height > 0 ? float(width) / float(height) : 1.0f);
    _stats = {};
    _stats.opaque = int(_list.opaque.size());
    _stats.transparent = int(_list.transparent.size());
    _stats.culled = _list.culled;
    _stats.draw_calls = _list.draw_calls();
    for (const auto* items : {&_list.opaque, &_list.transparent})
        for (const DrawItem& it : *items) {
            // A batch showing 10 instances of a 12-triangle surface adds 120 triangles; a plain
            // item counts its surface once.
            int n = it.multimesh ? it.multimesh->drawn_count() : 1;
            if (it.multimesh) _stats.instances += n;
            _stats.triangles += it.surface->triangle_count() * n;
        }
}

RenderStats Renderer::render(Node& root, const Camera& camera, int width, int height, RenderTarget*) {
    _build(root, camera, width, height);
    return _stats;
}

RenderStats Renderer::render_to(RenderTarget& target, Node& root, const Camera& camera) {
    return render(root, camera, target.width(), target.height(), &target);
}

}  // namespace engine
