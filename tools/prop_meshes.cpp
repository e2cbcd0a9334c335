// Writes the prop meshes of the world's furniture as glTF files, one per tag (<kind><variant>.gltf),
// built with the mesh kit: flat-shaded, vertex-coloured triangles in one indexed surface each.
// Each prop stands on its origin (y = 0 is the ground), faces -z (a mill +z, where its sails turn)
// and is roughly life-sized; the callers place, turn and scale it.
// Usage: prop_meshes <folder>   (writes <folder>/<tag>.gltf for every tag)

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "mesh/shapes.h"
#include "gltf_writer.h"

namespace {

using art::Shapes;
using engine::Basis;
using engine::Color;
using engine::Vec3;

constexpr float PI = 3.14159265358979323846f;

// A prism axis standing up: the kit's discs run along their basis' z.
const Basis UP{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};

Color hex(uint32_t rgb) { return Color::hex(rgb); }

Basis yaw(float a) { return Basis::rotation({0, 1, 0}, a); }

// Pitched about x then turned about y.
Basis tilt(float turn, float lean) { return yaw(turn) * Basis::rotation({1, 0, 0}, lean); }

// Two roof slopes with the ridge along z, and a triangular wall at each end. The slopes reach
// beyond the walls by over but still start at eave height, so the roof passes just above the wall
// corners: for the house, 3.2 + 2.4 * 0.35 / 4.15, about 3.4 m over a 3.2 m wall. All corners run
// counter-clockwise seen from outside; keep that when adding faces.
void gable(Shapes& s, float half_x, float half_z, float eave, float ridge, float over, Color roof, Color end) {
    const float x = half_x + over, z = half_z + over;
    s.face({-x, eave, z}, {0, ridge, z}, {0, ridge, -z}, {-x, eave, -z}, roof);
    s.face({0, ridge, z}, {x, eave, z}, {x, eave, -z}, {0, ridge, -z}, roof);
    s.tri({-half_x, eave, half_z}, {half_x, eave, half_z}, {0, ridge, half_z}, end);
    s.tri({half_x, eave, -half_z}, {-half_x, eave, -half_z}, {0, ridge, -half_z}, end);
}

void house(Shapes& s, int v) {
    const uint32_t walls[4] = {0xf3e2c0, 0xd8e6f0, 0xf6d0c4, 0xe4efd2};
    const uint32_t roofs[4] = {0xb8483a, 0x4a5a78, 0x8a5a3a, 0x3f7a52};
    // A box takes its centre and full size, so this one stands on the ground and ends at 3.2 m.
    // The gable gets the halves of the same footprint, 3.8 and 3.5, and the same 3.2 as its eave.
    s.box({0, 1.6f, 0}, {7.6f, 3.2f, 7.0f}, hex(walls[v]));
    gable(s, 3.8f, 3.5f, 3.2f, 5.6f, 0.35f, hex(roofs[v]), hex(walls[v]));
    // The front wall is at z = -3.5 and the door's face at -3.56, just proud of it, so the two do
    // not share a plane and flicker.
    s.box({0, 1.1f, -3.52f}, {1.2f, 2.2f, 0.08f}, hex(0x6b4a2e));
    for (float x : {-2.2f, 2.2f}) s.box({x, 1.9f, -3.52f}, {1.1f, 1.0f, 0.08f}, hex(0x8fc4e0));
    s.box({2.0f, 5.2f, 1.0f}, {0.6f, 1.4f, 0.6f}, hex(0x8a7f78));
}

void barn(Shapes& s, int v) {
    const uint32_t walls[4] = {0xb8362e, 0xa84a2a, 0x8c3a34, 0xc25a3a};
    s.box({0, 2.0f, 0}, {9.0f, 4.0f, 7.2f}, hex(walls[v]));
    gable(s, 4.5f, 3.6f, 4.0f, 6.6f + 0.2f * float(v), 0.3f, hex(0x5a5a5e), hex(walls[v]));
    s.box({0, 1.6f, -3.62f}, {3.0f, 3.2f, 0.08f}, hex(0xf2eee4));
    s.box({0, 1.6f, -3.68f}, {2.6f, 0.18f, 0.06f}, hex(walls[v]));
}

void chalet(Shapes& s, int v) {
    const uint32_t woods[4] = {0x9a6a40, 0x7a5236, 0xb08050, 0x6e4a30};
    s.box({0, 0.5f, 0}, {6.4f, 1.0f, 5.6f}, hex(0xb8b4aa));
    // The timber starts on top of the 1 m stone base and ends at 3.2 m, the eave given to the
    // gable.
    s.box({0, 2.1f, 0}, {6.0f, 2.2f, 5.2f}, hex(woods[v]));
    gable(s, 3.0f, 2.6f, 3.2f, 5.8f, 0.8f, hex(0x4a3a30), hex(woods[v]));
    s.box({0, 2.4f, -3.1f}, {5.0f, 0.12f, 1.0f}, hex(0x5a4030));
}

void tree(Shapes& s, int v) {
    const uint32_t leaves[4] = {0x4f9a3c, 0x3f8a44, 0x6aa83a, 0x5a9a50};
    const float height[4] = {5.2f, 4.2f, 6.4f, 5.0f};
    const float radius[4] = {0.3f, 0.22f, 0.5f, 0.3f};
    const float h = height[v];
    // The trunk covers the lower half of the height; the crown starts at 0.32 of it, so the two
    // overlap and no gap shows.
    s.disc({0, h * 0.25f, 0}, radius[v], h * 0.5f, hex(0x7a5a3a), 7, UP);
    s.oval({0, h * 0.62f, 0}, {h * 0.36f, h * 0.3f, h * 0.36f}, hex(leaves[v]), 9, 6);
    s.oval({h * 0.14f, h * 0.82f, -h * 0.08f}, {h * 0.24f, h * 0.2f, h * 0.24f}, hex(leaves[v]).lightened(0.12f), 8, 5);
}

void flowers(Shapes& s, int v) {
    const uint32_t petals[4][3] = {{0xf25c78, 0xffe14d, 0xffffff},
                                   {0xb46cf0, 0xffffff, 0xff9ad0},
                                   {0xffd23a, 0xff7a3a, 0xffffff},
                                   {0x6ab0ff, 0xffe14d, 0xf25c78}};
    s.disc({0, 0.02f, 0}, 1.3f, 0.04f, hex(0x5f9c3e), 9, UP);
    for (int i = 0; i < 9; ++i) {
        // 2.4 radians is close to the golden angle, so the flowers spread in an even spiral
        // without lining up. The radius ends at 0.25 + 0.11 * 8 = 1.13, inside the 1.3 m green
        // patch.
        const float a = float(i) * 2.4f + float(v), r = 0.25f + 0.11f * float(i);
        const Vec3 p{std::cos(a) * r, 0.0f, std::sin(a) * r};
        s.box(p + Vec3{0, 0.16f, 0}, {0.04f, 0.32f, 0.04f}, hex(0x3e7a2a));
        s.oval(p + Vec3{0, 0.34f, 0}, {0.11f, 0.07f, 0.11f}, hex(petals[v][i % 3]), 5, 3);
    }
}

void bush(Shapes& s, int v) {
    const uint32_t greens[4] = {0x4c8c3a, 0x5a9a46, 0x3e7a3a, 0x6aa24a};
    const int lumps = 3 + v % 2;
    for (int i = 0; i < lumps; ++i) {
        const float a = float(i) * 2.1f;
        s.oval({std::cos(a) * 0.5f, 0.55f, std::sin(a) * 0.5f}, {0.7f, 0.55f, 0.7f}, hex(greens[v]), 8, 5);
    }
}

void palm(Shapes& s, int v) {
    const float lean = 0.08f * float(v);
    // Order matters: UP first stands the disc up, then the lean tips it.
    const Basis trunk = tilt(0.0f, lean) * UP;
    Vec3 top{};
    for (int i = 0; i < 5; ++i) {
        // Centres 0.9 m apart with 0.9 m segments join end to end. Leaning the positions about the
        // origin as well keeps the segments in line and the foot in place.
        const Vec3 p = Basis::rotation({1, 0, 0}, lean) * Vec3{0, 0.9f * float(i) + 0.45f, 0};
        s.disc(p, 0.22f - 0.02f * float(i), 0.9f, hex(i % 2 ? 0x9a7a4a : 0x8a6a3e), 7, trunk);
        top = p + Basis::rotation({1, 0, 0}, lean) * Vec3{0, 0.45f, 0};
    }
    // The same turn moves each leaf outwards and points its long side that way; the lean of 0.35
    // lets the outer end droop.
    for (int i = 0; i < 6; ++i)
        s.box(top + yaw(float(i) * PI / 3) * Vec3{0, -0.2f, 1.1f}, {0.5f, 0.05f, 2.4f}, hex(0x3f9a3a),
              tilt(float(i) * PI / 3, 0.35f));
}

void sailboat(Shapes& s, int v) {
    const uint32_t hulls[4] = {0xffffff, 0x2a4a8a, 0xc23a3a, 0xf2c23a};
    s.box({0, 0.35f, 0}, {1.6f, 0.7f, 5.0f}, hex(hulls[v]));
    s.tri({-0.8f, 0.7f, -2.5f}, {0.8f, 0.7f, -2.5f}, {0, 0.7f, -3.4f}, hex(hulls[v]));
    s.disc({0, 3.2f, -0.4f}, 0.07f, 5.0f, hex(0x8a7a6a), 6, UP);
    s.tri({0.05f, 1.2f, -0.3f}, {0.05f, 5.6f, -0.35f}, {0.05f, 1.2f, 1.9f}, hex(0xfafaf0));
    // The sail's other side: the same corners in reverse order, 0.1 m away, so there is a face
    // towards both sides.
    s.tri({-0.05f, 1.2f, 1.9f}, {-0.05f, 5.6f, -0.35f}, {-0.05f, 1.2f, -0.3f}, hex(0xfafaf0));
}

void crab(Shapes& s, int v) {
    const uint32_t shells[4] = {0xe0482e, 0xf07a3a, 0xc23a4a, 0xe85a5a};
    s.oval({0, 0.25f, 0}, {0.45f, 0.18f, 0.35f}, hex(shells[v]), 9, 5);
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < 3; ++i)
            s.box({side * 0.5f, 0.12f, -0.18f + 0.18f * float(i)}, {0.4f, 0.06f, 0.06f}, hex(shells[v]).darkened(0.2f));
        s.oval({side * 0.35f, 0.3f, -0.45f}, {0.14f, 0.1f, 0.12f}, hex(shells[v]), 6, 4);
        s.oval({side * 0.12f, 0.45f, -0.25f}, {0.05f, 0.05f, 0.05f}, hex(0x1a1a1a), 5, 3);
    }
}

