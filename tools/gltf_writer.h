#pragma once
// Writes mesh-kit geometry as glTF 2.0 text (one .gltf, its buffer embedded as a base64 data:
// URI) for the engine's scene loader: a scene of named nodes, each with a translation, children
// and at most one mesh of indexed triangles with normals, vertex colours and up to two uv sets.
// Colours are taken as sRGB, as the kit holds them, and written linear, as glTF wants; triangles
// are written counter-clockwise, glTF's front. Every mesh gets one plain material ("paint").
// Plain standard library only, so the browser build can compile the generators for the host.

#include <string>
#include <vector>

#include "mesh/shapes.h"
#include "engine/core/vec.h"

namespace tools {

struct GltfNode {
    std::string name;
    engine::Vec3 translation;
    // No triangles: a node with no mesh. Normals, colours and uvs: empty or one per position.
    std::vector<engine::Vec3> positions, normals;
    std::vector<engine::Color> colors;
    std::vector<engine::Vec2> uvs, uvs2;
    std::vector<int32_t> indices;  // clockwise, the kit's winding
    std::vector<GltfNode> children;
};

// A node named `name` holding the builder's geometry.
GltfNode mesh_node(const std::string& name, const art::Shapes& shapes);

// The file text of one scene whose root nodes are `roots`, in order.
// Standard Base64 with padding.
std::string base64(const std::vector<uint8_t>& bytes);

std::string gltf_text(const std::string& scene_name, const std::vector<GltfNode>& roots,
                      const std::string& generator);
// Writes it; false (with a line on stderr) on a write error.
bool write_gltf(const std::string& path, const std::string& scene_name, const std::vector<GltfNode>& roots,
                const std::string& generator);

}  // namespace tools
