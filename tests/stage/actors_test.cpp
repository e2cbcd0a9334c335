// The stage's vehicle actors: which cars are drawn in detail, as proxies or not at all, how
// actors come and go, the proxy meshes and the contact shadows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vehicles/auto_pod.h"
#include "stage/contact.h"
#include "vehicles/kit.h"
#include "vehicles/cars/car.h"
#include "vehicles/traffic.h"
#include "vehicles/wreck_form.h"
#include "sim/modules.h"
#include "stage/view.h"

namespace {

using net::wire::FrameState;

// Own car at the origin heading -z (yaw 0); every other car parked far away until a test moves it.
FrameState frame() {
    FrameState s;
    s.tick = -1;
    s.id = 0;
    s.cars.resize(44);
    for (int i = 0; i < 44; ++i) {
        s.cars[i].slot = i;
        s.cars[i].kind = 1;
        s.cars[i].park = i != 0;
        if (i != 0) s.cars[i].pos = {0.0, 3000.0 + 10.0 * i};
    }
    s.houses = std::make_shared<std::vector<sim::Site>>();
    return s;
}

// Puts car i on the road ahead of the own car, d metres ahead and x to the side.
void ahead(FrameState& s, int i, double d, double x = 0.0) {
    s.cars[i].park = false;
    s.cars[i].pos = {x, -d};
}

struct Stage {
    engine::Renderer renderer;
    std::unique_ptr<View> view;
    int64_t now = 1000000;
    explicit Stage(int level = 3) {
        view = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
        view->clock = [this] { return now; };
        view->resize(1920, 1080);
        view->enter();
        view->set_quality(level);
    }
    void draw(FrameState& s, int frames = 1, bool garage = false, double dt = 1.0 / 60.0) {
        for (int k = 0; k < frames; ++k) {
            now += int64_t(dt * 1e6);
            view->draw_state(s, dt, garage, 0.0, -1);
        }
    }
    bool detailed(int i) const {
        return size_t(i) < view->cars.size() && view->cars[i] && view->cars[i]->car->visible;
    }
    bool proxy(int i) const {
        return size_t(i) < view->_traffic.size() && view->_traffic[i] && view->_traffic[i]->visible;
    }
    int count_detailed() const {
        int n = 0;
        for (int i = 0; i < int(view->cars.size()); ++i) n += detailed(i);
        return n;
    }
    int count_proxies() const {
        int n = 0;
        for (int i = 0; i < int(view->_traffic.size()); ++i) n += proxy(i);
        return n;
    }
};

TEST(Actors, BudgetOfNewActorsAndTheDetailCountPerLevel) {
    struct Case {
        int level;
        int new_per_frame, max_detail;
    };
    for (const Case& k : std::vector<Case>{{1, 1, 5}, {2, 1, 8}, {3, 3, 13}, {4, 3, 18}}) {
        SCOPED_TRACE(k.level);
        Stage st(k.level);
        FrameState s = frame();
        // 43 cars ahead within 30 m, nearest first by slot.
        for (int i = 1; i < 44; ++i) ahead(s, i, 6.0 + 0.5 * i, (i % 3 - 1) * 3.0);
        st.draw(s);
        // The own car is always built, the others within the frame's budget.
        EXPECT_TRUE(st.detailed(0));
        EXPECT_EQ(st.count_detailed(), 1 + k.new_per_frame);
        EXPECT_EQ(st.count_detailed() + st.count_proxies(), 44);
        st.draw(s, 30);
        EXPECT_EQ(st.count_detailed(), 1 + k.max_detail);
        EXPECT_EQ(st.count_detailed() + st.count_proxies(), 44);
        // The nearest cars are the detailed ones.
        for (int i = 1; i <= k.max_detail; ++i) EXPECT_TRUE(st.detailed(i)) << i;
        EXPECT_EQ(int(st.view->_detail.size()), k.max_detail);
    }
}

TEST(Actors, HysteresisKeepsADetailedCarFourMetresBeyondTheRadius) {
    Stage st(3);  // radius 76 m
    FrameState s = frame();
    ahead(s, 1, 70.0);
    st.draw(s, 3);
    ASSERT_TRUE(st.detailed(1));
    // Now at radius + 3 m: stays detailed; a new car at radius + 1 m is not chosen.
    ahead(s, 1, 79.0);
    ahead(s, 2, 77.0, 2.0);
    st.draw(s, 3);
    EXPECT_TRUE(st.detailed(1));
    EXPECT_FALSE(st.detailed(2));
    EXPECT_TRUE(st.proxy(2));
    // Beyond radius + 4 m it drops to a proxy, and keeps its actor hidden.
    ahead(s, 1, 80.5);
    st.draw(s);
    EXPECT_FALSE(st.detailed(1));
    EXPECT_TRUE(st.proxy(1));
    ASSERT_TRUE(st.view->cars[1]);
    // Back within the radius: the same actor is shown again, re-seeded at the record.
    Actor* kept = st.view->cars[1].get();
    ahead(s, 1, 40.0);
    st.draw(s);
    EXPECT_EQ(st.view->cars[1].get(), kept);
    EXPECT_TRUE(st.detailed(1));
    EXPECT_NEAR(kept->pos.y, -40.0, 1e-9);
    EXPECT_FALSE(st.proxy(1));
}

TEST(Actors, EqualDistancesKeepSlotOrderAndAFartherCandidateIsDropped) {
    Stage st(1);  // 5 detailed cars
    FrameState s = frame();
    // Slots 7 and 3 at the same distance, mirrored; five more nearer than both.
    ahead(s, 7, 20.0, 4.0);
    ahead(s, 3, 20.0, -4.0);
    st.draw(s, 5);
    ASSERT_EQ(st.view->_detail.size(), 2u);
    EXPECT_EQ(st.view->_detail[0], 3);
    EXPECT_EQ(st.view->_detail[1], 7);
    for (int i = 10; i < 15; ++i) ahead(s, i, 10.0 + (i - 10));
    st.draw(s, 10);
    EXPECT_EQ(st.view->_detail, (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_FALSE(st.detailed(3));
    EXPECT_FALSE(st.detailed(7));
}

TEST(Actors, CarsThatComeAndGo) {
    Stage st(3);
    FrameState s = frame();
    ahead(s, 5, 15.0);
    st.draw(s, 2);
    ASSERT_TRUE(st.detailed(5));
    Actor* first = st.view->cars[5].get();
    // A parked car (an empty slot) is not drawn at all, but keeps its actor hidden.
    s.cars[5].park = true;
    st.draw(s);
    EXPECT_FALSE(st.detailed(5));
    EXPECT_FALSE(st.proxy(5));
    EXPECT_EQ(st.view->cars[5].get(), first);
    EXPECT_DOUBLE_EQ(st.view->_depths[5], -1.0);
    // Back, with another weapon on a seat: rebuilt on the first frame it is detailed.
    s.cars[5].park = false;
    s.cars[5].loadout[1] = 2;
    st.draw(s);
    ASSERT_TRUE(st.detailed(5));
    EXPECT_EQ(st.view->cars[5]->loadout[1], 2);
    // A change of kind rebuilds too; the old node is gone from the stage.
    const int children = st.view->child_count();
    s.cars[5].kind = 52;
    st.draw(s);
    ASSERT_TRUE(st.detailed(5));
    EXPECT_EQ(st.view->cars[5]->kind, 52);
    EXPECT_EQ(st.view->child_count(), children);
    // A car on foot draws no vehicle.
    s.cars[5].walk = true;
    st.draw(s);
    EXPECT_FALSE(st.detailed(5));
    EXPECT_FALSE(st.proxy(5));
}

TEST(Actors, GarageShowsOnlyTheOwnCarWholeAtTheOrigin) {
    Stage st(4);
    FrameState s = frame();
    for (int i = 1; i < 10; ++i) ahead(s, i, 5.0 + i);
    s.cars[0].pos = {40.0, 12.0};
    s.cars[0].yaw = 1.0;
    s.cars[0].lean = {0.3, 0.2};
    s.cars[0].mask = 15;
    st.draw(s, 3, true);
    EXPECT_EQ(st.count_detailed(), 1);
    EXPECT_EQ(st.count_proxies(), 0);
    const Actor& a = *st.view->cars[0];
    EXPECT_DOUBLE_EQ(a.pos.x, 0.0);
    EXPECT_DOUBLE_EQ(a.pos.y, 0.0);
    EXPECT_DOUBLE_EQ(a.yaw, 0.0);
    EXPECT_TRUE(a.display.value_or(false));
    const engine::Transform t = a.car->transform;
    EXPECT_NEAR(t.basis.y.y, 1.0f, 1e-6);  // upright: no lean, no lost wheels
    // No shadows on the garage floor.
    EXPECT_EQ(st.view->contact->used, 0);
    // The record itself is left alone.
    EXPECT_EQ(s.cars[0].mask, 15);
}

TEST(Actors, ContactShadowsUnderDetailedCarsAndNearProxies) {
    Stage st(3);  // shadow reach min(76, 48) = 48 m
    FrameState s = frame();
    for (int i = 1; i <= 20; ++i) ahead(s, i, 2.5 * i, (i % 2) ? 3.0 : -3.0);  // 2.5 .. 50 m
    st.draw(s, 30);
    // 14 detailed (own + 13), the other 7 are proxies of which those within 48 m cast shadows.
    EXPECT_EQ(st.count_detailed(), 14);
    EXPECT_EQ(st.count_proxies(), 7);
    int near_proxies = 0;
    for (int i = 1; i <= 20; ++i)
        if (st.proxy(i) && st.view->_depths[i] < 48.0 * 48.0) ++near_proxies;
    EXPECT_EQ(st.view->contact->used, 14 + near_proxies);
    EXPECT_EQ(st.view->contact->multimesh->visible_count(), st.view->contact->used);
    EXPECT_EQ(st.view->contact->multimesh->instance_count(), 44);
}

TEST(Actors, RearInterestOfACarClosingInBehind) {
    struct Case {
        std::string name;
        sim::Vec2 pos;
        double low, high;
    };
    for (const Case& k : std::vector<Case>{{"close behind", {0.0, 4.0}, 0.99, 1.0},
                                           {"beside, behind", {4.3, 4.0}, 0.2, 0.8},
                                           {"ahead", {0.0, -6.0}, 0.0, 0.0},
                                           {"far behind", {0.0, 15.0}, 0.0, 0.0}}) {
        SCOPED_TRACE(k.name);
        Stage st(3);
        FrameState s = frame();
        s.cars[9].park = false;
        s.cars[9].pos = k.pos;
        st.draw(s);
        EXPECT_GE(st.view->_rear_interest, k.low);
        EXPECT_LE(st.view->_rear_interest, k.high);
    }
}

TEST(Actors, MinimalStateFreesOneFarActorAFrame) {
    Stage st(4);
    FrameState s = frame();
    for (int i = 1; i <= 4; ++i) ahead(s, i, 8.0 + i);
    st.draw(s, 5);
    ASSERT_EQ(st.count_detailed(), 5);
    // The emergency and minimal states: 1 detailed car within 12 m, the rest freed one a frame
    // once they are beyond 32 m or not drawn.
    for (int i = 1; i <= 4; ++i) ahead(s, i, 40.0 + i);
    st.view->quality.emergency = st.view->quality.minimal = true;
    st.draw(s);
    int actors = 0;
    for (auto& a : st.view->cars) actors += bool(a);
    EXPECT_EQ(actors, 4);
    st.draw(s, 3);
    actors = 0;
    for (auto& a : st.view->cars) actors += bool(a);
    EXPECT_EQ(actors, 1);
    EXPECT_TRUE(st.view->cars[0]);
}

// The chase camera stands behind the own actor where it is drawn, which eases toward the record.
TEST(Actors, ChaseCameraFollowsTheOwnActor) {
    Stage st(3);
    FrameState s = frame();
    st.draw(s, 30);
    s.cars[0].pos = {0.0, -3.0};
    st.draw(s);
    const Actor& own = *st.view->cars[0];
    // One frame of 1/60 s at rate 32: about 41 % of the way.
    EXPECT_NEAR(own.pos.y, -3.0 * (1.0 - std::exp(-32.0 / 60.0)), 1e-6);
    st.draw(s, 60);
    EXPECT_NEAR(own.pos.y, -3.0, 1e-3);
    const engine::Vec3 eye = st.view->camera->transform.origin;
    EXPECT_NEAR(eye.x, 0.0f, 1e-3);
    EXPECT_NEAR(eye.z, -3.0f + 9.1f, 0.2f);
    EXPECT_GT(eye.y, 4.0f);
}

// A scene-built body leans over its lost wheels; the fleet car node sags by its own spring.
TEST(Actors, LostWheelsLeanASceneBuiltBody) {
    Stage st(3);
    FrameState s = frame();
    ahead(s, 4, 12.0);
    ahead(s, 5, 12.0, 4.0);
    s.cars[4].kind = 1;
    s.cars[5].kind = 3;
    s.cars[4].mask = s.cars[5].mask = 1;  // the front left wheel
    st.draw(s, 90);
    ASSERT_TRUE(st.detailed(4) && st.detailed(5));
    EXPECT_NEAR(st.view->cars[4]->lean.x, 0.085, 1e-4);
    EXPECT_NEAR(st.view->cars[4]->lean.y, -0.048, 1e-4);
    EXPECT_TRUE(st.view->cars[4]->scene && !st.view->cars[4]->motor);
    EXPECT_TRUE(st.view->cars[5]->motor && !st.view->cars[5]->scene);
    EXPECT_DOUBLE_EQ(st.view->cars[5]->lean.length(), 0.0);
}

// Aircraft skip the distance budget outside the emergency state; in the minimal state the small
// planes always show their proxy, and a wreck's proxy is flattened.
TEST(Actors, AircraftAndWrecksByQualityState) {
    struct Case {
        std::string name;
        bool emergency, minimal;
        int kind, core;
        double distance;
        bool detailed, proxy, flattened;
    };
    for (const Case& k : std::vector<Case>{
             {"far plane, full quality", false, false, 104, 0, 300.0, true, false, false},
             {"far airship, full quality", false, false, 100, 0, 300.0, true, false, false},
             {"near plane, minimal", true, true, 106, 0, 8.0, false, true, false},
             {"near airship, minimal", true, true, 100, 0, 8.0, true, false, false},
             {"far plane, emergency", true, false, 104, 0, 30.0, false, true, false},
             {"near plane, emergency", true, false, 104, 0, 10.0, true, false, false},
             {"far wreck, full quality", false, false, 2, 3, 120.0, false, true, false},
             {"far wreck, minimal", true, true, 2, 3, 40.0, false, true, true},
         }) {
        SCOPED_TRACE(k.name);
        Stage st(4);
        FrameState s = frame();
        ahead(s, 6, k.distance);
        s.cars[6].kind = k.kind;
        s.cars[6].core = k.core;
        st.view->quality.emergency = k.emergency;
        st.view->quality.minimal = k.minimal;
        st.draw(s, 3);
        EXPECT_EQ(st.detailed(6), k.detailed);
        EXPECT_EQ(st.proxy(6), k.proxy);
        if (st.proxy(6)) {
            const engine::MeshNode& node = *st.view->_traffic[6];
            // A wreck shows its kind's burnt shell, except in the minimal state.
            const bool shell = k.core == 3 && !k.minimal;
            EXPECT_EQ(node.mesh, shell ? art::wreck_form::model(k.kind).shell : art::traffic::mesh(k.kind));
            EXPECT_NEAR(node.transform.basis.y.length(), k.flattened ? 0.42f : 1.0f, 1e-5);
        }
    }
}

TEST(Traffic, ProxyMeshesByKind) {
    struct Case {
        int kind;
        float width, height;  // the mesh's bounds
        bool gold;
        engine::Color paint;
    };
    const engine::Color red = engine::Color::hex(0xff281c), blue = engine::Color::hex(0x1253e4);
    const auto has = [](const engine::Mesh& m, engine::Color c) {
        for (const engine::Color& v : m.surface(0).colors)
            if (std::fabs(v.r - c.r) < 1e-3f && std::fabs(v.g - c.g) < 1e-3f && std::fabs(v.b - c.b) < 1e-3f) return true;
        return false;
    };
    const engine::Color gold = engine::Color::hex(art::traffic::GOLD);
    for (const Case& k : std::vector<Case>{{0, 2.325f, 0.978f + 1.16f + 0.092f, false, red},
                                           {2, 2.325f, 0.978f + 0.71f + 0.092f, false, blue}}) {
        SCOPED_TRACE(k.kind);
        auto m = art::traffic::mesh(k.kind);
        EXPECT_NEAR(m->aabb().size().x, k.width, 1e-3);
        EXPECT_NEAR(m->aabb().max.y, k.height, 1e-3);
        EXPECT_TRUE(has(*m, k.paint));
        EXPECT_EQ(has(*m, gold), k.gold);
    }
    // The trucks: load box and high cab forward; the excavator's arm rises above the load.
    auto truck = art::traffic::mesh(52), digger = art::traffic::mesh(55);
    EXPECT_TRUE(has(*truck, gold));
    EXPECT_NEAR(truck->aabb().max.y, 0.978f + 1.16f + 0.092f, 1e-3);
    EXPECT_GT(digger->aabb().max.y, truck->aabb().max.y + 0.1f);
    EXPECT_GT(digger->surface(0).positions.size(), truck->surface(0).positions.size());
    // The small planes: a 7.2 m wing (tips reach 3.61 m out).
    for (int kind : {104, 106}) {
        auto plane = art::traffic::mesh(kind);
        EXPECT_NEAR(plane->aabb().size().x, 7.22f, 1e-3) << kind;
    }
    // Every call gives the same mesh object.
    EXPECT_EQ(art::traffic::mesh(55), digger);
    EXPECT_EQ(art::traffic::scout(), art::traffic::scout());
    EXPECT_NEAR(art::traffic::scout()->aabb().max.y, 1.98f, 1e-3);
}

TEST(Contact, StrengthByDistanceAndHeight) {
    struct Case {
        std::string name;
        double d2, height;
        int placed;
        float strength;
    };
    for (const Case& k : std::vector<Case>{{"12 m", 144.0, 0.0, 1, 1.0f},
                                           {"16 m", 256.0, 0.0, 0, 0.0f},
                                           {"beyond", 400.0, 0.0, 0, 0.0f},
                                           {"2 m up", 0.0, 2.0, 1, 0.2747f},
                                           {"3 m up", 0.0, 3.0, 0, 0.0f},
                                           {"NaN distance", std::nan(""), 0.0, 0, 0.0f}}) {
        SCOPED_TRACE(k.name);
        art::Contact contact;
        contact.begin(4, 16.0);
        contact.place({5.0, -2.0}, 0.5, k.height, k.d2);
        contact.finish();
        ASSERT_EQ(contact.used, k.placed);
        EXPECT_EQ(contact.multimesh->visible_count(), k.placed);
        if (k.placed) {
            EXPECT_NEAR(contact.multimesh->color(0).a, k.strength, 1e-3);
            const engine::Transform t = contact.multimesh->transform(0);
            EXPECT_FLOAT_EQ(t.origin.x, 5.1f);
            EXPECT_FLOAT_EQ(t.origin.y, 0.033f);
            EXPECT_FLOAT_EQ(t.origin.z, -1.9f);
        }
    }
    // The instances never shrink; only the placed ones show; a reach of 0 draws nothing.
    art::Contact contact;
    contact.begin(44, 10.0);
    contact.begin(20, 10.0);
    EXPECT_EQ(contact.multimesh->instance_count(), 44);
    contact.place({}, 0.0, 0.0, 1.0);
    contact.finish();
    EXPECT_EQ(contact.multimesh->visible_count(), 1);
    contact.begin(44, 0.0);
    contact.place({}, 0.0, 0.0, 0.0);
    contact.finish();
    EXPECT_EQ(contact.multimesh->visible_count(), 0);
}

}  // namespace

namespace {

TEST(Actors, SeatsAMovedShotCounterFires) {
    struct Case {
        std::string name;
        int kind, fired, last, mask, seat;
        bool walk;
        int seats;
    };
    for (const Case& k : std::vector<Case>{
             {"still", 1, 7, 7, 5, 2, false, 0},
             {"two shots, mask 5", 1, 9, 7, 5, 1, false, 0b101},
             {"one shot, whatever the mask", 1, 8, 7, 5, 1, false, 0b010},
             {"one shot across the wrap", 1, 0, 255, 12, 3, false, 0b1000},
             {"two shots, no mask", 1, 9, 7, 0, 2, false, 0b100},
             {"aircraft, one shot, mask", 104, 8, 7, 6, 0, false, 0b110},
             {"on foot, one shot, mask", 1, 8, 7, 6, 0, true, 0b110},
             {"seat out of range", 1, 8, 7, 0, 9, false, 0b1},
         }) {
        SCOPED_TRACE(k.name);
        sim::Car c;
        c.kind = k.kind;
        c.fired = k.fired;
        c.firing_mask = k.mask;
        c.seat = k.seat;
        c.walk = k.walk;
        EXPECT_EQ(VehicleActors::_firing_seats(c, k.last), k.seats);
    }
}

// In the emergency state a new car must stay eligible a while before it gets an actor, and a
// car passing fast never does; a car far to the side of the view is left a proxy.
TEST(Actors, EmergencyDwellSpeedAndSideCulling) {
    Stage st(4);
    FrameState s = frame();
    ahead(s, 3, 10.0);
    ahead(s, 4, 12.0, 3.0);
    s.cars[4].vel = {0.0, -20.0};
    st.view->quality.emergency = true;
    st.draw(s, 18);  // 0.3 s
    EXPECT_FALSE(st.detailed(3));
    EXPECT_TRUE(st.proxy(3));
    st.draw(s, 2);  // past 0.32 s
    EXPECT_TRUE(st.detailed(3));
    EXPECT_FALSE(st.detailed(4));
    EXPECT_TRUE(st.proxy(4));

    Stage side(4);
    FrameState t = frame();
    ahead(t, 7, 30.0, 60.0);  // 67 m away, far right of the chase camera's view
    ahead(t, 8, 30.0, 5.0);
    side.draw(t, 5);
    EXPECT_FALSE(side.detailed(7));
    EXPECT_TRUE(side.proxy(7));
    EXPECT_TRUE(side.detailed(8));
}

}  // namespace

// A detailed car carries its kit: riders per crew and the rocket pod of its tier-3 seat; a shot
// of that seat fires the pod, whose muzzle starts the tracer; lost parts fly off with the wreck
// effects and a wreck shows its burnt shell in place of the body.
TEST(Actors, KitAndWreckEffectsFollowTheRecord) {
    Stage st(3);
    FrameState s = frame();
    ahead(s, 1, 10.0);
    net::wire::CarView& c = s.cars[1];
    c.kind = 12;
    c.crew = 2;
    c.loadout = {0, 0, 3, 0};
    st.draw(s, 2);
    ASSERT_TRUE(st.detailed(1));
    Actor& a = *st.view->cars[1];
    ASSERT_NE(a.kit, nullptr);
    EXPECT_EQ(a.kit->slot, 1);
    EXPECT_EQ(a.kit->_riders.size(), 3u);
    ASSERT_NE(a.kit->_pod, nullptr);
    EXPECT_EQ(a.kit->_pod->seat, 2);
    EXPECT_EQ(a.wreck.kit, a.kit);

    // One shot of seat 2: the pod fires and its left rail is the tracer's origin.
    sim::Pulse p;
    p.id = 7;
    p.owner = 1;
    p.seat = 2;
    p.module = sim::modules::ROCKET;
    p.dir = {0, -1};
    s.shots = {p};
    c.seat = 2;
    c.fired = (c.fired + 1) % 256;
    st.draw(s);
    EXPECT_LT(a.kit->_pod->_age, 0.05f);
    EXPECT_TRUE(a.kit->_pod->_spark->visible);
    ASSERT_EQ(st.view->origins.count(7), 1u);
    const engine::Vec3 muzzle = a.kit->_pod->flash_point(0);
    EXPECT_FALSE(muzzle.is_zero());
    EXPECT_LT((st.view->origins[7] - muzzle).length(), 1e-4f);
    s.shots.clear();

    // The front-left wheel goes: it flies off once and its node hides.
    c.mask = 1;
    st.draw(s);
    ASSERT_NE(st.view->wreck, nullptr);
    EXPECT_EQ(st.view->wreck->debris.size(), 1u);
    EXPECT_FALSE(a.wreck.car->wheels[0]->visible);
    st.draw(s);
    EXPECT_EQ(st.view->wreck->debris.size(), 1u);

    // Wrecked: the shell shows, the body hides, the kit sits at the vehicle's origin.
    c.core = 3;
    st.draw(s);
    ASSERT_NE(a.wreck.bent, nullptr);
    EXPECT_TRUE(a.wreck.bent->visible);
    EXPECT_FALSE(a.wreck.car->_body->visible);
    EXPECT_EQ(a.kit->transform, engine::Transform{});
    EXPECT_FALSE(st.view->wreck->bursts.empty());
}