void umbrella(Shapes& s, int v) {
    const uint32_t cloth[4] = {0xf2584a, 0x3aa0e0, 0xffd23a, 0x5ac87a};
    s.disc({0, 1.1f, 0}, 0.04f, 2.2f, hex(0xe8e4dc), 6, UP);
    // The last argument is the radius at the far end of the disc's axis; 0 closes it to a point,
    // which makes the canopy a cone.
    s.disc({0, 2.2f, 0}, 1.4f, 0.5f, hex(cloth[v]), 8, UP, 0.0f);
}

void fern(Shapes& s, int v) {
    const int fronds = 6 + v;
    for (int i = 0; i < fronds; ++i) {
        const float a = float(i) * 2.0f * PI / float(fronds);
        // The negative lean raises the outer ends, the reverse of the palm's drooping leaves.
        s.box(yaw(a) * Vec3{0, 0.35f, 0.45f}, {0.22f, 0.03f, 1.0f}, hex(0x4a9a3e).lightened(0.05f * float(i % 3)),
              tilt(a, -0.55f));
    }
}

void rocks(Shapes& s, int v) {
    const uint32_t greys[4] = {0x8a8a86, 0x7a7670, 0x9a968e, 0x6e6c6a};
    s.oval({0, 0.35f, 0}, {0.8f, 0.5f, 0.6f}, hex(greys[v]), 6, 4);
    s.oval({0.7f, 0.2f, 0.3f}, {0.4f, 0.3f, 0.35f}, hex(greys[(v + 1) % 4]), 5, 3);
    if (v % 2) s.oval({-0.6f, 0.18f, -0.4f}, {0.35f, 0.25f, 0.3f}, hex(greys[(v + 2) % 4]), 5, 3);
}

