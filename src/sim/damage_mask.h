#pragma once
// The bit groups of a car's damage mask (and of its dent mask, which keeps the same order):
// bits 0..3 the wheels front-left, front-right, rear-left, rear-right, bits 4..7 the body
// corners in the same order. The room, the codec, the HUD and the vehicle models all read it so.

namespace sim::mask {

inline constexpr int WHEELS = 0x0f;
inline constexpr int CORNERS = 0xf0;
inline constexpr int ALL = WHEELS | CORNERS;  // every part broken: a wreck
inline constexpr int FRONT_CORNERS = 0x30;
inline constexpr int REAR_CORNERS = 0xc0;
inline constexpr int LEFT_CORNERS = 0x50;
inline constexpr int RIGHT_CORNERS = 0xa0;
// The bit of the front-left corner: quarter q's wheel is bit q, its corner bit FIRST_CORNER + q.
inline constexpr int FIRST_CORNER = 4;

constexpr int corner(int quarter) { return 1 << (FIRST_CORNER + quarter); }

static_assert((FRONT_CORNERS | REAR_CORNERS) == CORNERS && (FRONT_CORNERS & REAR_CORNERS) == 0);
static_assert((LEFT_CORNERS | RIGHT_CORNERS) == CORNERS && (LEFT_CORNERS & RIGHT_CORNERS) == 0);
static_assert(WHEELS << FIRST_CORNER == CORNERS);
static_assert((corner(0) | corner(1)) == FRONT_CORNERS && (corner(0) | corner(2)) == LEFT_CORNERS);

}  // namespace sim::mask
