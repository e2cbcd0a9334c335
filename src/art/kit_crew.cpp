/*
 * Places a rider node at its seat's hip and scale and records which shot was last observed; tick
 * and follow change nothing here, so the transform stays as setup left it.
 */
#include "art/kit_crew.h"

#include "art/kit.h"
#include "art/seat_layout.h"
#include "sim/room.h"

namespace art {

void Crew::setup(int seat, int kind, int rank, int capacity, int featured) {
    (void)rank;
    (void)capacity;
    (void)featured;
    slot = seat;
    const auto& record = seat_layout::seat(kind, seat);
    transform = {engine::Basis::from_scale({record.scale, record.scale, record.scale}), record.hip};
    tick(0, 0, 0);
}

void Crew::tick(float, float, float, engine::Vec3, float, float, bool, float, engine::Vec3, bool) {}

void Crew::follow(float, const sim::Car&, const Records&) {}

void Crew::fire(engine::Vec2, float) { ++shots; }

void Crew::observe(const sim::Pulse& shot, const Records&) {
    // Just the newest pulse counts: each call overwrites the id and target before it.
    _pulse = shot.id;
    _following = shot.target;
}

void Crew::rest_for_display() {
    _pulse = -1;
    _following = -1;
}

}  // namespace art
