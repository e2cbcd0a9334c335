#pragma once
// A custom GLSL ES 3.00 program given as text. Both stages are written without the #version line
// (the renderer prepends it). An empty vertex stage takes the standard one, so a fragment stage can
// read the standard varyings v_world, v_normal, v_color, v_uv and v_uv2. A line
// `#include "lighting.glsl"` brings in the standard lighting and fog (light(), fog(), to_linear(),
// to_srgb() and the frame uniforms they read). The frame uniforms a program may declare are listed
// in docs/renderer.md; every material parameter is set on the uniform of the same name, a texture
// parameter on a sampler2D. Without a vertex stage of its own the program may also be drawn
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
    // The text with each `#include "name"` line replaced by the built-in file of that name; an
    // unknown name becomes an #error line, so the compile fails and says which.
    static std::string expand_includes(const std::string& text);

    // Bumped whenever the text changes so the renderer recompiles.
    unsigned revision = 0;
    // Unique for the process, so a compiled program is never mistaken for another shader's.
    const uint64_t id = _next_id();

private:
    static uint64_t _next_id();
};

}  // namespace engine
