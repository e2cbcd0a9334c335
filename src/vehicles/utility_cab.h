#pragma once
// The minibus, the dump truck and the excavator seat their crews visibly inside the cab, and their
// four body corners can be knocked off one by one. Their body scene's "Core" is one shell, so:
//
// - utility_cab opens the Core's cab (drops the triangles that would hide its inside) and mounts a
//   code-built "Cabin" with the seat layout's seats and steering wheel; on a dump truck with two or
//   more extra crew it hides the load "Rocks" and mounts a "CrewDeck" in the dump bed.
// - utility_panels cuts the body into a hull that stays on "Core" and four corner panels
//   "Panel0".."Panel3" (front-left, front-right, rear-left, rear-right) made of the Core's
//   wheel-arch trim, the body's trim pieces and the engine and armour meshes, and makes those
//   panels the vehicle's detachable parts.
//
// Body coordinates: x right, y up from the ground, -z forward.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mesh/shapes.h"
#include "engine/gfx/mesh_node.h"

namespace art {

namespace utility_cab {

inline constexpr Color DARK = Color::hex(0x152237);
inline constexpr Color SOFT = Color::hex(0x35485a);
inline constexpr Color STEEL = Color::hex(0x8da5b8);
inline constexpr Color RAILS = Color::hex(0xffb420);
inline constexpr Color KNOBS = Color::hex(0xffbb39);
inline constexpr float RANGE = 124.0f;

// The catalogue body colour of a kind, which the cabin's belt strips, pillars and bulkheads wear.
Color _paint_of(int kind);

// The Core mesh with the cab volume's triangles taken out; cached per source mesh and cab shape,
// so bodies with different Core meshes never share a hollowed copy.
std::shared_ptr<engine::Mesh> _hollow(const std::shared_ptr<engine::Mesh>& core, bool minibus);
// The kind's cabin interior, cached per kind.
std::shared_ptr<engine::Mesh> _cabin(int kind, Color paint);
// The dump truck's crew deck, built once.
std::shared_ptr<engine::Mesh> _bench();

// The work of `mount` on the body node; nothing when the body has no "Core" mesh.
void mount_body(engine::Node& body, int kind, int crew, Color paint);

// car: the scene-built vehicle node (its body in `_body`); crew: members beyond the driver.
template <class Car>
void mount(Car& car, int kind, int crew = 0) {
    if (car._body) mount_body(*car._body, kind, crew, _paint_of(kind));
}

}  // namespace utility_cab

namespace utility_panels {

// The body-scene pieces folded into the panels, in this order.
inline const std::array<std::string, 8> TRIM = {"MirrorRight", "MirrorLeft", "StepR", "StepL",
                                                "Bumper",      "Tail",       "Bullbar", "RearBumper"};

struct Hull {
    std::shared_ptr<engine::Mesh> hull;
    std::shared_ptr<engine::Mesh> arches;  // null when the Core has no arch trim
};

// Splits a Core mesh into hull and wheel-arch trim; cached per Core mesh.
const Hull& _hull(const std::shared_ptr<engine::Mesh>& core);

// A source of the quarter split: a mesh and its placement relative to the body.
struct Piece {
    std::shared_ptr<engine::Mesh> mesh;
    engine::Transform place;
};
// The four quarter meshes of the given sources, in panel order.
std::array<std::shared_ptr<engine::Mesh>, 4> _quarters(const std::vector<Piece>& sources);

// The work of `fit` on the body node and the vehicle's detachable parts; returns the four
// panels, which become the new parts list.
std::array<engine::MeshNode*, 4> fit_body(engine::Node& body, int kind, std::vector<engine::Node*>& parts,
                                          const std::shared_ptr<engine::Mesh>& engine_mesh,
                                          const std::shared_ptr<engine::Mesh>& armor);

template <class Car>
void fit(Car& car, int kind, const std::shared_ptr<engine::Mesh>& engine_mesh,
         const std::shared_ptr<engine::Mesh>& armor) {
    if (!car._body) return;
    std::vector<engine::Node*> parts(car.parts.begin(), car.parts.end());
    const auto panels = fit_body(*car._body, kind, parts, engine_mesh, armor);
    car.parts.clear();  // the same list object: the wreck effects and the dents hold on to it
    for (engine::MeshNode* p : panels)
        if (p) car.parts.push_back(p);
}

}  // namespace utility_panels

}  // namespace art