void pine(Shapes& s, int v) {
    const float h = 5.0f + 0.8f * float(v);
    s.disc({0, 0.6f, 0}, 0.22f, 1.2f, hex(0x6a4a30), 6, UP);
    for (int i = 0; i < 3; ++i) {
        // Variant 0 has cones starting at 1.0, 2.2 and 3.4 m with radii 1.6, 1.2 and 0.8; each is
        // 1.4 m high. Taller variants space them further apart.
        const float base = 1.0f + float(i) * h * 0.24f, r = 1.6f - 0.4f * float(i);
        s.disc({0, base + 0.7f, 0}, r, 1.4f, hex(0x2f6a3e).lightened(0.06f * float(i)), 8, UP, 0.0f);
    }
}

void snowman(Shapes& s, int v) {
    s.oval({0, 0.55f, 0}, {0.6f, 0.55f, 0.6f}, hex(0xf8fbff), 9, 6);
    s.oval({0, 1.35f, 0}, {0.42f, 0.4f, 0.42f}, hex(0xf8fbff), 9, 6);
    s.oval({0, 1.95f, 0}, {0.3f, 0.28f, 0.3f}, hex(0xf8fbff), 8, 5);
    // yaw(PI) turns the disc's axis to -z, so the nose points forwards. Its blunt end at z = -0.27
    // is hidden within the head.
    s.disc({0, 1.95f, -0.38f}, 0.05f, 0.22f, hex(0xff8a2a), 6, yaw(PI), 0.0f);
    const uint32_t hats[4] = {0x1a1a1a, 0xc23a3a, 0x2a4a8a, 0x3a7a3a};
    s.disc({0, 2.3f, 0}, 0.2f, 0.3f, hex(hats[v]), 8, UP);
}

