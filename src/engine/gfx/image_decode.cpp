/*
 * Turns PNG and WebP bytes, or a picture file, into an RGBA8 Image, answering failure with an
 * empty one. file() reads the bytes and passes them to decode(), which picks png() or webp() by
 * the signature sniff() finds. Both decoders take the size from the header first and check it with
 * sane() before the output is allocated. In the browser build a path ending in .webp leaves this
 * route and collects pixels the page has already decoded.
 */
#include "engine/gfx/image_decode.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// Static linkage: another part of the program may carry its own copy of the implementation.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// The same number as MAX_SIDE, so stb_image refuses what sane() would; change the two together.
#define STBI_MAX_DIMENSIONS 8192
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <webp/decode.h>
#endif

namespace engine::image_decode {

namespace {

// Both limits are inclusive: 8192 x 1 passes, 8193 x 1 and 0 x 5 do not. At the largest size w * h
// * 4 is 268435456, so byte counts still fit an int.
bool sane(int w, int h) { return w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE; }

// An empty file counts as read; sniff() then finds no signature in its zero bytes.
bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

Format sniff(const uint8_t* data, size_t size) {
    static const uint8_t PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data && size >= 8 && std::memcmp(data, PNG, 8) == 0) return Format::Png;
    // Bytes 4 to 7 hold the RIFF length, which differs from file to file, so the compare skips
    // them.
    if (data && size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Format::Webp;
    return Format::Unknown;
}

Image png(const uint8_t* data, size_t size) {
    // stb_image takes the length as an int, so a larger buffer has to be turned away before the
    // cast.
    if (!data || size == 0 || size > size_t(INT32_MAX)) return {};
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels) || !sane(w, h)) {
        std::fprintf(stderr, "image: not a PNG picture of a usable size\n");
        return {};
    }
    // The final 4 asks for RGBA whatever the file stores, which is what makes the copy below the
    // right length; `channels` receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels || !sane(w, h)) {
        std::fprintf(stderr, "image: PNG: %s\n", stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
        // Freeing null does nothing, so this branch serves a failed decode as well as a bad size.
        stbi_image_free(pixels);
        return {};
    }
    Image out(w, h);
    std::memcpy(out.rgba.data(), pixels, out.rgba.size());
    stbi_image_free(pixels);
    return out;
}

Image webp(const uint8_t* data, size_t size) {
#ifdef __EMSCRIPTEN__
    (void)data;
    (void)size;
    std::fprintf(stderr, "image: WebP from memory is not decoded in the browser; preload the file\n");
    return {};
#else
    int w = 0, h = 0;
    if (!data || size == 0 || !WebPGetInfo(data, size, &w, &h) || !sane(w, h)) {
        std::fprintf(stderr, "image: not a WebP picture of a usable size\n");
        return {};
    }
    Image out(w, h);
    // Decodes straight into the picture's own memory, so there is no second buffer to free; w * 4
    // is the stride of tightly packed rows.
    if (!WebPDecodeRGBAInto(data, size, out.rgba.data(), out.rgba.size(), w * 4)) {
        std::fprintf(stderr, "image: WebP: cannot decode\n");
        return {};
    }
    return out;
#endif
}

Image decode(const std::vector<uint8_t>& bytes) {
    switch (sniff(bytes.data(), bytes.size())) {
        case Format::Png: return png(bytes.data(), bytes.size());
        case Format::Webp: return webp(bytes.data(), bytes.size());
        case Format::Unknown: break;
    }
    std::fprintf(stderr, "image: neither PNG nor WebP\n");
    return {};
}

Image file(const std::string& path) {
#ifdef __EMSCRIPTEN__
    // Here the name decides, not the magic bytes, and the match is case-sensitive.
    if (ends_with(path, ".webp")) {
        // The page's preload step decoded it with the browser's own decoder.
        int w = 0, h = 0;
        char* pixels = emscripten_get_preloaded_image_data(path.c_str(), &w, &h);
        if (!pixels || !sane(w, h)) {
            std::free(pixels);
            std::fprintf(stderr, "image: %s was not decoded by the page\n", path.c_str());
            return {};
        }
        Image out(w, h);
        std::memcpy(out.rgba.data(), pixels, out.rgba.size());
        std::free(pixels);
        return out;
    }
#else
    (void)&ends_with;
#endif
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes)) {
        std::fprintf(stderr, "image: cannot read %s\n", path.c_str());
        return {};
    }
    Image out = decode(bytes);
    // decode() has already printed a reason but does not know the path, so this line adds it.
    if (out.empty()) std::fprintf(stderr, "image: %s is not a picture we can read\n", path.c_str());
    return out;
}

}  // namespace engine::image_decode
