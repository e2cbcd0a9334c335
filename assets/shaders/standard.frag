// The standard material: sRGB vertex colour times albedo (times the albedo texture when there is
// one), lit by the sun, ambient light and a few point lights (Lambert diffuse, normalised
// Blinn-Phong specular from roughness, metallic tint), plus emission and exponential fog; written
// back sRGB-encoded. UNLIT skips the lighting; ADDITIVE fades to nothing in fog instead of to the
// fog colour.
#include "lighting.glsl"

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
uniform sampler2D u_albedo_texture;
uniform float u_use_albedo_texture;
uniform vec2 u_albedo_texture_layout;  // x: rows bottom to top, y: premultiplied

out vec4 o_color;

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
    if (u_use_albedo_texture > 0.5) {
        vec2 uv = vec2(v_uv.x, mix(v_uv.y, 1.0 - v_uv.y, u_albedo_texture_layout.x));
        vec4 t = texture(u_albedo_texture, uv);
        if (u_albedo_texture_layout.y > 0.5 && t.a > 0.0) t.rgb /= t.a;
        base *= t;
    }
    vec3 albedo = mix(base.rgb, to_linear(base.rgb), u_vertex_srgb);
    vec3 color;
#ifdef UNLIT
    color = albedo;
#else
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    color = light(albedo, n, v_world, u_roughness, u_metallic);
#endif
    color += u_emission;
#ifdef ADDITIVE
    color = mix(color, fog_additive(color, v_world), u_receive_fog);
#else
    color = mix(color, fog(color, v_world), u_receive_fog);
#endif
    float alpha = mix(base.a * u_fade, 1.0, u_opaque);
    o_color = vec4(to_srgb(color), alpha);
}
