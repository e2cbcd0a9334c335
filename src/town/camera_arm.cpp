/*
 * Finds how far a camera arm may reach from its origin before buildings or tree crowns get in the
 * way. `setup` stores a position, yaw and box for each site; `arm_length` then keeps a list of
 * nearby sites, tests the arm against each box through `_arm_entry` and returns the shortest
 * result. It also leaves in `canopy` and `canopy_side` how far the origin is under a crown and
 * which way to swing. `setup` must run again when the layout changes, because sites and houses are
 * matched by index.
 */
#include "town/camera_arm.h"

#include <algorithm>
#include <cmath>

#include "town/sails.h"
#include "sim/section.h"

namespace art {

namespace {

// Eases from 0 at a to 1 at b, flat at both ends; a and b must differ.
double smooth(double a, double b, double x) {
    const double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

double length(sim::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Into a site's frame: the turn by its yaw that the building rules use for local points.
sim::Vec2 turned(sim::Vec2 q, double yaw) {
    const double c = std::cos(yaw), s = std::sin(yaw);
    return {q.x * c - q.y * s, q.x * s + q.y * c};
}

}  // namespace

sim::Vec2 CameraArm::camera_half(const sim::Site& h, double tree_extent) {
    if (h.kind == "tree") {
        const double crown = tree_extent * h.scale + 0.15;
        return {crown, crown};
    }
    const sim::Vec2 half = sim::section::half(h);
    if (h.kind == "mill") return {half.x + 0.8, Sails::hub(half).z + Sails::FRONT + 0.36};
    if (h.kind == "station") return {half.x + 0.8, half.y + 1.58};
    return {half.x + 0.8, half.y + 0.85};
}

void CameraArm::setup(const std::vector<sim::Site>& houses, double tree_extent) {
    sites.clear();
    for (const sim::Site& h : houses) sites.push_back({h.pos, h.yaw, h.kind == "tree", camera_half(h, tree_extent)});
    _arm_near.clear();
    // A negative radius makes the next `arm_length` collect its nearby sites anew.
    _arm_radius = -1.0;
}

// Distance along the unit direction d at which a ray from o enters a box of half size e centred on
// zero, or L if it misses. An origin inside the box gives 0.
double CameraArm::_arm_entry(sim::Vec2 o, sim::Vec2 d, sim::Vec2 e, double L) {
    const sim::Vec2 n{std::fabs(d.y), std::fabs(d.x)};
    const double gap = std::fabs(o.x * d.y - o.y * d.x) - (e.x * n.x + e.y * n.y);
    if (gap >= 2.0) return L;
    // A near miss also shortens the arm, so it does not jump as the ray sweeps onto a corner. The
    // box is grown until the ray just touches it, and the result is blended toward L: gap 1, entry
    // 4 and L = 10 give 7.
    if (gap > 0.0) {
        const double grow = gap / (n.x + n.y) + 0.001;
        e = {e.x + grow, e.y + grow};
    }
    double enter = 0.0, leave = L;
    const double os[2] = {o.x, o.y}, ds[2] = {d.x, d.y}, es[2] = {e.x, e.y};
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(ds[a]) < 0.00001) {
            if (std::fabs(os[a]) > es[a]) return L;
            continue;
        }
        const double t0 = (-es[a] - os[a]) / ds[a], t1 = (es[a] - os[a]) / ds[a];
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
        if (enter > leave) return L;
    }
    if (leave < 0.001) return L;
    return enter + (L - enter) * smooth(0.0, 2.0, gap);
}

double CameraArm::arm_length(sim::Vec2 origin, sim::Vec2 arm, const std::vector<sim::Site>& houses, bool low,
                             bool walls_only) {
    // Read before the reset below, since the previous side decides near ties.
    const double last = canopy_side > 0.0 ? 1.0 : canopy_side < 0.0 ? -1.0 : 0.0;
    if (!low) {
        canopy = 0.0;
        canopy_side = 0.0;
    }
    const double L = length(arm);
    if (!(L >= 0.001)) return 0.0;  // also a NaN arm
    const sim::Vec2 dir{arm.x / L, arm.y / L};
    double allowed = L;

    // The list holds while the origin has moved no more than the spare distance. With L = 8 the
    // radius is 30 and the spare 10, so no site within L + 12 can be missed.
    const double spare = _arm_radius - L - 12.0;
    if (spare < 0.0 || length(origin - _arm_origin) > spare) {
        _arm_origin = origin;
        _arm_radius = L + 22.0;
        _arm_near.clear();
        for (size_t i = 0; i < sites.size(); ++i)
            if (length(sites[i].pos - origin) <= _arm_radius) _arm_near.push_back(int(i));
    }

    // A frame state may carry fewer records than the layout: sites without one are passed over.
    for (int i : _arm_near) {
        if (size_t(i) >= houses.size()) continue;
        const ArmSite& site = sites[size_t(i)];
        const sim::Site& h = houses[size_t(i)];
        if (site.tree && walls_only) continue;
        const sim::Vec2 c = origin - site.pos;
        const double distance = length(c);
        if (distance > L + 12.0) continue;
        const double weight = h.built ? 1.0 : smooth(0.015, 0.23, h.progress);
        if (!(weight > 0.0)) continue;
        sim::Vec2 bounds = site.camera_half;
        if (site.tree && low) bounds = {h.radius + 0.27, h.radius + 0.27};
        if (site.tree && !low) {
            const double crown = std::max(site.camera_half.x, site.camera_half.y);
            const double under = weight * (1.0 - smooth(crown - 0.1, crown + 2.3, distance));
            canopy = std::max(canopy, under);
            const double side = dir.x * c.y - dir.y * c.x;
            const double depth = -(dir.x * c.x + dir.y * c.y);
            const double rear = smooth(-0.4, 2.0, depth) * (1.0 - smooth(7.0, 10.0, depth));
            const double turn = rear * (1.0 - smooth(0.15, 2.25, std::fabs(side)));
            if (turn > std::fabs(canopy_side)) {
                // When the trunk is almost in line with the arm, the last side is kept, so the
                // swing does not flip from frame to frame.
                const double sign = std::fabs(side) < 0.5 && last != 0.0 ? last : side < 0.0 ? 1.0 : -1.0;
                canopy_side = sign * turn;
            }
        }
        const double limit = _arm_entry(turned(c, site.yaw), turned(dir, site.yaw), bounds, L);
        // Unfinished buildings shorten the arm in part: L = 10, limit 4 and weight 0.5 allow 7.
        allowed = std::min(allowed, L + (limit - L) * weight);
    }
    return allowed;
}

}  // namespace art
