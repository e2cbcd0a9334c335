#pragma once
// The scene tree: every drawn thing hangs under one root. A node owns its children; its transform is
// local to its parent (non-uniform scale allowed), and the global one is the product up the chain.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/mesh.h"
#include "engine/core/vec.h"

namespace engine {

class Node {
public:
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    Transform transform;  // local, relative to the parent
    bool visible = true;
    // Beyond visibility_range_end metres from the camera the renderer hides this node's own drawing;
    // 0 means no limit. The margin is a hysteresis band: the state flips only once the camera is
    // margin metres past the threshold, so nodes do not flicker at the edge.
    float visibility_range_end = 0.0f;
    float visibility_range_end_margin = 0.0f;
    // Nearer than visibility_range_begin metres the node's drawing is hidden (0: from the camera
    // on), with its own hysteresis margin.
    float visibility_range_begin = 0.0f;
    float visibility_range_begin_margin = 0.0f;
    // With fade the margins are fade bands instead of hysteresis: the drawing fades out from end to
    // end + margin and fades in from begin - margin to begin (a margin of 0 cuts at the threshold).
    bool visibility_range_fade = false;
    // Fixed bounds in the node's own space for culling, in place of the mesh's (or all instances')
    // computed bounds; empty: computed. The margin grows the bounds by that many metres each way.
    Aabb custom_aabb;
    float extra_cull_margin = 0.0f;

    // The one way to hook a node's frame and fixed steps: called by propagate_frame /
    // propagate_fixed before the node's children. A callback may add children, detach nodes with
    // remove_child, or free nodes (itself included) with queue_free: no node misses its step and
    // none is used after it is freed.
    std::function<void(Node&, double dt)> on_frame;
    std::function<void(Node&, double step)> on_fixed;

    // Takes ownership; a node that already has a parent is refused (nullptr).
    Node* add_child(std::unique_ptr<Node> child);
    template <class T, class... Args>
    T* add(Args&&... args) {
        return static_cast<T*>(add_child(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Gives the child back to the caller, or nullptr when it is not a child of this node. During
    // a walk, do not let the returned node die while its own callback runs: use queue_free.
    std::unique_ptr<Node> remove_child(Node* child);
    // Takes this node out of the tree at once and frees it with its subtree: after the walk that
    // is running (so callbacks on the stack stay valid), or at once when none runs. A node
    // without a parent is not the tree's to free: false, nothing happens.
    bool queue_free();
    // Taken out by queue_free and waiting for the walk to end.
    bool is_queued_for_deletion() const { return _doomed; }
    Node* parent() const { return _parent; }
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    int child_count() const { return int(_children.size()); }
    Node* child_at(int index) const;
    // The first direct child with this name.
    Node* child(std::string_view child_name) const;
    // A path of child names separated by '/', relative to this node.
    Node* find(std::string_view path) const;

    Transform global_transform() const;
    void set_global_transform(const Transform& global);
    Vec3 global_position() const { return global_transform().origin; }

    // Visible and every ancestor visible.
    bool is_visible_in_tree() const;
    // The range test with its hysteresis; updates the remembered state.
    bool update_range(Vec3 camera_position) { return update_range(camera_position, global_position()); }
    // The same with the node's global position already known (the renderer walks the tree with it).
    bool update_range(Vec3 camera_position, Vec3 node_position);
    // The result of the last update_range (true before any).
    bool in_range() const { return !_out_of_range; }
    // How much of the drawing the last update_range let show: 1 inside the range, falling to 0
    // across a fade band, 0 when out of range.
    float range_fade() const { return _range_fade; }

    void propagate_frame(double dt);
    void propagate_fixed(double step);

    // What the node draws or lights, so the renderer's walk over every node of every frame needs
    // no type test (costly in the browser build).
    enum class Kind : uint8_t { plain, mesh, multi_mesh, omni_light };
    Kind kind() const { return _kind; }

protected:
    Node(std::string name, Kind kind) : Node(std::move(name)) { _kind = kind; }

private:
    template <class Hook>
    void _walk(Hook hook, double dt);

    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    bool _out_of_range = false;
    bool _doomed = false;
    // The index of the child being walked, while this node walks its children; removals before
    // or at it move it back so the next sibling is not skipped.
    std::ptrdiff_t* _cursor = nullptr;
    float _range_fade = 1.0f;
    Kind _kind = Kind::plain;
};

}  // namespace engine
