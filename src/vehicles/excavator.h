#pragma once
// Poses the excavator's slewing superstructure, boom, stick, rams and bucket on its tool rig from
// the arm state the stage derives each frame. The bucket pin and cutting edge come from the
// simulation's own pose functions, so the drawn edge is the point the simulation strikes with.
// Body coordinates; the stowed arm points to the rear (+z).

#include <string>

#include "cars/attachments.h"

namespace art::excavator {

using engine::Basis;
using engine::Vec3;

inline constexpr Vec3 BASE{0.0f, 1.614f, 0.556f};  // slew pivot and boom foot
inline constexpr Vec3 TOP{0.0f, 2.79f, 1.237f};    // boom head at rest
inline constexpr Vec3 PIN{0.0f, 1.68f, 1.988f};    // bucket pin at rest
inline constexpr Vec3 BOOM_RAM_FOOT{0.28f, 1.427f, 1.035f};
inline constexpr Vec3 BOOM_RAM_HEAD{0.28f, 2.689f, 1.293f};
inline constexpr Vec3 BUCKET_RAM_FOOT{0.2f, 2.843f, 1.582f};
inline constexpr Vec3 BUCKET_RAM_HEAD{0.2f, 1.721f, 2.159f};
inline constexpr Vec3 EDGE{0.0f, -0.32f, -0.24f};  // the cutting edge from the pin, at rest

// turn and e in 0..1; angle the slew from the rearward direction (already scaled by turn),
// positive toward +x; reach the pin's horizontal distance at full extension; goal the pin's
// height there less 0.25 m.
void draw(cars::Attachments& tool, float turn, float e, float angle, float reach, float goal);

// Re-poses a part whose rest pose spans a..b to span c..d, its sides square to the slewed arm.
void _link(cars::Attachments& tool, const std::string& label, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Basis& yaw);

}  // namespace art::excavator
