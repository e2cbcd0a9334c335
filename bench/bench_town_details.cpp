// The costs of the town view's mill sails, camera arm and rubble: the camera arm's three
// queries of a frame over the whole layout while a car drives the ring road, one mill wheel's
// update, and building a rubble heap.

#include <benchmark/benchmark.h>

#include "town/camera_arm.h"
#include "town/sails.h"
#include "town/worksite.h"
#include "sim/map.h"

namespace {

void ArmQueriesPerFrame(benchmark::State& state) {
    sim::Map map;
    art::CameraArm arm;
    arm.setup(map.sites, 2.6);
    double d = 0.0;
    for (auto _ : state) {
        d += 0.4;  // about 24 m/s at 60 frames a second
        const sim::Vec2 car = sim::Map::at(d, 2.0);
        const double yaw = sim::Map::yaw(d);
        const sim::Vec2 back{std::sin(yaw) * 7.5, std::cos(yaw) * 7.5};
        double total = arm.arm_length(car, back, map.sites);
        total += arm.arm_length(car, {back.x + 1.5, back.y}, map.sites, true);
        total += arm.arm_length(car, {back.x * 0.6, back.y * 0.6}, map.sites, true, true);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(ArmQueriesPerFrame);

void MillWheelUpdate(benchmark::State& state) {
    engine::Node town, model;
    art::SailDebris debris(town);
    sim::Site h;
    h.kind = "mill";
    h.blades = 0;
    h.spin = 0.0;
    art::SailWheel w;
    w.rotormesh = art::Shapes::mount(model, nullptr, "Rotor", 0);
    art::Sails::setup(w, h);
    double t = 0.0;
    for (auto _ : state) {
        t += 1.0 / 60;
        h.spin = t * sim::Map::OMEGA;
        art::Sails::update(w, h, 1.0 / 60, t, 100.0f, 68.0f, {}, engine::Transform{}, debris);
        benchmark::DoNotOptimize(w.rotormesh->transform);
    }
}
BENCHMARK(MillWheelUpdate);

void RubbleHeap(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::Worksite::ruins("mill"));
}
BENCHMARK(RubbleHeap);

}  // namespace
