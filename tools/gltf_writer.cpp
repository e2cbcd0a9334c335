#include "gltf_writer.h"

#include <cstdio>
#include <cstring>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NOEXCEPTION
#include <tiny_gltf.h>

namespace tools {

void take_geometry(GltfNode& node, const art::Shapes& shapes) {
    node.positions = shapes._vertices;
    node.normals = shapes._normals;
    node.colors = shapes._colors;
    node.indices = shapes._indices;
}

namespace {

struct Writer {
    tinygltf::Model model;
    std::vector<unsigned char>& data() { return model.buffers[0].data; }

    int view_of(const void* bytes, size_t size, int target) {
        while (data().size() % 4) data().push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = data().size();
        v.byteLength = size;
        v.target = target;
        const auto* b = static_cast<const unsigned char*>(bytes);
        data().insert(data().end(), b, b + size);
        model.bufferViews.push_back(v);
        return int(model.bufferViews.size()) - 1;
    }

    int accessor(const void* bytes, size_t count, int components, int type, int component_type, int target,
                 std::vector<double> lo = {}, std::vector<double> hi = {}) {
        size_t width = component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT ? 4 : 4;
        tinygltf::Accessor a;
        a.bufferView = view_of(bytes, count * size_t(components) * width, target);
        a.count = count;
        a.type = type;
        a.componentType = component_type;
        a.minValues = std::move(lo);
        a.maxValues = std::move(hi);
        model.accessors.push_back(a);
        return int(model.accessors.size()) - 1;
    }

    int mesh_of(const GltfNode& n) {
        const size_t count = n.positions.size();
        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        std::vector<double> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (const auto& v : n.positions) {
            const float c[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) lo[size_t(k)] = std::min(lo[size_t(k)], double(c[k])), hi[size_t(k)] = std::max(hi[size_t(k)], double(c[k]));
        }
        p.attributes["POSITION"] = accessor(n.positions.data(), count, 3, TINYGLTF_TYPE_VEC3,
                                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER, lo, hi);
        if (n.normals.size() == count)
            p.attributes["NORMAL"] = accessor(n.normals.data(), count, 3, TINYGLTF_TYPE_VEC3,
                                              TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (n.colors.size() == count) {
            std::vector<float> linear;
            linear.reserve(count * 4);
            for (const auto& c : n.colors) {
                linear.push_back(engine::srgb_to_linear(c.r));
                linear.push_back(engine::srgb_to_linear(c.g));
                linear.push_back(engine::srgb_to_linear(c.b));
                linear.push_back(c.a);
            }
            p.attributes["COLOR_0"] = accessor(linear.data(), count, 4, TINYGLTF_TYPE_VEC4,
                                               TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        if (n.uvs.size() == count)
            p.attributes["TEXCOORD_0"] = accessor(n.uvs.data(), count, 2, TINYGLTF_TYPE_VEC2,
                                                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (n.uvs2.size() == count)
            p.attributes["TEXCOORD_1"] = accessor(n.uvs2.data(), count, 2, TINYGLTF_TYPE_VEC2,
                                                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        std::vector<uint32_t> ccw;
        ccw.reserve(n.indices.size());
        for (size_t i = 0; i + 2 < n.indices.size(); i += 3) {
            ccw.push_back(uint32_t(n.indices[i]));
            ccw.push_back(uint32_t(n.indices[i + 2]));
            ccw.push_back(uint32_t(n.indices[i + 1]));
        }
        p.indices = accessor(ccw.data(), ccw.size(), 1, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                             TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        tinygltf::Mesh m;
        m.name = n.name;
        m.primitives.push_back(p);
        model.meshes.push_back(m);
        return int(model.meshes.size()) - 1;
    }

    int node_of(const GltfNode& n) {
        tinygltf::Node out;
        out.name = n.name;
        if (!n.translation.is_zero()) out.translation = {n.translation.x, n.translation.y, n.translation.z};
        if (!n.positions.empty() && !n.indices.empty()) out.mesh = mesh_of(n);
        for (const auto& c : n.children) out.children.push_back(node_of(c));
        model.nodes.push_back(out);
        return int(model.nodes.size()) - 1;
    }
};

}  // namespace

bool write_gltf(const std::string& path, const std::string& scene_name, const std::vector<GltfNode>& roots) {
    Writer w;
    w.model.asset.version = "2.0";
    w.model.asset.generator = "korveth asset generator";
    w.model.buffers.resize(1);
    tinygltf::Scene scene;
    scene.name = scene_name;
    for (const auto& r : roots) scene.nodes.push_back(w.node_of(r));
    w.model.scenes.push_back(scene);
    w.model.defaultScene = 0;
    tinygltf::TinyGLTF gltf;
    if (!gltf.WriteGltfSceneToFile(&w.model, path, true, true, false, false)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace tools
