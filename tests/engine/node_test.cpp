/*
 * Checks node trees, cameras, the draw list, the base renderer and the environment on the CPU
 * alone, against values that can be worked out by hand. The scene cases build a tree under a root
 * on the stack; the root owns what is added to it, and the raw pointers that add returns are used
 * while it lives. Transforms, visibility and ranges set on the nodes then decide what a camera
 * sees and what a draw list or renderer collects. State carries over between the steps of a case,
 * so their order matters.
 */
#include "engine/gfx/node.h"

#include <gtest/gtest.h>

#include "engine/gfx/camera.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/gfx/renderer.h"

#include <cmath>

using namespace engine;

namespace {

// Compares one axis at a time, so a failure names the component that is off. Callers widen eps
// where a value has been through an inverse.
void expect_near(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The corners run counter-clockwise seen from +z and the indices 0, 2, 1 and 0, 3, 2 reverse that,
// so the front faces +z, where the cameras at z = 10 stand. The surface has no normals or uvs, and
// without an argument no material.
std::shared_ptr<Mesh> unit_quad(std::shared_ptr<Material> material = nullptr) {
    Surface s;
    s.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    s.indices = {0, 2, 1, 0, 3, 2};
    s.material = std::move(material);
    auto m = std::make_shared<Mesh>();
    m->add_surface(std::move(s));
    return m;
}

}  // namespace

TEST(Node, TreeNamesAndOwnership) {
    Node root("Root");
    Node* a = root.add<Node>("A");
    Node* b = a->add<Node>("B");
    a->add<Node>("B");  // a second child of the same name: lookups return the first
    EXPECT_EQ(root.child("A"), a);
    EXPECT_EQ(root.find("A/B"), b);
    // An empty segment between two slashes is skipped, not looked up as a name.
    EXPECT_EQ(root.find("A//B"), b);
    EXPECT_EQ(root.find("A/C"), nullptr);
    EXPECT_EQ(root.find(""), &root);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->child_at(1)->name, "B");
    EXPECT_EQ(a->child_at(2), nullptr);

    auto owned = std::make_unique<Node>("X");
    Node* x = root.add_child(std::move(owned));
    EXPECT_EQ(root.add_child(nullptr), nullptr);
    // Ownership comes back to the caller here, so x stays valid for the checks below for as long
    // as this pointer holds it.
    std::unique_ptr<Node> back = root.remove_child(x);
    ASSERT_EQ(back.get(), x);
    EXPECT_EQ(x->parent(), nullptr);
    // The node is no longer a child, so a second removal finds nothing and gives null.
    EXPECT_EQ(root.remove_child(x), nullptr);
    EXPECT_EQ(root.child_count(), 1);
}

TEST(Node, GlobalTransformsWithNonUniformScale) {
    Node root;
    Node* arm = root.add<Node>("Arm");
    arm->transform = {Basis::rotation({0, 1, 0}, 1.5707963f).scaled({2, 1, 3}), {10, 0, 0}};
    Node* hand = arm->add<Node>("Hand");
    hand->transform = Transform::at({1, 2, 1});
    // Local x scaled 2 then turned onto -z; local z scaled 3 then turned onto +x.
    expect_near(hand->global_position(), {10 + 3, 2, -2});
    expect_near(arm->global_transform().xform({0, 0, 1}), {13, 0, 0});

    // Setting the global transform back gives the same world placement under a scaled parent.
    Transform want{Basis::rotation({1, 0, 0}, 0.3f), {-4, 5, 6}};
    // The local transform has to undo the arm's turn and its uneven scale, so that parent times
    // local gives the wanted placement again. That passes through an inverse in floats, hence the
    // wider tolerance below.
    hand->set_global_transform(want);
    Transform got = hand->global_transform();
    expect_near(got.origin, want.origin, 1e-4f);
    expect_near(got.basis.y, want.basis.y, 1e-4f);

    // The inverse transpose keeps normals perpendicular to scaled surfaces.
    Basis b = Basis::from_scale({4, 1, 1}) * Basis::rotation({0, 0, 1}, 0.5f);
    Vec3 tangent = b * Vec3{1, 1, 0}.normalized();
    // With b applied to both vectors the dot product would be about 4.05 instead of 0, because the
    // scale of 4 stretches only x. The inverse transpose cancels b in the product and leaves the
    // original right angle.
    Vec3 normal = b.inverse().transposed() * Vec3{1, -1, 0}.normalized();
    EXPECT_NEAR(tangent.dot(normal), 0.0f, 1e-5f);
    // A mirroring scale turns the determinant negative, here to -1; the draw list case below
    // expects such a node to have its winding flipped.
    EXPECT_LT(Basis::from_scale({-1, 1, 1}).determinant(), 0.0f);
}

