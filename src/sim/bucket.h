#pragma once
// The excavator's arm and bucket. While the excavator digs or helps rebuild a building the arm
// strokes against that building's nearest wall; otherwise it watches the cars close by and
// every 0.9 s sweeps at the best one, knocking it aside with an impulse that damages both
// vehicles and credits the push.
//
// The arm's state is the car record's `boom`; the wire codec carries it and the views draw it
// from the same pose functions (`pose`, `pin_height`, `tip`), so they live here, pure.
//
// The car's frame: a world offset turned by +yaw; local (0, -1) is forward. Arm angles are
// measured in that frame: angle a points along (sin a, cos a), 0 where the arm rests (local
// +y, over the rear), PI straight ahead.

#include "sim/vec.h"

namespace sim {

struct Car;
struct Boom;
class Room;

namespace bucket {

inline constexpr int DIG = 1;    // a dig stroke against a wall
inline constexpr int BUILD = 2;  // a build stroke against a wall
inline constexpr int SWEEP = 3;  // a sweep at a car
inline constexpr Vec2 PIVOT{0.0, 0.556};  // the arm's pivot in the car's frame
inline constexpr double STOWED = 1.432;   // reach of the stowed arm
inline constexpr double MIN_REACH = 1.92;
inline constexpr double MAX_REACH = 4.56;
inline constexpr double DURATION = 0.9;   // one sweep
inline constexpr double REPEAT = DURATION;  // from one sweep's start to the next search
inline constexpr double RADIUS = 0.6;     // strike radius of the bucket

// The arm's pose at a phase: slew share, extension share and the goal height of the bucket.
struct Pose {
    double turn = 0.0;
    double extension = 0.0;
    double goal = 0.0;
};

// World position of the arm's pivot.
Vec2 pivot(const Car& c);
// (sin angle, cos angle).
Vec2 direction(double angle);
// A boom aimed at the world offset from the pivot.
Boom intent(const Car& c, Vec2 offset, int mode, double phase);
Pose pose(int mode, double t);
// Height of the bucket's pin.
double pin_height(double turn, double extension, double goal, double angle);
// The bucket's tip at phase t: (local x, height, local y) in the car's frame.
Vec3 tip(const Boom& arm, double t);
// Car p may be struck by excavator c.
bool eligible(const Car& c, const Car& p);
// The point of p's footprint nearest to the offset v from p's centre, as an offset.
Vec2 edge(const Car& p, Vec2 v);

// Seeks a target among the cars of the excavator's bin and starts a sweep at it.
void begin(Room& room, Car& c);
// The bucket meets car p at world point `point` (p's centre + `offset`) at `speed`: both cars
// are knocked, damaged and the push credited. False when nothing closes.
bool strike(Room& room, Car& c, Car& p, Vec2 point, Vec2 offset, double speed);
// Moves the bucket from phase prev to the boom's phase and strikes the first car met.
void sweep(Room& room, Car& c, double prev);
// One step of the arm of a moving excavator.
void tick(Room& room, Car& c, double dt);

}  // namespace bucket
}  // namespace sim
