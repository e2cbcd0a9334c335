// Camera-facing sprites: world size from any side and with the node's scale, fixed pixel size at
// any distance, and a run-time radial gradient as a halo blended over what lies behind.

#include <gtest/gtest.h>

#include "engine/gfx/gradient.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "render_fixture.h"

using namespace engine;
using render_fixture::difference;

namespace {

const Color RED{1, 0, 0, 1}, BLACK{0, 0, 0, 1};

// Pixels of the middle row that are mostly red.
int red_width(const Image& img) {
    int n = 0;
    for (int x = 0; x < img.width; ++x) n += img.pixel(x, img.height / 2).r > 0.5f;
    return n;
}

class SpriteRender : public render_fixture::Scene3d {};

}  // namespace

TEST_F(SpriteRender, WorldSizeFacesTheCameraFromEverySide) {
    auto* sprite = root->add<Sprite>("Halo", nullptr, Vec2{2, 2});
    sprite->set_modulate(RED);
    sprite->transform = Transform::at({1, 0.5f, -1});
    const Vec3 eyes[] = {{0, 0, 6}, {6, 0, 0}, {-4, 3, -4}, {0, 6, 0.01f}, {0, 0, -6}, {3, -5, 2}};
    for (Vec3 eye : eyes) {
        camera->transform = Transform::looking_at(sprite->transform.origin + eye, sprite->transform.origin);
        Image img = draw();
        // 2 m in a 4 m view: half the 64 pixels, centred.
        EXPECT_NEAR(red_width(img), 32, 1) << eye.x << "," << eye.y << "," << eye.z;
        EXPECT_LT(difference(img.pixel(32, 32), RED), 2);
        EXPECT_LT(difference(img.pixel(32, 12), BLACK), 2);
    }
    // Seen edge-on to its own plane, a sprite whose centre is off screen still shows its near half:
    // its bounds turn with it.
    sprite->transform.origin = {0, 0, 2.5f};
    camera->transform = Transform::looking_at({10, 0, 0}, {0, 0, 0});
    EXPECT_NEAR(red_width(draw()), 8, 1);
    sprite->transform.origin = {1, 0.5f, -1};
    // The node's scale sizes it too; a bad size draws nothing.
    camera->transform = Transform::looking_at({1, 0.5f, 5}, sprite->transform.origin);
    sprite->transform.basis = Basis::from_scale({0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(red_width(draw()), 16, 1);
    sprite->set_size({std::nanf(""), 2});
    EXPECT_EQ(red_width(draw()), 0);
}

TEST_F(SpriteRender, FixedSizeKeepsItsPixelsAtAnyDistance) {
    camera->projection = Projection::Perspective;
    camera->fov = 60;
    auto* sprite = root->add<Sprite>("Marker", nullptr, Vec2{16, 16}, true);
    sprite->set_modulate(RED);
    EXPECT_TRUE(sprite->fixed_size());
    for (float distance : {2.0f, 10.0f, 80.0f}) {
        camera->transform = Transform::at({0, 0, distance});
        EXPECT_NEAR(red_width(draw()), 16, 1) << distance;
        EXPECT_NEAR(red_width(draw(128, 128)), 16, 1) << distance << " on a larger surface";
        renderer->set_render_scale(0.5f);
        EXPECT_NEAR(red_width(draw()), 16, 2) << distance << " at half the render scale";
        renderer->set_render_scale(1.0f);
    }
    // Back to world size: now it shrinks with distance.
    sprite->set_fixed_size(false);
    sprite->set_size({1, 1});
    camera->transform = Transform::at({0, 0, 2});
    int near = red_width(draw());
    camera->transform = Transform::at({0, 0, 8});
    EXPECT_NEAR(red_width(draw()) * 4, near, 4);
}

TEST_F(SpriteRender, GradientHaloBlendsOverTheScene) {
    // Behind it a blue wall; the halo is white at the centre fading to clear at its rim.
    auto wall = Material::unlit();
    wall->albedo = Color{0, 0, 1, 1};
    add_quad(render_fixture::quad(-2, -2, 2, 2, {0, 0}, {1, 1}, -1), wall);
    Gradient g{{{0, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}}};
    auto halo = Texture::from_image(radial_gradient_image(g, 128));
    auto* sprite = root->add<Sprite>("Halo", halo, Vec2{4, 4});
    EXPECT_EQ(sprite->texture(), halo);
    Image img = draw();
    Color centre = img.pixel(32, 32), half = img.pixel(48, 32), rim = img.pixel(63, 32);
    EXPECT_GT(centre.r, 0.95f);
    EXPECT_NEAR(half.r, 0.5f, 0.06f);  // half the radius: half cover, blended on the stored values
    EXPECT_GT(half.b, 0.95f);
    EXPECT_LT(rim.r, 0.06f);
    // The modulate alpha scales the cover.
    sprite->set_modulate(Color{1, 1, 1, 0.5f});
    EXPECT_NEAR(draw().pixel(32, 32).r, 0.5f, 0.04f);
}
