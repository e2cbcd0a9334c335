#pragma once
// What one frame draws, gathered from the scene tree on the CPU: visible, in range and inside the
// camera's frustum; opaque surfaces sorted by priority, shader and material, transparent ones back
// to front. The GL renderer only replays it, so the list can be built and checked with no GPU.

#include <memory>
#include <tuple>
#include <vector>

#include "engine/gfx/camera.h"
#include "engine/gfx/mesh.h"

namespace engine {

class Material;
class MultiMesh;

// A stretch of an instanced draw's instances that shares one winding (mirrored instances wind
// the other way, so a draw that holds both is issued as one GL draw per stretch).
struct InstanceRun {
    int first = 0;
    int count = 0;
    bool flip_winding = false;
};

struct DrawItem {
    const Surface* surface = nullptr;
    const Material* material = nullptr;
    const MultiMesh* multimesh = nullptr;  // set for an instanced draw
    const Node* node = nullptr;            // the first of them for an automatic batch
    Transform world;
    float depth = 0.0f;        // distance along the view axis to the bounds' centre
    bool flip_winding = false;  // the world transform mirrors (negative determinant)
    float fade = 1.0f;          // the node's visibility-range fade; below 1 the drawing thins out
    // An automatic batch: nodes sharing this surface and material, drawn as one instanced draw of
    // the world transforms batch_transforms[batch_first .. batch_first + batch_count).
    int batch_first = 0;
    int batch_count = 0;
    // Instances in another order than their own (sorted back to front, or mirrored ones apart):
    // indices into the multimesh from instance_order[order_first]; -1 keeps their order.
    int order_first = -1;
    // Draws by winding, runs[runs_first .. runs_first + runs_count); none: one draw of them all.
    int runs_first = 0;
    int runs_count = 0;
    // A joined draw: single draws of one joining material drawn in one, each part placed by
    // joined_transforms[joined_first + its index] (the surface names every vertex's part).
    int joined_first = 0;
    int joined_count = 0;
    // The node's hold on the mesh the surface belongs to (for a mesh node; null otherwise).
    const std::shared_ptr<Mesh>* owner = nullptr;

    bool instanced() const { return multimesh != nullptr || batch_count > 0; }
    bool joined() const { return joined_count > 0; }
    int instance_count() const;
    int gl_draws() const { return runs_count > 0 ? runs_count : 1; }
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
    std::vector<Transform> batch_transforms;
    std::vector<int> instance_order;
    std::vector<InstanceRun> runs;
    // Opaque nodes that share a surface and a material (and a standard vertex stage) are folded
    // into one instanced draw; with it, the small single draws of a joining material
    // (`Material::join`) are joined into one draw of up to JOIN_PARTS parts.
    bool auto_batch = true;
    bool auto_join = true;
    std::vector<Transform> joined_transforms;
    int joined_items = 0;  // single draws folded into joined draws this frame

    // A joined surface and what it was built from: kept between frames and rebuilt only when
    // its parts change. The parts' meshes are held so that no other mesh can take their place.
    struct Joined {
        std::vector<std::tuple<std::shared_ptr<Mesh>, const Surface*, uint32_t, bool>> parts;  // revision, mirrored
        std::unique_ptr<Surface> surface;
        // Where each part's vertices and indices begin in the surface: a change keeps the parts
        // before it and rebuilds only from there.
        std::vector<std::pair<size_t, size_t>> starts;
    };
    std::vector<Joined> joined;

    static constexpr int MAX_LIGHTS = 8;
    static constexpr int JOIN_VERTICES = 1024;  // the largest surface joined
    static constexpr int JOIN_PARTS = 60;       // parts of one joined draw (three uniform rows each)
    static constexpr int JOIN_BEFORE_BATCH = 8;  // fewer copies of a joinable surface are joined, not batched

    // The material a surface is drawn with: the node's override, else the surface's, else the
    // default lit one.
    static const Material* material_for(const Surface& surface, const std::shared_ptr<Material>& override_material);

    void clear();
    // Gathers from root for the camera at the viewport's aspect ratio.
    void build(Node& root, const Camera& camera, float aspect);
    // GL draws the list takes (an instanced draw split by winding counts once per run).
    int draw_calls() const;

private:
    void _collect(Node& node, const Transform& parent, const Frustum& frustum, const Transform& camera);
    DrawItem* _add(const Surface& surface, const Material* material, const MultiMesh* multimesh, const Node& node,
                   const Transform& world, const Aabb& bounds, const Transform& camera);
    void _order_instances(DrawItem& item, const Transform& camera);
    void _batch();
    void _join();
    void _sort();

    // Scratch of one build, kept so that a frame allocates nothing once the list has its size.
    Vec3 _forward;  // the camera's view direction
    std::vector<size_t> _picks;
    std::vector<bool> _merged;
    std::vector<DrawItem> _items;
    // What the opaque order compares, gathered once per item instead of read through its
    // material at every comparison; the items move once, after the keys are sorted.
    struct SortKey {
        int priority;
        int shading;
        uint64_t shader;
        const Material* material;
        float depth;
        bool instanced;
        uint32_t item;
    };
    std::vector<SortKey> _keys;
};

}  // namespace engine
