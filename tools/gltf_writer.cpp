/*
 * Turns a tree of GltfNode into one self-contained glTF text. gltf_text walks the roots through a
 * Writer, which appends vertex and index bytes to a single buffer and collects JSON fragments for
 * views, accessors, meshes and nodes. A fragment's position in its list is the index other
 * fragments use to refer to it, so the lists may only be appended to. The walk has to finish
 * before the lists are joined and the buffer is encoded, because only then are they complete.
 */
#include "gltf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tools {

namespace {

// The sRGB decoding curve: a straight segment near black, a power curve above it. 0.5 becomes
// about 0.214. Alpha is not a colour level and must not pass through here.
float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// JSON forbids raw control characters in strings, so they are dropped, while quotes and
// backslashes are escaped. The unsigned cast keeps UTF-8 bytes from 0x80 up, which would compare
// as negative where char is signed.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

// Nine significant digits are enough to read back the same float, so the written bounds match the
// values in the buffer: 0.1f prints as 0.100000001.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Each accessor gets its own view and both are pushed together, so the two lists stay the same
// length.
struct Writer {
    std::vector<uint8_t> bin;
    std::vector<std::string> views, accessors, meshes, nodes;

    // A buffer view of floats (or 32-bit indices) and its accessor; returns the accessor's index.
    template <class T>
    int accessor(const std::vector<T>& words, size_t count, const char* type, int component, int target,
                 const std::string& bounds = {}) {
        while (bin.size() % 4) bin.push_back(0);
        // The offset is taken after the padding, so 4-byte components start on a multiple of 4 as
        // glTF requires. The byte length comes from words, not count: four VEC3 positions are 12
        // floats, or 48 bytes.
        const size_t offset = bin.size(), bytes = words.size() * sizeof(T);
        bin.resize(offset + bytes);
        if (bytes) std::memcpy(bin.data() + offset, words.data(), bytes);
        views.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" +
                        std::to_string(bytes) + ",\"target\":" + std::to_string(target) + "}");
        accessors.push_back("{\"bufferView\":" + std::to_string(views.size() - 1) + ",\"componentType\":" +
                            std::to_string(component) + ",\"count\":" + std::to_string(count) + ",\"type\":\"" +
                            type + "\"" + bounds + "}");
        return int(accessors.size()) - 1;
    }

    // Expects at least one position, which node_of checks; with none, the bounds would keep their
    // inverted starting values.
    int mesh_of(const GltfNode& n) {
        const size_t count = n.positions.size();
        std::vector<float> f;
        engine::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (auto p : n.positions) {
            f.insert(f.end(), {p.x, p.y, p.z});
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        // glTF requires min and max on the POSITION accessor; the other attributes go without.
        const std::string bounds = ",\"min\":[" + number(lo.x) + "," + number(lo.y) + "," + number(lo.z) +
                                   "],\"max\":[" + number(hi.x) + "," + number(hi.y) + "," + number(hi.z) + "]";
        std::string attributes = "\"POSITION\":" + std::to_string(accessor(f, count, "VEC3", 5126, 34962, bounds));
        // All attributes of a primitive must have the same count, so a list that is empty or of
        // another length is left out.
        if (n.normals.size() == count) {
            f.clear();
            for (auto v : n.normals) f.insert(f.end(), {v.x, v.y, v.z});
            attributes += ",\"NORMAL\":" + std::to_string(accessor(f, count, "VEC3", 5126, 34962));
        }
        if (n.colors.size() == count) {
            f.clear();
            for (auto c : n.colors) f.insert(f.end(), {linear(c.r), linear(c.g), linear(c.b), c.a});
            attributes += ",\"COLOR_0\":" + std::to_string(accessor(f, count, "VEC4", 5126, 34962));
        }
        const std::vector<engine::Vec2>* sets[2] = {&n.uvs, &n.uvs2};
        for (int k = 0; k < 2; ++k) {
            if (sets[k]->size() != count) continue;
            f.clear();
            for (auto v : *sets[k]) f.insert(f.end(), {v.x, v.y});
            attributes += ",\"TEXCOORD_" + std::to_string(k) + "\":" + std::to_string(accessor(f, count, "VEC2", 5126, 34962));
        }
        std::vector<uint32_t> ccw;
        // Swapping the last two corners reverses the winding: 0, 1, 2 is written as 0, 2, 1. One
        // or two indices left over at the end are dropped, so 7 indices give two triangles.
        for (size_t i = 0; i + 2 < n.indices.size(); i += 3)
            ccw.insert(ccw.end(), {uint32_t(n.indices[i]), uint32_t(n.indices[i + 2]), uint32_t(n.indices[i + 1])});
        const int indices = accessor(ccw, ccw.size(), "SCALAR", 5125, 34963);
        meshes.push_back("{\"name\":" + quoted(n.name) + ",\"primitives\":[{\"attributes\":{" + attributes +
                         "},\"indices\":" + std::to_string(indices) + ",\"material\":0}]}");
        return int(meshes.size()) - 1;
    }

    // Children are written before their parent, since the parent's text needs their indices. A
    // first root with two leaf children gets index 2, and the leaves 0 and 1.
    int node_of(const GltfNode& n) {
        std::string out = "{\"name\":" + quoted(n.name);
        // glTF reads a missing translation as zero.
        if (!n.translation.is_zero())
            out += ",\"translation\":[" + number(n.translation.x) + "," + number(n.translation.y) + "," +
                   number(n.translation.z) + "]";
        if (!n.positions.empty() && n.indices.size() >= 3) out += ",\"mesh\":" + std::to_string(mesh_of(n));
        std::vector<int> kids;
        for (const auto& c : n.children) kids.push_back(node_of(c));
        if (!kids.empty()) {
            out += ",\"children\":[";
            for (size_t i = 0; i < kids.size(); ++i) out += (i ? "," : "") + std::to_string(kids[i]);
            out += "]";
        }
        nodes.push_back(out + "}");
        return int(nodes.size()) - 1;
    }
};

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out;
}

}  // namespace

