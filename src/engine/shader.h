#pragma once
// A custom GLSL ES 3.00 program given as text. Both stages are written without the #version line
// (the renderer prepends it). An empty vertex stage takes the standard one, so a fragment stage can
// read the standard varyings v_world, v_normal, v_color and v_uv. Uniforms the renderer sets when
// the program declares them: u_model, u_view, u_projection, u_normal_matrix, u_camera_position,
// u_time, u_fade (the visibility-range fade, 1 when fully shown); every material parameter is set
// on the uniform of the same name. Without a vertex stage of its own the program may also be drawn
// instanced (INSTANCED defined) when nodes sharing its mesh are batched.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Shader {
public:
    std::string vertex;
    std::string fragment;

    static std::shared_ptr<Shader> from_source(std::string vertex, std::string fragment);
    // Reads path + ".vert" (optional) and path + ".frag"; nullptr when the fragment file is missing.
    static std::shared_ptr<Shader> load(const std::string& path);

    // Bumped whenever the text changes so the renderer recompiles.
    unsigned revision = 0;
    // Unique for the process, so a compiled program is never mistaken for another shader's.
    const uint64_t id = _next_id();

private:
    static uint64_t _next_id();
};

}  // namespace engine