void candy(Shapes& s, int v) {
    const uint32_t swirl[4] = {0xff5a8a, 0x5ac8ff, 0xffd23a, 0x8aff7a};
    s.disc({0, 0.7f, 0}, 0.05f, 1.4f, hex(0xfafafa), 6, UP);
    // No basis is passed, so both discs keep their axis along z and show their flat side to the
    // front. The white one is 0.04 m thicker and stands out on both sides.
    s.disc({0, 1.6f, 0}, 0.5f, 0.16f, hex(swirl[v]), 12);
    s.disc({0, 1.6f, 0}, 0.3f, 0.2f, hex(0xffffff), 10);
}

void gift(Shapes& s, int v) {
    const uint32_t paper[4] = {0xe04a4a, 0x3a7ae0, 0x4ac87a, 0xb45ae0};
    const float k = 0.5f + 0.12f * float(v);
    s.box({0, k / 2, 0}, {k, k, k}, hex(paper[v]));
    // The ribbons are 0.02 m larger than the box, so they lie 0.01 m outside its faces instead of
    // in them.
    s.box({0, k / 2, 0}, {k + 0.02f, k + 0.02f, 0.1f}, hex(0xffd23a));
    s.box({0, k / 2, 0}, {0.1f, k + 0.02f, k + 0.02f}, hex(0xffd23a));
}

void balloon(Shapes& s, int v) {
    const uint32_t bands[4][2] = {{0xf2584a, 0xffd23a}, {0x3aa0e0, 0xffffff}, {0x5ac87a, 0xff8a3a}, {0xb45ae0, 0xffd23a}};
    s.box({0, 0.4f, 0}, {1.1f, 0.8f, 1.1f}, hex(0x8a6a3e));
    for (float x : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) s.box({x, 1.5f, z}, {0.04f, 1.4f, 0.04f}, hex(0x6a5a4a));
    s.oval({0, 4.6f, 0}, {2.6f, 3.0f, 2.6f}, hex(bands[v][0]), 12, 8);
    // The band's radius of 2.66 is just over the envelope's 2.6, so it stays visible all round.
    s.disc({0, 4.6f, 0}, 2.66f, 1.2f, hex(bands[v][1]), 12, UP);
}

void cloud(Shapes& s, int v) {
    const int puffs = 4 + v;
    for (int i = 0; i < puffs; ++i) {
        // Centres the row on x = 0: four puffs sit at -1.95, -0.65, 0.65 and 1.95.
        const float x = (float(i) - float(puffs - 1) / 2) * 1.3f;
        const float r = 1.2f + 0.5f * std::sin(float(i) * 1.7f + float(v));
        // r is both centre height and vertical radius, which puts each puff's lowest point at y =
        // 0.
        s.oval({x, r, 0.3f * std::cos(float(i) * 2.3f)}, {r * 1.2f, r, r}, hex(0xffffff), 8, 5);
    }
}

