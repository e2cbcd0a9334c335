// The HUD drawn over a stage frame with the GL canvas, off-screen on EGL (llvmpipe): a real room
// stepped for a second, its snapshot decoded and drawn by the stage, the HUD's retained layer
// painted from a view record and composited over it, at a landscape and a portrait window. The
// pictures are left in the build's test-output folder; pixel probes check a text, the pads and
// the minimap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/gl_test_context.h"
#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_recorder.h"
#include "engine/canvas/font.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "pixel_probes.h"
#include "net/wire.h"
#include "sim/room.h"
#include "ui/dash_tile.h"
#include "ui/hud.h"
#include "ui/hunt_hud.h"
#include "ui/shop_hud.h"
#include "sim/loaner.h"
#include "sim/map.h"
#include "stage/view.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Rect;
using engine::Vec2;

using pixel_probes::distance;
using pixel_probes::nearest;

// The view record of the own car `me` driving in `state`: its kind, speed, place and the others.
HudView driving(const sim::Car& me, const net::wire::FrameState& state, double series) {
    HudView record;
    record.quality_level = 4;  // the stage's level, which the client always gives
    record.kind = me.kind;
    record.series = series;
    record.active = true;
    record.v = me.v;
    record.world_xz = me.pos;
    record.heading = me.yaw;
    for (const auto& c : state.cars) record.others.push_back(ui::OtherCar::of(c));
    return record;
}

// The stage's picture of `state` in a w x h window with the HUD's layer (painted from `record`)
// composited over it. `prepare` sets the HUD up while the stage exists (its camera, say).
Image over_stage(engine::GlRenderer& renderer, const net::wire::FrameState& state, int w, int h, ui::Hud& hud,
                 const HudView& record, const std::function<void(View&)>& prepare = {}) {
    View stage(&renderer, KORVETH_ASSET_DIR);
    stage.resize(w, h);
    stage.enter();
    net::wire::FrameState drawn = state;
    stage.draw_state(drawn, 1.0 / 60.0, false, 0.03, -1);
    engine::RenderTarget target(w, h);
    EXPECT_TRUE(target.ok());
    renderer.render_to(target, stage, *stage.camera);

    hud.set_font(engine::Font::load_ui(KORVETH_ASSET_DIR));
    hud._mobile = false;
    hud.set_window_size(w, h);
    if (prepare) prepare(stage);
    hud.update_view(record);
    EXPECT_TRUE(hud.redraw_requested());
    engine::CanvasGl painter, screen;
    EXPECT_TRUE(hud.render(painter)) << painter.error();
    EXPECT_FALSE(hud.render(painter)) << "no second repaint without a request";
    EXPECT_TRUE(screen.begin(w, h, target.framebuffer()));
    hud.composite(screen);
    screen.end();
    return target.read_pixels();
}

