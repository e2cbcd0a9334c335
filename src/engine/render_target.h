#pragma once
// An off-screen drawing surface: an RGBA8 colour texture with a depth buffer, read back as an Image.
// Needs a current GL context.

#include "engine/image.h"

namespace engine {

class RenderTarget {
public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // False when the framebuffer could not be made complete (or the size is not positive).
    bool ok() const { return _ok; }
    int width() const { return _width; }
    int height() const { return _height; }
    // Keeps the contents undefined; false on failure.
    bool resize(int width, int height);
    unsigned framebuffer() const { return _framebuffer; }
    unsigned texture() const { return _texture; }
    // Rows top to bottom; an empty image when not ok.
    Image read_pixels() const;

private:
    void _release();
    int _width = 0;
    int _height = 0;
    unsigned _framebuffer = 0;
    unsigned _texture = 0;
    unsigned _depth = 0;
    bool _ok = false;
};

}  // namespace engine
