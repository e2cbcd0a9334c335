#pragma once
// The seated rider the vehicle kit puts in every occupied seat, as far as the kit drives it.
// The rider's figure, poses and weapons are not built yet: this stand-in sits at the seat's
// hip at the seat's scale, draws nothing, holds no weapon (no muzzle point, no shot drawn) and
// keeps only the shot and target bookkeeping the kit reads.

#include <optional>

#include "engine/node.h"
#include "engine/vec.h"

namespace sim {
struct Car;
struct Pulse;
}  // namespace sim

namespace art {

class Records;

class Crew : public engine::Node {
public:
    static constexpr float RANGE_END = 120.0f;

    Crew() : engine::Node("Crew") {}

    int _pulse = -1;      // id of the last shot observed
    int _following = -1;  // the car record followed, -1 none
    int slot = 0;
    // Shots the kit asked of this rider (the figure that would draw them is not built yet).
    int shots = 0;

    void setup(int seat, int kind, int rank, int capacity, int featured = -1);
    void tick(float dt, float clock, float wound, engine::Vec3 impulse = {}, float turn = 0, float road = 0,
              bool showroom = false, float yaw = 0, engine::Vec3 viewer = {}, bool inspect = false);
    void follow(float dt, const sim::Car& source, const Records& actors);
    void fire(engine::Vec2 direction = {}, float elevation = 0);
    void observe(const sim::Pulse& shot, const Records& actors);
    // Not built yet: the stand-in holds no weapon, so there is no muzzle.
    engine::Vec3 flash_point() const { return {}; }
    void rest_for_display();
};

}  // namespace art
