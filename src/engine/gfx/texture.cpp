/*
 * Keeps a picture ready for sampling, either as CPU pixels with a GL texture of its own or as a
 * view that borrows the GL texture of another object. _view tells the two apart: when it is set,
 * the name and sizes are asked of the owner at each call, otherwise _image supplies them.
 * set_image only stores pixels and raises _revision; bind later compares that with _uploaded and
 * does the GL work.
 */
#include "engine/gfx/texture.h"

#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_tile.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/render_target.h"

namespace engine {

namespace {

// Four bytes per pixel must be present exactly: a 2 x 3 image needs 24. The sides are widened to
// size_t before multiplying, so the product is not formed in int.
bool complete(const Image& image) {
    return !image.empty() && image.rgba.size() == size_t(image.width) * size_t(image.height) * 4;
}

GLint gl_wrap(TextureWrap w) {
    switch (w) {
        case TextureWrap::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrap::Mirror: return GL_MIRRORED_REPEAT;
        case TextureWrap::Repeat: break;
    }
    return GL_REPEAT;
}

}  // namespace

Texture::~Texture() {
    if (_texture != 0) glDeleteTextures(1, &_texture);
}

std::shared_ptr<Texture> Texture::from_image(const Image& image) {
    auto t = std::make_shared<Texture>();
    t->set_image(image);
    return t;
}

std::shared_ptr<Texture> Texture::_view_of(std::shared_ptr<void> owner, std::function<unsigned()> name,
                                           std::function<int()> width, std::function<int()> height, bool flipped,
                                           bool premultiplied) {
    auto t = std::make_shared<Texture>();
    // A null owner gives an empty pixel texture. The factories' lambdas hold raw pointers, so
    // returning here also keeps a null one from being called.
    if (!owner) return t;
    t->wrap = TextureWrap::Clamp;  // what the owner draws with: the GL object is shared
    t->_owner = std::move(owner);
    t->_view = std::move(name);
    t->_view_width = std::move(width);
    t->_view_height = std::move(height);
    t->_flipped = flipped;
    t->_premultiplied = premultiplied;
    return t;
}

std::shared_ptr<Texture> Texture::from_render_target(std::shared_ptr<RenderTarget> target) {
    RenderTarget* r = target.get();
    return _view_of(
        target, [r] { return r->ok() ? r->texture() : 0u; }, [r] { return r->ok() ? r->width() : 0; },
        [r] { return r->ok() ? r->height() : 0; }, true, false);
}

std::shared_ptr<Texture> Texture::from_canvas_image(std::shared_ptr<CanvasImage> image) {
    CanvasImage* c = image.get();
    // The lambdas use the raw pointer while _owner holds the shared one, so the pointer stays
    // valid as long as the view does. flipped() is read once, right here, hence its own null
    // check.
    return _view_of(
        image, [c] { return c->bind_texture(); }, [c] { return c->width(); }, [c] { return c->height(); },
        c && c->flipped(), true);
}

std::shared_ptr<Texture> Texture::from_canvas_tile(std::shared_ptr<CanvasTile> tile) {
    CanvasTile* c = tile.get();
    return _view_of(
        tile, [c] { return c->image().bind_texture(); }, [c] { return c->width(); }, [c] { return c->height(); },
        true, true);
}

int Texture::width() const { return _view ? _view_width() : _image.width; }
int Texture::height() const { return _view ? _view_height() : _image.height; }

void Texture::set_image(const Image& image) {
    _owner.reset();
    _view = nullptr;
    _view_width = _view_height = nullptr;
    _flipped = _premultiplied = false;
    // Incomplete pixels become an empty image, so bind returns false before glTexImage2D could
    // read past the buffer. The revision still rises.
    _image = complete(image) ? image : Image{};
    ++_revision;
}

bool Texture::bind(int unit) const {
    if (empty()) return false;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    GLuint name = 0;
    if (_view) {
        name = _view();
        if (name == 0) return false;
        glBindTexture(GL_TEXTURE_2D, name);
        // The owner may have drawn since the last bind, so the levels are rebuilt from the current
        // picture.
        if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        _mipmapped = false;
    } else {
        if (_texture == 0) glGenTextures(1, &_texture);
        name = _texture;
        glBindTexture(GL_TEXTURE_2D, name);
        // _revision starts at 1 and _uploaded at 0, so the first bind uploads; later ones do so
        // only after set_image.
        if (_uploaded != _revision) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _image.width, _image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         _image.rgba.data());
            _uploaded = _revision;
            _mipmapped = false;
            _applied = -1;
        }
        // Once per upload, and also when the flag is turned on after it: a mipmapped filter on a
        // texture without its levels samples black.
        if (mipmaps && !_mipmapped) {
            glGenerateMipmap(GL_TEXTURE_2D);
            _mipmapped = true;
        }
    }
    // Sampling state lives in the GL texture object. A view shares it with its owner (the canvas
    // sets its own), so it is set at every bind; our own object keeps what was set last.
    const int state = int(filter) | int(wrap) << 2 | int(mipmaps) << 4;
    if (!_view && _applied == state) return true;
    if (!_view) _applied = state;
    const bool linear = filter == TextureFilter::Linear;
    GLint min = mipmaps ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_wrap(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_wrap(wrap));
    return true;
}

}  // namespace engine
