// The stage's side of the figures: the on-foot figures and far scouts by slot, the riders thrown
// out of vehicles, the muzzle origin map, and the per-frame steps of the tracers and the two body
// pools.

#include <algorithm>
#include <cmath>

#include "art/kit.h"
#include "art/seat_layout.h"
#include "art/shapes.h"
#include "art/traffic.h"
#include "figures/devices.h"
#include "figures/pose.h"
#include "figures/rider_rig.h"
#include "sim/seats.h"
#include "sim/section.h"
#include "view.h"

namespace {

// Draw distance of on-foot figures by quality level 1 to 4, on the ground and, in AIR, above it:
// level 2 gives 82 and 185.
constexpr double PILOTS[4] = {58, 82, 115, 155};
constexpr double AIR[4] = {128, 185, 260, 420};

// Lifts every visibility limit of 85 m or more in a subtree.
void unlimit(engine::Node& n) {
    if (n.visibility_range_end >= 85.0f) {
        n.visibility_range_end = 0.0f;
        n.visibility_range_end_margin = 0.0f;
    }
    for (const auto& c : n.children()) unlimit(*c);
}

// Turns a point in car coordinates into the scene by the car's yaw and position. The simulation's
// plane is x and y with z as height, so pos.y becomes the scene's z and c.z its y.
engine::Vec3 world(const sim::Car& c, engine::Vec3 local) {
    return figures::rot_y(float(c.yaw)) * local + engine::Vec3{float(c.pos.x), float(c.z), float(c.pos.y)};
}

}  // namespace

void View::_pools_enter() {
    // The vehicle kits built from here on seat the drawn riders.
    figures::seat_riders();
    fallen = add<figures::Fallen>();
    tumble = add<figures::Tumble>();
}

// Needs the camera to exist, because the sight hangs on it. _effects uses the tracers without a
// null check, so this has to run before the first frame's effects.
void View::_figures_enter() {
    sight = camera->add<figures::Sight>();
    tracers = add<figures::Tracers>();
    tracers->camera = camera;
    tracers->compact = tracers_compact;
}

void View::_figures_pass(net::wire::FrameState& state, double dt, bool garage, double age) {
    const int me = state.id;
    for (size_t i = 0; i < state.cars.size(); ++i) _pilot(int(i), me, state.cars[i], dt, focus, garage, age);
    for (const net::wire::CarView& c : state.cars) {
        if (c.walk || c.kind >= 100) continue;
        // A jump further than the vehicle could drive in a snapshot gap is a snap.
        auto seen = occupancy.find(c.slot);
        // The larger of the old and new speed sets the allowance, so a car that brakes hard does
        // not count as jumping. At 20 the limit is 1.5 + 0.2 * 20 = 5.5.
        const bool jumped = seen != occupancy.end() &&
                            (c.pos - seen->second.pos).length() >
                                1.5 + 0.2 * std::max(c.vel.length(), seen->second.velocity.length());
        _occupants(c, jumped || (playback.active && !playback.continuous(c.slot)), state.impacts);
    }
}

// Chooses between nothing, the far scout and the full figure for one slot. Nodes are made on first
// need and afterwards hidden, not freed, so a figure that returns is cheap; whichever form is not
// chosen must be hidden, or both would show.
void View::_pilot(int i, int me, const net::wire::CarView& c, double dt, sim::Vec2 at, bool garage, double age) {
    auto fig = pilots.find(i);
    auto scout = _scouts.find(i);
    auto hide = [&] {
        if (fig != pilots.end()) fig->second->visible = false;
        if (scout != _scouts.end()) scout->second->visible = false;
    };
    if (!c.walk || garage || c.park || c.out > 0) {
        hide();
        return;
    }
    const int level = std::clamp(quality.level, 1, 4);
    const double reach = c.z > 0 ? AIR[level - 1] : PILOTS[level - 1];
    if ((c.foot - at).length_sq() > reach * reach) {
        hide();
        return;
    }
    if (quality.emergency && i != me && (c.foot - at).length() > 24.0) {
        if (fig != pilots.end()) fig->second->visible = false;
        if (scout == _scouts.end()) {
            // The low-detail walking soldier, with its canopy for the glide.
            auto* node = art::Shapes::mount(*this, art::traffic::scout(), "Scout", 0);
            art::Shapes::mount(*node, figures::canopy::mesh(i % 4), "Canopy", 0);
            scout = _scouts.emplace(i, node).first;
        }
        engine::Node* s = scout->second;
        s->visible = true;
        s->transform = {figures::rot_y(float(c.look)),
                        {float(c.foot.x), float(0.06 + c.z + c.floor_y), float(c.foot.y)}};
        s->child("Canopy")->visible = c.z > 0.015;
        return;
    }
    if (scout != _scouts.end()) scout->second->visible = false;
    const int rank = i == me ? std::clamp(c.levels[3], 1, 3) : 1 + i % 3;
    // Ownership and rank are set before build(), so a change of either needs a new figure. The
    // iterator is reset to end() after the erase so that the next block builds the replacement.
    if (fig != pilots.end() && (fig->second->owned != (i == me) || fig->second->rank != rank)) {
        fig->second->visible = false;
        fig->second->queue_free();
        pilots.erase(fig);
        fig = pilots.end();
    }
    if (fig == pilots.end()) {
        auto* p = add<figures::Pilot>();
        p->owned = i == me;
        p->rank = rank;
        p->suit_color = i % 4;
        p->visible = false;
        p->build();
        unlimit(*p);
        fig = pilots.emplace(i, p).first;
    }
    figures::Pilot& f = *fig->second;
    const bool first_person_hidden = i == me && sight && sight->close;
    // A new figure starts invisible, so its first drive counts as fresh, as does one that was
    // hidden. The own figure is excepted while the sight is close.
    const bool fresh = !f.visible && !first_person_hidden;
    const double local_pitch = i == me && sight ? sight->pitch : std::numeric_limits<double>::infinity();
    const sim::Vec2 offset = i == me ? playback.walk_offset(i, age) : sim::Vec2{};
    f.drive(c, dt, fresh, local_pitch, offset);
    f.visible = true;
}

