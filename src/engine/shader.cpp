/*
 * Makes shaders from text or from a pair of files; load ends in from_source, and a newly made
 * shader takes its id from one process-wide counter.
 */
#include "engine/shader.h"

#include <fstream>
#include <sstream>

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

}  // namespace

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
    // A missing vertex file is no failure: vert stays empty, which selects the standard stage.
    read_text(path + ".vert", vert);
    return from_source(std::move(vert), std::move(frag));
}

}  // namespace engine
