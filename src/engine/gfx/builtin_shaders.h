#pragma once
// The GLSL sources of assets/shaders, compiled into the engine as text.

namespace engine {

// The text of a file of assets/shaders by its file name ("standard.frag"), or nullptr.
const char* builtin_shader(const char* name);

}  // namespace engine
