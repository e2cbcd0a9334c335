/*
 * Keeps the showroom floor, its light and the orbit state in one node that starts hidden. A garage
 * frame calls update_pose, which places and shows the node and runs the pause down; a drag shifts
 * the stored offset and refills that pause. Leaving the garage calls rest, which hides the node
 * and clears the state.
 */
#include "vehicles/paddock.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/primitives.h"
#include "engine/gfx/shader.h"
#include "sim/fleet.h"

namespace art {

namespace {

const std::shared_ptr<engine::Shader>& paddock_shader() {
    static const std::shared_ptr<engine::Shader> shader = [] {
        const char* text = engine::builtin_shader("paddock.frag");
        return engine::Shader::from_source("", text ? text : "");
    }();
    return shader;
}

}  // namespace

Paddock::Paddock() : engine::Node("Paddock") {
    floor_material = std::make_shared<engine::Material>();
    floor_material->shader = paddock_shader();
    floor_material->roughness = 0.35f;
    floor_material->set_param("scale_factor", 1.0f);
    auto* floor = add<engine::MeshNode>("Floor", engine::primitives::plane({SIZE, SIZE}));
    floor->material_override = floor_material;
    fill = add<engine::OmniLight>("Fill");
    fill->color = engine::Color::hex(0xdef4ff);
    fill->energy = 0.69f;
    fill->range = 8.5f;
    visible = false;
}

// A length of 4.2 gives a span of 2.68 and a scale of about 1.04. The clamp keeps fleet cars
// between about 0.82 and 1.18; other kinds use a span of 3.2.
float Paddock::scale_for(int model) {
    double span = 3.2;
    if (sim::fleet::has(model)) span = std::clamp(sim::fleet::get_car(model).length / 2 + 0.58, 2.36, 3.4);
    return float(2.78 / span);
}

// A non-finite delta is dropped, since a NaN would stay in the offset through every later drag.
void Paddock::drag(double delta) {
    if (!std::isfinite(delta)) return;
    rotation_offset = std::remainder(rotation_offset - delta, 2.0 * 3.14159265358979323846);
    pause = HOLD;
}

void Paddock::update_pose(const engine::Transform& tr, int model, double dt) {
    // The parameter is written on a change of kind alone; rest sets kind to -1, so the next visit
    // writes it again.
    if (model != kind) {
        floor_material->set_param("scale_factor", scale_for(model));
        kind = model;
    }
    pause = std::max(0.0, pause - (std::isfinite(dt) ? dt : 0.0));
    transform = tr;
    visible = true;
}

void Paddock::rest() {
    if (!visible) return;
    rotation_offset = 0.0;
    pause = 0.0;
    kind = -1;
    visible = false;
}

}  // namespace art
