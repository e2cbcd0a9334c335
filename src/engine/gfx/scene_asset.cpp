/*
 * Reads a glTF file or buffer into a tree of plain items and builds node trees from it on demand.
 * `load` reads the file and calls `from_memory`, which lets tinygltf parse it through the
 * restricted file callbacks and then has a SceneReader turn the chosen root nodes into items. The
 * reader checks the model's indices and byte ranges as it goes, reports what it cannot use on
 * stderr and carries on with the rest. `instantiate` can then be called repeatedly on the finished
 * template.
 */
#include "engine/gfx/scene_asset.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/gfx/image_decode.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/texture.h"

// Pictures are decoded by our own decoders (and, in the browser, by the page), not tinygltf's;
// external pictures are loaded by us so that the same path rule holds for them.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NOEXCEPTION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {

// 256 MiB, for the scene itself and for each file read through `read_file`. It also keeps the
// buffer's size within the unsigned length tinygltf takes.
constexpr size_t MAX_FILE_BYTES = size_t(256) << 20;
// Roots have depth 0, so a node 64 levels below a root is still read. This bounds the recursion of
// `SceneReader::node`, and through it that of `build`.
constexpr int MAX_DEPTH = 64;

void report(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "scene asset %s: %s\n", where.c_str(), what.c_str());
}

// A file named by an asset must stay inside the asset's folder.
bool inside(const std::string& folder, const std::string& path) {
    // Compares text only, so the folder must be spelled the same way in both. For "a/b",
    // "a/b/c.png" passes and "a/bc.png" does not, since the character after the folder must be a
    // slash. An empty folder refuses everything.
    if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != '/')
        return false;
    std::string rest = path.substr(folder.size() + 1);
    // Backslashes and colons can act as separators or drive marks on Windows, which the split at
    // '/' below would not see.
    if (rest.empty() || rest[0] == '/' || rest.find('\\') != std::string::npos || rest.find(':') != std::string::npos ||
        rest.find('\0') != std::string::npos)
        return false;
    size_t pos = 0;
    // Running up to and including the end makes a trailing slash yield an empty part, so "x/" is
    // refused like "x//y". A part "." is allowed.
    while (pos <= rest.size()) {
        size_t end = rest.find('/', pos);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(pos, end - pos);
        if (part == ".." || part.empty()) return false;
        pos = end + 1;
    }
    return true;
}

// Opens at the end so that the position is the size, and checks that before allocating. An empty
// file is a success with no bytes.
bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > MAX_FILE_BYTES) return false;
    in.seekg(0);
    out.resize(size_t(size));
    return size == 0 || bool(in.read(reinterpret_cast<char*>(out.data()), size));
}

// The file system as tinygltf sees it: no ~ or $VAR expansion, nothing outside the folder.
bool fs_exists(const std::string& path, void* folder) {
    // The path is checked before the file system is asked, so a path outside the folder looks the
    // same whether or not it exists.
    if (!inside(*static_cast<const std::string*>(folder), path)) return false;
    std::ifstream in(path, std::ios::binary);
    return bool(in);
}
// Must return the path unchanged: an expansion could turn it into something other than what the
// asset named.
std::string fs_expand(const std::string& path, void*) { return path; }
bool fs_read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* folder) {
    if (!inside(*static_cast<const std::string*>(folder), path)) {
        if (err) *err += "refused a file outside the asset's folder: " + path + "\n";
        return false;
    }
    if (!read_file(path, *out)) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    return true;
}
// Loading needs no writes, so each one fails with a message.
bool fs_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed\n";
    return false;
}

// Called by tinygltf for the pictures it holds bytes for. Returning false would make the whole
// load fail; an undecodable picture returns true and leaves the pixels empty, which `texture`
// later handles as missing.
bool decode_picture(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    if (!bytes || size <= 0) return false;
    Image decoded = image_decode::decode(std::vector<uint8_t>(bytes, bytes + size));
    if (decoded.empty()) {
        if (err) *err += "a picture could not be decoded\n";
        return true;  // the scene is still usable without it
    }
    image->width = decoded.width;
    image->height = decoded.height;
    // Four 8-bit components match the width * height * 4 size that `texture` requires.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(decoded.rgba);
    return true;
}

