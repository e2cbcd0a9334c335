#include "stage/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/multi_mesh_node.h"
#include "vehicles/kit.h"
#include "sim/fleet.h"

namespace {

using net::wire::FrameState;

FrameState frame(int id = 0) {
    FrameState s;
    s.tick = -1;
    s.id = id;
    s.cars.resize(44);
    for (int i = 0; i < 44; ++i) s.cars[i].slot = i;
    s.houses = std::make_shared<std::vector<sim::Site>>(3);
    return s;
}

// The stage over the null renderer, on a clock of the test's own, in a 1920 x 1080 window.
struct Stage {
    engine::Renderer renderer;
    Valley* road = nullptr;
    std::unique_ptr<View> view;
    int64_t now = 1000000;
    Stage() {
        view = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
        view->clock = [this] { return now; };
        view->resize(1920, 1080);
        view->enter();
        road = view->road;
    }
    void draw(FrameState& s, double dt, bool garage = false, double age = 0.0, int target = -1) {
        now += int64_t(std::llround(std::isfinite(dt) ? dt * 1e6 : 16000));
        view->draw_state(s, dt, garage, age, target);
    }
};

TEST(ViewStartUp, SkySunRoadCameraRing) {
    Stage st;
    const engine::Environment& env = st.renderer.environment;
    EXPECT_TRUE(env.sky);
    EXPECT_FALSE(env.fog_enabled);
    EXPECT_FLOAT_EQ(env.fog_density, 0.0023f);
    EXPECT_FLOAT_EQ(env.sun_energy, 1.2f);
    // The sun's light travels along about (0.387, -0.777, -0.496).
    const engine::Vec3 toward = env.sun_direction.normalized();
    EXPECT_NEAR(toward.x, -0.387f, 2e-3);
    EXPECT_NEAR(toward.y, 0.777f, 2e-3);
    EXPECT_NEAR(toward.z, 0.496f, 2e-3);
    ASSERT_NE(st.road, nullptr);
    EXPECT_TRUE(st.road->built());
    EXPECT_EQ(st.road->theme, 0);
    EXPECT_EQ(st.road->parent(), st.view.get());
    EXPECT_EQ(st.road->stars.size(), 21u);
    ASSERT_FALSE(st.road->flowers.empty());
    ASSERT_NE(st.view->camera, nullptr);
    EXPECT_FLOAT_EQ(st.view->camera->far, 620.0f);
    ASSERT_NE(st.view->door_ring, nullptr);
    EXPECT_FALSE(st.view->door_ring->visible);
    EXPECT_EQ(st.view->quality_level(), 3);
    EXPECT_FALSE(st.view->lite);
    EXPECT_EQ(st.view->scenery->level, 3);
    // The flowers take the level's range.
    EXPECT_FLOAT_EQ(st.road->flowers[0]->visibility_range_end, 98.0f);
    EXPECT_FLOAT_EQ(st.road->flowers[0]->visibility_range_end_margin, 15.0f);
}

TEST(ViewQuality, ApplicationFollowsTheGovernor) {
    struct Case {
        std::string name;
        int mode;
        bool emergency, minimal;
        float far;
        float flower_end, flower_margin;
        bool lite;
        float scale;
    };
    const std::vector<Case> cases = {
        {"fixed 1", 1, false, false, 620, 44, 15, true, 0.66f},
        {"fixed 2", 2, false, false, 620, 68, 15, true, 0.82f},
        {"fixed 4", 4, false, false, 620, 142, 15, false, 1.0f},
        {"emergency", 1, true, false, 184, 30, 4, true, std::sqrt(360000.0f / (1920 * 1080))},
        {"minimal", 1, true, true, 148, 30, 4, true, std::sqrt(240000.0f / (1920 * 1080))},
    };
    for (const Case& c : cases) {
        Stage st;
        View& v = *st.view;
        if (c.emergency) v.quality.touch = true;  // a touch device, as the page would say
        v.set_quality(c.mode);
        if (c.emergency) {
            // Four stalled frames rescue the touch device; a slow emergency goes minimal.
            FrameState s = frame();
            for (int i = 0; i < 5; ++i) st.draw(s, 0.09);
            ASSERT_TRUE(v.quality.emergency) << c.name;
            if (c.minimal)
                for (int i = 0; i < 40; ++i) st.draw(s, 0.07);
            ASSERT_EQ(v.quality.minimal, c.minimal) << c.name;
        }
        EXPECT_FLOAT_EQ(v.camera->far, c.far) << c.name;
        EXPECT_EQ(st.renderer.environment.fog_enabled, c.emergency) << c.name;
        EXPECT_EQ(st.road->_compact_track != nullptr && st.road->_compact_track->visible, c.emergency) << c.name;
        EXPECT_EQ(st.road->_full_track.front()->visible, !c.emergency) << c.name;
        EXPECT_EQ(v.scenery->compact, c.emergency) << c.name;
        EXPECT_EQ(v.tracers_compact, c.emergency) << c.name;
        EXPECT_FLOAT_EQ(st.road->flowers[1]->visibility_range_end, c.flower_end) << c.name;
        EXPECT_FLOAT_EQ(st.road->flowers[1]->visibility_range_end_margin, c.flower_margin) << c.name;
        EXPECT_EQ(v.lite, c.lite) << c.name;
        EXPECT_NEAR(v.render_scale(), c.scale, 1e-3) << c.name;
    }
}

TEST(ViewQuality, SamplingGateAndEmptyWindow) {
    Stage st;
    View& v = *st.view;
    FrameState s = frame();
    // Set before entering the scene: applied on entering.
    View early(nullptr, KORVETH_ASSET_DIR);
    early.set_quality(2);
    EXPECT_EQ(early.applied, 0);
    early.enter();
    EXPECT_EQ(early.applied, 1);
    EXPECT_NEAR(early.render_scale(), 0.82f, 1e-6);

    st.draw(s, 0.016);
    EXPECT_TRUE(v._sampling);
    st.draw(s, 0.016, true);
    EXPECT_FALSE(v._sampling) << "the garage is not sampled";
    EXPECT_DOUBLE_EQ(v.quality.warmup(), 2.5) << "stopping restarts the governor";
    v.set_active(false);
    st.draw(s, 0.016);
    EXPECT_FALSE(v._sampling);
    v.set_active(true);
    st.draw(s, 0.016);
    EXPECT_TRUE(v._sampling);

    // A window of no size and frame times of 0 or NaN never reach the scale or the clocks.
    v.resize(0, 0);
    v.set_quality(0);
    EXPECT_TRUE(std::isfinite(v.render_scale()));
    v.quality.touch = true;
    v.quality._rescue();
    v.resize(0, 0);
    v.set_quality(1);
    EXPECT_TRUE(std::isfinite(v.render_scale()));
    for (double dt : {0.0, std::nan(""), -1.0, std::numeric_limits<double>::infinity()}) {
        s.cars[0].walk = true;
        v.door_position = sim::Vec2{3, 4};
        st.view->draw_state(s, dt, false, std::nan(""), -1);
        EXPECT_TRUE(std::isfinite(v.elapsed)) << dt;
        EXPECT_TRUE(std::isfinite(v.drawn_age)) << dt;
        EXPECT_TRUE(std::isfinite(v.door_ring->transform.basis.x.x)) << dt;
    }
}

TEST(ViewQuality, TouchFollowsWindowResizes) {
    Stage st;
    View& v = *st.view;
    // A desktop window keeps its scale whatever its size.
    v.resize(3840, 2160);
    EXPECT_NEAR(v.render_scale(), 1.0f, 1e-6);
    v.quality.touch = true;
    v.set_quality(0);
    ASSERT_EQ(v.quality_level(), 2);
    struct Size {
        int width, height;
        double scale;
    };
    for (const Size& s : std::vector<Size>{{2400, 1080, std::sqrt(2200000.0 / 2592000.0)},
                                           {1000, 500, 0.94},
                                           {0, 0, 0.94},
                                           {4000, 3000, std::sqrt(2200000.0 / 12000000.0)}}) {
        v.resize(s.width, s.height);
        EXPECT_NEAR(v.render_scale(), s.scale, 1e-3) << s.width << "x" << s.height;
    }
}

TEST(ViewFrame, TownSynchronisation) {
    struct Case {
        std::string name;
        bool minimal, garage, walking, working;
        double dt;
        int frames;
        int syncs;
        double synced_dt;
    };
    const std::vector<Case> cases = {
        {"every frame outside the garage", false, false, false, false, 0.016, 10, 10, 0.016},
        {"minimal while driving: every 0.1 s", true, false, false, false, 0.03, 12, 3, 0.12},
        {"minimal on foot: every frame", true, false, true, false, 0.03, 12, 12, 0.03},
        {"minimal working: every frame", true, false, false, true, 0.03, 12, 12, 0.03},
        {"garage: every 0.25 s", false, true, false, false, 0.05, 12, 2, 0.25},
    };
    for (const Case& c : cases) {
        Stage st;
        View& v = *st.view;
        FrameState s = frame();
        s.cars[0].walk = c.walking;
        s.cars[0].push = c.working ? 2 : -1;
        s.cars[0].build = -1;
        s.sites_changed = false;
        st.draw(s, c.dt, c.garage);  // the first frame synchronises the dirty start
        const int before = v.town_sync.count;
        v.quality.minimal = c.minimal;
        for (int i = 0; i < c.frames; ++i) st.draw(s, c.dt, c.garage);
        EXPECT_EQ(v.town_sync.count - before, c.syncs) << c.name;
        EXPECT_NEAR(v.town_sync.dt, c.synced_dt, 1e-9) << c.name;
        EXPECT_TRUE(v.town_sync.unchanged) << c.name;
        EXPECT_TRUE(v.scenery->set_up) << c.name;
    }

    // Without the key every synchronisation is told the sites changed; with it true the stage
    // clears it after reading.
    Stage st;
    FrameState s = frame();
    s.cars[0].mission = 2;
    for (int i = 0; i < 3; ++i) {
        st.draw(s, 0.016, false, 0.0, 5);
        EXPECT_FALSE(st.view->town_sync.unchanged);
        EXPECT_FALSE(s.sites_changed.has_value());
    }
    EXPECT_EQ(st.view->town_sync.target, 5);
    EXPECT_TRUE(st.view->town_sync.repair_target);
    s.sites_changed = true;
    st.draw(s, 0.016);
    EXPECT_FALSE(st.view->town_sync.unchanged);
    ASSERT_TRUE(s.sites_changed.has_value());
    EXPECT_FALSE(*s.sites_changed);
    st.draw(s, 0.016);
    EXPECT_TRUE(st.view->town_sync.unchanged);
    st.draw(s, 0.3, true, 0.0, 5);
    EXPECT_EQ(st.view->town_sync.target, -1) << "no task target in the garage";
}

TEST(ViewFrame, StarsDoorRingAndGarage) {
    struct Case {
        std::string name;
        bool walking;
        double z, out;
        bool door;
        bool ring;
    };
    const std::vector<Case> cases = {
        {"on foot at a door", true, 0.0, 0.0, true, true},
        {"airborne", true, 0.03, 0.0, true, false},
        {"knocked out", true, 0.0, 1.5, true, false},
        {"in a car", false, 0.0, 0.0, true, false},
        {"no door given", true, 0.0, 0.0, false, false},
    };
    for (const Case& c : cases) {
        Stage st;
        FrameState s = frame();
        s.cars[0].walk = c.walking;
        s.cars[0].z = c.z;
        s.cars[0].out = c.out;
        s.cars[0].stars = 0b101;
        if (c.door) st.view->door_position = sim::Vec2{10, -4};
        st.draw(s, 0.25);
        EXPECT_EQ(st.view->door_ring->visible, c.ring) << c.name;
        if (c.ring) {
            const float k = float(0.92 + 0.11 * std::sin(4.0 * 0.25));
            EXPECT_NEAR(st.view->door_ring->transform.basis.y.y, k, 1e-5);
            EXPECT_NEAR(st.view->door_ring->transform.origin.x, 10.0f, 1e-6);
            EXPECT_NEAR(st.view->door_ring->transform.origin.y, 0.16f, 1e-6);
            EXPECT_NEAR(st.view->door_ring->transform.origin.z, -4.0f, 1e-6);
        }
        // On foot every star hides; in a car the taken ones (bits 0 and 2) hide, and the others
        // turn with the stage's time.
        for (int i = 0; i < 21; ++i) {
            const bool taken = c.walking || i == 0 || i == 2;
            EXPECT_EQ(st.road->stars[i].taken, taken) << c.name << " star " << i;
            EXPECT_EQ(st.road->stars[i].obj->visible, !taken) << c.name << " star " << i;
        }
        if (!c.walking) {
            EXPECT_NEAR(st.road->stars[1].obj->transform.origin.y, 1.24 + 0.14 * std::sin(3.1 * 0.25 + 1), 1e-5);
        }
    }

    // In the garage the road hides and stays still; walking with garage set draws it as outside.
    Stage st;
    FrameState s = frame();
    st.view->inspect_cabin = true;
    const engine::Transform resting = st.road->stars[4].obj->transform;
    st.draw(s, 0.016, true);
    EXPECT_FALSE(st.road->visible);
    EXPECT_FALSE(st.view->scenery->visible);
    EXPECT_EQ(st.road->stars[4].obj->transform, resting) << "the garage does not animate the road";
    EXPECT_TRUE(st.view->inspect_cabin);
    s.cars[0].walk = true;
    st.draw(s, 0.016, true);
    EXPECT_TRUE(st.road->visible);
    EXPECT_TRUE(st.road->stars[4].taken) << "on foot, outside the garage";
    EXPECT_FALSE(st.view->inspect_cabin) << "outside the garage the cabin view is off";
    s.showroom = true;
    st.draw(s, 0.016, true);
    EXPECT_TRUE(st.view->showroom);
}

TEST(ViewFrame, NewSlotAndEffectWarmUp) {
    Stage st;
    View& v = *st.view;
    FrameState s = frame(0);
    s.tick = 100;
    st.draw(s, 0.016, false, 0.05);
    EXPECT_EQ(v.driver_id, 0);
    s.tick = 102;
    st.draw(s, 0.016, false, 0.05);
    ASSERT_TRUE(v.playback.active);
    // A new own slot: the camera jumps behind the new car (same chase mode, camera close by, so
    // only the slot change makes it jump) and the playback starts over.
    FrameState other = frame(7);
    other.tick = 104;
    other.cars[7].pos = {3, 4};
    other.cars[7].yaw = 1.2;
    v.view_mode = 0;
    v.yaw = -2.0;
    v.camera->transform.origin = {3, 5, 8};
    st.draw(other, 0.016, false, 0.05);
    EXPECT_EQ(v.driver_id, 7);
    EXPECT_EQ(v.view_mode, 0);
    EXPECT_NEAR(v.yaw, 1.2, 1e-9) << "the rig jumped to the new car's heading";
    EXPECT_NEAR(v.drawn_age, 0.05, 1e-12) << "restarted with the client's age";

    // The effect warm-up, made before the frame's draw as the client does: that frame draws each
    // of its three meshes once plainly and once as a batch of one instance, at a twentieth of
    // their size a quarter metre behind the eye; the next frame draws none of them and the holder
    // is gone.
    v.prepare_combat_effects();
    const engine::Node* holder = v.camera->child("EffectWarmUp");
    ASSERT_NE(holder, nullptr);
    const int children = v.camera->child_count();
    auto warm_draws = [&](engine::Transform* seen) {
        st.renderer.render(v, *v.camera, 1920, 1080);
        int n = 0;
        const engine::DrawList& list = st.renderer.draw_list();
        for (const auto* items : {&list.opaque, &list.transparent})
            for (const engine::DrawItem& it : *items)
                if (it.node && it.node->parent() && it.node->parent()->name == "EffectWarmUp") {
                    n += it.gl_draws();
                    if (seen) *seen = it.world;
                }
        return n;
    };
    int surfaces = 0, batches = 0;
    for (int i = 0; i < holder->child_count(); ++i) {
        const engine::Node* piece = holder->child_at(i);
        if (const auto* batch = dynamic_cast<const engine::MultiMeshNode*>(piece)) {
            EXPECT_EQ(batch->multimesh->instance_count(), 1) << batch->name;
            surfaces += batch->multimesh->mesh->surface_count();
            ++batches;
        } else {
            surfaces += static_cast<const engine::MeshNode*>(piece)->mesh->surface_count();
        }
    }
    EXPECT_EQ(holder->child_count(), 6);
    EXPECT_EQ(batches, 3);
    st.draw(other, 0.016);
    engine::Transform placed;
    EXPECT_EQ(warm_draws(&placed), surfaces);
    const engine::Transform eye = v.camera->global_transform();
    const engine::Vec3 behind = eye.origin + eye.basis.z.normalized() * 0.25f;
    EXPECT_NEAR((placed.origin - behind).length(), 0.0f, 1e-4f);
    EXPECT_NEAR(placed.basis.x.length(), 0.05f, 1e-5f);
    EXPECT_NEAR(placed.basis.z.length(), 0.05f, 1e-5f);
    st.draw(other, 0.016);
    EXPECT_EQ(v.camera->child("EffectWarmUp"), nullptr);
    EXPECT_EQ(v.camera->child_count(), children - 1);
    EXPECT_EQ(warm_draws(nullptr), 0);

    // An own slot outside the car list draws nothing and breaks nothing.
    FrameState bad = frame(60);
    st.draw(bad, 0.016);
    EXPECT_EQ(v.driver_id, 7);
}

}  // namespace

