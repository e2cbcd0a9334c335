/*
 * Evaluates the sky gradient, sun disc and fog on the CPU; sky colours are decoded from sRGB,
 * mixed in linear light and encoded again at the end.
 */
#include "engine/gfx/environment.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Vec3 lin(Color c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }

}  // namespace

Color Environment::sky_color(Vec3 direction) const {
    if (!sky) return background;
    Vec3 d = direction.normalized();
    Vec3 c;
    if (d.y >= 0.0f) {
        float e = std::asin(std::clamp(d.y, 0.0f, 1.0f)) / 1.57079633f;
        // With a curve of 0.5 the exponent is 2, so halfway up (e = 0.5) t is 1 - 0.25 = 0.75.
        float t = std::clamp(1.0f - std::pow(1.0f - e, 1.0f / drawn_sky_curve()), 0.0f, 1.0f);
        c = lin(sky_horizon) + (lin(sky_top) - lin(sky_horizon)) * t;
    } else {
        // The root leaves the horizon colour quickly: d.y = -0.25 already gives t = 0.5.
        float t = std::sqrt(std::clamp(-d.y, 0.0f, 1.0f));
        c = lin(ground_horizon) + (lin(ground_bottom) - lin(ground_horizon)) * t;
    }
    if (sun_enabled && sun_disc < 1.0f && d.dot(sun_direction.normalized()) > sun_disc)
        c += lin(sun_color) * sun_energy;
    return {linear_to_srgb(c.x), linear_to_srgb(c.y), linear_to_srgb(c.z), 1.0f};
}

float Environment::fog_amount(float distance) const {
    if (!fog_enabled) return 0.0f;
    return 1.0f - std::exp(-fog_density * distance);
}

}  // namespace engine
