/*
 * Owns the GL objects of an off-screen target and rebuilds them from nothing at each resize. `_ok`
 * tells whether a complete set exists, and `resolve` and `read_pixels` do nothing without it.
 * `_image` only refers to the texture: `resize` fills it in last and `_release` empties it.
 * Methods that bind a framebuffer bind the earlier draw framebuffer again before they return.
 */
#include "engine/gfx/render_target.h"

#include <algorithm>
#include <cstring>

#include "engine/gfx/gl.h"

namespace engine {

// Sample counts below 2 become 1, which is how the other methods recognise a target without
// multisampling. A failure here shows only in `ok()`.
RenderTarget::RenderTarget(int width, int height, int samples) : _samples(samples > 1 ? samples : 1) {
    _image._owns_texture = false;  // this target deletes it
    _image._flipped = true;
    resize(width, height);
}

RenderTarget::~RenderTarget() { _release(); }

// A name of 0 means not created, so this works on a half-built target and a second call deletes
// nothing.
void RenderTarget::_release() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_texture) glDeleteTextures(1, &_texture);
    if (_depth) glDeleteRenderbuffers(1, &_depth);
    if (_msaa_framebuffer) glDeleteFramebuffers(1, &_msaa_framebuffer);
    if (_msaa_color) glDeleteRenderbuffers(1, &_msaa_color);
    if (_msaa_depth) glDeleteRenderbuffers(1, &_msaa_depth);
    _framebuffer = _texture = _depth = _msaa_framebuffer = _msaa_color = _msaa_depth = 0;
    _ok = false;
    _image._texture = 0;
    _image._width = _image._height = 0;
}

bool RenderTarget::resize(int width, int height) {
    _release();
    // The size is stored even when it is then refused; `width()` and `height()` return it while
    // `ok()` is false.
    _width = width;
    _height = height;
    if (width <= 0 || height <= 0) return false;
    GLint previous = 0;
    // Read after `_release`: if this target's own framebuffer was bound, deleting it has put the
    // binding back to 0, so no deleted name is bound again below.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    _ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (_ok && _samples > 1) {
        GLint most = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // A request for 8 samples with a limit of 4 gets 4, while `_samples` stays 8. Colour and
        // depth must use the same count or the framebuffer is incomplete.
        GLsizei n = std::min<GLsizei>(_samples, most);
        glGenRenderbuffers(1, &_msaa_color);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaa_color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &_msaa_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaa_depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &_msaa_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _msaa_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaa_color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _msaa_depth);
        // Replaces the first check's result, which was true to get here, so success means that
        // both framebuffers are complete.
        _ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // A failure in either half frees both, so no usable-looking part of the target remains.
    if (!_ok) _release();
    if (_ok) {
        _image._texture = _texture;
        _image._width = width;
        _image._height = height;
    }
    return _ok;
}

void RenderTarget::resolve() const {
    if (!_ok || _samples <= 1) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaa_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _framebuffer);
    // A multisampled blit needs equal rectangles on both sides. Only colour is copied; the depth
    // of `_framebuffer` is not updated.
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds the earlier draw framebuffer for both drawing and reading.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

Image RenderTarget::read_pixels() const {
    if (!_ok) return {};
    resolve();
    Image img(_width, _height);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // Rows arrive without padding, as the copy below expects; GL keeps this setting after the
    // call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> raw(img.rgba.size());
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // GL counts rows from the bottom.
    size_t row = size_t(_width) * 4;
    // With a height of 3, image row 0 is copied from GL row 2.
    for (int y = 0; y < _height; ++y)
        std::memcpy(&img.rgba[size_t(y) * row], &raw[size_t(_height - 1 - y) * row], row);
    return img;
}

}  // namespace engine
