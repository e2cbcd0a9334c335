#pragma once
// A picture a 3D material samples: made from pixels (kept on the CPU and uploaded on first use, so
// it can be built and inspected with no GPU), or a view of a GPU picture that something else draws
// into (a render target, a canvas picture or tile), shared with its owner.
//
// Sampling convention: uv (0, 0) is the picture's top-left corner. Pixel textures hold straight
// alpha. A view of a render target or canvas tile keeps GL's rows bottom to top (`flipped`), and a
// canvas picture is premultiplied; the standard material undoes both, a custom shader must itself.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/gfx/image.h"

namespace engine {

class CanvasImage;
class CanvasTile;
class RenderTarget;

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Repeat, Clamp, Mirror };

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Straight-alpha RGBA8, rows top to bottom. An incomplete image gives an empty texture.
    static std::shared_ptr<Texture> from_image(const Image& image);
    // What the target shows after its last render; the target stays alive with the texture.
    static std::shared_ptr<Texture> from_render_target(std::shared_ptr<RenderTarget> target);
    static std::shared_ptr<Texture> from_canvas_image(std::shared_ptr<CanvasImage> image);
    static std::shared_ptr<Texture> from_canvas_tile(std::shared_ptr<CanvasTile> tile);

    // Views start clamped: their GL object is the owner's, which keeps whatever was set last.
    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;
    // Mipmapped minification; a view of a drawn picture rebuilds its mipmaps at every bind.
    bool mipmaps = false;

    int width() const;
    int height() const;
    bool empty() const { return width() <= 0 || height() <= 0; }
    bool flipped() const { return _flipped; }
    bool premultiplied() const { return _premultiplied; }
    // The CPU pixels of a pixel texture (empty for a view).
    const Image& image() const { return _image; }
    // Replaces the pixels; uploaded again at the next bind. Turns a view into a pixel texture.
    void set_image(const Image& image);

    // Binds to the texture unit with this texture's sampling state (needs a current GL context);
    // false when there is nothing to sample.
    bool bind(int unit) const;

private:
    static std::shared_ptr<Texture> _view_of(std::shared_ptr<void> owner, std::function<unsigned()> name,
                                             std::function<int()> width, std::function<int()> height, bool flipped,
                                             bool premultiplied);
    Image _image;
    uint32_t _revision = 1;
    bool _flipped = false;
    bool _premultiplied = false;
    // A view: what draws the picture (kept alive with the texture), its GL name right now, the sizes.
    std::shared_ptr<void> _owner;
    std::function<unsigned()> _view;
    std::function<int()> _view_width, _view_height;
    mutable unsigned _texture = 0;
    mutable uint32_t _uploaded = 0;
    mutable bool _mipmapped = false;
    mutable int _applied = -1;  // the sampling state last set on our own GL object
};

}  // namespace engine
