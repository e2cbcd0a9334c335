#pragma once
// The part of the building cast above the walls: the gable roof of houses and barns, the
// canopy of petrol stations, and the tower, cap, hub and four blades of windmills.
//
// Segments are in the site's local frame lifted into 3D as (local x, height, local y).
// Every solid test answers the entry parameter, 0..1 along the travel, of the nearest
// solid it meets, infinity for none.

#include "sim/section.h"
#include "sim/vec.h"

namespace sim::roof {

inline constexpr int TOP = section::TOP;
inline constexpr int BLADE = section::BLADE;

// Windmill rotor: the hub stands HUB_Y high and HUB_Z x the mill's half size in front of
// the tower's axis (local +y). Blade i stands at spin + i * pi/2 + pi/4 about that axis; in
// the blade's frame (arm pointing up, axes local x, height, local y) the arm and the sail
// are boxes with these centres and half extents.
inline constexpr double HUB_Y = 9.6;
inline constexpr double HUB_Z = 1.23;
inline constexpr Vec3 FACE{0.0, 2.64, 0.0};
inline constexpr Vec3 ARM{0.11, 2.64, 0.15};
inline constexpr Vec3 OFFSET{-0.58, 3.31, 0.0};
inline constexpr Vec3 SAIL{0.71, 1.79, 0.19};

// The roof part of the cast: the local segment a -> b with its height running y -> z, for
// a site with half extents `size`.
SectionHit cast(const Site& h, Vec2 a, Vec2 b, double y, double z, Vec2 size);

// Solids, for a segment `start` + `travel` x t in the frame of (x, height, y):
// an axis-aligned box around the origin with half extents r;
double _box(Vec3 start, Vec3 travel, Vec3 r);
// a 16-sided cone about the vertical axis between heights low and high, its apothem base
// at low and tip at high;
double _taper(Vec3 start, Vec3 travel, double low, double high, double base, double tip);
// the gable roof of a house or barn; the station canopy; the windmill.
double _gable(const Site& h, Vec3 start, Vec3 travel, Vec2 size);
double _station(Vec3 start, Vec3 travel, Vec2 size);
SectionHit _mill(const Site& h, Vec3 start, Vec3 travel, Vec2 size);

}  // namespace sim::roof
