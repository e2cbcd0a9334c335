#pragma once
// Seat geometry of every vehicle that carries a crew: where a seated rider sits, how big the
// rider is, how far the side wall, sill and roof bound the rider's reach, and where the driver's
// steering wheel is. Numbers only, no meshes, so the HUD's chassis sketch reads the same seats
// the riders and cabins are drawn by.
//
// Vehicle frame: x to the right, y up from the ground, z toward the rear. Slot 0 is the driver;
// even slots sit on the left, odd ones on the right; slots 0-1 are the front row.

#include <optional>

#include "engine/core/vec.h"

namespace art::seat_layout {

using engine::Basis;
using engine::Vec3;

struct Seat {
    Vec3 hip;
    float scale = 1.0f;
    float width = 0.0f;
    float wall = 0.0f;   // 0 for an open seat
    float sill = 0.0f;
    float roof = 0.0f;   // 0: open, no roof
    float floor = 0.0f;
    float front = 0.0f;
    float back = 0.0f;
    float top = 0.0f;
    // The driver's seat only: the steering wheel's centre, radius and orientation (its first two
    // axes span the wheel, the third is its axis).
    std::optional<Vec3> hub;
    float radius = 0.0f;
    Basis plane;
};

// The record of a kind's slot, computed once and then the same object for the program's life.
// Any slot gets a record, also one beyond the kind's seats.
const Seat& seat(int kind, int slot);
// A point on the driver's steering-wheel rim; the zero vector when the kind's slot 0 has none.
Vec3 rim(int kind, float angle);

// How much a slot's seat is raised above its ordinary place (0 for most).
float riser(int kind, int slot);
// The dump truck's third deck seat faces backwards.
bool rear_facing(int kind, int slot);

}  // namespace art::seat_layout
