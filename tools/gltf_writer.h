#pragma once
// Writes mesh-kit geometry as glTF 2.0 (one .gltf file, buffers embedded as data: URIs) for the
// engine's scene loader: a scene of named nodes, each with a translation and one mesh of indexed
// triangles with normals, vertex colours and two uv sets. Colours are taken as sRGB, as the kit
// holds them, and written linear, as glTF wants; triangles are written counter-clockwise.

#include <string>
#include <vector>

#include "art/shapes.h"
#include "engine/vec.h"

namespace tools {

struct GltfNode {
    std::string name;
    engine::Vec3 translation;
    // Empty geometry writes a node with no mesh.
    std::vector<engine::Vec3> positions, normals;
    std::vector<engine::Color> colors;
    std::vector<engine::Vec2> uvs, uvs2;
    std::vector<int32_t> indices;  // clockwise, the kit's winding
    std::vector<GltfNode> children;
};

// The node's geometry from a finished kit builder; uvs filled with `uv` where shorter.
void take_geometry(GltfNode& node, const art::Shapes& shapes);

// One scene whose root nodes are `roots`, in order. False (with a line on stderr) on a write error.
bool write_gltf(const std::string& path, const std::string& scene_name, const std::vector<GltfNode>& roots);

}  // namespace tools
