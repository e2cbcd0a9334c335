// Pixel work for the picture tools: premultiplied alpha undone, colour bled under transparent
// pixels, bilinear scaling, the visible box, crop and paste; and a multisampled off-screen target
// cleared transparent, whose edges come back partly covered and, undone, in the surface's colour.

#include <gtest/gtest.h>

#include "engine/gfx/image_ops.h"
#include "render_fixture.h"

namespace {

using engine::Image;
namespace ops = engine::image_ops;

void set(Image& img, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}
std::array<int, 4> get(const Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(ImageOps, UnpremultiplyRestoresStraightColour) {
    const struct { std::array<uint8_t, 4> in; std::array<int, 4> out; } cases[] = {
        {{100, 50, 0, 200}, {128, 64, 0, 200}},  // partly covered
        {{10, 20, 30, 255}, {10, 20, 30, 255}},  // opaque: as it was
        {{0, 0, 0, 0}, {0, 0, 0, 0}},            // clear: nothing to divide
        {{3, 0, 1, 1}, {255, 0, 255, 1}},        // clamped, rounded
    };
    for (const auto& c : cases) {
        Image img(1, 1);
        set(img, 0, 0, c.in[0], c.in[1], c.in[2], c.in[3]);
        ops::unpremultiply(img);
        EXPECT_EQ(get(img, 0, 0), c.out);
    }
}

TEST(ImageOps, BleedTakesTheNearestVisibleColourWithinTheRadius) {
    Image img(7, 1);
    set(img, 0, 0, 200, 0, 0, 255);
    set(img, 6, 0, 0, 0, 200, 10);
    ops::bleed(img, 2);
    EXPECT_EQ(get(img, 1, 0), (std::array<int, 4>{200, 0, 0, 0}));
    EXPECT_EQ(get(img, 2, 0), (std::array<int, 4>{200, 0, 0, 0}));
    EXPECT_EQ(get(img, 3, 0), (std::array<int, 4>{0, 0, 0, 0}));  // beyond the radius of both
    EXPECT_EQ(get(img, 4, 0), (std::array<int, 4>{0, 0, 200, 0}));
    EXPECT_EQ(get(img, 6, 0), (std::array<int, 4>{0, 0, 200, 10}));
}

TEST(ImageOps, ScaleBilinearAveragesAndKeepsSize) {
    Image img(2, 2);
    set(img, 0, 0, 0, 0, 0, 0);
    set(img, 1, 0, 100, 0, 0, 255);
    set(img, 0, 1, 0, 100, 0, 255);
    set(img, 1, 1, 100, 100, 100, 255);
    const Image one = ops::scale_bilinear(img, 1, 1);
    EXPECT_EQ(get(one, 0, 0), (std::array<int, 4>{50, 50, 25, 191}));
    const Image same = ops::scale_bilinear(img, 2, 2);
    EXPECT_EQ(same.rgba, img.rgba);
    const Image wide = ops::scale_bilinear(img, 4, 1);
    EXPECT_EQ(wide.width, 4);
    EXPECT_EQ(get(wide, 0, 0), (std::array<int, 4>{0, 50, 0, 128}));  // edge pixels clamp, not wrap
    EXPECT_TRUE(ops::scale_bilinear(img, 0, 3).empty());
    EXPECT_TRUE(ops::scale_bilinear(Image(), 3, 3).empty());
}

TEST(ImageOps, VisibleBoxCropAndPaste) {
    Image img(10, 8);
    EXPECT_EQ(ops::visible_box(img).width, 0);
    set(img, 2, 3, 1, 1, 1, 1);
    set(img, 6, 5, 1, 1, 1, 255);
    const auto box = ops::visible_box(img);
    EXPECT_EQ(std::make_tuple(box.x, box.y, box.width, box.height), std::make_tuple(2, 3, 5, 3));
    const Image part = ops::crop(img, 5, 4, 4, 6);  // runs past the bottom: transparent there
    EXPECT_EQ(part.height, 6);
    EXPECT_EQ(get(part, 1, 1)[3], 255);
    EXPECT_EQ(ops::visible_box(part).width, 1);
    Image sheet(4, 4);
    ops::paste(sheet, part, -1, 2);  // clipped on the left and at the bottom
    EXPECT_EQ(get(sheet, 0, 3)[3], 255);
    EXPECT_EQ(ops::visible_box(sheet).width, 1);
}

class TransparentTarget : public render_fixture::Scene3d {};

TEST_F(TransparentTarget, MultisampledEdgesArePartlyCoveredInTheSurfacesColour) {
    renderer->environment.background = engine::Color{0, 0, 0, 0};
    renderer->environment.ambient_energy = 1.0f;
    auto material = engine::Material::unlit();
    material->use_vertex_color = false;
    material->albedo = engine::Color::hex(0xff8000);
    // A quad turned 0.3 rad, so its edges cross pixels at a slant.
    auto* q = add_quad(render_fixture::quad(-1, -1, 1, 1), material);
    q->transform.basis = engine::Basis::rotation({0, 0, 1}, 0.3f);
    engine::RenderTarget target(64, 64, 4);
    ASSERT_TRUE(target.ok());
    renderer->render_to(target, *root, *camera);
    Image img = target.read_pixels();
    ops::unpremultiply(img);
    EXPECT_EQ(get(img, 0, 0)[3], 0);
    const auto centre = get(img, 32, 32);
    EXPECT_NEAR(centre[0], 255, 2);
    EXPECT_NEAR(centre[1], 128, 2);
    EXPECT_NEAR(centre[2], 0, 2);
    EXPECT_EQ(centre[3], 255);
    int partial = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto p = get(img, x, y);
            if (p[3] == 0 || p[3] == 255) continue;
            ++partial;
            EXPECT_NEAR(p[0], 255, 40) << x << "," << y;  // undone, the edge keeps the surface's colour
            EXPECT_NEAR(p[1], 128, 40) << x << "," << y;
        }
    EXPECT_GT(partial, 20);
}

}  // namespace
