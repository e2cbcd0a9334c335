/*
 * Works out how a car overlaps a roof and answers a single correction for the step. `contact`
 * first drops the cases without a roof to meet, then finds a sideways depth and normal together
 * with the roof's height: a mill is treated as round, any other building as a rectangle. Vertical
 * speed and dt then give the car's height before the step, which helps choose between landing, a
 * knock from below and a sideways push.
 */
#include "sim/loft.h"

#include <algorithm>
#include <cmath>

#include "sim/map.h"
#include "sim/room.h"
#include "sim/section.h"

namespace sim::loft {

namespace {

// The tower's radius, as a ratio of the mill's half size, at height z.
double tower_ratio(double z) {
    // The cap narrows to a point: 0.89 at 11.19, 0.445 at 12.37, nothing from 13.55 up.
    if (z > 11.19) return 0.89 * std::clamp((13.55 - z) / 2.36, 0.0, 1.0);
    if (z < 5.3) return 1.06;
    return std::max(0.89, 1.04 - 0.4 * (z - 3.45) / 7.6);
}

}  // namespace

Contact contact(const Site& h, const Car& c, Vec2 local, Vec2 dir, Vec2 extent, double dt) {
    if (h.roof_lost || c.z + c.height < section::WALL_HEIGHT) return {};
    const bool mill = h.kind == "mill";
    const bool station = h.kind == "station";
    if (!mill && !station && h.kind != "house" && h.kind != "barn") return {};

    const Vec2 p = local - Vec2{0.0, station ? CANOPY_SHIFT : 0.0};
    const Vec2 tangent{-dir.y, dir.x};
    double ceiling, depth;
    Vec2 normal;

    if (mill) {
        // The car's footprint point nearest the mill's axis.
        const Vec2 point = p - dir * std::clamp(p.dot(dir), -c.half_length, c.half_length) -
                           tangent * std::clamp(p.dot(tangent), -c.half_width, c.half_width);
        ceiling = section::roof_height("mill", h.half, point);
        if (c.z > ceiling || ceiling <= 0.0) return {};
        const double reach = point.length();
        // With the mill's axis under the car, point shrinks to zero and has no direction, so the
        // car's centre gives one.
        if (point.length_sq() > 0.00001)
            normal = point / reach;
        else if (p.length_sq() > 0.0)
            normal = p / p.length();
        depth = std::max(0.01, tower_ratio(c.z) * h.half.x - reach);
    } else {
        const Vec2 size = h.half + (station ? CANOPY : EAVES);
        // Two rectangles are apart if a gap shows along a side direction of either; otherwise the
        // axis of least overlap is the shortest way out.
        const Vec2 axes[4] = {{1.0, 0.0}, {0.0, 1.0}, dir, tangent};
        depth = 0.0;
        for (int k = 0; k < 4; ++k) {
            const Vec2 axis = axes[k];
            const double reach = std::fabs(axis.dot(dir)) * c.half_length + std::fabs(axis.dot(tangent)) * c.half_width;
            const double overlap =
                size.x * std::fabs(axis.x) + size.y * std::fabs(axis.y) + reach - std::fabs(p.dot(axis));
            if (overlap < 0.0) return {};
            if (k == 0 || overlap < depth) {
                depth = overlap;
                normal = p.dot(axis) <= 0.0 ? -axis : axis;
            }
        }
        // The roof's height at the car's part nearest the ridge.
        ceiling = section::roof_height(h.kind, h.half, {std::max(0.0, std::fabs(p.x) - extent.x), 0.0});
        if (c.z > ceiling) return {};
    }

    // With ceiling 5, z 4.7, w -6 and dt 0.05 the car was at 5.0, above 4.88, so it lands and is
    // raised by 0.3.
    if (c.w <= 0.0 && (c.z - c.w * dt >= ceiling - 0.12 || depth > 1.7)) return {0.0, 1.0, 0.0, ceiling - c.z};
    if (c.w > 0.0 && c.z + c.height - c.w * dt <= 3.34 && depth > 0.35)
        return {0.0, -1.0, 0.0, c.z + c.height - section::WALL_HEIGHT};
    // Only a car centred exactly on a mill's axis has no normal yet; any fixed direction will do.
    if (normal.x == 0.0 && normal.y == 0.0) normal = {1.0, 0.0};
    return {normal.x, 0.0, normal.y, depth};
}

}  // namespace sim::loft
