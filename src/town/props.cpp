/*
 * Resolves a kind and variant to a tag, loads that tag's mesh through a shared cache and wraps it
 * in a node. Both the prop and a mill's sails go through the same cache, including its empty
 * entries for failed loads.
 */
#include "town/props.h"

#include "engine/gfx/scene_asset.h"
#include "town/rotor.h"

namespace scenery {

namespace {

// Depth-first search: an item's own mesh wins over its children's, and any later mesh in the asset
// is ignored.
std::shared_ptr<engine::Mesh> first_mesh(const engine::SceneAsset::Item& item) {
    if (item.mesh) return item.mesh;
    for (const auto& child : item.children)
        if (auto m = first_mesh(child)) return m;
    return nullptr;
}

}  // namespace

int Props::count(std::string_view kind) {
    for (const auto& [name, n] : VARIANTS)
        if (name == kind) return n;
    return 1;
}

std::string Props::tag(std::string_view kind, int variant) {
    const int n = count(kind);
    // C++ remainders keep the sign, hence the second step: with four variants, -1 gives -1, then
    // 3.
    const int v = ((variant % n) + n) % n;
    return std::string(kind) + std::to_string(v);
}

Props::Props(std::string assets_dir) : _dir(std::move(assets_dir)) {}

std::string Props::path(const std::string& tag) const { return _dir + "/scenery/meshes/" + tag + ".gltf"; }

std::shared_ptr<engine::Mesh> Props::mesh(const std::string& tag) {
    auto it = meshes.find(tag);
    if (it != meshes.end()) return it->second;
    // A file that fails stays failed: its empty entry keeps it from being read again every frame.
    std::shared_ptr<engine::SceneAsset> asset = engine::SceneAsset::load(path(tag));
    std::shared_ptr<engine::Mesh> m = asset->ok() ? first_mesh(asset->root()) : nullptr;
    meshes.emplace(tag, m);
    return m;
}

std::unique_ptr<PropNode> Props::make(std::string_view key, int variant) {
    const std::string t = tag(key, variant);
    auto node = std::make_unique<PropNode>(t, mesh(t));
    if (key == "cloud" || key == "flowers" || key == "balloon") node->cast_shadow = false;
    if (key == "mill") {
        // The sails are a child, so they follow the mill while turning by themselves.
        auto* sails = node->add<Rotor>("rotor0", mesh("rotor0"));
        sails->transform = engine::Transform::at({0.0f, 9.6f, 4.22f});
    }
    return node;
}

}  // namespace scenery
