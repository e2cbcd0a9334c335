/*
 * Builds the meshes for broken, felled and targeted sites. The heaps, the ring and the badge are
 * put together from Shapes primitives in a local builder and returned finished, while split sorts
 * the triangles of a given mesh into bins and gives each filled bin its own mesh and pivot. No
 * state outlives a call; the one random source is seeded afresh for each building heap, so its
 * result depends on the order of the draws.
 */
#include "town/worksite.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

namespace art {

using engine::Basis;

namespace {

constexpr float PI = 3.14159265358979f;

const Basis FLAT = Basis::rotation({1, 0, 0}, -PI / 2);  // a disc lying flat, depth upward

Basis about_x(float a) { return Basis::rotation({1, 0, 0}, a); }
Basis about_y(float a) { return Basis::rotation({0, 1, 0}, a); }
Basis about_z(float a) { return Basis::rotation({0, 0, 1}, a); }

// Uniform draws in [a, b] from a fixed-algorithm generator, so a heap is the same on every build.
class Draws {
public:
    // The standard fixes the output of mt19937 for a given seed, and each call below takes exactly
    // one number from it.
    explicit Draws(uint32_t seed) : _bits(seed) {}
    float operator()(float a, float b) { return a + (b - a) * float(double(_bits()) / 4294967296.0); }

private:
    std::mt19937 _bits;
};

// No random draws here: five pairs of box and oval are spread by turning each 2.4 radians further
// than the last.
void tree_heap(Shapes& s) {
    s.disc({0, 0.25f, 0}, 0.48f, 0.56f, Worksite::BEAM, 9, FLAT, 0.33f);
    s.disc({0, 0.54f, 0}, 0.29f, 0.015f, Worksite::SAND, 9, FLAT);
    for (int i = 0; i < 5; ++i) {
        const Basis turn = about_y(float(i) * 2.4f);
        s.box(turn * Vec3{0.8f, 0.13f, -0.34f}, {0.89f, 0.2f, 0.25f}, Worksite::BEAM, turn);
        s.oval(turn * Vec3{1.3f, 0.14f, 0.4f}, {0.52f, 0.27f, 0.46f}, Color::hex(0x5c963c), 5, 3);
    }
}

void building_heap(Shapes& s, std::string_view kind, float S, Color tint) {
    // The seed comes from the length of the word, so "mill" and "barn" both start at 4199. As they
    // also share S, their heaps differ just in tint and in the mill's extra pieces. Adding,
    // dropping or moving a draw changes the pieces drawn after it.
    Draws draw(4195u + uint32_t(kind.size()));
    s.disc({0, 0.025f, 0}, 3.84f, 0.045f, Color::hex(0x695443), 15, FLAT);
    s.box({0, 0.058f, 0}, {1.79f * S, 0.095f, 6.24f}, Color::hex(0x807875));

    for (int i = 0; i < 4; ++i) {
        const Basis turn = about_y(float(i) * PI / 2);
        const bool even = i % 2 == 0;
        // Even sides run along x and odd ones along z, so the wall length w and the distance z
        // from the middle swap between S and a fixed depth.
        const float w = even ? S : 3.24f, z = even ? 2.93f : 0.83f * S;
        for (int j = 0; j < 4; ++j) {
            const float h = draw(0.17f, 0.64f) + (j == 0 ? 0.47f : 0.0f);
            s.box(turn * Vec3{(float(j) - 1.5f) * 0.44f * w, h / 2, z}, {0.41f * w, h, 0.51f},
                  even ? Worksite::BRICK : Worksite::SAND, turn);
        }
        s.box(turn * Vec3{-0.62f * w, 0.72f, z}, {0.23f, 1.44f, 0.29f}, Worksite::BEAM, turn * about_x(0.24f));
    }

    const std::array<Color, 5> colours{Worksite::BEAM, tint, Worksite::STONE, Worksite::BRICK, Worksite::SAND};
    for (int j = 0; j < 42; ++j) {
        const float x = draw(-S, S), z = draw(-3.45f, 3.45f);
        Vec3 p{x, 0.28f, z};
        // Pieces near the middle pile higher: at x = z = 0 the factor is 0.93, and from 4 units
        // out it is 0. The draw is taken even then, which keeps the sequence in step.
        p.y += draw(0, 0.62f) * std::max(0.0f, 1.0f - p.length() / 4.0f);
        const float ax = draw(-0.38f, 0.38f), ay = draw(0, 2 * PI), az = draw(-0.42f, 0.42f);
        // Braces make the three draws run from left to right; as arguments in parentheses their
        // order would be unspecified and the heap could differ between compilers. A long beam
        // replaces the size after the draws are spent.
        Vec3 size{draw(0.32f, 1.37f), draw(0.24f, 0.59f), draw(0.3f, 0.72f)};
        if (j % 8 == 0) size = {2.92f, 0.19f, 0.34f};  // a long beam
        s.box(p, size, colours[size_t(j % 5)], about_y(ay) * about_x(ax) * about_z(az));
    }

    if (kind == "mill") {
        s.disc({0.2f, 0.87f, 0.6f}, 0.55f, 0.58f, Worksite::BRICK, 12, FLAT);
        for (float side : {-1.0f, 1.0f}) {
            const Basis turn = about_y(side * 0.35f);
            s.box({1.9f * side, 0.86f, 0.6f}, {3.86f, 0.21f, 0.16f}, Worksite::BEAM, turn);
            for (int j = 0; j < 4; ++j)
                s.box({side * (1.19f + 0.54f * float(j)), 0.89f, 0.6f}, {0.4f, 0.13f, 1.21f}, Worksite::SAND, turn);
        }
    }
}

}  // namespace

std::vector<Chunk> Worksite::split(const engine::Mesh& mesh, bool) {
    std::vector<Chunk> chunks;
    if (mesh.surface_count() == 0) return chunks;
    const engine::Surface& source = mesh.surface(0);
    const auto& p = source.positions;
    const float top = mesh.aabb().max.y;

    std::array<std::vector<int32_t>, 6> bins;
    std::array<Vec3, 6> sums{};
    // Rounds down to whole triangles: 20 indices give 18, and the last two are ignored.
    const size_t count = source.indices.size() / 3 * 3;
    for (size_t t = 0; t < count; t += 3) {
        const int32_t a = source.indices[t], b = source.indices[t + 1], c = source.indices[t + 2];
        const auto bad = [&](int32_t i) { return i < 0 || size_t(i) >= p.size(); };
        if (bad(a) || bad(b) || bad(c)) continue;
        // A triangle goes whole to the bin of its centre, so none is cut and the chunk edges
        // follow the mesh.
        const Vec3 centre = (p[size_t(a)] + p[size_t(b)] + p[size_t(c)]) / 3.0f;
        const bool upper = centre.y > 0.59f * top;
        const float phi = std::atan2(centre.z, centre.x);
        const int nearest = int(std::round(phi * 3.0f / (2 * PI)));  // halves away from zero
        // The remainder of a negative number is negative in C++, hence the added 3: an angle of -2
        // radians rounds to -1 and lands in sector 2.
        const int sector = ((nearest % 3) + 3) % 3;
        const size_t bin = size_t(sector + (upper ? 3 : 0));
        bins[bin].insert(bins[bin].end(), {a, b, c});
        sums[bin] = sums[bin] + centre;
    }

    for (size_t bin = 0; bin < bins.size(); ++bin) {
        if (bins[bin].empty()) continue;
        engine::Surface s;
        // The chunk keeps the full vertex arrays, so the indices stay valid without renumbering.
        s.positions = source.positions;
        s.normals = source.normals;
        s.colors = source.colors;
        s.uvs = source.uvs;
        s.uvs2 = source.uvs2;
        s.indices = bins[bin];
        s.material = source.material;
        auto chunk = std::make_shared<engine::Mesh>();
        chunk->add_surface(std::move(s));
        // A bin holds three indices per triangle, so this is the mean of the triangle centres: 12
        // indices divide the sum by 4.
        chunks.push_back({chunk, sums[bin] * 3.0f / float(bins[bin].size())});
    }
    return chunks;
}

std::shared_ptr<engine::Mesh> Worksite::ruins(std::string_view kind) {
    Shapes s;
    if (kind == "tree")
        tree_heap(s);
    else if (kind == "house")
        building_heap(s, kind, 3.92f, Color::hex(0x48769b));
    else if (kind == "mill")
        building_heap(s, kind, 4.4f, Color::hex(0xe14939));
    else if (kind == "barn")
        building_heap(s, kind, 4.4f, Color::hex(0xa83727));
    else if (kind == "station")
        building_heap(s, kind, 6.7f, Color::hex(0x1590af));
    else
        return nullptr;
    return s.finish();
}

std::shared_ptr<engine::Mesh> Worksite::ring(bool repair) {
    Shapes s;
    const Color colour = repair ? MINT : AMBER;
    auto quad = [&](Vec3 da, Vec3 db, float r0, float r1, float h, Color c) {
        const Vec3 up{0, h, 0};
        s.face(da * r0 + up, da * r1 + up, db * r1 + up, db * r0 + up, c);
    };
    for (int i = 0; i < 48; ++i) {
        // Each step is 7.5 degrees and every fourth is left out, which gives 12 dashes of 22.5
        // degrees.
        if (i % 4 == 3) continue;
        const float a = float(i) * 2 * PI / 48, b = float(i + 1) * 2 * PI / 48;
        const Vec3 da{std::sin(a), 0, std::cos(a)}, db{std::sin(b), 0, std::cos(b)};
        quad(da, db, 0.926f, 1.016f, 0.0f, NAVY);
        // The coloured band is raised by 0.005 so that it does not share a plane with the wider
        // navy one and flicker.
        quad(da, db, 0.952f, 0.998f, 0.005f, colour);
    }
    return s.finish();
}

std::shared_ptr<engine::Mesh> Worksite::marker(bool repair) {
    Shapes s;
    const Color white = Color::hex(0xffffff);
    s.box({0, -0.59f, 0}, {0.57f, 0.57f, 0.15f}, NAVY, about_z(PI / 4));
    s.disc({}, 0.81f, 0.2f, NAVY, 8);
    // Each smaller disc is deeper than the one around it, so its face stands clear in front.
    s.disc({}, 0.724f, 0.22f, repair ? MINT : AMBER, 8);
    s.disc({}, 0.568f, 0.24f, NAVY, 8);
    if (repair) {
        s.box({0, 0, 0.13f}, {0.79f, 0.21f, 0.04f}, white);
        s.box({0, 0, 0.14f}, {0.21f, 0.79f, 0.04f}, white);
    } else {
        // Position and box take the same turn, so both bars tilt as one sign.
        const Basis turn = about_z(-0.65f);
        s.box(turn * Vec3{0, -0.047f, 0.13f}, {0.14f, 0.84f, 0.04f}, white, turn);
        s.box(turn * Vec3{0, 0.228f, 0.135f}, {0.71f, 0.24f, 0.052f}, white, turn);
    }
    return s.finish();
}

}  // namespace art
