#pragma once
// The wreck model of a destroyed vehicle, once per kind: a burnt shell (floor pan with the
// seats, bent sills and pillars, bare hubs, crumpled ends), the roof lid the explosion throws
// off, and where the lid starts. Also the four effect meshes the wreck effects share: the smoke
// puff, the ground blob under debris, the fireball and the shock ring.
//
// Car coordinates: y up, the front toward -z, the origin on the ground at the car's centre.

#include <memory>

#include "mesh/motor_form.h"

namespace art::wreck_form {

inline constexpr Color IRON = Color::hex(0x2c2d40);
inline constexpr Color RUST = Color::hex(0x69433e);
inline constexpr Color SOOT = Color::hex(0x191827);
inline constexpr Color STEEL = Color::hex(0x646576);
inline constexpr Color HOT = Color::hex(0xff6521);
inline constexpr Color GOLD = Color::hex(0xffcd43);

struct Model {
    std::shared_ptr<engine::Mesh> shell;
    std::shared_ptr<engine::Mesh> lid;  // centred on its own middle
    Vec3 at;                            // the lid's origin in car coordinates
};

// The model of a kind (below 100), built on first request; the same record and meshes after.
const Model& model(int kind);

struct Effects {
    std::shared_ptr<engine::Mesh> plume;  // smoke puff, near white: tinted per instance
    std::shared_ptr<engine::Mesh> shade;  // dark ground blob, 32 % opaque
    std::shared_ptr<engine::Mesh> flash;  // fireball
    std::shared_ptr<engine::Mesh> halo;   // ground shock ring, 1 m radius
};
// Builds the four effect meshes on the first call; the same meshes after.
const Effects& effects();

// Finishes a builder into a mesh with an unlit copy of the kit's material of its own.
std::shared_ptr<engine::Mesh> _luminous(Shapes& builder);

}  // namespace art::wreck_form
