#pragma once
// The road's paint colours and its asphalt material, shared by the valley's ring road and the
// town's side street so the two read as one road.

#include <memory>

#include "engine/gfx/material.h"
#include "engine/core/vec.h"

namespace art::road_paint {

inline constexpr engine::Color ASPHALT = engine::Color::hex(0x505361);
inline constexpr engine::Color IVORY = engine::Color::hex(0xfffbe6);  // edge lines, white kerb blocks
inline constexpr engine::Color GOLD = engine::Color::hex(0xffc251);   // bend arrows

// The road shader's program, compiled once and shared by every road material.
const std::shared_ptr<engine::Shader>& road_shader();
// A new material of the road shader (asphalt_gain (3.28, 3.48, 2.98), grain on): every call makes
// its own, so one chunk's parameters can change without touching another's.
std::shared_ptr<engine::Material> asphalt_material();

}  // namespace art::road_paint
