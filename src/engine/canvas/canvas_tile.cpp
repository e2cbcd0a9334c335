/*
 * Allocates a GL texture, attaches it to a framebuffer and copies its pixels back to memory. The
 * texture and framebuffer names are generated on the first accepted resize, reused by later ones
 * and deleted with the tile. A resize must succeed before there is anything to read.
 */
#include "engine/canvas/canvas_tile.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace engine {

CanvasTile::~CanvasTile() {
    if (_fbo != 0) glDeleteFramebuffers(1, &_fbo);
    if (_image._texture != 0) glDeleteTextures(1, &_image._texture);
    _image._texture = 0;
}

bool CanvasTile::resize(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return false;
    _image._owns_texture = false;  // this tile deletes it
    _image._flipped = true;
    if (_image._texture == 0) glGenTextures(1, &_image._texture);
    glBindTexture(GL_TEXTURE_2D, _image._texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (_fbo == 0) glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _image._texture, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Framebuffer 0 is bound on return, whatever was bound before, so a caller drawing elsewhere
    // must bind its target again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A refused surface reports size 0, which makes read_pixels return an empty image.
    _image._width = ok ? width : 0;
    _image._height = ok ? height : 0;
    ++_image._revision;
    return ok;
}

Image CanvasTile::read_pixels(bool straight) const {
    Image out(width(), height());
    if (out.empty()) return out;
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> rows(out.rgba.size());
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const size_t stride = size_t(out.width) * 4;
    // GL hands back the bottom row first. With height 3, output row 0 comes from row 2.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(rows.data() + size_t(out.height - 1 - y) * stride, stride, out.rgba.data() + size_t(y) * stride);
    if (straight) {
        for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
            unsigned a = out.rgba[i + 3];
            if (a == 0) continue;
            // Adding a / 2 rounds to nearest: stored 64 at alpha 128 gives 16384 / 128 = 128. The
            // cap holds colours greater than their alpha at 255.
            for (size_t k = 0; k < 3; ++k) out.rgba[i + k] = uint8_t(std::min(255u, (out.rgba[i + k] * 255 + a / 2) / a));
        }
    }
    return out;
}

}  // namespace engine
