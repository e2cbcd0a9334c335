#pragma once
// Decoding of PNG (stb_image) and WebP pictures into straight-alpha RGBA8, rows top to bottom.
// WebP goes through libwebp natively; the browser build has no libwebp, so there a WebP file is
// decoded by the browser itself while the page preloads it (see web/image_preload.js) and read
// back here by path. A picture that cannot be decoded is an empty Image and a line on stderr.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/image.h"

namespace engine::image_decode {

enum class Format { Unknown, Png, Webp };

// By the file's magic bytes, not by its name.
Format sniff(const uint8_t* data, size_t size);

Image png(const uint8_t* data, size_t size);
// Always empty in the browser build (no decoder in the module): load WebP files with file().
Image webp(const uint8_t* data, size_t size);
// PNG or WebP by the magic bytes.
Image decode(const std::vector<uint8_t>& bytes);
// Reads and decodes a picture file; in the browser a preloaded .webp comes from the page's decoder.
Image file(const std::string& path);

// Pictures larger than this a side are refused before any pixel memory is taken.
constexpr int MAX_SIDE = 8192;

}  // namespace engine::image_decode
