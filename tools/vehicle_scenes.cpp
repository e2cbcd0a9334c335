// Writes the body scenes of the scene-built vehicles and aircraft, the axle, the tyre and the
// fall-back body as glTF files under the folder given on the command line:
//   cars/fleet/NNN.gltf (ids below 52), cars/trucks/NNN.gltf (52-99 and the locomotives),
//   air/NNN.gltf (aircraft and saucers), cars/axle.gltf, cars/tire.gltf, cars/fallback.gltf.
// The fleet cars are drawn from code and get no file (the catalogue gives them the fall-back).
//
// Every piece is a mesh node directly under the scene root; "Core" is the fixed shell. The first
// uv set tells the paint shader what a vertex takes: u = 0 its own colour, 1 the body paint, 2 the
// trim (both times the vertex colour). The second uv set marks lamps: x = +1 a red lamp, -1 a blue
// or amber one; the flash lights them in antiphase.

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "mesh/shapes.h"
#include "vehicles/cars/beacons.h"
#include "gltf_writer.h"

using engine::Basis;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float PI = 3.14159265358979f;
enum Role { PLAIN = 0, BODY = 1, TRIM = 2 };

const Color PAINTED = Color::hex(0xf4f4f4);
const Color SHADED = Color::hex(0xc8c8c8);
const Color GLASS = Color::hex(0x2c4258);
const Color DARK = Color::hex(0x2a2e34);
const Color RUBBER = Color::hex(0x1d1f23);
const Color STEEL = Color::hex(0x9aa6b2);
const Color CHROME = Color::hex(0xd4dae0);
const Color LAMP = Color::hex(0xfff2c2);
const Color RED = Color::hex(0xff2039);
const Color BLUE = Color::hex(0x1982ff);
const Color AMBER = Color::hex(0xff9b10);
const Color ROCK = Color::hex(0x8a7a66);

struct Piece {
    std::string name;
    Vec3 at;
    art::Shapes s;
    std::vector<Vec2> uv, uv2;
    Vec2 role{0, 0}, lamp{0, 0};

    // What the geometry added from here on takes from the paint.
    Piece& as(Role r, float lamp_side = 0) {
        sync();
        role = {float(r), 0};
        lamp = {lamp_side, 0};
        return *this;
    }
    void sync() {
        while (uv.size() < s._vertices.size()) {
            uv.push_back(role);
            uv2.push_back(lamp);
        }
    }
    tools::GltfNode node() {
        sync();
        tools::GltfNode n = tools::mesh_node(name, s);
        n.translation = at;
        n.uvs = uv;
        n.uvs2 = uv2;
        return n;
    }
};

struct Scene {
    std::deque<Piece> pieces;
    Piece& add(const std::string& name, Vec3 at = {}) {
        pieces.push_back(Piece{});
        pieces.back().name = name;
        pieces.back().at = at;
        return pieces.back();
    }
    bool has(const std::string& name) const {
        for (const auto& p : pieces)
            if (p.name == name) return true;
        return false;
    }
    bool write(const std::string& path, const std::string& title) {
        std::vector<tools::GltfNode> roots;
        for (auto& p : pieces) roots.push_back(p.node());
        return tools::write_gltf(path, title, roots, "vehicle_scenes");
    }
};

// A box whose z axis runs from a to b, its x axis kept square to the body's vertical plane.
void beam(art::Shapes& s, Vec3 a, Vec3 b, float width, float depth, Color col) {
    Vec3 z = (b - a).normalized();
    Vec3 x = (Vec3{1, 0, 0} - z * z.x).normalized();
    if (x.is_zero()) x = {0, 0, 1};
    Vec3 y = z.cross(x);
    s.box((a + b) * 0.5f, {width, depth, (b - a).length()}, col, Basis{x, y, z});
}

// Axes that turn the kit's discs (along z) to lie along x or y.
const Basis ALONG_X{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
const Basis ALONG_Y{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

// ---------------------------------------------------------------------------------------------
// Road bodies. The wheels of every scene-built vehicle stand at x +-0.922, z +-1.21, radius
// 0.461 (placed by the model, not the scene), so the bodies share one footprint.

struct Shape {
    float length = 4.3f;
    float width = 1.9f;
    float belt = 1.05f;  // top of the lower body
    float roof = 1.62f;
    float cab_front = -0.9f, cab_back = 1.0f;  // glass house
    bool bed = false;                          // open load bed behind the cab
};

Shape shape_of(int id) {
    Shape s;
    switch (id % 5) {
        case 0: break;  // saloon
        case 1: s.roof = 2.05f; s.cab_front = -1.5f; s.cab_back = 1.9f; s.belt = 1.15f; break;  // van
        case 2: s.roof = 1.78f; s.cab_front = -1.0f; s.cab_back = 0.15f; s.bed = true; break;  // pickup
        case 3: s.roof = 2.2f; s.belt = 1.25f; s.cab_front = -1.9f; s.cab_back = -0.55f; s.bed = true; s.length = 4.6f; break;  // lorry
        default: s.roof = 1.9f; s.cab_front = -1.3f; s.cab_back = 1.4f; s.length = 4.45f; break;  // estate
    }
    s.width += 0.02f * float(id % 3);
    return s;
}

// Dark trim over each wheel, standing out of the side: the wheel-arch trim the utility panels
// find by its place (outer skin beyond 1.04 m to the side, above 0.62 m, past 0.76 m along).
void arches(Piece& core, float half_width) {
    core.as(PLAIN);
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 ? 1.0f : -1.0f) * (half_width + 0.03f), z = i < 2 ? -1.21f : 1.21f;
        core.s.box({x, 0.8f, z}, {0.08f, 0.16f, 1.1f}, DARK);
    }
}

