# Writes the hand-written GLSL files into one C++ source as text, so the engine needs no shader
# files at run time (the browser build has no file system to read them from).
# Run with -DOUTPUT=<file.cpp> -DINPUTS=<a|b|...>.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(body "// Generated from assets/shaders by embed_shaders.cmake; edit the GLSL files instead.\n")
string(APPEND body "#include \"engine/gfx/builtin_shaders.h\"\n\n#include <cstring>\n\nnamespace engine {\n\nnamespace {\n\n")
string(APPEND body "struct Entry {\n    const char* name;\n    const char* text;\n};\n\nconst Entry ENTRIES[] = {\n")
foreach(input IN LISTS INPUTS)
  get_filename_component(name "${input}" NAME)
  file(READ "${input}" text)
  string(APPEND body "    {\"${name}\", R\"glsl(${text})glsl\"},\n")
endforeach()
string(APPEND body "};\n\n}  // namespace\n\nconst char* builtin_shader(const char* name) {\n")
string(APPEND body "    for (const Entry& e : ENTRIES)\n        if (std::strcmp(e.name, name) == 0) return e.text;\n    return nullptr;\n}\n\n}  // namespace engine\n")
file(WRITE "${OUTPUT}.new" "${body}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
