/*
 * Builds the star from ten outline points as two mirrored halves of flat-coloured triangles, each
 * half a bevel rising to a shallow pyramid, all in one surface.
 */
#include "toys.h"

#include <cmath>

#include "engine/gfx/material.h"
#include "engine/gfx/surface_builder.h"

namespace toys {

namespace {

constexpr float PI = 3.14159265358979323846f;

// Even points are tips at radius 1, odd ones notches at 0.54, 36 degrees apart clockwise from the
// top: 0 is (0, 1), 1 about (0.32, 0.44).
engine::Vec3 outline(int i) {
    const float r = i % 2 == 0 ? 1.0f : 0.54f;
    const float a = float(i) * PI / 5.0f;
    return {std::sin(a) * r, std::cos(a) * r, 0.0f};
}

void triangle(engine::SurfaceBuilder& b, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 normal,
              engine::Color colour) {
    b.set_normal(normal);
    b.set_color(colour);
    b.add_vertex(p0);
    b.add_vertex(p1);
    b.add_vertex(p2);
}

}  // namespace

std::shared_ptr<engine::Mesh> star() {
    auto material = std::make_shared<engine::Material>();
    material->use_vertex_color = true;
    material->vertex_color_srgb = true;
    material->cull = engine::Cull::Disabled;
    material->roughness = 0.26f;
    material->metallic = 0.18f;
    material->emission = engine::Color::hex(0xff9322);
    material->emission_energy = 0.32f;

    engine::SurfaceBuilder b;
    b.set_material(material);
    for (float s : {-1.0f, 1.0f}) {
        const engine::Vec3 apex{0, 0, 0.34f * s}, lift{0, 0, 0.13f * s};
        for (int i = 0; i < 10; ++i) {
            const engine::Vec3 a = outline(i), c = outline((i + 1) % 10);
            const engine::Vec3 p = a * 0.88f + lift, q = c * 0.88f + lift;
            const engine::Color facet = engine::Color::hex(i % 2 == 1 ? 0xfff984 : 0xffdc16);
            // Both halves keep the same vertex order, so s turns the back half's normal outward,
            // and culling stays off so that neither half disappears.
            triangle(b, apex, p, q, (q - apex).cross(p - apex).normalized() * s, facet);
            // p to q runs parallel to a to c, so the bevel is flat and one normal serves both
            // triangles.
            const engine::Vec3 bevel = (p - a).cross(c - a).normalized() * s;
            triangle(b, a, c, p, bevel, engine::Color::hex(0xff9d08));
            triangle(b, p, q, c, bevel, engine::Color::hex(0xff9d08));
        }
    }
    return b.commit();
}

}  // namespace toys
