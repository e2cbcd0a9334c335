/*
 * Animates a locomotive's chimney puffs and its two side rods. setup looks up the chimney and rods
 * under the body, stores their rest positions and prepares one multimesh of spheres. tick then
 * moves the rods with the wheel roll and recomputes the spheres from a single running phase, so no
 * state is kept per puff. Both depend on the chimney: once it is missing or hidden, rods and steam
 * disappear.
 */
#include "vehicles/cars/steam.h"

#include <algorithm>
#include <cmath>

#include "mesh/blend.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/primitives.h"

namespace cars {

namespace {

constexpr double PI = 3.141592653589793;

double wrap(double x, double m) {
    double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

}  // namespace

bool Steam::setup(engine::Node& body, bool) {
    pipe = body.child("Chimney");
    if (pipe) {
        float half = 0;
        if (auto* m = dynamic_cast<engine::MeshNode*>(pipe); m && m->mesh) half = m->mesh->aabb().size().y / 2;
        // Half the mesh height above the pipe's own origin, which is the chimney mouth when the
        // mesh is centred on that origin.
        origin = pipe->transform.origin + engine::Vec3{0, half, 0};
    }
    for (const char* name : {"RodL", "RodR"}) {
        if (engine::Node* rod = body.child(name)) {
            links.push_back(rod);
            rests.push_back(rod->transform.origin);
        }
    }
    multimesh = std::make_shared<engine::MultiMesh>();
    multimesh->mesh = engine::primitives::sphere(1.0f, 2.0f, 10, 5);
    multimesh->set_instance_count(PUFFS);
    auto mat = engine::Material::lit();
    mat->roughness = 0.92f;
    mat->emission = engine::Color::hex(0xafddff);
    mat->emission_energy = 0.26f;
    material_override = mat;
    visible = pipe != nullptr;
    return pipe != nullptr;
}

void Steam::tick(double dt, double speed, double roll, bool, const std::vector<engine::MeshNode*>& wheels) {
    const bool puffing = pipe && pipe->visible;
    auto shown = [&](size_t i) { return i < wheels.size() && wheels[i] && wheels[i]->visible; };
    for (size_t i = 0; i < links.size(); ++i) {
        // The second rod runs a quarter turn ahead of the first: at roll 0 the offsets are (0,
        // 0.124, 0) and (0, 0, 0.124).
        const double a = roll + double(i) * PI / 2;
        links[i]->transform.origin = rests[i] + engine::Vec3{0, float(std::cos(a)), float(std::sin(a))} * 0.124f;
        // With both rods found, rod 0 needs wheels 0 and 2 and rod 1 needs wheels 1 and 3, so a
        // rod vanishes when either wheel it joins is gone.
        links[i]->visible = puffing && shown(i) && shown(i + 2);
    }
    visible = puffing;
    if (!puffing || !multimesh) return;
    const double drive = std::clamp(std::fabs(speed) / 28.0, 0.0, 1.0);
    // The phase wraps at 2, a whole number of puff lives, so the ages taken from it below do not
    // jump.
    phase = wrap(phase + dt * (1.04 + 0.81 * drive), 2.0);
    for (int i = 0; i < PUFFS; ++i) {
        // Three neighbouring spheres form one puff, and successive puffs are a quarter of a life
        // apart.
        const int g = i / 3;
        const double a = wrap(phase + 0.25 * g, 1.0);
        const double dir = g % 2 == 0 ? -1.0 : 1.0;
        // The size is zero at age 0 and again at age 1, which hides the jump from the end of the
        // path back to the chimney. At age 0.5 it is 0.13 + 0.058 = 0.188.
        const double size = (0.13 + 0.116 * a) * art::smoothstep(0, 0.09f, float(a)) * (1 - art::smoothstep(0.52f, 1, float(a)));
        const engine::Vec3 centre =
            origin + engine::Vec3{float(dir * 0.51 * a * a), float(0.05 + 1.22 * a), float(2.05 * drive * a * a)};
        const engine::Vec3 at = centre + engine::Vec3{float((i % 3 - 1) * 0.86 * size), float(0.5 * size * std::cos(4.3 * i)),
                                                      float(0.48 * size * std::sin(double(i)))};
        // The floor keeps the scale above zero at both ends of a puff's life, so the basis never
        // collapses.
        const float k = float(std::max(0.0001, size));
        multimesh->set_transform(i, engine::Transform{engine::Basis::from_scale({k, k, k}), at});
        multimesh->set_color(i, engine::Color::hex(i % 3 == 0 ? 0xfffdfa : 0xdcf4ff));
    }
}

}  // namespace cars
