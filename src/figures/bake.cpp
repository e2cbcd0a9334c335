#include "figures/bake.h"

#include "art/shapes.h"
#include "engine/mesh_node.h"
#include "figures/pose.h"

namespace figures {

namespace {

void append(art::Shapes& out, const engine::Node& node, const Transform& to_root) {
    if (!node.visible) return;
    const Transform t = to_root * node.transform;
    if (const auto* mn = dynamic_cast<const engine::MeshNode*>(&node); mn && mn->mesh) {
        const Basis turn = orthonormalized(t.basis);
        for (int si = 0; si < mn->mesh->surface_count(); ++si) {
            const engine::Surface& s = mn->mesh->surface(si);
            const int32_t base = int32_t(out._vertices.size());
            for (size_t v = 0; v < s.positions.size(); ++v) {
                out._vertices.push_back(t.xform(s.positions[v]));
                out._normals.push_back(v < s.normals.size() ? (turn * s.normals[v]).normalized() : engine::Vec3{0, 1, 0});
                out._colors.push_back(v < s.colors.size() ? s.colors[v] : engine::Color{});
            }
            if (s.indices.empty()) {
                for (size_t v = 0; v < s.positions.size(); ++v) out._indices.push_back(base + int32_t(v));
            } else {
                // A mirrored pose would flip the winding; keep the front faces out.
                const bool flip = t.basis.determinant() < 0;
                for (size_t k = 0; k + 2 < s.indices.size(); k += 3) {
                    out._indices.push_back(base + s.indices[k]);
                    out._indices.push_back(base + s.indices[flip ? k + 2 : k + 1]);
                    out._indices.push_back(base + s.indices[flip ? k + 1 : k + 2]);
                }
            }
        }
    }
    for (const auto& c : node.children()) append(out, *c, t);
}

}  // namespace

std::shared_ptr<engine::Mesh> bake(const engine::Node& root, std::initializer_list<const engine::Node*> parts) {
    (void)root;
    art::Shapes out;
    for (const engine::Node* p : parts) {
        // Each part's pose relative to root: the chain of its parents up to root.
        Transform up{};
        for (const engine::Node* n = p->parent(); n && n != &root; n = n->parent()) up = n->transform * up;
        append(out, *p, up);
    }
    return out.finish();
}

}  // namespace figures