void lower_body(Piece& core, const Shape& b) {
    float half = b.length / 2;
    core.as(BODY).s.box({0, (0.36f + b.belt) / 2, 0}, {b.width, b.belt - 0.36f, b.length}, PAINTED);
    // Wheel arches: dark trim over each wheel.
    arches(core, b.width / 2);
    core.as(PLAIN);
    core.s.box({0, 0.34f, 0}, {b.width - 0.2f, 0.12f, b.length - 0.3f}, DARK);  // underside
    core.as(PLAIN).s.box({0, b.belt - 0.2f, -half - 0.005f}, {b.width * 0.7f, 0.16f, 0.02f}, CHROME);  // grille
}

void glass_house(Piece& core, const Shape& b) {
    float len = b.cab_back - b.cab_front, mid = (b.cab_front + b.cab_back) / 2, h = b.roof - b.belt;
    core.as(PLAIN).s.box({0, b.belt + h * 0.45f, mid}, {b.width - 0.12f, h * 0.9f, len - 0.1f}, GLASS);
    core.as(BODY).s.box({0, b.roof - 0.05f, mid}, {b.width - 0.06f, 0.1f, len}, PAINTED);
    for (int s = -1; s <= 1; s += 2)
        for (float z : {b.cab_front + 0.06f, b.cab_back - 0.06f})
            core.s.box({float(s) * (b.width / 2 - 0.06f), b.belt + h / 2, z}, {0.08f, h, 0.1f}, PAINTED);
}

void lamps(Piece& core, const Shape& b) {
    float half = b.length / 2;
    core.as(PLAIN);
    for (int s = -1; s <= 1; s += 2) {
        core.s.box({float(s) * (b.width / 2 - 0.22f), b.belt - 0.16f, -half - 0.01f}, {0.3f, 0.14f, 0.03f}, LAMP);
        core.s.box({float(s) * (b.width / 2 - 0.2f), b.belt - 0.14f, half + 0.01f}, {0.26f, 0.12f, 0.03f}, RED.darkened(0.2f));
    }
}

void plain_pieces(Scene& sc, const Shape& b) {
    float half = b.length / 2;
    sc.add("Bumper").as(TRIM).s.box({0, 0.5f, -half - 0.08f}, {b.width + 0.04f, 0.2f, 0.18f}, SHADED);
    sc.add("RearBumper").as(TRIM).s.box({0, 0.5f, half + 0.08f}, {b.width + 0.04f, 0.2f, 0.18f}, SHADED);
    for (int s = -1; s <= 1; s += 2) {
        auto& m = sc.add(s < 0 ? "MirrorLeft" : "MirrorRight");
        m.as(BODY).s.box({float(s) * (b.width / 2 + 0.1f), b.belt + 0.12f, b.cab_front + 0.25f}, {0.16f, 0.12f, 0.08f}, PAINTED);
    }
    if (b.bed) {
        auto& bed = sc.add("Bed");
        float z0 = b.cab_back + 0.05f, z1 = half;
        bed.as(BODY);
        for (int s = -1; s <= 1; s += 2)
            bed.s.box({float(s) * (b.width / 2 - 0.04f), b.belt + 0.2f, (z0 + z1) / 2}, {0.08f, 0.4f, z1 - z0}, PAINTED);
        bed.s.box({0, b.belt + 0.2f, z1 - 0.04f}, {b.width, 0.4f, 0.08f}, PAINTED);
    } else {
        sc.add("Hood").as(BODY).s.box({0, b.belt + 0.02f, (b.cab_front - half) / 2}, {b.width - 0.1f, 0.05f, b.cab_front + half - 0.1f}, SHADED);
    }
}

void road_body(Scene& sc, const Shape& b) {
    auto& core = sc.add("Core");
    lower_body(core, b);
    glass_house(core, b);
    lamps(core, b);
    plain_pieces(sc, b);
}

// ---------------------------------------------------------------------------------------------
// Light bars, beacons and the named lamp nodes the light bar gates its lenses by.

using cars::Beacons;

