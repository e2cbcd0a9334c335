// The prop library over the generated meshes, the mill rotor's turn and the star mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/gfx/material.h"
#include "town/props.h"
#include "town/rotor.h"
#include "stage/toys.h"

namespace {

// A failed ASSERT leaves only this helper, so the calling test goes on to the next prop, and tag
// tells which one failed. Pass grounded = false for a mesh that is not modelled standing on its
// origin.
void expect_good_mesh(const std::shared_ptr<engine::Mesh>& m, const std::string& tag, bool grounded = true) {
    ASSERT_NE(m, nullptr) << tag;
    // One indexed surface holds the whole prop (the town cuts a tree's first surface into chunks).
    ASSERT_EQ(m->surface_count(), 1) << tag;
    const engine::Surface& s = m->surface(0);
    EXPECT_TRUE(s.valid()) << tag;
    EXPECT_FALSE(s.indices.empty()) << tag;
    EXPECT_GT(s.triangle_count(), 4) << tag;
    EXPECT_EQ(s.colors.size(), s.positions.size()) << tag;
    EXPECT_EQ(s.normals.size(), s.positions.size()) << tag;
    // Props stand on their origin: nothing far below the ground, something above it.
    if (!grounded) return;
    EXPECT_GT(m->aabb().max.y, 0.1f) << tag;
    EXPECT_GT(m->aabb().min.y, -0.25f) << tag;  // boulders sit a little sunk
}

}  // namespace

TEST(Props, EveryKindAndVariantLoads) {
    scenery::Props props(KORVETH_ASSET_DIR);
    std::set<const engine::Mesh*> distinct;
    for (const auto& [kind, count] : scenery::Props::VARIANTS) {
        EXPECT_EQ(count, 4) << kind;
        for (int v = 0; v < count; ++v) {
            const std::string tag = std::string(kind) + std::to_string(v);
            auto node = props.make(kind, v);
            EXPECT_EQ(node->name, tag);
            expect_good_mesh(node->mesh, tag);
            distinct.insert(node->mesh.get());
        }
    }
    // These kinds have one mesh each, filed under the name plus 0 and fetched here without making
    // a node.
    for (std::string_view kind : scenery::Props::SINGLES) {
        const std::string tag = std::string(kind) + "0";
        expect_good_mesh(props.mesh(tag), tag, kind != "rotor");  // the sails turn about their hub
        distinct.insert(props.mesh(tag).get());
    }
    // 18 kinds of 4 variants and 3 singles make 75. Two tags giving the same mesh, or several
    // missing ones that are all null, would shrink the set; the cache must hold just as many
    // entries.
    EXPECT_EQ(distinct.size(), size_t(18 * 4 + 3));
    EXPECT_EQ(props.meshes.size(), size_t(18 * 4 + 3));
}

TEST(Props, TagsWrapTheVariant) {
    struct Case {
        const char* key;
        int variant;
        const char* tag;
    };
    // The variant wraps into the kind's count from below as well: 6 becomes 2, and -1 and -5 both
    // become 3, where the % of C++ alone would leave -1. A kind with a single mesh comes out as 0
    // whatever the variant.
    const Case cases[] = {
        {"tree", 6, "tree2"},    {"balloon", -1, "balloon3"}, {"cloud", -5, "cloud3"}, {"flowers", 0, "flowers0"},
        {"mill", 3, "mill0"},    {"station", -2, "station0"}, {"house", 4, "house0"},  {"gift", 7, "gift3"},
    };
    for (const Case& c : cases) EXPECT_EQ(scenery::Props::tag(c.key, c.variant), c.tag) << c.key << " " << c.variant;
    EXPECT_EQ(scenery::Props::count("house"), 4);
    EXPECT_EQ(scenery::Props::count("mill"), 1);
}