TEST(Node, VisibilityInTreeAndRanges) {
    Node root;
    Node* a = root.add<Node>("A");
    Node* b = a->add<Node>("B");
    EXPECT_TRUE(b->is_visible_in_tree());
    a->visible = false;
    EXPECT_FALSE(b->is_visible_in_tree());
    // Hiding an ancestor leaves the node's own flag alone, so showing the ancestor again brings
    // the node back as it was.
    EXPECT_TRUE(b->visible);
    a->visible = true;
    root.visible = false;
    EXPECT_FALSE(b->is_visible_in_tree());
    root.visible = true;

    // The range is measured from the node's global position.
    a->transform = Transform::at({100, 0, 0});
    // End 20 with margin 2 gives a band from 18 to 22 in which the last answer stands. The calls
    // below depend on their order: 21 keeps the node shown, 22.5 hides it, 19 keeps it hidden and
    // 17.5 shows it again.
    b->visibility_range_end = 20;
    b->visibility_range_end_margin = 2;
    EXPECT_TRUE(b->update_range({100, 0, 21}));   // inside the band, keeps shown
    EXPECT_FALSE(b->update_range({100, 0, 22.5f}));
    EXPECT_FALSE(b->in_range());
    EXPECT_FALSE(b->update_range({100, 0, 19}));  // inside the band, keeps hidden
    EXPECT_TRUE(b->update_range({100, 0, 17.5f}));
    // An end of zero means no limit, so even a point a million units off counts as in range.
    b->visibility_range_end = 0;
    EXPECT_TRUE(b->update_range({1e6f, 0, 0}));
}

TEST(Node, FrameAndFixedCallbacksRunParentsFirst) {
    Node root("R");
    std::string order;
    root.on_frame = [&](Node& n, double) { order += n.name; };
    Node* a = root.add<Node>("a");
    a->on_frame = [&](Node& n, double dt) {
        order += n.name;
        EXPECT_DOUBLE_EQ(dt, 0.5);
        // The child is added while its parent's callback is still running, which the walk has to
        // allow for. The child count check keeps a further walk from adding another.
        if (n.child_count() == 0) n.add<Node>("c")->on_frame = [&](Node& c, double) { order += c.name; };
    };
    // A fixed step of 1/30 times 30 gives 1, so the log entry proves that the step length arrived
    // unchanged.
    root.add<Node>("b")->on_fixed = [&](Node& n, double step) { order += n.name + std::to_string(int(step * 30)); };
    root.propagate_frame(0.5);
    EXPECT_EQ(order, "Rac");  // a child added during the walk runs in the same walk
    order.clear();
    root.propagate_fixed(1.0 / 30);
    // Neither the root nor a has a fixed callback, yet the walk still reaches b. In the frame walk
    // above b was silent for the same reason, having no frame callback.
    EXPECT_EQ(order, "b1");
}

