// Drawn off-screen (EGL on Mesa's llvmpipe): a fleet car through its damage states as a strip
// `damage_states.png` (whole, dented, parts lost, wreck), and a salvo of 16 rockets with an
// explosion `salvo.png`, each probed by pixels; the salvo's draw calls are printed.

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>

#include "vehicles/comets.h"
#include "vehicles/kit.h"
#include "vehicles/motor.h"
#include "vehicles/wreck.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "engine/gl_test_context.h"
#include "sim/room.h"

using namespace engine;

namespace {

// Size of one picture; the strip is four of these side by side, 880 by 170, and paste() relies on
// every cell having exactly this size.
constexpr int W = 220, H = 170;

// True for a pixel nothing was drawn on, given the black background set in SetUp. All three
// channels must be below 2/255, so a very dark but drawn pixel can pass too.
bool cleared(Color c) { return c.r < 2.0f / 255 && c.g < 2.0f / 255 && c.b < 2.0f / 255; }

struct Shot {
    Image image;
    Vec2 wheel;  // the front-left wheel's pixel
};

// Each call builds its own scene, so no damage carries over from one shot to the next. The pose
// and camera are the same every time, which makes the pictures comparable pixel by pixel.
Shot draw_state(GlRenderer& renderer, int mask, int dents, int core) {
    Node root;
    auto* wreck = root.add<art::Wreck>();
    auto* car = root.add<art::Motor>();
    car->assemble(4, {2, 2, 2, 0});
    car->drive_pose(0.03, 0, 0, false, 0, 0, false, mask, -1, 0, true);
    art::WreckActor a;
    a.car = car;
    a.kit = car->add<art::Kit>();
    a.kit->setup(4, {2, 2, 2, 0});
    sim::Car c;
    c.kind = 4;
    c.mask = mask;
    c.core = core;
    wreck->advance(0, false, false);
    // The true is the snap flag: lost parts are hidden at once instead of being thrown, so no
    // flying debris gets into the picture.
    wreck->apply(a, c, 0, true, dents);
    a.kit->tick(0, mask);
    auto* cam = root.add<Camera>("Cam");
    const Vec3 target{0, 0.7f, 0};
    // The front is toward -z and left is -x, so this eye at (-5.6, 3.7, -5.2) looks at the
    // front-left corner, the one whose wheel is probed.
    cam->transform = Transform::looking_at(target + Vec3{-5.6f, 3.0f, -5.2f}, target);
    cam->fov = 40.0f;
    RenderTarget out(W, H);
    renderer.render_to(out, root, *cam);
    // A lost wheel is only hidden, so its node still gives the place where the hub was. The
    // constant stands in when the car has no wheel nodes.
    const Vec3 wheel = car->wheels.empty() ? Vec3{-0.9f, 0.4f, -1.3f} : car->wheels[0]->global_position();
    return {out.read_pixels(), cam->unproject_to_screen(wheel, {float(W), float(H)})};
}

// Counts pixels whose channel differences add up to more than 0.12, about 31 steps of 255. A
// change of 0.05 in each channel (0.15) counts, 0.03 in each (0.09) does not.
int differing(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.12f;
        }
    return n;
}

// Mean of r + g + b, from 0 to 3, over drawn pixels only, so a smaller silhouette does not read as
// a darker one. An empty picture gives 0.
float brightness(const Image& im) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color p = im.pixel(x, y);
            if (cleared(p)) continue;
            sum += p.r + p.g + p.b;
            ++n;
        }
    return n ? float(sum / n) : 0.0f;
}

// Copies row by row because the sheet's rows are longer than the cell's. Row 1 of column 2 starts
// at byte (880 + 440) * 4 = 5280. Nothing checks bounds: col must be 0 to 3 for the four-cell
// sheet.
void paste(Image& sheet, const Image& cell, int col) {
    for (int y = 0; y < H; ++y)
        std::memcpy(&sheet.rgba[(size_t(y) * size_t(sheet.width) + size_t(col * W)) * 4], &cell.rgba[size_t(y) * W * 4],
                    size_t(W) * 4);
}

}  // namespace

// One renderer on the test binary's context, clearing to black under a fixed sun.
class WreckRender : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the renderer is never created
        // or used without a context.
        ASSERT_NE(test_gl_context(), nullptr) << "no GL ES 3.0 context (EGL with Mesa's llvmpipe expected)";
        _renderer = std::make_unique<GlRenderer>();
        ASSERT_TRUE(_renderer->ok()) << _renderer->error();
        _renderer->environment.sky = false;
        _renderer->environment.background = Color::hex(0x000000);
        _renderer->environment.sun_direction = {0.4f, 0.8f, -0.5f};
    }
    std::unique_ptr<GlRenderer> _renderer;
};