// Converts a linear glTF colour, clamped to 0 to 1, to sRGB. Missing or non-finite entries take
// the fallback, which is given in sRGB and so goes to linear first to survive the conversion back.
// Alpha is not converted; with three entries, as in an emissive factor, it stays the fallback's.
Color srgb(const std::vector<double>& linear, Color fallback) {
    Color c = fallback;
    auto at = [&](size_t i, float def) {
        double v = i < linear.size() ? linear[i] : def;
        return std::isfinite(v) ? float(std::clamp(v, 0.0, 1.0)) : def;
    };
    c.r = linear_to_srgb(at(0, srgb_to_linear(fallback.r)));
    c.g = linear_to_srgb(at(1, srgb_to_linear(fallback.g)));
    c.b = linear_to_srgb(at(2, srgb_to_linear(fallback.b)));
    if (linear.size() > 3) c.a = at(3, fallback.a);
    return c;
}

}  // namespace

// Turns a parsed model into the template; every index and byte range is checked here.
struct SceneReader {
    // Held by reference, so the model must outlive the reader.
    const tinygltf::Model& model;
    std::string where;
    std::string folder;
    // Results by glTF index, so nodes naming the same mesh, or primitives naming the same
    // material, share one object.
    std::map<int, std::shared_ptr<Mesh>> meshes;
    std::map<int, std::shared_ptr<Material>> materials;
    // A null entry is kept too: a texture that failed is neither tried nor reported again.
    std::map<int, std::shared_ptr<Texture>> textures;
    // One flag per model node, to be sized before `node` is called; set as soon as a node is
    // entered.
    std::vector<bool> used;

