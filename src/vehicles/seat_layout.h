#pragma once
// The seats and steering wheel every vehicle that carries a crew draws: cabins, bodies and wrecks
// draw them with `chair` and `wheel` from the seat geometry the riders sit by, so riders, seats
// and cabins always agree.

#include "crew/seat_geometry.h"
#include "mesh/shapes.h"

namespace art::seat_layout {

inline constexpr Color DARK = Color::hex(0x152037);  // seat frames, rim and column
inline constexpr Color CLIP = Color::hex(0x8aa2b6);  // headrest posts, spokes

// Draws the steering wheel and column of a kind into m, in the vehicle frame.
void wheel(Shapes& m, int kind);
// Draws the seat of a slot into m, in the vehicle frame.
void chair(Shapes& m, int kind, int slot);

}  // namespace art::seat_layout
