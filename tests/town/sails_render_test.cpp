// Draws sail wheels off-screen (EGL on Mesa's llvmpipe), whole and with blades lost, beside a
// rubble heap, and probes that a lost blade leaves the background where its cloth was.

#include <gtest/gtest.h>

#include <cstring>

#include "town/sails.h"
#include "town/worksite.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "engine/gl_test_context.h"
#include "sim/roof.h"

using namespace engine;

namespace {

// Side of each square picture in pixels. The render target, the projection in at() and the sheet's
// offsets all have to use the same value.
constexpr int CELL = 160;

// In 8-bit colour this accepts levels 0 and 1 in every channel. It can tell background from
// geometry only because the test clears to black and the probed surfaces are brighter.
bool cleared(Color c) { return c.r < 2.0f / 255 && c.g < 2.0f / 255 && c.b < 2.0f / 255; }

// The camera is the node added under the drawn root, so that root must still be alive when at()
// probes the picture.
struct Cell {
    Image image;
    Camera* camera = nullptr;
};

Cell draw(GlRenderer& renderer, Node& root, Vec3 eye, Vec3 target) {
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::looking_at(eye, target);
    cam->fov = 45.0f;
    RenderTarget out(CELL, CELL);
    renderer.render_to(out, root, *cam);
    return {out.read_pixels(), cam};
}

// Finds the pixel that shows world point p, using the camera that took the picture. There is no
// bounds check here, so p has to lie in view.
Color at(const Cell& c, Vec3 p) {
    const Vec2 px = c.camera->unproject_to_screen(p, {float(CELL), float(CELL)});
    return c.image.pixel(int(px.x), int(px.y));
}

}  // namespace

TEST(SailsRender, LostBladesLeaveTheSky) {
    ASSERT_NE(test_gl_context(), nullptr) << "no GL ES 3.0 context (EGL with Mesa's llvmpipe expected)";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    renderer.environment.sky = false;
    renderer.environment.background = Color::hex(0x000000);

    // A set bit is a lost blade: the whole wheel, one without blades 0 and 2, and one with no
    // blades.
    const int masks[] = {0, 0b0101, 15};
    // Each picture has its own root, so no model or camera gets into another's scene.
    Node roots[4];
    Cell cells[4];
    for (int m = 0; m < 3; ++m) {
        art::Shapes::mount(roots[m], art::Sails::wheel(masks[m]), "Rotor", 0);
        cells[m] = draw(renderer, roots[m], {0, 0, 16}, {0, 0, 0});
    }
    art::Shapes::mount(roots[3], art::Worksite::ruins("mill"), "Ruin", 0);
    cells[3] = draw(renderer, roots[3], {9, 7, 9}, {0, 0.3f, 0});

    Image sheet(4 * CELL, CELL);
    // Rows are copied one at a time because a sheet row is 640 pixels wide and a cell row 160. Row
    // 1 of cell 2 starts at pixel 640 + 320 = 960, byte 3840.
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < CELL; ++y)
            std::memcpy(&sheet.rgba[(size_t(y) * size_t(4 * CELL) + size_t(c * CELL)) * 4],
                        &cells[c].image.rgba[size_t(y) * size_t(CELL) * 4], size_t(CELL) * 4);
    EXPECT_TRUE(image_write::write_png("sail_wheels.png", sheet));

    const Vec3 cloth{float(sim::roof::OFFSET.x), float(sim::roof::OFFSET.y) + 0.4f, 0.09f};
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 4; ++i) {
            const bool lost = masks[m] & (1 << i);
            // The same cloth point is turned into each blade's place on an unspun wheel.
            const Color c = at(cells[m], art::Sails::blade_frame(0, i) * cloth);
            EXPECT_EQ(cleared(c), lost) << "mask " << masks[m] << " blade " << i;
        }
    // The drum shows on every wheel; the heap covers the middle of its cell.
    for (int m = 0; m < 3; ++m) EXPECT_FALSE(cleared(at(cells[m], {0, 0, 0.82f}))) << masks[m];
    EXPECT_FALSE(cleared(at(cells[3], {0, 0.1f, 0})));
    // A corner still showing background proves the heap does not simply fill the picture.
    EXPECT_TRUE(cleared(cells[3].image.pixel(1, 1)));
}
