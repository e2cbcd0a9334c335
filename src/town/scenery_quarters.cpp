// The town's quarters: the whole storeys of each fixed square of the town drawn as one mesh. The
// mesh is built when the town is laid out and again only when a storey of the quarter changes
// what it shows (breaks, is rebuilt, is cut away, switches its level of detail), never because
// the camera moved: the quarter is culled as a whole. Where the end of the town's range runs
// through a quarter, its storeys draw themselves, each ranged on its own as before.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "town/scenery.h"
#include "mesh/shapes.h"

namespace art {

namespace {

// Only storeys whose every surface (of both levels of detail) carries normals, colours and tags
// join, so the joined arrays stay one per position.
bool joinable(const engine::Mesh& mesh) {
    for (int i = 0; i < mesh.surface_count(); ++i) {
        const engine::Surface& s = mesh.surface(i);
        const size_t n = s.positions.size();
        if (!s.valid() || s.normals.size() != n || s.colors.size() != n || s.uvs.size() != n || !s.uvs2.empty())
            return false;
    }
    return true;
}

// The storey as its quarter would draw it now: shown whole with the shared material.
bool whole(const Plot& p) {
    const engine::MeshNode* m = p.model;
    return m && m->visible && m->mesh && m->material_override == Scenery::pristine();
}

// A held storey's own drawing is off at every distance (the quarter draws it); the model itself
// stays shown, so the town's passes read it as before.
void hold(Plot& p, bool held) {
    p.model->visibility_range_begin = held ? std::numeric_limits<float>::infinity() : 0.0f;
}

}  // namespace

void Scenery::_lay_quarters() {
    std::map<std::pair<int, int>, size_t> cells;
    for (const auto& site : _plots) {
        // Mills turn their wheel under their model; trees are batched by their prop mesh.
        if (site->tree || site->mill || !site->model) continue;
        const std::pair<int, int> cell{int(std::floor(site->pos.x / QUARTER)), int(std::floor(site->pos.y / QUARTER))};
        auto [it, added] = cells.emplace(cell, _quarters.size());
        if (added) _quarters.emplace_back();
        Quarter& q = _quarters[it->second];
        for (Plot* p : {site.get(), site->upper.get()})
            if (p && p->model && p->full && p->distant && joinable(*p->full) && joinable(*p->distant))
                q.storeys.push_back(p);
    }
    std::erase_if(_quarters, [](const Quarter& q) { return q.storeys.empty(); });
    for (Quarter& q : _quarters) {
        // Placed at the middle of its storeys: the range is told from there.
        Vec3 centre;
        for (const Plot* p : q.storeys) centre = centre + Vec3{float(p->pos.x), 0.0f, float(p->pos.y)};
        centre = centre * (1.0f / float(q.storeys.size()));
        for (const Plot* p : q.storeys) q.radius = std::max(q.radius, (p->base.origin - centre).length());
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->add_surface(engine::Surface{});
        q.node = Shapes::mount(*this, std::move(mesh), "Quarter", RANGE);
        q.node->transform = engine::Transform::at(centre);
        q.node->material_override = pristine();
        q.node->visible = false;
        _build_quarter(q);
        q.built = -1e30;  // the first change is built at once
    }
    _sync_quarters();
}

void Scenery::_show_quarter(Quarter& q, bool shown) {
    if (shown == q.shown) return;
    q.shown = shown;
    q.node->visible = shown;
    for (const Quarter::Joined& j : q.joined) hold(*j.storey, shown);
}

void Scenery::_build_quarter(Quarter& q) {
    _show_quarter(q, false);
    q.joined.clear();
    for (Plot* p : q.storeys)
        if (whole(*p)) q.joined.push_back({p, p->model->mesh.get(), p->model->transform});
    q.stale = false;
    q.built = _time;
    engine::Surface& out = q.node->mesh->surface(0);
    out.positions.clear();
    out.normals.clear();
    out.colors.clear();
    out.uvs.clear();
    out.indices.clear();
    // One storey alone draws itself (and may share an instanced draw with its likes).
    if (q.joined.size() >= 2) {
        size_t vertices = 0, indices = 0;
        for (const Quarter::Joined& j : q.joined)
            for (int i = 0; i < j.mesh->surface_count(); ++i) {
                const engine::Surface& s = j.mesh->surface(i);
                vertices += s.positions.size();
                indices += s.indices.empty() ? s.positions.size() : s.indices.size();
            }
        out.positions.reserve(vertices);
        out.normals.reserve(vertices);
        out.colors.reserve(vertices);
        out.uvs.reserve(vertices);
        out.indices.reserve(indices);
        const Vec3 centre = q.node->transform.origin;
        for (const Quarter::Joined& j : q.joined) {
            // Storeys carry a turn and a lift, no scale: the normals only turn.
            const engine::Transform at{j.at.basis, j.at.origin - centre};
            for (int i = 0; i < j.mesh->surface_count(); ++i) {
                const engine::Surface& s = j.mesh->surface(i);
                const auto base = int32_t(out.positions.size());
                for (const Vec3& v : s.positions) out.positions.push_back(at.xform(v));
                for (const Vec3& n : s.normals) out.normals.push_back(at.xform_dir(n));
                out.colors.insert(out.colors.end(), s.colors.begin(), s.colors.end());
                out.uvs.insert(out.uvs.end(), s.uvs.begin(), s.uvs.end());
                if (s.indices.empty())
                    for (int32_t k = 0; k < int32_t(s.positions.size()); ++k) out.indices.push_back(base + k);
                else
                    for (int32_t k : s.indices) out.indices.push_back(base + k);
            }
        }
    }
    q.node->mesh->changed();
}

void Scenery::_sync_quarters() {
    // Within this of the range's end (past its margin) a quarter leaves its storeys to their own
    // range test; the band covers the camera's travel between passes.
    constexpr float BAND = Shapes::RANGE_MARGIN + 10.0f;
    const bool eye = camera != nullptr;
    const Vec3 from = eye ? camera->global_position() : Vec3{};
    const engine::Transform town = global_transform();
    int builds = 0;
    for (Quarter& q : _quarters) {
        if (!q.stale) {
            // Still what the mesh holds: the same storeys, each whole, with its mesh and place.
            size_t k = 0;
            for (Plot* p : q.storeys) {
                const bool in = k < q.joined.size() && q.joined[k].storey == p;
                const bool now = whole(*p);
                if (in != now ||
                    (in && (q.joined[k].mesh != p->model->mesh.get() || !(q.joined[k].at == p->model->transform)))) {
                    q.stale = true;
                    break;
                }
                if (in) ++k;
            }
        }
        if (q.stale) {
            // Until its turn, its storeys draw themselves as they are now.
            if (builds >= QUARTER_BUILDS || _time - q.built < QUARTER_REST) {
                _show_quarter(q, false);
                continue;
            }
            ++builds;
            _build_quarter(q);
        }
        const float d = eye ? (town.xform(q.node->transform.origin) - from).length() : 0.0f;
        _show_quarter(q, q.joined.size() >= 2 && d + q.radius < RANGE - BAND);
    }
}

}  // namespace art