    // Components as floats, `width` per element (1 to 4), from a float or normalised integer accessor.
    bool floats(int index, int width, std::vector<float>& out, size_t& count) {
        // An absent attribute arrives as -1 and ends here.
        if (index < 0 || size_t(index) >= model.accessors.size()) return false;
        const tinygltf::Accessor& a = model.accessors[size_t(index)];
        int comps = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
        // Sparse accessors are refused, since their substituted values lie outside the plain
        // element range read below.
        if (comps < 1 || comps > 4 || size <= 0 || a.sparse.isSparse) return false;
        if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            return false;
        const uint8_t* base = nullptr;
        size_t stride = 0;
        // From here on all `count` elements are known to lie inside the buffer.
        if (!bytes(a, comps * size, base, stride)) return false;
        count = a.count;
        out.assign(count * size_t(width), 0.0f);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = base + i * stride;
            for (int k = 0; k < width; ++k) {
                // Components the accessor lacks become 0, except a fourth, which becomes 1: an RGB
                // colour read with width 4 comes out opaque. Components beyond `width` are
                // ignored.
                float v = k == 3 ? 1.0f : 0.0f;
                if (k < comps) {
                    const uint8_t* p = e + size_t(k) * size_t(size);
                    switch (a.componentType) {
                        // Copied rather than cast, as nothing checks the alignment of the address.
                        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
                        // Normalised bytes map 255 to 1.0; others keep their number, so 255 stays
                        // 255.0.
                        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = float(*p) / (a.normalized ? 255.0f : 1.0f); break;
                        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                            uint16_t u;
                            std::memcpy(&u, p, 2);
                            v = float(u) / (a.normalized ? 65535.0f : 1.0f);
                            break;
                        }
                        // Only unsigned int gets here, as the other types were sorted out above.
                        // Values above 2^24 may be rounded.
                        default: {
                            uint32_t u;
                            std::memcpy(&u, p, 4);
                            v = float(u);
                        }
                    }
                    // Keeps NaN and infinity out of positions, normals, colours and UVs.
                    if (!std::isfinite(v)) v = 0.0f;
                }
                out[i * size_t(width) + size_t(k)] = v;
            }
        }
        return true;
    }

    // Where an accessor's elements start and how far apart they lie, all inside its buffer.
    bool bytes(const tinygltf::Accessor& a, int element, const uint8_t*& base, size_t& stride) {
        if (a.bufferView < 0 || size_t(a.bufferView) >= model.bufferViews.size()) return false;
        const tinygltf::BufferView& v = model.bufferViews[size_t(a.bufferView)];
        if (v.buffer < 0 || size_t(v.buffer) >= model.buffers.size()) return false;
        const std::vector<unsigned char>& data = model.buffers[size_t(v.buffer)].data;
        // A stride of 0 means tightly packed: the element's own size.
        stride = v.byteStride ? v.byteStride : size_t(element);
        // A stride shorter than the element would make elements overlap. No elements at all counts
        // as failure, so callers never get a base for an empty range.
        if (stride < size_t(element) || stride > 255 || a.count == 0) return false;
        uint64_t view_end = uint64_t(v.byteOffset) + uint64_t(v.byteLength);
        if (v.byteOffset > data.size() || view_end > data.size()) return false;
        // The last element needs no padding after it: 10 elements of 12 bytes at a stride of 16
        // end at 9 * 16 + 12 = 156, not 160.
        uint64_t last = uint64_t(a.byteOffset) + (uint64_t(a.count) - 1) * stride + uint64_t(element);
        // The count limit is tested first: with a stride of at most 255 it keeps the product above
        // within 64 bits.
        if (uint64_t(a.count) > (uint64_t(1) << 32) || last > v.byteLength) return false;
        base = data.data() + v.byteOffset + a.byteOffset;
        return true;
    }

    // Reads a triangle list, widening each index to 32 bits. A single bad index fails the whole
    // list, and `out` may then be partly filled; `mesh` drops the surface in that case.
    bool indices(int index, size_t vertices, std::vector<int32_t>& out) {
        if (index < 0 || size_t(index) >= model.accessors.size()) return false;
        const tinygltf::Accessor& a = model.accessors[size_t(index)];
        int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
        if (a.type != TINYGLTF_TYPE_SCALAR || a.sparse.isSparse ||
            (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
             a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
             a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
            return false;
        const uint8_t* base = nullptr;
        size_t stride = 0;
        // The count must make whole triangles, which the winding swap in `mesh` relies on.
        if (!bytes(a, size, base, stride) || a.count % 3 != 0) return false;
        out.resize(a.count);
        for (size_t i = 0; i < a.count; ++i) {
            uint32_t u = 0;
            const uint8_t* p = base + i * stride;
            if (size == 1) u = *p;
            else if (size == 2) { uint16_t s; std::memcpy(&s, p, 2); u = s; }
            else std::memcpy(&u, p, 4);
            // After this test each index points at an existing vertex, so 3 is refused when there
            // are 3 vertices.
            if (u >= vertices) return false;
            out[i] = int32_t(u);
        }
        return true;
    }

    // Returns null for an index out of range or a picture that cannot be had; the material then
    // simply has no texture. Pixels that tinygltf already holds come first, then a picture file
    // named by the uri.
    std::shared_ptr<Texture> texture(int index) {
        if (index < 0 || size_t(index) >= model.textures.size()) return nullptr;
        auto found = textures.find(index);
        if (found != textures.end()) return found->second;
        std::shared_ptr<Texture> made;
        const tinygltf::Texture& t = model.textures[size_t(index)];
        if (t.source >= 0 && size_t(t.source) < model.images.size()) {
            const tinygltf::Image& img = model.images[size_t(t.source)];
            Image picture;
            // The size test accepts only 8-bit RGBA, the form `decode_picture` leaves behind.
            if (!img.image.empty() && img.width > 0 && img.height > 0 &&
                img.image.size() == size_t(img.width) * size_t(img.height) * 4) {
                picture.width = img.width;
                picture.height = img.height;
                picture.rgba = img.image;
            } else if (!img.uri.empty()) {
                // External pictures bypass the file callbacks, so the folder rule is applied here.
                // Without a folder the path stays empty and `inside` refuses it.
                std::string path = folder.empty() ? std::string() : folder + "/" + img.uri;
                if (inside(folder, path)) picture = image_decode::file(path);
                else report(where, "refused the picture " + img.uri);
            }
            if (!picture.empty()) {
                made = Texture::from_image(picture);
                if (t.sampler >= 0 && size_t(t.sampler) < model.samplers.size()) {
                    const tinygltf::Sampler& s = model.samplers[size_t(t.sampler)];
                    // An unset filter is not NEAREST and so becomes linear.
                    made->filter = s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST ? TextureFilter::Nearest : TextureFilter::Linear;
                    // The four mipmapped filters have consecutive codes, which makes a range test
                    // enough. An unset minFilter is -1 and falls below it.
                    made->mipmaps = s.minFilter >= TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST &&
                                    s.minFilter <= TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
                    made->wrap = s.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE     ? TextureWrap::Clamp
                                 : s.wrapS == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT ? TextureWrap::Mirror
                                                                                    : TextureWrap::Repeat;
                }
            } else {
                report(where, "a texture's picture is missing or unreadable");
            }
        }
        // Stored even when null, so the next request ends at the lookup above.
        textures[index] = made;
        return made;
    }

    // A primitive without a material passes -1 and gets null.
    std::shared_ptr<Material> material(int index) {
        if (index < 0 || size_t(index) >= model.materials.size()) return nullptr;
        auto found = materials.find(index);
        if (found != materials.end()) return found->second;
        const tinygltf::Material& g = model.materials[size_t(index)];
        auto m = Material::lit();
        const auto& pbr = g.pbrMetallicRoughness;
        m->albedo = srgb(pbr.baseColorFactor, Color{1, 1, 1, 1});
        // Metallic and roughness are plain factors, so they are clamped but not converted like
        // colours. NaN becomes the default of 1.
        auto unit = [](double v, float def) { return std::isfinite(v) ? float(std::clamp(v, 0.0, 1.0)) : def; };
        m->metallic = unit(pbr.metallicFactor, 1.0f);
        m->roughness = unit(pbr.roughnessFactor, 1.0f);
        m->emission = srgb(g.emissiveFactor, Color{0, 0, 0, 1});
        // Other alpha modes, MASK among them, keep the blend that `Material::lit` set.
        if (g.alphaMode == "BLEND") m->blend = Blend::Alpha;
        if (g.doubleSided) m->cull = Cull::Disabled;
        // The extension's presence is the whole signal; its contents are not read.
        if (g.extensions.count("KHR_materials_unlit")) m->shading = Shading::Unlit;
        if (pbr.baseColorTexture.index >= 0) {
            if (pbr.baseColorTexture.texCoord != 0) report(where, "a base colour texture on the second uv set is read on the first");
            m->albedo_texture = texture(pbr.baseColorTexture.index);
        }
        materials[index] = m;
        return m;
    }

    // The caller must have checked the index. Each primitive that can be read becomes one surface
    // and a bad one is skipped with a report, so the mesh may end up with no surfaces but is never
    // null.
    std::shared_ptr<Mesh> mesh(int index) {
        auto found = meshes.find(index);
        if (found != meshes.end()) return found->second;
        auto out = std::make_shared<Mesh>();
        const tinygltf::Mesh& g = model.meshes[size_t(index)];
        for (size_t pi = 0; pi < g.primitives.size(); ++pi) {
            const tinygltf::Primitive& p = g.primitives[pi];
            std::string label = "mesh \"" + g.name + "\" primitive " + std::to_string(pi);
            // A mode of -1 means unset, for which glTF's default is triangles.
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
                report(where, label + ": only triangles are drawn");
                continue;
            }
            auto attr = [&](const char* name) {
                auto it = p.attributes.find(name);
                return it == p.attributes.end() ? -1 : it->second;
            };
            Surface s;
            std::vector<float> v;
            size_t n = 0;
            // n becomes the vertex count that the other attributes and the indices are measured
            // against.
            if (!floats(attr("POSITION"), 3, v, n) || n == 0) {
                report(where, label + ": no readable positions");
                continue;
            }
            for (size_t i = 0; i < n; ++i) s.positions.push_back({v[i * 3], v[i * 3 + 1], v[i * 3 + 2]});
            bool ok = true;
            // An absent attribute is fine, but one that is unreadable or has a different count
            // drops the whole primitive, because its array would no longer line up with the
            // positions. The scratch vector v can be reused since the positions have been copied
            // out already.
            auto optional = [&](const char* name, int width, auto&& put) {
                int a = attr(name);
                if (a < 0) return;
                size_t m = 0;
                if (!floats(a, width, v, m) || m != n) {
                    report(where, label + ": unreadable " + name);
                    ok = false;
                    return;
                }
                for (size_t i = 0; i < n; ++i) put(&v[i * size_t(width)]);
            };
            optional("NORMAL", 3, [&](const float* f) { s.normals.push_back({f[0], f[1], f[2]}); });
            // glTF vertex colours are linear and ours sRGB; alpha is only clamped.
            optional("COLOR_0", 4, [&](const float* f) {
                s.colors.push_back({linear_to_srgb(std::clamp(f[0], 0.0f, 1.0f)), linear_to_srgb(std::clamp(f[1], 0.0f, 1.0f)),
                                    linear_to_srgb(std::clamp(f[2], 0.0f, 1.0f)), std::clamp(f[3], 0.0f, 1.0f)});
            });
            optional("TEXCOORD_0", 2, [&](const float* f) { s.uvs.push_back({f[0], f[1]}); });
            optional("TEXCOORD_1", 2, [&](const float* f) { s.uvs2.push_back({f[0], f[1]}); });
            if (!ok) continue;
            // Without an index accessor the vertices are taken in order, three to a triangle, so
            // 0, 1, 2 is the first one.
            if (p.indices >= 0) {
                if (!indices(p.indices, n, s.indices)) {
                    report(where, label + ": unreadable indices");
                    continue;
                }
            } else {
                if (n % 3 != 0) {
                    report(where, label + ": a vertex count that is not whole triangles");
                    continue;
                }
                s.indices.resize(n);
                for (size_t i = 0; i < n; ++i) s.indices[i] = int32_t(i);
            }
            // glTF fronts wind counter-clockwise, ours clockwise.
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) std::swap(s.indices[i + 1], s.indices[i + 2]);
            // Null when the primitive names no material or one out of range.
            s.material = material(p.material);
            out->add_surface(std::move(s));
        }
        // Cached even if primitives were skipped, so their reports are not repeated for the next
        // node using the mesh.
        meshes[index] = out;
        return out;
    }

    // Takes the node's matrix if it has one, otherwise its rotation, scale and translation, each
    // optional. One non-finite number discards the whole transform rather than leaving a
    // half-right one.
    Transform transform(const tinygltf::Node& n) {
        Transform t;
        bool finite = true;
        auto f = [&](double v) {
            float x = float(v);
            // Tested after the narrowing, so a double too large for a float, such as 1e300, is
            // caught too.
            if (!std::isfinite(x)) finite = false;
            return x;
        };
        if (n.matrix.size() == 16) {
            const auto& m = n.matrix;
            // The matrix is stored by columns: entries 0 to 2, 4 to 6 and 8 to 10 are the axes and
            // 12 to 14 the origin. The bottom row (3, 7, 11, 15) is not read.
            t.basis = {{f(m[0]), f(m[1]), f(m[2])}, {f(m[4]), f(m[5]), f(m[6])}, {f(m[8]), f(m[9]), f(m[10])}};
            t.origin = {f(m[12]), f(m[13]), f(m[14])};
        } else {
            Basis r;
            if (n.rotation.size() == 4) {
                float x = f(n.rotation[0]), y = f(n.rotation[1]), z = f(n.rotation[2]), w = f(n.rotation[3]);
                float len = std::sqrt(x * x + y * y + z * z + w * w);
                // Normalising lets a quaternion of any length be used; one of nearly no length has
                // no direction, so the default basis stays.
                if (finite && len > 1e-6f) {
                    x /= len, y /= len, z /= len, w /= len;
                    // The images of the three axes. A quarter turn about y, (0, 0.7071, 0,
                    // 0.7071), gives x = {0, 0, -1} and z = {1, 0, 0}.
                    r.x = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
                    r.y = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
                    r.z = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
                }
            }
            Vec3 s{1, 1, 1};
            if (n.scale.size() == 3) s = {f(n.scale[0]), f(n.scale[1]), f(n.scale[2])};
            t.basis = r.scaled(s);
            if (n.translation.size() == 3) t.origin = {f(n.translation[0]), f(n.translation[1]), f(n.translation[2])};
        }
        if (!finite) {
            report(where, "node \"" + n.name + "\": a transform out of range, left at identity");
            return {};
        }
        return t;
    }

    // Fills `out` from one model node and, depth first, its children. False means that nothing was
    // put into `out` and the caller must drop it.
    bool node(int index, int depth, SceneAsset::Item& out) {
        if (index < 0 || size_t(index) >= model.nodes.size()) {
            report(where, "a node index out of range");
            return false;
        }
        // In a glTF tree a node has at most one parent, so a second visit means a shared child or
        // a cycle.
        if (used[size_t(index)] || depth > MAX_DEPTH) {
            report(where, "node " + std::to_string(index) + " appears twice or too deep; skipped");
            return false;
        }
        // Set before the children are read: a node that lists itself as a descendant is then
        // refused instead of recursing.
        used[size_t(index)] = true;
        const tinygltf::Node& n = model.nodes[size_t(index)];
        out.name = n.name;
        out.transform = transform(n);
        // A bad mesh index costs only the mesh; the node stays for its transform and children.
        if (n.mesh >= 0 && size_t(n.mesh) < model.meshes.size()) out.mesh = mesh(n.mesh);
        else if (n.mesh >= 0) report(where, "node \"" + n.name + "\": a mesh index out of range");
        for (int c : n.children) {
            SceneAsset::Item child;
            // A refused child is left out with its subtree, while its siblings are still read.
            if (node(c, depth + 1, child)) out.children.push_back(std::move(child));
        }
        return true;
    }
};