TEST(HudRender, OverlayOverTheStageAtTwoWindowSizes) {
    if (!test_gl_context()) GTEST_SKIP() << "no GL ES 3.0 context here";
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

    HudView record = driving(me, *state, 0.9);
    record.online = true;
    record.room = 1;
    record.humans = 1;
    record.bots = 30;
    record.coins = 1234;
    record.mission = 1;
    record.target_xz = sim::Vec2{150, -60};
    record.bearing = 0.6;
    record.hint = "Самолёт  ·  120 м";

    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{900, 1200}}) {
        ui::Hud hud;
        const Image image = over_stage(renderer, *state, w, h, hud, record);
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

// The chase scene after `steps` room steps at full gas, as the player's snapshot decodes it.
std::optional<net::wire::FrameState> chase_scene(sim::loaner::HuntScenes& room, int steps) {
    room.stage_scene(1);
    sim::Input gas;
    gas.gas = true;
    for (int i = 0; i < steps; ++i) room.advance(1.0 / 30.0, gas);
    return net::wire::decode(net::wire::personal(net::wire::world(room, steps), room.cars[0], {}), nullptr, true);
}

// A career feed of the scene's cars, 40 s into a running world.
net::CareerFeed running_feed(const sim::loaner::HuntScenes& room) {
    net::CareerFeed feed;
    feed.cars = room.cars;
    feed.running = true;
    feed.played = 40;
    return feed;
}

// The chase scene a few seconds in: the wanted board, the hint box and the tags over the leaders,
// placed with the stage's own camera (`hunt_hud.png`).
TEST(HudRender, HuntLayerOverTheChaseScene) {
    if (!test_gl_context()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    constexpr int W = 1280, H = 720;

    sim::loaner::HuntScenes room;
    auto state = chase_scene(room, 90);
    ASSERT_TRUE(state.has_value());
    const sim::Car& me = room.cars[0];

    ui::HuntHud hud;
    hud.vuda = static_cast<sim::Hunt*>(&room);
    HudView record = driving(me, *state, 2.5);
    record.test_drive = true;
    record.title = "Машина";
    record.capacity = 2;
    record.crew = 1;
    const Image image = over_stage(renderer, *state, W, H, hud, record, [&](View& stage) {
        hud.project = [&stage](sim::Vec3 p) -> std::optional<Vec2> {
            const engine::Vec3 at{float(p.x), float(p.y), float(p.z)};
            if (stage.camera->is_behind(at)) return std::nullopt;
            return stage.camera->unproject_to_screen(at, {float(W), float(H)});
        };
    });
    hud.project = {};  // the stage is gone
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/hunt_hud.png", image));

    engine::CanvasRecorder rec;
    hud.paint(rec);
    const engine::CanvasCommand* next = rec.find_text("СИМУЛЯЦИЯ  2/5");
    ASSERT_TRUE(next);
    EXPECT_LT(nearest(image, next->device_rect(), ui::INK), 40) << "the next-scene button's caption";
}

TEST(HudRender, DrawingTileIsBlittedWhereItsOwnerSays) {
    if (!test_gl_context()) GTEST_SKIP() << "no GL ES 3.0 context here";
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

// The career chain's three screens over the chase scene: the dashboard with its leaders rows
// unfolded, the bots page and the shop. Probes: the garage button's fill, a roster name, the
// purchase button's fill.
TEST(HudRender, CareerDashboardBotsPageAndShop) {
    if (!test_gl_context()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    constexpr int W = 1280, H = 720;
    sim::loaner::HuntScenes room;
    auto state = chase_scene(room, 0);
    ASSERT_TRUE(state.has_value());

    net::CareerFeed feed = running_feed(room);
    feed.leads = {0, 2, -1};
    feed.ranks = {{300, 450, 150, 240}, {2, 3, 1, 1}, {0, 1, 1, 0}, {}, {1, 2, 1, 0}};
    for (int i = 0; i < 30; ++i) {
        sim::RosterRow r;
        r.slot = i + 1;
        r.kind = room.cars[size_t(1 + i % 3)].kind;
        r.total = 7 * i;
        r.coins = 120 + 11 * i;
        r.turn = i % 3;
        r.last = "Мотор 1";
        r.plan = "Колёса 2";
        r.cost = 240;
        feed.roster.push_back(r);
    }
    ui::ShopHud hud;
    hud.vuda = &feed;
    hud.diagnostics = true;
    hud.expanded = true;
    hud.inventory({{room.cars[0].kind, {1, 0, 0, 0}, 0, {}, {}}});
    HudView record = driving(room.cars[0], *state, 12.0);
    record.career = true;
    record.title = "Машина";
    record.coins = 4200;
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);

    const Image race = over_stage(renderer, *state, W, H, hud, record);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/career_dashboard.png", race));
    const Rect toggle = *hud.area("toggle");
    EXPECT_LT(distance(race.pixel(int(toggle.x + 6), int(toggle.y + toggle.h / 2)), ui::VudaDashboard::MARK), 20)
        << "the garage button";

    hud._press("online");  // the bots button: tab 1, then the garage opens
    record.garage = true;
    const Image bots = over_stage(renderer, *state, W, H, hud, record);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/career_bots.png", bots));
    engine::CanvasRecorder rec;
    hud.paint(rec);
    const engine::CanvasCommand* title = rec.find_text("Боты");
    ASSERT_TRUE(title);
    EXPECT_LT(nearest(bots, title->device_rect(), ui::PAPER), 40) << "the bots page's title";

    // Back in the race, then the garage again (on the car tab), and its shop tab.
    record.garage = false;
    hud.update_view(record);
    hud._press("toggle");
    record.garage = true;
    hud.update_view(record);
    hud._press("tab2");
    hud._press("model5");
    const Image shop = over_stage(renderer, *state, W, H, hud, record);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/career_shop.png", shop));
    const Rect buy = *hud.area("purchase");
    EXPECT_LT(distance(shop.pixel(int(buy.x + 8), int(buy.y + buy.h / 2)), ui::LIME), 20) << "an affordable purchase";
}

// A plain career run on foot (the simple HUD), with the mouse and on touch
// (`career_foot_mouse.png`, `career_foot_touch.png`): the trooper card, the stick, the reticle and
// the fire control stand over the stage.
TEST(HudRender, CareerOnFootWithTheMouseAndOnTouch) {
    if (!test_gl_context()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    constexpr int W = 1280, H = 720;
    sim::loaner::HuntScenes room;
    auto state = chase_scene(room, 0);
    ASSERT_TRUE(state.has_value());
    net::CareerFeed feed = running_feed(room);
    HudView record = driving(room.cars[0], *state, 0.0);
    record.career = true;
    record.walk = true;
    record.v = 0;
    record.coins = 640;
    record.sound = true;
    record.walls = 6;
    record.crosshair = sim::Vec2{W / 2.0, H / 2.0};
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    for (bool touch : {false, true}) {
        const std::string name = touch ? "career_foot_touch.png" : "career_foot_mouse.png";
        ui::ShopHud hud;
        hud.vuda = &feed;
        const Image image = over_stage(renderer, *state, W, H, hud, record, [&](View&) { hud._mobile = touch; });
        EXPECT_TRUE(engine::image_write::write_png(dir + "/" + name, image));
        ASSERT_TRUE(hud._simple_hud());
        const std::string where = name + ": ";
        const float k = hud.ratio;
        engine::CanvasRecorder rec;
        hud.paint(rec);
        // The trooper card's badge (TEAL on the street) and its header.
        EXPECT_LT(distance(image.pixel(int(57 * k), int(72 * k)), ui::TEAL), 30) << where << "trooper badge";
        const engine::CanvasCommand* header = rec.find_text("ДЕСАНТ");
        ASSERT_TRUE(header) << where;
        EXPECT_LT(nearest(image, header->device_rect(), ui::TEAL), 40) << where << "trooper header";
        // The stick's dark disk beside its thumb, and its EDGE ring.
        const Rect stick = *hud.area("stick");
        const Vec2 inside = (stick.centre() + Vec2{0, stick.w * 0.3f}) * k;
        const Color d = image.pixel(int(inside.x), int(inside.y));
        EXPECT_LT(d.r + d.g + d.b, 0.6f) << where << "stick disk";
        const Vec2 rim = (stick.centre() + Vec2{stick.w / 2, 0}) * k;
        EXPECT_LT(nearest(image, {rim.x - 3, rim.y - 3, 6, 6}, ui::EDGE), 40) << where << "stick ring";
        // The reticle's PAPER arms right of the crosshair.
        EXPECT_LT(nearest(image, {float(W) / 2 + 6 * k, float(H) / 2 - 2, 8 * k, 4}, ui::PAPER), 40) << where << "reticle";
        // The fire control: the mode colour on the mouse layout, the lit CORAL face on touch.
        const Rect fire = *hud.area("fire");
        const Vec2 face = (touch ? fire.centre() + Vec2{fire.w * 0.3f, 0} : Vec2{fire.x + 8, fire.centre().y}) * k;
        EXPECT_LT(distance(image.pixel(int(face.x), int(face.y)), touch ? ui::CORAL : ui::TEAL), 30) << where << "fire";
    }
}

// The Android build's touch dashboard at ratio 1.6 (its tiles at 1.75 pixels a unit), once with
// the cached tiles and once drawn directly: copying the tiles' regions must give the same picture
// but for the resampling of the copies. A recording canvas shows what the frame drew instead.
TEST(HudRender, TouchDashboardTilesMatchDirectDrawing) {
    if (!test_gl_context()) GTEST_SKIP() << "no GL ES 3.0 context here";
    constexpr int W = 2048, H = 1152;
    sim::Map map;  // bakes the road the backdrop draws
    ASSERT_FALSE(sim::Map::path.empty());
    net::CareerFeed feed;
    feed.cars.assign(4, sim::Car{});
    for (size_t i = 0; i < feed.cars.size(); ++i) feed.cars[i].slot = int(i);
    feed.running = true;
    feed.played = 40;
    HudView record;
    record.career = true;
    record.online = true;
    record.kind = 4;
    record.capacity = 2;
    record.crew = 1;
    record.title = "Пуля";
    record.coins = 900;
    record.v = 14;
    record.mask = 1;           // a lost wheel
    record.dent_mask = 0x20;   // a dented corner
    record.wounds[1] = 2;      // a recovering passenger
    record.world_xz = sim::Map::path[0];

    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    engine::CanvasRecorder tiled_rec, direct_rec;
    Rect gas{};
    int plate_w = 0;
    std::vector<std::pair<std::string, Rect>> areas;  // the tiles' users, in design units
    auto picture = [&](ui::VudaDashboard::Build build, engine::CanvasRecorder& rec, const char* name) {
        ui::ShopHud hud;
        hud.set_font(engine::Font::load_ui(KORVETH_ASSET_DIR));
        hud.clock_ms = [] { return 50000.0; };
        hud.vuda = &feed;
        hud.build = build;
        hud._mobile = true;
        hud.set_window_size(W, H);
        hud.update_view(record);
        engine::InputEvent w;  // gas held by its key: the pressed picture
        w.type = engine::InputEvent::Type::Key;
        w.code = w.key = engine::Key::W;
        w.pressed = true;
        hud.input(w);
        hud.update_view(record);
        EXPECT_EQ(hud.cached(), build == ui::VudaDashboard::Build::android);
        if (hud.cached()) {
            EXPECT_TRUE(hud.plate_tile()->ready());
            plate_w = hud.plate_tile()->pixel_width();
        }
        gas = *hud.area("gas");
        areas.clear();
        for (const char* key : {"left", "right", "brake", "gas", "crew"}) areas.emplace_back(key, *hud.area(key));
        const Rect map_area = hud._map_area();
        areas.emplace_back("minimap", map_area);
        engine::CanvasGl painter, screen;
        EXPECT_TRUE(hud.render(painter)) << painter.error();
        engine::RenderTarget target(W, H);
        EXPECT_TRUE(target.ok());
        EXPECT_TRUE(screen.begin(W, H, target.framebuffer()));
        const Vec2 backdrop[4] = {{0, 0}, {float(W), 0}, {float(W), float(H)}, {0, float(H)}};
        screen.polygon(backdrop, engine::rgba_hex(0x3c5a46ff));  // a grassy ground under the HUD
        hud.composite(screen);
        screen.end();
        hud.paint(rec);
        const Image image = target.read_pixels();
        EXPECT_TRUE(engine::image_write::write_png(dir + "/" + name, image));
        return image;
    };
    const Image tiled = picture(ui::VudaDashboard::Build::android, tiled_rec, "touch_dashboard_tiles.png");
    const Image direct = picture(ui::VudaDashboard::Build::desktop, direct_rec, "touch_dashboard_direct.png");
    ASSERT_EQ(plate_w, 1281);

    // The frame with tiles copies regions: the four pedals, the backdrop and the silhouette.
    using K = engine::CanvasCommand::Kind;
    auto copies = [](const engine::CanvasRecorder& rec) {
        return std::count_if(rec.commands.begin(), rec.commands.end(), [](const engine::CanvasCommand& c) {
            return c.kind == engine::CanvasCommand::Kind::Image && c.image != &ui::Paint::_dot();
        });
    };
    EXPECT_EQ(copies(tiled_rec), 6);
    EXPECT_EQ(copies(direct_rec), 0);
    EXPECT_FALSE(tiled_rec.find_text("Газ")) << "the pedal captions come from the tile";
    EXPECT_TRUE(direct_rec.find_text("Газ"));
    EXPECT_LT(tiled_rec.commands.size() + 40, direct_rec.commands.size());
    std::printf("draw commands a redraw: %zu with tiles, %zu drawn directly\n", tiled_rec.commands.size(),
                direct_rec.commands.size());
    const engine::CanvasCommand* copy = nullptr;
    for (const auto& c : tiled_rec.commands)
        if (c.kind == K::Image && c.rect.x == gas.x - 3 && c.rect.y == gas.y - 3) copy = &c;
    ASSERT_TRUE(copy) << "the gas pedal's copy fills its area grown by 3";
    EXPECT_FLOAT_EQ(copy->rect.w, gas.w + 6);
    ASSERT_TRUE(copy->src);
    const Rect pressed = ui::VudaDashboard::_button_region(3, 1);
    EXPECT_FLOAT_EQ(copy->src->y, pressed.y * 1.75f) << "the pressed row of the plate";
    EXPECT_FLOAT_EQ(copy->src->x, pressed.x * 1.75f);

    // The two pictures match closely, area by area.
    auto mean_difference = [&](Rect r) {
        double sum = 0;
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x, ++n) sum += distance(tiled.pixel(x, y), direct.pixel(x, y));
        return n ? sum / n : 0.0;
    };
    const double overall = mean_difference({0, 0, float(W), float(H)});
    EXPECT_LT(overall, 1.0);
    std::printf("whole picture: mean difference %.3f\n", overall);
    // For the eye: the pedals and crew card of both side by side over their difference (× 4).
    const int cx = 1500, cy = 740, cw = W - cx, ch = H - cy;
    Image sheet(2 * cw, 2 * ch);
    auto put = [&](int x, int y, Color c) {
        uint8_t* p = &sheet.rgba[(size_t(y) * size_t(sheet.width) + size_t(x)) * 4];
        p[0] = uint8_t(std::min(1.0f, c.r) * 255), p[1] = uint8_t(std::min(1.0f, c.g) * 255);
        p[2] = uint8_t(std::min(1.0f, c.b) * 255), p[3] = 255;
    };
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const Color a = tiled.pixel(cx + x, cy + y), b = direct.pixel(cx + x, cy + y);
            put(x, y, a);
            put(cw + x, y, b);
            const float d = 4 * distance(a, b) / 255;
            put(x, ch + y, {d, d, d, 1});
        }
    EXPECT_TRUE(engine::image_write::write_png(dir + "/touch_dashboard_compare.png", sheet));
    for (const auto& [key, a] : areas) {
        const Rect px{a.x * 1.6f, a.y * 1.6f, a.w * 1.6f, a.h * 1.6f};
        const double d = mean_difference(px);
        EXPECT_LT(d, 6.0) << key;
        std::printf("%s: mean difference %.2f\n", key.c_str(), d);
    }
    EXPECT_LT(distance(tiled.pixel(int((gas.x + gas.w / 2) * 1.6f), int((gas.y + 8) * 1.6f)), ui::PAPER), 24)
        << "the gas pedal pressed";
}

}  // namespace
