#pragma once
// The cheap stand-ins the stage shows for vehicles it does not draw in detail: one low-detail
// mesh per vehicle kind, and one walking soldier (the scout) for distant soldiers on foot. Each
// mesh is built on first request and kept for the life of the process, so the same mesh object
// comes back on every call (the stage compares it before assigning).

#include <memory>

#include "engine/gfx/mesh.h"

namespace art::traffic {

inline constexpr uint32_t INK = 0x132039;
inline constexpr uint32_t RUBBER = 0x151424;
inline constexpr uint32_t GLASS = 0x597ca0;
inline constexpr uint32_t CHROME = 0xddf9ff;
inline constexpr uint32_t GOLD = 0xffac38;

// The proxy of a vehicle kind: a fleet car its body builder's own proxy, the small planes (104,
// 106) a plane of nine pieces, every other kind a boxy car in its catalogue colour. Never null.
std::shared_ptr<engine::Mesh> mesh(int kind);
// The low-detail soldier, standing, facing -z. Never null.
std::shared_ptr<engine::Mesh> scout();

}  // namespace art::traffic