void light_bar(Scene& sc, Vec3 top, bool amber) {
    auto& bar = sc.add("Lightbar");
    bar.as(PLAIN).s.box({0, top.y - 0.1f, top.z + 0.16f}, {2 * top.x + 0.3f, 0.06f, 0.3f}, DARK);
    bar.as(PLAIN, 1).s.box({-top.x, top.y - 0.02f, top.z + 0.16f}, {0.42f, 0.12f, 0.26f}, RED);
    bar.as(PLAIN, -1).s.box({top.x, top.y - 0.02f, top.z + 0.16f}, {0.42f, 0.12f, 0.26f}, amber ? AMBER : BLUE);
}

void side_lamps(Scene& sc, const char* left, const char* right, Vec3 p, Vec3 size, bool amber) {
    for (int s = -1; s <= 1; s += 2) {
        auto& lamp = sc.add(s < 0 ? left : right);
        lamp.as(PLAIN, float(-s)).s.box({float(s) * p.x, p.y, p.z}, size, s < 0 ? RED : (amber ? AMBER : BLUE));
    }
}

// ---------------------------------------------------------------------------------------------
// Tool pieces: a plain stand-in shape for each rig kind, each piece its own node.

void tool_pieces(Scene& sc, int rig) {
    auto piece = [&](const char* name) -> Piece& { return sc.add(name).as(TRIM); };
    switch (rig) {
        case 0: {
            auto& l = piece("Ladder");
            for (int s = -1; s <= 1; s += 2) l.s.box({0.28f * float(s), 2.45f, 0.2f}, {0.06f, 0.06f, 3.6f}, SHADED);
            for (int i = 0; i < 9; ++i) l.s.box({0, 2.45f, -1.4f + 0.4f * float(i)}, {0.56f, 0.04f, 0.04f}, CHROME);
            break;
        }
        case 38: piece("Plow").s.box({0, 0.5f, -2.55f}, {2.5f, 0.7f, 0.12f}, SHADED); break;
        case 40: case 41: case 42: piece("Tail").s.box({0, 1.1f, 2.35f}, {1.6f, 0.9f, 0.3f}, SHADED); break;
        case 53: beam(piece("Chute").s, {0, 1.3f, -2.0f}, {0, 0.7f, -2.9f}, 0.45f, 0.12f, SHADED); break;
        case 54: case 59: {
            piece("Equipment").s.box({0, 1.55f, 1.1f}, {1.1f, 0.5f, 1.1f}, SHADED);
            beam(piece("Boom").s, {0, 1.8f, 1.1f}, {0, 3.1f, -0.9f}, 0.26f, 0.26f, SHADED);
            beam(piece("Piston").s, {0.2f, 1.6f, 0.7f}, {0.2f, 2.4f, 0.0f}, 0.1f, 0.1f, CHROME);
            if (rig == 54) {
                beam(piece("Cable").s, {0, 3.1f, -0.9f}, {0, 2.0f, -0.9f}, 0.03f, 0.03f, DARK);
                piece("Hook").s.box({0, 1.9f, -0.9f}, {0.18f, 0.22f, 0.1f}, DARK);
            } else {
                piece("Basket").s.box({0, 3.2f, -1.1f}, {0.9f, 0.5f, 0.7f}, SHADED);
            }
            break;
        }
        case 56: piece("Blade").s.box({0, 0.55f, -2.45f}, {2.3f, 0.8f, 0.14f}, SHADED); break;
        case 57:
            piece("DrumFront").s.disc({0, 0.5f, -2.5f}, 0.45f, 2.0f, SHADED, 12, ALONG_X);
            piece("DrumBack").s.disc({0, 0.5f, 2.5f}, 0.45f, 2.0f, SHADED, 12, ALONG_X);
            break;
        case 58: {
            auto& f = piece("Forks");
            for (int s = -1; s <= 1; s += 2) f.s.box({0.35f * float(s), 0.3f, -2.8f}, {0.12f, 0.06f, 1.1f}, STEEL);
            f.s.box({0, 1.2f, -2.3f}, {1.1f, 1.9f, 0.1f}, DARK);
            break;
        }
        case 61:
            piece("Equipment").s.box({0, 1.5f, 1.2f}, {1.0f, 0.6f, 1.0f}, SHADED);
            piece("Auger").s.disc({0, 2.4f, 1.2f}, 0.18f, 2.0f, STEEL, 10, ALONG_Y);
            break;
        case 63: piece("Screed").s.box({0, 0.4f, 2.5f}, {2.2f, 0.3f, 0.5f}, SHADED); break;
        case 64:
            beam(piece("Boom").s, {0, 1.7f, 1.6f}, {0, 2.4f, 2.8f}, 0.2f, 0.2f, SHADED);
            beam(piece("Cable").s, {0, 2.4f, 2.8f}, {0, 1.2f, 2.8f}, 0.03f, 0.03f, DARK);
            piece("Hook").s.box({0, 1.1f, 2.8f}, {0.16f, 0.2f, 0.1f}, DARK);
            break;
        case 67: piece("Hopper").s.box({0, 1.8f, 1.0f}, {1.6f, 1.0f, 1.8f}, SHADED); break;
        case 68: piece("Pump").s.disc({0, 1.5f, 1.2f}, 0.55f, 1.6f, SHADED, 12); break;
        case 69:
            piece("Brushes").s.disc({0, 0.3f, -2.3f}, 0.3f, 1.9f, Color::hex(0xffd23a), 10, ALONG_X);
            break;
        case 76: piece("Hitch").s.box({0, 0.45f, 2.45f}, {0.2f, 0.14f, 0.6f}, DARK); break;
        case 77: piece("Reel").s.disc({0, 1.5f, 1.3f}, 0.7f, 1.2f, SHADED, 14, ALONG_X); break;
        default: break;
    }
}

