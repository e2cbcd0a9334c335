/*
 * Compiles the road shader on first use and hands out separate materials that share it.
 */
#include "town/road_paint.h"

#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/shader.h"

namespace art::road_paint {

const std::shared_ptr<engine::Shader>& road_shader() {
    static const std::shared_ptr<engine::Shader> shader = [] {
        // A missing built-in yields null, which must not reach a string, so empty text is passed
        // instead.
        const char* text = engine::builtin_shader("road.frag");
        return engine::Shader::from_source("", text ? text : "");
    }();
    return shader;
}

std::shared_ptr<engine::Material> asphalt_material() {
    auto m = std::make_shared<engine::Material>();
    m->shader = road_shader();
    // Drawn from both sides, so the road's winding does not matter.
    m->cull = engine::Cull::Disabled;
    m->roughness = 0.86f;
    m->set_param("asphalt_gain", engine::Vec3{3.28f, 3.48f, 2.98f});
    m->set_param("asphalt_grain", 1);
    return m;
}

}  // namespace art::road_paint
