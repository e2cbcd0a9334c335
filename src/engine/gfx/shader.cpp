/*
 * Turns GLSL text, or a pair of stage files, into a Shader and splices built-in sources into such
 * text. load reads the files and passes them to from_source, which stores them as given. Includes
 * stay in the stored text: expand_includes resolves them into a new string when it is called.
 */
#include "engine/gfx/shader.h"

#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/gfx/builtin_shaders.h"

namespace engine {

namespace {

bool read_text(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A built-in body is expanded in turn, so includes can nest. Text at depths 0 to 3 may pull in
// another file; at depth 4 the line becomes an #error, which also stops a file that includes
// itself.
std::string expand(const std::string& text, int depth) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        size_t start = line.find_first_not_of(" \t");
        if (start != std::string_view::npos && line.substr(start, 8) == "#include") {
            std::string_view rest = line.substr(start + 8);
            // With one quote open equals close, with none both are npos; either way the name stays
            // empty and the line becomes an #error.
            size_t open = rest.find('"'), close = rest.rfind('"');
            std::string name = open != close && open != std::string_view::npos
                                   ? std::string(rest.substr(open + 1, close - open - 1))
                                   : std::string();
            const char* body = name.empty() ? nullptr : builtin_shader(name.c_str());
            if (body && depth < 4)
                out += expand(body, depth + 1);
            else
                out += "#error cannot include " + (name.empty() ? std::string("an unnamed file") : name);
        } else {
            out += line;
        }
        out += '\n';
        pos = end + 1;
    }
    return out;
}

}  // namespace

std::string Shader::expand_includes(const std::string& text) { return expand(text, 0); }

uint64_t Shader::_next_id() {
    static uint64_t next = 1;
    return next++;
}

std::shared_ptr<Shader> Shader::from_source(std::string vertex, std::string fragment) {
    auto s = std::make_shared<Shader>();
    s->vertex = std::move(vertex);
    s->fragment = std::move(fragment);
    return s;
}

std::shared_ptr<Shader> Shader::load(const std::string& path) {
    std::string vert, frag;
    if (!read_text(path + ".frag", frag)) return nullptr;
    // read_text leaves its output alone on failure, so a missing file gives an empty vertex stage.
    read_text(path + ".vert", vert);
    return from_source(std::move(vert), std::move(frag));
}

}  // namespace engine