// Never returns null. A file that cannot be read yields an asset with nothing in it but a root
// named after the file, extension included.
std::shared_ptr<SceneAsset> SceneAsset::load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes)) {
        report(path, "cannot read the file");
        auto empty = std::make_shared<SceneAsset>();
        size_t slash = path.find_last_of('/');
        empty->_root.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        return empty;
    }
    size_t slash = path.find_last_of('/');
    // A bare file name gets the folder ".", not an empty one, because `inside` refuses everything
    // for an empty folder.
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    auto asset = from_memory(bytes, folder);
    // The scene's own name wins. Otherwise "props/tree.glb" becomes "tree", while a name whose
    // only dot comes first, such as ".glb", is kept whole.
    if (asset->_root.name.empty()) {
        std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
        size_t dot = file.find_last_of('.');
        asset->_root.name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
    }
    return asset;
}

// Never returns null: on a parse failure the asset comes back before `_ok` is set and without
// children. The folder is where external buffers and pictures may be read from; when it is empty,
// none can be.
std::shared_ptr<SceneAsset> SceneAsset::from_memory(const std::vector<uint8_t>& bytes, const std::string& folder) {
    auto asset = std::make_shared<SceneAsset>();
    std::string where = folder.empty() ? "(in memory)" : "in " + folder;
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    // The callbacks receive this string as their untyped pointer, so it has to live until parsing
    // is over.
    std::string fs_folder = folder;
    loader.SetFsCallbacks({&fs_exists, &fs_expand, &fs_read, &fs_write, &fs_folder});
    loader.SetImageLoader(&decode_picture, nullptr);
    std::string err, warn;
    bool parsed = false;
    // Binary glTF starts with these four bytes; anything else is parsed as JSON text.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    // The JSON library throws on some malformed input; nothing of that may leave this function.
#if defined(__cpp_exceptions)
    try {
#endif
        // The size is tested before it is narrowed to unsigned for the loader.
        if (bytes.size() > MAX_FILE_BYTES || bytes.empty()) err = "empty or too large";
        else if (binary)
            parsed = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), unsigned(bytes.size()), folder);
        else
            parsed = loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                unsigned(bytes.size()), folder);
