#pragma once
// Pixel probes of the rendering tests: colour distance and the nearest pixel in a rectangle.

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas.h"
#include "engine/gfx/image.h"

namespace pixel_probes {

// The largest channel difference, in 0..255.
inline float distance(engine::Color a, engine::Color b) {
    return 255.0f * std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The pixel of `image` within `r` (pixels) nearest to `want`, and its distance.
inline float nearest(const engine::Image& image, engine::Rect r, engine::Color want) {
    float best = 1e9f;
    for (int y = int(r.y); y < int(r.y + r.h); ++y) {
        for (int x = int(r.x); x < int(r.x + r.w); ++x) best = std::min(best, distance(image.pixel(x, y), want));
    }
    return best;
}

}  // namespace pixel_probes
