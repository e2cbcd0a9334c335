// The garage's cabin view and showroom floor: the cabin's camera distance, the floor's pattern
// scale, the drag offset, what the cabin view hides and shows again, and a picture of a car on
// the floor beside its cabin view (`garage_floor.png` in the test output folder).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "vehicles/auto_pod.h"
#include "vehicles/interior.h"
#include "vehicles/kit.h"
#include "vehicles/motor.h"
#include "vehicles/paddock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/render_target.h"
#include "engine/gl_test_context.h"
#include "sim/fleet.h"
#include "sim/seats.h"

using namespace engine;

namespace {

float scale_of(const art::Paddock& p) {
    const ParamValue* v = p.floor_material->param("scale_factor");
    return v ? std::get<float>(*v) : -1.0f;
}

TEST(Interior, CabinDistanceGrowsWithTheSeats) {
    for (int kind : sim::fleet::IDS) {
        const art::Interior::Model& m = art::Interior::model(kind);
        ASSERT_TRUE(m.mesh) << kind;
        EXPECT_GE(m.distance, sim::seats::capacity(kind) >= 3 ? 5.4f : 3.92f) << kind;
        // The focus sits over the cabin floor, between the seats.
        EXPECT_GT(m.focus.y, 0.2f) << kind;
        // The second look-up is the cached model.
        EXPECT_EQ(&art::Interior::model(kind), &m) << kind;
    }
    // Kinds outside the fleet still get a cabin.
    EXPECT_TRUE(art::Interior::model(52).mesh);
}

TEST(Paddock, FloorScaleFollowsTheCarLength) {
    art::Paddock p;
    EXPECT_FALSE(p.visible);
    const Transform at{};
    // The coupe (kind 3, 3.84 m) and a kind outside the fleet.
    p.update_pose(at, 3, 0.016);
    EXPECT_NEAR(scale_of(p), 2.78f / 2.5f, 1e-4);
    EXPECT_TRUE(p.visible);
    p.update_pose(at, 52, 0.016);
    EXPECT_NEAR(scale_of(p), 2.78f / 3.2f, 1e-4);
    float lo = 10, hi = 0;
    for (int kind : sim::fleet::IDS) {
        lo = std::min(lo, art::Paddock::scale_for(kind));
        hi = std::max(hi, art::Paddock::scale_for(kind));
    }
    EXPECT_GE(lo, 2.78f / 3.4f - 1e-4f);
    EXPECT_LE(hi, 2.78f / 2.36f + 1e-4f);
    // Leaving the garage forgets the kind, the offset and the pause; a hidden floor stays as it is.
    p.drag(1.0);
    p.rest();
    EXPECT_FALSE(p.visible);
    EXPECT_EQ(p.kind, -1);
    EXPECT_EQ(p.rotation_offset, 0.0);
    EXPECT_EQ(p.pause, 0.0);
    p.drag(1.0);
    p.rest();
    EXPECT_EQ(p.rotation_offset, -1.0);
}

TEST(Paddock, DragWrapsAndHoldsTheOrbit) {
    art::Paddock p;
    p.drag(2.0);
    EXPECT_NEAR(p.rotation_offset, -2.0, 1e-9);
    p.drag(2.0);
    EXPECT_NEAR(p.rotation_offset, 2.0 * M_PI - 4.0, 1e-9);
    EXPECT_EQ(p.pause, 3.2);
    p.update_pose({}, 3, 1.0);
    EXPECT_NEAR(p.pause, 2.2, 1e-9);
    p.update_pose({}, 3, 5.0);
    EXPECT_EQ(p.pause, 0.0);
    p.drag(std::nan(""));
    EXPECT_TRUE(std::isfinite(p.rotation_offset));
}

TEST(Interior, HidesTheCarAndShowsExactlyWhatWasShown) {
    Node stage;
    auto* car = stage.add<Node>("Car");
    auto* body = car->add<Node>("Body");
    auto* lost = car->add<Node>("Wheel");
    lost->visible = false;  // a lost wheel stays hidden
    auto* kit = car->add<art::Kit>();
    art::Interior view;
    view.inspect(car, 4);
    Node* cabin = kit->child("Interior");
    ASSERT_NE(cabin, nullptr);
    EXPECT_TRUE(cabin->visible);
    EXPECT_FALSE(body->visible);
    EXPECT_EQ(view._kit, kit);
    EXPECT_EQ(view.distance, art::Interior::model(4).distance);
    view.rest();
    EXPECT_TRUE(body->visible);
    EXPECT_FALSE(lost->visible);
    EXPECT_FALSE(cabin->visible);
    EXPECT_EQ(view._kit, nullptr);
    // The same car again: the kit's own cabin node is found again, not a second one.
    view.inspect(car, 4);
    view.inspect(car, 4);
    EXPECT_EQ(kit->child_count(), 1);
    EXPECT_TRUE(cabin->visible);
    // The car replaced while inspected: the freed nodes are never touched, the new car is taken.
    stage.remove_child(car).reset();
    auto* next = stage.add<Node>("Car");
    auto* next_body = next->add<Node>("Body");
    auto* next_kit = next->add<art::Kit>();
    view.inspect(next, 4);
    EXPECT_EQ(view._kit, next_kit);
    EXPECT_FALSE(next_body->visible);
    stage.remove_child(next).reset();
    view.rest();
    EXPECT_EQ(view._kit, nullptr);
    EXPECT_TRUE(view._hidden.empty());
    // A vehicle without a kit carries no crew to look at.
    auto* bare = stage.add<Node>("Car");
    view.inspect(bare, 4);
    EXPECT_EQ(view._kit, nullptr);
    EXPECT_EQ(bare->child("Interior"), nullptr);
}

// The cabin hangs under the kit, so it keeps to the riders when the kit leans on a lost wheel,
// and the rim covers, which the kit shows again in its own step, stay hidden every frame.
TEST(Interior, CabinMovesWithTheKitAndItsRimCoversStayHidden) {
    Node stage;
    auto* car = stage.add<Node>("Car");
    auto* kit = car->add<art::Kit>();
    kit->setup(52, {0, 2, 0, 0}, 1);
    ASSERT_EQ(kit->_caps.size(), 4u);
    kit->transform = {Basis::rotation({0, 0, 1}, 0.12f), {0.05f, -0.2f, 0.0f}};
    art::Interior view;
    view.inspect(car, 52);
    ASSERT_EQ(car->child("Interior"), nullptr);
    Node* cabin = kit->child("Interior");
    ASSERT_NE(cabin, nullptr);
    const Transform seat = kit->_riders[0]->global_transform(), floor = cabin->global_transform();
    const Transform rel = floor.inverse() * seat;
    const Transform rest = kit->_riders[0]->transform;
    EXPECT_NEAR((rel.origin - rest.origin).length(), 0.0f, 1e-5f) << "the driver sits where the cabin puts its seat";
    for (int frame = 0; frame < 2; ++frame) {
        kit->tick(0.016f, 0);
        for (const MeshNode* cap : kit->_caps) EXPECT_TRUE(cap->visible);
        view.inspect(car, 52);
        for (const MeshNode* cap : kit->_caps) EXPECT_FALSE(cap->visible) << "frame " << frame;
    }
    view.rest();
}

TEST(Interior, KeepsTheRidersInTheirSeatsAndHidesTheRestOfTheKit) {
    Node stage;
    auto* car = stage.add<Node>("Car");
    auto* body = car->add<Node>("Body");
    auto* kit = car->add<art::Kit>();
    kit->setup(12, {0, 0, 0, 0}, 2, {0, 0, 3, 0});
    ASSERT_EQ(kit->_riders.size(), 3u);
    ASSERT_NE(kit->_pod, nullptr);
    art::Interior view;
    view.inspect(car, 12);
    EXPECT_FALSE(body->visible);
    EXPECT_TRUE(kit->visible);
    for (const art::Rider* r : kit->_riders) EXPECT_TRUE(r->is_visible_in_tree());
    EXPECT_FALSE(kit->_pod->is_visible_in_tree());
    view.rest();
    EXPECT_TRUE(body->visible);
    EXPECT_TRUE(kit->_pod->visible);
    for (const art::Rider* r : kit->_riders) EXPECT_TRUE(r->visible);
}

// The share of pixels that differ from the clear colour.
double covered(const Image& im) {
    int n = 0, all = 0;
    for (int y = 0; y < im.height; y += 3)
        for (int x = 0; x < im.width; x += 3, ++all) {
            const Color c = im.pixel(x, y);
            n += c.r + c.g + c.b > 0.02f;
        }
    return double(n) / all;
}

TEST(GarageFloorRender, CarOnTheFloorAndItsCabin) {
    ASSERT_NE(test_gl_context(), nullptr) << "no GL ES 3.0 context (EGL with Mesa's llvmpipe expected)";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    studio_light(renderer);
    constexpr int W = 480, H = 300;
    const int kind = sim::fleet::IDS[1];

    Node root;
    auto* paddock = root.add<art::Paddock>();
    paddock->update_pose({}, kind, 0.016);
    auto* car = root.add<art::Motor>();
    car->assemble(kind, {0, 0, 0, 0});
    car->drive_pose(0.03, 0, 0, false, 0, 0, false, 0, -1, 0, true);
    auto* cam = root.add<Camera>("Cam");
    cam->fov = 43.0f;
    const float angle = 3.14159f + 0.9f;
    paddock->fill->transform.origin = {3.5f * std::sin(angle), 3.8f, 3.5f * std::cos(angle)};
    const Vec3 target{0, 0.9f, 0};
    cam->transform = Transform::looking_at(target + Vec3{7.0f * std::sin(angle), 3.2f, 7.0f * std::cos(angle)}, target);
    RenderTarget out(W, H);
    renderer.render_to(out, root, *cam);
    const Image outside = out.read_pixels();

    car->add<art::Kit>();
    art::Interior view;
    view.inspect(car, kind);
    const Vec3 focus = view.focus;
    cam->transform = Transform::looking_at(
        focus + Vec3{0.5f, 0.75f, 1.0f}.normalized() * (1.23f * view.distance * 0.45f), focus);
    renderer.render_to(out, root, *cam);
    const Image cabin = out.read_pixels();

    // The floor fills the lower picture; the cabin view shows its cabin in the middle.
    EXPECT_GT(covered(outside), 0.45);
    EXPECT_GT(covered(cabin), 0.3);
    const Color mid = cabin.pixel(W / 2, H / 2);
    EXPECT_GT(mid.r + mid.g + mid.b, 0.05f);

    Image sheet(2 * W, H);
    for (int y = 0; y < H; ++y)
        for (int half = 0; half < 2; ++half)
            std::memcpy(&sheet.rgba[(size_t(y) * 2 * W + size_t(half * W)) * 4],
                        &(half ? cabin : outside).rgba[size_t(y) * W * 4], size_t(W) * 4);
    std::filesystem::create_directories(KORVETH_TEST_OUTPUT_DIR);
    EXPECT_TRUE(image_write::write_png(KORVETH_TEST_OUTPUT_DIR "/garage_floor.png", sheet));
}

}  // namespace
