#pragma once
// Scene assets: glTF 2.0 files (.gltf with its buffers and pictures beside it or in data: URIs, or
// .glb) read into a template that instantiates as a node tree as often as needed.
//
// What is kept: node names, child order, transforms (matrix or translation / rotation / scale),
// meshes (triangle primitives as surfaces with positions, normals, vertex colours, the first and
// second uv sets, indices), and materials (base colour factor and texture, metallic, roughness,
// emission, alpha blending, double-sided, KHR_materials_unlit). glTF colours are linear; they are
// turned into the sRGB values our materials and vertex colours hold. Instances share meshes and
// materials: a caller that edits one instance's arrays builds that instance its own mesh first.
//
// A missing or malformed file is a line on stderr and an empty template, whose instance is a
// single node with no children; nothing here crashes on bad input. Files a .gltf names must lie in
// its own folder or below it (no absolute paths, no "..").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/node.h"

namespace engine {

class Mesh;

class SceneAsset {
public:
    // By extension: .glb is binary, anything else glTF JSON. Never null.
    static std::shared_ptr<SceneAsset> load(const std::string& path);
    // From bytes (JSON or binary, told apart by the "glTF" magic); `folder` is where external
    // files are looked up, none when empty.
    static std::shared_ptr<SceneAsset> from_memory(const std::vector<uint8_t>& bytes, const std::string& folder = {});

    // False when the file could not be read as a scene (the template is then empty).
    bool ok() const { return _ok; }
    // A fresh tree: a root named after the scene (or the file) with the scene's root nodes as
    // children in file order.
    std::unique_ptr<Node> instantiate() const;

    struct Item {
        std::string name;
        Transform transform;
        std::shared_ptr<Mesh> mesh;
        std::vector<Item> children;
    };
    const Item& root() const { return _root; }

private:
    bool _ok = false;
    Item _root;
    friend struct SceneReader;
};

}  // namespace engine
