// The buildable cottage: its nodes and shared meshes, rising parts under the marker, the whole
// cottage once built, and the collapse when it is lost.

#include "town/house.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/mesh_node.h"

using art::House;

namespace {

// Each visible flag adds 0 or 1, so this counts only the separate parts. The merged cottage
// showing in their place leaves the count at 0.
int shown_parts(const House& h) {
    int n = 0;
    for (auto* p : h._parts) n += p->visible;
    return n;
}

// Steps the house in fixed frames of 1/60 s, so 0.5 s is 30 frames. The handler is tested before
// every step because on_frame may be empty, in which case time passes without effect.
void run(House& h, double seconds) {
    for (int i = 0; i < int(std::lround(seconds * 60)); ++i)
        if (h.on_frame) h.on_frame(h, 1.0 / 60);
}

}  // namespace

TEST(House, NodesAndSharedMeshes) {
    House a, b, c;
    a.setup(1);
    b.setup(1);
    c.setup(-1);
    struct Case {
        const char* name;
        float range;
        bool visible;
    };
    // Part0 and Part8 are the two ends of the nine parts. Meshes are compared by pointer, so equal
    // geometry built twice would not count as shared.
    for (const Case& k : {Case{"WorkZone", 150, true}, Case{"Cottage", 150, true}, Case{"BuildMarker", 125, false},
                          Case{"Part0", 130, false}, Case{"Part8", 130, false}}) {
        auto* n = static_cast<engine::MeshNode*>(a.child(k.name));
        ASSERT_NE(n, nullptr) << k.name;
        EXPECT_EQ(n->visibility_range_end, k.range) << k.name;
        EXPECT_EQ(n->visible, k.visible) << k.name;
        EXPECT_EQ(n->mesh, static_cast<engine::MeshNode*>(b.child(k.name))->mesh) << k.name << " shared by side";
        EXPECT_NE(n->mesh, static_cast<engine::MeshNode*>(c.child(k.name))->mesh) << k.name << " per side";
    }
    EXPECT_FALSE(a.animating());
    // The whole cottage is the nine parts merged in place; each part's origin is its home point.
    const House::Assets& s = House::assets(1);
    int vertices = 0;
    // The sum holds only while merging keeps every vertex; welding the seams between parts would
    // lower the count of the whole.
    for (const auto& [mesh, home] : s.parts) {
        vertices += mesh->surface(0).vertex_count();
        EXPECT_LT(std::fabs(mesh->aabb().center().x), 1.4f);
    }
    EXPECT_EQ(s.whole->surface(0).vertex_count(), vertices);
    EXPECT_NEAR(s.whole->aabb().max.y, 4.125f, 1e-3f) << "the flue's top";
}

TEST(House, FirstStateShowsAtOnce) {
    House built;
    built.setup();
    // The built flag outranks progress: 0.2 alone would show parts, yet the whole cottage stands
    // here without a single frame having run.
    built.sync_state(true, 0.2f);
    EXPECT_TRUE(built._intact->visible);
    EXPECT_FALSE(built._sign->visible);
    EXPECT_EQ(shown_parts(built), 0);
    EXPECT_FALSE(built.animating());

    House half;
    half.setup();
    // Half of nine parts is 4.5, and a part that has been started counts as shown, so indices 0 to
    // 4 are visible.
    half.sync_state(false, 0.5f);
    EXPECT_FALSE(half._intact->visible);
    EXPECT_TRUE(half._sign->visible);
    EXPECT_NEAR(half._sign->transform.origin.y, 1.58f + 1.74f, 1e-4f);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(half._parts[size_t(i)]->visible, i <= 4) << i;
        if (i <= 4) {
            EXPECT_EQ(half._parts[size_t(i)]->transform.origin, half._homes[size_t(i)]) << i;
        }
    }
    EXPECT_TRUE(half.animating());
    // Later progress rises at 2.1 a second at most.
    half.sync_state(false, 0.95f);
    // The remaining 0.45 takes about 0.21 s at that rate, so one second is ample. At 0.95 the
    // count reaches 8.55, which shows all nine.
    run(half, 1.0);
    EXPECT_EQ(shown_parts(half), 9);
    EXPECT_TRUE(half._sign->visible);
    EXPECT_FALSE(half._intact->visible) << "only the built flag makes it whole";
    half.sync_state(true, 1.0f);
    run(half, 0.1);
    EXPECT_TRUE(half._intact->visible);
    EXPECT_EQ(shown_parts(half), 0);
    EXPECT_FALSE(half._sign->visible);
    EXPECT_FALSE(half.animating());
}

TEST(House, CollapseWhenLost) {
    House h;
    h.setup(-1);
    h.sync_state(true, 1.0f);
    // A built house that drops to zero progress starts the collapse inside this call. The clock
    // reads 0 before any frame has run, while -1 means that no collapse is under way.
    h.sync_state(false, 0.0f);
    EXPECT_EQ(h._collapse, 0.0);
    EXPECT_FALSE(h._intact->visible);
    EXPECT_EQ(shown_parts(h), 9) << "flying apart";
    EXPECT_FALSE(h._sign->visible);
    run(h, 0.5);
    EXPECT_TRUE(h._sign->visible);
    EXPECT_GT(h._collapse, 0.4);
    const engine::Transform mid = h._parts[3]->transform;
    EXPECT_NE(mid.origin, h._homes[3]);
    // The length of a basis axis is the part's scale, so less than 1 means it has shrunk.
    EXPECT_LT(mid.basis.x.length(), 0.9f) << "shrinking";
    for (auto* p : h._parts)
        EXPECT_GE(p->transform.origin.y, 0.0f);
    // Together with the first half second this makes 1.5 s, just past the end of the collapse.
    run(h, 1.0);
    EXPECT_EQ(h._collapse, -1.0) << "over after 1.42 s";
    EXPECT_EQ(shown_parts(h), 0);

    // Lost with progress already at 0.3: no collapse pose, the parts rise from nothing to 0.3.
    House r;
    r.setup();
    r.sync_state(true, 1.0f);
    // This is not the first state, so nothing appears at once. The rise to 0.3 needs about 0.14 s,
    // and 2.7 parts show as three.
    r.sync_state(false, 0.3f);
    EXPECT_EQ(r._collapse, -1.0);
    EXPECT_EQ(shown_parts(r), 0);
    run(r, 1.0);
    EXPECT_NEAR(r._fraction, 0.3f, 1e-5f);
    EXPECT_EQ(shown_parts(r), 3);
}
