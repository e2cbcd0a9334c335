/*
 * Turns a scene tree into the draw lists of one frame. build() empties the old lists, takes view,
 * projection and frustum from the camera, and lets _collect() walk the nodes depth first, handing
 * world transforms down. _add() files a surface under opaque or transparent, and sorting waits
 * until the walk is over. The items hold raw pointers to surfaces, materials and nodes, so the
 * scene has to stay alive for as long as the lists are read.
 */
#include "engine/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/multi_mesh_node.h"
#include "engine/omni_light.h"
#include "engine/shader.h"

namespace engine {

namespace {

// The static handle keeps the fallback alive between calls, so the raw pointer stays usable.
// Surfaces without a material share this one pointer and therefore sort next to each other.
const Material* default_material() {
    static const std::shared_ptr<Material> m = Material::lit();
    return m.get();
}

// Dividing d together with the normal turns the plane value into a true distance, which
// intersects() compares with a box radius: (0, 0, 3, 6) becomes (0, 0, 1, 2). A plane with no
// normal becomes (0, 0, 0, 1), which rejects no box.
Vec4 normalize_plane(float a, float b, float c, float d) {
    float l = std::sqrt(a * a + b * b + c * c);
    return l > 0 ? Vec4{a / l, b / l, c / l, d / l} : Vec4{0, 0, 0, 1};
}

}  // namespace

Frustum Frustum::from(const Mat4& vp) {
    // Rows of the matrix (Gribb and Hartmann): each plane is row 3 plus or minus row 0, 1 or 2.
    auto row = [&](int r, int c) { return vp.m[c * 4 + r]; };
    Frustum f;
    // Each pass writes the two opposite planes of one clip axis. For x, row 3 plus row 0 keeps x
    // >= -w and row 3 minus row 0 keeps x <= w.
    for (int i = 0; i < 3; ++i) {
        f.planes[i * 2] = normalize_plane(row(3, 0) + row(i, 0), row(3, 1) + row(i, 1), row(3, 2) + row(i, 2),
                                          row(3, 3) + row(i, 3));
        f.planes[i * 2 + 1] = normalize_plane(row(3, 0) - row(i, 0), row(3, 1) - row(i, 1),
                                              row(3, 2) - row(i, 2), row(3, 3) - row(i, 3));
    }
    return f;
}

// Conservative: a box is rejected only when it lies wholly behind one plane, so one just outside a
// corner of the frustum may still pass.
bool Frustum::intersects(const Aabb& box) const {
    if (box.empty) return false;
    Vec3 c = box.center(), h = box.size() * 0.5f;
    for (const Vec4& p : planes) {
        // The box's half extent along the plane normal. With the plane x >= 0 and a centre at x =
        // -2, a half width of 1 is culled (-2 < -1) and one of 3 is kept.
        float r = h.x * std::fabs(p.x) + h.y * std::fabs(p.y) + h.z * std::fabs(p.z);
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    }
    return true;
}

void DrawList::clear() {
    opaque.clear();
    transparent.clear();
    lights.clear();
    culled = 0;
}

void DrawList::build(Node& root, const Camera& camera, float aspect) {
    clear();
    Transform cam = camera.global_transform();
    camera_position = cam.origin;
    view = Mat4::from(cam.inverse());
    // A zero or negative aspect, as from a viewport with no width, falls back to a square view.
    projection = camera.projection_matrix(aspect > 0 ? aspect : 1.0f);
    Frustum frustum = Frustum::from(projection * view);
    Transform parent;
    // When root is part of a larger tree, the transforms above it still count.
    if (root.parent()) parent = root.parent()->global_transform();
    _collect(root, parent, frustum, cam);

    // Opaque: fewest state changes first, then front to back inside one material for early depth rejection.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->render_priority != b.material->render_priority)
            return a.material->render_priority < b.material->render_priority;
        // An item without a shader compares as id 0.
        uint64_t sa = a.material->shader ? a.material->shader->id : 0, sb = b.material->shader ? b.material->shader->id : 0;
        if (sa != sb) return sa < sb;
        if (a.material->shading != b.material->shading) return a.material->shading < b.material->shading;
        if (a.multimesh != b.multimesh) return (a.multimesh != nullptr) < (b.multimesh != nullptr);
        // std::less gives unrelated pointers a consistent order, which a bare < does not promise.
        if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
        return a.depth < b.depth;
    });
    // Equal depths keep their tree order, so overlapping items do not swap places between frames.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    // The nearest lights whose reach touches the camera's surroundings win the few slots.
    std::sort(lights.begin(), lights.end(), [&](const LightItem& a, const LightItem& b) {
        return (a.position - camera_position).length_sq() < (b.position - camera_position).length_sq();
    });
    if (lights.size() > size_t(MAX_LIGHTS)) lights.resize(size_t(MAX_LIGHTS));
}

