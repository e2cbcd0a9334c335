// The figures drawn off-screen on EGL (llvmpipe): a contact sheet of the eight rider styles and
// the gun models, a fire fight over the valley with riders aiming and tracers, and the on-foot
// camera's view over the shoulder and in first person. The pictures are saved in the build's
// test-output folder and probed where known colours must show.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "mesh/shapes.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/render_target.h"
#include "figures/devices.h"
#include "figures/guns.h"
#include "figures/pose.h"
#include "figures/rider_rig.h"
#include "figures/riders.h"
#include "firefight.h"
#include "sim/seats.h"

using namespace engine;

namespace {

// One context serves the whole test process, made on the first call. A failed creation leaves a
// null pointer that is kept too, so later tests skip without trying again. It is made current on
// each call because the GL calls that follow need a current context on this thread.
GlContext* gl() {
    static std::unique_ptr<GlContext> ctx = GlContext::create_offscreen();
    if (ctx) ctx->make_current();
    return ctx.get();
}

// Creating the folder on each call costs little and does nothing when it is already there, so no
// test depends on another having run first.
std::string out(const std::string& name) {
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

// The 0.02 per channel is about 5 of 255 steps, enough to absorb rounding in the stored picture.
bool background(Color c, Color bg) {
    return std::fabs(c.r - bg.r) < 0.02f && std::fabs(c.g - bg.g) < 0.02f && std::fabs(c.b - bg.b) < 0.02f;
}

// Hue distance, so lighting does not matter.
float hue(Color c) {
    // The result lies on a circle of length 6: red at 0, green at 2, blue at 4.
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    // Grey has no hue and gets 0, the same as red. Callers must therefore rule out grey
    // themselves, as hue_near does with its chroma test.
    if (mx - mn < 1e-4f) return 0;
    float h;
    // std::fmod keeps the sign, so a red with more blue than green comes out negative and is
    // wrapped at the end: (1, 0, 0.5) gives -0.5, then 5.5.
    if (mx == c.r) h = std::fmod((c.g - c.b) / (mx - mn), 6.0f);
    else if (mx == c.g) h = (c.b - c.r) / (mx - mn) + 2;
    else h = (c.r - c.g) / (mx - mn) + 4;
    return h < 0 ? h + 6 : h;
}
float hue_gap(Color a, Color b) {
    const float d = std::fabs(hue(a) - hue(b));
    return std::min(d, 6 - d);
}

// Whether a pixel within r of px has about the hue of want (and is not grey).
bool hue_near(const Image& img, Vec2 px, int r, Color want, float gap = 0.3f) {
    // Searches a square of side 2r + 1 and stops at the first match, so one fitting pixel is
    // enough. A small r makes the probe strict about position, a larger one forgives a slightly
    // shifted model.
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int x = int(px.x) + dx, y = int(px.y) + dy;
            // Pixels off the picture are skipped, not clamped, so a point projected well outside
            // gives false and fails the expectation instead of reading out of range.
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            const Color c = img.pixel(x, y);
            // Without this floor near-grey pixels would match by chance, as their hue is mostly
            // rounding noise and pure grey counts as red.
            const float chroma = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
            if (chroma > 0.08f && hue_gap(c, want) < gap) return true;
        }
    return false;
}

// Asks only that something covers the spot, whatever its colour. It relies on a flat backdrop,
// which is why the contact sheet turns the sky off.
bool drawn_near(const Image& img, Vec2 px, int r, Color bg) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int x = int(px.x) + dx, y = int(px.y) + dy;
            if (x >= 0 && y >= 0 && x < img.width && y < img.height && !background(img.pixel(x, y), bg)) return true;
        }
    return false;
}

// A (kind, seat) of each colour style.
std::array<std::pair<int, int>, 8> style_seats() {
    // The first seat in kind order wins for each style. A style that no seat yields would keep {0,
    // 0}; the style check after setup in the contact sheet is there to notice a wrong pair.
    std::array<std::pair<int, int>, 8> found{};
    std::array<bool, 8> have{};
    for (int kind = 0; kind < 60; ++kind)
        for (int seat = 0; seat < 4; ++seat) {
            // Seats with a negative limit are passed over, and so are low-roof seats. The style is
            // then used as an index into eight entries, so it has to stay within 0 to 7.
            if (sim::seats::limit(kind, seat) < 0 || figures::crew::low_roof(kind, seat)) continue;
            const int st = figures::crew::style(kind, seat);
            if (!have[size_t(st)]) {
                have[size_t(st)] = true;
                found[size_t(st)] = {kind, seat};
            }
        }
    return found;
}

}  // namespace

