#pragma once
// The kit's stand-in rider, seated only where no rider factory is installed (tests of the kit
// alone): it sits at the seat's hip at the seat's scale, draws nothing, holds no weapon (no
// muzzle point, no shot drawn) and keeps the shot and target bookkeeping the kit reads.

#include "vehicles/rider.h"

namespace art {

class Crew : public Rider {
public:
    static constexpr float RANGE_END = 120.0f;

    Crew() : Rider("Crew") {}

    int slot = 0;
    // Shots the kit asked of this rider.
    int shots = 0;

    void setup(int seat, int kind, int rank, int capacity, int featured = -1) override;
    void tick(double, double, double, engine::Vec3 = {}, double = 0.0, double = 0.0, bool = false, double = 0.0,
              engine::Vec3 = {}, bool = false) override {}
    void follow(double, const sim::Car&, const Records&) override {}
    void fire(sim::Vec2 = {}, double = 0.0) override { ++shots; }
    void observe(const sim::Pulse* shot, const Records& actors, bool carries_target = false) override;
    void pose(sim::Vec2) override {}
    void rest_for_display() override;
    // The stand-in holds no weapon, so there is no muzzle.
    engine::Vec3 flash_point() const override { return {}; }
    engine::Vec3 torso() const override;
};

}  // namespace art