void DrawList::_collect(Node& node, const Transform& parent, const Frustum& frustum, const Transform& camera) {
    // Returning before the children are reached hides the whole subtree.
    if (!node.visible) return;
    Transform world = parent * node.transform;

    if (auto* mn = dynamic_cast<MeshNode*>(&node)) {
        if (mn->mesh && mn->mesh->surface_count() > 0 && node.update_range(camera.origin, world.origin)) {
            // One box stands for the whole mesh, so culled goes up once per node, however many
            // surfaces it has.
            Aabb bounds = mn->mesh->aabb().transformed(world);
            if (frustum.intersects(bounds)) {
                for (int i = 0; i < mn->mesh->surface_count(); ++i) {
                    const Surface& s = mn->mesh->surface(i);
                    const Material* m = mn->material_override ? mn->material_override.get()
                                        : s.material         ? s.material.get()
                                                             : default_material();
                    _add(s, m, nullptr, node, world, bounds, camera);
                }
            } else {
                ++culled;
            }
        }
    } else if (auto* mm = dynamic_cast<MultiMeshNode*>(&node)) {
        const MultiMesh* multi = mm->multimesh.get();
        if (multi && multi->mesh && multi->drawn_count() > 0 && node.update_range(camera.origin, world.origin)) {
            Aabb bounds = multi->aabb().transformed(world);
            if (frustum.intersects(bounds)) {
                for (int i = 0; i < multi->mesh->surface_count(); ++i) {
                    const Surface& s = multi->mesh->surface(i);
                    const Material* m = mm->material_override ? mm->material_override.get()
                                        : s.material         ? s.material.get()
                                                             : default_material();
                    _add(s, m, multi, node, world, bounds, camera);
                }
            } else {
                ++culled;
            }
        }
    } else if (auto* light = dynamic_cast<OmniLight*>(&node)) {
        if (light->range > 0 && light->energy > 0)
            lights.push_back({world.origin, light->color, light->energy, light->range});
    }

    // Children are visited even when this node was culled or out of range, because its box covers
    // its own mesh and not theirs.
    for (const auto& c : node.children()) _collect(*c, world, frustum, camera);
}

void DrawList::_add(const Surface& surface, const Material* material, const MultiMesh* multimesh, const Node& node,
                    const Transform& world, const Aabb& bounds, const Transform& camera) {
    if (surface.positions.empty()) return;
    DrawItem item;
    item.surface = &surface;
    item.material = material;
    item.multimesh = multimesh;
    item.node = &node;
    item.world = world;
    // The camera looks down -z: seen from the origin with no rotation, a centre at z = -5 has
    // depth 5. Normalizing keeps a scaled camera from stretching the depth.
    item.depth = (bounds.center() - camera.origin).dot(-camera.basis.z.normalized());
    item.flip_winding = world.basis.determinant() < 0.0f;
    (material->transparent() ? transparent : opaque).push_back(item);
}

}  // namespace engine
