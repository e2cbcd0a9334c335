#pragma once
// Damage and repair rules of one car.

namespace sim::workshop {

// Repair units per second while the car drives; the garage shows recovery / MOVING as the
// repair time of one part.
inline constexpr double MOVING = 0.55;

}  // namespace sim::workshop
