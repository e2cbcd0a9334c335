/*
 * Gathers vertices into parallel arrays, optionally welds duplicates, and hands the result to a
 * mesh. add_vertex stores the current normal, colour and uv with each position, so the four arrays
 * stay equally long, and index relies on that to read them with one subscript.
 */
#include "engine/gfx/surface_builder.h"

#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

// Position, normal, colour and uv as twelve floats. Equality is bytewise to agree with the hash,
// which also reads bytes.
struct Key {
    float v[12];
    bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        // FNV-1a over the bytes: the merge only needs equal keys to meet, not a stable order.
        const auto* b = reinterpret_cast<const unsigned char*>(k.v);
        size_t h = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof k.v; ++i) h = (h ^ b[i]) * 1099511628211ull;
        return h;
    }
};

float canonical(float f) { return f == 0.0f ? 0.0f : f; }  // -0 and +0 are the same vertex

}  // namespace

void SurfaceBuilder::add_vertex(Vec3 position) {
    _surface.positions.push_back(position);
    _surface.normals.push_back(_normal);
    _surface.colors.push_back(_color);
    _surface.uvs.push_back(_uv);
}

void SurfaceBuilder::add_index(int32_t i) {
    // index looks up remap with these values unchecked, so a bad one must not get in.
    if (i < 0 || i >= vertex_count()) return;
    _surface.indices.push_back(i);
}

void SurfaceBuilder::index() {
    Surface& s = _surface;
    std::vector<int32_t> order = s.indices;
    // Without indices the vertices count in the order they were added; an existing list is
    // remapped instead, so index can run again.
    if (order.empty())
        for (int32_t i = 0; i < vertex_count(); ++i) order.push_back(i);
    Surface merged;
    std::unordered_map<Key, int32_t, KeyHash> seen;
    std::vector<int32_t> remap(s.positions.size(), -1);
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const Vec3 p = s.positions[i], n = s.normals[i];
        const Color c = s.colors[i];
        const Vec2 t = s.uvs[i];
        Key k{{canonical(p.x), canonical(p.y), canonical(p.z), canonical(n.x), canonical(n.y), canonical(n.z), c.r, c.g,
               c.b, c.a, canonical(t.x), canonical(t.y)}};
        // emplace keeps an existing entry, so a duplicate gets the slot of its first occurrence.
        // Vertices A B C A C D become four, with indices 0 1 2 0 2 3.
        auto [it, fresh] = seen.emplace(k, int32_t(merged.positions.size()));
        if (fresh) {
            merged.positions.push_back(p);
            merged.normals.push_back(n);
            merged.colors.push_back(c);
            merged.uvs.push_back(t);
        }
        remap[i] = it->second;
    }
    for (int32_t i : order) merged.indices.push_back(remap[size_t(i)]);
    s.positions = std::move(merged.positions);
    s.normals = std::move(merged.normals);
    s.colors = std::move(merged.colors);
    s.uvs = std::move(merged.uvs);
    s.indices = std::move(merged.indices);
}

std::shared_ptr<Mesh> SurfaceBuilder::commit(std::shared_ptr<Mesh> mesh) {
    if (_surface.triangle_count() == 0) {
        clear();
        return mesh;
    }
    if (!mesh) mesh = std::make_shared<Mesh>();
    _surface.material = _material;
    mesh->add_surface(std::move(_surface));
    // The moved-from surface needs a fresh one before reuse. clear leaves _material set, so the
    // next surface shares it unless set_material is called.
    clear();
    return mesh;
}

void SurfaceBuilder::clear() {
    _surface = Surface{};
    _normal = {0, 1, 0};
    _color = {1, 1, 1, 1};
    _uv = {};
}

}  // namespace engine
