// The stage's camera over whole frames: the overhead boom over a parachute drop, the explosion
// kick in the view matrix, and the pictures of both (off-screen on EGL, llvmpipe) for a person to
// look at in build/test-output.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/material.h"
#include "engine/gfx/render_target.h"
#include "kick_scene.h"
#include "sim/map.h"
#include "sim/modules.h"
#include "stage/view.h"

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int W = 320, H = 240;
constexpr double DT = 1.0 / 60.0;

std::string output(const std::string& name) {
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

// The own walker coming down under its canopy beside the road.
struct Drop {
    net::wire::FrameState state;
    std::unique_ptr<View> stage;
    explicit Drop(engine::Renderer& renderer) {
        const sim::Map map;  // the road's samples are baked by the first map of the process
        state = kick_scene::alone();
        net::wire::CarView& me = state.cars[0];
        me.walk = true;
        me.foot = sim::Map::at(60.0, 9.0);
        me.pos = me.foot;
        stage = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
        stage->resize(W, H);
        stage->enter();
    }
    net::wire::CarView& me() { return state.cars[0]; }
    void draw() { stage->draw_state(state, DT, false, 0.0, -1); }
    figures::Pilot* figure() const {
        auto it = stage->pilots.find(0);
        return it == stage->pilots.end() ? nullptr : it->second;
    }
    // The figure's chest on the picture, (-1, -1) behind the camera.
    Vec2 on_screen() const {
        return stage->camera->unproject_to_screen(figure()->global_position() + Vec3{0, 1.0f, 0}, {float(W), float(H)});
    }
};

bool inside(Vec2 p) { return p.x >= 0 && p.x < W && p.y >= 0 && p.y < H; }

// A drop from 9.2 m at 4 m/s: the boom follows the figure down, so it stays on the picture all the
// way; a figure that is not shown (parked) or a walker knocked down leaves the boom over the
// ground point, the knocked-down one 3 m higher and 2 m farther back.
TEST(StageBoom, FollowsTheFallingFigure) {
    engine::Renderer renderer;
    Drop d(renderer);
    for (double z = 9.2; z > 0.02; z -= 4.0 * DT) {
        d.me().z = z;
        d.draw();
        ASSERT_NE(d.figure(), nullptr);
        ASSERT_TRUE(d.figure()->visible);
        EXPECT_EQ(d.stage->view_mode, 1);
        const Vec2 seen = d.on_screen();
        EXPECT_TRUE(inside(seen)) << "at " << z << " m the figure is at " << seen.x << ", " << seen.y;
        if (z > 0.12) {
            const Vec3 want = d.figure()->global_position() + Vec3{0, 2.28f + 5.8f, 12.5f};
            EXPECT_NEAR(d.stage->camera->transform.origin.y, want.y, 1e-3) << z;
            EXPECT_NEAR(d.stage->camera->transform.origin.z, want.z, 1e-3) << z;
        }
    }

    const sim::Vec2 foot = d.me().foot;
    struct Case {
        const char* name;
        bool park;
        double z, out;
        Vec3 eye;
    };
    const Case cases[] = {
        {"hidden", true, 6.0, 0.0, Vec3{0, 0.06f + 2.28f + 5.8f, 12.5f}},
        {"knocked down", false, 0.0, 3.0, Vec3{0, 0.06f + 0.8f + 12.4f + 3, 7.1f + 2}},
    };
    for (const Case& c : cases) {
        d.me().park = c.park;
        d.me().z = c.z;
        d.me().out = c.out;
        d.stage->_flying = 0;
        d.draw();
        EXPECT_FALSE(d.figure()->visible) << c.name;
        const Vec3 eye = d.stage->camera->transform.origin;
        EXPECT_NEAR(eye.x, foot.x + c.eye.x, 1e-3) << c.name;
        EXPECT_NEAR(eye.y, c.eye.y, 1e-3) << c.name;
        EXPECT_NEAR(eye.z, foot.y + c.eye.z, 1e-3) << c.name;
    }
}

// The blast's pulse shifts the view, not the camera node, by 0.132 m times its strength.
TEST(StageKick, OffsetFollowsTheBlastAndDecays) {
    engine::Renderer renderer;
    for (const std::string& line : kick_scene::check(renderer, KORVETH_ASSET_DIR)) ADD_FAILURE() << line;
}

// Pictures: the drop at three heights, each with the figure on it, and the first frames of a
// blast 3 m ahead of the car.
TEST(StagePictures, DropAndBlast) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    engine::RenderTarget target(W, H);
    ASSERT_TRUE(target.ok());

    Drop d(renderer);
    const double heights[] = {9.2, 5.0, 1.2};
    int shown = 0;
    for (double z = 9.2; z > 1.0 && shown < 3; z -= 4.0 * DT) {
        d.me().z = z;
        d.draw();
        if (z > heights[shown] + 1e-9) continue;
        renderer.render_to(target, *d.stage, *d.stage->camera);
        char name[40];
        std::snprintf(name, sizeof name, "stage_drop_%.1fm.png", heights[shown]);
        EXPECT_TRUE(engine::image_write::write_png(output(name), target.read_pixels()));
        EXPECT_TRUE(inside(d.on_screen())) << name;
        ++shown;
    }
    EXPECT_EQ(shown, 3);

    auto blast = kick_scene::build(renderer, KORVETH_ASSET_DIR, 3.0);
    engine::RenderTarget frame(kick_scene::WIDTH, kick_scene::HEIGHT);
    for (int k = 1; k <= 4; ++k) {
        const kick_scene::Sample s = kick_scene::frame(*blast, renderer, &frame);
        EXPECT_NEAR(s.view_shift, kick_scene::expected(k * kick_scene::DT, 3.0), 2e-4) << k;
        EXPECT_TRUE(engine::image_write::write_png(output("stage_blast_" + std::to_string(k) + ".png"),
                                                   frame.read_pixels()));
    }
}

