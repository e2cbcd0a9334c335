// The HUD drawn over a stage frame with the GL canvas, off-screen on EGL (llvmpipe): a real room
// stepped for a second, its snapshot decoded and drawn by the stage, the HUD's retained layer
// painted from a view record and composited over it, at a landscape and a portrait window. The
// pictures are left in the build's test-output folder; pixel probes check a text, the pads and
// the minimap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/canvas_gl.h"
#include "engine/canvas_recorder.h"
#include "engine/font.h"
#include "engine/gl_context.h"
#include "engine/gl_renderer.h"
#include "engine/image_write.h"
#include "engine/render_target.h"
#include "net/wire.h"
#include "sim/room.h"
#include "ui/dash_tile.h"
#include "ui/hud.h"
#include "view.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Rect;
using engine::Vec2;

float distance(Color a, Color b) {
    return 255.0f * std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The pixel of `image` within `r` (pixels) nearest to `want`, and its distance.
float nearest(const Image& image, Rect r, Color want) {
    float best = 1e9f;
    for (int y = int(r.y); y < int(r.y + r.h); ++y) {
        for (int x = int(r.x); x < int(r.x + r.w); ++x) best = std::min(best, distance(image.pixel(x, y), want));
    }
    return best;
}

TEST(HudRender, OverlayOverTheStageAtTwoWindowSizes) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();

    sim::Room room;
    room.cars[0].bot = false;
    room.cars[0].park = false;
    sim::Inputs inputs;
    sim::Input gas;
    gas.gas = true;
    inputs[0] = gas;
    for (int i = 0; i < 30; ++i) room.step(1.0 / 30.0, inputs);
    auto state = net::wire::decode(net::wire::personal(net::wire::world(room, 30), room.cars[0], {}), nullptr, true);
    ASSERT_TRUE(state.has_value());
    const sim::Car& me = room.cars[0];

    ui::ViewRecord record;
    record.online = true;
    record.room = 1;
    record.humans = 1;
    record.bots = 30;
    record.kind = me.kind;
    record.coins = 1234;
    record.series = 0.9;
    record.active = true;
    record.v = me.v;
    record.world_xz = me.pos;
    record.heading = me.yaw;
    record.mission = 1;
    record.target_xz = sim::Vec2{150, -60};
    record.bearing = 0.6;
    record.hint = "Самолёт  ·  120 м";
    for (const auto& c : state->cars) record.others.push_back(ui::OtherCar::of(c));

    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{900, 1200}}) {
        View stage(&renderer, KORVETH_ASSET_DIR);
        stage.resize(w, h);
        stage.enter();
        stage.draw_state(*state, 1.0 / 60.0, false, 0.03, -1);
        engine::RenderTarget target(w, h);
        ASSERT_TRUE(target.ok());
        renderer.render_to(target, stage, *stage.camera);

        ui::Hud hud;
        hud.set_font(engine::Font::load_ui(KORVETH_ASSET_DIR));
        hud._mobile = false;
        hud.set_window_size(w, h);
        hud.update_view(record);
        ASSERT_TRUE(hud.redraw_requested());
        engine::CanvasGl painter, screen;
        ASSERT_TRUE(hud.render(painter)) << painter.error();
        EXPECT_FALSE(hud.render(painter)) << "no second repaint without a request";
        ASSERT_TRUE(screen.begin(w, h, target.framebuffer()));
        hud.composite(screen);
        screen.end();
        const Image image = target.read_pixels();
        const std::string name = "hud_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_TRUE(engine::image_write::write_png(dir + "/" + name, image));

        // Where the recording canvas says the texts and shapes stand, in pixels.
        engine::CanvasRecorder rec;
        hud.paint(rec);
        const std::string where = name + ": ";
        const engine::CanvasCommand* series = rec.find_text("0:00.9");
        ASSERT_TRUE(series) << where;
        EXPECT_LT(nearest(image, series->device_rect(), ui::PAPER), 40) << where << "the series text is drawn";
        EXPECT_LT(nearest(image, series->device_rect(), ui::PANEL), 30) << where << "on its panel";
        const Rect gas = *hud.area("gas"), left = *hud.area("left");
        const float k = hud.ratio;
        // The gas badge's face (right of its icon) is LIME, the left pad's BLUE.
        const float rg = 0.46f * gas.h, rl = 0.46f * left.h;
        const Vec2 gf = (gas.centre() + Vec2{rg - 7, -9 - 1.8f}) * k, lf = (left.centre() + Vec2{rl - 7, -9 - 1.8f}) * k;
        EXPECT_LT(distance(image.pixel(int(gf.x), int(gf.y)), ui::LIME), 30) << where << "gas pad";
        EXPECT_LT(distance(image.pixel(int(lf.x), int(lf.y)), ui::BLUE), 30) << where << "left pad";
        // The minimap: its north tick is LIME, its disk dark, the player's LIME arrow at its marker.
        const Rect map = hud._map_area();
        const Vec2 north = (map.centre() + Vec2{0, -(map.w / 2 - 5)}) * k;
        EXPECT_LT(nearest(image, {north.x - 2, north.y - 2, 4, 4}, ui::LIME), 40) << where << "north tick";
        const Vec2 disk = (map.centre() + Vec2{-0.8f * map.w / 2, 0.35f * map.w / 2}) * k;
        const Color d = image.pixel(int(disk.x), int(disk.y));
        EXPECT_LT(d.r + d.g + d.b, 0.5f) << where << "map disk";
        const float scale = (map.w / 2 - 10) / float(sim::Map::LIMIT);
        const Vec2 mark = (map.centre() + Vec2{float(me.pos.x), float(me.pos.y)} * scale) * k;
        EXPECT_LT(nearest(image, {mark.x - 3 * k, mark.y - 3 * k, 6 * k, 6 * k}, ui::LIME), 40) << where << "arrow";
        // The route box's hint is drawn.
        const engine::CanvasCommand* hint = rec.find_text("Самолёт  ·  120 м");
        ASSERT_TRUE(hint) << where;
        EXPECT_LT(nearest(image, hint->device_rect(), ui::PAPER), 40) << where << "route hint";
    }
}

TEST(HudRender, DrawingTileIsBlittedWhereItsOwnerSays) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    ui::DashTile tile;
    tile.attach([](ui::DashTile& t) { t._box({0, 0, 20, 10}, ui::LIME, 0); });
    ASSERT_TRUE(tile.refresh({20, 10}, 2.0f, {1}));
    engine::RenderTarget target(100, 60);
    ASSERT_TRUE(target.ok());
    engine::CanvasGl screen;
    ASSERT_TRUE(screen.begin(100, 60, target.framebuffer()));
    screen.scale(2, 2);
    tile.blit(screen, {10, 5});
    screen.end();
    const Image image = target.read_pixels();
    EXPECT_LT(distance(image.pixel(40, 20), ui::LIME), 8) << "inside the blitted picture";
    EXPECT_GT(distance(image.pixel(10, 50), ui::LIME), 100) << "outside it";
}

}  // namespace