bool rig_kind(int rig) {
    static const std::set<int> kinds = {0, 38, 40, 41, 42, 53, 54, 55, 56, 57, 58, 59, 61, 63, 64, 67, 68, 69, 76, 77};
    return kinds.count(rig) > 0;
}

// ---------------------------------------------------------------------------------------------
// The special vehicles. The dump truck and the excavator carry one and the same Core: a chassis
// with the cab at the front (z -1.944 to -0.32).

// The cab shell against the cab the utility cab opens in it: its side glass reaches down past the
// sill band the opening cuts away (so no opaque pane is left to hide the crew) and is built of
// upright faces only (a pane's flat top or bottom would stay behind), and the roof stands clear
// above the code-built headliner, on a header strip above the opened volume.
constexpr float CAB_TOP = 2.03f;   // the opened volume ends below 2.025 m
constexpr float SILL_CUT = 1.36f;  // below the band 1.38-1.39 m that the opening cuts
constexpr float ROOF_GAP = 0.003f; // the roof's underside over the headliner's top

// A side window pane, its outer and inner face, from the sill cut up to the header.
void side_pane(Piece& core, float s, float x0, float x1, float z0, float z1) {
    const float y0 = SILL_CUT, y1 = CAB_TOP;
    // Wound as the kit's box faces are, so each looks out of the pane.
    auto facing = [&](float x, float n) {
        if (n > 0)
            core.s.face({x, y0, z1}, {x, y0, z0}, {x, y1, z0}, {x, y1, z1}, GLASS);
        else
            core.s.face({x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}, GLASS);
    };
    facing(s * x1, s);
    facing(s * x0, -s);
}

// The header strips over the side windows and the roof on them; roof_base is the underside.
void cab_roof(Piece& core, float width, float z0, float z1, float roof_base) {
    const float mid = (z0 + z1) / 2, len = z1 - z0, h = roof_base - CAB_TOP;
    for (int s = -1; s <= 1; s += 2)
        core.s.box({float(s) * (width / 2 - 0.04f), CAB_TOP + h / 2, mid}, {0.08f, h, len}, PAINTED);
    core.s.box({0, roof_base + 0.04f, mid}, {width, 0.08f, len}, PAINTED);
}

void minibus(Scene& sc) {
    auto& core = sc.add("Core");
    const float W = 2.0f, F = -2.05f, B = 2.05f;
    // The headliner's top: the seat roof 2.05 + 0.042 + 0.04.
    const float roof = 2.132f + ROOF_GAP;
    core.as(BODY);
    core.s.box({0, 0.6f, 0}, {W, 0.5f, B - F}, PAINTED);                       // lower hull
    for (int s = -1; s <= 1; s += 2) {
        core.s.box({float(s) * (W / 2 - 0.05f), 1.11f, 0}, {0.1f, 0.54f, B - F}, PAINTED);  // sides to the sill
        core.as(PLAIN);
        side_pane(core, float(s), W / 2 - 0.07f, W / 2 - 0.01f, F + 0.1f, B - 0.1f);
        core.as(BODY);
    }
    cab_roof(core, W, F, B, roof);
    core.s.box({0, 1.1f, F + 0.05f}, {W, 0.56f, 0.1f}, PAINTED);   // nose
    core.as(PLAIN).s.box({0, (1.38f + roof) / 2, F + 0.05f}, {W - 0.1f, roof - 1.38f, 0.06f}, GLASS);  // windscreen
    core.as(BODY).s.box({0, (0.75f + roof) / 2, B - 0.05f}, {W, roof - 0.75f, 0.1f}, PAINTED);
    arches(core, W / 2);
    core.as(PLAIN);
    for (int s = -1; s <= 1; s += 2) core.s.box({float(s) * 0.7f, 0.9f, F - 0.01f}, {0.3f, 0.14f, 0.03f}, LAMP);
    sc.add("Bumper").as(TRIM).s.box({0, 0.45f, F - 0.08f}, {W + 0.04f, 0.2f, 0.16f}, SHADED);
    sc.add("RearBumper").as(TRIM).s.box({0, 0.45f, B + 0.08f}, {W + 0.04f, 0.2f, 0.16f}, SHADED);
    for (int s = -1; s <= 1; s += 2) {
        sc.add(s < 0 ? "StepL" : "StepR").as(TRIM).s.box({float(s) * (W / 2 + 0.08f), 0.42f, -0.2f}, {0.18f, 0.05f, 0.8f}, SHADED);
        sc.add(s < 0 ? "MirrorLeft" : "MirrorRight").as(BODY).s.box({float(s) * (W / 2 + 0.12f), 1.55f, F + 0.2f}, {0.16f, 0.2f, 0.08f}, PAINTED);
    }
}

