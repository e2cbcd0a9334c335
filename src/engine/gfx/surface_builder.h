#pragma once
// Builds one triangle surface vertex by vertex: each vertex takes the normal, colour and UV set
// last. `index` merges exactly equal vertices into an index list; `commit` appends the surface to a
// mesh. Triangles are listed clockwise as seen from their front.

#include <memory>
#include <vector>

#include "engine/gfx/mesh.h"

namespace engine {

class SurfaceBuilder {
public:
    void set_normal(Vec3 n) { _normal = n; }
    void set_color(Color c) { _color = c; }
    void set_uv(Vec2 uv) { _uv = uv; }
    void set_material(std::shared_ptr<Material> material) { _material = std::move(material); }
    void add_vertex(Vec3 position);
    // Appends an index to an indexed surface (after `index`); ignored when out of range.
    void add_index(int32_t i);

    // Merges vertices whose position, normal, colour and UV are all equal.
    void index();
    int vertex_count() const { return int(_surface.positions.size()); }
    int index_count() const { return int(_surface.indices.size()); }
    const Surface& surface() const { return _surface; }

    // Appends the surface to mesh (a new mesh when null) and returns it; the builder is emptied.
    // A builder with no triangles commits nothing and returns mesh as given.
    std::shared_ptr<Mesh> commit(std::shared_ptr<Mesh> mesh = nullptr);
    void clear();

private:
    Surface _surface;
    std::shared_ptr<Material> _material;
    Vec3 _normal{0, 1, 0};
    Color _color{1, 1, 1, 1};
    Vec2 _uv;
};

}  // namespace engine
