/*
 * Builds one frame's draw lists from a scene tree and merges opaque draws to lower their number.
 * build() collects what passes the visibility, range and frustum tests, folds copies of one
 * surface in _batch(), glues different small surfaces together in _join(), and sorts last. Merged
 * items refer by first index and count to transform arrays of the list, which clear() empties. The
 * joined surfaces survive from frame to frame and are rebuilt from their first changed part on.
 * _picks, _merged and _items are scratch storage that the steps share, so each step resets them
 * before use.
 */
#include "engine/gfx/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/gfx/omni_light.h"
#include "engine/gfx/shader.h"

namespace engine {

namespace {


// Unit normals make plane values comparable with the box radius in intersects(). The fallback for
// a zero normal passes any box that is not empty.
Vec4 normalize_plane(float a, float b, float c, float d) {
    float l = std::sqrt(a * a + b * b + c * c);
    return l > 0 ? Vec4{a / l, b / l, c / l, d / l} : Vec4{0, 0, 0, 1};
}

Aabb grown(Aabb box, float margin) {
    // The negated test also turns away a margin that is not a number. An empty box stays empty, so
    // the frustum test still rejects it.
    if (box.empty || !(margin > 0.0f)) return box;
    Vec3 m{margin, margin, margin};
    return {box.min - m, box.max + m, false};
}

// The automatic batch draws instances through the standard vertex stage; a custom vertex stage
// may not read the instance attributes.
bool batchable(const DrawItem& item) {
    // A fading item keeps a draw of its own, since a merged draw carries a single fade value.
    if (item.instanced() || item.fade < 1.0f) return false;
    const Shader* shader = item.material->shader.get();
    return !shader || shader->vertex.empty();
}

// Folds items[picks[g .. h)] into one draw: their world transforms go to `into`, the draw's depth
// is the nearest of theirs, and each is marked as merged.
void fold(DrawItem& draw, const std::vector<DrawItem>& items, const std::vector<size_t>& picks, size_t g, size_t h,
          std::vector<Transform>& into, std::vector<bool>& merged) {
    // Transforms are appended in pick order, and _join() depends on it: the part number k - g
    // stored in the vertices is also the transform's offset from joined_first.
    for (size_t k = g; k < h; ++k) {
        const DrawItem& it = items[picks[k]];
        into.push_back(it.world);
        draw.depth = std::min(draw.depth, it.depth);
        merged[picks[k]] = true;
    }
}

// A joined surface names each vertex's part in its second uv set, so the parts must have none.
bool joinable(const DrawItem& item) {
    // A positive join_vertices on the material replaces the shared vertex limit.
    const int most = item.material->join_vertices > 0 ? item.material->join_vertices : DrawList::JOIN_VERTICES;
    // The owner is set for mesh nodes in _collect() and lets _join() remember which mesh a part
    // came from. Batches are ruled out by their batch_count.
    return item.material->join && item.owner && *item.owner && item.batch_count == 0 && batchable(item) &&
           item.surface->uvs2.empty() && item.surface->vertex_count() <= most;
}

// Which vertex arrays a surface has besides its positions: the parts of one joined surface agree.
int layout_of(const Surface& s) { return int(!s.normals.empty()) | int(!s.colors.empty()) << 1 | int(!s.uvs.empty()) << 2; }

// Cuts a joined surface's arrays back to their first `vertices` and `indices`, keeping its GPU
// buffers for the next upload.
void cut(Surface& s, size_t vertices, size_t indices) {
    auto shorten = [](auto& array, size_t n) {
        // Arrays are shortened and not lengthened, so one that the layout lacks stays empty
        // instead of being filled with default values.
        if (array.size() > n) array.resize(n);
    };
    shorten(s.positions, vertices);
    shorten(s.normals, vertices);
    shorten(s.colors, vertices);
    shorten(s.uvs, vertices);
    shorten(s.uvs2, vertices);
    shorten(s.indices, indices);
    // append_part() leaves the revision alone, so this step also announces the parts appended
    // after the cut.
    ++s.revision;
}

// Appends a part in its own space: its vertices name it, a mirrored part is wound back so that its
// front faces stay out once placed. A part with broken arrays or indices is left out.
void append_part(Surface& out, const Surface& s, int part, bool mirrored) {
    // A part left out here still uses up its number and its transform, so the numbers of later
    // parts stay in line.
    if (!s.valid()) return;
    // Indices shift by the vertices already present: after a part of 24 vertices, index 2 of the
    // next becomes 26.
    const int32_t base = int32_t(out.positions.size());
    out.positions.insert(out.positions.end(), s.positions.begin(), s.positions.end());
    out.normals.insert(out.normals.end(), s.normals.begin(), s.normals.end());
    out.colors.insert(out.colors.end(), s.colors.begin(), s.colors.end());
    out.uvs.insert(out.uvs.end(), s.uvs.begin(), s.uvs.end());
    out.uvs2.insert(out.uvs2.end(), s.positions.size(), Vec2{float(part), 0.0f});
    const size_t n = s.indices.empty() ? s.positions.size() : s.indices.size();
    auto at = [&](size_t k) { return base + (s.indices.empty() ? int32_t(k) : s.indices[k]); };
    // Parts without indices are numbered in vertex order, so the joined surface is indexed
    // throughout. Leftover indices that make no full triangle are dropped: 7 of them give two
    // triangles.
    for (size_t k = 0; k + 2 < n; k += 3) {
        out.indices.push_back(at(k));
        // Swapping the last two corners turns 0, 1, 2 into 0, 2, 1. The joined draw has one
        // winding for its parts, so mirroring must be settled in the indices.
        out.indices.push_back(at(mirrored ? k + 2 : k + 1));
        out.indices.push_back(at(mirrored ? k + 1 : k + 2));
    }
}

bool same_batch(const DrawItem& a, const DrawItem& b) {
    // The winding has to agree because one draw has a single flip_winding.
    return a.surface == b.surface && a.material == b.material && a.flip_winding == b.flip_winding;
}

}  // namespace

Frustum Frustum::from(const Mat4& vp) {
    // Rows of the matrix (Gribb and Hartmann): each plane is row 3 plus or minus row 0, 1 or 2.
    auto row = [&](int r, int c) { return vp.m[c * 4 + r]; };
    Frustum f;
    // Pass i fills planes 2i and 2i + 1, the two sides of one clip axis. They come out in world
    // space because build() passes projection * view.
    for (int i = 0; i < 3; ++i) {
        f.planes[i * 2] = normalize_plane(row(3, 0) + row(i, 0), row(3, 1) + row(i, 1), row(3, 2) + row(i, 2),
                                          row(3, 3) + row(i, 3));
        f.planes[i * 2 + 1] = normalize_plane(row(3, 0) - row(i, 0), row(3, 1) - row(i, 1),
                                              row(3, 2) - row(i, 2), row(3, 3) - row(i, 3));
    }
    return f;
}

bool Frustum::intersects(const Aabb& box) const {
    if (box.empty) return false;
    Vec3 c = box.center(), h = box.size() * 0.5f;
    for (const Vec4& p : planes) {
        // The box's reach along the plane normal. A box is culled when its centre lies further
        // behind the plane than this, so a box that straddles a plane is kept.
        float r = h.x * std::fabs(p.x) + h.y * std::fabs(p.y) + h.z * std::fabs(p.z);
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    }
    return true;
}

// The node's override wins over the surface's own material, and the shared fallback fills in when
// both are missing. The result is not null as long as Material::lit() yields a material, and code
// further down dereferences it unchecked.
const Material* DrawList::material_for(const Surface& surface, const std::shared_ptr<Material>& override_material) {
    static const std::shared_ptr<Material> fallback = Material::lit();
    if (override_material) return override_material.get();
    return surface.material ? surface.material.get() : fallback.get();
}

int DrawItem::instance_count() const {
    if (multimesh) return multimesh->drawn_count();
    // A joined draw counts as one instance, since its parts are geometry of a single surface.
    return batch_count > 0 ? batch_count : 1;
}

// The joined slots are left alone on purpose: they are the cache that the next _join() compares
// its parts with.
void DrawList::clear() {
    opaque.clear();
    transparent.clear();
    lights.clear();
    batch_transforms.clear();
    instance_order.clear();
    runs.clear();
    joined_transforms.clear();
    joined_items = 0;
    culled = 0;
}

int DrawList::draw_calls() const {
    int n = 0;
    for (const auto* items : {&opaque, &transparent})
        for (const DrawItem& it : *items) n += it.gl_draws();
    return n;
}

void DrawList::build(Node& root, const Camera& camera, float aspect) {
    clear();
    Transform cam = camera.eye_transform();
    camera_position = cam.origin;
    // Must be set before _collect(), because _add() measures depth along it.
    _forward = -cam.basis.z.normalized();
    view = Mat4::from(cam.inverse());
    projection = camera.projection_matrix(aspect > 0 ? aspect : 1.0f);
    Frustum frustum = Frustum::from(projection * view);
    Transform parent;
    if (root.parent()) parent = root.parent()->global_transform();
    _collect(root, parent, frustum, cam);
    // Merging comes before _sort(), since both steps leave opaque out of drawing order. Joining
    // depends on auto_batch as well, and transparent items take part in neither.
    if (auto_batch) {
        _batch();
        if (auto_join) _join();
    }

    _sort();
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    // The nearest lights whose reach touches the camera's surroundings win the few slots.
    std::sort(lights.begin(), lights.end(), [&](const LightItem& a, const LightItem& b) {
        return (a.position - camera_position).length_sq() < (b.position - camera_position).length_sq();
    });
    if (lights.size() > size_t(MAX_LIGHTS)) lights.resize(size_t(MAX_LIGHTS));
}

// Sorts small keys that hold the compared values, so the comparison need not follow material and
// shader pointers, and copies the items once at the end.
void DrawList::_sort() {
    // Opaque: fewest state changes first, then front to back inside one material for early depth
    // rejection. A depth that is not a number goes last, so the order stays a strict one.
    _keys.clear();
    for (size_t i = 0; i < opaque.size(); ++i) {
        const DrawItem& it = opaque[i];
        const Material& m = *it.material;
        const float depth = std::isnan(it.depth) ? INFINITY : it.depth;
        _keys.push_back({m.render_priority, int(m.shading), m.shader ? m.shader->id : 0, it.material, depth,
                         it.instanced(), uint32_t(i)});
    }
    std::sort(_keys.begin(), _keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.shader != b.shader) return a.shader < b.shader;
        if (a.shading != b.shading) return a.shading < b.shading;
        // Within one shader and shading mode, plain draws come before instanced ones, even if that
        // separates two uses of a material.
        if (a.instanced != b.instanced) return a.instanced < b.instanced;
        if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
        return a.depth < b.depth;
    });
    _items.clear();
    for (const SortKey& k : _keys) _items.push_back(opaque[k.item]);
    // Swapping keeps the memory of both vectors for the next frame.
    opaque.swap(_items);
}