// Throws out riders whose ejected bit is newly set since the last call. The first sight of a slot
// just records its state, so riders already gone are not thrown. The record is also updated when a
// snap or parking suppresses the throw, so they do not fly out late.
void View::_occupants(const net::wire::CarView& c, bool snap, const std::vector<sim::Pulse>& impacts) {
    Occupancy& a = occupancy[c.slot];
    if (!a.seen) {
        a.seen = true;
        a.yaw = c.yaw;
        a.pos = c.pos;
        a.velocity = c.vel;
        a.away = c.ejected;
        return;
    }
    const int absent = c.ejected;
    // With seat 1 already gone (0010) and seats 1 and 2 now absent (0110), fresh is 0100: seat 2
    // alone.
    const int fresh = absent & ~a.away;
    if (fresh != 0 && !snap && !c.park && tumble) {
        // Old minus new velocity points the way an unbelted body keeps going: slowing from 20 to 5
        // leaves 15 forward.
        const sim::Vec2 change = a.velocity - c.vel;
        const bool hard = change.length() > 4.5;
        const int riders = std::min(c.crew + 1, sim::seats::capacity(c.kind));
        const Actor* actor = size_t(c.slot) < cars.size() ? cars[size_t(c.slot)].get() : nullptr;
        const art::Kit* kit = actor ? actor->kit : nullptr;
        for (int i = 0; i < std::min(riders, 4); ++i) {
            if (!(fresh & (1 << i)) || !(c.wounds[size_t(i)] >= 5.5)) continue;
            const art::seat_layout::Seat& rec = art::seat_layout::seat(c.kind, i);
            double side = i % 2 == 1 ? 1 : -1;
            // The seated rider's torso; a vehicle drawn without its kit leaves from the seat's rest pose.
            const art::Rider* rider = kit && size_t(i) < kit->_riders.size() ? kit->_riders[size_t(i)] : nullptr;
            engine::Vec3 exit = rider ? rider->torso() : rec.hip + engine::Vec3{0.0f, 0.195f, -0.114f} * rec.scale;
            // Under a roof the body leaves through the side, at least 0.012 beyond the wall and
            // halfway between sill and roof. In an open vehicle it starts at least 0.16 above the
            // sill.
            if (rec.roof > 0) {
                exit.x = float(side * std::max(double(std::fabs(exit.x)), double(rec.wall) + 0.012));
                exit.y = (rec.sill + rec.roof) / 2;
            } else {
                exit.y = std::max(exit.y, rec.sill + 0.16f);
            }
            const engine::Vec3 start = rider ? kit->global_transform().xform(exit) : world(c, exit);
            const bool open = rec.roof <= 0;
            const bool middle = i == 2 && riders == 3 && open;
            const engine::Vec3 right = figures::rot_y(float(a.yaw)) * engine::Vec3{1, 0, 0};
            if (middle) {
                const double across = change.x * right.x + change.y * right.z;
                // The middle rider goes to the side the crash throws him. With 0.5 or less across,
                // the sine of the start position decides, which gives the same side for the same
                // spot.
                side = std::fabs(across) > 0.5 ? (across > 0 ? 1 : -1) : (std::sin(start.x + start.z) > 0 ? 1 : -1);
            }
            const sim::Vec2 normal{right.x * side, right.z * side};
            const double push = (hard ? 7.1 : 5.85) + (open ? 1.1 : 0.0);
            const double along = middle ? 3.45 : i >= 2 ? 1.8 : -1.0;  // rearward positive
            const engine::Vec3 rear = figures::rot_y(float(a.yaw)) * engine::Vec3{0, 0, 1};
            const sim::Vec2 outward = normal * push + sim::Vec2{rear.x, rear.z} * along;
            sim::Vec2 relative = change;
            if (relative.length() > 16) relative = relative * (16 / relative.length());
            relative = relative * 0.72;
            const double into = relative.dot(normal);
            // Removes the part of the motion that points back across the vehicle, so the body does
            // not fly through it.
            if (into < 0) relative -= normal * into;
            sim::Vec2 carry = c.vel * 0.88 + relative;
            if (carry.length() > 27) carry = carry * (27 / carry.length());
            // Added after the cap of 27, so the push away from the vehicle keeps its full strength
            // at high speed.
            carry += outward;
            // The crash's share of the lift stops growing at a change of 24. An open vehicle with
            // a change of 10 gives 5.25 + 1.12 + 1.5 = 7.87 upward.
            engine::Vec3 launch{float(carry.x), float(5.25 + (open ? 1.12 : 0) + std::min(3.6, 0.15 * change.length())),
                                float(carry.y)};
            const sim::Pulse* blast = nullptr;
            // Starting at 6 makes this both the search radius and the best distance so far:
            // impacts at 6 or further are ignored and the closest one wins.
            double nearest = 6.0;
            for (const sim::Pulse& e : impacts) {
                const double d = (sim::Vec2{start.x, start.z} - e.pos).length();
                if (d < nearest) {
                    nearest = d;
                    blast = &e;
                }
            }
            if (blast) {
                sim::Vec2 away = sim::Vec2{start.x, start.z} - blast->pos;
                away = away.length() > 0 ? away * (1 / away.length()) : sim::Vec2{};
                const double into_b = away.dot(normal);
                if (into_b < 0) away -= normal * into_b;
                const float k = float((1 - figures::smooth(0.75, 6, nearest)) * 5.2);
                launch += engine::Vec3{float(away.x), 0.61f, float(away.y)} * k;
            }
            const bool crash = c.core == 3;
            if (crash) {
                // A wrecked vehicle adds a kick in its own frame: seats 0 and 1 forward, 2 and 3
                // rearward, with heights of 2.28, 2.85, 3.42 and 2.28 that spread the bodies.
                const engine::Vec3 local{float(1.34 * side), float(2.28 + 0.57 * (i % 3)), i >= 2 ? 2.37f : -1.91f};
                launch += figures::rot_y(float(a.yaw)) * local;
            }
            tumble->launch(c.kind, i, start, launch, a.yaw, !hard, lite, crash);
        }
    }
    a.away = absent;
    a.pos = c.pos;
    a.velocity = c.vel;
    a.yaw = c.yaw;
}

