// The standard lighting and fog, shared by the standard material and by custom shaders that
// `#include "lighting.glsl"`. Declares the frame uniforms it reads (the renderer sets them on
// every program that declares them), so a shader that includes it must not declare them again.
// Colours in and out of light() and fog() are linear; to_linear / to_srgb convert.

uniform vec3 u_camera_position;
uniform vec3 u_sun_direction;  // toward the sun, normalised
uniform vec3 u_sun_color;      // linear, times its energy; zero when the sun is off
uniform vec3 u_ambient;        // linear
uniform vec4 u_fog;            // linear colour, density (0: no fog)
uniform int u_light_count;
uniform vec4 u_light_position[8];  // xyz world position, w range
uniform vec4 u_light_color[8];     // linear, times its energy

vec3 to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

vec3 to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec3 shade(vec3 n, vec3 v, vec3 l, vec3 radiance, vec3 diffuse, vec3 f0, float shininess) {
    float ndl = max(dot(n, l), 0.0);
    vec3 h = normalize(l + v);
    float specular = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 8.0;
    return radiance * ndl * (diffuse + f0 * specular);
}

// Ambient, sun and point lights on a surface of this linear albedo at a world point. `n` is the
// normal already turned toward the viewer's side.
vec3 light(vec3 albedo, vec3 n, vec3 world, float roughness, float metallic) {
    vec3 v = normalize(u_camera_position - world);
    float a = max(roughness * roughness, 0.01);
    float shininess = max(2.0 / (a * a) - 2.0, 1.0);
    vec3 diffuse = albedo * (1.0 - metallic);
    vec3 f0 = mix(vec3(0.04), albedo, metallic);
    vec3 color = u_ambient * diffuse;
    color += shade(n, v, u_sun_direction, u_sun_color, diffuse, f0, shininess);
    for (int i = 0; i < u_light_count; ++i) {
        vec3 to_light = u_light_position[i].xyz - world;
        float dist = length(to_light);
        float fall = clamp(1.0 - dist / u_light_position[i].w, 0.0, 1.0);
        color += shade(n, v, to_light / max(dist, 1e-4), u_light_color[i].rgb * fall * fall, diffuse, f0, shininess);
    }
    return color;
}

// How much of the fog colour covers a point (0..1).
float fog_amount(vec3 world) {
    return 1.0 - exp(-u_fog.a * length(world - u_camera_position));
}

// Toward the fog colour; an additive surface fades to nothing instead.
vec3 fog(vec3 color, vec3 world) {
    return mix(color, u_fog.rgb, fog_amount(world));
}
vec3 fog_additive(vec3 color, vec3 world) {
    return color * (1.0 - fog_amount(world));
}
