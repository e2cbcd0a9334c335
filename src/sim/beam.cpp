#include "sim/beam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/pods.h"
#include "sim/room.h"
#include "sim/seats.h"
#include "sim/section.h"

namespace sim::beam {

namespace {

// A car-frame point (x right, z back) on the ground plane of the world.
Vec2 place(const Car& c, Vec3 local) {
    const Vec2 f = Room::forward(c.yaw);
    return c.pos + Room::right(f) * local.x - f * local.z;
}

// Turns `from` toward `to` by at most `limit`, the short way round.
double turn(double from, double to, double limit) {
    const double diff = math::wrap_angle(to - from);
    return math::wrap_angle(from + std::clamp(diff, -limit, limit));
}

bool cell_coordinate(double v) { return std::isfinite(v) && std::fabs(v) < 1.0e6; }

}  // namespace

bool available(const Car& c) {
    return c.pod_code == modules::TURRET && (pods::available(c) & pods::LEFT) && !c.park &&
           !c.walk && !c.rebuilding && c.core != 3;
}

void clear(Car& c) {
    c.beam_target = -1;
    c.beam_end.reset();
    c.beam_touch = false;
    c.beam_power = 0;
    c.beam_initial = true;
}

bool blocked(const Room& world, Vec2 origin, Vec2 to, double z, double y) {
    if (world._grid.empty()) return false;
    // A line that cannot be placed on the map is treated as blocked: no beam.
    if (!cell_coordinate(origin.x) || !cell_coordinate(origin.y) || !cell_coordinate(to.x) ||
        !cell_coordinate(to.y))
        return true;
    const int count = std::min(Map::buildings, int(world.houses.size()));

    // Every building the line can touch is listed in a grid cell the line passes through, so
    // the cells along the line, walked in order, replace a scan of every building. A building
    // listed in several of them is cast once.
    std::array<uint64_t, 8> seen{};
    auto test = [&](int cx, int cy) {
        for (int id : world._grid.cell(cx, cy)) {
            if (id < 0 || id >= count) continue;
            if (size_t(id) < seen.size() * 64) {
                uint64_t& word = seen[size_t(id) / 64];
                const uint64_t bit = uint64_t(1) << (id % 64);
                if (word & bit) continue;
                word |= bit;
            }
            if (section::trace(world.houses[size_t(id)], origin, to, z, 0.0, y) >= 0) return true;
        }
        return false;
    };

    const double T = Room::TILE;
    int cx = int(std::floor(origin.x / T)), cy = int(std::floor(origin.y / T));
    const int ex = int(std::floor(to.x / T)), ey = int(std::floor(to.y / T));
    const Vec2 d = to - origin;
    const int sx = d.x > 0 ? 1 : -1, sy = d.y > 0 ? 1 : -1;
    constexpr double NEVER = std::numeric_limits<double>::infinity();
    double next_x = d.x != 0 ? ((cx + (d.x > 0 ? 1 : 0)) * T - origin.x) / d.x : NEVER;
    double next_y = d.y != 0 ? ((cy + (d.y > 0 ? 1 : 0)) * T - origin.y) / d.y : NEVER;
    const double step_x = d.x != 0 ? T / std::fabs(d.x) : NEVER;
    const double step_y = d.y != 0 ? T / std::fabs(d.y) : NEVER;
    // The walk visits at most one cell per crossed grid line, plus the first.
    const int cells = std::abs(ex - cx) + std::abs(ey - cy) + 1;
    for (int k = 0; k < cells; ++k) {
        if (test(cx, cy)) return true;
        if (cx == ex && cy == ey) break;
        // Step across the nearer grid line; once one axis has reached the last cell, only
        // the other is left.
        const bool across_x = cx == ex ? false : cy == ey ? true : next_x < next_y;
        if (across_x) {
            cx += sx;
            next_x += step_x;
        } else {
            cy += sy;
            next_y += step_y;
        }
    }
    return false;
}

bool valid(const Car& c, const Car& p) {
    if (&p == &c || p.slot == c.slot) return false;
    if (!p.started || p.park || p.out > 0 || p.shield > 0 || p.rebuilding || p.core == 3) return false;
    if (p.air && (c.bot || c.mission != 1 || !(std::fabs(c.v) > 3) || p.mask != 0)) return false;
    if (p.walk && (p.z > 0 || (c.bot && p.bot))) return false;
    if (c.bot && !p.bot && (p.launch > 0 || (!p.walk && (p.build >= 0 || p.push >= 0)))) return false;
    return true;
}

void tick(Room& world, Car& c, double dt) {
    // 1.
    if (!available(c) || !std::isfinite(dt) || dt < 0) {
        clear(c);
        return;
    }
    // 2., 3.
    if (c.beam_initial) {
        c.beam_yaw = c.yaw;
        c.beam_initial = false;
    }
    c.beam_age += dt;
    c.beam_end.reset();
    c.beam_touch = false;
    c.beam_power = 0;

    // 4. Origin and reach.
    const Vec3 mount = modules::mount(c.kind);
    const Vec2 origin = place(c, mount);
    const double height = c.z + mount.y;
    const double reach = c.bot ? 44.0 : 58.0;

    // 5. Target: the lowest score among valid cars in reach with a clear line to their aim
    // point. The line is cast only for a car that would win, so equal scores keep the earlier.
    const Car* target = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const Car& p : world.cars) {
        if (!valid(c, p)) continue;
        const double dist = (p.pos - origin).length();
        if (dist < 1.0 || dist > (p.air ? 96.0 : reach)) continue;
        const double score = dist * (p.slot == c.beam_target ? 0.7 : 1.0) - (p.air ? 180.0 : 0.0);
        if (!(score < best)) continue;
        if (blocked(world, origin, p.pos, height, p.z + 0.48 * p.height)) continue;
        best = score;
        target = &p;
    }

