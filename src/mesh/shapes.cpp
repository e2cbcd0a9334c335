/*
 * Collects coloured triangles in parallel arrays and turns them into a single-surface engine mesh.
 * Flat pieces go through face and tri, which give each facet its own corners and normal so that
 * edges stay hard. merge and append place existing geometry behind what is already there and shift
 * its indices to match. finish copies the arrays into a mesh, which mount can then hang in a node
 * tree.
 */
#include "mesh/shapes.h"

#include <cmath>

#include "engine/gfx/material.h"

namespace art {

namespace {

constexpr float TAU = 6.28318530717958647692f;
constexpr float PI = 3.14159265358979323846f;

}  // namespace

void Shapes::_vertex(Vec3 pos, Vec3 normal, Color paint) {
    _vertices.push_back(pos);
    _normals.push_back(normal);
    _colors.push_back(paint);
}

// Corners run counter-clockwise seen from the outside, and the index order reverses that to
// clockwise. The normal comes from a, b and c alone, so d should lie in their plane.
void Shapes::face(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
    int32_t n = int32_t(_vertices.size());
    Vec3 normal = (b - a).cross(c - a).normalized();
    _vertex(a, normal, col);
    _vertex(b, normal, col);
    _vertex(c, normal, col);
    _vertex(d, normal, col);
    _indices.insert(_indices.end(), {n, n + 2, n + 1, n, n + 3, n + 2});
}

void Shapes::tri(Vec3 a, Vec3 b, Vec3 c, Color col) {
    int32_t n = int32_t(_vertices.size());
    Vec3 normal = (b - a).cross(c - a).normalized();
    _vertex(a, normal, col);
    _vertex(b, normal, col);
    _vertex(c, normal, col);
    _indices.insert(_indices.end(), {n, n + 2, n + 1});
}

void Shapes::box(Vec3 p, Vec3 size, Color col, const Basis& axes) {
    Vec3 X = axes.x * (size.x / 2), Y = axes.y * (size.y / 2), Z = axes.z * (size.z / 2);
    auto at = [&](int sx, int sy, int sz) { return p + X * float(sx) + Y * float(sy) + Z * float(sz); };
    face(at(-1, -1, 1), at(1, -1, 1), at(1, 1, 1), at(-1, 1, 1), col);        // +Z
    face(at(1, -1, -1), at(-1, -1, -1), at(-1, 1, -1), at(1, 1, -1), col);    // -Z
    face(at(1, -1, 1), at(1, -1, -1), at(1, 1, -1), at(1, 1, 1), col);        // +X
    face(at(-1, -1, -1), at(-1, -1, 1), at(-1, 1, 1), at(-1, 1, -1), col);    // -X
    face(at(-1, 1, 1), at(1, 1, 1), at(1, 1, -1), at(-1, 1, -1), col);        // +Y
    face(at(1, -1, 1), at(-1, -1, 1), at(-1, -1, -1), at(1, -1, -1), col);    // -Y
}

void Shapes::disc(Vec3 p, float radius, float depth, Color col, int sides, const Basis& axes, float tip) {
    Vec3 back = p - axes.z * (depth / 2), front = p + axes.z * (depth / 2);
    // A negative tip means a straight cylinder; 0 gives a cone with its point at the +z end.
    float r = tip < 0 ? radius : tip;
    Vec3 n = axes.x.cross(axes.y).normalized();
    int32_t centre = int32_t(_vertices.size());
    _vertex(front, n, col);
    _vertex(back, -n, col);
    std::vector<Vec3> fronts, backs;
    fronts.reserve(size_t(sides));
    backs.reserve(size_t(sides));
    for (int i = 0; i < sides; ++i) {
        float angle = TAU * float(i) / float(sides);
        Vec3 offset = axes.x * std::cos(angle) + axes.y * std::sin(angle);
        fronts.push_back(front + offset * r);
        backs.push_back(back + offset * radius);
        _vertex(fronts.back(), n, col);
        _vertex(backs.back(), -n, col);
    }
    // Rim vertices alternate front and back after the two centres, so for i = 2 the front one is
    // centre + 6 and the back one centre + 7. face appends vertices of its own, so the whole rim
    // has to be stored before this loop.
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        // Starting from the back edge keeps the normal defined when tip is 0 and the two front
        // corners coincide.
        face(backs[size_t(i)], backs[size_t(j)], fronts[size_t(j)], fronts[size_t(i)], col);
        int32_t fi = centre + 2 + 2 * i, fj = centre + 2 + 2 * j;
        int32_t bi = centre + 3 + 2 * i, bj = centre + 3 + 2 * j;
        _indices.insert(_indices.end(), {centre, fj, fi});
        _indices.insert(_indices.end(), {centre + 1, bi, bj});
    }
}

std::map<std::pair<int, int>, std::vector<Vec3>>& Shapes::_spheres() {
    static std::map<std::pair<int, int>, std::vector<Vec3>> cache;
    return cache;
}

// Rows run from the lower pole up, with point (i, j) at i * sides + j: sides 8 and rings 4 give 40
// points at latitudes -90, -45, 0, 45 and 90. The returned reference stays valid when other sizes
// are added, as map entries do not move.
const std::vector<Vec3>& Shapes::_unit_sphere(int sides, int rings) {
    auto& cache = _spheres();
    auto key = std::make_pair(sides, rings);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::vector<Vec3> points;
    points.reserve(size_t((rings + 1) * sides));
    for (int i = 0; i <= rings; ++i) {
        float lat = PI * float(i) / float(rings) - PI / 2;
        for (int j = 0; j < sides; ++j) {
            float lon = TAU * float(j) / float(sides);
            points.push_back({std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)});
        }
    }
    return cache.emplace(key, std::move(points)).first->second;
}

