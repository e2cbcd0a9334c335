// Storey meshes of the town's buildings: tags per section and fragment, the two storeys of a
// house, the low-detail variant's pruning, and the low-detail tree.

#include "town/block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "town/quality_lod.h"
#include "mesh/shapes.h"
#include "sim/section.h"

using art::Block;
using art::QualityLod;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

bool same(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 1e-4f; }

sim::Site site(const char* kind, bool two_storeys = false, int variant = 0) {
    sim::Site h;
    h.kind = kind;
    h.variant = variant;
    if (two_storeys) h.upper = 0;
    return h;
}

struct Built {
    std::shared_ptr<engine::Mesh> mesh;
    const engine::Surface& s() const { return mesh->surface(0); }
    int count(const std::function<bool(Vec3, Color, Vec2)>& pick) const {
        int n = 0;
        for (size_t i = 0; i < s().positions.size(); ++i) n += pick(s().positions[i], s().colors[i], s().uvs[i]);
        return n;
    }
    std::set<std::pair<int, int>> tags() const {
        std::set<std::pair<int, int>> out;
        for (Vec2 t : s().uvs) out.insert({int(t.x), int(t.y)});
        return out;
    }
};

Built full(const sim::Site& h, bool storey = false) { return {Block().make(h, storey)}; }
Built low(const sim::Site& h, bool storey = false) { return {QualityLod().make(h, storey)}; }

}  // namespace

TEST(Block, EveryVertexTaggedAndNoMaterial) {
    for (const char* kind : {"house", "barn", "mill", "station"})
        for (bool detail : {true, false}) {
            const Built b = detail ? full(site(kind)) : low(site(kind));
            ASSERT_EQ(b.mesh->surface_count(), 1) << kind;
            EXPECT_TRUE(b.s().valid()) << kind;
            EXPECT_EQ(b.s().uvs.size(), b.s().positions.size()) << kind;
            EXPECT_EQ(b.s().material, nullptr) << kind;
            for (int id = 0; id <= 9; ++id) {
                bool found = false;
                for (Vec2 t : b.s().uvs) found |= int(t.x) == id;
                EXPECT_TRUE(found) << kind << " section " << id << (detail ? " full" : " low");
            }
        }
}

TEST(Block, WallHalvesCarryTheirMaskBits) {
    // Every vertex on a wall (or the furniture at it) of a house of half extents (4, 3.7) carries
    // the bit of its half: bits 0-1 the +z wall, 2-3 +x, 4-5 -z, 6-7 -x, the odd bit on the
    // positive side of the axis along the wall.
    for (bool detail : {true, false}) {
        const Built b = detail ? full(site("house")) : low(site("house"));
        int checked = 0, wrong = 0;
        for (size_t i = 0; i < b.s().positions.size(); ++i) {
            const Vec3 p = b.s().positions[i];
            const int id = int(b.s().uvs[i].x);
            if (id >= 8 || p.y < 0.1f || p.y > 3.2f) continue;
            int want = -1;
            if (std::fabs(p.z) > 3.6f && std::fabs(p.x) < 3.6f && std::fabs(p.x) > 0.01f)
                want = (p.z > 0 ? 0 : 4) + (p.x > 0 ? 1 : 0);
            else if (std::fabs(p.x) > 3.9f && std::fabs(p.z) < 3.3f && std::fabs(p.z) > 0.01f)
                want = (p.x > 0 ? 2 : 6) + (p.z > 0 ? 1 : 0);
            if (want < 0) continue;
            ++checked;
            wrong += id != want;
        }
        EXPECT_GT(checked, detail ? 400 : 100);
        EXPECT_EQ(wrong, 0) << (detail ? "full" : "low");
    }
}

TEST(Block, TopsAndStoreys) {
    // The ground storey of a two-storey house has no top; its upper storey has the stair down to
    // the ground floor (tag 9) and the gable roof.
    const Built ground = full(site("house", true));
    EXPECT_EQ(ground.count([](Vec3, Color, Vec2 t) { return t.x == 8; }), 0);
    sim::Site layer = site("house");
    const Built upper = full(layer, true);
    EXPECT_GT(upper.count([](Vec3 p, Color, Vec2 t) { return t.x == 9 && p.y < -3.0f; }), 0) << "stair";
    EXPECT_GT(upper.count([](Vec3 p, Color, Vec2 t) { return t.x == 8 && p.y > 7.0f; }), 0) << "roof";

    // A station's top is one fragment; a house's and a barn's name every piece.
    EXPECT_EQ(full(site("station")).tags().count({8, 0}), 1u);
    for (const char* kind : {"house", "barn"}) {
        const auto tags = full(site(kind)).tags();
        EXPECT_EQ(tags.count({8, 0}), 0u) << kind;
        for (int f : {1, 2, 3, 4, 5, 7, 8, 9, 10}) EXPECT_EQ(tags.count({8, f}), 1u) << kind << " fragment " << f;
    }
    const auto mill = full(site("mill")).tags();
    for (int f : {6, 7, 8, 9, 10}) EXPECT_EQ(mill.count({8, f}), 1u) << "mill fragment " << f;
    EXPECT_EQ(mill.count({8, 0}), 0u);

    // The mill's segments 0 and 1 face +z and belong to the +z quadrant (7); segment 8 to -z (9).
    const Built m = full(site("mill"));
    const float R = 3.65f;
    auto tag_near = [&](Vec3 q) {
        std::set<int> out;
        for (size_t i = 0; i < m.s().positions.size(); ++i)
            if (m.s().uvs[i].x == 8 && (m.s().positions[i] - q).length() < 0.9f) out.insert(int(m.s().uvs[i].y));
        return out;
    };
    EXPECT_EQ(tag_near({0, 5.13f, 0.995f * R + 0.185f}), std::set<int>{7});
    EXPECT_EQ(tag_near({0, 5.13f, -0.995f * R - 0.185f}), std::set<int>{9});
}

