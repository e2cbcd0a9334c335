/*
 * Evaluates colour gradients at a position and paints them into RGBA byte images, either left to
 * right or outward from the centre. Sampling walks the stops in offset order, so unordered stops
 * are sorted in a copy and the caller's gradient stays unchanged. The image builders sort once,
 * ahead of their pixel loops.
 */
#include "engine/gfx/gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

uint8_t byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void put(Image& image, int x, int y, Color c) {
    uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(c.a);
}

Gradient sorted(const Gradient& g) {
    Gradient s = g;
    // Stability matters for stops sharing an offset: with A at 0, B and C at 0.5 and D at 1, t =
    // 0.5 gives B while 0.6 blends C to D by 0.2, a hard edge.
    std::stable_sort(s.stops.begin(), s.stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
    return s;
}

Color mix(Color a, Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// `stops` sorted by offset.
Color sample(const std::vector<GradientStop>& stops, float t) {
    if (stops.empty()) return {0, 0, 0, 0};
    if (!(t > stops.front().offset)) return stops.front().color;  // also a NaN
    for (size_t i = 1; i < stops.size(); ++i) {
        const GradientStop& a = stops[i - 1];
        const GradientStop& b = stops[i];
        if (t <= b.offset) {
            float span = b.offset - a.offset;
            return span > 0.0f ? mix(a.color, b.color, (t - a.offset) / span) : b.color;
        }
    }
    return stops.back().color;
}

}  // namespace

Color Gradient::at(float t) const {
    // Stops already in order are sampled in place, without a copy.
    if (std::is_sorted(stops.begin(), stops.end(),
                       [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; }))
        return sample(stops, t);
    return sample(sorted(*this).stops, t);
}

Image linear_gradient_image(const Gradient& gradient, int width, int height) {
    Image out(width, height);
    if (out.empty()) return out;
    Gradient g = sorted(gradient);
    for (int x = 0; x < out.width; ++x) {
        // Dividing by width - 1 puts the end columns exactly at 0 and 1; a single column would
        // divide by zero, so it takes 0.
        Color c = sample(g.stops, out.width > 1 ? float(x) / float(out.width - 1) : 0.0f);
        for (int y = 0; y < out.height; ++y) put(out, x, y, c);
    }
    return out;
}

Image radial_gradient_image(const Gradient& gradient, int size) {
    Image out(size, size);
    if (out.empty()) return out;
    Gradient g = sorted(gradient);
    const float half = float(out.width) * 0.5f;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Distances run from pixel centres: at size 4 the corner pixel is 1.5 off on both
            // axes, giving t of about 1.06, past the inscribed circle.
            float dx = float(x) + 0.5f - half, dy = float(y) + 0.5f - half;
            put(out, x, y, sample(g.stops, std::sqrt(dx * dx + dy * dy) / half));
        }
    return out;
}

}  // namespace engine
