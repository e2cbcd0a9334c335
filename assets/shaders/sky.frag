// The procedural sky: along each view direction, a gradient from the horizon to the zenith along the
// sky curve (Environment::sky_curve), another below the horizon (by the square root of the depth),
// and a sun disc. Colours arrive linear.
in vec2 v_ndc;

uniform mat4 u_inverse_view_projection;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_ground_horizon;
uniform vec3 u_ground_bottom;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
uniform float u_sun_disc;
uniform float u_sky_curve;

out vec4 o_color;

vec3 to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

void main() {
    vec4 near = u_inverse_view_projection * vec4(v_ndc, -1.0, 1.0);
    vec4 far = u_inverse_view_projection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 c;
    if (dir.y >= 0.0)
        c = mix(u_sky_horizon, u_sky_top, clamp(1.0 - pow(1.0 - asin(clamp(dir.y, 0.0, 1.0)) / 1.57079633, 1.0 / u_sky_curve), 0.0, 1.0));
    else
        c = mix(u_ground_horizon, u_ground_bottom, sqrt(clamp(-dir.y, 0.0, 1.0)));
    if (u_sun_disc < 1.0 && dot(dir, u_sun_direction) > u_sun_disc) c += u_sun_color;
    o_color = vec4(to_srgb(c), 1.0);
}