void DrawList::_collect(Node& node, const Transform& parent, const Frustum& frustum, const Transform& camera) {
    if (!node.visible) return;
    Transform world = parent * node.transform;

    // The static casts below rely on kind() matching the node's real class.
    if (node.kind() == Node::Kind::mesh) {
        auto* mn = static_cast<MeshNode*>(&node);
        if (mn->mesh && mn->mesh->surface_count() > 0 && node.update_range(camera.origin, world.origin)) {
            const Aabb& local = node.custom_aabb.empty ? mn->mesh->aabb() : node.custom_aabb;
            // The margin is added after the transform, so it is in world units: 0.5 stays 0.5 on a
            // node scaled by 2. It grows both sides equally, so the centre used for depth does not
            // move.
            Aabb bounds = grown(local.transformed(world), node.extra_cull_margin);
            if (frustum.intersects(bounds)) {
                for (int i = 0; i < mn->mesh->surface_count(); ++i) {
                    const Surface& s = mn->mesh->surface(i);
                    const Material* m = material_for(s, mn->material_override);
                    // The pointer from _add() leads into a vector and may dangle after the next
                    // push, so it is used at once. owner holds the address of the node's mesh
                    // handle, which has to stay in place until _join() has run.
                    if (DrawItem* item = _add(s, m, nullptr, node, world, bounds, camera)) item->owner = &mn->mesh;
                }
            } else {
                ++culled;
            }
        }
    } else if (node.kind() == Node::Kind::multi_mesh) {
        auto* mm = static_cast<MultiMeshNode*>(&node);
        const MultiMesh* multi = mm->multimesh.get();
        if (multi && multi->mesh && multi->drawn_count() > 0 && node.update_range(camera.origin, world.origin)) {
            // Fixed bounds spare the walk over every instance as well as widening the cull test.
            const Aabb& local = node.custom_aabb.empty ? multi->aabb() : node.custom_aabb;
            Aabb bounds = grown(local.transformed(world), node.extra_cull_margin);
            if (frustum.intersects(bounds)) {
                for (int i = 0; i < multi->mesh->surface_count(); ++i) {
                    const Surface& s = multi->mesh->surface(i);
                    const Material* m = material_for(s, mm->material_override);
                    DrawItem* item = _add(s, m, multi, node, world, bounds, camera);
                    // Works on the item already stored in the list, so the order and runs written
                    // there are kept.
                    if (item) _order_instances(*item, camera);
                }
            } else {
                ++culled;
            }
        }
    } else if (node.kind() == Node::Kind::omni_light) {
        auto* light = static_cast<OmniLight*>(&node);
        if (light->range > 0 && light->energy > 0)
            lights.push_back({world.origin, light->color, light->energy, light->range});
    }

    for (const auto& c : node.children()) _collect(*c, world, frustum, camera);
}

