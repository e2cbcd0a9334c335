#pragma once
// An off-screen drawing surface: an RGBA8 colour texture with a depth buffer, read back as an Image.
// With samples > 1 drawing goes into multisampled buffers that `resolve` averages into the texture.
// Needs a current GL context.

#include "engine/canvas/canvas_image.h"
#include "engine/gfx/image.h"

namespace engine {

class RenderTarget {
public:
    RenderTarget(int width, int height, int samples = 1);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // False when the framebuffer could not be made complete (or the size is not positive).
    bool ok() const { return _ok; }
    int width() const { return _width; }
    int height() const { return _height; }
    // Keeps the contents undefined; false on failure.
    bool resize(int width, int height);
    // Where drawing goes (the multisampled framebuffer when there is one).
    unsigned framebuffer() const { return _samples > 1 ? _msaa_framebuffer : _framebuffer; }
    // The single-sampled framebuffer of the texture (the same as framebuffer() without multisampling).
    unsigned resolved_framebuffer() const { return _framebuffer; }
    unsigned texture() const { return _texture; }
    int samples() const { return _samples; }
    // Averages the multisampled drawing into the texture; nothing to do without multisampling.
    void resolve() const;
    // Resolves, then reads; rows top to bottom; an empty image when not ok.
    Image read_pixels() const;
    // The texture as a picture for the 2D canvas (Canvas::image), valid while this target lives.
    // The renderer leaves it premultiplied (a see-through background is cleared premultiplied and
    // transparent surfaces blend their alpha in), which is what the canvas blends with.
    const CanvasImage& image() const { return _image; }

private:
    void _release();
    int _width = 0;
    int _height = 0;
    unsigned _framebuffer = 0;
    unsigned _texture = 0;
    unsigned _depth = 0;
    int _samples = 1;
    unsigned _msaa_framebuffer = 0;
    unsigned _msaa_color = 0;
    unsigned _msaa_depth = 0;
    bool _ok = false;
    CanvasImage _image;
};

}  // namespace engine
