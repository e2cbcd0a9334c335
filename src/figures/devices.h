#pragma once
// What a soldier on foot carries besides the generic guns: the paratrooper's six-barrel drop
// rifle with one barrel-spin state per holder, the four-tube rocket launcher by loaded count with
// its reload lowering, and the parachute canopy in four tints.

#include <memory>

#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/node.h"
#include "engine/core/vec.h"

namespace sim {
struct Car;
}

namespace figures {

namespace drop_rifle {

inline constexpr engine::Vec3 TRIGGER{0.012f, -0.17f, -0.125f};
inline constexpr engine::Vec3 FORE{-0.137f, -0.085f, -0.386f};
inline constexpr engine::Vec3 SCALE{0.59f, 0.59f, 0.89f};
inline constexpr engine::Vec3 AXIS{0.0f, -0.164f * 0.59f, -0.437f};
inline constexpr double STEP = 2.0 * 3.14159265358979323846 / 6.0;
inline constexpr engine::Vec3 TIP{0.0f, 0.0f, -0.437f - 0.8675f * 0.89f};

std::shared_ptr<engine::Mesh> model();

}  // namespace drop_rifle

// One holder's barrel spin of the drop rifle.
struct BarrelSpin {
    engine::MeshNode* rotor = nullptr;
    double phase = 0.0;
    double speed = 0.0;
    int active = 0;
    double coast = 0.0;

    // parent shows the rifle (the rotor mounts under it); flash is placed on the firing muzzle.
    // enabled false stops and hides the barrels.
    void animate(engine::Node& parent, engine::Node* flash, bool enabled, bool shot, double dt);
};

namespace quad {

// Loaded count clamped to 0..4: tubes 4 - n to 3 hold rockets.
std::shared_ptr<engine::Mesh> model(int count);
engine::Vec3 port(int i);
double lower(const sim::Car& p);
// The tube the flash shows at for a loaded count: the one that emptied last.
int flash_tube(int count);

}  // namespace quad

namespace canopy {

inline constexpr int PANELS = 12;
std::shared_ptr<engine::Mesh> mesh(int index);

}  // namespace canopy

}  // namespace figures
