#pragma once
// The roof pod of a car whose crew carries a remote module: the laser turret (one side) or a
// rocket pair (two sides, one rocket each). Which module it carries, the wear shots put on each
// side, a side breaking, and the pod's own repair, which waits until the car itself is whole.
// Stateless: everything lives in the car record.

#include <array>
#include <string_view>

#include "sim/vec.h"

namespace sim {
struct Car;
}

namespace sim::pods {

inline constexpr int LEFT = 1;
inline constexpr int RIGHT = 2;
inline constexpr double WAIT = 1.25;   // s of pause after the first side breaks
inline constexpr double WORK = 4.5;    // s to repair one side at the driving rate
inline constexpr double TRACK = 0.335; // m sideways from the mount to each rocket
// The pod keys a vehicle bay keeps.
inline constexpr std::array<std::string_view, 9> SAVED = {
    "pod_damage", "pod_first", "pod_active", "pod_repair", "pod_wait",
    "pod_wear",   "pod_quiet", "pod_code",   "side_cd"};

// A pod with nothing broken, carrying nothing, and the turret head along the car.
void reset(Car& c);
// Fits the pod the crew's modules call for; a change of module starts a fresh pod.
void equip(Car& c);
// Side bits that work: 3 for a rocket pod, 1 for the turret, 0 without a pod, less the broken.
int available(const Car& c);
// A side's point in the car's frame (x right, y up, z back).
Vec3 offset(const Car& c, int bit);
// Size of the rocket on a side (0 gone, 0.125 just after a pair, 1 loaded).
double missile_scale(const Car& c, int bit);
void break_side(Car& c, int bit);
// Wear from a hit on a side; true when the side breaks.
bool hit(Car& c, int bit, double value);
// A wreck: both sides break and no repair is under way.
void collapse(Car& c);
// One step of wear fading and repair.
void tick(Car& c, double dt);
// Seconds until the pod is whole.
double remaining(const Car& c);

}  // namespace sim::pods