void heavy_core(Scene& sc) {
    auto& core = sc.add("Core");
    const float W = 2.0f, F = -1.944f, B = 2.2f, CAB = -0.32f;
    // The headliner's top: the seat roof 2.03 + 0.042 + 0.04.
    const float roof = 2.112f + ROOF_GAP;
    core.as(PLAIN).s.box({0, 0.55f, 0}, {1.2f, 0.3f, B - F}, DARK);  // chassis rails
    core.as(BODY);
    core.s.box({0, 0.86f, (F + CAB) / 2}, {W, 0.36f, CAB - F}, PAINTED);  // cab floor box
    for (int s = -1; s <= 1; s += 2) {
        core.s.box({float(s) * (W / 2 - 0.05f), 1.12f, (F + CAB) / 2}, {0.1f, 0.52f, CAB - F}, PAINTED);
        core.as(PLAIN);
        side_pane(core, float(s), W / 2 - 0.07f, W / 2 - 0.01f, F + 0.08f, CAB - 0.08f);
        core.as(BODY);
    }
    cab_roof(core, W, F, CAB, roof);
    core.s.box({0, 1.1f, F + 0.05f}, {W, 0.56f, 0.1f}, PAINTED);
    core.as(PLAIN).s.box({0, (1.39f + roof) / 2, F + 0.05f}, {W - 0.1f, roof - 1.39f, 0.06f}, GLASS);
    // The back wall, up to the header; the header strip across it stays above the opening.
    core.as(BODY).s.box({0, (0.85f + CAB_TOP) / 2, CAB - 0.05f}, {W, CAB_TOP - 0.85f, 0.1f}, PAINTED);
    core.s.box({0, (CAB_TOP + roof) / 2, CAB - 0.05f}, {W, roof - CAB_TOP, 0.1f}, PAINTED);
    arches(core, W / 2);
    core.as(PLAIN);
    for (int s = -1; s <= 1; s += 2) core.s.box({float(s) * 0.7f, 0.9f, F - 0.01f}, {0.3f, 0.14f, 0.03f}, LAMP);
}

void heavy_trim(Scene& sc) {
    const float W = 2.0f, F = -1.944f;
    sc.add("Bumper").as(TRIM).s.box({0, 0.5f, F - 0.1f}, {W + 0.06f, 0.22f, 0.18f}, SHADED);
    for (int s = -1; s <= 1; s += 2) {
        sc.add(s < 0 ? "StepL" : "StepR").as(TRIM).s.box({float(s) * (W / 2 + 0.08f), 0.48f, -1.1f}, {0.18f, 0.05f, 0.6f}, SHADED);
        sc.add(s < 0 ? "MirrorLeft" : "MirrorRight").as(BODY).s.box({float(s) * (W / 2 + 0.12f), 1.6f, F + 0.2f}, {0.16f, 0.22f, 0.08f}, PAINTED);
    }
}

void dump_truck(Scene& sc) {
    heavy_core(sc);
    auto& bed = sc.add("Bed");
    bed.as(BODY);
    bed.s.box({0, 0.9f, 1.0f}, {2.0f, 0.12f, 2.5f}, PAINTED);
    for (int s = -1; s <= 1; s += 2) bed.s.box({float(s) * 0.96f, 1.3f, 1.0f}, {0.08f, 0.7f, 2.5f}, PAINTED);
    bed.s.box({0, 1.3f, 2.22f}, {2.0f, 0.7f, 0.08f}, PAINTED);
    bed.s.box({0, 1.5f, -0.2f}, {2.0f, 1.1f, 0.1f}, PAINTED);
    auto& rocks = sc.add("Rocks");
    rocks.as(PLAIN);
    for (int i = 0; i < 7; ++i)
        rocks.s.oval({-0.55f + 0.37f * float(i % 4), 1.25f + 0.08f * float(i % 2), 0.3f + 0.45f * float(i % 4) + 0.1f * float(i / 4)},
                     {0.34f, 0.26f, 0.32f}, ROCK.darkened(0.06f * float(i % 3)), 7, 4);
    heavy_trim(sc);
    sc.add("Tail").as(TRIM).s.box({0, 0.55f, 2.3f}, {1.9f, 0.18f, 0.14f}, SHADED);
}

