#include "vehicles/interior.h"

#include <algorithm>
#include <cmath>

#include "vehicles/kit.h"
#include "vehicles/seat_layout.h"
#include "engine/gfx/mesh_node.h"
#include "sim/fleet.h"
#include "sim/seats.h"

namespace art {

namespace L = seat_layout;

std::map<int, Interior::Model>& Interior::_models() {
    static std::map<int, Model> models;
    return models;
}

void Interior::build(Shapes& m, int kind, Vec3& focus, float& distance) {
    const int count = std::max(1, sim::seats::capacity(kind));
    const L::Seat& row = L::seat(kind, 0);
    const L::Seat& last = L::seat(kind, count - 1);
    const Color tint = sim::fleet::has(kind) ? Color::hex(sim::fleet::get_car(kind).paint) : OTHER;
    const float front = row.front - 0.097f, rear = last.hip.z + 0.42f;
    const float middle = (front + rear) / 2, length = rear - front;
    const float w = std::max(std::abs(row.hip.x) + 0.56f * row.width, std::abs(last.hip.x) + 0.56f * last.width) + 0.07f;
    const float f = row.floor, h = row.sill - f;

    m.box({0, f - 0.097f, middle}, {2 * w, 0.185f, length}, DARK);
    m.box({0, f - 0.023f, middle}, {1.94f * w, 0.046f, length - 0.042f}, MAT);
    m.box({0, f - 0.132f, middle}, {2 * w + 0.013f, 0.028f, length + 0.018f}, tint);
    if (f - 0.184f > 0) m.box({0, f / 2 - 0.092f, middle}, {1.61f * w, f - 0.184f, 0.83f * length}, DARK);
    for (float s : {-1.0f, 1.0f}) m.box({s * (w - 0.029f), f + 0.026f, middle}, {0.058f, 0.052f, length}, tint);
    m.box({0, f + h / 2 - 0.007f, front + 0.02f}, {1.9f * w, h + 0.014f, 0.087f}, DARK);
    m.box({0, row.sill - 0.051f, front + 0.057f}, {1.96f * w, 0.104f, 0.139f}, MAT);
    m.box({0, row.sill - 0.042f, front + 0.129f}, {1.93f * w, 0.023f, 0.014f}, tint);
    m.box({row.hip.x, row.sill + 0.024f, front + 0.01f}, {0.285f, 0.048f, 0.095f}, DARK);
    m.box({row.hip.x, row.sill + 0.022f, front + 0.061f}, {0.227f, 0.026f, 0.008f}, GLOW);

    for (int slot = 0; slot < count; ++slot) {
        const L::Seat& s = L::seat(kind, slot);
        if (s.floor > f + 0.002f) {
            const float d = s.floor - f;
            m.box({s.hip.x, f + d / 2, s.hip.z - 0.112f}, {s.width + 0.08f, d, 0.964f}, MAT);
        }
        L::chair(m, kind, slot);
    }
    L::wheel(m, kind);

    focus = {(row.hip.x + last.hip.x) / 2, (f + last.top) / 2 + 0.25f, middle};
    distance = std::max(3.92f, std::max(2.7f * w, 1.86f * length) + 0.57f);
    if (count >= 3) distance = std::max(distance, 5.4f);
}

const Interior::Model& Interior::model(int kind) {
    auto& models = _models();
    auto it = models.find(kind);
    if (it != models.end()) return it->second;
    Shapes m;
    Model built;
    build(m, kind, built.focus, built.distance);
    built.mesh = m.finish();
    return models.emplace(kind, std::move(built)).first->second;
}

namespace {

// Whether node is (still) a direct child of parent; compares addresses only, never reads node.
bool child_of(const engine::Node& parent, const engine::Node* node) {
    for (const auto& c : parent.children())
        if (c.get() == node) return true;
    return false;
}

// The car's kit, the node its riders and upgrade parts hang under.
Kit* kit_of(engine::Node& car) {
    for (const auto& c : car.children())
        if (auto* kit = dynamic_cast<Kit*>(c.get())) return kit;
    return nullptr;
}

}  // namespace

bool Interior::_alive() const { return _kit && _car && _stage && child_of(*_stage, _car) && child_of(*_car, _kit); }

void Interior::inspect(engine::Node* car, int kind) {
    Kit* kit = car ? kit_of(*car) : nullptr;
    if (!kit) {
        // Nothing carries a crew to look at: a vehicle without a kit is never inspected.
        if (_kit) rest();
        return;
    }
    // A replaced car may come back at the old one's address: without its cabin node it is new.
    if (kit != _kit || !_alive() || !_panel || !child_of(*kit, _panel)) {
        rest();
        _kit = kit;
        _car = car;
        _stage = car->parent();
        const Model& cabin = model(kind);
        focus = cabin.focus;
        distance = cabin.distance;
        // Under the kit, the cabin moves with the riders: a car tilted on a lost wheel keeps its
        // crew in their seats.
        _panel = kit->child("Interior");
        if (!_panel) _panel = Shapes::mount(*kit, cabin.mesh, "Interior", 0.0f);
        _panel->visible = true;
        // Everything else the car carries goes, but for the riders in their seats; what was already
        // hidden (a lost wheel) stays so.
        for (const auto& c : car->children()) {
            if (c.get() == kit || !c->visible) continue;
            c->visible = false;
            _hidden.push_back(c.get());
        }
        for (const auto& part : kit->children()) {
            if (part.get() == _panel || !part->visible || dynamic_cast<Rider*>(part.get())) continue;
            part->visible = false;
            _hidden.push_back(part.get());
        }
    }
    // The kit shows its rim covers again in its own step, every frame.
    for (engine::MeshNode* cap : kit->_caps) cap->visible = false;
}

void Interior::rest() {
    if (_alive()) {
        if (_panel && child_of(*_kit, _panel)) _panel->visible = false;
        for (engine::Node* n : _hidden)
            if (child_of(*_car, n) || child_of(*_kit, n)) n->visible = true;
    }
    _hidden.clear();
    _kit = nullptr;
    _car = nullptr;
    _panel = nullptr;
    _stage = nullptr;
}

}  // namespace art
