#pragma once
// Small blends the code-built models share: smoothstep and colour mixing (on sRGB values, as
// the models' colour constants give them).

#include <algorithm>

#include "engine/vec.h"

namespace art {

// s^2 (3 - 2 s) with s = clamp((x - a) / (b - a), 0, 1).
inline float smoothstep(float a, float b, float x) {
    const float s = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return s * s * (3 - 2 * s);
}

// a moved the fraction k of the way to b, alpha included.
inline engine::Color mix(engine::Color a, engine::Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

}  // namespace art