#if defined(__cpp_exceptions)
    } catch (...) {
        // The model may be half filled at this point; clearing the flag keeps it from being read.
        parsed = false;
        err += "malformed JSON";
    }
#endif
    // Warnings are reported for a successful parse as well.
    if (!warn.empty()) report(where, warn);
    if (!parsed) {
        report(where, err.empty() ? "not a glTF scene" : err);
        return asset;
    }
    // The flags are sized to the node list here, which `node` relies on after its range check.
    SceneReader reader{model, where, folder, {}, {}, {}, std::vector<bool>(model.nodes.size(), false)};
    std::vector<int> roots;
    // The default scene if its index is valid, else the first scene, else -1 for a file without
    // scenes.
    int scene = model.defaultScene >= 0 && size_t(model.defaultScene) < model.scenes.size() ? model.defaultScene
                : model.scenes.empty()                                                       ? -1
                                                                                             : 0;
    if (scene >= 0) {
        roots = model.scenes[size_t(scene)].nodes;
        asset->_root.name = model.scenes[size_t(scene)].name;
    } else {
        // No scene: every node that is nobody's child, in file order.
        std::vector<bool> child(model.nodes.size(), false);
        // With nodes 0, 1 and 2 where 0 has the child 1, the roots are 0 and 2. Child indices out
        // of range are skipped here and reported later by `node`.
        for (const auto& n : model.nodes)
            for (int c : n.children)
                if (c >= 0 && size_t(c) < child.size()) child[size_t(c)] = true;
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (!child[i]) roots.push_back(int(i));
    }
    for (int r : roots) {
        Item item;
        // A refused root is dropped and the others are still added.
        if (reader.node(r, 0, item)) asset->_root.children.push_back(std::move(item));
    }
    // Means that the file was parsed; single nodes, primitives or pictures may still have been
    // skipped.
    asset->_ok = true;
    return asset;
}

namespace {

// Copies an item and its subtree into nodes, with a MeshNode where there is a mesh. Each child is
// freshly made and has no parent, so `add_child` does not refuse it.
std::unique_ptr<Node> build(const SceneAsset::Item& item) {
    std::unique_ptr<Node> node;
    if (item.mesh) node = std::make_unique<MeshNode>(item.name, item.mesh);
    else node = std::make_unique<Node>(item.name);
    node->transform = item.transform;
    for (const auto& c : item.children) node->add_child(build(c));
    return node;
}

}  // namespace

// Each call makes a separate tree, owned by the caller, and leaves the template unchanged. The
// nodes are given the template's own mesh pointers, so mesh data is not read or built again.
std::unique_ptr<Node> SceneAsset::instantiate() const { return build(_root); }

}  // namespace engine
