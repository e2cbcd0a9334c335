// Draws a code-built car body, the posed excavator arm and the whale off-screen (EGL on Mesa's
// llvmpipe), side by side into one contact sheet, and probes that each shows its model where it
// should.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "vehicles/air/whale.h"
#include "vehicles/excavator.h"
#include "mesh/motor_form.h"
#include "vehicles/seat_layout.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "engine/gl_test_context.h"

using namespace engine;

namespace {

// Side of each square cell in pixels. The coverage count samples every fourth pixel both ways, 48
// by 48 or 2304 samples a cell, so its limit of 200 is roughly a twelfth of the picture and has to
// be reconsidered if this changes.
constexpr int CELL = 192;
constexpr Color CLEAR = Color::hex(0x000000);
constexpr Color PAINT = Color::hex(0xdf5836);

// A short car body: four quarters walled and decked, wheel wells cut, arches, a roll bar and seats.
std::shared_ptr<Mesh> body_mesh() {
    art::MotorForm m;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            // The two rims differ only in the fourth argument, 0.35 against 1.0, so their points
            // correspond one to one when the walls join them.
            auto low = art::MotorForm::panel(sx, sz, 1.0f, 0.35f, 2.1f, 0.3f, 0.75f, -0.9f, 0.9f);
            auto high = art::MotorForm::panel(sx, sz, 1.0f, 1.0f, 2.1f, 0.3f, 0.75f, -0.9f, 0.9f);
            m.walls(low, high, PAINT);
            m.deck(high, PAINT);
        }
    // The wells and the arches share the axle positions and the radii 0.42 and 0.48; change them
    // together or the arches no longer follow the cuts.
    for (float side : {-1.0f, 1.0f})
        for (float axle : {-1.35f, 1.35f}) m.cut_wheel_well(side, 0.7f, axle, 0.42f, 0.48f);
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.35f, 1.35f}) m.wheel_arch(x, z, 0.42f, 0.48f, 0.08f, Color::hex(0x222222));
    m.beam({-0.8f, 1.0f, 0.4f}, {-0.6f, 1.7f, 0.4f}, 0.08f, 0.08f, Color::hex(0xdddddd));
    m.beam({0.8f, 1.0f, 0.4f}, {0.6f, 1.7f, 0.4f}, 0.08f, 0.08f, Color::hex(0xdddddd));
    m.pipe({-0.6f, 1.7f, 0.4f}, {0.6f, 1.7f, 0.4f}, 0.05f, Color::hex(0xdddddd));
    for (int slot = 0; slot < 2; ++slot) art::seat_layout::chair(m, 8, slot);
    art::seat_layout::wheel(m, 8);
    return m.finish();
}

std::unique_ptr<Node> excavator_body() {
    namespace ex = art::excavator;
    auto body = std::make_unique<Node>("Body");
    // Gives each bar a mesh and node of its own, so that posing can move one without the others.
    // Unless a transform is passed, the vertices are already in body coordinates.
    auto bar = [&](const char* name, Vec3 a, Vec3 b, float thick, Color col, Transform at = {}) {
        art::MotorForm m;
        m.beam(a, b, thick, thick, col);
        art::Shapes::mount(*body, m.finish(), name, 0)->transform = at;
    };
    const Color YELLOW = Color::hex(0xffb420), GREY = Color::hex(0x8da5b8);
    bar("Equipment", {0, 1.1f, -1.6f}, {0, 1.1f, 1.0f}, 1.6f, YELLOW);
    bar("Boom", ex::BASE, ex::TOP, 0.26f, YELLOW);
    bar("Elbow", ex::TOP, ex::PIN, 0.2f, YELLOW);
    bar("Piston", ex::BOOM_RAM_FOOT, ex::BOOM_RAM_HEAD, 0.08f, GREY);
    bar("Cylinder", ex::BUCKET_RAM_FOOT, ex::BUCKET_RAM_HEAD, 0.08f, GREY);
    // Built around its own origin and then placed at the pin, so turning this node swings the
    // bucket about the pin.
    bar("Bucket", {0, 0, 0}, ex::EDGE, 0.5f, Color::hex(0x4a4f57), Transform::at(ex::PIN));
    return body;
}

struct Cell {
    Image image;
    Vec2 probe;  // the pixel of the probed world point
};