namespace {

// The frame picks the rig from the own record: the sight's mode for a figure on the ground (the
// camera left alone), the boom in the air, the chase rig behind the car, the orbit in the garage.
TEST(ViewFrame, CameraModeFollowsTheOwnRecord) {
    Stage st;
    View& v = *st.view;
    FrameState s = frame(0);
    sim::Car& me = s.cars[0];
    me.pos = {20, 30};
    me.foot = {21, 30};
    me.walk = true;
    const engine::Transform put = engine::Transform::looking_at({1, 2, 3}, {0, 0, 0});
    v.camera->transform = put;
    st.draw(s, 0.016);
    EXPECT_EQ(v.view_mode, 3);
    EXPECT_FALSE(v.scenery->overhead);
    // The on-foot camera stands over the shoulder, a few metres from the figure.
    const engine::Vec3 pivot{21.0f, 1.4f, 30.0f};
    EXPECT_NE(v.camera->transform, put);
    EXPECT_LT((v.camera->transform.origin - pivot).length(), 6.0f) << "the sight places the camera";
    EXPECT_FLOAT_EQ(v.camera->near, 0.018f);

    me.z = 0.5;
    st.draw(s, 0.016);
    EXPECT_EQ(v.view_mode, 1);
    EXPECT_TRUE(v.scenery->overhead);
    EXPECT_FLOAT_EQ(v.camera->near, 0.05f);
    EXPECT_NEAR(v.camera->transform.origin.x, 21, 1e-4);

    me.walk = false;
    me.z = 0;
    st.draw(s, 0.016);
    EXPECT_EQ(v.view_mode, 0);
    const engine::Vec3 eye = v.camera->transform.origin;
    EXPECT_NEAR(eye.x, 20, 1e-3);
    EXPECT_NEAR(eye.y, 4.65, 1e-3);
    EXPECT_NEAR(eye.z, 39.1, 1e-3) << "behind a car heading toward -z";

    st.draw(s, 0.016, true);
    EXPECT_EQ(v.view_mode, 2);
    EXPECT_FLOAT_EQ(v.camera->fov, 43.0f) << "the orbit jumps on entering the garage";
}

}  // namespace

