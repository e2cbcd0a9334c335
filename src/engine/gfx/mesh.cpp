/*
 * Implements bounds, surface checks and the surface list of a mesh. Adding a surface or calling
 * changed() only marks the bounds stale, and aabb() rebuilds them from every position when next
 * asked.
 */
#include "engine/gfx/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Aabb::expand(Vec3 p) {
    // The first point becomes both corners, so the default min and max never count.
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Aabb::expand(const Aabb& o) {
    if (o.empty) return;
    expand(o.min);
    expand(o.max);
}

// Moves the centre and sums the absolute axes scaled by the half sizes, which bounds all eight
// corners without visiting them. Half sizes (2, 1, 1) turned 90 degrees about z become (1, 2, 1).
Aabb Aabb::transformed(const Transform& t) const {
    if (empty) return *this;
    Vec3 c = t.xform(center());
    Vec3 h = size() * 0.5f;
    const Basis& b = t.basis;
    Vec3 e{std::fabs(b.x.x) * h.x + std::fabs(b.y.x) * h.y + std::fabs(b.z.x) * h.z,
           std::fabs(b.x.y) * h.x + std::fabs(b.y.y) * h.y + std::fabs(b.z.y) * h.z,
           std::fabs(b.x.z) * h.x + std::fabs(b.y.z) * h.y + std::fabs(b.z.z) * h.z};
    return {c - e, c + e, false};
}

bool Surface::valid() const {
    size_t n = positions.size();
    if (!normals.empty() && normals.size() != n) return false;
    if (!colors.empty() && colors.size() != n) return false;
    if (!uvs.empty() && uvs.size() != n) return false;
    if (!uvs2.empty() && uvs2.size() != n) return false;
    for (int32_t i : indices)
        if (i < 0 || size_t(i) >= n) return false;
    return true;
}

// Adding may move the stored surfaces, so references taken earlier from surface() must not be
// kept.
int Mesh::add_surface(Surface surface) {
    _surfaces.push_back(std::move(surface));
    _aabb_stale = true;
    return int(_surfaces.size()) - 1;
}

void Mesh::set_material(int i, std::shared_ptr<Material> material) {
    if (i < 0 || i >= surface_count()) return;
    _surfaces[size_t(i)].material = std::move(material);
}

std::shared_ptr<Material> Mesh::material(int i) const {
    if (i < 0 || i >= surface_count()) return nullptr;
    return _surfaces[size_t(i)].material;
}

void Mesh::changed() {
    // The mesh cannot tell which surface was edited, so all of them get a new revision.
    for (auto& s : _surfaces) ++s.revision;
    _aabb_stale = true;
}

const Aabb& Mesh::aabb() const {
    if (_aabb_stale) {
        _aabb = {};
        for (const auto& s : _surfaces)
            for (Vec3 p : s.positions) _aabb.expand(p);
        _aabb_stale = false;
    }
    return _aabb;
}

}  // namespace engine