void mill(Shapes& s, int) {
    s.disc({0, 4.6f, 0}, 3.0f, 9.2f, hex(0xece4d4), 8, UP, 2.2f);
    s.disc({0, 10.0f, 0}, 2.4f, 1.6f, hex(0x7a4a34), 8, UP, 0.6f);
    s.box({0, 1.2f, 2.7f}, {1.2f, 2.4f, 0.4f}, hex(0x6b4a2e));  // the door under the sails (+z)
}

void rotor(Shapes& s, int) {
    // The hub lies on the z axis through the origin, not on the ground, so a turn about z spins
    // the rotor in place.
    s.disc({0, 0, 0.1f}, 0.35f, 0.4f, hex(0x5a3a2a), 8);
    for (int i = 0; i < 4; ++i) {
        const Basis turn = Basis::rotation({0, 0, 1}, PI / 4 + float(i) * PI / 2);
        // The arm is centred at half its length and so begins at the hub's axis; position and
        // basis must use the same turn.
        s.box(turn * Vec3{0, 2.64f, 0}, {0.22f, 5.28f, 0.3f}, hex(0x6a4a34), turn);
        s.box(turn * Vec3{-0.58f, 3.31f, 0}, {1.42f, 3.58f, 0.06f}, hex(0xf4efe2), turn);
    }
}

void station(Shapes& s, int) {
    s.box({0, 1.7f, 1.2f}, {12.0f, 3.4f, 5.0f}, hex(0xf2f2ee));
    s.box({0, 3.55f, 1.2f}, {12.4f, 0.3f, 5.4f}, hex(0xd23a3a));
    s.box({0, 4.6f, -3.0f}, {10.0f, 0.4f, 5.0f}, hex(0xd23a3a));
    for (float x : {-3.5f, 3.5f}) s.box({x, 2.2f, -3.0f}, {0.3f, 4.4f, 0.3f}, hex(0xc8c8c8));
    for (float x : {-1.5f, 1.5f}) s.box({x, 0.8f, -3.0f}, {0.6f, 1.6f, 0.5f}, hex(0x3a6ad2));
}

// The glTF of one mesh: a single node and primitive in one embedded buffer.
std::string gltf(const Shapes& s, const std::string& name) {
    return tools::gltf_text(name, {tools::mesh_node(name, s)}, "prop_meshes");
}

// build gets each v from 0 to variants - 1 and most builders use it as a table index, so variants
// must not exceed the entries in those tables.
struct Kind {
    const char* name;
    int variants;
    void (*build)(Shapes&, int);
};

// main walks this table in order, so a new row is enough to get its files and its entries in
// index.json.
const Kind KINDS[] = {
    {"house", 4, house},     {"barn", 4, barn},       {"chalet", 4, chalet},   {"tree", 4, tree},
    {"flowers", 4, flowers}, {"bush", 4, bush},       {"palm", 4, palm},       {"sailboat", 4, sailboat},
    {"crab", 4, crab},       {"umbrella", 4, umbrella}, {"fern", 4, fern},     {"rocks", 4, rocks},
    {"pine", 4, pine},       {"snowman", 4, snowman}, {"candy", 4, candy},     {"gift", 4, gift},
    {"balloon", 4, balloon}, {"cloud", 4, cloud},     {"mill", 1, mill},       {"rotor", 1, rotor},
    {"station", 1, station},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prop_meshes <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The list of files, for a page that fetches them before the program starts.
    std::string index = "[";
    for (const Kind& k : KINDS)
        for (int v = 0; v < k.variants; ++v) {
            Shapes s;
            k.build(s, v);
            const std::string tag = std::string(k.name) + std::to_string(v);
            // Text longer than the opening bracket means an entry came before, so commas go
            // between entries only.
            index += std::string(index.size() > 1 ? "," : "") + "\"" + tag + ".gltf\"";
            std::ofstream out(dir + "/" + tag + ".gltf", std::ios::binary);
            out << gltf(s, tag);
            // Catches a file that failed to open as well as a failed write. Returning here leaves
            // index.json unwritten, so a new list appears only after every mesh has been written.
            if (!out) {
                std::fprintf(stderr, "prop_meshes: cannot write %s/%s.gltf\n", dir.c_str(), tag.c_str());
                return 1;
            }
        }
    std::ofstream list(dir + "/index.json", std::ios::binary);
    list << index << "]\n";
    return list ? 0 : 1;
}
