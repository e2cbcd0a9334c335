// The vehicle kit seats the drawn riders: one per occupied seat with its seat's arguments, a
// fired seat's rider aims and its muzzle is where the shot's tracer starts, and a thrown rider
// leaves from its own seat.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "vehicles/auto_pod.h"
#include "vehicles/kit.h"
#include "vehicles/seat_layout.h"
#include "vehicles/cars/car.h"
#include "figures/rider_rig.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "stage/view.h"

using engine::Vec3;

namespace {

void expect_near3(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct Rig {
    engine::Node root;
    cars::Car* car = nullptr;
    art::Kit* kit = nullptr;
    Rig(int kind, std::array<int, 4> levels, int crew, std::vector<int> loadout) {
        figures::seat_riders();
        car = root.add<cars::Car>();
        kit = car->add<art::Kit>();
        kit->slot = 3;
        kit->setup(kind, levels, crew, loadout);
    }
};

// 44 parked records, the shooter in slot 3 facing -y and a target straight ahead in slot 5.
std::vector<net::wire::CarView> duel() {
    std::vector<net::wire::CarView> cars(44);
    for (int i = 0; i < 44; ++i) {
        cars[size_t(i)].slot = i;
        cars[size_t(i)].park = true;
    }
    cars[3].park = false;
    cars[5].park = false;
    cars[5].pos = {0, -20};
    return cars;
}

// A burst of slot 3's seat toward -y.
sim::Pulse burst(int id, int seat) {
    sim::Pulse p;
    p.id = id;
    p.owner = 3;
    p.seat = seat;
    p.module = sim::modules::BURST;
    p.dir = {0, -1};
    return p;
}

// The stage (on the null renderer) over the duel with the own car in slot 0 and slot 3 a crewed
// fleet car 10 m ahead, its target 20 m further.
struct Room {
    engine::Renderer renderer;
    std::unique_ptr<View> view;
    int64_t now = 1000000;
    net::wire::FrameState s;
    Room() {
        view = std::make_unique<View>(&renderer, KORVETH_ASSET_DIR);
        view->clock = [this] { return now; };
        view->resize(1920, 1080);
        view->enter();
        view->set_quality(3);
        s.tick = -1;
        s.id = 0;
        s.cars = duel();
        s.houses = std::make_shared<std::vector<sim::Site>>();
        s.cars[0].park = false;
        s.cars[0].kind = 4;
        s.cars[3].kind = 4;
        s.cars[3].crew = 3;
        s.cars[3].pos = {0, -10};
        s.cars[5].kind = 4;
        s.cars[5].pos = {0, -30};
    }
    void draw(int frames = 1) {
        for (int k = 0; k < frames; ++k) {
            now += 16667;
            view->draw_state(s, 1.0 / 60, false, 0.0, -1);
        }
    }
};

}  // namespace

TEST(KitRiders, EverySeatGetsTheDrawnRiderWithItsSeatsArguments) {
    struct Case {
        int kind;
        std::array<int, 4> levels;
        int crew;
        std::vector<int> loadout;
        size_t riders;
        int pod_seat;  // -1 none
    };
    const int full = sim::seats::capacity(30);
    for (const Case& k : {Case{4, {0, 0, 0, 2}, 3, {0, 1, 2, 3}, size_t(std::min(4, sim::seats::capacity(4))), -1},
                          Case{4, {0, 0, 0, 0}, 0, {}, 1, -1},
                          Case{30, {0, 0, 0, 3}, 9, {0, 3, 3, 3}, size_t(full), -1},  // more crew than seats
                          Case{12, {0, 0, 0, 0}, 2, {0, 0, 3, 0}, 3, 2},            // the rocket pod's seat
                          Case{24, {0, 0, 0, 3}, 0, {}, 1, 0}}) {                   // the turret's driver
        Rig r(k.kind, k.levels, k.crew, k.loadout);
        ASSERT_EQ(r.kit->_riders.size(), k.riders) << k.kind;
        EXPECT_EQ(r.kit->_pod ? r.kit->_pod->seat : -1, k.pod_seat) << k.kind;
        for (size_t i = 0; i < k.riders; ++i) {
            auto* rider = dynamic_cast<figures::Crew*>(r.kit->_riders[i]);
            ASSERT_NE(rider, nullptr) << "kind " << k.kind << " seat " << i << " seats a stand-in";
            EXPECT_EQ(rider->parent(), r.kit);
            EXPECT_EQ(rider->_seat, int(i));
            EXPECT_EQ(rider->_kind, k.kind);
            // The rank: the driver's gear tier for seat 0, the loadout's for the others.
            const int asked = i == 0 ? k.levels[3] : (i < k.loadout.size() ? k.loadout[i] : 0);
            const int rank = std::clamp(asked, 0, std::max(0, sim::seats::limit(k.kind, int(i))));
            const int module = sim::modules::type_for(k.kind, int(i), rank);
            EXPECT_EQ(rider->_code, sim::modules::remote(module) ? sim::modules::BASIC : module)
                << "kind " << k.kind << " seat " << i;
            const art::seat_layout::Seat& seat = art::seat_layout::seat(k.kind, int(i));
            expect_near3(rider->transform.origin, seat.hip, 1e-5f);
            EXPECT_NEAR(r.kit->_sizes[i], seat.scale, 1e-5f);
            EXPECT_NE(rider->_body, nullptr) << "the rider is drawn";
        }
    }
}

TEST(KitRiders, AFiredSeatsRiderAimsAndItsMuzzleStartsTheTracer) {
    Rig r(4, {0, 0, 0, 3}, 3, {0, 3, 3, 3});
    const auto cars = duel();
    const art::Records actors(cars);
    r.kit->tick(0.02f, 0, {}, {}, 0, 0, 0, false, 0, false, actors);
    auto& rider = *static_cast<figures::Crew*>(r.kit->_riders[1]);
    const sim::Pulse p = burst(7, 1);
    r.kit->shot(1, {p}, actors);
    r.kit->tick(0.02f, 0, {}, {}, 0, 0, 0, false, 0, false, actors);
    EXPECT_EQ(rider._pulse, 7);
    EXPECT_EQ(rider._following, 5) << "aims at the car ahead";
    EXPECT_LT(rider._flash_age, 0.1);
    const Vec3 muzzle = rider.flash_point();
    ASSERT_FALSE(muzzle.is_zero());
    expect_near3(r.kit->flash_point(1, -1, 7), muzzle, 1e-6f);
    EXPECT_LT((muzzle - rider.global_transform().origin).length(), 1.5f) << "the gun is in the rider's hand";
    // Another seat's rider or another pulse: no muzzle of this rider.
    EXPECT_TRUE(r.kit->flash_point(1, -1, 8).is_zero());
    EXPECT_EQ(static_cast<figures::Crew*>(r.kit->_riders[2])->_pulse, -1);
}

// A world snapshot's shot names no target, so the rider picks the car ahead; a local room's shot
// always names one, and -1 there is none.
TEST(KitRiders, ALocalShotAtNothingLeavesTheRiderWithoutATarget) {
    const auto cars = duel();
    const art::Records actors(cars);
    for (const bool local : {false, true}) {
        Rig r(4, {0, 0, 0, 3}, 3, {0, 3, 3, 3});
        r.kit->tick(0.02f, 0, {}, {}, 0, 0, 0, false, 0, false, actors);
        sim::Pulse p = burst(7, 1);
        p.target = -1;
        r.kit->shot(1, {p}, actors, false, std::nullopt, local);
        EXPECT_EQ(static_cast<figures::Crew*>(r.kit->_riders[1])->_following, local ? -1 : 5) << local;
    }
}

TEST(KitRiders, TheStagesTracersStartAtTheRidersMuzzles) {
    Room room;
    View& view = *room.view;
    net::wire::FrameState& s = room.s;
    net::wire::CarView& car = s.cars[3];
    room.draw(2);
    ASSERT_LT(size_t(3), view.cars.size());
    ASSERT_TRUE(view.cars[3] && view.cars[3]->kit);
    const art::Kit& kit = *view.cars[3]->kit;
    ASSERT_EQ(kit._riders.size(), 4u);
    for (const art::Rider* r : kit._riders) EXPECT_NE(dynamic_cast<const figures::Crew*>(r), nullptr);
    sim::Pulse p = burst(42, 2);
    p.pos = {0, -13};
    p.z = 1.2;
    s.shots = {p};
    car.fired = 2;
    car.firing_mask = 1 << 2;
    room.draw();
    ASSERT_TRUE(view.cars[3] && view.cars[3]->kit == &kit);
    const art::Rider& rider = *kit._riders[2];
    EXPECT_EQ(rider._pulse, 42);
    ASSERT_EQ(view.origins.count(42), 1u);
    expect_near3(view.origins[42], rider.flash_point(), 1e-4f);
    EXPECT_LT((view.origins[42] - Vec3{0, 1, -10}).length(), 3.0f) << "on the car";
}

TEST(KitRiders, AThrownRiderLeavesFromItsSeat) {
    Room room;
    View& view = *room.view;
    net::wire::FrameState& s = room.s;
    net::wire::CarView& car = s.cars[3];
    room.draw(2);
    ASSERT_TRUE(view.cars[3] && view.cars[3]->kit);
    const art::Kit& kit = *view.cars[3]->kit;
    // Seat 2 sits at the back on the left (an even seat): its rider's torso, carried out of the window.
    const Vec3 torso = kit.global_transform().xform(kit._riders[2]->torso());
    car.ejected = 1 << 2;
    car.wounds = {0.0, 0.0, 6.0, 0.0};
    room.draw();
    ASSERT_EQ(view.tumble->_pool.size(), 1u);
    const figures::TumbleBody& body = *view.tumble->_pool[0];
    // It leaves at the torso's height and place along the car, out on its own side.
    EXPECT_NEAR(body._point.z, torso.z, 0.3f);
    EXPECT_LT(body._point.x, 0.0f);
    EXPECT_NEAR(body._point.y, torso.y, 0.6f);
}
