#pragma once
// The off-screen studio of the picture tools: a GL ES context with no window, a multisampled
// target cleared transparent, a 3D world of its own with an orthographic camera, ambient light
// and directional lights, and read-back as straight-alpha RGBA. Also the bounds and projected
// extent of what a node shows, which the tools frame their models by.

#include <memory>
#include <string>

#include "engine/gfx/camera.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/node.h"
#include "engine/gfx/render_target.h"

namespace tools {

class Studio {
public:
    // nullptr (and a line in error) when no GL ES 3.0 context or target can be had.
    static std::unique_ptr<Studio> create(int width, int height, int samples, std::string* error = nullptr);

    engine::Node world;
    engine::Camera* camera = nullptr;

    void set_ambient(engine::Color color, float energy);
    // A light shining from `from` toward the origin, the same strength everywhere in the studio.
    void add_light(engine::Vec3 from, engine::Color color, float energy);
    // Keeps what is drawn; false when the target cannot take the size.
    bool resize(int width, int height);
    int width() const { return _target->width(); }
    int height() const { return _target->height(); }
    // Draws the world twice (so whatever a first frame sets up has settled) and reads it back,
    // straight alpha, rows top to bottom.
    engine::Image picture();
    engine::GlRenderer& renderer() { return *_renderer; }

private:
    Studio() = default;
    std::unique_ptr<engine::GlRenderer> _renderer;
    std::unique_ptr<engine::RenderTarget> _target;
    int _samples = 1;
};

// The union of the boxes, in root's parent space, of every mesh shown under root (root included);
// a hidden node hides everything under it. Empty when nothing shows.
engine::Aabb shown_bounds(const engine::Node& root);

}  // namespace tools