// Adds its camera to the given root, which keeps it, so each root is drawn once. The probe is
// projected with the same size as the target, which makes it a pixel position in the returned
// image.
Cell draw(GlRenderer& renderer, Node& root, Vec3 eye, Vec3 target, Vec3 probe) {
    auto* cam = root.add<Camera>("Cam");
    cam->transform = Transform::looking_at(eye, target);
    cam->fov = 45.0f;
    RenderTarget out(CELL, CELL);
    renderer.render_to(out, root, *cam);
    return {out.read_pixels(), cam->unproject_to_screen(probe, {float(CELL), float(CELL)})};
}

// All three channels must be nearly zero, which ties this to a black CLEAR. A model pixel that
// dark would count as background too.
bool cleared(Color c) { return c.r < 2.0f / 255 && c.g < 2.0f / 255 && c.b < 2.0f / 255; }

}  // namespace

TEST(ModelsRender, BodyRigAndWhaleOnOneSheet) {
    // The renderer needs the context to exist first, so a failure here ends the test.
    ASSERT_NE(test_gl_context(), nullptr) << "no GL ES 3.0 context (EGL with Mesa's llvmpipe expected)";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    // Without the sky, untouched pixels keep the background colour that the corner and coverage
    // checks rely on.
    renderer.environment.sky = false;
    renderer.environment.background = CLEAR;

    Node car_root;
    art::Shapes::mount(car_root, body_mesh(), "Body", 0);
    Cell car = draw(renderer, car_root, {5.5f, 4.0f, -6.0f}, {0, 0.6f, 0}, {1.0f, 0.7f, -0.4f});

    Node rig_root;
    Node* body = rig_root.add_child(excavator_body());
    cars::Attachments rig(*body, 55);
    art::excavator::draw(rig, 1.0f, 0.7f, 0.9f, 4.0f, 0.9f);
    // Read after posing: the elbow's transform carries the pin from its rest position to where the
    // arm now holds it.
    const Vec3 pin = rig.parts.at("Elbow")->transform.xform(art::excavator::PIN);
    Cell arm = draw(renderer, rig_root, {8.0f, 6.0f, -5.0f}, {0, 1.8f, 1.5f}, pin);

    Node whale_root;
    auto* whale = whale_root.add<air::Whale>();
    whale->_ready();
    whale->animate(1.0, true);
    Cell fish = draw(renderer, whale_root, {9.0f, 3.0f, 9.0f}, {0, 0.3f, 0}, {0.8f, 1.2f, 1.0f});

    Image sheet(3 * CELL, CELL);
    const Cell* cells[] = {&car, &arm, &fish};
    // Copies row by row at four bytes a pixel. Row 1 of cell 2 starts at pixel 576 + 384 = 960,
    // byte 3840.
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < CELL; ++y)
            std::memcpy(&sheet.rgba[(size_t(y) * size_t(3 * CELL) + size_t(c * CELL)) * 4],
                        &cells[c]->image.rgba[size_t(y) * size_t(CELL) * 4], size_t(CELL) * 4);
    // Written before the probes are checked, so the picture is there to look at when one fails.
    EXPECT_TRUE(image_write::write_png("vehicle_models.png", sheet));

    for (int c = 0; c < 3; ++c) {
        const Cell& cell = *cells[c];
        SCOPED_TRACE(::testing::Message() << "cell " << c);
        // The probed point shows the model, and the corners show the clear colour.
        EXPECT_FALSE(cleared(cell.image.pixel(int(cell.probe.x), int(cell.probe.y))));
        EXPECT_TRUE(cleared(cell.image.pixel(1, 1)));
        int covered = 0;
        for (int y = 0; y < CELL; y += 4)
            for (int x = 0; x < CELL; x += 4) covered += !cleared(cell.image.pixel(x, y));
        EXPECT_GT(covered, 200);
    }
    // The body's side shows its paint (red over green and blue); the whale's back is blue.
    const Color side = car.image.pixel(int(car.probe.x), int(car.probe.y));
    // Only the order of the channels is compared, since shading changes their brightness; PAINT
    // itself has red 223 against blue 54.
    EXPECT_GT(side.r, side.b);
    const Color back = fish.image.pixel(int(fish.probe.x), int(fish.probe.y));
    EXPECT_GT(back.b, back.r);
}
