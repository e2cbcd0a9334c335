// The showroom floor: a dark polished disc with rings and spokes about the car, scaled to the car
// by scale_factor (a shorter car gets a tighter pattern), fading out into the distance.
#include "lighting.glsl"

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;

uniform float scale_factor;

// The floor plane's size in metres: its uvs run 0..1 across it.
const float SIZE = 520.0;

out vec4 o_color;

void main() {
    vec2 p = (v_uv - 0.5) * SIZE * scale_factor;
    float r = length(p);
    float a = atan(p.y, p.x);
    // Rings every metre of pattern, a brighter one where the car stands, and 24 faint spokes.
    float ring = 1.0 - smoothstep(0.0, 0.06, abs(fract(r) - 0.5) * 2.0 - 0.9);
    float stand = 1.0 - smoothstep(0.0, 0.08, abs(r - 3.0));
    float spoke = 1.0 - smoothstep(0.0, 0.02, abs(fract(a * 24.0 / 6.2831853) - 0.5) * 2.0 - 0.96);
    float near = 1.0 - smoothstep(2.0, 9.0, r);
    vec3 base = vec3(0.055, 0.085, 0.13);
    vec3 albedo = base + vec3(0.05, 0.09, 0.13) * ring * near + vec3(0.2, 0.55, 0.75) * stand * 0.6
                + vec3(0.03, 0.05, 0.07) * spoke * near;
    albedo *= mix(0.45, 1.0, near);
    vec3 color = fog(light(albedo, normalize(v_normal), v_world, 0.35, 0.0), v_world);
    o_color = vec4(to_srgb(color), 1.0);
}