TEST(FiguresRender, ContactSheetOfRiderStylesAndGuns) {
    // The skip leaves the test at once. This call must also come before the renderer is built,
    // since it makes the context current.
    if (!gl()) GTEST_SKIP() << "no GL ES 3.0 context here";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const Color bg = Color::hex(0x20242c);
    // With the sky off, untouched pixels keep one known colour and background() can tell them from
    // the model.
    renderer.environment.sky = false;
    renderer.environment.background = bg;
    constexpr int CELL = 160, COLS = 8;
    Image sheet(COLS * CELL, 2 * CELL);
    // Copies one square picture into the sheet row by row, four bytes a pixel. For column 2, row
    // 1, y 0 the copy starts at pixel 160 * 1280 + 320 = 205120, byte 820480. The source must be
    // exactly CELL by CELL, as its row stride is taken from CELL.
    auto blit = [&](const Image& img, int col, int row) {
        for (int y = 0; y < CELL; ++y)
            std::memcpy(&sheet.rgba[(size_t(row * CELL + y) * size_t(COLS * CELL) + size_t(col * CELL)) * 4],
                        &img.rgba[size_t(y) * CELL * 4], size_t(CELL) * 4);
    };
    const auto seats = style_seats();
    for (int st = 0; st < 8; ++st) {
        // A fresh root each round keeps the previous figure and camera out of the picture.
        Node root;
        auto* r = root.add<figures::Crew>();
        // The pairs hold (kind, seat) while setup takes the seat first, hence second before first.
        r->setup(seats[size_t(st)].second, seats[size_t(st)].first, 0, sim::seats::capacity(seats[size_t(st)].first));
        // Done after setup, so whatever placement the figure has by then is replaced by the
        // origin, where the camera looks.
        r->transform.origin = {};
        r->transform.basis = Basis{};
        r->rest_for_display();
        // Upright as in the cabin inspection, so that each look faces the camera.
        r->tick(0.0, 0.3, 0.0, {}, 0, 0, false, 0, {}, true);
        // Stops the test here if the pair does not give the wanted style, because the colour
        // probes below would then compare with the wrong hull colour.
        ASSERT_EQ(r->_style, st);
        auto* cam = root.add<Camera>("Cam");
        cam->fov = 40;
        const Vec3 look{0, 0.75f, 0};
        cam->transform = Transform::looking_at(look + Vec3{0.6f, 0.5f, -3.6f}, look);
        RenderTarget t(CELL, CELL);
        renderer.render_to(t, root, *cam);
        const Image img = t.read_pixels();
        blit(img, st, 0);
        // The suit's middle shows the style's hull colour.
        const Vec3 chest = r->_body->global_transform().xform({0, 0.45f, 0});
        // Turns a world point into pixel coordinates. The size passed in must be that of the
        // render target, or the probes look in the wrong place.
        const Vec2 px = cam->unproject_to_screen(chest, {float(CELL), float(CELL)});
        EXPECT_TRUE(drawn_near(img, px, 2, bg)) << "style " << st;
        // The hue probe searches wider than the coverage probe, 8 pixels against 2, so shading or
        // a detail right at the middle does not hide the suit's colour.
        EXPECT_TRUE(hue_near(img, px, 8, figures::crew::HULL[size_t(st)], 0.25f)) << "style " << st;
        // The offset is in the head node's own space, so the probe follows the head wherever the
        // pose puts it.
        const Vec3 helmet = r->_head->global_transform().xform({0, 0.386f, 0});
        EXPECT_TRUE(hue_near(img, cam->unproject_to_screen(helmet, {float(CELL), float(CELL)}), 6,
                             figures::crew::HULL[size_t(st)], 0.25f))
            << "helmet of style " << st;
    }
    // Guns: the three pistols and the burst rifle, the rapid gun with its rotor, two item guns, the
    // drop rifle and the loaded launcher.
    const std::array<std::shared_ptr<Mesh>, 8> guns = {figures::sidearm::model(0), figures::sidearm::model(1),
                                                       figures::sidearm::model(2), figures::sidearm::burst(),
                                                       figures::sidearm::rapid(), figures::weapon::equipped(30, 2, 3),
                                                       figures::drop_rifle::model(), figures::quad::model(3)};
    // Guns go in the sheet's second row, in the order of the array. Index 4 is the rapid gun,
    // whose rotor is a separate mesh; moving it in the array means changing each test for 4 below.
    for (int g = 0; g < 8; ++g) {
        Node root;
        auto* gun = art::Shapes::mount(root, guns[size_t(g)], "Gun", 0);
        if (g == 4)
            art::Shapes::mount(*gun, figures::sidearm::rotor(), "Rotor", 0)->transform.origin =
                figures::sidearm::ROTOR_MOUNT;
        const Aabb box = guns[size_t(g)]->aabb();
        // The longest side sets the camera distance, with 0.4 as a floor so that a small pistol is
        // not blown up: a gun 0.3 long is framed as 0.4 and seen from 1.04 to the side. The box
        // covers the gun mesh alone, so 0.9 is added for the rotor.
        const float span = std::max({box.size().x, box.size().y, box.size().z, 0.4f}) + (g == 4 ? 0.9f : 0.0f);
        auto* cam = root.add<Camera>("Cam");
        cam->fov = 35;
        // Half of that extra length, toward -z where the rotor sticks out, keeps gun and rotor
        // together in the middle.
        const Vec3 mid = box.center() + Vec3{0, 0, g == 4 ? -0.45f : 0.0f};
        cam->transform = Transform::looking_at(mid + Vec3{span * 2.6f, span * 0.6f, span * 0.4f}, mid);
        RenderTarget t(CELL, CELL);
        renderer.render_to(t, root, *cam);
        const Image img = t.read_pixels();
        blit(img, g, 1);
        const Vec2 px = cam->unproject_to_screen(box.center(), {float(CELL), float(CELL)});
        EXPECT_TRUE(drawn_near(img, px, 8, bg)) << "gun " << g;
        // An empty corner shows that the gun does not fill the cell and that the backdrop has the
        // expected colour.
        EXPECT_TRUE(background(img.pixel(2, 2), bg)) << "gun " << g;
    }
    EXPECT_TRUE(image_write::write_png(out("figures_sheet.png"), sheet));
}

