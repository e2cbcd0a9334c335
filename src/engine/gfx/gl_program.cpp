/*
 * Builds a GL program from two shader texts and gathers the driver's messages into one log. Each
 * stage goes through compile_stage, which returns 0 on failure, and linking is tried when both
 * stages compiled. Messages pass through note, which labels them and puts each on a new line.
 */
#include "engine/gfx/gl_program.h"

#include <vector>

#include "engine/gfx/gl.h"

namespace engine {

namespace {

std::string info_log(GLuint object, bool program) {
    GLint length = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating zero, so 1 means an empty log.
    if (length <= 1) return {};
    std::vector<char> text(size_t(length) + 1, '\0');
    if (program) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string out(text.data());
    while (!out.empty() && (out.back() == '\n' || out.back() == '\0')) out.pop_back();
    return out;
}

void note(std::string& log, const char* stage, const std::string& text) {
    if (text.empty()) return;
    if (!log.empty()) log += '\n';
    log += stage;
    log += text;
}

GLuint compile_stage(GLenum type, const std::string& text, std::string& log) {
    GLuint s = glCreateShader(type);
    if (s == 0) {
        note(log, type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ", "no shader object");
        return 0;
    }
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    std::string said = info_log(s, false);
    // Some text is put in for a silent driver, so that a failure does not leave the log empty.
    if (!ok && said.empty()) said = "compilation failed";
    note(log, type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ", said);
    if (!ok) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned build_gl_program(const std::string& vertex, const std::string& fragment, std::string& log) {
    log.clear();
    GLuint vs = compile_stage(GL_VERTEX_SHADER, vertex, log);
    // Compiled even when the vertex stage failed, so that one build reports the errors of both.
    GLuint fs = compile_stage(GL_FRAGMENT_SHADER, fragment, log);
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        std::string said = info_log(program, true);
        if (!ok && said.empty()) said = "linking failed";
        note(log, "link: ", said);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Shaders still attached to a program are only marked here and go away with it; after a
    // failure they are freed at once.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

}  // namespace engine
