#pragma once
// The pitch and roll of a car's body (springy in the air, damped on the ground, jolted by hard
// landings) and one car lying on another's roof. The rooms with earning bots use both.

#include "sim/vec.h"

namespace sim {
struct Car;
}

namespace sim::airframe {

// Springs `lean` and `lean_rate` of c for one step; z and w are the car's height and vertical
// speed before this step's drive.
void motion(Car& c, double dt, double z, double w);
// Resolves `top` lying on `base` with vertical overlap depth; answers (shock of top, shock of
// base), both 0 unless the cars closed faster than 3.5 m/s.
Vec2 roof(Car& top, Car& base, double depth);
// Turns a contact at `offset` from c's centre into lean rate and spin.
void _torque(Car& c, Vec2 offset, Vec2 kick, double lift);

}  // namespace sim::airframe
