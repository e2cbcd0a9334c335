// The paint of a scene-built vehicle. The first uv set picks what a vertex takes: u = 0 its own
// colour, 1 the body paint, 2 the trim (times the vertex colour, which shades and dents darken).
// The second uv set marks lamps (x = +1 red, -1 blue or amber); `flash` (-1 to 1) lights the red
// ones while positive and the others while negative.
#include "lighting.glsl"

in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec2 v_uv2;

uniform vec4 body_paint;
uniform vec4 trim;
uniform float flash;

out vec4 o_color;

void main() {
    vec3 base = v_color.rgb;
    float role = floor(v_uv.x + 0.5);
    if (role == 1.0) base *= body_paint.rgb;
    else if (role == 2.0) base *= trim.rgb;
    vec3 albedo = to_linear(base);
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 color = light(albedo, n, v_world, 0.55, 0.0);
    float glow = max(v_uv2.x * flash, 0.0);
    color += albedo * (0.12 + 1.6 * glow) * step(0.5, abs(v_uv2.x));
    color = fog(color, v_world);
    o_color = vec4(to_srgb(color), 1.0);
}