TEST(DrawList, CullsRangesSortsAndFlips) {
    Node root;
    auto cam = std::make_unique<Camera>("Cam");
    cam->transform = Transform::at({0, 0, 10});  // looking down -z toward the origin
    Camera* camera = static_cast<Camera*>(root.add_child(std::move(cam)));

    auto opaque_a = Material::lit();
    auto opaque_b = Material::unlit();
    auto glass = Material::lit();
    glass->blend = Blend::Alpha;
    auto quad_a = unit_quad(opaque_a), quad_b = unit_quad(opaque_b), quad_glass = unit_quad(glass);

    root.add<MeshNode>("A1", quad_a)->transform = Transform::at({0, 0, 0});
    root.add<MeshNode>("B1", quad_b)->transform = Transform::at({1, 0, 0});
    root.add<MeshNode>("A2", quad_a)->transform = Transform::at({-1, 0, -2});
    root.add<MeshNode>("Behind", quad_a)->transform = Transform::at({0, 0, 20});
    // This node lies in front of the camera but 50 away from it, past its range end of 30. It is
    // left out without being counted as culled, which is why that count stays at 1.
    MeshNode* far = root.add<MeshNode>("Far", quad_a);
    far->transform = Transform::at({0, 0, -40});
    far->visibility_range_end = 30;
    root.add<MeshNode>("G1", quad_glass)->transform = Transform::at({0, 1, 2});
    root.add<MeshNode>("G2", quad_glass)->transform = Transform::at({0, 1, -3});
    MeshNode* mirror = root.add<MeshNode>("Mirror", quad_a);
    // The negative x scale reverses the winding on screen, so this item must carry the flip flag
    // or its front would be taken for its back.
    mirror->transform = {Basis::from_scale({-1, 1, 1}), {0, -1, -1}};
    Node* hidden = root.add<Node>("Hidden");
    hidden->visible = false;
    hidden->add<MeshNode>("Inside", quad_a);
    root.add<MeshNode>("NoMesh");

    DrawList list;
    list.auto_batch = false;  // the order of single nodes; batching has its own test
    list.build(root, *camera, 4.0f / 3.0f);
    std::vector<std::string> opaque, transparent;
    for (const auto& it : list.opaque) opaque.push_back(it.node->name);
    for (const auto& it : list.transparent) transparent.push_back(it.node->name);
    EXPECT_EQ(list.culled, 1);  // Behind
    // A1, A2, Mirror and B1 are left. The node under the hidden parent and the one without a mesh
    // add nothing.
    ASSERT_EQ(opaque.size(), 4u);
    // Grouped by shading then material; front to back within a material.
    EXPECT_EQ(opaque[3], "B1");
    EXPECT_EQ(opaque[0], "A1");
    // Blended items go from back to front so that nearer ones cover farther ones: G2 is at depth
    // 13 and G1 at depth 8.
    EXPECT_EQ(transparent, (std::vector<std::string>{"G2", "G1"}));
    for (const auto& it : list.opaque) EXPECT_EQ(it.flip_winding, it.node == mirror);

    // An instanced mesh is one item whatever its count, and nothing with zero drawn instances.
    auto multi = std::make_shared<MultiMesh>();
    multi->mesh = quad_a;
    multi->set_instance_count(1000);
    // The integer division gives the row and the remainder the column, a grid of 10 by 100.
    for (int i = 0; i < 1000; ++i) multi->set_transform(i, Transform::at({float(i % 10), float(i / 10), -5}));
    root.add<MultiMeshNode>("Many", multi);
    list.build(root, *camera, 1.0f);
    // The six single items from before plus one for the whole grid. A build starts afresh, so the
    // earlier lists are not added to.
    EXPECT_EQ(list.draw_calls(), 7);
    multi->set_visible_count(0);
    list.build(root, *camera, 1.0f);
    EXPECT_EQ(list.draw_calls(), 6);
    // A visible count above the instance count is cut down to it, so 5000 draws 1000.
    multi->set_visible_count(5000);
    EXPECT_EQ(multi->drawn_count(), 1000);
}

TEST(Camera, ProjectionAndRaysAgree) {
    Node root;
    Node* rig = root.add<Node>("Rig");
    rig->transform = {Basis::rotation({0, 1, 0}, 0.8f), {3, 1, -2}};
    auto* cam = rig->add<Camera>("Cam");
    cam->transform = Transform::at({0, 1.5f, 4});
    cam->fov = 60;
    const Vec2 viewport{400, 300};
    // The centre, the behind test and the off-screen answer must hold in both projections; the eye
    // is the node's own position in each.
    for (Projection mode : {Projection::Perspective, Projection::Orthographic}) {
        cam->projection = mode;
        Vec3 eye = cam->global_position();
        Vec3 ahead = eye + cam->forward() * 10;
        Vec2 centre = cam->unproject_to_screen(ahead, viewport);
        EXPECT_NEAR(centre.x, 200, 1e-2f);
        EXPECT_NEAR(centre.y, 150, 1e-2f);
        EXPECT_FALSE(cam->is_behind(ahead));
        EXPECT_TRUE(cam->is_behind(eye - cam->forward()));
        // A point behind the eye has no place on the screen, and x = -1 marks that.
        EXPECT_EQ(cam->unproject_to_screen(eye - cam->forward() * 5, viewport).x, -1);
    }
    // A point along the ray through a pixel lands on that pixel, and the fov's top edge on row 0.
    cam->projection = Projection::Perspective;
    struct Pixel {
        float x, y;
    } pixels[] = {{10, 20}, {390, 290}, {200, 0}, {123.5f, 77.25f}};
    Vec3 eye = cam->global_position();
    // Goes from pixel to ray and back to pixel. The distance of 25 along the ray is arbitrary,
    // since each point on it projects to the same pixel.
    for (const Pixel& px : pixels) {
        Vec3 dir = cam->ray_direction({px.x, px.y}, viewport);
        EXPECT_NEAR(dir.length(), 1.0f, 1e-5f);
        Vec2 back = cam->unproject_to_screen(eye + dir * 25, viewport);
        EXPECT_NEAR(back.x, px.x, 2e-2f);
        EXPECT_NEAR(back.y, px.y, 2e-2f);
    }
    Vec3 top = cam->ray_direction({200, 0}, viewport);
    // The top middle pixel is half the field of view away from the forward axis, 30 of the 60
    // degrees, which shows that fov is the vertical angle.
    EXPECT_NEAR(std::acos(top.dot(cam->forward())), 30.0f * 3.14159265f / 180.0f, 1e-4f);
}

