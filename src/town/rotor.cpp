/*
 * Turns the node each frame by composing a wrapped angle with a resting basis.
 */
#include "town/rotor.h"

#include <cmath>

#include "sim/map.h"

namespace scenery {

// Stops the build if the drawn rate and the simulation's drift apart.
static_assert(Rotor::RATE == float(sim::Map::OMEGA));

Rotor::Rotor(std::string name, std::shared_ptr<engine::Mesh> mesh) : engine::MeshNode(std::move(name), std::move(mesh)) {
    on_frame = [](engine::Node& self, double dt) { static_cast<Rotor&>(self).turn(dt); };
}

void Rotor::turn(double dt) {
    if (!std::isfinite(dt) || dt <= 0.0) return;
    // A basis differing from the last one written here was set from outside, so it becomes the new
    // rest and the angle restarts.
    if (!_started || !(transform.basis == _written)) {
        _rest = transform.basis;
        _angle = 0.0f;
        _started = true;
    }
    constexpr double TAU = 6.28318530717958647692;
    _angle = float(std::fmod(double(_angle) + double(RATE) * dt, TAU));
    transform.basis = _rest * engine::Basis::rotation({0, 0, 1}, _angle);
    _written = transform.basis;
}

}  // namespace scenery
