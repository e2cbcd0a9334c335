// glTF scene assets: what reaches the node tree (names, child order, transforms, vertex colours,
// both uv sets, materials, pictures beside the file), the winding drawn, and what broken,
// missing or escaping files give: an error line and an empty node, never a crash.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/gfx/image_write.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/scene_asset.h"
#include "engine/gfx/texture.h"
#include "render_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each group of three bytes becomes four characters of six bits, and a short last group is filled
// up with '='. A single byte 0xff gives v = 0xff0000, whose top two sixes are 63 and 48, so the
// result is "/w==".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += A[(v >> 18) & 63];
        out += A[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? A[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? A[v & 63] : '=';
    }
    return out;
}

// Appends the values as raw bytes in the machine's own order, which must be little-endian to match
// glTF. Callers name T because it fixes the size of each element and lets whole numbers stand in a
// list of floats.
template <class T>
void put(std::vector<uint8_t>& out, std::initializer_list<T> values) {
    for (T v : values) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
    }
}

// One triangle (counter-clockwise toward +z, as glTF has it): positions at 0, normals at 36,
// linear colours at 72, uv at 120, uv2 at 144, u16 indices at 168 (6 bytes, padded to 176).
std::vector<uint8_t> triangle_buffer() {
    std::vector<uint8_t> b;
    put<float>(b, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    put<float>(b, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    // The three vertices share one colour and differ only in alpha, so a drawn pixel has the same
    // red, green and blue wherever it lies in the triangle.
    put<float>(b, {0.5f, 0.25f, 1, 1, 0.5f, 0.25f, 1, 1, 0.5f, 0.25f, 1, 0.5f});
    put<float>(b, {0, 0, 1, 0, 0, 1});
    put<float>(b, {0.125f, 0.5f, 0.25f, 0.75f, 1, 1});
    put<uint16_t>(b, {0, 1, 2, 0});
    put<uint16_t>(b, {0, 0});
    return b;
}

// A fragment that car_json puts between the nodes and the buffers, hence the trailing comma. Five
// float accessors share the first view, each at its own offset, and the indices have the second.
// Other cases edit this text by exact match, so a change in its spacing or key order breaks those
// edits.
const char* TRIANGLE_LAYOUT = R"(
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 168},
                  {"buffer": 0, "byteOffset": 168, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,1,0]},
    {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
    {"bufferView": 0, "byteOffset": 72, "componentType": 5126, "count": 3, "type": "VEC4"},
    {"bufferView": 0, "byteOffset": 120, "componentType": 5126, "count": 3, "type": "VEC2"},
    {"bufferView": 0, "byteOffset": 144, "componentType": 5126, "count": 3, "type": "VEC2"},
    {"bufferView": 1, "byteOffset": 0, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2,
              "TEXCOORD_0": 3, "TEXCOORD_1": 4}, "indices": 5, "material": 0}]}],
  "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [0.214041, 0.214041, 0.214041, 1],
                 "metallicFactor": 0.25, "roughnessFactor": 0.75}, "extensions": {"KHR_materials_unlit": {}}}],
)";

