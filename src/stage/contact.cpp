/*
 * Keeps a pool of flat quads, one instance per shadow, that is refilled from the start every
 * frame. `begin` rewinds the write index and sets the reach, `place` writes one instance at that
 * index, and `finish` makes the filled front part of the pool visible. Until `finish` runs, the
 * visible count is still that of the frame before.
 */
#include "stage/contact.h"

#include <cmath>

#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"
#include "sim/math.h"

namespace art {

namespace {

std::shared_ptr<engine::Mesh> quad() {
    engine::Surface s;
    const float x = Contact::WIDTH / 2, z = Contact::LENGTH / 2;
    s.positions = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}};
    s.normals.assign(4, {0, 1, 0});
    s.colors.assign(4, engine::Color{0, 0, 0, 1});
    s.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Clockwise seen from above: the face looks up.
    s.indices = {0, 1, 2, 0, 2, 3};
    auto material = engine::Material::unlit();
    material->blend = engine::Blend::Alpha;
    material->receive_fog = false;
    if (const char* text = engine::builtin_shader("contact.frag")) material->shader = engine::Shader::from_source("", text);
    s.material = material;
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

}  // namespace

Contact::Contact() : engine::MultiMeshNode("Contact", std::make_shared<engine::MultiMesh>()) {
    multimesh->mesh = quad();
    multimesh->set_visible_count(0);
}

void Contact::begin(int count, double radius) {
    used = 0;
    // A radius that is not finite becomes a reach of 0, so no squared distance passes the test in
    // `place`.
    radius2 = std::isfinite(radius) ? radius * radius : 0.0;
    if (multimesh->instance_count() < count) multimesh->set_instance_count(count);
}

void Contact::place(sim::Vec2 pos, double yaw, double height, double d2) {
    // A NaN distance or height would slip past the comparisons below: it casts nothing.
    if (!(d2 < radius2) || !(height < 3.0) || used >= multimesh->instance_count()) return;
    // The two fades multiply: with a radius of 10 the distance fade runs from d2 58 to 100, so d2
    // 79 at height 1.55 gives 0.5 * 0.5 = 0.25.
    const double strength =
        (1.0 - sim::math::smoothstep(0.58 * radius2, radius2, d2)) * (1.0 - sim::math::smoothstep(0.1, 3.0, height));
    const engine::Transform t{engine::Basis::rotation({0, 1, 0}, float(yaw)),
                              {float(pos.x) + OFFSET, LIFT, float(pos.y) + OFFSET}};
    multimesh->set_transform(used, t);
    multimesh->set_color(used, engine::Color{1, 1, 1, float(strength)});
    // Rejected cars do not advance the index, so the shown instances have no gaps.
    ++used;
}

void Contact::finish() { multimesh->set_visible_count(used); }

}  // namespace art
