/*
 * Walks each part's subtree and appends its meshes to one builder, carrying the poses down. Root's
 * own transform is left out, so the result can hang under root as it stands.
 */
#include "figures/bake.h"

#include "mesh/shapes.h"
#include "engine/gfx/mesh_node.h"
#include "figures/pose.h"

namespace figures {

namespace {

void append(art::Shapes& out, const engine::Node& node, const Transform& to_root) {
    // A hidden node drops its whole subtree.
    if (!node.visible) return;
    const Transform t = to_root * node.transform;
    if (const auto* mn = dynamic_cast<const engine::MeshNode*>(&node); mn && mn->mesh)
        out.append(*mn->mesh, t, orthonormalized(t.basis));
    for (const auto& c : node.children()) append(out, *c, t);
}

}  // namespace

std::shared_ptr<engine::Mesh> bake(const engine::Node& root, std::initializer_list<const engine::Node*> parts) {
    (void)root;
    art::Shapes out;
    for (const engine::Node* p : parts) {
        // Each part's pose relative to root: the chain of its parents up to root.
        Transform up{};
        // Each parent goes on the left, so the outermost transform applies last.
        for (const engine::Node* n = p->parent(); n && n != &root; n = n->parent()) up = n->transform * up;
        append(out, *p, up);
    }
    return out.finish();
}

}  // namespace figures
