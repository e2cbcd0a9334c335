/*
 * Keeps instance transforms and colours in two arrays of equal length, and works out bounds and
 * the mirrored count only when asked. Edits raise `revision`, mark those cached values stale, or
 * both, depending on what they affect.
 */
#include "engine/gfx/multi_mesh.h"

#include <algorithm>

namespace engine {

void MultiMesh::_touch() {
    ++revision;
    _aabb_stale = true;
}

void MultiMesh::set_instance_count(int count) {
    count = std::max(count, 0);
    _transforms.resize(size_t(count));
    _colors.resize(size_t(count), Color{});
    _touch();
}

void MultiMesh::set_transform(int i, const Transform& t) {
    if (i < 0 || i >= instance_count()) return;
    _transforms[size_t(i)] = t;
    _touch();
}

Transform MultiMesh::transform(int i) const {
    if (i < 0 || i >= instance_count()) return {};
    return _transforms[size_t(i)];
}

void MultiMesh::set_color(int i, Color c) {
    if (i < 0 || i >= instance_count()) return;
    _colors[size_t(i)] = c;
    // A colour moves nothing, so the bounds stay valid.
    ++revision;
}

Color MultiMesh::color(int i) const {
    if (i < 0 || i >= instance_count()) return {};
    return _colors[size_t(i)];
}

void MultiMesh::set_visible_count(int count) {
    // Any negative count means all. A count above the instance count is kept as given and limited
    // in drawn_count(), so instances added later can still come into view.
    _visible_count = std::max(count, -1);
    _aabb_stale = true;
}

int MultiMesh::drawn_count() const {
    if (_visible_count < 0) return instance_count();
    return std::min(_visible_count, instance_count());
}

void MultiMesh::_refresh() const {
    // Without a mesh the cache is not reused, because assigning `mesh` marks nothing stale; the
    // bounds then appear on the first call after it is set.
    if (!_aabb_stale && mesh) return;
    _aabb = {};
    _mirrored = 0;
    int n = drawn_count();
    for (int i = 0; i < n; ++i)
        if (_transforms[size_t(i)].basis.determinant() < 0.0f) ++_mirrored;
    if (mesh) {
        const Aabb& local = mesh->aabb();
        for (int i = 0; i < n; ++i) _aabb.expand(local.transformed(_transforms[size_t(i)]));
    }
    _aabb_stale = false;
}

const Aabb& MultiMesh::aabb() const {
    _refresh();
    return _aabb;
}

int MultiMesh::mirrored_count() const {
    _refresh();
    return _mirrored;
}

}  // namespace engine