TEST(FiguresRender, FireFightWithRidersAimingAndTracers) {
    if (!gl()) GTEST_SKIP() << "no GL ES 3.0 context here";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    constexpr int W = 480, H = 300;
    auto s = firefight::build(renderer, KORVETH_ASSET_DIR, W, H);
    // The camera is placed after every step, so overview() has the last word on it before the
    // render. Twelve steps also stay within the frames in which the fight still reports its rocket
    // impact.
    for (int i = 0; i < 12; ++i) {
        firefight::step(*s, 1.0 / 60.0);
        firefight::overview(*s);
    }
    RenderTarget target(W, H);
    // These figures are kept for the printouts at the end, since later renders hide parts of the
    // stage.
    const RenderStats stats = renderer.render_to(target, *s->stage, *s->stage->camera);
    const Image img = target.read_pixels();
    EXPECT_TRUE(image_write::write_png(out("figures_firefight.png"), img));
    EXPECT_EQ(s->stage->tracers->drawn(), figures::Tracers::LIMIT) << "a full fight fills the streak batch";
    EXPECT_GT(s->stage->tracers->sparks_drawn(), 0);
    // Every walker has its figure, every rider its muzzle in the origin map.
    for (int slot = 36; slot < 42; ++slot) {
        // Checked first because the lookup by [] on the next line would insert an empty entry for
        // a missing slot.
        ASSERT_EQ(s->stage->pilots.count(slot), 1u) << slot;
        EXPECT_TRUE(s->stage->pilots[slot]->visible);
    }
    int muzzles = 0;
    // A zero flash point counts as a rider without a muzzle position.
    for (const auto& k : s->kits)
        for (const auto* r : k.riders) muzzles += r->flash_point().is_zero() ? 0 : 1;
    EXPECT_GT(muzzles, 10);
    EXPECT_GT(int(s->stage->origins.size()), 10);
    // Probes: streak pixels glow warm (unlit ffe0a1 toward their heads), the riders show.
    const Camera& cam = *s->stage->camera;
    int glowing = 0;
    for (const auto& [id, stroke] : s->stage->tracers->_alive) {
        // Steps back 0.1 from the tip so that the probe lands on the streak and not on its very
        // end.
        const Vec2 px = cam.unproject_to_screen(stroke.tip - stroke.direction * 0.1f, {float(W), float(H)});
        // The margin of one pixel keeps the 3 by 3 block inside the picture, so the reads below
        // need no bounds check.
        if (px.x < 1 || px.y < 1 || px.x >= W - 1 || px.y >= H - 1) continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Color c = img.pixel(int(px.x) + dx, int(px.y) + dy);
                // The colour ffe0a1 is about (1.00, 0.88, 0.63) and passes all three limits; a
                // white pixel fails because its blue equals its green.
                if (c.r > 0.85f && c.g > 0.6f && c.b < c.g) {
                    ++glowing;
                    // Ends both loops, so a streak counts at most once however many of its pixels
                    // glow.
                    dx = dy = 2;
                }
            }
    }
    EXPECT_GE(glowing, 8) << "streak heads seen in the picture";
    const figures::Crew& rider = *s->kits[0].riders[1];
    const Vec3 head = rider._head->global_transform().xform({0, 0.386f, 0});
    const Vec2 hp = cam.unproject_to_screen(head, {float(W), float(H)});
    EXPECT_TRUE(hue_near(img, hp, 2, figures::crew::HULL[size_t(rider._style)])) << "a rider's helmet";
    {
        // Every vehicle in the picture shows its riders: hiding a kit's riders changes pixels
        // around their heads.
        for (const auto& k : s->kits) {
            ASSERT_NE(k.node, nullptr) << "slot " << k.slot << " is drawn with its kit";
            ASSERT_FALSE(k.riders.empty()) << k.slot;
            for (auto* r : k.riders) r->visible = false;
            // Renders into the same target again and then reads it. The earlier picture is a copy
            // in memory and stays as it was for the comparison.
            const Image bare = (renderer.render_to(target, *s->stage, *s->stage->camera), target.read_pixels());
            for (auto* r : k.riders) r->visible = true;
            int changed = 0;
            for (const auto* r : k.riders) {
                const Vec2 at = cam.unproject_to_screen(r->_head->global_transform().xform({0, 0.386f, 0}),
                                                        {float(W), float(H)});
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const int x = int(at.x) + dx, y = int(at.y) + dy;
                        if (x < 0 || y < 0 || x >= W || y >= H) continue;
                        const Color a = img.pixel(x, y), b = bare.pixel(x, y);
                        // Adds 1 for a pixel whose three channel differences sum to more than
                        // 0.06. The count is shared by the kit's riders, so it proves that riders
                        // show, not that each one does.
                        changed += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.06f;
                    }
            }
            EXPECT_GT(changed, 6) << "riders of slot " << k.slot << " show";
        }
    }
    {
        // The breakdown: the stage without the kits, then without the walkers too.
        for (auto& k : s->kits)
            if (k.node) k.node->visible = false;
        // Parts are hidden one after another and stay hidden, so the drop between two neighbouring
        // counts is the cost of the part just removed. Visibility is restored afterwards.
        const int no_kits = renderer.render_to(target, *s->stage, *s->stage->camera).draw_calls;
        for (auto& [slot, p] : s->stage->pilots) p->visible = false;
        const int no_walkers = renderer.render_to(target, *s->stage, *s->stage->camera).draw_calls;
        s->stage->tracers->visible = false;
        const int bare = renderer.render_to(target, *s->stage, *s->stage->camera).draw_calls;
        std::printf("draw calls: all %d, without kits %d, without walkers %d, without tracers %d\n", stats.draw_calls,
                    no_kits, no_walkers, bare);
        for (auto& k : s->kits)
            if (k.node) k.node->visible = true;
        for (auto& [slot, p] : s->stage->pilots) p->visible = true;
        s->stage->tracers->visible = true;
    }
    std::printf("fire fight: %d draw calls, %d triangles, %d instances\n", stats.draw_calls, stats.triangles,
                stats.instances);
}

