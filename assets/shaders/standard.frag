// The standard material: sRGB vertex colour times albedo, lit by the sun, ambient light and a few
// point lights (Lambert diffuse, normalised Blinn-Phong specular from roughness, metallic tint),
// plus emission and exponential fog; written back sRGB-encoded. UNLIT skips the lighting; ADDITIVE
// fades to nothing in fog instead of to the fog colour.
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;

uniform vec4 u_albedo;
uniform float u_use_vertex_color;
uniform float u_vertex_srgb;
uniform float u_roughness;
uniform float u_metallic;
uniform vec3 u_emission;
uniform float u_receive_fog;
uniform float u_opaque;  // 1: the colour's alpha is carried but not used
uniform float u_fade;    // the visibility-range fade, 1 fully shown

uniform vec3 u_camera_position;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec4 u_fog;
uniform int u_light_count;
uniform vec4 u_light_position[8];
uniform vec4 u_light_color[8];

out vec4 o_color;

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

// A 4x4 ordered dither: an opaque surface fading out drops a growing share of its pixels.
float dither_threshold() {
    ivec2 p = ivec2(gl_FragCoord.xy) & 3;
    int i = p.x + p.y * 4;
    const float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    return (m[i] + 0.5) / 16.0;
}

void main() {
    if (u_opaque > 0.5 && u_fade < 1.0 && u_fade <= dither_threshold()) discard;
    vec4 base = mix(vec4(1.0), v_color, u_use_vertex_color) * u_albedo;
    vec3 albedo = mix(base.rgb, to_linear(base.rgb), u_vertex_srgb);
    vec3 color;
#ifdef UNLIT
    color = albedo;
#else
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(u_camera_position - v_world);
    float a = max(u_roughness * u_roughness, 0.01);
    float shininess = max(2.0 / (a * a) - 2.0, 1.0);
    vec3 diffuse = albedo * (1.0 - u_metallic);
    vec3 f0 = mix(vec3(0.04), albedo, u_metallic);
    color = u_ambient * diffuse;
    color += shade(n, v, u_sun_direction, u_sun_color, diffuse, f0, shininess);
    for (int i = 0; i < u_light_count; ++i) {
        vec3 to_light = u_light_position[i].xyz - v_world;
        float dist = length(to_light);
        float fall = clamp(1.0 - dist / u_light_position[i].w, 0.0, 1.0);
        color += shade(n, v, to_light / max(dist, 1e-4), u_light_color[i].rgb * fall * fall, diffuse, f0, shininess);
    }
#endif
    color += u_emission;
    float fog = u_receive_fog * (1.0 - exp(-u_fog.a * length(v_world - u_camera_position)));
#ifdef ADDITIVE
    color *= 1.0 - fog;
#else
    color = mix(color, u_fog.rgb, fog);
#endif
    float alpha = mix(base.a * u_fade, 1.0, u_opaque);
    o_color = vec4(to_srgb(color), alpha);
}
