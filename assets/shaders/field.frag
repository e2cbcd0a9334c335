// The valley's ground plane: meadow green broken by soft patches of a lighter and a drier grass,
// from a cheap value noise over the world position.
#include "lighting.glsl"

in vec3 v_world;
in vec3 v_normal;

out vec4 o_color;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0)), u.x), u.y);
}

void main() {
    float spots = noise(v_world.xz * 0.045) * 0.65 + noise(v_world.xz * 0.31) * 0.35;
    vec3 meadow = to_linear(vec3(0.42, 0.64, 0.29));
    vec3 light_grass = to_linear(vec3(0.53, 0.71, 0.33));
    vec3 dry = to_linear(vec3(0.60, 0.64, 0.33));
    vec3 albedo = mix(meadow, light_grass, smoothstep(0.45, 0.75, spots));
    albedo = mix(albedo, dry, smoothstep(0.78, 0.95, spots) * 0.6);
    vec3 color = fog(light(albedo, normalize(v_normal), v_world, 0.95, 0.0), v_world);
    o_color = vec4(to_srgb(color), 1.0);
}