// The combat-effect warm-up, made on the first world frame as the browser client makes it,
// compiles every program the first combat frame needs: a rocket blast beside a car that is
// wrecked by it (fireball, smoke, thrown parts and their shades) while a machine gun fires.
// The programs are counted on a context of this test's own, so nothing drawn before counts.
TEST(StageWarmUp, TheFirstBlastCompilesNothing) {
    auto gl = engine::GlContext::create_offscreen();
    if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
    engine::GlRenderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    engine::RenderTarget target(kick_scene::WIDTH, kick_scene::HEIGHT);
    ASSERT_TRUE(target.ok());

    auto scene = kick_scene::build(renderer, KORVETH_ASSET_DIR, 6.0);
    net::wire::FrameState& s = scene->state;
    s.impacts.clear();
    const net::wire::CarView& me = s.cars[0];
    const sim::Vec2 forward{-std::sin(me.yaw), -std::cos(me.yaw)};
    net::wire::CarView& other = s.cars[1];
    other.park = false;
    other.kind = 3;
    other.pos = scene->blast.pos;
    other.yaw = me.yaw;
    View& v = *scene->stage;
    auto draw = [&] {
        v.draw_state(s, kick_scene::DT, false, 0.0, -1);
        return renderer.render_to(target, v, *v.camera);
    };
    v.prepare_combat_effects();
    draw();
    // The pieces stand behind the eye: the warm frame shows nothing of them.
    EXPECT_TRUE(engine::image_write::write_png(output("stage_warm_frame.png"), target.read_pixels()));
    for (int k = 0; k < 3; ++k) draw();
    ASSERT_EQ(v.camera->child("EffectWarmUp"), nullptr);

    s.impacts.push_back(scene->blast);
    other.core = 3;
    other.mask = 0xff;
    sim::Pulse shot;
    shot.id = 9;
    shot.owner = 1;
    shot.module = sim::modules::RAPID;
    shot.pos = me.pos + forward * 4.0;
    shot.dir = forward * -1.0;
    shot.z = 1.2;
    s.shots.push_back(shot);
    int compiled = 0, instanced_unlit = 0;
    for (int k = 0; k < 6; ++k) {
        compiled += draw().programs_compiled;
        const engine::DrawList& list = renderer.draw_list();
        for (const auto* items : {&list.opaque, &list.transparent})
            for (const engine::DrawItem& it : *items)
                instanced_unlit += it.instanced() && it.material->shading == engine::Shading::Unlit;
        shot.pos = shot.pos - forward * 0.6;
        s.shots[0] = shot;
    }
    EXPECT_GT(instanced_unlit, 0) << "the blast drew no instanced effect";
    EXPECT_EQ(compiled, 0) << "the first blast frames compiled " << compiled << " programs";
    EXPECT_TRUE(engine::image_write::write_png(output("stage_first_blast.png"), target.read_pixels()));
}

}  // namespace