// A small car: Body (the triangle) with two wheels in the file's order, not by name, and a loose
// root node; `buffer` is the buffer entry's JSON.
std::string car_json(const std::string& buffer) {
    // Nodes are referred to by position: 0 is Body, 1 Wheel2, 2 Wheel1 and 3 Extra. Wheel2 is a
    // quarter turn about y written as a quaternion, while Wheel1 uses a column-major matrix whose
    // last four numbers hold the translation (0, -1, 0.5). Between them the nodes cover both ways
    // glTF has of placing a node.
    return std::string(R"({"asset": {"version": "2.0"}, "scene": 0,
  "scenes": [{"name": "Car", "nodes": [0, 3]}],
  "nodes": [
    {"name": "Body", "mesh": 0, "translation": [1, 2, 3], "children": [1, 2]},
    {"name": "Wheel2", "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [2, 2, 2]},
    {"name": "Wheel1", "mesh": 0, "matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0.5,1]},
    {"name": "Extra"}],)") +
           TRIANGLE_LAYOUT + R"("buffers": [)" + buffer + "]}";
}

std::string embedded_car() {
    // The buffer travels inside the JSON as a data URI, so this scene loads from memory with no
    // file beside it.
    std::vector<uint8_t> b = triangle_buffer();
    return car_json(R"({"byteLength": )" + std::to_string(b.size()) +
                    R"(, "uri": "data:application/octet-stream;base64,)" + base64(b) + "\"}");
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The same scene as a binary .glb: the JSON chunk with the buffer as the BIN chunk.
std::vector<uint8_t> glb_car() {
    std::vector<uint8_t> bin = triangle_buffer();
    // The buffer entry has no uri, which in a .glb means the BIN chunk. The spaces added next
    // bring the JSON to a multiple of four as chunks require, and must come before the lengths are
    // written, since both the header and the chunk use the padded size. The buffer's 180 bytes
    // need no padding.
    std::string json = car_json(R"({"byteLength": )" + std::to_string(bin.size()) + "}");
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> out;
    // The file header is the magic number, version 2 and the total length: 12 bytes of header,
    // then 8 bytes in front of each of the two chunks, then their contents.
    put<uint32_t>(out, {0x46546c67u, 2u, uint32_t(12 + 8 + json.size() + 8 + bin.size())});
    put<uint32_t>(out, {uint32_t(json.size()), 0x4e4f534au});
    out.insert(out.end(), json.begin(), json.end());
    put<uint32_t>(out, {uint32_t(bin.size()), 0x004e4942u});
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

void write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a loader opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A folder that exists for the length of one case and is removed with everything in it. The
// process id in the name keeps test processes running side by side apart.
class TempDir {
public:
    TempDir() : path(fs::temp_directory_path() / ("korveth_scene_" + std::to_string(::getpid()))) {
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

}  // namespace

TEST(SceneAsset, KeepsNamesOrderTransformsColoursAndBothUvSets) {
    // The same scene as JSON text and as binary has to give the same tree, so all checks run on
    // both.
    for (const auto& bytes : {bytes_of(embedded_car()), glb_car()}) {
        auto asset = SceneAsset::from_memory(bytes);
        ASSERT_TRUE(asset->ok());
        auto root = asset->instantiate();
        // The root is made for the scene itself and takes its name; the scene's listed nodes
        // become its children.
        EXPECT_EQ(root->name, "Car");
        ASSERT_EQ(root->child_count(), 2);
        EXPECT_EQ(root->child_at(0)->name, "Body");
        EXPECT_EQ(root->child_at(1)->name, "Extra");
        Node* body = root->find("Body");
        ASSERT_EQ(body->child_count(), 2);
        // Wheel2 comes first because the file lists it first. Sorting by name would swap the two.
        EXPECT_EQ(body->child_at(0)->name, "Wheel2");
        EXPECT_EQ(body->child_at(1)->name, "Wheel1");
        EXPECT_EQ(body->transform.origin, (Vec3{1, 2, 3}));
        // A quarter turn about y, doubled: x goes to -z.
        Vec3 x = root->find("Body/Wheel2")->transform.basis.x;
        EXPECT_NEAR(x.x, 0, 1e-5);
        EXPECT_NEAR(x.z, -2, 1e-5);
        // The position comes out of the last column of the node's matrix.
        EXPECT_EQ(root->find("Body/Wheel1")->transform.origin, (Vec3{0, -1, 0.5f}));
        // A node without a mesh is a plain node, not a mesh node with nothing in it.
        EXPECT_EQ(dynamic_cast<MeshNode*>(root->find("Extra")), nullptr);

        auto* mesh_node = dynamic_cast<MeshNode*>(body);
        ASSERT_NE(mesh_node, nullptr);
        ASSERT_EQ(mesh_node->mesh->surface_count(), 1);
        const Surface& s = mesh_node->mesh->surface(0);
        EXPECT_TRUE(s.valid());
        EXPECT_EQ(s.indices, (std::vector<int32_t>{0, 2, 1}));  // our fronts wind clockwise
        // Linear in the file, sRGB in the mesh; alpha as it was.
        EXPECT_NEAR(s.colors[0].r, 0.7354f, 1e-3);
        EXPECT_NEAR(s.colors[0].g, 0.5371f, 1e-3);
        EXPECT_EQ(s.colors[2].a, 0.5f);
        ASSERT_EQ(s.uvs2.size(), 3u);
        EXPECT_EQ(s.uvs2[1], (Vec2{0.25f, 0.75f}));
        EXPECT_EQ(s.uvs[1], (Vec2{1, 0}));
        ASSERT_NE(s.material, nullptr);
        // The base colour factor is linear as well: 0.214041 is 0.5 in sRGB.
        EXPECT_NEAR(s.material->albedo.r, 0.5f, 1e-3);
        EXPECT_EQ(s.material->metallic, 0.25f);
        EXPECT_EQ(s.material->roughness, 0.75f);
        EXPECT_EQ(s.material->shading, Shading::Unlit);
        // Both nodes using mesh 0, and a second instance, share one mesh.
        auto again = asset->instantiate();
        EXPECT_EQ(dynamic_cast<MeshNode*>(again->find("Body"))->mesh, mesh_node->mesh);
        EXPECT_EQ(dynamic_cast<MeshNode*>(root->find("Body/Wheel1"))->mesh, mesh_node->mesh);
    }
}

TEST(SceneAsset, FilesBesideTheAssetAndNothingOutsideIt) {
    TempDir dir;
    std::vector<uint8_t> bin = triangle_buffer();
    write(dir.path / "car" / "car.bin", bin);
    // A perfectly good buffer one level above the asset's folder, so a refusal can only come from
    // where it lies and not from what it holds.
    write(dir.path / "secret.bin", bin);
    Image red(2, 2);
    // Sets red and alpha of each pixel and leaves green and blue as they are.
    for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
    write(dir.path / "car" / "paint.png", image_write::png(red));
    // Writes car.gltf anew with the given names and loads it by path, so that relative names are
    // resolved from the car folder. Each call replaces the file of the one before.
    auto with = [&](const std::string& buffer_uri, const std::string& picture_uri) {
        std::string json = car_json(R"({"byteLength": )" + std::to_string(bin.size()) + R"(, "uri": ")" + buffer_uri + "\"}");
        // Give the material a base colour texture.
        std::string tex = R"("baseColorTexture": {"index": 0}, "metallicFactor")";
        // The 16 characters replaced are the key with its quotes. The new text ends in the same
        // key, so the value that follows in the file still belongs to it.
        json.replace(json.find("\"metallicFactor\""), 16, tex);
        // The last closing brace ends the document, so the text goes in as further top-level
        // entries.
        json.insert(json.rfind('}'), R"(, "images": [{"uri": ")" + picture_uri +
                                         R"("}], "samplers": [{"magFilter": 9728, "wrapS": 33071}], "textures": [{"source": 0, "sampler": 0}])");
        write(dir.path / "car" / "car.gltf", bytes_of(json));
        return SceneAsset::load((dir.path / "car" / "car.gltf").string());
    };
    auto good = with("car.bin", "paint.png");
    ASSERT_TRUE(good->ok());
    auto root = good->instantiate();
    const Surface& s = dynamic_cast<MeshNode*>(root->find("Body"))->mesh->surface(0);
    ASSERT_NE(s.material->albedo_texture, nullptr);
    EXPECT_EQ(s.material->albedo_texture->width(), 2);
    // The sampler's 9728 and 33071 are the GL values for nearest filtering and clamping to the
    // edge.
    EXPECT_EQ(s.material->albedo_texture->filter, TextureFilter::Nearest);
    EXPECT_EQ(s.material->albedo_texture->wrap, TextureWrap::Clamp);

    // Escaping names: the buffer is refused (so the scene is not read) or the picture left out.
    for (std::string uri : {std::string("../secret.bin"), (dir.path / "secret.bin").string(), std::string("sub/../../secret.bin")}) {
        EXPECT_FALSE(with(uri, "paint.png")->ok()) << uri;
        auto no_picture = with("car.bin", uri == "../secret.bin" ? "../paint.png" : "/etc/hostname");
        // A picture can be done without, so the scene still loads and its material just has no
        // texture, whereas a scene without its buffer has no geometry to read.
        ASSERT_TRUE(no_picture->ok());
        auto r = no_picture->instantiate();
        EXPECT_EQ(dynamic_cast<MeshNode*>(r->find("Body"))->mesh->surface(0).material->albedo_texture, nullptr);
    }
}

