/*
 * Edits and resamples RGBA8 pictures on the CPU, working directly on the byte array. Premultiplied
 * pictures should go through unpremultiply() before bleed(), because bleed() copies colour bytes
 * as they stand and would spread darkened edge colours. Scaling comes after both, since it mixes
 * in the colour of transparent pixels too. crop() is a paste() at a negated offset into a blank
 * picture.
 */
#include "engine/gfx/image_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine::image_ops {

void unpremultiply(Image& image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const int a = image.rgba[i + 3];
        // Alpha 0 has nothing to divide by, and alpha 255 would leave the colour unchanged.
        if (a == 0 || a == 255) continue;
        // Adding a / 2 rounds to nearest: 64 at alpha 128 becomes (16320 + 64) / 128 = 128. A
        // colour above its alpha would overflow the byte, as 130 at alpha 128 gives 259, hence the
        // limit.
        for (size_t c = 0; c < 3; ++c)
            image.rgba[i + c] = uint8_t(std::min(255, (image.rgba[i + c] * 255 + a / 2) / a));
    }
}

void bleed(Image& image, int radius) {
    if (image.empty() || radius <= 0) return;
    const int w = image.width, h = image.height;
    // Breadth-first rings out of the visible pixels: each ring takes the colour of a neighbour of
    // the ring before, which is as near a visible pixel as any.
    std::vector<int> ring, next;
    std::vector<uint8_t> done(size_t(w) * size_t(h), 0);
    for (int i = 0; i < w * h; ++i)
        if (image.rgba[size_t(i) * 4 + 3] > 0) {
            done[size_t(i)] = 1;
            ring.push_back(i);
        }
    // One step reaches all eight neighbours, so a diagonal costs the same as a straight move: with
    // radius 2 a visible pixel at (0, 0) reaches (2, 2). The loop ends early once a ring finds
    // nothing new.
    for (int step = 0; step < radius && !ring.empty(); ++step) {
        next.clear();
        for (int i : ring) {
            const int x = i % w, y = i / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int n = ny * w + nx;
                    if (done[size_t(n)]) continue;
                    // Marked when queued rather than when visited, so a pixel with several
                    // neighbours in the ring is coloured and queued once.
                    done[size_t(n)] = 1;
                    // Three bytes only: the alpha stays 0 and the pixel remains invisible.
                    std::memcpy(&image.rgba[size_t(n) * 4], &image.rgba[size_t(i) * 4], 3);
                    next.push_back(n);
                }
        }
        ring.swap(next);
    }
}

Image scale_bilinear(const Image& image, int width, int height) {
    if (image.empty() || width <= 0 || height <= 0) return {};
    Image out(width, height);
    const float sx = float(image.width) / float(width), sy = float(image.height) / float(height);
    for (int y = 0; y < height; ++y) {
        // The half offsets line up pixel centres: from 4 rows to 2, sy is 2 and row 0 samples at
        // 0.5, midway between source rows 0 and 1. Enlarging 2 rows to 4 puts row 0 at -0.25,
        // which the clamp brings back to the edge.
        const float fy = std::clamp((float(y) + 0.5f) * sy - 0.5f, 0.0f, float(image.height - 1));
        const int y0 = int(fy), y1 = std::min(y0 + 1, image.height - 1);
        const float ty = fy - float(y0);
        for (int x = 0; x < width; ++x) {
            const float fx = std::clamp((float(x) + 0.5f) * sx - 0.5f, 0.0f, float(image.width - 1));
            const int x0 = int(fx), x1 = std::min(x0 + 1, image.width - 1);
            const float tx = fx - float(x0);
            auto at = [&](int px, int py, int c) {
                return float(image.rgba[(size_t(py) * size_t(image.width) + size_t(px)) * 4 + size_t(c)]);
            };
            // Channels are blended independently: halfway between an opaque 200 and a transparent
            // 0 the colour is 100 at alpha 128, the dark fringe that bleed() prevents.
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * tx;
                const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * tx;
                out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t(std::lround(std::clamp(top + (bottom - top) * ty, 0.0f, 255.0f)));
            }
        }
    }
    return out;
}

Box visible_box(const Image& image) {
    // Starts inside out so the first visible pixel sets all four edges; x1 still at -1 afterwards
    // means none was found.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    // Both edges are inclusive, hence the + 1: columns 3 to 5 are 3 wide.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Image crop(const Image& image, int x, int y, int width, int height) {
    Image out(width, height);
    if (out.empty()) return out;
    paste(out, image, -x, -y);
    return out;
}

void paste(Image& dst, const Image& src, int x, int y) {
    // The range is in source columns. A source 10 wide pasted at x = -3 onto a picture 5 wide
    // gives 3 to 8, which lands on columns 0 to 4.
    const int from_x = std::max(0, -x), to_x = std::min(src.width, dst.width - x);
    if (to_x <= from_x) return;
    // Rows are copied with memcpy, so src and dst must be separate pictures.
    for (int sy = std::max(0, -y); sy < src.height && sy + y < dst.height; ++sy)
        std::memcpy(&dst.rgba[(size_t(sy + y) * size_t(dst.width) + size_t(x + from_x)) * 4],
                    &src.rgba[(size_t(sy) * size_t(src.width) + size_t(from_x)) * 4], size_t(to_x - from_x) * 4);
}

}  // namespace engine::image_ops
