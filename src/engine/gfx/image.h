#pragma once
// An RGBA8 picture, rows top to bottom: what off-screen surfaces read back and the image writers take.

#include <cstdint>
#include <vector>

#include "engine/core/vec.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    Image() = default;
    Image(int w, int h) : width(w > 0 ? w : 0), height(h > 0 ? h : 0), rgba(size_t(width) * size_t(height) * 4, 0) {}

    bool empty() const { return width == 0 || height == 0; }
    // Transparent black outside the picture.
    Color pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

}  // namespace engine
