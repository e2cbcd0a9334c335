// Scene asset files may be damaged or hostile: whatever the bytes, loading must not crash, must
// not read a file (an in-memory asset has no folder), and every surface it hands to the renderer
// must be valid (arrays of matching lengths, every index in range), whole triangles.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/scene_asset.h"

namespace {

void check(const engine::Node& node, int depth) {
    if (depth > 200) __builtin_trap();
    if (const auto* m = dynamic_cast<const engine::MeshNode*>(&node); m && m->mesh) {
        for (int i = 0; i < m->mesh->surface_count(); ++i) {
            const engine::Surface& s = m->mesh->surface(i);
            if (!s.valid() || s.indices.size() % 3 != 0) __builtin_trap();
        }
        (void)m->mesh->aabb();
    }
    for (const auto& c : node.children()) check(*c, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    auto asset = engine::SceneAsset::from_memory(bytes);
    auto tree = asset->instantiate();
    if (!tree || (!asset->ok() && tree->child_count() != 0)) __builtin_trap();
    check(*tree, 0);
    return 0;
}
