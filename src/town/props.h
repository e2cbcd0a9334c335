#pragma once
// The prop library: turns a prop kind and a variant number into a mesh node showing one of the
// generated prop meshes (<assets>/scenery/meshes/<kind><variant>.gltf), loading each mesh once and
// sharing it between every node of that tag.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/gfx/mesh_node.h"

namespace scenery {

// A mesh node of the world's furniture that says whether it should cast a shadow; the renderer
// reads it once it draws shadows.
class PropNode : public engine::MeshNode {
public:
    using engine::MeshNode::MeshNode;
    bool cast_shadow = true;
};

class Props {
public:
    // Every listed kind has four variants; a kind not listed has one, variant 0.
    static constexpr std::array<std::pair<std::string_view, int>, 18> VARIANTS{{
        {"house", 4}, {"barn", 4},     {"chalet", 4},   {"tree", 4},  {"flowers", 4}, {"bush", 4},
        {"palm", 4},  {"sailboat", 4}, {"crab", 4},     {"umbrella", 4}, {"fern", 4}, {"rocks", 4},
        {"pine", 4},  {"snowman", 4},  {"candy", 4},    {"gift", 4},  {"balloon", 4}, {"cloud", 4},
    }};
    // The kinds with a single mesh that the generator also writes.
    static constexpr std::array<std::string_view, 3> SINGLES{"mill", "rotor", "station"};

    // Variants of a kind: its VARIANTS entry, 1 for a kind not listed.
    static int count(std::string_view kind);
    // kind followed by the variant wrapped into [0, count) (so -1 is the last variant).
    static std::string tag(std::string_view kind, int variant);

    // assets_dir holds scenery/meshes/.
    explicit Props(std::string assets_dir = "assets");

    // A new node (in no scene yet) showing the mesh of tag(key, variant). Clouds, flowers and
    // balloons cast no shadow. A "mill" gets its sails: a rotor0 child turning on its own.
    // A mesh that cannot be loaded leaves the node empty (it draws nothing).
    std::unique_ptr<PropNode> make(std::string_view key, int variant = 0);

    // The mesh of a tag, loaded on first use; null when its file is missing or holds no mesh.
    std::shared_ptr<engine::Mesh> mesh(const std::string& tag);
    // The path a tag is loaded from.
    std::string path(const std::string& tag) const;

    std::map<std::string, std::shared_ptr<engine::Mesh>> meshes;  // tag -> mesh, never emptied

private:
    std::string _dir;
};

}  // namespace scenery
