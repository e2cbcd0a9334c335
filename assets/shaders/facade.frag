// The town's storeys: vertex colours lit like the standard material, with every breakable section
// drawn from its age. v_uv holds the vertex tag: x the section (0..7 wall halves, 8 the top, 9 the
// floor), y the fragment of the top. A standing section draws as built; a breaking one (age 0..2)
// darkens and crumbles away in a dither that grows with its age, the top's fragments one after the
// other; a section gone for good (age 2) is not drawn, unless the rebuild has raised it back to
// that height, where it shows as fresh planking. The cutaway drops the top and the walls above
// knee height so a figure or a car inside or behind the storey stays in sight.
#include "lighting.glsl"

in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;

uniform highp mat4 u_model;
uniform vec2 extent;
uniform float roofline;
uniform int intact;
uniform vec4 face_a;
uniform vec4 face_b;
uniform float top_time;
uniform float rebuilding;
uniform vec2 cut;

out vec4 o_color;

const float DONE = 2.0;
const float BREAK = 1.46;

float hash(vec3 p) {
    return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453);
}

float section_age(int id) {
    if (id < 4) return face_a[id];
    if (id < 8) return face_b[id - 4];
    if (id == 8) return top_time;
    return -1.0;
}

void main() {
    vec3 albedo = to_linear(v_color.rgb);
    if (intact == 0 || cut != vec2(0.0)) {
        int id = int(v_uv.x + 0.5);
        float fragment = v_uv.y;
        // Storey-local height: the model carries no scale, only a turn and a lift.
        float height = v_world.y - u_model[3].y;
        float age = section_age(id);
        if (id == 8 && age >= 0.0 && age < DONE) {
            // The top's fragments go one after the other.
            age = clamp(age - 0.07 * fragment, 0.0, DONE - 0.001);
        }
        if (age >= DONE - 0.0001) {
            float raised = rebuilding * max(roofline, 0.01);
            if (rebuilding <= 0.0 || height > raised) discard;
            albedo = mix(albedo, vec3(0.72, 0.55, 0.33), 0.45);
        } else if (age >= 0.0) {
            float k = clamp(age / BREAK, 0.0, 1.0);
            if (hash(floor(v_world * 5.0)) < k) discard;
            albedo *= 1.0 - 0.55 * k;
        }
        if (cut != vec2(0.0) && id != 9 && (id == 8 || height > 1.15)) discard;
    }
    vec3 n = normalize(v_normal);
    vec3 color = fog(light(albedo, n, v_world, 0.54, 0.0), v_world);
    o_color = vec4(to_srgb(color), 1.0);
}