// The excavator's arm in its rest pose (the landmarks the arm animation poses from).
const Vec3 BASE{0, 1.614f, 0.556f}, TOP{0, 2.79f, 1.237f}, PIN{0, 1.68f, 1.988f};

void excavator(Scene& sc) {
    heavy_core(sc);
    sc.add("Equipment").as(BODY).s.box({0, 1.3f, BASE.z + 0.25f}, {1.5f, 0.55f, 1.5f}, PAINTED);
    beam(sc.add("Boom").as(BODY).s, BASE, TOP, 0.28f, 0.3f, PAINTED);
    beam(sc.add("Elbow").as(BODY).s, TOP, PIN, 0.22f, 0.24f, PAINTED);
    beam(sc.add("Piston").as(PLAIN).s, {0.28f, 1.427f, 1.035f}, {0.28f, 2.689f, 1.293f}, 0.09f, 0.09f, CHROME);
    beam(sc.add("Cylinder").as(PLAIN).s, {0.2f, 2.843f, 1.582f}, {0.2f, 1.721f, 2.159f}, 0.08f, 0.08f, CHROME);
    auto& bucket = sc.add("Bucket");
    bucket.as(TRIM);
    bucket.s.box({0, PIN.y - 0.12f, PIN.z + 0.04f}, {0.7f, 0.3f, 0.16f}, SHADED);
    bucket.s.box({0, PIN.y - 0.3f, PIN.z - 0.12f}, {0.7f, 0.06f, 0.3f}, SHADED);  // the edge 0.32 below, 0.24 forward
    heavy_trim(sc);
}

// ---------------------------------------------------------------------------------------------
// Locomotives: boiler, cab, "Chimney" (its node at its middle) and the side rods.

void locomotive(Scene& sc, int kind) {
    auto& core = sc.add("Core");
    core.as(PLAIN).s.box({0, 0.55f, 0}, {1.7f, 0.3f, 4.4f}, DARK);
    core.as(BODY).s.disc({0, 1.25f, -0.6f}, 0.62f, 2.8f, PAINTED, 14);
    core.s.box({0, 1.45f, 1.5f}, {1.9f, 1.5f, 1.3f}, PAINTED);
    core.as(TRIM).s.box({0, 2.25f, 1.5f}, {2.0f, 0.1f, 1.4f}, PAINTED);
    core.as(PLAIN).s.box({0, 1.65f, 0.84f}, {1.5f, 0.5f, 0.04f}, GLASS);
    core.as(TRIM).s.disc({0, 1.25f, -2.02f}, 0.5f, 0.06f, PAINTED, 14);
    core.as(PLAIN).s.disc({0, 1.25f, -2.06f}, 0.18f, 0.04f, LAMP, 10);
    // Centred on its node: the steam rises from the node lifted by half the mesh's height.
    auto& pipe = sc.add("Chimney", {0, 2.07f, -1.45f});
    pipe.as(TRIM).s.disc({0, 0, 0}, 0.16f, 0.5f, PAINTED, 10, ALONG_Y, 0.24f);
    for (int s = -1; s <= 1; s += 2) {
        auto& rod = sc.add(s < 0 ? "RodL" : "RodR", {float(s) * 1.0f, 0.46f, 0});
        rod.as(PLAIN).s.box({0, 0, 0}, {0.05f, 0.07f, 2.5f}, CHROME);
    }
    if (kind >= 124 && kind <= 126) light_bar(sc, Beacons::bar_top(kind), Beacons::amber_right(kind));
    if (kind == 124) tool_pieces(sc, 68);
    if (kind == 129) tool_pieces(sc, 54);
}

// ---------------------------------------------------------------------------------------------
// Aircraft by air type; a drive part sits on its own node at its hub so it turns in place.

enum Air { PLANE, HELI, JET, HOVER, UFO };

void plane(Scene& sc, bool bar) {
    auto& core = sc.add("Core");
    core.as(BODY).s.disc({0, 1.4f, 0}, 0.55f, 5.2f, PAINTED, 12, Basis{}, 0.3f);
    core.as(PLAIN).s.box({0, 1.85f, -0.9f}, {0.7f, 0.35f, 1.0f}, GLASS);
    core.as(TRIM).s.disc({0, 1.4f, -2.62f}, 0.34f, 0.1f, PAINTED, 12);
    sc.add("Prop", {0, 1.4f, -2.72f}).as(PLAIN).s.box({0, 0, 0}, {2.0f, 0.16f, 0.05f}, DARK);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "GearL" : "GearR").as(PLAIN).s.box({float(s) * 0.9f, 0.45f, -0.8f}, {0.14f, 0.9f, 0.3f}, DARK);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "WingL" : "WingR").as(TRIM).s.box({float(s) * 2.0f, 1.2f, -0.6f}, {3.4f, 0.1f, 1.1f}, PAINTED);
    auto& rudder = sc.add("Rudder", {0, 1.7f, 2.35f});
    rudder.as(TRIM).s.box({0, 0.4f, 0.1f}, {0.08f, 0.8f, 0.6f}, PAINTED);
    rudder.s.box({0, 0, 0.1f}, {2.0f, 0.06f, 0.5f}, PAINTED);
    if (bar) light_bar(sc, {0.35f, 2.12f, -0.4f}, false);
}