TEST(FiguresRender, OnFootCameraView) {
    if (!gl()) GTEST_SKIP() << "no GL ES 3.0 context here";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    constexpr int W = 400, H = 260;
    auto s = firefight::build(renderer, KORVETH_ASSET_DIR, W, H, true);
    // The own walker starts 9 on the +z side of the fight's centre and yaw 0 looks toward -z, so
    // this faces the vehicles.
    s->stage->sight->yaw = 0.0;  // toward the fight
    s->stage->sight->pitch = -0.05;
    // There is no overview() call here, because the picture must come from the camera as the sight
    // leaves it.
    for (int i = 0; i < 10; ++i) firefight::step(*s, 1.0 / 60.0);
    RenderTarget target(W, H);
    renderer.render_to(target, *s->stage, *s->stage->camera);
    const Image shoulder = target.read_pixels();
    EXPECT_TRUE(image_write::write_png(out("figures_foot_camera.png"), shoulder));
    figures::Pilot& me = *s->stage->pilots.at(0);
    EXPECT_FALSE(s->stage->sight->close);
    EXPECT_TRUE(me.visible);
    // The own figure shows right of centre, below the aim: its helmet's colour is the own head's.
    const Camera& cam = *s->stage->camera;
    const Vec3 helmet = me._helmet->global_transform().xform({0, 0.383f, 0});
    const Vec2 hp = cam.unproject_to_screen(helmet, {float(W), float(H)});
    EXPECT_LT(hp.x, W / 2.0f) << "over the right shoulder: the figure stands left of the aim";
    EXPECT_TRUE(hue_near(shoulder, hp, 4, Color::hex(0x226a65))) << "the own helmet";
    // First person: the view model (sleeve and held gun) fills the lower right.
    s->stage->sight->first_person = true;
    // The flag takes effect while the stage draws a state, so steps are needed before close and
    // visible can be checked.
    for (int i = 0; i < 3; ++i) firefight::step(*s, 1.0 / 60.0);
    EXPECT_TRUE(s->stage->sight->close);
    EXPECT_FALSE(me.visible);
    renderer.render_to(target, *s->stage, *s->stage->camera);
    const Image first = target.read_pixels();
    EXPECT_TRUE(image_write::write_png(out("figures_first_person.png"), first));
    // The fist holding the gun, right of centre in the lower half.
    const Vec3 fist = s->stage->sight->sleeve->global_transform().xform({0, -0.03f, 0.03f});
    const Vec2 sp = cam.unproject_to_screen(fist, {float(W), float(H)});
    // The point has to be inside the picture before the colour probes mean anything. Screen y
    // grows downward, so more than H / 2 is the lower half.
    ASSERT_GE(sp.x, 0);
    ASSERT_LT(sp.x, W);
    ASSERT_GE(sp.y, 0);
    ASSERT_LT(sp.y, H);
    EXPECT_GT(sp.x, W / 2.0f);
    EXPECT_GT(sp.y, H / 2.0f);
    EXPECT_TRUE(hue_near(first, sp, 3, Color::hex(0x26394c))) << "the dark fist";
    // The red sleeve runs from the fist down and back toward the viewer, off the bottom edge.
    bool sleeve = false;
    // Walks right from the fist along the bottom seven rows, 253 to 259. Steps of 4 with a radius
    // of 3 overlap, so no column in between is missed.
    for (float x = sp.x; x < sp.x + 80 && !sleeve; x += 4) sleeve = hue_near(first, {x, H - 4.0f}, 3, Color::hex(0xe44d2c));
    EXPECT_TRUE(sleeve) << "the red sleeve below the fist";
}

