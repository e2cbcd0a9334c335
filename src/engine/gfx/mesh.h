#pragma once
// A mesh is kept as CPU arrays, one set per surface, and uploaded to the GPU only when first drawn,
// so models can be built and inspected with no GPU at all.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/vec.h"

namespace engine {

class Material;

// Axis-aligned bounds; empty until the first point.
struct Aabb {
    Vec3 min;
    Vec3 max;
    bool empty = true;

    void expand(Vec3 p);
    void expand(const Aabb& o);
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    // The bounds of the transformed box.
    Aabb transformed(const Transform& t) const;
};

// What the renderer keeps of an uploaded surface or instance buffer; freed with its owner.
struct GpuData {
    virtual ~GpuData() = default;
};

struct Surface {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;   // empty or one per position
    std::vector<Color> colors;   // empty or one per position; sRGB
    std::vector<Vec2> uvs;       // empty or one per position
    std::vector<Vec2> uvs2;      // a second set (light or wear maps): empty or one per position
    std::vector<int32_t> indices;  // triangles; empty draws the positions in order
    std::shared_ptr<Material> material;

    // Set by the renderer; `revision` tells it when the arrays changed after an upload.
    mutable std::unique_ptr<GpuData> gpu;
    mutable uint32_t gpu_revision = 0;
    uint32_t revision = 1;

    int vertex_count() const { return int(positions.size()); }
    int triangle_count() const { return int(indices.empty() ? positions.size() : indices.size()) / 3; }
    // Arrays of matching lengths and every index in range.
    bool valid() const;
};

class Mesh {
public:
    // Returns the new surface's index.
    int add_surface(Surface surface);
    int surface_count() const { return int(_surfaces.size()); }
    Surface& surface(int i) { return _surfaces[size_t(i)]; }
    const Surface& surface(int i) const { return _surfaces[size_t(i)]; }
    // No-op for an index out of range.
    void set_material(int i, std::shared_ptr<Material> material);
    std::shared_ptr<Material> material(int i) const;
    // Call after editing arrays in place: bounds are recomputed and the GPU copy refreshed.
    void changed();
    const Aabb& aabb() const;

private:
    std::vector<Surface> _surfaces;
    mutable Aabb _aabb;
    mutable bool _aabb_stale = true;
};

}  // namespace engine
