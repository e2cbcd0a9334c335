/*
 * Holds a picture's premultiplied pixels and copies them to a GL texture when they are next bound.
 * `set_pixels` raises `_revision`, and `bind_texture` uploads only when `_uploaded` differs from
 * it.
 */
#include "engine/canvas/canvas_image.h"

#include <GLES3/gl3.h>

namespace engine {

CanvasImage::~CanvasImage() {
    if (_texture != 0 && _owns_texture) glDeleteTextures(1, &_texture);
}

std::shared_ptr<CanvasImage> CanvasImage::from_image(const Image& straight) {
    auto img = std::make_shared<CanvasImage>();
    img->set_pixels(straight);
    return img;
}

void CanvasImage::set_pixels(const Image& straight) {
    // A buffer whose size does not match width * height * 4 gives an empty 0 by 0 picture, for
    // which `bind_texture` returns 0.
    const bool complete = straight.rgba.size() == size_t(straight.width) * size_t(straight.height) * 4;
    _width = complete ? straight.width : 0;
    _height = complete ? straight.height : 0;
    _pixels.assign(complete ? straight.rgba.begin() : straight.rgba.end(), straight.rgba.end());
    // Premultiplied, so that filtering and blending leave no dark rims round transparent parts.
    for (size_t i = 0; i + 3 < _pixels.size(); i += 4) {
        unsigned a = _pixels[i + 3];
        // Adding 127 rounds to nearest: 200 at alpha 128 becomes 25727 / 255 = 100.
        for (size_t k = 0; k < 3; ++k) _pixels[i + k] = uint8_t((_pixels[i + k] * a + 127) / 255);
    }
    ++_revision;
}

unsigned CanvasImage::bind_texture() const {
    // A texture owned elsewhere is returned without being bound, so callers must bind the name
    // themselves.
    if (!_owns_texture) return _texture;
    if (_width <= 0 || _height <= 0) return 0;
    if (_texture == 0) glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    if (_uploaded != _revision) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, _pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        _uploaded = _revision;
    }
    // Set on each bind, since `smooth` can change without a new revision.
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    return _texture;
}

}  // namespace engine
