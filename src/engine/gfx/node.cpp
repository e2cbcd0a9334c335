#include "engine/gfx/node.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// One thread walks at a time (there is one main loop): nodes freed during any walk wait here
// until the outermost walk ends.
struct Walks {
    int depth = 0;
    std::vector<std::unique_ptr<Node>> doomed;
};
thread_local Walks walks;

}  // namespace

Node::Node(std::string name) : name(std::move(name)) {}

Node::~Node() = default;

Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!child || child->_parent || child.get() == this) return nullptr;
    child->_parent = this;
    _children.push_back(std::move(child));
    return _children.back().get();
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    const std::ptrdiff_t index = it - _children.begin();
    std::unique_ptr<Node> out = std::move(*it);
    _children.erase(it);
    if (_cursor && index <= *_cursor) --*_cursor;
    out->_parent = nullptr;
    return out;
}

bool Node::queue_free() {
    if (_doomed) return true;
    if (!_parent) return false;
    std::unique_ptr<Node> self = _parent->remove_child(this);
    if (walks.depth == 0) return true;  // nothing of the tree is on the stack: freed here
    // Marks the whole subtree, so a walk still inside it stops at once.
    std::vector<Node*> open{self.get()};
    while (!open.empty()) {
        Node* n = open.back();
        open.pop_back();
        n->_doomed = true;
        for (const auto& c : n->_children) open.push_back(c.get());
    }
    walks.doomed.push_back(std::move(self));
    return true;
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
    transform = _parent ? _parent->global_transform().inverse() * global : global;
}

bool Node::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->visible) return false;
    return true;
}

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

template <class Hook>
void Node::_walk(Hook hook, double dt) {
    ++walks.depth;
    hook(*this, dt);
    // Walked by index with the size re-read: children added on the way run in this walk, and
    // remove_child moves the cursor back over what it takes out.
    std::ptrdiff_t i = 0;
    std::ptrdiff_t* outer = std::exchange(_cursor, &i);
    for (; !_doomed && i < std::ptrdiff_t(_children.size()); ++i) _children[size_t(i)]->_walk(hook, dt);
    _cursor = outer;
    if (--walks.depth == 0) {
        // Freeing may run destructors that free more; with no walk running they free at once.
        auto doomed = std::move(walks.doomed);
        walks.doomed.clear();
    }
}

void Node::propagate_frame(double dt) {
    _walk([](Node& n, double d) { if (n.on_frame) n.on_frame(n, d); }, dt);
}

void Node::propagate_fixed(double step) {
    _walk([](Node& n, double s) { if (n.on_fixed) n.on_fixed(n, s); }, step);
}

}  // namespace engine