DrawItem* DrawList::_add(const Surface& surface, const Material* material, const MultiMesh* multimesh, const Node& node,
                         const Transform& world, const Aabb& bounds, const Transform& camera) {
    // A surface without vertices yields no item, which is why callers check for null.
    if (surface.positions.empty()) return nullptr;
    DrawItem item;
    item.surface = &surface;
    item.material = material;
    item.multimesh = multimesh;
    item.node = &node;
    item.world = world;
    item.depth = (bounds.center() - camera.origin).dot(_forward);
    item.flip_winding = world.basis.determinant() < 0.0f;
    item.fade = node.range_fade();
    auto& list = material->transparent() ? transparent : opaque;
    list.push_back(item);
    return &list.back();
}

// Writes the order in which a multimesh's instances are drawn and splits it into runs of equal
// winding. If no sorting is wanted and no instance is mirrored, the item keeps its default order
// fields.
void DrawList::_order_instances(DrawItem& item, const Transform& camera) {
    const MultiMesh& mm = *item.multimesh;
    const int n = mm.drawn_count();
    const bool sort = item.material->sort_instances && item.material->transparent();
    if (n <= 0 || (!sort && mm.mirrored_count() == 0)) return;
    const std::vector<Transform>& ts = mm.transforms();
    auto mirrors = [&](int i) { return ts[size_t(i)].basis.determinant() < 0.0f; };
    // Items share instance_order, so this item's indices begin where the previous ones end.
    const size_t first = instance_order.size();
    for (int i = 0; i < n; ++i) instance_order.push_back(i);
    auto begin = instance_order.begin() + long(first);
    if (sort) {
        // Depth is taken at the mesh's centre, not the instance's origin, which may lie far from
        // the geometry.
        Vec3 centre = mm.mesh->aabb().center(), forward = -camera.basis.z.normalized();
        std::vector<float> depth(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            depth[size_t(i)] = (item.world.xform(ts[size_t(i)].xform(centre)) - camera.origin).dot(forward);
        std::stable_sort(begin, instance_order.end(), [&](int a, int b) { return depth[size_t(a)] > depth[size_t(b)]; });
    } else {
        // Puts unmirrored instances first, so at most two runs result. With 1 and 3 mirrored out
        // of five, the order is 0, 2, 4, 1, 3 and the runs start at 0 and 3, with lengths 3 and 2.
        std::stable_partition(begin, instance_order.end(), [&](int i) { return !mirrors(i); });
    }
    item.order_first = int(first);
    item.runs_first = int(runs.size());
    for (int k = 0; k < n; ++k) {
        // Two mirrorings cancel out: a mirrored instance under a mirrored node needs no flip.
        bool flip = mirrors(instance_order[first + size_t(k)]) != item.flip_winding;
        // The size check keeps an item from extending the last run of the item before it. A run's
        // start k counts from order_first, not from the start of instance_order.
        if (runs.size() > size_t(item.runs_first) && runs.back().flip_winding == flip) ++runs.back().count;
        else runs.push_back({k, 1, flip});
    }
    item.runs_count = int(runs.size()) - item.runs_first;
}

// Sorts indices of batchable items so that equal ones become neighbours, then turns each stretch
// of two or more into one instanced draw, unless joining is preferred.
void DrawList::_batch() {
    std::vector<size_t>& candidates = _picks;
    candidates.clear();
    for (size_t i = 0; i < opaque.size(); ++i)
        if (batchable(opaque[i])) candidates.push_back(i);
    if (candidates.size() < 2) return;
    std::sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) {
        const DrawItem &x = opaque[a], &y = opaque[b];
        if (x.surface != y.surface) return std::less<const Surface*>()(x.surface, y.surface);
        if (x.material != y.material) return std::less<const Material*>()(x.material, y.material);
        if (x.flip_winding != y.flip_winding) return x.flip_winding < y.flip_winding;
        // The tie break on position makes the result repeatable and puts the earliest collected
        // item at the head of its group.
        return a < b;
    });
    std::vector<DrawItem>& out = _items;
    out.clear();
    std::vector<bool>& merged = _merged;
    merged.assign(opaque.size(), false);
    for (size_t g = 0; g < candidates.size();) {
        size_t h = g + 1;
        while (h < candidates.size() && same_batch(opaque[candidates[h]], opaque[candidates[g]])) ++h;
        // A few copies of a small joining surface cost less joined with the other small parts
        // than as an instanced draw of their own.
        const bool join_instead = h - g < size_t(JOIN_BEFORE_BATCH) && auto_join && joinable(opaque[candidates[g]]);
        if (h - g >= 2 && !join_instead) {
            DrawItem batch = opaque[candidates[g]];
            // The stored transforms already lead to world space, so the batch's own must be the
            // identity.
            batch.world = Transform{};
            // Has to be read before fold() appends: with 5 transforms stored and a group of 3, the
            // batch covers 5, 6 and 7.
            batch.batch_first = int(batch_transforms.size());
            batch.batch_count = int(h - g);
            fold(batch, opaque, candidates, g, h, batch_transforms, merged);
            out.push_back(batch);
        }
        g = h;
    }
    // Whatever was not folded, groups left for joining included, follows the batches. This order
    // is provisional until _sort().
    for (size_t i = 0; i < opaque.size(); ++i)
        if (!merged[i]) out.push_back(opaque[i]);
    opaque.swap(out);
}