void heli(Scene& sc, bool bar) {
    auto& core = sc.add("Core");
    core.as(BODY).s.oval({0, 1.3f, -0.2f}, {0.95f, 0.85f, 1.6f}, PAINTED, 12, 8);
    core.s.disc({0, 1.45f, 2.0f}, 0.22f, 2.8f, PAINTED, 8, Basis{}, 0.12f);
    core.as(PLAIN).s.disc({0, 2.15f, -0.2f}, 0.12f, 0.35f, DARK, 8, ALONG_Y);
    sc.add("Rotor", {0, 2.35f, -0.2f}).as(PLAIN).s.box({0, 0, 0}, {6.4f, 0.05f, 0.28f}, DARK);
    sc.add("TailProp", {0.28f, 1.6f, 3.3f}).as(PLAIN).s.box({0, 0, 0}, {0.04f, 1.1f, 0.12f}, DARK);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "TailL" : "TailR").as(TRIM).s.box({float(s) * 0.4f, 1.55f, 3.1f}, {0.7f, 0.06f, 0.35f}, PAINTED);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "SkidL" : "SkidR").as(PLAIN).s.box({float(s) * 0.75f, 0.1f, -0.2f}, {0.08f, 0.08f, 2.4f}, STEEL);
    sc.add("Dome").as(PLAIN).s.oval({0, 1.5f, -1.1f}, {0.7f, 0.55f, 0.7f}, Color::hex(0xbfe8ff), 10, 6);
    if (bar) light_bar(sc, {0.3f, 2.28f, 0.6f}, false);
}

void jet(Scene& sc) {
    auto& core = sc.add("Core");
    core.as(BODY).s.disc({0, 1.3f, 0}, 0.6f, 5.6f, PAINTED, 12, Basis{}, 0.15f);
    core.as(PLAIN).s.box({0, 1.8f, -1.4f}, {0.6f, 0.35f, 1.1f}, GLASS);
    core.s.disc({0, 1.3f, 2.85f}, 0.42f, 0.12f, DARK, 12);
    sc.add("Flame", {0, 1.3f, 1.9f}).as(PLAIN, 1).s.disc({0, 0, 0.5f}, 0.36f, 1.0f, AMBER, 10, Basis{}, 0.05f);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "TailL" : "TailR").as(TRIM).s.box({float(s) * 0.5f, 1.9f, 2.3f}, {0.08f, 1.0f, 0.8f}, PAINTED);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "WingL" : "WingR").as(TRIM).s.box({float(s) * 1.7f, 1.2f, 0.4f}, {2.6f, 0.1f, 1.6f}, PAINTED);
}

void hover(Scene& sc) {
    auto& core = sc.add("Core");
    core.as(BODY).s.box({0, 0.9f, 0}, {2.2f, 0.6f, 4.0f}, PAINTED);
    core.as(PLAIN).s.box({0, 1.45f, -0.6f}, {1.6f, 0.5f, 1.6f}, GLASS);
    core.as(TRIM).s.disc({0, 1.6f, 1.6f}, 0.8f, 0.3f, PAINTED, 14);
    sc.add("Fan", {0, 1.6f, 1.6f}).as(PLAIN).s.box({0, 0, 0.2f}, {1.4f, 0.14f, 0.04f}, DARK);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "FloatL" : "FloatR").as(PLAIN).s.box({float(s) * 1.15f, 0.4f, 0}, {0.5f, 0.5f, 4.2f}, DARK);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "RudderL" : "RudderR", {float(s) * 0.45f, 1.6f, 1.95f}).as(TRIM).s.box({0, 0, 0.15f}, {0.06f, 1.0f, 0.3f}, PAINTED);
}

void saucer(Scene& sc) {
    auto& core = sc.add("Core");
    core.as(BODY).s.oval({0, 1.4f, 0}, {2.6f, 0.4f, 2.6f}, PAINTED, 16, 6);
    core.as(PLAIN).s.box({0, 1.4f, -2.55f}, {0.5f, 0.1f, 0.2f}, LAMP);  // the front marker: turned saucers face back
    sc.add("Disc").as(TRIM).s.disc({0, 1.2f, 0}, 1.6f, 0.14f, PAINTED, 16, ALONG_Y);
    sc.add("Dome").as(PLAIN).s.oval({0, 1.85f, 0}, {1.0f, 0.6f, 1.0f}, Color::hex(0xbfe8ff), 12, 6);
    for (int s = -1; s <= 1; s += 2)
        beam(sc.add(s < 0 ? "LegL" : "LegR").as(PLAIN).s, {float(s) * 1.0f, 1.1f, 0}, {float(s) * 1.5f, 0.05f, 0}, 0.1f, 0.1f, STEEL);
    for (int s = -1; s <= 1; s += 2)
        sc.add(s < 0 ? "PodL" : "PodR").as(TRIM).s.oval({float(s) * 2.3f, 1.2f, 0.9f}, {0.35f, 0.25f, 0.35f}, PAINTED, 8, 4);
}

