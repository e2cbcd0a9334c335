// Every scene-built kind drawn with its paint on a turntable (each cell turned a little further)
// into one contact sheet, vehicle_sheet.png beside the test's output, with a probe per cell that a
// model is there and not only the clear colour.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assets_dir.h"
#include "vehicles/cars/car.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "vehicles/garage.h"
#include "engine/gl_test_context.h"
#include "sim/fleet.h"

using namespace vehicles_test;

namespace {

// Cells are square. The render target and the sheet's grid both take their size from this value,
// so a read-back pixel copies one to one.
constexpr int CELL = 112;
constexpr int COLUMNS = 12;
const engine::Color CLEAR = engine::Color::hex(0x1b2430);

// The channel differences are summed, so a pixel off by 2 in each channel (6) still passes as
// background, while a total of 7 counts as drawn.
bool near_clear(const uint8_t* p) {
    const int c[3] = {int(CLEAR.r * 255 + 0.5f), int(CLEAR.g * 255 + 0.5f), int(CLEAR.b * 255 + 0.5f)};
    return std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) <= 6;
}

}  // namespace

TEST(VehicleSheet, EveryScenebuiltKindDraws) {
    ASSERT_NE(test_gl_context(), nullptr) << "no GL ES 3.0 context (EGL with Mesa's llvmpipe expected)";
    use_build_assets();
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    // With the sky off, the background is the flat CLEAR colour that near_clear compares against.
    // A sky would be counted as model pixels.
    renderer.environment.sky = false;
    renderer.environment.background = CLEAR;
    renderer.environment.sun_direction = {0.4f, 0.9f, 0.3f};

    std::vector<int> kinds;
    for (int id = 0; id < garage::COUNT; ++id)
        if (!sim::fleet::has(id)) kinds.push_back(id);
    // Rounds up so a part-filled last row gets its space: 12 kinds give 23 / 12 = 1 row, 13 give
    // 24 / 12 = 2.
    const int rows = (int(kinds.size()) + COLUMNS - 1) / COLUMNS;
    engine::Image sheet(COLUMNS * CELL, rows * CELL);
    // Cells after the last kind are never copied into, so the whole sheet starts as opaque
    // background.
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = uint8_t(CLEAR.r * 255 + 0.5f), sheet.rgba[i + 1] = uint8_t(CLEAR.g * 255 + 0.5f);
        sheet.rgba[i + 2] = uint8_t(CLEAR.b * 255 + 0.5f), sheet.rgba[i + 3] = 255;
    }
    engine::RenderTarget target(CELL, CELL);
    ASSERT_TRUE(target.ok());

    // Bad cells are gathered rather than asserted on, so one bad model neither hides the others
    // nor stops the sheet from being written.
    std::vector<std::string> empty_cells;
    int yellow = 0;  // pixels of the minibus's yellow paint: the paint shader takes the catalogue colour
    for (size_t n = 0; n < kinds.size(); ++n) {
        const int kind = kinds[n];
        engine::Node root("Root");
        auto* car = root.add<cars::Car>("Car");
        car->build(kind, false);
        car->animate_car(0.3, 0.0, 0.0, true);
        car->transform.basis = engine::Basis::rotation({0, 1, 0}, 0.6f + 0.35f * float(n));
        auto* cam = root.add<engine::Camera>("Cam");
        cam->fov = 40;
        const bool flying = garage::air_type(kind) >= 0;
        // Kinds with an air type are viewed from further off: the eye sits at (8.37, 6.75, 8.37)
        // instead of (6.2, 5, 6.2).
        const float d = flying ? 13.5f : 10.0f;
        cam->transform = engine::Transform::looking_at({d * 0.62f, d * 0.5f, d * 0.62f}, {0, 1.1f, 0});
        renderer.render_to(target, root, *cam);
        ASSERT_TRUE(renderer.error().empty()) << renderer.error();
        engine::Image cell = target.read_pixels();
        ASSERT_EQ(cell.width, CELL);
        // Of the 12544 pixels in a cell, 501 to 11289 must differ from the background. Fewer
        // suggests a missing model, more a view that is filled up.
        int drawn = 0;
        const int cx = int(n) % COLUMNS, cy = int(n) / COLUMNS;
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELL; ++x) {
                const uint8_t* p = &cell.rgba[size_t(y * CELL + x) * 4];
                if (!near_clear(p)) ++drawn;
                if (kind == 10 && p[0] > 170 && p[1] > 110 && p[2] < 90) ++yellow;
                // Cell n = 14 has cx 2 and cy 1, so its first pixel lands at x 224, y 112 of the
                // sheet.
                uint8_t* q = &sheet.rgba[size_t((cy * CELL + y) * sheet.width + cx * CELL + x) * 4];
                q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
            }
        // A model covers a good share of its cell, and not all of it.
        if (drawn < CELL * CELL / 25 || drawn > CELL * CELL * 9 / 10)
            empty_cells.push_back(std::to_string(kind) + " (" + std::to_string(drawn) + " px)");
    }
    EXPECT_TRUE(engine::image_write::write_png("vehicle_sheet.png", sheet));
    EXPECT_TRUE(empty_cells.empty()) << ::testing::PrintToString(empty_cells);
    EXPECT_GT(yellow, 200);
}
