#pragma once
// An off-screen transparent drawing surface for the canvas: a framebuffer with one premultiplied
// RGBA8 colour texture. Paint it with CanvasGl::begin(tile), then draw `image()` into another
// canvas as often as needed. Needs a current GL context from creation to destruction.

#include "engine/canvas/canvas_image.h"
#include "engine/gfx/image.h"

namespace engine {

class CanvasTile {
public:
    CanvasTile() = default;
    ~CanvasTile();
    CanvasTile(const CanvasTile&) = delete;
    CanvasTile& operator=(const CanvasTile&) = delete;

    // Makes or remakes the surface at this pixel size (1 to 8192 a side); false when GL refuses.
    bool resize(int width, int height);
    int width() const { return _image._width; }
    int height() const { return _image._height; }
    unsigned framebuffer() const { return _fbo; }
    // The picture, for Canvas::image.
    const CanvasImage& image() const { return _image; }
    // The pixels read back, rows top to bottom, premultiplied as stored; `straight` divides the
    // colour by alpha first.
    Image read_pixels(bool straight = false) const;

private:
    CanvasImage _image;
    unsigned _fbo = 0;
};

}  // namespace engine