namespace {

// The garage frame: the showroom floor under the own car and the drag's hold on the orbit; the
// cabin view while it is on, its focus and distance handed to the orbit; both rest outside.
TEST(ViewFrame, GarageFloorAndCabinView) {
    Stage st;
    View& v = *st.view;
    FrameState s = frame();
    s.cars[0].kind = sim::fleet::IDS[0];
    s.cars[0].park = false;
    ASSERT_NE(v.paddock, nullptr);
    st.draw(s, 0.016);
    EXPECT_FALSE(v.paddock->visible) << "no floor outside the garage";

    st.draw(s, 0.016, true);
    EXPECT_TRUE(v.paddock->visible);
    EXPECT_EQ(v.paddock->kind, s.cars[0].kind);
    v.paddock->drag(0.5);
    st.draw(s, 0.016, true);
    EXPECT_TRUE(v.floor.paused);
    EXPECT_NEAR(v.floor.rotation_offset, -0.5, 1e-9);

    const Actor* own = v.cars.size() > 0 ? v.cars[0].get() : nullptr;
    ASSERT_TRUE(own && own->car);
    v.inspect_cabin = true;
    st.draw(s, 0.016, true);
    EXPECT_TRUE(v.floor.inspect);
    EXPECT_GE(v.floor.cabin_distance, 3.92);
    ASSERT_NE(own->kit, nullptr);
    engine::Node* cabin = own->kit->child("Interior");
    ASSERT_NE(cabin, nullptr);
    EXPECT_TRUE(cabin->visible);
    int shown = 0;
    for (const auto& c : own->car->children()) shown += c->visible && c.get() != own->kit;
    EXPECT_EQ(shown, 0) << "only the cabin and the riders show";
    int riders = 0, parts = 0;
    for (const auto& c : own->kit->children())
        if (c.get() != cabin) (dynamic_cast<const art::Rider*>(c.get()) ? riders : parts) += c->is_visible_in_tree();
    EXPECT_EQ(riders, int(own->kit->_riders.size()));
    EXPECT_GT(riders, 0);
    EXPECT_EQ(parts, 0) << "the kit's parts go with the car";

    v.inspect_cabin = false;
    st.draw(s, 0.016, true);
    EXPECT_FALSE(v.floor.inspect);
    EXPECT_FALSE(cabin->visible);
    // Leaving the garage clears the drag.
    st.draw(s, 0.016);
    EXPECT_FALSE(v.paddock->visible);
    EXPECT_EQ(v.paddock->rotation_offset, 0.0);
    EXPECT_FALSE(v.floor.paused);
}

}  // namespace