void View::_origins(const net::wire::FrameState& state) {
    origins.clear();
    // A shot with no visible muzzle gets no entry in the map. The own shot on foot prefers the
    // sight's flash and falls back to the figure's when the sight is hidden.
    for (const sim::Pulse& s : state.shots) {
        if (s.owner == state.id && s.foot && sight && sight->visible) {
            origins[s.id] = sight->flash->global_position();
            continue;
        }
        if (s.foot) {
            auto f = pilots.find(s.owner);
            if (f != pilots.end() && f->second->visible && f->second->flash)
                origins[s.id] = f->second->flash->global_position();
            continue;
        }
        if (vehicle_flash) {
            const engine::Vec3 p = vehicle_flash(s.owner, s.seat, s.second, s.id);
            // A zero vector means that no muzzle was found, so it is not stored as a position.
            if (!p.is_zero()) origins[s.id] = p;
        }
    }
}

// Reads the visibility and flash positions of the figures that _pilot drives, so it belongs after
// _figures_pass in a frame. Inside, the origins must be filled before the tracers render and the
// pads before the tumbling bodies advance.
void View::_effects(const net::wire::FrameState& state, double dt, bool garage, bool walking) {
    if (garage) origins.clear();
    else _origins(state);
    // Until a window height is known, 720 stands in.
    tracers->viewport_height = float(_height > 0 ? _height : 720);
    tracers->render(state, dt, garage, origins);
    tumble->pads.clear();
    if (road)
        for (const Track::Pad& p : road->pads) tumble->pads.push_back({p.d, p.x, p.jump});
    tumble->advance(dt, focus, garage, lite);
    fallen->sync(state, dt, focus, garage && !walking, lite);
}
