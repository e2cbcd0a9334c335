#pragma once
// Compiling and linking a GLSL ES 3.00 program, keeping what the driver said (errors and warnings)
// so the caller can show it. One helper for the renderer and the canvas. Needs a current GL context.

#include <string>

namespace engine {

// The linked program, or 0. `log` receives the driver's info logs, each introduced by the stage it
// came from ("vertex: ", "fragment: ", "link: "); empty when the driver said nothing.
unsigned build_gl_program(const std::string& vertex, const std::string& fragment, std::string& log);

}  // namespace engine
