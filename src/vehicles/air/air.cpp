/*
 * Puts together a flying vehicle from its scene and poses its moving pieces frame by frame.
 * build() must run first: it instantiates the model, paints it, sorts the pieces into wheels and
 * parts, finds the drive and auxiliary pieces and resets the animation state. animate_air() then
 * advances the clock, engine power, spin and smoothed steering, and turns them into poses chosen
 * by _id. The raw pointers are borrowed from the node tree under _model, so they are good only as
 * long as that model.
 */
#include "vehicles/air/air.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vehicles/cars/beacons.h"
#include "vehicles/cars/car.h"
#include "engine/gfx/material.h"
#include "engine/gfx/scene_asset.h"
#include "vehicles/garage.h"

namespace air {

namespace {

constexpr double PI = 3.141592653589793;

// Each pose names its angles about x, y and z; the scene's own rotation is kept where the pose
// sets none (the pieces are modelled unrotated, so that is the identity).
void pose(engine::Node* n, double x, double y, double z) {
    if (n) n->transform.basis = cars::Car::euler(x, y, z);
}

// Steps v towards target without passing it, since min and max cut off the overshoot:
// approach(0.95, 1, 0.1) gives 1. A negative step would move v away from the target.
double approach(double v, double target, double step) {
    return v < target ? std::min(target, v + step) : std::max(target, v - step);
}

}  // namespace

const uint32_t Air::COLORS[4][4][2] = {
    {{0x0785ff, 0xffc619}, {0xff342d, 0xffdf2b}, {0xed4098, 0x76fff3}, {0x12cc8d, 0xfbff54}},
    {{0xff3e21, 0xffcb14}, {0x16bbcc, 0xffee57}, {0xfcba09, 0xe83520}, {0x326bff, 0x84ff99}},
    {{0x5141f8, 0xff6621}, {0xf01f52, 0xffdb1e}, {0x008fcf, 0x83ff2f}, {0xfc7111, 0x0a66ec}},
    {{0x00c89e, 0xff8e17}, {0xffba09, 0x007dee}, {0xff3755, 0xfff95c}, {0x8b42ed, 0x74ffea}},
};

const char* const Air::IMPACT_PARTS[5][4] = {
    {"GearL", "GearR", "WingL", "WingR"},   {"TailL", "TailR", "SkidL", "SkidR"},
    {"TailL", "TailR", "WingL", "WingR"},   {"FloatL", "FloatR", "RudderL", "RudderR"},
    {"LegL", "LegR", "PodL", "PodR"},
};
const char* const Air::DRIVE[5] = {"Prop", "Rotor", "Flame", "Fan", "Disc"};
const char* const Air::AUX[5] = {"Rudder", "TailProp", nullptr, nullptr, nullptr};

void Air::build(int kind, int variant) {
    if (_model) {
        remove_child(_model);
        _model = nullptr;
    }
    // These pointers lead into the model just removed, so they are dropped before the new pieces
    // are looked up.
    wheels.clear();
    parts.clear();
    beacons = nullptr;
    _drive = nullptr;
    _aux = nullptr;
    _id = std::clamp(garage::air_type(kind), 0, 4);
    std::unique_ptr<engine::Node> model = garage::model(kind)->instantiate();
    model->name = "Model";
    if (kind == 139 || kind == 140 || kind == 141 || kind == 143)
        model->transform.basis = engine::Basis::rotation({0, 1, 0}, float(PI));
    _model = add_child(std::move(model));
    uint32_t body, trim;
    if (kind > garage::CRAFT) {
        const garage::Row& row = garage::entry(kind);
        body = cars::Car::parse_hex(row.body.value_or(""));
        trim = cars::Car::parse_hex(row.trim.value_or(""));
    } else {
        // The second modulo keeps negative variants in range: -1 becomes -1 + 4 = 3.
        const int column = ((variant % 4) + 4) % 4;
        // COLORS has four rows while _id can reach 4, so type 4 falls back on row 3.
        body = COLORS[std::min(_id, 3)][column][0];
        trim = COLORS[std::min(_id, 3)][column][1];
    }
    _paint = cars::Car::make_paint(body, trim);
    for (const char* name : IMPACT_PARTS[_id])
        if (auto* piece = dynamic_cast<engine::MeshNode*>(_model->child(name))) wheels.push_back(piece);
    if (wheels.size() != 4)
        std::fprintf(stderr, "air: the scene of vehicle %d lacks impact pieces (%zu of 4)\n", kind, wheels.size());
    for (const auto& child : _model->children()) {
        auto* piece = dynamic_cast<engine::MeshNode*>(child.get());
        if (!piece) continue;
        piece->material_override = _paint;
        if (piece->name == "Dome") {
            auto glass = engine::Material::lit();
            glass->blend = engine::Blend::Alpha;
            glass->albedo = engine::Color{0.52f, 0.92f, 1.0f, 0.15f};
            glass->roughness = 0.14f;
            glass->use_vertex_color = false;
            piece->material_override = glass;
        }
        // Drive, auxiliary and dome meshes land in parts as well; Core goes into neither list.
        if (piece->name != "Core" && std::find(wheels.begin(), wheels.end(), piece) == wheels.end()) parts.push_back(piece);
    }
    _drive = dynamic_cast<engine::MeshNode*>(_model->child(DRIVE[_id]));
    if (AUX[_id]) _aux = dynamic_cast<engine::MeshNode*>(_model->child(AUX[_id]));
    // Added after the loop, so the beacon node is neither painted nor listed in parts, and the
    // child list does not change while it is being walked.
    if (_model->child("Lightbar")) {
        beacons = _model->add<cars::Beacons>("Beacons");
        beacons->setup(*_model, kind, _paint);
    }
    // Variants start at different phases, so neighbours do not move in step; variant 2 starts at
    // 2.042.
    _clock = variant * 1.021;
    _spin = _clock;
    _turn = 0;
    wrecked = false;
    _power = 1;
    // A zero time step leaves the power at 1 and just puts the pieces into their starting pose.
    animate_air(0, 0, 0);
}

void Air::animate_air(double dt, double speed, double steer) {
    _clock += dt;
    const double gas = std::clamp(std::fabs(speed) / 34.0, 0.0, 1.0);
    // A scene without its drive part has no engine to run.
    const bool off = wrecked || !_drive || !_drive->visible;
    // Power runs down from 1 to 0 in 0.56 s and returns in 0.48 s. It scales spin, steering and
    // flame, so they ease out instead of freezing.
    _power = off ? approach(_power, 0.0, dt / 0.56) : approach(_power, 1.0, dt / 0.48);
    // 40 pi is a whole number of turns for the spin factors used below: 0.8 gives 16, 1.15 gives
    // 23, 0.75 gives 15 and 0.3 gives 6. A factor without this property would make its piece jump
    // at the wrap.
    _spin = cars::Car::wrap(_spin + (6 + 7.3 * gas) * _power * dt, 40 * PI);
    // Exponential smoothing that does not depend on the frame rate: about 63% of the gap closes in
    // 0.125 s. Without power the target is 0, so the rudders centre.
    _turn += (std::clamp(steer, -1.0, 1.0) * _power - _turn) * (1 - std::exp(-8 * dt));
    if (beacons) beacons->tick(dt, !off, _clock);
    else if (_paint) _paint->set_param("flash", float(std::sin(7.63 * _clock)));
    switch (_id) {
        case garage::PLANE:
            pose(_drive, 0, 0, _spin);
            pose(_aux, 0, 0.185 * _turn, 0);
            break;
        case garage::HELI:
            pose(_drive, -0.016 * gas * _power, -0.8 * _spin, 0.039 * _turn);
            pose(_aux, 1.15 * _spin, 0, 0);
            break;
        case garage::JET:
            if (_drive) {
                // At full gas and power the flame length swings around 1.505 by up to 0.141. The
                // floor of 0.001 matters once power reaches 0, where a zero scale would make the
                // basis singular.
                const double zoom = std::max(0.001, (0.235 + 1.27 * gas + 0.074 * std::sin(35 * _clock) +
                                                     0.067 * std::sin(18 * _clock)) * _power);
                _drive->transform.basis = engine::Basis::from_scale({1, 1, float(zoom)});
                _drive->transform.origin.z = float(1.828 + 0.216 * zoom - 0.2 * (1 - _power));
            }
            break;
        case garage::HOVER:
            pose(_drive, 0, 0, -0.75 * _spin);
            // The rudders are third and fourth in their IMPACT_PARTS row, but build() skips a
            // missing piece and the later ones move up, so these places hold only when four were
            // found.
            if (wheels.size() == 4) {
                pose(wheels[2], 0, 0.47 * _turn, 0);
                pose(wheels[3], 0, 0.47 * _turn, 0);
            }
            break;
        default:
            pose(_drive, 0, 0.3 * _spin, 0);
            break;
    }
}

}  // namespace air
