// A soft ground shadow under a vehicle: darkest under the middle of the quad, fading to nothing
// at its rounded edge; the instance colour's alpha is its strength (0 nothing, 1 full).
in vec4 v_color;
in vec2 v_uv;

out vec4 o_color;

void main() {
    vec2 d = v_uv * 2.0 - 1.0;
    float r = length(d * vec2(1.0, 1.08));
    float shade = 1.0 - smoothstep(0.45, 1.0, r);
    o_color = vec4(0.02, 0.03, 0.05, 0.7 * shade * v_color.a);
}
