// A camera-facing quad: the node's origin is the sprite's centre and each vertex's position.xy is
// its corner offset, in metres (world size, times the node's scale) or in pixels of the surface
// drawn into (u_sprite_fixed = 1, the same on screen at any distance). The standard fragment stage
// shades it; its normal points at the camera.
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec2 u_viewport;
uniform float u_sprite_fixed;

out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec2 v_uv2;

void main() {
    vec4 centre = u_view * u_model * vec4(0.0, 0.0, 0.0, 1.0);
    vec2 scale = vec2(length(u_model[0].xyz), length(u_model[1].xyz));
    vec2 corner = a_position.xy * scale;
    vec4 view;
    if (u_sprite_fixed > 0.5) {
        view = centre;
        gl_Position = u_projection * centre;
        gl_Position.xy += corner * 2.0 / max(u_viewport, vec2(1.0)) * gl_Position.w;
    } else {
        view = centre + vec4(corner, 0.0, 0.0);
        gl_Position = u_projection * view;
    }
    mat4 camera = inverse(u_view);
    v_world = (camera * view).xyz;
    v_normal = normalize(camera[2].xyz);
    v_color = a_color;
    v_uv = a_uv;
    v_uv2 = vec2(0.0);
}
