/*
 * Keeps the scene tree: a parent owns its children, and each child holds a plain pointer back to
 * its parent. Transforms are stored relative to the parent, and global ones are worked out by
 * walking up the tree at each call. Frame and fixed steps go down the tree, a parent before its
 * children.
 */
#include "engine/node.h"

#include <algorithm>

namespace engine {

Node::Node(std::string name) : name(std::move(name)) {}

Node::~Node() = default;

// Takes ownership and returns a borrowed pointer, or null for a null child, one that already has a
// parent, or the node itself.
Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!child || child->_parent || child.get() == this) return nullptr;
    child->_parent = this;
    _children.push_back(std::move(child));
    return _children.back().get();
}

// Hands ownership back to the caller; null if the node is not a direct child. The other children
// keep their order.
std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    _children.erase(it);
    out->_parent = nullptr;
    return out;
}

Node* Node::child_at(int index) const {
    if (index < 0 || index >= int(_children.size())) return nullptr;
    return _children[size_t(index)].get();
}

Node* Node::child(std::string_view child_name) const {
    for (const auto& c : _children)
        if (c->name == child_name) return c.get();
    return nullptr;
}

// Empty parts are skipped, so "/a//b" means the same as "a/b" and a leading slash still starts at
// this node. An empty path gives the node itself.
Node* Node::find(std::string_view path) const {
    const Node* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) at = at->child(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(at);
}

Transform Node::global_transform() const {
    Transform t = transform;
    for (const Node* p = _parent; p; p = p->_parent) t = p->transform * t;
    return t;
}

void Node::set_global_transform(const Transform& global) {
    // Solves parent * local = global for local, so the parent's global transform must be
    // invertible.
    transform = _parent ? _parent->global_transform().inverse() * global : global;
}

bool Node::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->visible) return false;
    return true;
}

// Returns whether the node is within its range, and stores that with the fade. A bound of 0 or
// less is off.
bool Node::update_range(Vec3 camera_position, Vec3 node_position) {
    const bool has_end = visibility_range_end > 0.0f, has_begin = visibility_range_begin > 0.0f;
    if (!has_end && !has_begin) {
        _out_of_range = false;
        _range_fade = 1.0f;
        return true;
    }
    float d = (node_position - camera_position).length();
    // A negative or NaN margin counts as none.
    float end_margin = visibility_range_end_margin > 0.0f ? visibility_range_end_margin : 0.0f;
    float begin_margin = visibility_range_begin_margin > 0.0f ? visibility_range_begin_margin : 0.0f;
    // Fading depends on distance alone: with end 100 and margin 10, a distance of 104 gives 0.6
    // and 110 gives 0.
    if (visibility_range_fade) {
        float fade = 1.0f;
        if (has_end) fade = d <= visibility_range_end ? 1.0f
                            : end_margin > 0.0f   ? 1.0f - (d - visibility_range_end) / end_margin
                                                  : 0.0f;
        if (has_begin) {
            float in = d >= visibility_range_begin ? 1.0f
                       : begin_margin > 0.0f      ? 1.0f - (visibility_range_begin - d) / begin_margin
                                                  : 0.0f;
            fade = std::min(fade, in);
        }
        _range_fade = std::clamp(fade, 0.0f, 1.0f);
        _out_of_range = _range_fade <= 0.0f;
        return !_out_of_range;
    }
    // Without fading, the margin keeps a node near the bound from flickering: with end 100 and
    // margin 10 it goes beyond 110 and returns below 90.
    if (_out_of_range) {
        bool near_ok = !has_begin || d > visibility_range_begin + begin_margin;
        bool far_ok = !has_end || d < visibility_range_end - end_margin;
        if (near_ok && far_ok) _out_of_range = false;
    } else if ((has_end && d > visibility_range_end + end_margin) ||
               (has_begin && d < visibility_range_begin - begin_margin)) {
        _out_of_range = true;
    }
    _range_fade = _out_of_range ? 0.0f : 1.0f;
    return !_out_of_range;
}

// The callback must not destroy this node, which is still used afterwards. A child appended during
// the walk is also visited in this pass.
void Node::propagate_frame(double dt) {
    if (on_frame) on_frame(*this, dt);
    _frame(dt);
    // A callback may add or remove children: walk by index and re-read the size.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->propagate_frame(dt);
}

void Node::propagate_fixed(double step) {
    if (on_fixed) on_fixed(*this, step);
    _fixed(step);
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->propagate_fixed(step);
}

}  // namespace engine
