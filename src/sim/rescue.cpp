#include "sim/rescue.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sim/clock.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/rng.h"
#include "sim/room.h"
#include "sim/stunts.h"

namespace sim::rescue {

namespace {

// Spots nearer than this to the car are never chosen: it would respawn in its own wreck's mess.
constexpr double NEAR = 45.0;
// A spot's clearance before any car is counted, m².
constexpr double OPEN = 100000.0;
// A spot within this share of the best clearance is as good as the best.
constexpr double CLOSE = 0.81;

// A heading whose forward direction points from `from` to `to`.
double facing(Vec2 from, Vec2 to) {
    Vec2 f = to - from;
    return math::atan2(-f.x, -f.y);
}

// Squared distance of the other car's closest approach to p during the next second.
double approach(const Car& other, Vec2 p) {
    Vec2 rel = other.pos - p;
    double speed_sq = std::max(other.vel.length_sq(), 0.01);
    double t = std::clamp(-rel.dot(other.vel) / speed_sq, 0.0, 1.0);
    return (rel + other.vel * t).length_sq();
}

}  // namespace

bool _blocked(Vec2 start, Vec2 end, Vec2 centre, double radius) {
    Vec2 axis = end - start;
    double len_sq = axis.length_sq();
    double t = len_sq > 0.0 ? std::clamp((centre - start).dot(axis) / len_sq, 0.0, 1.0) : 0.0;
    Vec2 nearest = start + axis * t;
    return (centre - nearest).length_sq() < radius * radius;
}

bool _clear(const Room& room, Vec2 start, Vec2 end) {
    if (start.length() > Map::LIMIT - MARGIN) return false;
    for (const Ramp& r : room.stunts) {
        Vec2 middle = r.pos + r.out * ((stunts::LIP + stunts::ENTRY) / 2.0);
        if (_blocked(start, end, middle, MARGIN + 5.25)) return false;
    }
    for (const Site& h : room.houses) {
        double size = std::max(h.radius, h.half.length());
        if (_blocked(start, end, h.pos, MARGIN + size)) return false;
    }
    return true;
}

std::vector<RespawnSpot> _spots(const Room& room) {
    std::vector<RespawnSpot> spots;
    _spots_into(room, spots);
    return spots;
}

void _spots_into(const Room& room, std::vector<RespawnSpot>& spots) {
    spots.clear();
    for (int i = 0; i < SAMPLES; ++i) {
        double d = Map::LENGTH * (i + 0.33) / SAMPLES;
        Vec2 goal = Map::at(d + 10.0);
        for (int side : {-1, 1}) {
            for (int j = 0; j < 4; ++j) {
                Vec2 p = Map::at(d, side * OFFSET[(i + j) % 4]);
                if (!_clear(room, p, goal)) continue;
                Vec2 track = Map::project(p);
                if (std::fabs(track.y) < 12.0) continue;
                spots.push_back(RespawnSpot{p, track.x, track.y, facing(p, goal)});
                break;
            }
        }
    }
}

RespawnSpot destination(Room& room, const Car& c, uint64_t seed) {
    // Into the room's own list, its storage set aside when the room was made.
    if (room.respawn_spots.empty()) _spots_into(room, room.respawn_spots);
    const std::vector<RespawnSpot>& spots = room.respawn_spots;
    if (spots.empty()) {
        // Not with the fixed layout; stay on the road where the car is.
        return RespawnSpot{Map::at(c.d), c.d, 0.0, Map::yaw(c.d)};
    }

    struct Candidate {
        size_t spot;
        double clearance;
    };
    // Scratch lists on the stack, a place for every spot, so that a respawn allocates nothing.
    std::array<Candidate, MAX_SPOTS> candidates;
    size_t candidate_count = 0;
    double best = -1.0;
    for (size_t s = 0; s < spots.size(); ++s) {
        const RespawnSpot& spot = spots[s];
        if ((spot.pos - c.pos).length_sq() < NEAR * NEAR) continue;
        double clearance = OPEN;
        for (const Car& other : room.cars) {
            if (other.slot == c.slot || other.park || other.air) continue;
            clearance = std::min(clearance, approach(other, spot.pos));
            if (clearance < CLOSE * best) break;
        }
        if (clearance >= CLOSE * best) {
            best = std::max(best, clearance);
            // (A list filled by hand may hold more spots than the road makes: those are not drawn.)
            if (candidate_count < candidates.size()) candidates[candidate_count++] = {s, clearance};
        }
    }

    std::array<size_t, MAX_SPOTS> finalists;
    size_t finalist_count = 0;
    for (size_t k = 0; k < candidate_count; ++k)
        if (candidates[k].clearance >= CLOSE * best) finalists[finalist_count++] = candidates[k].spot;
    if (finalist_count == 0) {
        // Every spot lies near the car: take the farthest one rather than divide by nothing.
        size_t far = 0;
        for (size_t s = 1; s < spots.size(); ++s)
            if ((spots[s].pos - c.pos).length_sq() > (spots[far].pos - c.pos).length_sq()) far = s;
        return spots[far];
    }
    return spots[finalists[size_t(seed % finalist_count)]];
}

void relocate(Room& room, Car& c) {
    // The step number, so that the same car in the same step always picks the same spot.
    int64_t step = int64_t(std::llround(room._clock * TICK_RATE));
    uint64_t seed = hash64(room.scatter_seed);
    seed = hash_combine(seed, uint64_t(int64_t(c.slot)));
    seed = hash_combine(seed, uint64_t(int64_t(c.serial)));
    seed = hash_combine(seed, uint64_t(step));
    RespawnSpot spot = destination(room, c, seed);

    room._place(c, spot.d, spot.x, 0.0);
    c.pos = spot.pos;
    c.foot = c.pos;
    c.yaw = spot.yaw;
    c.look = c.yaw;
    c.shield = 3.0;
    c.steer = 0.0;
    c.gas = false;
    c.brake = false;
    c.hit_flash = 0.0;
    c.beam_end.reset();
    c.lost = 0.0;
    c.ready.fill(0.0);
    c.series.fill(0);
    c.volley = 0;
    c.firing_mask = 0;
    c.new_mask = 0;
    c.assist_active = false;
}

}  // namespace sim::rescue
