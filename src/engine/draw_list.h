#pragma once
// What one frame draws, gathered from the scene tree on the CPU: visible, in range and inside the
// camera's frustum; opaque surfaces sorted by priority, shader and material, transparent ones back
// to front. The GL renderer only replays it, so the list can be built and checked with no GPU.

#include <vector>

#include "engine/camera.h"
#include "engine/mesh.h"

namespace engine {

class Material;
class MultiMesh;

struct DrawItem {
    const Surface* surface = nullptr;
    const Material* material = nullptr;
    const MultiMesh* multimesh = nullptr;  // set for an instanced draw
    const Node* node = nullptr;
    Transform world;
    float depth = 0.0f;        // distance along the view axis to the bounds' centre
    bool flip_winding = false;  // the world transform mirrors (negative determinant)
};

struct LightItem {
    Vec3 position;
    Color color;
    float energy = 1.0f;
    float range = 1.0f;
};

struct Frustum {
    Vec4 planes[6];  // inside where a·x + b·y + c·z + d >= 0
    static Frustum from(const Mat4& view_projection);
    bool intersects(const Aabb& box) const;
};

struct DrawList {
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<LightItem> lights;
    Mat4 view;
    Mat4 projection;
    Vec3 camera_position;
    int culled = 0;  // items skipped by the frustum

    static constexpr int MAX_LIGHTS = 8;

    void clear();
    // Gathers from root for the camera at the viewport's aspect ratio.
    void build(Node& root, const Camera& camera, float aspect);
    int draw_calls() const { return int(opaque.size() + transparent.size()); }

private:
    void _collect(Node& node, const Transform& parent, const Frustum& frustum, const Transform& camera);
    void _add(const Surface& surface, const Material* material, const MultiMesh* multimesh, const Node& node,
              const Transform& world, const Aabb& bounds, const Transform& camera);
};

}  // namespace engine