TEST_F(WreckRender, CarThroughItsDamageStates) {
    GlRenderer& renderer = *_renderer;

    const Shot whole = draw_state(renderer, 0, 0, 0);
    const Shot dented = draw_state(renderer, 0, 0xff, 0);
    // Mask 17 sets bit 0, the front-left wheel, and bit 4, the first body part.
    const Shot lost = draw_state(renderer, 1 | 16, 0, 0);
    const Shot wreck = draw_state(renderer, 0xff, 0, 3);
    Image sheet(4 * W, H);
    paste(sheet, whole.image, 0);
    paste(sheet, dented.image, 1);
    paste(sheet, lost.image, 2);
    paste(sheet, wreck.image, 3);
    EXPECT_TRUE(image_write::write_png("damage_states.png", sheet));

    // The dents crease the corners and flatten the tyres: part of the picture changes.
    EXPECT_GT(differing(whole.image, dented.image), 500);
    // The front-left wheel is gone: where its hub was the picture changed.
    const Color hub_whole = whole.image.pixel(int(whole.wheel.x), int(whole.wheel.y));
    const Color hub_lost = lost.image.pixel(int(lost.wheel.x), int(lost.wheel.y));
    EXPECT_GT(std::fabs(hub_whole.r - hub_lost.r) + std::fabs(hub_whole.g - hub_lost.g) +
                  std::fabs(hub_whole.b - hub_lost.b),
              0.1f);
    EXPECT_GT(differing(whole.image, lost.image), 200);
    // The wreck is a dark burnt shell.
    EXPECT_GT(differing(whole.image, wreck.image), 1000);
    EXPECT_LT(brightness(wreck.image), 0.8f * brightness(whole.image));
    // The corner must be untouched background; brightness() only means something if the background
    // really reads as cleared.
    EXPECT_TRUE(cleared(wreck.image.pixel(1, 1)));
}

TEST_F(WreckRender, SalvoAndExplosion) {
    GlRenderer& renderer = *_renderer;

    Node root;
    auto* comets = root.add<art::Comets>();
    std::vector<art::RocketPath> paths(16);
    sim::Pulse blast;
    blast.id = 9;
    // pos is the ground position (world x and z) and z the height, so the blast is centred at
    // (5.5, 0.6, -9) in the scene.
    blast.pos = {5.5, -9};
    blast.z = 0.6;
    // Four frames: the rockets fly 1 m a frame toward -z, laying smoke; the blast grows.
    for (int f = 0; f < 4; ++f) {
        // Each frame runs begin, one draw_one per rocket, then finish; the drawn counts below are
        // read after the last finish. The blast keeps its id through all four frames.
        comets->begin(0.03f, {blast});
        for (int i = 0; i < 16; ++i) {
            // Two rows of eight, 1.1 m apart and centred on x = 0. Rocket 9 has x = -2.75 and y =
            // 2.8; z goes from -4 in the first frame to -7 in the last.
            paths[size_t(i)].tip = {float(i % 8) * 1.1f - 3.85f, 1.6f + float(i / 8) * 1.2f, -4.0f - float(f)};
            paths[size_t(i)].direction = Vec3{0, 0.05f, -1}.normalized();
            comets->draw_one(paths[size_t(i)], 1.0f);
        }
        comets->finish();
    }
    EXPECT_EQ(comets->shells->multimesh->drawn_count(), 16);
    EXPECT_EQ(comets->flares->multimesh->drawn_count(), 16);
    EXPECT_GT(comets->puffs->multimesh->drawn_count(), 16);
    EXPECT_EQ(comets->flashes->multimesh->drawn_count(), 1);
    EXPECT_EQ(comets->billows->multimesh->drawn_count(), art::Comets::LOBES);

    auto* cam = root.add<Camera>("Cam");
    const Vec3 eye{3.5f, 4.5f, 5.0f}, target{1.5f, 1.4f, -7};
    cam->transform = Transform::looking_at(eye, target);
    cam->fov = 55.0f;
    constexpr int SW = 480, SH = 320;
    RenderTarget out(SW, SH);
    const RenderStats stats = renderer.render_to(out, root, *cam);
    const Image im = out.read_pixels();
    EXPECT_TRUE(image_write::write_png("salvo.png", im));
    std::cout << "salvo of 16 rockets with an explosion: " << stats.draw_calls << " draw calls, " << stats.instances
              << " instances, " << stats.triangles << " triangles\n";
    // Sixteen rockets with flares, smoke and a blast fit in eight calls only if equal pieces are
    // drawn as instances; one call per rocket would already exceed it.
    EXPECT_LE(stats.draw_calls, 8);

    // The blast's core is hot and bright; a rocket body is drawn where its tip is.
    const Vec2 core = cam->unproject_to_screen({5.5f, 0.9f, -9}, {float(SW), float(SH)});
    const Color hot = im.pixel(int(core.x), int(core.y));
    EXPECT_GT(hot.r, 0.7f);
    // Red must lead blue clearly, so a plain white spot would fail.
    EXPECT_GT(hot.r, hot.b + 0.2f);
    int rockets = 0;
    for (const auto& p : paths) {
        // The rockets fly toward -z, so 0.3 m toward +z from the tip lies inside the body rather
        // than on its very point.
        const Vec2 at = cam->unproject_to_screen(p.tip + Vec3{0, 0, 0.3f}, {float(SW), float(SH)});
        rockets += !cleared(im.pixel(int(at.x), int(at.y)));
    }
    // Two misses are tolerated. Any drawn pixel counts, smoke included.
    EXPECT_GE(rockets, 14);
    EXPECT_TRUE(cleared(im.pixel(SW - 2, SH - 2)) || cleared(im.pixel(1, SH - 2)));
}