TEST(Props, MeshesAreSharedShadowsAndMillSails) {
    scenery::Props props(KORVETH_ASSET_DIR);
    // Variants 6 and 2 both wrap to tree2, so the two nodes are separate but share one mesh, and
    // the cache ends up with one entry.
    auto a = props.make("tree", 6), b = props.make("tree", 2);
    ASSERT_NE(a->mesh, nullptr);
    EXPECT_EQ(a->mesh, b->mesh);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(props.meshes.size(), 1u);  // only what was asked for is loaded

    for (const char* key : {"cloud", "flowers", "balloon"}) EXPECT_FALSE(props.make(key, 1)->cast_shadow) << key;
    for (const char* key : {"tree", "house", "rocks"}) EXPECT_TRUE(props.make(key, 1)->cast_shadow) << key;

    // A mill comes with its sails as a child node of a type of its own, so that they can turn
    // while the mill stands still. The child draws the cached rotor0 mesh, placed 9.6 up and 4.22
    // out along z.
    auto mill = props.make("mill", 3);
    EXPECT_EQ(mill->name, "mill0");
    ASSERT_EQ(mill->child_count(), 1);
    auto* sails = dynamic_cast<scenery::Rotor*>(mill->child_at(0));
    ASSERT_NE(sails, nullptr);
    EXPECT_EQ(sails->name, "rotor0");
    EXPECT_EQ(sails->mesh, props.mesh("rotor0"));
    EXPECT_EQ(sails->transform.origin, (engine::Vec3{0, 9.6f, 4.22f}));
}

TEST(Props, AMissingMeshGivesAnEmptyNodeAndIsReadOnce) {
    scenery::Props props("/nonexistent-assets");
    auto n = props.make("tree", 1);
    EXPECT_EQ(n->name, "tree1");
    EXPECT_EQ(n->mesh, nullptr);
    // Variant 5 wraps to tree1 again. The failed load has left its entry in the cache, so the
    // second request adds nothing.
    props.make("tree", 5);
    EXPECT_EQ(props.meshes.size(), 1u);
    EXPECT_EQ(props.meshes.count("tree1"), 1u);
}

TEST(Rotor, TurnsAtTheWindmillRateWhateverTheFrameRate) {
    struct Case {
        double dt;
        int frames;
    };
    // Each case adds up to 1 s, from 60 short frames to a single long one, so they must all end at
    // the same 0.58 rad about z.
    for (const Case c : {Case{1.0 / 60, 60}, Case{1.0 / 30, 30}, Case{0.25, 4}, Case{1.0, 1}}) {
        engine::Node root;
        auto* r = root.add<scenery::Rotor>();
        r->transform.origin = {0, 9.6f, 4.22f};
        for (int i = 0; i < c.frames; ++i) root.propagate_frame(c.dt);
        const engine::Basis want = engine::Basis::rotation({0, 0, 1}, 0.58f);
        // A turn about z changes just the x and y parts of the first two axes, so these entries
        // are enough to settle the angle.
        EXPECT_NEAR(r->transform.basis.x.x, want.x.x, 1e-5) << c.dt;
        EXPECT_NEAR(r->transform.basis.x.y, want.x.y, 1e-5) << c.dt;
        EXPECT_NEAR(r->transform.basis.y.x, want.y.x, 1e-5) << c.dt;
        EXPECT_EQ(r->transform.origin, (engine::Vec3{0, 9.6f, 4.22f}));
    }
    // Turning keeps the node's own placement: a mill tilted by its owner stays tilted.
    scenery::Rotor r;
    r.transform.basis = engine::Basis::rotation({0, 1, 0}, 1.0f);
    r.turn(1.0);
    // The turn is multiplied on the right, so it happens about the node's own z axis inside the
    // tilt; the other order would swing the tilted sails about the parent's z.
    const engine::Basis want = engine::Basis::rotation({0, 1, 0}, 1.0f) * engine::Basis::rotation({0, 0, 1}, 0.58f);
    EXPECT_NEAR(r.transform.basis.z.x, want.z.x, 1e-5);
    EXPECT_NEAR(r.transform.basis.x.y, want.x.y, 1e-5);
    // Broken frame times do nothing.
    const engine::Basis held = r.transform.basis;
    for (double dt : {0.0, -0.5, std::nan(""), double(INFINITY)}) r.turn(dt);
    // The comparison is exact: a refused frame time must leave the basis as it was, not turn it by
    // a tiny amount.
    EXPECT_EQ(r.transform.basis, held);
    // A long run stays a rotation (no drift from adding up turns).
    for (int i = 0; i < 100000; ++i) r.turn(1.0 / 60);
    // The run adds about 967 rad, or 154 full turns, in small steps. The checks ask for unit
    // length and a right angle between the axes, not for the final angle.
    EXPECT_NEAR(r.transform.basis.x.length(), 1.0f, 1e-5);
    EXPECT_NEAR(r.transform.basis.x.dot(r.transform.basis.y), 0.0f, 1e-5);
}

