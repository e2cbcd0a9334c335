#pragma once
// Colour gradients drawn into pictures at run time: a strip along x for lookup and ramp textures,
// and a radial disc (centre to the middle of the right edge) for glows and halos. Colours are
// interpolated component by component as given (sRGB values, straight alpha).

#include <vector>

#include "engine/gfx/image.h"

namespace engine {

struct GradientStop {
    float offset = 0.0f;  // 0..1
    Color color;
};

struct Gradient {
    std::vector<GradientStop> stops;  // any order; equal offsets make a hard step

    // The colour at t: the first stop's before it, the last one's after it, transparent black
    // when there are no stops.
    Color at(float t) const;
};

// width x height, t running from the centre of the first column to the centre of the last.
Image linear_gradient_image(const Gradient& gradient, int width, int height = 1);
// size x size, t = distance from the picture's centre / (size / 2), sampled at pixel centres.
Image radial_gradient_image(const Gradient& gradient, int size);

}  // namespace engine
