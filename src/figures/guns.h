#pragma once
// The hand-held guns as vertex-coloured meshes, each built once and shared by every figure that
// shows it. Model frame: metres, +y up, muzzle toward -z, +x the holder's right, the origin where
// the hand grips; the muzzle face is the frontmost point of every model but the rotor.
//
// sidearm: the generic models (three pistols by tier, the burst rifle, the heavy rapid gun, the
// six-barrel rotor and the muzzle flash). weapon: one held gun per armory item.

#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/mesh.h"
#include "engine/core/vec.h"

namespace figures {

namespace sidearm {

inline constexpr int PORTS = 6;
inline constexpr float PORT_RADIUS = 0.164f;
inline constexpr float PORT_FACE = 0.8675f;
// Where the rotor's origin sits on the heavy rapid gun: on the front collar's axis, with the rear
// hub reaching into the collar.
inline constexpr engine::Vec3 ROTOR_MOUNT{0.0f, 0.123f, -0.497f};

// Rank clamped to 0..3: 3 the burst rifle, else the generic pistol of that tier.
std::shared_ptr<engine::Mesh> model(int rank);
std::shared_ptr<engine::Mesh> burst();
std::shared_ptr<engine::Mesh> rapid();
std::shared_ptr<engine::Mesh> rotor();
// Unlit: its vertex colours at full strength.
std::shared_ptr<engine::Mesh> flash();
// The centre of barrel i's muzzle face in the rotor's frame.
engine::Vec3 port(int i);

}  // namespace sidearm

namespace weapon {

// The held gun of a seat of a vehicle kind at a gear tier (0..3).
std::shared_ptr<engine::Mesh> equipped(int kind, int seat, int tier);
// Whether the item's held gun is the heavy rapid gun with a rotor.
bool rotary(int kind, int seat, int tier);
// An item pistol of a form, tier 0..2 and finish 0..6, built anew (uncached).
std::shared_ptr<engine::Mesh> pistol(std::string_view form, int tier, int finish);
// How many item models the cache holds, and whether it holds a name (tests).
int cached();
bool caches(const std::string& name);

}  // namespace weapon

}  // namespace figures
