#pragma once
// The one helmeted cartoon look of every person the client draws, in the crew's colour styles
// (crew/crew_styles.h): the code-built body meshes (helmet heads, suits, seated legs, arm pieces,
// gloves, window-arm links, dizzy stars). Each mesh is built once per key and shared; nothing
// here is rebuilt per frame.
//
// Axes: a mesh faces -z, +y up, +x the figure's right; lengths at rider scale 1.

#include <array>
#include <memory>

#include "crew/crew_styles.h"
#include "engine/gfx/mesh.h"
#include "engine/core/vec.h"

namespace figures::crew {

using engine::Color;

inline constexpr Color INK = Color::hex(0x11283f);
inline constexpr Color WHITE = Color::hex(0xfff5df);
inline constexpr Color GOLD = Color::hex(0xffbf29);
inline constexpr float RANGE_END = 120.0f;
// A turn of -pi/2 about x (a tube's axis along +y) and of pi/2 about y (along +x).
engine::Basis FLAT();
engine::Basis ACROSS();

bool low_roof(int kind, int slot);
// The neck is the origin; the shell centre lies 0.386 above it.
std::shared_ptr<engine::Mesh> head(int index, bool shut = false, bool low = false);
std::shared_ptr<engine::Mesh> suit(int index);
// The seated legs of a fitted seat (origin at the hip), cached per kind x 4 + seat.
std::shared_ptr<engine::Mesh> legs(int kind, int seat);
// n = 0 the mitten of hand -1, 1 that of hand +1, 2 the straight sleeve (hand one unit ahead).
std::shared_ptr<engine::Mesh> mitten(int index, int n);
std::shared_ptr<engine::Mesh> sleeve(int index);
// Weapon-arm gloves: 0 default, 1 extended, 2 raised; pod gloves per kind with their reach.
std::shared_ptr<engine::Mesh> glove(int which);
std::shared_ptr<engine::Mesh> pod_glove(int kind, engine::Vec3 reach);
// The three window-arm links (upper link, forearm link, palm), each 0.324 long along -z.
std::array<std::shared_ptr<engine::Mesh>, 3> window_links(int index, int hand);
std::shared_ptr<engine::Mesh> stars();

inline constexpr engine::Vec3 GLOVE_REACH[3] = {{0, 0, -0.324f}, {0, 0.115f, -0.614f}, {0, 0.178f, -0.484f}};

// Cache sizes (tests).
int helmets_cached();
int suits_cached();

}  // namespace figures::crew
