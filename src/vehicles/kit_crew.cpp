/*
 * Hands out riders through one process-wide factory slot, falling back to Crew, and keeps a Crew's
 * place and last seen shot.
 */
#include "vehicles/kit_crew.h"

#include "vehicles/seat_layout.h"
#include "sim/room.h"

namespace art {

namespace {
Rider::Factory installed = nullptr;
}  // namespace

void Rider::install(Factory make) { installed = make; }

std::unique_ptr<Rider> Rider::make() {
    if (installed) return installed();
    return std::make_unique<Crew>();
}

void Crew::setup(int seat, int kind, int rank, int capacity, int featured) {
    (void)rank;
    (void)capacity;
    (void)featured;
    slot = seat;
    const auto& record = seat_layout::seat(kind, seat);
    transform = {engine::Basis::from_scale({record.scale, record.scale, record.scale}), record.hip};
}

// With no shot both ids become -1, so an old target does not linger.
void Crew::observe(const sim::Pulse* shot, const Records&, bool) {
    _pulse = shot ? shot->id : -1;
    _following = shot ? shot->target : -1;
}

void Crew::rest_for_display() {
    _pulse = -1;
    _following = -1;
}

// The seated torso's rest offset from the hip, at the seat's scale.
engine::Vec3 Crew::torso() const {
    // The length of the basis x vector recovers the uniform scale that setup stored, so setup has
    // to run first.
    return transform.origin + engine::Vec3{0.0f, 0.195f, -0.114f} * transform.basis.x.length();
}

}  // namespace art