void Shapes::oval(Vec3 p, Vec3 radii, Color col, int sides, int rings) {
    // A copy, since scaling in place would spoil the cached unit sphere for later callers.
    std::vector<Vec3> pts = _unit_sphere(sides, rings);
    for (Vec3& q : pts) q = p + q.mul(radii);
    auto P = [&](int i, int j) { return pts[size_t(i * sides + j)]; };
    for (int i = 1; i <= rings; ++i)
        for (int j = 0; j < sides; ++j) {
            int k = (j + 1) % sides;
            // The points of a pole row coincide, so triangles replace quads there: sides 8 and
            // rings 4 make 16 triangles and 16 quads. Both caps need rings to be at least 2.
            if (i == 1)
                tri(P(0, j), P(1, j), P(1, k), col);
            else if (i == rings)
                tri(P(rings - 1, j), P(rings, j), P(rings - 1, k), col);
            else
                face(P(i - 1, j), P(i, j), P(i, k), P(i - 1, k), col);
        }
}

void Shapes::merge(const Shapes& part) {
    int32_t first = int32_t(_vertices.size());
    // Copy the indices first: merging a builder into itself must not read what it appends.
    std::vector<int32_t> indices = part._indices;
    _vertices.insert(_vertices.end(), part._vertices.begin(), part._vertices.end());
    _normals.insert(_normals.end(), part._normals.begin(), part._normals.end());
    _colors.insert(_colors.end(), part._colors.begin(), part._colors.end());
    for (int32_t i : indices) _indices.push_back(i + first);
}

void Shapes::append(const engine::Mesh& mesh, const engine::Transform& place, const Basis& turn) {
    // A mirroring transform reverses the winding, so the second and third index are swapped below:
    // 0, 1, 2 goes in as 0, 2, 1.
    const bool flip = place.basis.determinant() < 0;
    for (int si = 0; si < mesh.surface_count(); ++si) {
        const engine::Surface& s = mesh.surface(si);
        const int32_t base = int32_t(_vertices.size());
        for (size_t v = 0; v < s.positions.size(); ++v) {
            _vertices.push_back(place.xform(s.positions[v]));
            // Normals follow turn and not place, so the caller has to pass the rotation that
            // matches it. A vertex without a normal gets +y.
            _normals.push_back(v < s.normals.size() ? (turn * s.normals[v]).normalized() : Vec3{0, 1, 0});
            _colors.push_back(v < s.colors.size() ? s.colors[v] : Color{});
        }
        if (s.indices.empty()) {
            for (size_t v = 0; v < s.positions.size(); ++v) _indices.push_back(base + int32_t(v));
            continue;
        }
        for (size_t k = 0; k + 2 < s.indices.size(); k += 3) {
            _indices.push_back(base + s.indices[k]);
            _indices.push_back(base + s.indices[flip ? k + 2 : k + 1]);
            _indices.push_back(base + s.indices[flip ? k + 1 : k + 2]);
        }
    }
}

// Made on first use and shared by the meshes from finish, so a change to it shows on all of them.
const std::shared_ptr<engine::Material>& Shapes::_paint() {
    static const std::shared_ptr<engine::Material> paint = [] {
        auto m = engine::Material::lit();
        m->use_vertex_color = true;
        m->vertex_color_srgb = true;
        m->roughness = 0.54f;
        m->metallic = 0.0f;
        m->cull = engine::Cull::Back;
        // Kit meshes are many and small: the renderer may draw the single ones in one go, the
        // rubble heaps, parachutes and wings too (the riders' helmets stay larger).
        m->join = true;
        m->join_vertices = 2048;
        return m;
    }();
    return paint;
}

std::shared_ptr<engine::Mesh> Shapes::_assemble(std::shared_ptr<engine::Material> material,
                                                std::vector<engine::Vec2> uvs) const {
    engine::Surface s;
    s.positions = _vertices;
    s.normals = _normals;
    s.colors = _colors;
    s.uvs = std::move(uvs);
    s.indices = _indices;
    s.material = std::move(material);
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

// The shift is made in the builder and stays there: origin (0, 1, 0) takes a vertex from y 1.5 to
// 0.5, and a second call with the same origin takes it to -0.5.
std::shared_ptr<engine::Mesh> Shapes::finish(Vec3 origin) {
    if (!origin.is_zero())
        for (Vec3& v : _vertices) v -= origin;
    return _assemble(_paint());
}

// The node is handed over to the parent, so the returned pointer is borrowed and must not be
// deleted. A distance of zero or below is stored as 0.
engine::MeshNode* Shapes::mount(engine::Node& parent, std::shared_ptr<engine::Mesh> mesh, const std::string& label,
                                float distance) {
    auto node = std::make_unique<engine::MeshNode>(label, std::move(mesh));
    node->visibility_range_end = distance > 0 ? distance : 0.0f;
    node->visibility_range_end_margin = RANGE_MARGIN;
    return static_cast<engine::MeshNode*>(parent.add_child(std::move(node)));
}

}  // namespace art
