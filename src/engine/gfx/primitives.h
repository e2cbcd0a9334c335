#pragma once
// Primitive meshes with normals and UVs and no colours (their material gives the colour), one
// surface each, centred at the origin, fronts wound clockwise like every other mesh.

#include <memory>

#include "engine/gfx/mesh.h"

namespace engine::primitives {

// A flat rectangle in the xz plane facing +y.
std::shared_ptr<Mesh> plane(Vec2 size);
std::shared_ptr<Mesh> cube(Vec3 size);
// A sphere (or spheroid when height differs from 2 * radius), poles on +-y.
std::shared_ptr<Mesh> sphere(float radius, float height, int radial_segments = 24, int rings = 12);
// A ring around the y axis: the tube runs between inner_radius and outer_radius from the axis.
std::shared_ptr<Mesh> torus(float inner_radius, float outer_radius, int rings = 24, int ring_segments = 6);

}  // namespace engine::primitives