int air_type(int id) {
    if (id >= 134) return UFO;
    if (id <= 103) return id - 100;
    static const int FLEET[20] = {PLANE, PLANE, PLANE, PLANE, PLANE, PLANE, PLANE, JET, JET, PLANE,
                                  HELI, HELI, HELI, HELI, HELI, HELI, HELI, HELI, HELI, HELI};
    return FLEET[id - 104];
}

bool aircraft_bar(int id) {
    for (int k : {104, 105, 106, 115, 116, 117}) if (k == id) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------

bool fleet_car(int id) {
    static const std::set<int> fleet = {3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 18, 19, 20, 22, 24, 26, 28, 29, 30, 31};
    return fleet.count(id) > 0;
}

Scene body_scene(int id) {
    Scene sc;
    if (id >= 124 && id < 134) {
        locomotive(sc, id);
        return sc;
    }
    if (id >= 100) {
        switch (air_type(id)) {
            case PLANE: plane(sc, aircraft_bar(id)); break;
            case HELI: heli(sc, aircraft_bar(id)); break;
            case JET: jet(sc); break;
            case HOVER: hover(sc); break;
            default: saucer(sc); break;
        }
        return sc;
    }
    if (id == 10) { minibus(sc); return sc; }
    if (id == 52) { dump_truck(sc); return sc; }
    if (id == 55) { excavator(sc); return sc; }
    if (id == 46) { locomotive(sc, id); return sc; }
    Shape b = shape_of(id);
    bool bar = id <= 2 || id == 35 || id == 65 || id == 72 || id == 75;
    if (bar) b.roof = std::min(b.roof, Beacons::bar_top(id).y - 0.2f);
    if (id == 64) b.roof = std::min(b.roof, 2.0f);
    road_body(sc, b);
    if (rig_kind(id)) tool_pieces(sc, id);
    if (bar) light_bar(sc, Beacons::bar_top(id), Beacons::amber_right(id));
    if (id == 64) sc.add("Beacon").as(PLAIN, -1).s.oval({0, 2.12f, -0.8f}, {0.14f, 0.12f, 0.14f}, AMBER, 8, 4);
    if (id == 0) side_lamps(sc, "SideLeft", "SideRight", {0.8f, 2.05f, 1.85f}, {0.06f, 0.1f, 0.3f}, true);
    if (id == 1) side_lamps(sc, "PanelLeft", "PanelRight", {1.0f, 1.95f, 1.0f}, {0.04f, 0.12f, 1.9f}, false);
    return sc;
}

std::string three(int id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", id);
    return buf;
}

std::string folder_of(int id) {
    if (id >= 100 && !(id >= 124 && id < 134)) return "air";
    return id < 52 ? "cars/fleet" : "cars/trucks";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vehicle_scenes OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    std::error_code ec;
    for (const char* f : {"cars/fleet", "cars/trucks", "air"}) std::filesystem::create_directories(out + "/" + f, ec);
    bool ok = true;
    for (int id = 0; id < 144; ++id) {
        if (fleet_car(id)) continue;
        Scene sc = body_scene(id);
        ok = sc.write(out + "/" + folder_of(id) + "/" + three(id) + ".gltf", three(id)) && ok;
    }
    {
        Scene axle;
        auto& a = axle.add("Axle");
        a.as(PLAIN);
        for (float z : {-1.21f, 1.21f}) a.s.box({0, 0.461f, z}, {1.7f, 0.1f, 0.1f}, DARK);
        a.s.box({0, 0.5f, 0}, {0.3f, 0.14f, 2.6f}, DARK);
        ok = axle.write(out + "/cars/axle.gltf", "axle") && ok;
    }
    {
        Scene tire;
        auto& t = tire.add("Tire");
        t.as(PLAIN).s.disc({0, 0, 0}, 0.461f, 0.3f, RUBBER, 14, ALONG_X);
        t.as(TRIM).s.disc({0.15f, 0, 0}, 0.24f, 0.04f, PAINTED, 10, ALONG_X);
        ok = tire.write(out + "/cars/tire.gltf", "tire") && ok;
    }
    {
        Scene fallback;
        road_body(fallback, Shape{});
        ok = fallback.write(out + "/cars/fallback.gltf", "fallback") && ok;
    }
    return ok ? 0 : 1;
}
