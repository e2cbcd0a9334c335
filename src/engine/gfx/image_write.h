#pragma once
// PNG (stb_image_write) and WebP (libwebp) encoding of RGBA8 pictures. WebP is native only: the
// browser build has no libwebp and returns empty results there.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/image.h"

namespace engine::image_write {

// Empty on failure (or an empty image).
std::vector<uint8_t> png(const Image& image);
// quality 0 to 100; lossless ignores it.
std::vector<uint8_t> webp(const Image& image, float quality = 90.0f, bool lossless = false);

// Write through name.tmp and a rename, so a reader never sees half a file. False on failure.
bool write_png(const std::string& path, const Image& image);
bool write_webp(const std::string& path, const Image& image, float quality = 90.0f, bool lossless = false);

}  // namespace engine::image_write