// Runs after _batch() and looks at what that left over. Groups of joinable items are copied into
// one surface per slot, where a vertex finds its transform through its part number.
void DrawList::_join() {
    std::vector<size_t>& picks = _picks;
    picks.clear();
    for (size_t i = 0; i < opaque.size(); ++i)
        if (joinable(opaque[i])) picks.push_back(i);
    if (picks.size() < 2) return;
    // Grouped by material and layout, then in an order that stays put from frame to frame while
    // the same parts are drawn, so the joined surface is reused.
    auto group = [&](size_t i) { return std::pair{opaque[i].material, layout_of(*opaque[i].surface)}; };
    std::sort(picks.begin(), picks.end(), [&](size_t a, size_t b) {
        const auto ga = group(a), gb = group(b);
        if (ga.first != gb.first) return std::less<const Material*>()(ga.first, gb.first);
        if (ga.second != gb.second) return ga.second < gb.second;
        // Surface addresses do not change while the meshes stay loaded, unlike positions in
        // opaque, which shift as other nodes come and go.
        if (opaque[a].surface != opaque[b].surface) return std::less<const Surface*>()(opaque[a].surface, opaque[b].surface);
        return a < b;
    });
    std::vector<bool>& merged = _merged;
    merged.assign(opaque.size(), false);
    std::vector<DrawItem>& added = _items;
    added.clear();
    size_t slot = 0;
    for (size_t g = 0; g < picks.size();) {
        // A group longer than JOIN_PARTS is split over several surfaces. A single part left at the
        // end stays an ordinary item.
        size_t h = g + 1;
        while (h < picks.size() && h - g < size_t(JOIN_PARTS) && group(picks[h]) == group(picks[g])) ++h;
        if (h - g < 2) {
            g = h;
            continue;
        }
        // The surface sits behind a unique_ptr so that its address holds when joined grows, since
        // items of earlier groups already point to theirs.
        if (slot == joined.size()) joined.push_back({{}, std::make_unique<Surface>(), {}});
        Joined& j = joined[slot++];
        // The leading parts that are as they were keep their stretch of the surface; only the
        // rest is built again (a part coming or going shifts those after it).
        const size_t count = h - g;
        size_t keep = 0;
        for (; keep < std::min(count, j.parts.size()); ++keep) {
            const DrawItem& it = opaque[picks[g + keep]];
            const auto& [mesh, surface, revision, mirrored] = j.parts[keep];
            // Revision and mirroring count because vertices and winding were copied in. The world
            // transform is not compared, so a part that merely moves costs no rebuild.
            if (!(mesh == *it.owner && surface == it.surface && revision == it.surface->revision &&
                  mirrored == it.flip_winding))
                break;
        }
        Surface& out = *j.surface;
        // The second test catches parts that dropped off the end: going from A, B, C to A, B keeps
        // both, yet C must be cut away.
        if (keep < count || j.parts.size() != count) {
            // From A, B, C, D to A, C, D, keep is 1: the surface is cut where B began, then C and
            // D are appended again. If the stored parts are all kept and new ones follow, nothing
            // is cut.
            const auto [vertices, indices] =
                keep < j.starts.size() ? j.starts[keep] : std::pair{out.positions.size(), out.indices.size()};
            j.parts.erase(j.parts.begin() + long(keep), j.parts.end());
            j.starts.resize(std::min(keep, j.starts.size()));
            cut(out, vertices, indices);
            for (size_t k = g + keep; k < h; ++k) {
                const DrawItem& it = opaque[picks[k]];
                j.parts.emplace_back(*it.owner, it.surface, it.surface->revision, it.flip_winding);
                // Noted before the part is appended, because a later cut needs the sizes at which
                // it begins.
                j.starts.emplace_back(out.positions.size(), out.indices.size());
                append_part(out, *it.surface, int(k - g), it.flip_winding);
            }
        }
        // Material and node come from the first part, and the fields that differ between parts are
        // reset below.
        DrawItem item = opaque[picks[g]];
        item.surface = &out;
        // Part transforms come from joined_transforms, and mirrored parts were already rewound, so
        // the item itself neither places nor flips anything.
        item.world = Transform{};
        item.flip_winding = false;
        item.owner = nullptr;
        item.joined_first = int(joined_transforms.size());
        item.joined_count = int(h - g);
        fold(item, opaque, picks, g, h, joined_transforms, merged);
        // Counts the parts that went into joined draws, not the draws.
        joined_items += int(h - g);
        added.push_back(item);
        g = h;
    }
    // Slots no longer used let go of their parts' meshes.
    for (size_t k = slot; k < joined.size(); ++k) {
        // A slot emptied earlier is skipped, so its revision does not go up again in each later
        // frame.
        if (joined[k].parts.empty()) continue;
        joined[k].parts.clear();
        joined[k].starts.clear();
        cut(*joined[k].surface, 0, 0);
    }
    // Closes the gaps in place. w does not overtake i, so no item is overwritten before it has
    // been read: with 1 and 2 merged out of four, item 3 moves to place 1.
    size_t w = 0;
    for (size_t i = 0; i < opaque.size(); ++i)
        if (!merged[i]) opaque[w++] = opaque[i];
    opaque.resize(w);
    opaque.insert(opaque.end(), added.begin(), added.end());
}

}  // namespace engine
