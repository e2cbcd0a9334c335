/*
 * Builds a car from cached meshes and animates it frame by frame. assemble fetches a skin and a
 * tyre from two static caches, mounts the corners under the cab and the wheels beside it, and sets
 * the spring constants. drive_pose turns differences from the previous frame into kicks on the
 * spring rate, steps toward a target pose, then places cab and wheels. settle and _split swap the
 * joined mesh in and out. A damage mask of -1 marks a car not yet posed, which makes its first
 * pose a reset.
 */
#include "vehicles/motor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "mesh/blend.h"
#include "sim/damage_mask.h"

namespace art {

namespace {

constexpr double PI = 3.141592653589793;
constexpr float TAU = 6.28318530717958647692f;

// A non-finite input is taken as none, so one bad frame cannot poison the spring for good.
double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// One spoke count per family for tuned tyres.
constexpr std::array<int, 6> SPOKES = {5, 6, 4, 6, 5, 8};

int family_of(int kind) {
    const int i = sim::fleet::index_of(kind);
    return i < 0 ? 0 : std::clamp(sim::fleet::STATS[size_t(i)].family, 0, 5);
}

bool is_one_of(const std::string& style, std::initializer_list<std::string_view> list) {
    for (std::string_view s : list)
        if (style == s) return true;
    return false;
}

// A flat quad in the plane of constant x, turned to face +x whichever way its corners run.
void outward_quad(Shapes& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
    if ((b - a).cross(c - a).x >= 0)
        m.face(a, b, c, d, col);
    else
        m.face(d, c, b, a, col);
}

}  // namespace

Motor::Skin Motor::SkinCache::fetch(const SkinKey& key, const std::function<Skin()>& build) {
    auto it = entries.find(key);
    if (it != entries.end()) return it->second;
    // The map entry goes first because front() is its key. Map and queue must hold the same keys,
    // one queue entry per stored body, or eviction would miss.
    if (entries.size() >= LIMIT && !order.empty()) {
        entries.erase(order.front());
        order.pop_front();
    }
    Skin skin = build();
    entries.emplace(key, skin);
    order.push_back(key);
    return skin;
}

Motor::SkinCache& Motor::_skins() {
    static SkinCache cache;
    return cache;
}

std::map<std::pair<int, int>, std::shared_ptr<engine::Mesh>>& Motor::_rims() {
    static std::map<std::pair<int, int>, std::shared_ptr<engine::Mesh>> cache;
    return cache;
}

Motor::Skin Motor::_joined(Skin pieces) {
    Shapes whole;
    for (const auto& mesh : pieces)
        if (mesh) whole.append(*mesh);
    pieces.resize(WHOLE);
    pieces.push_back(whole.finish());
    return pieces;
}

std::shared_ptr<engine::Mesh> Motor::piece(int i) const {
    return i >= 0 && i < int(WHOLE) && size_t(i) < _skin.size() ? _skin[size_t(i)] : nullptr;
}

void Motor::settle() {
    auto* cab = dynamic_cast<engine::MeshNode*>(_body);
    if (!cab || _whole || _skin.size() <= WHOLE || parts.size() > _held.size()) return;
    for (size_t i = 0; i < parts.size(); ++i) {
        const engine::MeshNode* p = parts[i];
        const engine::Transform& t = p->transform;
        // A corner that is hidden, displaced or showing another mesh keeps the body split, since
        // the joined mesh holds the sections intact at home. Corner i owns piece i + 1 because
        // piece 0 is the core.
        if (!p->visible || !t.origin.is_zero() || !(t.basis == Basis{}) || p->mesh != piece(int(i) + 1)) return;
    }
    _whole = true;
    cab->mesh = _skin[WHOLE];
    for (size_t i = 0; i < parts.size(); ++i) _held[i] = std::exchange(parts[i]->mesh, nullptr);
}

void Motor::_split() {
    auto* cab = dynamic_cast<engine::MeshNode*>(_body);
    if (!_whole || !cab) return;
    _whole = false;
    cab->mesh = piece(0);
    for (size_t i = 0; i < parts.size() && i < _held.size(); ++i) parts[i]->mesh = std::move(_held[i]);
}

Motor::Motor(std::string name) : cars::Car(std::move(name)) {}

float Motor::track(const sim::fleet::FleetSpec& spec) { return MotorBody::tyre_half(spec.style, float(spec.wheel)); }

std::shared_ptr<engine::Mesh> Motor::_tyre(const sim::fleet::FleetSpec& spec, int tier) {
    const int t = std::clamp(tier, 0, 3);
    const float r = float(spec.wheel);
    const float half = track(spec) + 0.007f * float(t);
    const bool wide = MotorBody::in(MotorBody::WIDE, spec.style);
    const int family = family_of(spec.id);
    // The double modulo keeps the remainder within 0 to 2 even for a negative id, so stock wheels
    // have 5 to 7 spokes: id 7 gives 6.
    const int spokes = t > 0 ? SPOKES[size_t(family)] : 5 + ((spec.id % 3) + 3) % 3;
    const float size = wide ? r * 0.52f : is_one_of(spec.style, {"roadster", "muscle", "liftback"}) ? r * 0.67f : r * 0.6f;
    Color rim = t > 0 || is_one_of(spec.style, {"rally", "buggy", "taxi", "tiny"}) ? Color::hex(spec.trim) : ALLOY;
    if (t > 1 && family == 3) rim = ALLOY;
    if (t > 1 && family == 5) rim = Color::hex(0xfff1c5);
    const Basis& across = MotorBody::ACROSS;

    MotorForm m;
    m.disc({0, 0, 0}, r, 2 * half, RUBBER, 14, across);
    m.disc({half + 0.01f, 0, 0}, r, 0.042f, EDGE, 14, across, 0.85f * r);
    m.disc({half + 0.036f, 0, 0}, size, 0.022f, rim, 12, across);
    m.disc({half + 0.052f, 0, 0}, 0.81f * size, 0.018f, DARK, 12, across);
    for (int k = 0; k < spokes; ++k) {
        const Basis turn = Basis::rotation({1, 0, 0}, TAU * float(k) / float(spokes));
        m.box(turn * Vec3{half + 0.06f, 0, 0.44f * size}, {0.039f, size * (t == 0 ? 0.47f : 0.25f), size * 0.86f}, rim,
              turn);
        if (t == 3) m.box(turn * Vec3{half + 0.083f, 0, 0.545f * size}, {0.045f, 0.035f, 0.7f * size}, ALLOY, turn);
    }
    m.disc({half + 0.074f, 0, 0}, 0.38f * size, 0.059f, t == 0 ? Color::hex(spec.paint) : BRASS, 8, across);
    if (t >= 2) {
        const float x = half + 0.061f, inner = 0.732f * r, outer = 0.834f * r;
        for (int k = 0; k < 14; ++k) {
            const float a0 = TAU * float(k) / 14, a1 = TAU * float(k + 1) / 14;
            auto at = [&](float radius, float a) { return Vec3{x, radius * std::sin(a), radius * std::cos(a)}; };
            const Color col = t == 2 ? rim : k % 2 == 0 ? ALLOY : BRASS;
            outward_quad(m, at(inner, a0), at(outer, a0), at(outer, a1), at(inner, a1), col);
        }
    }
    if (wide || (family == 2 && t >= 2)) {
        for (int k = 0; k < 12; ++k) {
            const Basis turn = Basis::rotation({1, 0, 0}, float(k) * float(PI) / 6);
            m.box(turn * Vec3{0, 0.97f * r, 0}, {2.09f * half, 0.27f * r, 0.122f * r}, t < 2 ? RUBBER : EDGE, turn);
        }
    }
    return m.finish();
}

void Motor::assemble(int kind, const sim::fleet::Levels& levels) {
    const sim::fleet::FleetSpec& spec = sim::fleet::get_car(kind);
    if (spec.id < 0) return;
    // Levels arrive from the network and profiles: clamped, they also bound both caches.
    sim::fleet::Levels lv{};
    for (size_t i = 0; i < lv.size(); ++i) lv[i] = std::clamp(levels[i], 0, sim::fleet::MAX_LEVEL);
    _levels = lv;

    _clear();
    _skin = _skins().fetch({kind, lv[0], lv[2]}, [&] { return _joined(MotorBody(spec).skin(lv[0], lv[2])); });
    _whole = false;
    _held = {};
    engine::MeshNode* cab = Shapes::mount(*this, piece(0), "Cab", 0);
    _body = cab;
    for (int i = 0; i < 4; ++i) parts.push_back(Shapes::mount(*cab, piece(i + 1), "Wing" + std::to_string(i), 0));
    _frame = add<engine::Node>("Frame");

    _radius = float(spec.wheel);
    _axle = float(spec.axle_z);
    // The tyre centre is set so that a stock tyre's outer face lies 4 mm outside half the car's
    // width.
    _side = float(spec.width) / 2 - track(spec) + 0.004f;

    const sim::fleet::Tune tuning = sim::fleet::tune(kind, lv);
    const double load = std::sqrt(std::max(tuning.mass, 1e-6));
    const double flex = std::clamp(8.0 / std::max(tuning.axle, 1e-6), 0.55, 1.35);
    _frequency = float(std::clamp((13 + 0.72 * tuning.axle) / load, 12.0, 23.0));
    // The ceiling of 0.74 matters to _spring, which divides by the root of 1 - damping squared, so
    // the value must stay below 1.
    _damping = float(std::clamp(0.42 + 0.046 * lv[1] + 0.095 * tuning.grip, 0.44, 0.74));
    _bank = float(std::clamp(0.116 * spec.height / spec.width * (0.75 + 0.25 * flex), 0.061, 0.144));
    _pitch_gain = float(std::clamp(0.00265 * spec.height / _axle * (0.56 + 0.44 * flex), 0.0018, 0.005));
    _travel = float(_radius * (0.21 + 0.11 * tuning.dirt));

    auto& rims = _rims();
    auto found = rims.find({kind, lv[1]});
    if (found == rims.end()) found = rims.emplace(std::make_pair(kind, lv[1]), _tyre(spec, lv[1])).first;
    for (int i = 0; i < 4; ++i) {
        const bool left = i % 2 == 0;
        engine::MeshNode* tyre = Shapes::mount(*this, found->second, "Tyre" + std::to_string(i), 0);
        tyre->transform.origin = {left ? -_side : _side, _radius, i < 2 ? -_axle : _axle};
        if (left) tyre->transform.basis = Basis::rotation({0, 1, 0}, float(PI));
        wheels.push_back(tyre);
    }
    _damage_mask = -1;
}

// The closed form stays stable at long steps, where stepwise integration could overshoot. With dt
// = 0, c is 1 and s is 0, which leaves pose and rate unchanged. Offset and v are saved first
// because pose is overwritten before rate is computed.
void Motor::_spring(float dt, Vec3 target) {
    const double w = _frequency, zeta = _damping;
    const double decay = w * zeta;
    const double wd = w * std::sqrt(1 - zeta * zeta);
    const double e = std::exp(-decay * dt);
    const double c = std::cos(wd * dt) * e;
    const double s = std::sin(wd * dt) * e / wd;
    auto step = [&](float& pose, float& rate, float goal) {
        const double offset = double(pose) - goal;
        const double v = rate;
        pose = float(goal + (c + decay * s) * offset + s * v);
        rate = float((c - decay * s) * v - w * w * s * offset);
    };
    step(_pose.x, _rate.x, target.x);
    step(_pose.y, _rate.y, target.y);
    step(_pose.z, _rate.z, target.z);
}

// Bits 0-3 are wheels, 4-7 corner sections. A part is restored when its bit is set in the old mask
// and clear in the new: old 3 and new 2 give 1, so wheel 0 starts sliding at age 0. The reset path
// skips this because the old mask may be -1, which would read as everything lost.
void Motor::_parts_changed(int mask, bool reset) {
    if (reset) {
        for (engine::MeshNode* p : parts) p->transform.origin = {};
        _fitting = 0;
    } else {
        const int restored = _damage_mask & ~mask & sim::mask::ALL;
        _fitting = (_fitting | restored) & ~mask & sim::mask::ALL;
        for (int i = 0; i < 8; ++i)
            if (restored & (1 << i)) _fit_age[size_t(i)] = 0;
        for (size_t i = 0; i < parts.size() && i < 4; ++i)
            if (mask & sim::mask::corner(i)) parts[i]->transform.origin = {};
    }
    const float fl = float(mask & 1), fr = float((mask >> 1) & 1), rl = float((mask >> 2) & 1), rr = float((mask >> 3) & 1);
    // With just the front left wheel lost, radius 0.3, _axle 1.2 and _side 0.8, the sag is -0.045
    // heave, -0.0425 pitch (nose down) and 0.0675 roll (left side down).
    _sag = {-0.15f * _radius * (fl + fr + rl + rr), 0.17f * _radius * (rl + rr - fl - fr) / _axle,
            0.18f * _radius * (fl + rl - fr - rr) / _side};
    _damage_mask = mask;
}

// Bit 0 of the part number picks the right side and bit 1 the rear, for wheels and corners alike.
// Part 0 adds -0.62, -0.68 and 0.86, pushing the body down toward the front left.
void Motor::_hit_kick(int part) {
    const float side = part % 2 == 0 ? -1.0f : 1.0f;
    const float end = (part & 2) == 0 ? -1.0f : 1.0f;
    _rate += Vec3{-0.62f, 0.68f * end, -0.86f * side};
}

void Motor::_slide(float dt) {
    for (int i = 0; i < 8; ++i) {
        if (!(_fitting & (1 << i))) continue;
        float& age = _fit_age[size_t(i)];
        age = std::min(1.0f, age + 4.5f * dt);
        const float t = 1 - smoothstep(0, 1, age);
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        // Wheel offsets are added because drive_pose has just rewritten the origins, so this must
        // run after its wheel loop; corner origins are assigned. A refit takes about 0.22 s and
        // ends at zero offset, which settle requires of corners.
        if (i < 4) {
            if (size_t(i) < wheels.size()) wheels[size_t(i)]->transform.origin.x += 0.38f * t * side;
        } else if (size_t(i - 4) < parts.size()) {
            parts[size_t(i - 4)]->transform.origin = Vec3{0.31f * side, 0.24f, i < 6 ? -0.18f : 0.18f} * t;
        }
        if (t <= 0) _fitting &= ~(1 << i);
    }
}

void Motor::drive_pose(double dt, double speed, double steer, bool boost, double side_speed, double clearance,
                       bool dirt, int mask, int hit_part, double flash, bool snap) {
    if (!_body) return;
    _split();
    dt = finite_or(dt, 0.0);
    speed = finite_or(speed, 0.0);
    steer = finite_or(steer, 0.0);
    side_speed = finite_or(side_speed, 0.0);
    clearance = std::max(0.0, finite_or(clearance, 0.0));
    flash = finite_or(flash, 0.0);
    mask &= sim::mask::ALL;

    // A step over 0.18 s resets the motion, while one between 0.1 and 0.18 is shortened to 0.1. A
    // zero or non-finite dt also resets, dropping any spring motion under way.
    const bool reset = snap || dt <= 0 || dt > 0.18 || _damage_mask < 0;
    dt = std::clamp(dt, 0.0, 0.1);
    steer = std::clamp(steer, -1.0, 1.0);
    const float fdt = float(dt);

    const float moving = smoothstep(0, 11, float(std::fabs(speed)));
    // 80 pi is a common period of the road waves below: 0.625 and 1.425 times it are 25 and 57
    // full turns, so wrapping causes no jump.
    _distance = wrap(_distance + speed * dt, 80 * PI);
    _roll = wrap(_roll - speed * dt / _radius, 2 * PI);

    // Newly lost parts must be found before _parts_changed stores the new mask, or the difference
    // would be gone.
    const int broken = _damage_mask < 0 ? 0 : mask & ~_damage_mask & sim::mask::ALL;
    if (mask != _damage_mask || reset) _parts_changed(mask, reset);

    const float airborne = smoothstep(0.02f, 0.33f, float(clearance));
    if (reset) {
        _pose = _sag;
        _rate = {};
        _flight = airborne;
        _fall = 0;
    } else {
        _rate.y += float(std::clamp(speed - _last_speed, -5.0, 5.0)) * _pitch_gain * _frequency * _frequency;
        const double slide = side_speed - _last_side;
        if (std::fabs(slide) > 1.5) _rate.z += float(std::clamp(0.19 * slide, -2.0, 2.0));
        // The sink rate is held with a decay so that the landing below can still use the speed of
        // earlier frames. Falling 0.1 m in 0.02 s gives 5 m/s.
        _fall = float(std::max(double(_fall) * std::exp(-3 * dt),
                               std::min(14.0, (_last_clearance - clearance) / std::max(0.01, dt))));
        // Touchdown is a crossing of 0.06 m from above after real flight, so small bumps add no
        // kick. A _fall of 5 takes 1.4 off the heave rate and 0.545 off the pitch rate.
        if (clearance <= 0.06 && _last_clearance > 0.06 && _flight > 0.12f) {
            _rate.x -= std::min(3.6f, 0.28f * _fall);
            _rate.y -= std::min(1.35f, 0.109f * _fall);
            _fall = 0;
        }
        _flight += (airborne - _flight) * (1 - std::exp(-21 * fdt));
    }
    _last_speed = speed;
    _last_side = side_speed;
    _last_clearance = clearance;

    // A hit counts as new when the flash brightens by more than 0.05 or names another part; a
    // fading flash on the same part does not kick again.
    const bool struck = flash > 0 && (flash > _last_flash + 0.05 || hit_part != _last_hit);
    if (broken && !struck && !reset) {
        // 170 holds the odd bits, the right-hand parts, and 51 the front ones (0, 1, 4 and 5). A
        // strike in the same frame suppresses this kick, so the two do not add up.
        const float side = (broken & 170) ? 1.0f : -1.0f;
        _rate += Vec3{-0.84f, (broken & 51) ? -0.91f : 0.91f, -1.41f * side};
    }
    if (struck && !reset && hit_part >= 0 && hit_part < 8) _hit_kick(hit_part);
    _last_hit = hit_part;
    _last_flash = flash;

    const float roughness = (dirt ? 0.045f : 0.012f) * moving * (1 - _flight);
    const float irregular = float(std::sin(1.425 * _distance));
    const float heave = roughness * (float(std::sin(0.625 * _distance)) + 0.45f * irregular);
    const float pitch = _flight * (0.086f - 0.014f * _fall) + (boost ? 0.024f : 0.0f) + 0.39f * roughness * irregular;
    const float roll = _bank * float(steer) * moving * (1 - 0.72f * _flight);
    const Vec3 target = _sag * (1 - _flight) + Vec3{heave, pitch, roll};

    const float speed_of_rate = _rate.length();
    if (speed_of_rate > 6.5f) _rate *= 6.5f / speed_of_rate;
    _spring(fdt, target);

    // The limits apply to the drawn transform alone; _pose itself may run past them.
    _body->transform.origin = {0, std::clamp(_pose.x, -0.67f * _radius, _travel), 0};
    _body->transform.basis = euler(std::clamp(_pose.y, -0.158f, 0.158f), 0, std::clamp(_pose.z, -0.21f, 0.21f));

    for (size_t i = 0; i < wheels.size(); ++i) {
        const bool left = i % 2 == 0, front = i < 2;
        const double inner = left ? -steer : steer;
        // The wheel on the inside of the turn steers further: at steer 1 the right one turns 0.459
        // rad and the left 0.313.
        const double angle = front ? -steer * (0.386 + 0.073 * inner) : 0.0;
        wheels[i]->transform.basis = euler(left ? -_roll : _roll, angle + (left ? PI : 0.0), 0);
        Vec3 home{left ? -_side : _side, _radius, front ? -_axle : _axle};
        if (_flight > 0.001f) {
            // In the air the wheels follow the tilted body and drop by _travel, blended by _flight
            // so they do not jump on takeoff.
            const Vec3 hung = _body->transform.xform(home) - Vec3{0, _travel, 0};
            home = home + (hung - home) * _flight;
        }
        wheels[i]->transform.origin = home;
    }
    if (_fitting) _slide(fdt);
}

}  // namespace art
