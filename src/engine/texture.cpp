#include "engine/texture.h"

#include "engine/canvas_image.h"
#include "engine/canvas_tile.h"
#include "engine/gl.h"
#include "engine/render_target.h"

namespace engine {

namespace {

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

std::shared_ptr<Texture> Texture::from_render_target(std::shared_ptr<RenderTarget> target) {
    auto t = std::make_shared<Texture>();
    if (!target) return t;
    t->wrap = TextureWrap::Clamp;  // what the owner draws with: the GL object is shared
    t->_flipped = true;
    RenderTarget* r = target.get();
    // The texture keeps the target alive through the captured pointer.
    t->_view = [target] { return target->ok() ? target->texture() : 0u; };
    t->_view_width = [r] { return r->ok() ? r->width() : 0; };
    t->_view_height = [r] { return r->ok() ? r->height() : 0; };
    return t;
}

std::shared_ptr<Texture> Texture::from_canvas_image(std::shared_ptr<CanvasImage> image) {
    auto t = std::make_shared<Texture>();
    if (!image) return t;
    t->wrap = TextureWrap::Clamp;  // what the owner draws with: the GL object is shared
    t->_premultiplied = true;
    t->_flipped = image->flipped();
    CanvasImage* c = image.get();
    t->_view = [image] { return image->bind_texture(); };
    t->_view_width = [c] { return c->width(); };
    t->_view_height = [c] { return c->height(); };
    return t;
}

std::shared_ptr<Texture> Texture::from_canvas_tile(std::shared_ptr<CanvasTile> tile) {
    auto t = std::make_shared<Texture>();
    if (!tile) return t;
    t->wrap = TextureWrap::Clamp;  // what the owner draws with: the GL object is shared
    t->_premultiplied = true;
    t->_flipped = true;
    CanvasTile* c = tile.get();
    t->_view = [tile] { return tile->image().bind_texture(); };
    t->_view_width = [c] { return c->width(); };
    t->_view_height = [c] { return c->height(); };
    return t;
}

int Texture::width() const { return _view ? _view_width() : _image.width; }
int Texture::height() const { return _view ? _view_height() : _image.height; }

void Texture::set_image(const Image& image) {
    _view = nullptr;
    _view_width = _view_height = nullptr;
    _flipped = _premultiplied = false;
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
        if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        _mipmapped = false;
    } else {
        if (_texture == 0) glGenTextures(1, &_texture);
        name = _texture;
        glBindTexture(GL_TEXTURE_2D, name);
        if (_uploaded != _revision) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _image.width, _image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         _image.rgba.data());
            _uploaded = _revision;
            _mipmapped = false;
        }
        // Once per upload, and also when the flag is turned on after it: a mipmapped filter on a
        // texture without its levels samples black.
        if (mipmaps && !_mipmapped) {
            glGenerateMipmap(GL_TEXTURE_2D);
            _mipmapped = true;
        }
    }
    // Sampling state lives in the GL texture object, which a view shares with its owner (the canvas
    // sets its own), so it is set at every bind.
    const bool linear = filter == TextureFilter::Linear;
    GLint min = mipmaps ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_wrap(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_wrap(wrap));
    return true;
}

}  // namespace engine