    // 6.
    if (!target) {
        c.beam_target = -1;
        c.beam_yaw = turn(c.beam_yaw, c.yaw, RATE * dt);
        return;
    }

    // 7. Aim point: the target's middle, or the nearest pod side of it that the turret sees.
    c.beam_target = target->slot;
    Vec2 aim = target->pos;
    double aim_height = target->z + 0.48 * target->height;
    if (target->pod_code != 0) {
        const int sides = pods::available(*target);
        double nearest = std::numeric_limits<double>::infinity();
        for (int bit : {pods::LEFT, pods::RIGHT}) {
            if (!(sides & bit)) continue;
            Vec3 local = pods::offset(*target, bit);
            if (target->pod_code == modules::ROCKET) {
                const double scale = pods::missile_scale(*target, bit);
                local.y += scale > 0 ? 0.18 * scale - 0.11 : -0.15;
            }
            const Vec2 point = place(*target, local);
            const double point_height = target->z + local.y;
            const Vec3 gap{point.x - origin.x, point_height - height, point.y - origin.y};
            if (!(gap.length_sq() < nearest)) continue;
            if (blocked(world, origin, point, height, point_height)) continue;
            nearest = gap.length_sq();
            aim = point;
            aim_height = point_height;
        }
    }

    // 8., 9. The wanted heading, swaying unless the room aims exactly.
    const int rank = c.bot && !world.earning_bots ? 0 : c.skills[0];
    const Vec2 to_aim = aim - origin;
    double wanted = math::atan2(-to_aim.x, -to_aim.y);
    if (!world.controlled) {
        const int64_t salt = int64_t(world.scatter_seed) + int64_t(c.serial) * 47;
        const int64_t mixed = ((salt % 101) + 101) % 101;
        const double phase = c.beam_age * 5.3 + double(mixed) * 0.062;
        const double amplitude =
            (0.064 + 0.046 * c.sway + 0.012 * std::min(1.0, std::fabs(c.v) / 32.0)) *
            seats::spread(rank);
        wanted += math::sin(phase) * amplitude;
    }

    // 10. The beam fires only once the head is aligned.
    c.beam_yaw = turn(c.beam_yaw, wanted, RATE * dt);
    if (std::fabs(math::wrap_angle(wanted - c.beam_yaw)) > ALIGN) return;

    // 11. The first car or pod side on the line.
    const Vec2 ray = Room::forward(c.beam_yaw) * to_aim.length();
    const double rise = aim_height - height;
    double end = 1.0;
    Car* victim = nullptr;
    int side = 0;
    // Nothing whose body lies farther than this from the origin can be on the line.
    const double near_sq = (ray.length() + 12.0) * (ray.length() + 12.0);
    for (Car& p : world.cars) {
        if (!valid(c, p) || (p.pos - origin).length_sq() > near_sq) continue;
        double t = Room::_entry(p, origin, height, ray, rise, end);
        const Vec2 pod = Room::_pod_contact(p, origin, height, ray, rise, end, t);
        const int struck = int(pod.y);
        if (struck != 0) t = pod.x;
        if (t <= end) {
            end = t;
            victim = &p;
            side = struck;
        }
    }

    // 12.
    const Vec2 point = origin + ray * end;
    const double point_height = height + rise * end;
    if (blocked(world, origin, point, height, point_height)) return;

    // 13.
    c.beam_end = Vec3{point.x, point_height, point.y};
    c.beam_touch = victim != nullptr;
    c.beam_power = modules::force(modules::TURRET, 3, c.seats) * dt * (c.bot ? 0.56 : 1.0);

    // 14.
    if (!victim) return;
    if (side != 0) {
        world._strike_pod(c, *victim, side, c.beam_power);
        return;
    }
    Pulse burn;
    burn.owner = c.slot;
    burn.seat = 0;
    burn.module = modules::TURRET;
    burn.mode = 0;
    burn.power = c.beam_power;
    burn.by_height = true;
    burn.z = point_height;
    world._hit_actor(c, burn, *victim, point - victim->pos, Room::forward(victim->yaw));
}

}  // namespace sim::beam
