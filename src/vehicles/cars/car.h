#pragma once
// The 3D model of a vehicle that is not a fleet car: the kind's body scene, the axle and four
// tyres, painted by one paint material of the vehicle's own, with wheel and body motion every
// frame, and the extras a kind calls for (light bar, locomotive steam and rods, tool rig). An
// aircraft or saucer gets one `air::Air` child instead.
//
// The fields below are the vehicle node interface that the kit, the dents, the wreck effects and
// the utility panels read or change; the fleet car node keeps them.

#include <memory>
#include <vector>

#include "engine/gfx/mesh_node.h"
#include "engine/gfx/node.h"

namespace engine {
class Material;
}
namespace air {
class Air;
}

namespace cars {

class Attachments;
class Beacons;
class Steam;

class Car : public engine::Node {
public:
    explicit Car(std::string name = "Car");
    ~Car() override;

    // Body colours of the built-in kinds 0-3, by variant modulo 4: {body, trim}.
    static const uint32_t PALETTE[4][4][2];
    static constexpr float WHEEL_X = 0.922f;
    static constexpr float WHEEL_Z = 1.21f;

    // Builds the model of vehicle kind (0-143; any other kind draws the catalogue's fall-back
    // body). Calling it again frees what the previous build made first.
    virtual void build(int kind, bool big = false, int variant = 0);
    // speed: signed forward speed, m/s; steer -1..1; lights: while boosting.
    virtual void animate_car(double dt, double speed, double steer, bool lights);

    // The shader material of the paint, one per vehicle; the standard lit material when the
    // paint shader cannot be read.
    static std::shared_ptr<engine::Material> make_paint(uint32_t body, uint32_t trim);
    // A six-hex-digit text as a colour; grey when it is not one.
    static uint32_t parse_hex(const std::string& text);
    // x wrapped into 0..m.
    static double wrap(double x, double m);
    // Euler angles with the vertical turn outermost: Ry(y) * Rx(x) * Rz(z).
    static engine::Basis euler(double x, double y, double z);
    // The rig kind of a vehicle kind (the locomotives 124 and 129 borrow rigs), or -1 for none.
    static int rig_kind(int kind);

    std::vector<engine::MeshNode*> wheels;
    std::vector<engine::MeshNode*> parts;
    engine::Node* _body = nullptr;
    engine::Node* _frame = nullptr;
    std::shared_ptr<engine::Material> _paint;
    float _ride_height = 0.0f;
    float _radius = 0.461f;
    double _roll = 0.0;
    double _distance = 0.0;
    double _timer = 0.0;
    air::Air* aircraft = nullptr;
    Beacons* beacons = nullptr;
    Steam* steam = nullptr;
    std::shared_ptr<Attachments> tool;

    int kind() const { return _kind; }
    float body_roll() const { return _body_roll; }

protected:
    // Frees what a previous build made (pieces, wheels, frame and extras).
    void _clear();

private:
    int _kind = -1;
    float _body_roll = 0.0f;
};

}  // namespace cars
