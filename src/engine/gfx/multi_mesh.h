#pragma once
// One mesh drawn many times in one draw call, each instance with its own transform and colour.

#include <memory>
#include <vector>

#include "engine/gfx/mesh.h"

namespace engine {

class MultiMesh {
public:
    std::shared_ptr<Mesh> mesh;

    // Grows with identity transforms and white colours; shrinking drops the tail.
    void set_instance_count(int count);
    int instance_count() const { return int(_transforms.size()); }
    // Out-of-range indices are ignored (setters) or give the identity / white (getters).
    void set_transform(int i, const Transform& t);
    Transform transform(int i) const;
    void set_color(int i, Color c);
    Color color(int i) const;
    // How many of the first instances are drawn; -1 draws all. Clamped to the instance count.
    void set_visible_count(int count);
    int visible_count() const { return _visible_count; }
    int drawn_count() const;

    // The bounds of the drawn instances in the owner's space.
    const Aabb& aabb() const;
    // How many drawn instances mirror (a transform of negative determinant): they wind the other way.
    int mirrored_count() const;

    const std::vector<Transform>& transforms() const { return _transforms; }
    const std::vector<Color>& colors() const { return _colors; }

    mutable std::unique_ptr<GpuData> gpu;
    mutable uint32_t gpu_revision = 0;
    uint32_t revision = 1;

private:
    std::vector<Transform> _transforms;
    std::vector<Color> _colors;
    int _visible_count = -1;
    mutable Aabb _aabb;
    mutable int _mirrored = 0;
    mutable bool _aabb_stale = true;
    void _touch();
    void _refresh() const;
};

}  // namespace engine