// In the emergency state a soldier far from the own walker is drawn as the low-detail scout: its
// green torso shows where the soldier stands.
TEST(FiguresRender, FarSoldierAsScoutInTheEmergencyState) {
    if (!gl()) GTEST_SKIP() << "no GL ES 3.0 context here";
    GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    constexpr int W = 400, H = 260;
    auto s = firefight::build(renderer, KORVETH_ASSET_DIR, W, H, true);
    int far = -1;
    // Starts at 1 to pass over the own walker in slot 0, and takes the first other soldier on
    // foot.
    for (size_t i = 1; i < s->state.cars.size() && far < 0; ++i)
        if (s->state.cars[i].walk) far = int(i);
    ASSERT_GE(far, 0);
    // With the own walker at +9 this puts the soldier 29 away. step() never writes foot, so the
    // position holds through the steps below.
    s->state.cars[size_t(far)].foot = firefight::centre() + sim::Vec2{0, -20};
    s->stage->quality.emergency = true;
    for (int i = 0; i < 3; ++i) firefight::step(*s, 1.0 / 60.0);
    firefight::overview(*s);
    RenderTarget target(W, H);
    renderer.render_to(target, *s->stage, *s->stage->camera);
    const Image img = target.read_pixels();
    EXPECT_TRUE(image_write::write_png(out("figures_far_scout.png"), img));
    ASSERT_EQ(s->stage->_scouts.count(far), 1u);
    EXPECT_TRUE(s->stage->_scouts.at(far)->visible);
    // Together with the check before it this shows a swap: the detailed figure still exists but is
    // hidden, so the soldier is not drawn twice.
    EXPECT_FALSE(s->stage->pilots.at(far)->visible);
    const Vec3 torso = s->stage->_scouts.at(far)->global_transform().xform({0, 1, 0});
    const Vec2 px = s->stage->camera->unproject_to_screen(torso, {float(W), float(H)});
    // The torso is small at this range, over 40 from the camera, hence the tight radius of 2.
    EXPECT_TRUE(hue_near(img, px, 2, Color::hex(0x226a65))) << "the scout's torso at " << px.x << "," << px.y;
}
