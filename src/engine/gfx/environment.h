#pragma once
// The world's light and air: a directional sun with ambient light, exponential fog and a procedural
// sky (a gradient from the horizon to the zenith along a curve, another below the horizon, and a
// sun disc).

#include "engine/core/vec.h"

namespace engine {

struct Environment {
    bool sky = true;
    Color background = Color::hex(0x404040);  // the clear colour when there is no sky
    Color sky_top = Color::hex(0x3d7fd1);
    Color sky_horizon = Color::hex(0xb9d4ef);
    Color ground_horizon = Color::hex(0x9a9a8c);
    Color ground_bottom = Color::hex(0x4c4a40);
    float sun_disc = 0.9995f;  // cosine of the sun disc's angular radius; 1 draws none
    // How the sky leaves the horizon colour for the top colour with the elevation e (0 at the
    // horizon, 1 at the zenith): mix by 1 - (1 - e)^(1 / sky_curve); small values keep the
    // horizon colour low, larger ones spread it upward.
    float sky_curve = 0.15f;
    static constexpr float MIN_SKY_CURVE = 0.001f;
    // The curve as drawn: at least MIN_SKY_CURVE (a zero, negative or NaN curve would divide by zero).
    float drawn_sky_curve() const { return sky_curve > MIN_SKY_CURVE ? sky_curve : MIN_SKY_CURVE; }

    bool sun_enabled = true;
    Vec3 sun_direction{0.3f, 0.8f, 0.5f};  // toward the sun; normalised when used
    Color sun_color{1, 1, 1, 1};             // sRGB
    float sun_energy = 1.0f;
    Color ambient_color{1, 1, 1, 1};         // sRGB
    float ambient_energy = 0.3f;

    bool fog_enabled = false;
    Color fog_color = Color::hex(0xb9d4ef);  // sRGB
    float fog_density = 0.01f;               // per metre: fog = 1 - exp(-density * distance)

    // What the sky shader draws along a world direction, sRGB (the same formula as the shader).
    Color sky_color(Vec3 direction) const;
    // The fraction of fog at a distance; 0 when fog is off.
    float fog_amount(float distance) const;
};

}  // namespace engine