TEST(SceneAsset, BrokenOrMissingInputIsAnEmptyNode) {
    auto missing = SceneAsset::load("/nonexistent/folder/truck.gltf");
    EXPECT_FALSE(missing->ok());
    auto node = missing->instantiate();
    // Even a failed load gives a node to put in a tree, named after the file and without children.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->child_count(), 0);
    EXPECT_EQ(node->name, "truck.gltf");

    const std::string car = embedded_car();
    // Replaces the first match in the intact scene, so each case differs from it in one place. If
    // the text is not found the check fails, rather than an unchanged scene passing for a broken
    // one.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = car;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // Text that cannot be read as a scene makes the asset fail as a whole. Damage to one mesh or
    // node costs only that part, so the asset is ok and the surface count tells what is left.
    struct Case {
        std::string name;
        std::string json;
        bool ok;
        int surfaces;  // of Body when ok; -1: Body is gone
    } cases[] = {
        {"empty", "", false, 0},
        {"not JSON", "{\"asset\": ", false, 0},
        {"a list", "[1, 2]", false, 0},
        {"cut short", car.substr(0, car.size() / 2), false, 0},
        {"positions past the buffer", edit("\"count\": 3, \"type\": \"VEC3\", \"min\"", "\"count\": 300, \"type\": \"VEC3\", \"min\""), true, 0},
        {"a view past the buffer", edit("\"byteOffset\": 168, \"byteLength\": 6", "\"byteOffset\": 168, \"byteLength\": 600"), true, 0},
        {"a stride too small", edit("\"byteOffset\": 0, \"byteLength\": 168}", "\"byteOffset\": 0, \"byteLength\": 168, \"byteStride\": 4}"), true, 0},
        {"a missing accessor", edit("\"POSITION\": 0", "\"POSITION\": 17"), true, 0},
        {"a node loop", edit("\"children\": [1, 2]", "\"children\": [1, 2, 0]"), true, 1},
        {"a child out of range", edit("\"children\": [1, 2]", "\"children\": [1, 2, 99]"), true, 1},
        {"a mesh out of range", edit("\"name\": \"Body\", \"mesh\": 0", "\"name\": \"Body\", \"mesh\": 7"), true, -1},
        {"a scale beyond float", edit("\"scale\": [2, 2, 2]", "\"scale\": [1e300, 2, 2]"), true, 1},
        {"points, not triangles", edit("\"indices\": 5,", "\"indices\": 5, \"mode\": 0,"), true, 0},
    };
    for (const Case& c : cases) {
        auto asset = SceneAsset::from_memory(bytes_of(c.json));
        auto tree = asset->instantiate();
        ASSERT_NE(tree, nullptr) << c.name;
        // Whatever the verdict, what was read is a tree whose meshes the renderer may draw.
        if (asset->ok() != c.ok) ADD_FAILURE() << c.name << ": ok() is " << asset->ok();
        // Branches on the verdict the asset gave, not the expected one, so the tree is still
        // checked when the two differ.
        if (!asset->ok()) {
            EXPECT_EQ(tree->child_count(), 0) << c.name;
            continue;
        }
        ASSERT_NE(tree->find("Body"), nullptr) << c.name;
        // The count stays at two even where the file lists a third child: a node naming itself or
        // one out of range is dropped, and the real wheels are kept.
        EXPECT_EQ(tree->find("Body")->child_count(), 2) << c.name;
        auto* body = dynamic_cast<MeshNode*>(tree->find("Body"));
        // Body is still there with its wheels, but as a plain node, since its mesh index leads
        // nowhere.
        if (c.surfaces < 0) {
            EXPECT_EQ(body, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(body, nullptr) << c.name;
        // With zero surfaces Body is still a mesh node with a mesh object, so code reading mesh
        // needs no null check in these cases.
        EXPECT_EQ(body->mesh->surface_count(), c.surfaces) << c.name;
        for (int i = 0; i < body->mesh->surface_count(); ++i) EXPECT_TRUE(body->mesh->surface(i).valid()) << c.name;
    }
    // Indices naming a vertex that is not there drop the primitive.
    std::vector<uint8_t> b = triangle_buffer();
    // The indices start at byte 168 with two bytes each, so 172 is the low byte of the third, and
    // its high byte is already 0.
    b[172] = 9;  // the third index: 9 of 3 vertices
    std::string json = car_json(R"({"byteLength": )" + std::to_string(b.size()) +
                                R"(, "uri": "data:application/octet-stream;base64,)" + base64(b) + "\"}");
    auto bad = SceneAsset::from_memory(bytes_of(json));
    ASSERT_TRUE(bad->ok());
    EXPECT_EQ(dynamic_cast<MeshNode*>(bad->instantiate()->find("Body"))->mesh->surface_count(), 0);
    // A scale out of float's range is left at identity rather than drawn as infinities.
    auto huge = SceneAsset::from_memory(bytes_of(edit("\"scale\": [2, 2, 2]", "\"scale\": [1e300, 2, 2]")))->instantiate();
    // The whole transform falls back to identity, so the quarter turn given beside the bad scale
    // is dropped as well.
    EXPECT_EQ(huge->find("Body/Wheel2")->transform, Transform{});
}

// Takes the shared scene under its own suite name. Its setup skips these tests where no GL context
// can be made.
class SceneAssetRender : public render_fixture::Scene3d {};

TEST_F(SceneAssetRender, DrawsItsFrontsWithTheVertexColours) {
    auto asset = SceneAsset::from_memory(bytes_of(embedded_car()));
    auto car = asset->instantiate();
    Node* body = car->find("Body");
    // Replaces the file's placement, so the triangle spans -0.5 to 0.5 around the point the camera
    // looks at.
    body->transform = Transform::at({-0.5f, -0.5f, 0});
    body->visible = true;
    // Wheel1 uses the same mesh and would be drawn as well, which could cover the pixels read
    // below.
    for (const auto& c : body->children()) c->visible = false;
    // The fixture's root takes over the car, and body stays valid because it is part of that tree.
    root->add_child(std::move(car));
    // From the front (+z) it is drawn in its colour, from behind it is culled.
    Image front = draw();
    // The vertex colour times the material's grey albedo.
    EXPECT_LT(render_fixture::difference(front.pixel(28, 36), Color{0.7354f * 0.5f, 0.5371f * 0.5f, 0.5f, 1}), 2);
    camera->transform = Transform::looking_at({0, 0, -5}, {0, 0, 0});
    Image back = draw();
    // Seen from behind, x runs the other way, so column 36 is at about x = -0.28 and inside the
    // triangle again. Black here therefore means the back was culled and not that the pixel
    // missed.
    EXPECT_LT(back.pixel(36, 36).r + back.pixel(36, 36).b, 1.0f / 255);
}
