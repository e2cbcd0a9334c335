// The road: vertex colours (asphalt, lines, kerbs, arrows) lit like the standard material, with a
// fine grain on the asphalt when asphalt_grain is set. asphalt_gain scales the colour against the
// grain's mean darkening, so the road keeps its painted colours on average.
#include "lighting.glsl"

in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;

uniform vec3 asphalt_gain;
uniform int asphalt_grain;

out vec4 o_color;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

void main() {
    vec3 albedo = to_linear(v_color.rgb);
    float detail = 0.305;
    if (asphalt_grain != 0) {
        vec2 cell = floor(v_world.xz * 9.0);
        detail = 0.275 + 0.06 * hash(cell);
    }
    albedo = clamp(albedo * asphalt_gain * detail, 0.0, 1.0);
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 color = fog(light(albedo, n, v_world, 0.86, 0.0), v_world);
    o_color = vec4(to_srgb(color), 1.0);
}