// Three bytes become four characters of 6 bits each, and a short last group is filled up with '='.
// The single byte 0x4D gives "TQ==".
std::string base64(const std::vector<uint8_t>& bin) {
    static const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bin.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bin.size(); i += 3) {
        const uint32_t n = uint32_t(bin[i]) << 16 | (i + 1 < bin.size() ? uint32_t(bin[i + 1]) << 8 : 0) |
                           (i + 2 < bin.size() ? uint32_t(bin[i + 2]) : 0);
        out += ALPHABET[n >> 18 & 63];
        out += ALPHABET[n >> 12 & 63];
        out += i + 1 < bin.size() ? ALPHABET[n >> 6 & 63] : '=';
        out += i + 2 < bin.size() ? ALPHABET[n & 63] : '=';
    }
    return out;
}

// Translation, uvs and children keep their empty defaults, for the caller to fill in.
GltfNode mesh_node(const std::string& name, const art::Shapes& shapes) {
    GltfNode n;
    n.name = name;
    n.positions = shapes._vertices;
    n.normals = shapes._normals;
    n.colors = shapes._colors;
    n.indices = shapes._indices;
    return n;
}

std::string gltf_text(const std::string& scene_name, const std::vector<GltfNode>& roots, const std::string& generator) {
    Writer w;
    std::vector<std::string> top;
    // node_of does the writing as well as returning the index that the scene lists.
    for (const auto& r : roots) top.push_back(std::to_string(w.node_of(r)));
    std::string out = "{\"asset\":{\"version\":\"2.0\",\"generator\":" + quoted(generator) + "},\"scene\":0,";
    out += "\"scenes\":[{\"name\":" + quoted(scene_name) + ",\"nodes\":[" + joined(top) + "]}],";
    out += "\"nodes\":[" + joined(w.nodes) + "]";
    // glTF does not allow empty arrays here, so a scene without meshes leaves out these sections,
    // the material included.
    if (!w.meshes.empty()) {
        out += ",\"meshes\":[" + joined(w.meshes) + "]";
        out += ",\"materials\":[{\"name\":\"paint\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1,1,1],"
               "\"metallicFactor\":0,\"roughnessFactor\":0.8}}]";
        out += ",\"accessors\":[" + joined(w.accessors) + "],\"bufferViews\":[" + joined(w.views) + "]";
        // byteLength counts the raw bytes, not the longer base64 text.
        out += ",\"buffers\":[{\"byteLength\":" + std::to_string(w.bin.size()) +
               ",\"uri\":\"data:application/octet-stream;base64," + base64(w.bin) + "\"}]";
    }
    return out + "}\n";
}

bool write_gltf(const std::string& path, const std::string& scene_name, const std::vector<GltfNode>& roots,
                const std::string& generator) {
    std::ofstream out(path, std::ios::binary);
    out << gltf_text(scene_name, roots, generator);
    // A failed open leaves the stream in its fail state through the output above, so this test
    // catches it too.
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", generator.c_str(), path.c_str());
        return false;
    }
    return true;
}

}  // namespace tools
