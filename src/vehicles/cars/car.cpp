/*
 * Assembles a vehicle model from catalogue scenes and moves it frame by frame. build clears the
 * previous model, then either hands the work to one aircraft child and borrows its wheel and part
 * lists, or loads a body, an axle and four tyres that share one paint and adds the tool rig, steam
 * and beacons the kind calls for. animate_car advances timer, distance and roll, poses body and
 * wheels from them, then passes the new values on to beacons and steam. Until build has run, it
 * does nothing.
 */
#include "vehicles/cars/car.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "vehicles/air/air.h"
#include "vehicles/cars/attachments.h"
#include "vehicles/cars/beacons.h"
#include "vehicles/cars/steam.h"
#include "engine/gfx/material.h"
#include "engine/gfx/scene_asset.h"
#include "engine/gfx/shader.h"
#include "vehicles/garage.h"


namespace cars {

namespace {

constexpr double PI = 3.141592653589793;

bool has_light_bar(int kind) {
    for (int k : {0, 1, 2, 35, 64, 65, 72, 75, 124, 125, 126})
        if (k == kind) return true;
    return false;
}

}  // namespace

const uint32_t Car::PALETTE[4][4][2] = {
    {{0xff281c, 0xffca18}, {0xff641f, 0xffe241}, {0xdb113b, 0x93ebff}, {0xff493c, 0xefff87}},
    {{0xfffefa, 0x00bf9b}, {0xd6fff2, 0x008abe}, {0xfff5de, 0x00bc71}, {0xfffbef, 0x8944dc}},
    {{0x1253e4, 0xffc51d}, {0x244381, 0x00ddff}, {0x623ce0, 0xffd33c}, {0x008bc6, 0xfff76f}},
    {{0xffad09, 0xfff6dc}, {0xff3897, 0x8effff}, {0x80ed1a, 0x14387a}, {0x06ceff, 0xfcff66}},
};

double Car::wrap(double x, double m) {
    // fmod keeps the sign of x, so a negative remainder is lifted by m: wrap(-1, 2 * PI) gives
    // about 5.28.
    double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

engine::Basis Car::euler(double x, double y, double z) {
    return engine::Basis::rotation({0, 1, 0}, float(y)) * engine::Basis::rotation({1, 0, 0}, float(x)) *
           engine::Basis::rotation({0, 0, 1}, float(z));
}

Car::Car(std::string name) : engine::Node(std::move(name)) {}
Car::~Car() = default;

uint32_t Car::parse_hex(const std::string& text) {
    // Exactly six digits also means the value stays within 24 bits and the shifting below cannot
    // overflow.
    if (text.size() != 6) return 0xb8c0c8;
    uint32_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return 0xb8c0c8;
        v = v * 16 + uint32_t(d);
    }
    return v;
}

int Car::rig_kind(int kind) {
    const int rig = kind == 124 ? 68 : kind == 129 ? 54 : kind;
    // The lookup is made with the borrowed rig number, so 124 is found through row 68 and 129
    // through row 54.
    return Attachments::TOOLS().count(rig) ? rig : -1;
}

std::shared_ptr<engine::Material> Car::make_paint(uint32_t body, uint32_t trim) {
    static std::map<std::string, std::shared_ptr<engine::Shader>> shaders;
    const std::string path = garage::root() + "/cars/toy";
    auto it = shaders.find(path);
    if (it == shaders.end()) {
        auto shader = engine::Shader::load(path);
        if (!shader) std::fprintf(stderr, "cars: no paint shader at %s.frag; vehicles keep their own colours\n", path.c_str());
        // A failed load is stored as a null shader too, so the message is printed once per path
        // and the file is not tried again for later vehicles.
        it = shaders.emplace(path, shader).first;
    }
    auto paint = engine::Material::lit();
    paint->shader = it->second;
    paint->set_param("body_paint", engine::Color::hex(body));
    paint->set_param("trim", engine::Color::hex(trim));
    paint->set_param("flash", 0.0f);
    return paint;
}

void Car::_clear() {
    // Beacons and steam are owned by the body or the aircraft and go with it, so their pointers
    // are just dropped. The rig holds raw pointers into the body and is released before the body
    // is removed.
    beacons = nullptr;
    tool.reset();
    steam = nullptr;
    if (aircraft) {
        remove_child(aircraft);
        aircraft = nullptr;
    }
    for (engine::MeshNode* w : wheels) remove_child(w);
    if (_body) remove_child(_body);
    if (_frame) remove_child(_frame);
    wheels.clear();
    parts.clear();
    _body = nullptr;
    _frame = nullptr;
}

void Car::build(int kind, bool big, int variant) {
    (void)big;
    _clear();
    _kind = kind;
    if (garage::air_type(kind) >= 0) {
        aircraft = add<air::Air>("Air");
        aircraft->build(kind, variant);
        beacons = aircraft->beacons;
        wheels = aircraft->wheels;
        parts = aircraft->parts;
        return;
    }
    _ride_height = 0.0f;
    _radius = 0.461f;
    uint32_t body_hex, trim_hex;
    if (kind >= 0 && kind < 4) {
        // The second modulo brings negative variants into range: -1 % 4 is -1, and (-1 + 4) % 4
        // selects column 3.
        const int column = ((variant % 4) + 4) % 4;
        body_hex = PALETTE[kind][column][0];
        trim_hex = PALETTE[kind][column][1];
    } else {
        const garage::Row& row = garage::entry(kind);
        body_hex = parse_hex(row.body.value_or(""));
        trim_hex = parse_hex(row.trim.value_or(""));
    }
    _paint = make_paint(body_hex, trim_hex);
    std::unique_ptr<engine::Node> body = garage::model(kind)->instantiate();
    body->name = "Body";
    body->transform.origin.y = _ride_height;
    _body = add_child(std::move(body));
    // This runs before the steam and beacon nodes are added to the body, so parts holds pieces of
    // the scene alone and the extras keep their own materials.
    for (const auto& child : _body->children()) {
        auto* piece = dynamic_cast<engine::MeshNode*>(child.get());
        if (!piece) continue;  // only mesh nodes are pieces; a stray empty node is left alone
        piece->material_override = _paint;
        if (piece->name != "Core") parts.push_back(piece);
    }
    // The last scene child comes first: children A, Core, B, C give parts C, B, A. Reordering the
    // scene therefore changes the part indices.
    std::reverse(parts.begin(), parts.end());
    if (int rig = rig_kind(kind); rig >= 0) tool = std::make_shared<Attachments>(*_body, rig);
    if (garage::train(kind)) {
        steam = _body->add<Steam>("Steam");
        steam->setup(*_body, false);
    }
    if (has_light_bar(kind)) {
        beacons = _body->add<Beacons>("Beacons");
        // The beacons get the same paint the pieces wear, so their flash value acts on the whole
        // vehicle.
        beacons->setup(*_body, kind, _paint);
    }
    std::unique_ptr<engine::Node> axle = garage::scene("cars/axle")->instantiate();
    axle->name = "Axle";
    if (auto* a = dynamic_cast<engine::MeshNode*>(axle->child_at(0))) a->material_override = _paint;
    _frame = add_child(std::move(axle));
    std::unique_ptr<engine::Node> tyre = garage::scene("cars/tire")->instantiate();
    auto* source = dynamic_cast<engine::MeshNode*>(tyre->child_at(0));
    // The order is front left, front right, rear left, rear right. animate_car takes the side from
    // i % 2 and the steered axle from i < 2, and Steam pairs wheel i with i + 2.
    for (int i = 0; i < 4; ++i) {
        auto* w = add<engine::MeshNode>("Wheel" + std::to_string(i), source ? source->mesh : nullptr);
        const bool left = i % 2 == 0;
        w->transform.origin = {left ? -WHEEL_X : WHEEL_X, _radius, i < 2 ? -WHEEL_Z : WHEEL_Z};
        if (left) w->transform.basis = engine::Basis::rotation({0, 1, 0}, float(PI));
        w->material_override = _paint;
        wheels.push_back(w);
    }
    // Different variants start at different points of the flash cycle, so vehicles built together
    // need not blink in step.
    _timer = variant * 1.237;
}

void Car::animate_car(double dt, double speed, double steer, bool lights) {
    if (aircraft) {
        aircraft->animate_air(dt, speed, steer);
        return;
    }
    if (!_body) return;
    _timer += dt;
    // The wrap length is a whole number of cycles of both bump waves, 0.625 * 80 = 50 half turns
    // and 1.425 * 80 = 114, so the body does not jump when the distance wraps. A new bump
    // frequency has to keep this.
    _distance = wrap(_distance + speed * dt, 80 * PI);
    // Distance over radius gives the angle: 4.61 m/s for 0.1 s is 0.461 m, or one radian. The
    // minus sign carries the top of the wheel towards -z when driving forward.
    _roll = wrap(_roll - speed * dt / _radius, 2 * PI);
    const double moving = std::clamp(std::fabs(speed) / 9.0, 0.0, 1.0);
    const double lean = std::clamp(steer, -1.0, 1.0);
    const double bump = 0.022 * std::sin(0.625 * _distance) + 0.01 * std::sin(1.425 * _distance);
    const double target = lean * moving * 0.062;
    // The exponential step closes the same share of the gap per unit of time at any frame rate,
    // about 59% in 0.1 s, and cannot overshoot however long the frame is.
    _body_roll = float(_body_roll + (target - _body_roll) * (1 - std::exp(-9 * dt)));
    const double pitch = moving * 0.009 * std::cos(0.625 * _distance);
    _body->transform.origin.y = float(_ride_height + moving * bump);
    _body->transform.basis = euler(pitch, 0, _body_roll);
    for (size_t i = 0; i < wheels.size(); ++i) {
        const bool left = i % 2 == 0;
        const double turn = i < 2 ? -lean * 0.366 : 0.0;
        // The half turn of the left wheels reverses their x axis, so their roll is negated to spin
        // the same way as the right ones. Because euler applies the vertical turn last, a steered
        // wheel still rolls about its own axle.
        wheels[i]->transform.basis = euler(left ? -_roll : _roll, turn + (left ? PI : 0.0), 0);
    }
    if (beacons) beacons->tick(dt, lights, _timer);
    if (steam) steam->tick(dt, speed, _roll, false, wheels);
}

}  // namespace cars
