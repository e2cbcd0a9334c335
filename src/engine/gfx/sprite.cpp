#include "engine/gfx/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/shader.h"

namespace engine {

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, Vec2 size, bool fixed_size)
    : MeshNode(std::move(name)), _size(size), _fixed(fixed_size) {
    material_override = Material::unlit();
    material_override->blend = Blend::Alpha;
    material_override->cull = Cull::Disabled;
    material_override->shader = shader();
    material_override->albedo_texture = std::move(texture);
    _rebuild();
}

std::shared_ptr<Shader> Sprite::shader() {
    static std::shared_ptr<Shader> s = [] {
        const char* vert = builtin_shader("sprite.vert");
        const char* frag = builtin_shader("standard.frag");
        return Shader::from_source(vert ? vert : "", frag ? frag : "");
    }();
    return s;
}

void Sprite::set_size(Vec2 size) {
    _size = size;
    _rebuild();
}

void Sprite::set_fixed_size(bool fixed) {
    _fixed = fixed;
    _rebuild();
}

void Sprite::_rebuild() {
    material_override->set_param("u_sprite_fixed", _fixed ? 1.0f : 0.0f);
    // A NaN or negative size draws nothing rather than a quad inside out.
    float hx = std::isfinite(_size.x) ? std::max(_size.x, 0.0f) * 0.5f : 0.0f;
    float hy = std::isfinite(_size.y) ? std::max(_size.y, 0.0f) * 0.5f : 0.0f;
    Surface s;
    // uv (0, 0) is the picture's top-left corner.
    s.positions = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
    s.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    s.indices = {0, 2, 1, 0, 3, 2};
    // Not drawn (no index names them): they only give the bounds depth, since the quad turns.
    float depth = std::max(hx, hy);
    s.positions.push_back({0, 0, -depth});
    s.positions.push_back({0, 0, depth});
    s.uvs.push_back({0, 0});
    s.uvs.push_back({0, 0});
    auto m = std::make_shared<Mesh>();
    m->add_surface(std::move(s));
    mesh = std::move(m);
}

}  // namespace engine
