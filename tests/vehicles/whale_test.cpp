#include "vehicles/air/whale.h"

#include <gtest/gtest.h>

#include <cmath>

using air::Whale;
using engine::Aabb;
using engine::Mesh;
using engine::Vec3;

namespace {

Aabb bounds_of(const Mesh& m, const engine::Transform& at = {}, size_t first = 0, size_t count = SIZE_MAX) {
    Aabb b;
    const auto& p = m.surface(0).positions;
    for (size_t i = first; i < p.size() && i - first < count; ++i) b.expand(at.xform(p[i]));
    return b;
}

}  // namespace

TEST(Whale, PartsAndMeasures) {
    Whale w;
    w._ready();
    ASSERT_NE(w.rig, nullptr);
    const char* names[] = {"Whale", "Eyes", "Tail", "Left", "Right", "Fountain"};
    ASSERT_EQ(w.rig->child_count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w.rig->child_at(i)->name, names[i]);
    for (const char* part : {"Whale", "Eyes", "Tail", "Left", "Right", "Fountain"}) {
        const auto& m = Whale::_model(part);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->surface(0).valid()) << part;
    }
    EXPECT_EQ(w.fountain->multimesh->instance_count(), Whale::DROPS);

    // The body tube is its first 27 rings of 57 points: nose at z = 4, 3.52 m across the head,
    // 3.18 m tall.
    const Aabb body = bounds_of(*Whale::_model("Whale"), {}, 0, 27 * 57);
    EXPECT_NEAR(body.max.z, 4.0f, 1e-4f);
    EXPECT_NEAR(body.size().x, 3.52f, 0.01f);
    EXPECT_NEAR(body.size().y, 3.18f, 0.01f);
    // Nose to flukes about 8 m; across the flippers about 5.3 m.
    const Aabb tail = bounds_of(*Whale::_model("Tail"), engine::Transform::at(Whale::REAR));
    EXPECT_NEAR(body.max.z - tail.min.z, 8.0f, 0.05f);
    const Aabb right = bounds_of(*Whale::_model("Right"), engine::Transform::at({1.426f, -0.246f, 1.012f}));
    const Aabb left = bounds_of(*Whale::_model("Left"), engine::Transform::at({-1.426f, -0.246f, 1.012f}));
    EXPECT_NEAR(right.max.x - left.min.x, 5.3f, 0.05f);
    EXPECT_NEAR(right.max.x, -left.min.x, 1e-4f);  // mirrored flippers

    // Every face of the body winds clockwise seen from outside, and its normals point out of
    // the tube.
    const auto& s = Whale::_model("Whale")->surface(0);
    int inward = 0;
    const size_t body_indices = size_t(26 * 56 * 6);
    for (size_t t = 0; t < body_indices; t += 3) {
        const Vec3 a = s.positions[size_t(s.indices[t])], b = s.positions[size_t(s.indices[t + 1])],
                   c = s.positions[size_t(s.indices[t + 2])];
        const Vec3 n = s.normals[size_t(s.indices[t])];
        const Vec3 out = (c - a).cross(b - a);
        if (out.length_sq() > 1e-12f && out.dot(n) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
}

TEST(Whale, AnimationState) {
    Whale idle;
    idle.animate(1.0, true);  // before start-up: nothing
    EXPECT_EQ(idle.rig, nullptr);
    EXPECT_EQ(idle.joy, 0.0f);

    Whale w;
    w._ready();
    // Rises fully in 0.2 s, falls at 1.5 per second.
    for (double t : {0.05, 0.1, 0.15, 0.2}) w.animate(t, true);
    EXPECT_NEAR(w.joy, 1.0f, 1e-5f);
    EXPECT_EQ(w.fountain->multimesh->visible_count(), Whale::DROPS);
    w.animate(0.3, false);
    EXPECT_NEAR(w.joy, 0.85f, 1e-5f);
    // Time going backwards holds joy; a jump of seconds counts as 0.1 s.
    w.animate(0.1, true);
    EXPECT_NEAR(w.joy, 0.85f, 1e-5f);
    w.animate(5.0, false);
    EXPECT_NEAR(w.joy, 0.7f, 1e-5f);
    for (double t = 5.1; t < 6.0; t += 0.1) w.animate(t, false);
    EXPECT_EQ(w.joy, 0.0f);
    EXPECT_EQ(w.fountain->multimesh->visible_count(), 10);

    // The eyes shut once every 4.93 s (at t = 0.86) and are open in between.
    w.animate(0.86 + 4.93 * 2, false);
    EXPECT_NEAR(w.eyes->transform.basis.y.y, 0.063f, 1e-3f);
    w.animate(0.86 + 4.93 * 2 + 0.5, false);
    EXPECT_NEAR(w.eyes->transform.basis.y.y, 1.0f, 1e-6f);

    // Bubbles start at the blowhole, grow, and vanish at the end of their rise.
    for (int i = 0; i < Whale::DROPS; ++i) {
        const auto tr = w.fountain->multimesh->transform(i);
        EXPECT_GE(tr.basis.x.x, 0.001f - 1e-7f);
        EXPECT_LE(tr.basis.x.x, (0.078f + 0.036f * 3) * 1.19f + 1e-5f);
        EXPECT_GE(tr.origin.y, Whale::SPRAY.y - 1.5f);
    }

    // Two whales share meshes and animate only their own nodes.
    Whale other;
    other._ready();
    EXPECT_EQ(dynamic_cast<engine::MeshNode*>(other.rig->child(std::string_view("Whale")))->mesh,
              dynamic_cast<engine::MeshNode*>(w.rig->child(std::string_view("Whale")))->mesh);
    const engine::Transform before = other.tail->transform;
    w.animate(20.0, true);
    EXPECT_EQ(other.tail->transform, before);
}
