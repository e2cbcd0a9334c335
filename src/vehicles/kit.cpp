/*
 * Builds the bolt-on meshes of a car (turbines, rim covers, guard) in three tiers, seats its
 * riders and an optional pod, and animates all of them. setup runs first, once the kit hangs under
 * its car: it fills the lists and pointers the other methods read, ending with a tick of zero
 * length. After that, tick carries damage, wheel motion and the car's jolts to the parts and
 * riders, while shot and secondary pass gunfire to either a rider or the pod. _riders and _sizes
 * share the seat index, and _caps shares its index with the wheels and the low bits of the damage
 * mask.
 */
#include "vehicles/kit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "vehicles/auto_pod.h"
#include "mesh/blend.h"
#include "mesh/kit_axes.h"
#include "vehicles/kit_crew.h"
#include "vehicles/utility_cab.h"
#include "cars/car.h"
#include "sim/damage_mask.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/modules.h"
#include "sim/room.h"
#include "sim/seats.h"

namespace art {

using engine::Basis;
using engine::MeshNode;
using engine::Transform;
using MeshPtr = std::shared_ptr<engine::Mesh>;

namespace {

using axes::PI;

// Tiers add up: 1 gives the two units with an orange core, 2 turns the core cyan and adds side
// boxes with fins, 3 adds a wing across both sides. Positive z is the rear. Multiplying x and the
// roll angles by s keeps the sides mirror images.
void turbines(Shapes& m, int tier) {
    using K = Kit;
    for (float s : {-1.0f, 1.0f}) {
        const Vec3 unit{0.427f * s, 0.707f, 2.1f};
        m.disc(unit, 0.193f, 0.48f, K::INK, 12);
        // From here each disc is narrower than the last (0.208, 0.169, 0.113, 0.059) and set
        // further back, so every one shows as a ring around the next.
        m.disc(unit + Vec3{0, 0, 0.193f}, 0.208f, 0.123f, K::CHROME, 12);
        m.disc(unit + Vec3{0, 0, 0.258f}, 0.169f, 0.058f, K::DEEP, 12);
        m.disc(unit + Vec3{0, 0, 0.294f}, 0.113f, 0.027f, tier == 1 ? K::ORANGE : K::CYAN, 12);
        m.disc(unit + Vec3{0, 0, 0.315f}, 0.059f, 0.023f, K::WHITE, 12);
        if (tier >= 2) {
            m.box({0.69f * s, 0.729f, 2.014f}, {0.185f, 0.39f, 0.374f}, K::INK);
            for (int k = 0; k < 3; ++k)
                m.box({0.699f * s, 0.6f + 0.125f * float(k), 2.213f}, {0.151f, 0.073f, 0.052f}, K::CYAN,
                      axes::rz(-0.36f * s));
        }
        if (tier == 3) {
            m.box({0.76f * s, 0.941f, 2.174f}, {0.109f, 0.731f, 0.104f}, K::STEEL, axes::rx(0.11f));
            m.box({0.978f * s, 1.324f, 2.211f}, {0.142f, 0.305f, 0.524f}, K::ORANGE, axes::rx(-0.25f));
        }
    }
    if (tier == 3) {
        m.box({0, 1.279f, 2.229f}, {1.964f, 0.109f, 0.402f}, K::INK, axes::rx(-0.17f));
        m.box({0, 1.322f, 2.417f}, {1.862f, 0.057f, 0.05f}, K::CYAN, axes::rx(-0.17f));
    }
}

// Modelled around the wheel's centre with its outer face towards +x; setup and tick place it, so
// no wheel position belongs in here.
void rim_cap(Shapes& m, int tier) {
    using K = Kit;
    const Basis along = axes::ry(PI / 2);  // a disc's axis turned onto +x
    m.disc({0.246f, 0, 0}, 0.31f, 0.055f, K::INK, 16, along);
    m.disc({0.278f, 0, 0}, 0.283f, 0.021f, K::GOLD, 16, along);
    m.disc({0.29f, 0, 0}, 0.245f, 0.036f, tier == 1 ? K::STEEL : K::DEEP, 16, along);
    for (int k = 0; k < 6; ++k) {
        // The turn is applied to the offset as well as to the box, which keeps each spoke radial.
        // For k = 1, 60 degrees, the offset of 0.168 leaves a height of 0.084.
        const Basis turn = axes::rx(float(k) * PI / 3);
        m.box(turn * Vec3{0.302f, 0.168f, 0}, {0.044f, 0.149f, 0.064f}, K::CHROME, turn);
        if (tier >= 2) {
            m.box(turn * Vec3{0.247f, 0.341f, 0}, {0.064f, 0.117f, 0.112f}, K::GOLD, turn);
            // The right-hand factor acts first: the disc's axis goes onto +x, then the bolt turns
            // about that axis with its spoke.
            m.disc(turn * Vec3{0.282f, 0.346f, 0}, 0.034f, 0.027f, K::INK, 6, turn * along);
        }
    }
    m.disc({0.326f, 0, 0}, 0.129f, 0.063f, K::ORANGE, 8, along);
    m.disc({0.367f, 0, 0}, 0.067f, 0.053f, K::CHROME, 6, along);
    if (tier == 3)
        for (int k = 0; k < 14; ++k) {
            // Fourteen cleats, about 25.7 degrees apart, each centred on x = 0 and so reaching
            // 0.218 to either side of the wheel's middle.
            const Basis turn = axes::rx(float(k) * 2 * PI / 14);
            m.box(turn * Vec3{0, 0.443f, 0}, {0.436f, 0.047f, 0.08f}, K::STEEL, turn);
        }
}

// Tier 1 is the bumpers at both ends, tier 2 adds side plates, tier 3 adds arches and a bar at the
// front (negative z) only. The arches stand at z = -1.21 and 1.21, the same values setup uses for
// the rim covers, so the two must change together.
void guard(Shapes& m, int tier) {
    using K = Kit;
    for (float e : {-1.0f, 1.0f}) {
        m.box({0, 0.482f, 2.072f * e}, {2.19f, 0.221f, 0.29f}, K::INK);
        m.box({0, 0.44f, 2.215f * e}, {2.156f, 0.065f, 0.051f}, K::GOLD);
        for (float x : {-0.966f, 0.966f}) {
            m.box({x, 0.628f, 2.078f * e}, {0.185f, 0.46f, 0.326f}, K::STEEL);
            m.box({x, 0.716f, 2.251f * e}, {0.115f, 0.103f, 0.036f}, K::CHROME);
        }
    }
    for (float s : {-1.0f, 1.0f}) {
        if (tier >= 2) {
            m.box({1.009f * s, 0.718f, 0}, {0.198f, 0.565f, 1.16f}, K::INK);
            m.box({1.09f * s, 0.744f, 0}, {0.134f, 0.345f, 1.074f}, K::STEEL);
            // Subtracting 1.5 centres the four strips on the door: z = -0.327, -0.109, 0.109 and
            // 0.327.
            for (int j = 0; j < 4; ++j)
                m.box({1.151f * s, 0.743f, (float(j) - 1.5f) * 0.218f}, {0.045f, 0.331f, 0.118f}, K::GOLD,
                      axes::rx(0.33f));
        }
        if (tier == 3)
            for (float z : {-1.21f, 1.21f}) {
                m.box({1.005f * s, 1.022f, z}, {0.342f, 0.155f, 0.844f}, K::INK);
                for (float a : {-1.0f, 1.0f}) {
                    m.box({1.003f * s, 0.923f, z + 0.53f * a}, {0.345f, 0.15f, 0.352f}, K::INK, axes::rx(0.65f * a));
                    m.box({1.166f * s, 0.923f, z + 0.53f * a}, {0.041f, 0.086f, 0.289f}, K::ORANGE,
                          axes::rx(0.65f * a));
                }
                m.box({1.166f * s, 1.032f, z}, {0.041f, 0.077f, 0.775f}, K::GOLD);
            }
    }
    if (tier == 3) {
        m.box({0, 0.94f, -2.14f}, {1.91f, 0.143f, 0.129f}, K::CHROME);
        for (float x : {-0.75f, -0.32f, 0.32f, 0.75f}) m.box({x, 0.751f, -2.163f}, {0.11f, 0.55f, 0.14f}, K::INK);
    }
}

// Tests the node's own flag only; a hidden parent does not count here, unlike in flash_point.
bool shown(const engine::Node* n) { return n && n->visible; }

}  // namespace

// The cache is shared by all kits, so a mesh must not be altered for one car. Clamping comes
// before the key, so part 2 at tier 5 finds the entry 23 of tier 3. Tier 0 would become 1, which
// is why setup skips it beforehand.
MeshPtr Kit::_part(int part, int tier) {
    static std::map<int, MeshPtr> cache;
    part = std::clamp(part, 0, 2);
    tier = std::clamp(tier, 1, 3);
    const int key = part * 10 + tier;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Shapes m;
    if (part == 0) turbines(m, tier);
    if (part == 1) rim_cap(m, tier);
    if (part == 2) guard(m, tier);
    return cache[key] = m.finish();
}

// levels holds the tiers of turbines, rims and guard, then the driver's rank; loadout gives the
// other seats' ranks by seat index, so its entry 0 is not read. The lists are appended to, never
// cleared, and featured must be set before the call.
void Kit::setup(int kind, const std::array<int, 4>& levels, int crew, const std::vector<int>& loadout) {
    auto* vehicle = dynamic_cast<cars::Car*>(parent());
    // These kinds get their turbines and guard through utility_panels, so _drive and _guard stay
    // null for them; rim covers are mounted as usual.
    const bool utility = vehicle && vehicle->_body && (kind == sim::kinds::MINIBUS || kind == sim::kinds::DUMP_TRUCK || kind == sim::kinds::EXCAVATOR);
    // Points into the car's own list and is valid only while the car lives. Without a Car as
    // parent it is null, and the covers keep the places given below.
    _wheels = vehicle ? &vehicle->wheels : nullptr;
    MeshPtr engine_mesh, armour;
    if (!sim::fleet::has(kind)) {
        for (int part = 0; part < 3; ++part) {
            const int tier = std::clamp(levels[size_t(part)], 0, 3);
            if (tier == 0) continue;
            MeshPtr mesh = _part(part, tier);
            if (part == 0) {
                if (utility)
                    engine_mesh = mesh;
                else
                    _drive = Shapes::mount(*this, mesh, "Turbines", Crew::RANGE_END);
            } else if (part == 1) {
                for (int i = 0; i < 4; ++i) {
                    auto* cap = Shapes::mount(*this, mesh, "Rim" + std::to_string(i), Crew::RANGE_END);
                    // Even covers sit on the negative x side and are turned half round so their
                    // outer face points away from the car. The order is front pair, then rear
                    // pair.
                    cap->transform = {i % 2 == 0 ? axes::ry(PI) : Basis{},
                                      {i % 2 == 0 ? -0.922f : 0.922f, 0.461f, i < 2 ? -1.21f : 1.21f}};
                    _caps.push_back(cap);
                }
            } else if (utility) {
                armour = mesh;
            } else {
                _guard = Shapes::mount(*this, mesh, "Guard", Crew::RANGE_END);
            }
        }
    }
    if (utility) {
        utility_cab::mount(*vehicle, kind, crew);
        utility_panels::fit(*vehicle, kind, engine_mesh, armour);
    }
    const int slots = sim::seats::capacity(kind);
    // The driver counts on top of crew, but never beyond the seats: crew 3 in a car of two seats
    // gives two riders.
    for (int i = 0; i < std::min(crew + 1, slots); ++i) {
        auto* rider = static_cast<Rider*>(add_child(Rider::make()));
        const int rank = i == 0 ? levels[3] : (size_t(i) < loadout.size() ? loadout[size_t(i)] : 0);
        rider->setup(i, kind, rank, slots, featured);
        const int module = sim::modules::type_for(kind, i, rank);
        if (module == sim::modules::TURRET || module == sim::modules::ROCKET) {
            _pod = add<AutoPod>();
            _pod->setup(kind, i, module);
        }
        _riders.push_back(rider);
        // The full size, taken before any ejection shrinks the rider; _eject scales from it and
        // restores it.
        _sizes.push_back(rider->transform.basis.x.length());
    }
    tick(0, 0);
}

void Kit::mount_state(const sim::Car& c, Vec3 offset) {
    if (!_pod) return;
    _pod->track(c, offset);
    _pod->magazine(float(c.rack), c.single, c.pod_damage, c.pod_active, float(c.pod_repair));
}

// A zero vector means there is no point to give. A negative pulse asks for the seat's current
// muzzle, whatever was fired.
Vec3 Kit::flash_point(int seat, int track, int pulse) const {
    if (seat < 0 || size_t(seat) >= _riders.size() || !is_visible_in_tree()) return {};
    const Rider& rider = *_riders[size_t(seat)];
    // On the pod's seat, a pulse the rider holds as its own is answered by the rider: with _pulse
    // 7, asking for 7 gives the rider's point and 8 the pod's.
    if (_pod && _pod->seat == seat && (pulse < 0 || rider._pulse != pulse)) return _pod->flash_point(track);
    if (pulse >= 0 && rider._pulse != pulse) return {};
    return rider.flash_point();
}

// Looks for the pulse behind the shot and plays it on the pod or the rider. Without a match it
// falls back to the hand's aim, then to a shot without direction. Side shots never go to the pod.
void Kit::shot(int index, const std::vector<sim::Pulse>& shots, const Records& actors, bool side,
               std::optional<Vec2> hand, bool local) {
    if (index < 0 || size_t(index) >= _riders.size()) return;
    Rider* rider = _riders[size_t(index)];
    bool pod = !side && _pod && _pod->seat == index;
    if (!shown(pod ? static_cast<engine::Node*>(_pod) : rider)) return;
    // Searched from the back, so the last matching entry wins, and only that one is played.
    for (auto it = shots.rbegin(); it != shots.rend(); ++it) {
        const sim::Pulse& p = *it;
        if (p.owner != slot || p.seat != index || p.foot || p.auxiliary != side) continue;
        // A pistol shot is the rider's own, even on the pod's seat; the rider aims along it.
        if (p.module == sim::modules::BASIC) {
            // The check above may have looked at the pod instead, so the rider needs its own.
            if (!shown(rider)) return;
            pod = false;
        }
        if (pod) {
            _pod->fire(Vec2{float(p.dir.x), float(p.dir.y)}, float(p.pitch), p.second ? 1 : 0);
        } else if (p.id == rider->_pulse) {
            // The rider already holds this id, so it fires without a new direction and observe is
            // not run again for the same pulse.
            rider->fire();
        } else {
            rider->fire(p.dir, p.pitch);
            rider->observe(&p, actors, local || p.target >= 0);
        }
        return;
    }
    if (hand) {
        if (shown(rider)) {
            // Clearing both ids stops tick from calling follow for the old target and keeps
            // flash_point from matching an old pulse.
            rider->_following = -1;
            rider->_pulse = -1;
            rider->fire(sim::Vec2{std::cos(hand->x), std::sin(hand->x)}, hand->y);
        }
        return;
    }
    if (pod && !_pod->_rocket && _pod->_tracked) {
        rider->fire();
        return;
    }
    if (pod)
        _pod->fire();
    else
        rider->fire();
}

void Kit::secondary(const sim::Car& c, int& side_fired, const std::vector<sim::Pulse>& shots, const Records& actors) {
    const int count = c.side_fired & 15, prior = side_fired;
    side_fired = count;
    // Any difference counts, not just an increase, because the four-bit counter wraps from 15 to
    // 0. Several shots between two calls play once.
    if (count != prior && _pod && _pod->_rocket) shot(_pod->seat, shots, actors, true);
}

void Kit::_eject(int ejected, const std::array<double, 4>& wounds) {
    // _away is last step's set: a rider whose bit has just cleared still needs one pass to get
    // size and visibility back.
    if (!ejected && !_away) return;
    for (size_t i = 0; i < _riders.size(); ++i) {
        Rider& rider = *_riders[i];
        if (((ejected >> i) & 1) && i < wounds.size()) {
            // Full size up to a wound value of 3.54, gone at 3.88; halfway, at 3.71, the rider has
            // half its size. The floor of 0.05 below keeps the scale from reaching zero.
            const float amount = 1 - smoothstep(3.54f, 3.88f, float(wounds[i]));
            rider.visible = amount > 0.02f;
            const float s = _sizes[i] * std::max(0.05f, amount);
            rider.transform.basis = Basis::from_scale({s, s, s});
        } else if ((_away >> i) & 1) {
            rider.visible = true;
            rider.transform.basis = Basis::from_scale({_sizes[i], _sizes[i], _sizes[i]});
        }
    }
    _away = ejected;
}

void Kit::tick(float dt, int mask, const std::array<double, 4>& wounds, Vec2 velocity, float yaw, float height,
               float steer, bool showroom, int ejected, bool inspect, const Records& actors) {
    // Entering or leaving the showroom marks the next step as initial, so the jump in speed or
    // height does not throw the riders about.
    if (showroom != _display) {
        _display = showroom;
        _initial = true;
        _vertical = 0;
        _last_height = height;
        if (showroom) {
            if (_pod) _pod->_age = 2.0f;
            for (Rider* r : _riders) r->rest_for_display();
        }
    }
    _eject(ejected, wounds);
    if (_pod) _pod->tick(dt, mask != sim::mask::ALL && !inspect);

    // Poses are set outright rather than added up, so a repaired mask of 0 brings both parts back
    // to rest. Losing just the right rear corner gives side 1, rear 1, front 0; losing corners on
    // both sides gives side 0.
    if ((mask & sim::mask::CORNERS) != _impact) {
        _impact = mask & sim::mask::CORNERS;
        const float side = float((mask & sim::mask::RIGHT_CORNERS) ? 1 : 0) - float((mask & sim::mask::LEFT_CORNERS) ? 1 : 0);
        const float rear = (mask & sim::mask::REAR_CORNERS) ? 1.0f : 0.0f, front = (mask & sim::mask::FRONT_CORNERS) ? 1.0f : 0.0f;
        if (_guard)
            _guard->transform = {cars::Car::euler((rear - front) * 0.057, side * 0.036, -side * 0.068),
                                 {-side * 0.075f, -0.055f * (front + rear), 0}};
        if (_drive) _drive->transform = {axes::rz(-side * 0.14f * rear), {0, -rear * 0.13f, 0}};
    }

    if (!_caps.empty()) {
        // The covers are the kit's children, so the wheels' global transforms must be brought into
        // the kit's space.
        const Transform C = global_transform().inverse();
        for (size_t i = 0; i < _caps.size(); ++i) {
            MeshNode& cap = *_caps[i];
            // Bit i hides cover i: a mask of 5 hides covers 0 and 2.
            cap.visible = !((mask >> i) & 1);
            MeshNode* wheel = _wheels && i < _wheels->size() ? (*_wheels)[i] : nullptr;
            if (cap.visible && wheel) {
                cap.transform = C * wheel->global_transform();
                cap.visible = wheel->visible;
            }
        }
    }

    _time += dt;
    // Everything above also runs on a step of zero length, which is how setup gets the covers
    // placed; the motion below needs real time to have passed.
    if (dt <= 0) return;

    const float speed = velocity.length();
    _distance += dt * speed;
    const Vec2 d = velocity - _last_velocity;
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    // Turns the change in velocity by yaw: at a quarter turn, (1, 0) becomes (0, 1).
    const Vec2 change{d.x * cy - d.y * sy, d.x * sy + d.y * cy};
    // Both limits tame short steps: a rise of 0.1 in 0.001 is divided by 0.005, giving 20, and is
    // cut to 14.
    const float rise = std::clamp((height - _last_height) / std::max(0.005f, dt), -14.0f, 14.0f);
    Vec3 impulse{-change.y * 1.51f, change.x * 1.63f, (_vertical - rise) * 0.57f};
    if (_initial || showroom) impulse = {};
    _initial = false;
    _last_velocity = velocity;
    _last_height = height;
    _vertical = rise;
    if (impulse.length() > 11) impulse = impulse.normalized() * 11;
    _impulse = impulse;

    const float motion = smoothstep(0, 13, speed);
    const float bank = std::clamp(steer * motion, -1.0f, 1.0f);
    // The sway runs on distance covered, not time, and fades with motion, so a standing car is
    // still.
    const float road = motion * (0.061f * std::sin(0.67f * _distance) + 0.042f * std::sin(1.12f * _distance));
    // The engine names no current camera to a node: the riders' showroom gaze gets none.
    const Vec3 viewer{};
    for (size_t i = 0; i < _riders.size(); ++i) {
        Rider& rider = *_riders[i];
        // follow comes before the rider's own tick, and only with a valid slot in actors and a
        // target to follow.
        if (!showroom && slot >= 0 && size_t(slot) < actors.size() && rider._following >= 0)
            rider.follow(dt, actors[size_t(slot)], actors);
        rider.tick(dt, _time, i < wounds.size() ? float(wounds[i]) : 0.0f, impulse, bank, road, showroom, yaw, viewer,
                   inspect);
    }
}

}  // namespace art
