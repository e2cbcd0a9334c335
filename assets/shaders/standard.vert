// The standard vertex stage: world position, normal by the inverse transpose (non-uniform scale),
// vertex colour, both uv sets; instanced draws add a per-instance affine transform (three rows) and colour,
// joined draws a per-part one.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 8) in vec2 a_uv2;
#ifdef INSTANCED
layout(location = 4) in vec4 a_instance_row0;
layout(location = 5) in vec4 a_instance_row1;
layout(location = 6) in vec4 a_instance_row2;
layout(location = 7) in vec4 a_instance_color;
#endif
#ifdef JOINED
// A joined draw: three rows of each part's affine transform; a vertex names its part in a_uv2.x.
uniform vec4 u_parts[JOIN_ROWS];
#endif

uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view;
uniform mat4 u_projection;

out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec2 v_uv2;

void main() {
    vec4 local = vec4(a_position, 1.0);
    vec3 normal = a_normal;
    vec4 color = a_color;
#ifdef INSTANCED
    mat4 instance = transpose(mat4(a_instance_row0, a_instance_row1, a_instance_row2, vec4(0.0, 0.0, 0.0, 1.0)));
    local = instance * local;
    normal = transpose(inverse(mat3(instance))) * normal;
    color *= a_instance_color;
#endif
#ifdef JOINED
    int k = 3 * int(a_uv2.x + 0.5);
    mat4 part = transpose(mat4(u_parts[k], u_parts[k + 1], u_parts[k + 2], vec4(0.0, 0.0, 0.0, 1.0)));
    local = part * local;
    normal = transpose(inverse(mat3(part))) * normal;
#endif
    vec4 world = u_model * local;
    v_world = world.xyz;
    v_normal = u_normal_matrix * normal;
    v_color = color;
    v_uv = a_uv;
#ifdef JOINED
    v_uv2 = vec2(0.0);
#else
    v_uv2 = a_uv2;
#endif
    gl_Position = u_projection * u_view * world;
}