// The vertical view offset moves the eye along the camera's own up axis for everything that sees
// through it (view matrix, draw list, screen points and rays) and leaves the node where it is.
TEST(Camera, VerticalViewOffsetMovesTheEyeOnly) {
    Node root;
    Node* rig = root.add<Node>("Rig");
    rig->transform = {Basis::rotation({1, 0, 0}, -0.4f), {3, 1, -2}};
    auto* cam = rig->add<Camera>("Cam");
    cam->transform = Transform::at({0, 1.5f, 4});
    // Taken before the offset is set, as the reference for the node staying put. The point ahead
    // is measured from this origin too, not from the raised eye.
    const Transform node = cam->global_transform();
    const Vec3 ahead = node.origin + cam->forward() * 10;
    const Vec2 viewport{400, 300};
    cam->v_offset = 0.25f;
    EXPECT_EQ(cam->global_transform(), node);
    const Vec3 eye = cam->eye_transform().origin;
    const Vec3 up = node.basis.y.normalized();
    EXPECT_NEAR((eye - (node.origin + up * 0.25f)).length(), 0.0f, 1e-5f);
    // A point straight ahead of the node now sits 0.25 m below the view's axis.
    const Vec4 seen = cam->view_matrix() * Vec4{ahead.x, ahead.y, ahead.z, 1};
    EXPECT_NEAR(seen.x, 0.0f, 1e-4f);
    EXPECT_NEAR(seen.y, -0.25f, 1e-4f);
    // Screen rows grow downward, so a point below the axis has a y beyond the centre row of 150.
    EXPECT_GT(cam->unproject_to_screen(ahead, viewport).y, 150.5f);
    const Vec2 px{123, 77};
    // The ray has to start at the raised eye; from the node's origin it would run parallel to the
    // right one and miss the pixel.
    const Vec2 back = cam->unproject_to_screen(eye + cam->ray_direction(px, viewport) * 20, viewport);
    EXPECT_NEAR(back.x, px.x, 2e-2f);
    EXPECT_NEAR(back.y, px.y, 2e-2f);
    DrawList list;
    list.build(root, *cam, 4.0f / 3.0f);
    EXPECT_NEAR((list.camera_position - eye).length(), 0.0f, 1e-5f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(list.view.m[i], cam->view_matrix().m[i], 1e-5f) << i;
}

TEST(Renderer, NullRendererCountsWithoutGpu) {
    Node root;
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::at({0, 0, 10});
    auto quad = unit_quad();
    root.add<MeshNode>("A", quad);
    auto multi = std::make_shared<MultiMesh>();
    multi->mesh = quad;
    multi->set_instance_count(300);
    multi->set_visible_count(120);
    root.add<MultiMeshNode>("Many", multi);
    Renderer null;
    RenderStats s = null.render(root, *cam, 640, 480);
    // One call for the single quad and one for the instanced mesh, whatever its count.
    EXPECT_EQ(s.draw_calls, 2);
    // Only the 120 visible of the 300 instances count, and the single node is not among them. At
    // two triangles a quad they give the 240 added below.
    EXPECT_EQ(s.instances, 120);
    EXPECT_EQ(s.triangles, 2 + 240);
    EXPECT_EQ(quad->surface(0).gpu, nullptr);  // nothing was uploaded
    // The render scale is held between 0.1 and 1, so 3 becomes 1 and 0 becomes 0.1.
    null.set_render_scale(3);
    EXPECT_FLOAT_EQ(null.render_scale(), 1.0f);
    null.set_render_scale(0);
    EXPECT_FLOAT_EQ(null.render_scale(), 0.1f);
}

TEST(Environment, SkyAndFog) {
    Environment env;
    env.sun_disc = 1.0f;
    Color up = env.sky_color({0, 1, 0}), flat = env.sky_color({1, 0, 0}), down = env.sky_color({0, -1, 0});
    EXPECT_NEAR(up.b, env.sky_top.b, 1e-3f);
    EXPECT_NEAR(flat.r, env.sky_horizon.r, 1e-3f);
    EXPECT_NEAR(down.g, env.ground_bottom.g, 1e-3f);
    // Fog is off until enabled, so even a far distance gives none.
    EXPECT_FLOAT_EQ(env.fog_amount(100), 0.0f);
    env.fog_enabled = true;
    env.fog_density = 0.05f;
    // Density times distance is 0.05 x 20 = 1, so the amount is 1 - 1/e, about 0.632.
    EXPECT_NEAR(env.fog_amount(20), 1.0f - std::exp(-1.0f), 1e-6f);
    EXPECT_LT(env.fog_amount(10), env.fog_amount(11));
}