TEST(Toys, StarMeshWorkedValues) {
    auto mesh = toys::star();
    ASSERT_EQ(mesh->surface_count(), 1);
    const engine::Surface& s = mesh->surface(0);
    ASSERT_EQ(s.triangle_count(), 60);  // 20 facets, 40 bevel triangles
    const engine::Color facet_odd = engine::Color::hex(0xfff984), facet_even = engine::Color::hex(0xffdc16),
                        bevel = engine::Color::hex(0xff9d08);
    int facets = 0, bevels = 0, odd = 0;
    float top = 0, bottom = 0, rim = 0;
    for (int t = 0; t < 60; ++t) {
        // Each triangle has three vertices of its own, 3t to 3t + 2, and its colour and normal are
        // read from the first of them.
        const engine::Color c = s.colors[size_t(3 * t)];
        const engine::Vec3 n = s.normals[size_t(3 * t)];
        float zsum = 0;
        for (int k = 0; k < 3; ++k) {
            const engine::Vec3 p = s.positions[size_t(3 * t + k)];
            // The sum is positive for a face on the front and negative on the back, so its product
            // with n.z tells whether the normal points outward.
            zsum += p.z;
            top = std::max(top, p.z);
            bottom = std::min(bottom, p.z);
            // Points with z exactly 0 form the outline between the two sides; the farthest of them
            // gives the radius of the tips.
            if (p.z == 0) rim = std::max(rim, std::hypot(p.x, p.y));
        }
        // Each face's normals point out of the side it is on.
        EXPECT_GT(n.z * zsum, 0.0f) << t;
        EXPECT_NEAR(n.length(), 1.0f, 1e-5);
        if (c == bevel) ++bevels;
        else if (c == facet_odd || c == facet_even) ++facets, odd += c == facet_odd;
    }
    EXPECT_EQ(facets, 20);
    EXPECT_EQ(odd, 10);
    EXPECT_EQ(bevels, 40);
    EXPECT_NEAR(top, 0.34f, 1e-6);
    EXPECT_NEAR(bottom, -0.34f, 1e-6);
    EXPECT_NEAR(rim, 1.0f, 1e-6);
    // The inner corners of the outline lie at 0.54.
    bool inner = false;
    for (engine::Vec3 p : s.positions) inner |= p.z == 0 && std::fabs(std::hypot(p.x, p.y) - 0.54f) < 1e-5f;
    EXPECT_TRUE(inner);
    const auto& m = *s.material;
    EXPECT_EQ(m.cull, engine::Cull::Disabled);
    EXPECT_FLOAT_EQ(m.roughness, 0.26f);
    EXPECT_FLOAT_EQ(m.metallic, 0.18f);
    EXPECT_EQ(m.emission, engine::Color::hex(0xff9322));
    EXPECT_FLOAT_EQ(m.emission_energy, 0.32f);
    EXPECT_NE(toys::star(), mesh);  // made on request, not cached
}
