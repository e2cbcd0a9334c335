/*
 * Generates vertex and index arrays for a plane, a box, a spheroid and a torus, and returns each
 * as a new mesh with one surface. A builder fills a local Surface through `vertex`, adds triangles
 * as indices into it and passes it to `wrap`, which moves it into the mesh. Positions are repeated
 * where a normal or UV has to differ: at the box's edges, and along the seams of the round shapes.
 * The calls share no state.
 */
#include "engine/gfx/primitives.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/surface_builder.h"

namespace engine::primitives {

namespace {

constexpr float TAU = 6.28318530717958647692f;

// Two clockwise triangles over a quad a, b, c, d given counter-clockwise as seen from its front.
void quad(Surface& s, int32_t a, int32_t b, int32_t c, int32_t d) {
    // For 0, 1, 2, 3 this gives 0, 2, 1 and 0, 3, 2: both triangles share the diagonal from a to
    // c.
    s.indices.insert(s.indices.end(), {a, c, b, a, d, c});
}

// Grows the three arrays together, so one index addresses a vertex's position, normal and UV
// alike.
void vertex(Surface& s, Vec3 p, Vec3 n, Vec2 uv) {
    s.positions.push_back(p);
    s.normals.push_back(n);
    s.uvs.push_back(uv);
}

std::shared_ptr<Mesh> wrap(Surface s) {
    auto m = std::make_shared<Mesh>();
    m->add_surface(std::move(s));
    return m;
}

}  // namespace

std::shared_ptr<Mesh> plane(Vec2 size) {
    Surface s;
    // size.y is the depth along z; the +z edge gets v = 1 and the -z edge v = 0.
    float hx = size.x / 2, hz = size.y / 2;
    vertex(s, {-hx, 0, hz}, {0, 1, 0}, {0, 1});
    vertex(s, {hx, 0, hz}, {0, 1, 0}, {1, 1});
    vertex(s, {hx, 0, -hz}, {0, 1, 0}, {1, 0});
    vertex(s, {-hx, 0, -hz}, {0, 1, 0}, {0, 0});
    quad(s, 0, 1, 2, 3);
    return wrap(std::move(s));
}

std::shared_ptr<Mesh> cube(Vec3 size) {
    Surface s;
    Vec3 h = size * 0.5f;
    // Per face: the normal and two in-plane axes u, v with u x v = normal (counter-clockwise from the front).
    const Vec3 faces[6][3] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                              {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (const auto& f : faces) {
        Vec3 n = f[0], u = f[1], v = f[2];
        // For size {2, 4, 6} h is {1, 2, 3}; the +x face then has its centre at {1, 0, 0} and its
        // first corner at {1, -2, 3}.
        Vec3 c = n.mul(h);
        Vec3 du = u.mul(h), dv = v.mul(h);
        // Faces share no vertices (24 in all), so each corner keeps the flat normal of its own
        // face.
        int32_t base = int32_t(s.positions.size());
        vertex(s, c - du - dv, n, {0, 1});
        vertex(s, c + du - dv, n, {1, 1});
        vertex(s, c + du + dv, n, {1, 0});
        vertex(s, c - du + dv, n, {0, 0});
        quad(s, base, base + 1, base + 2, base + 3);
    }
    return wrap(std::move(s));
}

std::shared_ptr<Mesh> sphere(float radius, float height, int radial_segments, int rings) {
    radial_segments = std::max(radial_segments, 3);
    // With a single ring both rows would be poles and the index loop would leave out every
    // triangle.
    rings = std::max(rings, 2);
    Surface s;
    float hy = height / 2;
    for (int i = 0; i <= rings; ++i) {
        float lat = 3.14159265358979f * float(i) / float(rings) - 1.5707963267949f;  // -y pole first
        // The extra column repeats the first one's place with u = 1, so the last strip does not
        // run the texture backwards. 24 segments and 12 rings make 13 * 25 = 325 vertices.
        for (int j = 0; j <= radial_segments; ++j) {
            float lon = TAU * float(j) / float(radial_segments);
            Vec3 unit{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            if (i == 0 || i == rings) unit = {0, i == 0 ? -1.0f : 1.0f, 0};  // exact poles
            Vec3 p{unit.x * radius, unit.y * hy, unit.z * radius};
            // The ellipsoid's normal: the gradient of (x/r)^2 + (y/h)^2 + (z/r)^2.
            Vec3 n = Vec3{p.x / (radius * radius), hy > 0 ? p.y / (hy * hy) : unit.y, p.z / (radius * radius)}.normalized();
            vertex(s, p, n, {float(j) / float(radial_segments), 1.0f - float(i) / float(rings)});
        }
    }
    int row = radial_segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < radial_segments; ++j) {
            int32_t a = i * row + j, b = (i + 1) * row + j, c = (i + 1) * row + j + 1, d = i * row + j + 1;
            // Next to a pole one triangle of the quad has no area: leave it out.
            if (i != rings - 1) s.indices.insert(s.indices.end(), {a, c, b});
            // In the first row a and d are both the -y pole, in the last b and c are both the +y
            // pole. 24 segments and 12 rings give 576 - 48 = 528 triangles.
            if (i != 0) s.indices.insert(s.indices.end(), {a, d, c});
        }
    return wrap(std::move(s));
}

std::shared_ptr<Mesh> torus(float inner_radius, float outer_radius, int rings, int ring_segments) {
    rings = std::max(rings, 3);
    ring_segments = std::max(ring_segments, 3);
    Surface s;
    // Radii 1 and 2 give a centre line at 1.5 and a tube radius of 0.5.
    float centre = (inner_radius + outer_radius) / 2, tube = (outer_radius - inner_radius) / 2;
    for (int i = 0; i <= rings; ++i) {
        float a = TAU * float(i) / float(rings);
        Vec3 out{std::cos(a), 0, std::sin(a)};
        for (int j = 0; j <= ring_segments; ++j) {
            float b = TAU * float(j) / float(ring_segments);
            Vec3 n = out * std::cos(b) + Vec3{0, std::sin(b), 0};
            vertex(s, out * centre + n * tube, n, {float(i) / float(rings), float(j) / float(ring_segments)});
        }
    }
    int row = ring_segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < ring_segments; ++j) {
            int32_t a = i * row + j, b = (i + 1) * row + j, c = (i + 1) * row + j + 1, d = i * row + j + 1;
            // The order is the reverse of the sphere's because the roles are swapped: here i goes
            // around the axis and j around the tube.
            s.indices.insert(s.indices.end(), {a, b, c, a, c, d});
        }
    return wrap(std::move(s));
}

}  // namespace engine::primitives
