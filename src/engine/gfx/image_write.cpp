/*
 * Encodes pictures to PNG or WebP bytes in memory and, for the write functions, stores those bytes
 * in a file. The encoders report failure as an empty vector, which write_file() refuses before it
 * opens anything, so a failed encode leaves an existing file alone.
 */
#include "engine/gfx/image_write.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

// Static linkage: other parts of the program may carry their own copy of the implementation.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifndef __EMSCRIPTEN__
#include <webp/encode.h>
#endif

namespace engine::image_write {

namespace {

// The encoders are given only a pointer and the sides, so a public `rgba` resized out of step with
// them would be read past its end.
bool valid(const Image& image) {
    return !image.empty() && image.rgba.size() == size_t(image.width) * size_t(image.height) * 4;
}

// Matches stb_image_write's callback type; `context` is the output vector, and appending keeps the
// result whole however many pieces arrive.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    std::string tmp = path + ".tmp";
    {
        // Leaving this block closes the stream, flushing its buffer before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    // The temporary file sits beside its target, so the rename stays in one directory; on POSIX it
    // replaces an existing file in one step.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> png(const Image& image) {
    std::vector<uint8_t> out;
    if (!valid(image)) return out;
    if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4))
        out.clear();
    return out;
}

std::vector<uint8_t> webp(const Image& image, float quality, bool lossless) {
    std::vector<uint8_t> out;
#ifndef __EMSCRIPTEN__
    if (!valid(image)) return out;
    uint8_t* data = nullptr;
    size_t size = lossless ? WebPEncodeLosslessRGBA(image.rgba.data(), image.width, image.height, image.width * 4, &data)
                           : WebPEncodeRGBA(image.rgba.data(), image.width, image.height, image.width * 4,
                                            std::clamp(quality, 0.0f, 100.0f), &data);
    // libwebp allocates the buffer itself, so the bytes are copied out and it is released with
    // WebPFree, which accepts the null left when nothing was encoded.
    if (size > 0 && data) out.assign(data, data + size);
    WebPFree(data);
#else
    (void)image;
    (void)quality;
    (void)lossless;
#endif
    return out;
}

bool write_png(const std::string& path, const Image& image) { return write_file(path, png(image)); }

bool write_webp(const std::string& path, const Image& image, float quality, bool lossless) {
    return write_file(path, webp(image, quality, lossless));
}

}  // namespace engine::image_write
