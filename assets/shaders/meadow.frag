// The ground plane at the lowest quality: one flat meadow green, lit and fogged, no noise.
#include "lighting.glsl"

in vec3 v_world;
in vec3 v_normal;

out vec4 o_color;

void main() {
    vec3 albedo = to_linear(vec3(0.45, 0.66, 0.30));
    vec3 color = fog(light(albedo, normalize(v_normal), v_world, 0.95, 0.0), v_world);
    o_color = vec4(to_srgb(color), 1.0);
}
