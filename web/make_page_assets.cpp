// Writes the pictures and the glTF scene the asset page loads in the browser: a PNG and a
// lossless WebP of known 2 x 2 patterns, a damaged WebP, and a scene with a vertex-coloured
// triangle (with a second uv set) and a board textured from the WebP beside it.
// Usage: make_page_assets <folder>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/gfx/image_write.h"

namespace {

// Takes exactly four 0xRRGGBB values, row by row from the top left: the third is the bottom left
// pixel, which the page's "png blue" probe relies on.
engine::Image pattern(const unsigned (&rgb)[4]) {
    engine::Image img(2, 2);
    for (int i = 0; i < 4; ++i) {
        // The cast keeps the low 8 bits: for 0xffff00, the shift by 8 leaves 0xffff and the cast
        // 0xff as green.
        img.rgba[size_t(i) * 4 + 0] = uint8_t(rgb[i] >> 16);
        img.rgba[size_t(i) * 4 + 1] = uint8_t(rgb[i] >> 8);
        img.rgba[size_t(i) * 4 + 2] = uint8_t(rgb[i]);
        img.rgba[size_t(i) * 4 + 3] = 255;
    }
    return img;
}

// Empty input counts as a failure too, so an encoder that returned no bytes makes the run fail
// even though the file could be opened.
bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out) && !bytes.empty();
}

// Appends the raw bytes of each value in the machine's own order; glTF buffers are little-endian,
// so the host must be as well. Callers name T explicitly, which turns integer literals such as -1
// into 4-byte floats.
template <class T>
void append(std::vector<uint8_t>& out, std::initializer_list<T> values) {
    for (T v : values) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_page_assets <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    // From here on ok is chained with &&, so after the first failed save no further file is
    // written.
    bool ok = save(dir + "/pattern.png", engine::image_write::png(pattern({0xff0000, 0x00ff00, 0x0000ff, 0xffffff})));
    std::vector<uint8_t> webp = engine::image_write::webp(pattern({0xff00ff, 0xffff00, 0x00ffff, 0x000000}), 100, true);
    ok = ok && save(dir + "/pattern.webp", webp);
    // The header of a WebP with the picture cut away: the browser's decoder refuses it.
    ok = ok && save(dir + "/broken.webp", std::vector<uint8_t>(webp.begin(), webp.begin() + long(std::min<size_t>(webp.size(), 20))));

    // Triangle (3 vertices): positions, linear colours, uv2. Board (4): positions, uv. Indices.
    std::vector<uint8_t> bin;
    // The trailing notes give byte offset and length, here 9 floats of 4 bytes. The accessors in
    // the JSON below repeat these offsets, so adding a value means moving every later one there
    // and the buffer lengths too.
    append<float>(bin, {-1, -1, 0, 1, -1, 0, -1, 1, 0});                    // 0: 36 bytes
    // All three vertices share one colour, so interpolation leaves the triangle flat and its probe
    // may sit anywhere inside. Shown as sRGB bytes it is 124, 203, 63.
    append<float>(bin, {0.2f, 0.6f, 0.05f, 1, 0.2f, 0.6f, 0.05f, 1, 0.2f, 0.6f, 0.05f, 1});  // 36: 48
    // No material samples this set; it is there for the page to read back and report.
    append<float>(bin, {0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f});            // 84: 24
    append<float>(bin, {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0});           // 108: 48
    append<float>(bin, {0, 0, 1, 0, 1, 1, 0, 1});                           // 156: 32
    // The board's corners run clockwise, so its indices 0, 3, 2 and 0, 2, 1 turn them
    // counter-clockwise, the front side in glTF. Nine indices take 18 bytes, the second buffer
    // view's length; the tenth value pads the buffer from 206 to 208 bytes, its declared
    // byteLength.
    append<uint16_t>(bin, {0, 1, 2, 0, 3, 2, 0, 2, 1, 0});                  // 188: triangle 3, board 6, pad
    ok = ok && save(dir + "/scene.bin", bin);
    // Both meshes span -1 to 1; the 0.9 scale and the translations place each inside its own lower
    // quarter of the page's view. The triangle covers x from -1.9 to -0.1, which is about pixels 3
    // to 61. The uris are relative, so the files must stay in one folder under these names.
    const char* gltf = R"({"asset": {"version": "2.0"}, "scene": 0,
 "scenes": [{"name": "Page", "nodes": [0, 1]}],
 "nodes": [{"name": "Tri", "mesh": 0, "translation": [-1, -1, 0], "scale": [0.9, 0.9, 1]},
           {"name": "Board", "mesh": 1, "translation": [1, -1, 0], "scale": [0.9, 0.9, 1]}],
 "buffers": [{"uri": "scene.bin", "byteLength": 208}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 188}, {"buffer": 0, "byteOffset": 188, "byteLength": 18}],
 "accessors": [
  {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [-1,-1,0], "max": [1,1,0]},
  {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC4"},
  {"bufferView": 0, "byteOffset": 84, "componentType": 5126, "count": 3, "type": "VEC2"},
  {"bufferView": 0, "byteOffset": 108, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-1,-1,0], "max": [1,1,0]},
  {"bufferView": 0, "byteOffset": 156, "componentType": 5126, "count": 4, "type": "VEC2"},
  {"bufferView": 1, "byteOffset": 0, "componentType": 5123, "count": 3, "type": "SCALAR"},
  {"bufferView": 1, "byteOffset": 6, "componentType": 5123, "count": 6, "type": "SCALAR"}],
 "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1, "TEXCOORD_1": 2}, "indices": 5, "material": 0}]},
            {"name": "Board", "primitives": [{"attributes": {"POSITION": 3, "TEXCOORD_0": 4}, "indices": 6, "material": 1}]}],
 "materials": [{"name": "Plain", "extensions": {"KHR_materials_unlit": {}}},
               {"name": "Picture", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}, "extensions": {"KHR_materials_unlit": {}}}],
 "samplers": [{"magFilter": 9728, "minFilter": 9728}],
 "images": [{"uri": "pattern.webp"}],
 "textures": [{"source": 0, "sampler": 0}]}
)";
    // strlen leaves the terminating zero out of the file, where it would not be valid JSON.
    ok = ok && save(dir + "/scene.gltf", std::vector<uint8_t>(gltf, gltf + std::strlen(gltf)));
    if (!ok) std::fprintf(stderr, "make_page_assets: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
