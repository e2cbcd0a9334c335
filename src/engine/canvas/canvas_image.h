#pragma once
// A picture the canvas can draw: RGBA8 pixels kept premultiplied on the CPU, uploaded to a GL
// texture the first time a GL canvas draws it (so images can be made and inspected without a GPU).
// An off-screen tile's picture, and a 3D render target's, is a GPU-only CanvasImage whose rows run
// bottom to top.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/image.h"

namespace engine {

class CanvasImage {
public:
    CanvasImage() = default;
    ~CanvasImage();
    CanvasImage(const CanvasImage&) = delete;
    CanvasImage& operator=(const CanvasImage&) = delete;

    // From straight-alpha RGBA8, rows top to bottom.
    static std::shared_ptr<CanvasImage> from_image(const Image& straight);

    int width() const { return _width; }
    int height() const { return _height; }
    // Premultiplied RGBA8, rows top to bottom; empty for a GPU-only picture.
    const std::vector<uint8_t>& pixels() const { return _pixels; }
    // Replaces the pixels (straight alpha); the texture is uploaded again on the next draw.
    void set_pixels(const Image& straight);
    // Linear filtering when true, nearest otherwise.
    bool smooth = true;

    // The GL canvas's side. `texture` is 0 until uploaded; `revision` tells it when to upload again.
    unsigned texture() const { return _texture; }
    bool flipped() const { return _flipped; }
    uint32_t revision() const { return _revision; }
    // Uploads when needed (needs a current GL context); returns the texture name, 0 on failure.
    unsigned bind_texture() const;

private:
    friend class CanvasTile;
    friend class RenderTarget;
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
    uint32_t _revision = 1;
    mutable uint32_t _uploaded = 0;
    mutable unsigned _texture = 0;
    bool _owns_texture = true;
    bool _flipped = false;
};

}  // namespace engine