TEST(Block, UpperStoreyIsLighterAndHasAWindowOpening) {
    const sim::Site h = site("house", true, 1);
    const Block::Colors c = Block::colors("house", 1);
    const Color lighter{c.wall.r + (1 - c.wall.r) * 0.2f, c.wall.g + (1 - c.wall.g) * 0.2f,
                        c.wall.b + (1 - c.wall.b) * 0.2f, 1};
    const Built ground = full(h);
    const Built upper = full(site("house", false, 1), true);
    EXPECT_EQ(ground.count([&](Vec3, Color k, Vec2) { return same(k, lighter); }), 0);
    EXPECT_GT(upper.count([&](Vec3, Color k, Vec2) { return same(k, lighter); }), 0);
    EXPECT_EQ(upper.count([&](Vec3, Color k, Vec2) { return same(k, c.wall); }), 0);

    // Wall-coloured vertices in the door gap of the +z wall (|x| < 0.95): only above the door on the
    // ground storey, under the 0.87 m sill and over the 2.3 m head on the upper storey.
    auto in_gap = [](Color wall, float lo, float hi) {
        return [=](Vec3 p, Color k, Vec2) {
            return same(k, wall) && std::fabs(p.x) < 0.95f && p.z > 3.4f && p.y > lo && p.y < hi;
        };
    };
    EXPECT_EQ(ground.count(in_gap(c.wall, 0.01f, 2.64f)), 0);
    EXPECT_GT(ground.count(in_gap(c.wall, 2.64f, 2.66f)), 0);
    EXPECT_GT(upper.count(in_gap(lighter, 0.86f, 0.88f)), 0) << "sill";
    EXPECT_GT(upper.count(in_gap(lighter, 2.29f, 2.31f)), 0) << "head";
    EXPECT_EQ(upper.count(in_gap(lighter, 0.9f, 2.28f)), 0) << "open between";
}

TEST(QualityLod, PrunesSmallTrimKeepsWalls) {
    const sim::Site h = site("house");
    const Block::Colors c = Block::colors("house", 0);
    const Built f = full(h), l = low(h);
    EXPECT_LT(l.s().positions.size() * 3, f.s().positions.size());
    struct Case {
        const char* what;
        std::function<bool(Vec3, Color, Vec2)> pick;
        bool in_low;
    };
    const Case cases[] = {
        {"plinth cap (0.11 high) stays",
         [&](Vec3 p, Color k, Vec2) { return same(k, c.trim) && std::fabs(p.y - 0.575f) < 1e-3f; }, true},
        {"inner sill strip (0.06 high) goes", [](Vec3, Color k, Vec2) { return same(k, Block::CYAN); }, false},
        {"door lintel (1.1 wide) goes",
         [&](Vec3 p, Color k, Vec2) {
             return same(k, c.trim) && std::fabs(p.x) < 1.0f && p.z > 3.4f && p.y > 2.69f && p.y < 2.86f;
         },
         false},
        {"wall under the window stays",
         [&](Vec3 p, Color k, Vec2) { return same(k, c.wall) && std::fabs(p.y - 0.832f) < 1e-3f; }, true},
        {"no furniture", [](Vec3, Color k, Vec2) { return same(k, Color::hex(0x469846)); }, false},
    };
    for (const Case& cs : cases) {
        EXPECT_GT(f.count(cs.pick), 0) << cs.what << " (full)";
        EXPECT_EQ(l.count(cs.pick) > 0, cs.in_low) << cs.what;
    }
    // Every kept face faces outward: its normal points away from the building's middle.
    for (size_t i = 0; i < l.s().positions.size(); ++i) {
        const Vec3 p = l.s().positions[i], n = l.s().normals[i];
        if (l.s().uvs[i].x < 8 && std::fabs(p.y - 1.6f) < 1.0f) {
            EXPECT_GT(n.x * p.x + n.z * p.z, 0.0f) << "vertex " << i;
        }
    }
}

TEST(QualityLod, TreesByVariant) {
    for (int v = 0; v < 4; ++v) {
        auto t = QualityLod::tree(v);
        ASSERT_EQ(t->surface_count(), 1);
        EXPECT_EQ(t->material(0), art::Shapes::_paint());
        EXPECT_NEAR(t->aabb().min.y, -0.14f, 1e-3f);
    }
    EXPECT_NEAR(QualityLod::tree(1)->aabb().max.y, 10.1f, 1e-3f);
    EXPECT_NEAR(QualityLod::tree(2)->aabb().max.y, 6.02f, 1e-3f);
    EXPECT_NEAR(QualityLod::tree(6)->aabb().max.y, 6.02f, 1e-3f) << "variant mod 4";
}
