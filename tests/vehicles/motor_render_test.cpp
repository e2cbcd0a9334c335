// Draws every fleet car off-screen (EGL on Mesa's llvmpipe), stock and fully upgraded, into one
// contact sheet `fleet_cars.png`, and probes each cell; each car is drawn whole (its joined body
// mesh) and again from its pieces, which must look the same.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "vehicles/motor.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/render_target.h"
#include "engine/gl_test_context.h"

using namespace engine;

namespace {

constexpr int CELL = 160;
constexpr int COLUMNS = 10;

struct Cell {
    Image image;
    Vec2 hub;  // the pixel of the front-right tyre's hub
};

// pieces: draw the body from its five pieces instead of the joined mesh it is shown with.
Cell draw(GlRenderer& renderer, int kind, const sim::fleet::Levels& levels, bool pieces = false) {
    Node root;
    auto* car = root.add<art::Motor>();
    car->assemble(kind, levels);
    car->drive_pose(0.03, 0, 0, false, 0, 0, false, 0, -1, 0, true);  // hands the corners their pieces
    if (!pieces) car->settle();
    const auto& spec = sim::fleet::get_car(kind);
    // Aimed at the middle of the body, so long cars stay inside their cells.
    const auto core = car->piece(0);
    const float mid_z = core ? core->aabb().center().z : 0.0f;
    const Vec3 target{0, 0.85f, mid_z};
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::looking_at(target + Vec3{6.6f, 3.8f, -7.2f}, target);
    cam->fov = 31.0f;
    RenderTarget out(CELL, CELL);
    renderer.render_to(out, root, *cam);
    const float half = art::Motor::track(spec) + 0.007f * float(std::clamp(levels[1], 0, 3));
    const Vec3 hub{car->_side + half + 0.1f, float(spec.wheel), -float(spec.axle_z)};
    return {out.read_pixels(), cam->unproject_to_screen(hub, {float(CELL), float(CELL)})};
}

bool cleared(Color c) { return c.r < 2.0f / 255 && c.g < 2.0f / 255 && c.b < 2.0f / 255; }

int covered(const Image& im) {
    int n = 0;
    for (int y = 0; y < CELL; y += 2)
        for (int x = 0; x < CELL; x += 2) n += !cleared(im.pixel(x, y));
    return n;
}

}  // namespace

TEST(FleetRender, ContactSheetStockAndUpgraded) {
    ASSERT_NE(test_gl_context(), nullptr) << "no GL ES 3.0 context (EGL with Mesa's llvmpipe expected)";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    studio_light(renderer);

    const int rows = 2 * sim::fleet::COUNT / COLUMNS;
    Image sheet(COLUMNS * CELL, rows * CELL);
    for (int i = 0; i < sim::fleet::COUNT; ++i) {
        const int kind = sim::fleet::IDS[size_t(i)];
        SCOPED_TRACE(::testing::Message() << "kind " << kind);
        const Cell stock = draw(renderer, kind, {0, 0, 0, 0});
        const Cell tuned = draw(renderer, kind, {3, 3, 3, 0});
        for (int level = 0; level < 2; ++level) {
            const Cell& cell = level == 0 ? stock : tuned;
            const int col = i % COLUMNS, row = i / COLUMNS + level * (rows / 2);
            for (int y = 0; y < CELL; ++y)
                std::memcpy(&sheet.rgba[(size_t(row * CELL + y) * size_t(COLUMNS * CELL) + size_t(col * CELL)) * 4],
                            &cell.image.rgba[size_t(y) * size_t(CELL) * 4], size_t(CELL) * 4);
            // The car fills a good part of its cell and stays clear of the corners.
            EXPECT_GT(covered(cell.image), 500);
            EXPECT_TRUE(cleared(cell.image.pixel(1, 1)));
            EXPECT_TRUE(cleared(cell.image.pixel(CELL - 2, CELL - 2)));
        }
        // The upgraded car shows its tier pieces: a brass hub and a changed picture.
        const Color hub = tuned.image.pixel(int(tuned.hub.x), int(tuned.hub.y));
        EXPECT_GT(hub.r, hub.b + 0.15f) << "hub";
        int changed = 0;
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELL; ++x) {
                const Color a = stock.image.pixel(x, y), b = tuned.image.pixel(x, y);
                changed += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.1f;
            }
        EXPECT_GT(changed, 150);
        // The joined body is the same picture as its five pieces drawn one by one.
        for (const auto& [cell, levels] : {std::pair{&stock, sim::fleet::Levels{0, 0, 0, 0}},
                                           std::pair{&tuned, sim::fleet::Levels{3, 3, 3, 0}}}) {
            const Image apart = draw(renderer, kind, levels, true).image;
            int differ = 0;
            for (int y = 0; y < CELL; ++y)
                for (int x = 0; x < CELL; ++x) {
                    const Color a = cell->image.pixel(x, y), b = apart.pixel(x, y);
                    differ += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 3.0f / 255;
                }
            EXPECT_LE(differ, CELL * CELL / 1000) << "joined body";
        }
    }
    EXPECT_TRUE(image_write::write_png("fleet_cars.png", sheet));
}

