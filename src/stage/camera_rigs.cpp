/*
 * Places the camera each frame in one of three ways: a fixed-angle boom over a figure on foot, an
 * orbit around the car in the garage, or a chase view behind the car. The two car views first fix
 * a shared frame of anchor, heading and an instant flag, then build a wanted eye, target and field
 * of view, which a last step eases the real camera towards. The chase shot is also bent towards a
 * work site, pulled in by walls, dropped under tree crowns and kept above roofs, in that order.
 * Smoothed values persist between frames, and the instant flag resets many of them when the view
 * changes or the car jumps away.
 */
#include "camera_rigs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "mesh/blend.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/seats.h"
#include "sim/section.h"
#include "town/block.h"

namespace {

using engine::Vec3;

constexpr double PI = 3.14159265358979323846;
constexpr int TURRET_KIND = sim::kinds::TINY;
// Aspect ratio from which the car and garage views use landscape framing; the boom on foot
// switches at 1.0 instead.
constexpr double PORTRAIT = 1.15;
// Below this angle the camera counts as on target: the turn limit then never divides by it.
constexpr double MIN_ANGLE = 1e-4;
// The walls' outer faces stand this far past their centre lines (walls 0.235 m thick).
constexpr double WALL_SKIN = 0.1175;
// How far over the top of the building below it the eye keeps.
constexpr double ROOF_CLEARANCE = 0.5;

double radians(double degrees) { return degrees * PI / 180.0; }
// The fraction of the remaining distance a value moves at rate k in one frame.
double rate(double k, double dt) { return 1.0 - std::exp(-k * dt); }
// With w from rate() the result never passes the target, and equal time gives equal easing at
// different frame rates: two steps of dt/2 leave the same remainder as one of dt.
double approach(double from, double to, double w) { return from + (to - from) * w; }
Vec3 lerp(Vec3 a, Vec3 b, double w) { return a + (b - a) * float(w); }
// The simulation's ground y is the engine's z. flat() reverses this and drops the height.
Vec3 ground(sim::Vec2 p, double h = 0.0) { return {float(p.x), float(h), float(p.y)}; }
sim::Vec2 flat(Vec3 v) { return {v.x, v.z}; }
// Signed turn within half a circle, so a yaw crossing the wrap takes the short way: from 3.0 to
// -3.0 gives about 0.28, not -6.
double shortest(double from, double to) { return std::remainder(to - from, 2.0 * PI); }

// The vector v shortened to length len (never lengthened); a zero vector stays zero.
sim::Vec2 shorten(sim::Vec2 v, double len) {
    // The negated tests also return v unchanged when either length is not a number. A negative len
    // gives the zero vector.
    const double l = v.length();
    if (!(l > 1e-9) || !(len < l)) return v;
    return v * (std::max(0.0, len) / l);
}

// Unit v, or the fallback when v has no direction.
Vec3 unit(Vec3 v, Vec3 fallback) {
    const float l = v.length();
    return l > 1e-6f ? v * (1.0f / l) : fallback;
}

}  // namespace

// Updates the work site's pull on the chase view; _camera reads the resulting work_blend.
void CameraRigs::work_view(const sim::Car& p, const std::vector<sim::Site>& houses, double dt, bool garage,
                           bool walking) {
    work_hold -= dt;
    // A pushed site takes precedence over one being built; a negative index means none.
    const int working = p.push >= 0 ? p.push : p.build;
    if (working >= 0 && size_t(working) < houses.size() && !garage && !walking) {
        work_focus = houses[size_t(working)].pos;
        // The view lingers 1.45 s after the last working frame, so short breaks in the work don't
        // swing the camera back and forth.
        work_hold = 1.45;
    }
    const sim::Vec2 off = p.pos - work_focus;
    // Tested after the focus is set, so a site more than 15 m away (225 is the square) gets no
    // pull even while it is being worked on. Blend and hold are cleared together, or the next line
    // would start the blend again.
    if (garage || walking || off.dot(off) > 225.0) {
        work_blend = 0.0;
        work_hold = 0.0;
    }
    work_blend = approach(work_blend, work_hold > 0.0 ? 1.0 : 0.0, rate(4.4, dt));
}

void CameraRigs::_boom(engine::Camera& camera, const RigSubject& a, const sim::Car& p, const RigFrame& f) {
    // Differs from both car modes, 0 and 2, so the first frame back in a car is instant rather
    // than a glide from the walking view.
    view_mode = 1;
    const bool down = p.out > 0.0;
    // A falling figure is followed down; a knocked-down walker's figure is not drawn (the fallen
    // body is), so its ground point serves.
    const Vec3 at = a.figure && !down ? *a.figure : Vec3{float(p.foot.x), 0.06f, float(p.foot.y)};
    // Rising switches to the flying view at once; after landing it fades over 1/1.75, about 0.57
    // s.
    if (p.z > 0.12)
        _flying = 1.0;
    else
        _flying = std::max(0.0, _flying - 1.75 * f.dt);
    const Vec3 centre = at + Vec3{0, float(0.8 + 1.48 * _flying), 0};
    // From steep and high on the ground to flatter and farther back in flight. The offset is in
    // world axes, so the view does not turn with the figure.
    Vec3 boom = lerp({0, 12.4f, 7.1f}, {0, 5.8f, 12.5f}, _flying);
    if (down) boom += Vec3{0, 3, 2};
    camera.transform = engine::Transform::looking_at(centre + boom, centre);
    camera.fov = f.aspect >= 1.0 ? 60.0f : 76.0f;
}

void CameraRigs::_camera(engine::Camera& camera, const RigSubject& a, const sim::Car& p, const RigFrame& frame,
                         art::CameraArm& arm, const std::vector<sim::Site>& houses, GarageFloor& floor) {
    // Works on a copy so that a bad time step or aspect can't get into the smoothed state, where a
    // value that is not a number would persist from frame to frame.
    RigFrame f = frame;
    if (!std::isfinite(f.dt) || f.dt < 0.0) f.dt = 0.0;
    if (!std::isfinite(f.aspect) || f.aspect <= 0.0) f.aspect = 1.0;
    if (p.walk && !f.garage) {
        _boom(camera, a, p, f);
        return;
    }
    const RigPlace at = _follow_car(camera, a, p, f);
    RigShot shot;
    // Share of the remaining turn taken this frame, about 0.23 at 60 frames a second. _clearance
    // may raise it, and _settle caps it outside the garage.
    shot.aim_weight = rate(16.0, f.dt);
    if (f.garage) {
        _orbit_shot(shot, at, p, f, floor);
    } else {
        _chase_shot(shot, at, a, p, f);
        // Must come before _clearance, so that the eye moved towards the work is also tested
        // against walls and roofs.
        if (work_blend > 0.001) _work_shot(shot, at);
        _clearance(shot, at, camera, a, p, f.dt, arm, houses);
    }
    _settle(camera, shot, at, f);
}

CameraRigs::RigPlace CameraRigs::_follow_car(const engine::Camera& camera, const RigSubject& a, const sim::Car& p,
                                             const RigFrame& f) {
    RigPlace at;
    const int mode = f.garage ? 2 : 0;
    at.anchor = ground(a.pos);
    // The camera still holds last frame's place here. Being more than 30 m from the car (900 is
    // the square) means the car has jumped, and easing would sweep across the map.
    const Vec3 seen = camera.transform.origin - at.anchor;
    at.instant = mode != view_mode || (!f.garage && seen.length_sq() > 900.0f);
    // Stored only after the comparison above, which needs last frame's mode.
    view_mode = mode;
    if (at.instant) yaw = a.yaw;
    yaw += shortest(yaw, a.yaw) * rate(11.0, f.dt);
    at.rot = engine::Basis::rotation({0, 1, 0}, float(yaw));
    at.tr = engine::Transform{at.rot, at.anchor};
    at.fleet = sim::fleet::has(p.kind);
    at.big = p.kind >= sim::kinds::DUMP_TRUCK ? 1.0 : 0.0;
    // Only this kind with its fourth level at 3 gets the raised, offset framing.
    at.turret = p.kind == TURRET_KIND && p.levels[3] == 3;
    at.landscape = f.aspect >= PORTRAIT;
    return at;
}

void CameraRigs::_orbit_shot(RigShot& shot, const RigPlace& at, const sim::Car& p, const RigFrame& f,
                             GarageFloor& floor) {
    const double dt = f.dt;
    const engine::Basis& rot = at.rot;
    const engine::Transform& tr = at.tr;
    const Vec3 tx = rot.x, tz = rot.z;
    const bool landscape = at.landscape;
    Vec3& pos = shot.pos;
    Vec3& target = shot.target;
    if (at.instant) {
        garage_time = 0.0;
        _orbit = 0.0;
    }
    if (!floor.paused) {
        garage_time += dt;
        if (f.showroom) _orbit += 0.29 * dt;
    }
    // The added 2 keeps the parity right for negative numbers: -1 % 2 is -1, which becomes 1 and
    // so side -1. An even crew number is seen from the other side.
    const double side = ((p.crew % 2) + 2) % 2 == 0 ? 1.0 : -1.0;
    _garage_side = at.instant ? side : approach(_garage_side, side, rate(4.0, dt));
    // The car's front points along -z, so PI puts the eye straight ahead of it. Outside the
    // showroom the eye sways between 0.62 and 1.24 rad to one side of that.
    double angle = f.showroom ? PI + 0.89 + _orbit
                              : PI + _garage_side * (0.93 + 0.31 * std::sin(0.55 * garage_time));
    angle += floor.rotation_offset;
    double dist = p.kind < sim::kinds::DUMP_TRUCK ? 8.25 : 8.9;
    double height = p.kind < sim::kinds::DUMP_TRUCK ? 1.05 : 1.5;
    if (at.fleet) {
        const sim::fleet::FleetSpec& spec = sim::fleet::get_car(p.kind);
        // A car 4.5 m long gives 1.66 * 4.5 + 1.12 = 8.59 m; the clamp keeps very short and very
        // long cars in a usable frame.
        dist = std::clamp(1.66 * spec.length + 1.12, 6.6, 10.0);
        height = 0.58 * spec.height;
    }
    const bool tall = at.turret && !floor.inspect;
    if (tall) {
        height += 0.62;
        dist *= landscape ? 1.23 : 1.08;
    }
    target = tr.xform({0, float(height), 0});
    // Replaces the target and distance worked out above; only the angle carries over.
    if (floor.inspect) {
        target = tr.xform(floor.cabin_focus);
        dist = 1.23 * floor.cabin_distance;
    }
    // The eye also rises by 0.4 of dist, so its true distance from the target is about 1.08 times
    // dist.
    pos = target + rot * Vec3{float(std::sin(angle) * dist), float(0.4 * dist), float(std::cos(angle) * dist)};
    floor.fill = {float(3.5 * std::sin(angle)), 3.8f, float(3.5 * std::cos(angle))};
    shot.fov = 43.0;
    const Vec3 right = unit(unit(target - pos, -tz).cross({0, 1, 0}), tx);
    if (landscape) {
        // Half the picture's width at the target's distance is aspect * tan(fov / 2) * distance.
        // Aiming 0.38 of that to the right leaves the car left of centre by the same share.
        target += right * float((floor.inspect ? 0.35 : 0.38) * f.aspect * std::tan(radians(43.0 / 2)) *
                                (pos - target).length());
        target.y -= float(tall ? 0.28 : floor.inspect ? 0.46 : 0.55);
    } else {
        shot.fov = 63.0;
        // An aspect of 0.5 gives h = 1480, mid = 0.279 and scale = 1.76. The floor of 1340 keeps
        // the divisor h - 946 at 394 or more.
        const double h = std::max(1340.0, 740.0 / f.aspect);
        const double mid = (146.0 + h - 800.0) * 0.5 / h;
        const double scale = std::clamp(1.55 * 0.41 * h / (h - 946.0), 1.52, 2.2);
        pos = target + (pos - target) * float(scale) + Vec3{0, 0.8f, 0};
        // Tilts the view down until the old target sits at the fraction mid from the picture's
        // top. With mid = 0.279 that is 0.44 of the half height above centre, a pitch of about 15
        // degrees.
        const double pitch = std::atan((1.0 - 2.0 * mid) * std::tan(radians(63.0 / 2)));
        target = pos + engine::Basis::rotation(right, float(-pitch)) * (target - pos);
    }
}

void CameraRigs::_chase_shot(RigShot& shot, const RigPlace& at, const RigSubject& a, const sim::Car& p,
                             const RigFrame& f) {
    const double dt = f.dt;
    const engine::Basis& rot = at.rot;
    const engine::Transform& tr = at.tr;
    const double big = at.big;
    Vec3& pos = shot.pos;
    Vec3& target = shot.target;
    const double z = a.z;
    // 0 up to speed 20 and 1 from 34; it draws the eye back and widens the view.
    const double wide = std::clamp((p.v - 20.0) / 14.0, 0.0, 1.0);
    // In reverse the eye rises and backs off while the target slides from 5.3 m ahead of the car
    // to 0.3 m, which brings the ground behind it into view.
    behind = approach(behind, p.v < -1.0 ? 1.0 : 0.0, rate(5.0, dt));
    // Opens quickly (rate 7) and closes slowly (rate 3), so the rear view does not flicker as a
    // follower comes and goes.
    _rear_blend = at.instant ? _rear_interest
                             : approach(_rear_blend, _rear_interest,
                                        rate(_rear_interest > _rear_blend ? 7.0 : 3.0, dt));
    pos = tr.xform({0, float(4.65 + 1.12 * big + 0.55 * z + 3.3 * behind),
                    float(9.1 + 1.7 * big + 0.7 * wide + 2.8 * behind)});
    target = tr.xform({0, float(0.8 + 0.6 * big + 0.54 * z), float(-5.3 + 5.0 * behind)});
    if (at.turret) {
        pos += rot * Vec3{1.18f, 1.12f, -0.56f};
        target += rot * Vec3{0.34f, 0.24f, 0.55f};
    }
    _zoom_blend = at.instant ? chase_zoom : approach(_zoom_blend, chase_zoom, rate(9.0, dt));
    if (std::fabs(_zoom_blend) > 0.0001) {
        // A positive zoom moves the eye in and a negative one out. Reversing takes up to 65% off
        // the inward zoom, which would hide the ground behind.
        const double near = std::max(0.0, _zoom_blend) * (1.0 - 0.65 * behind);
        const double far = std::max(0.0, -_zoom_blend);
        const double length = at.fleet ? sim::fleet::get_car(p.kind).length : 5.0;
        const bool minibus = p.kind == sim::seats::MINIBUS;
        // Longer cars allow less inward travel: 4.4 m gives 3.35 - 0.66 = 2.69. Of the overrides
        // below, the last that applies wins.
        double travel = std::clamp(3.35 - 0.66 * (length - 3.4), 2.15, 3.35);
        if (big > 0) travel = 2.35;
        if (minibus) travel = 1.95;
        if (at.turret) travel = 2.45;
        pos += rot * Vec3{0, float(2.85 * far - 0.34 * near * travel), float(5.1 * far - near * travel)};
        target += rot * Vec3{0, 0, float(near * (minibus ? 4.35 : 2.85 + big) - 1.6 * far)};
    }
    shot.fov = 55.6 + 6.2 * wide + 5.0 * behind;
    // Blended after zoom and turret offsets, so at full rear blend these no longer count.
    pos = lerp(pos, tr.xform({0, float(8.55 + 0.9 * big + 0.55 * z), float(15.2 + 0.95 * big + 0.7 * wide)}),
               _rear_blend);
    target = lerp(target, tr.xform({0, float(0.82 + 0.58 * big + 0.54 * z), 1.3f}), _rear_blend);
    shot.fov = approach(shot.fov, 65.0, _rear_blend);

    const double speed = std::fabs(p.v);
    // Losing more than 5 of speed within a single frame counts as a crash. The shake then fades in
    // about 0.2 s and moves only the target, not the eye.
    if (last_speed - speed > 5.0)
        shake = 0.15;
    else
        shake = std::max(0.0, shake - 0.7 * dt);
    last_speed = speed;
    if (shake > 0.0)
        target += Vec3{float(std::sin(106.0 * f.elapsed)), float(std::cos(122.0 * f.elapsed)), 0} * float(shake);
    // Comes last, so a portrait picture ignores the speed, reverse and rear widening above.
    if (!at.landscape) shot.fov = 74.0;
}

void CameraRigs::_work_shot(RigShot& shot, const RigPlace& at) const {
    const Vec3 anchor = at.anchor;
    const Vec3 tx = at.rot.x, tz = at.rot.z;
    const Vec3 toward = ground(work_focus) - anchor;
    // Puts the eye on the same side of the car as the work site, behind the car and looking just
    // past halfway to the site.
    const float swing = toward.dot(tx) >= 0.0f ? 1.0f : -1.0f;
    const Vec3 eye = anchor + tz * 13.8f + tx * (6.4f * swing) + Vec3{0, 9, 0};
    shot.pos = lerp(shot.pos, eye, work_blend);
    shot.target = lerp(shot.target, anchor + toward * 0.52f + Vec3{0, 3, 0}, work_blend);
    shot.fov = approach(shot.fov, at.landscape ? 63.0 : 79.0, work_blend);
}

void CameraRigs::_clearance(RigShot& shot, const RigPlace& at, const engine::Camera& camera, const RigSubject& a,
                            const sim::Car& p, double dt, art::CameraArm& arm, const std::vector<sim::Site>& houses) {
    const Vec3 anchor = at.anchor;
    const engine::Basis& rot = at.rot;
    const engine::Transform& tr = at.tr;
    const Vec3 tz = rot.z;
    const bool instant = at.instant;
    const double z = a.z;
    Vec3& pos = shot.pos;
    Vec3& target = shot.target;
    double& fov = shot.fov;

    // Walls shorten the arm, tree crowns drop the camera beside the car.
    _free_eye = instant ? pos : lerp(_free_eye, pos, rate(26.0, dt));
    const sim::Vec2 reach_arm = flat(_free_eye - anchor);
    const double allowed = arm.arm_length(a.pos, reach_arm, houses);
    // The share of the arm to give up: an arm of 10 m with 6 m allowed gives 0.4.
    double blocked = 1.0 - allowed / std::max(0.001, reach_arm.length());
    if (!std::isfinite(blocked)) blocked = 0.0;
    blocked = std::clamp(blocked, 0.0, 1.0);
    // Pulls in at once when a wall intervenes but lets out gradually, so the eye does not linger
    // behind the wall.
    _compression = instant ? blocked : std::max(blocked, _compression * std::exp(-4.0 * dt));
    pos = anchor + (_free_eye - anchor) * float(1.0 - _compression);
    const double lift = art::smoothstep(0.0f, 0.82f, float(_compression));
    // The shorter the arm, the higher the eye, turning the chase view into a look from above
    // instead of a close-up of the car's back.
    pos.y = float(approach(_free_eye.y, 10.8 + z + 1.6 * _rear_blend, lift));
    const double reach = (pos - anchor).dot(tz);
    // The cap of reach - 0.65 keeps the target ahead of the eye even when the eye is almost over
    // the car; otherwise the view could flip to face backwards.
    const double aim_z =
        std::min(-0.5 + art::smoothstep(1.7f, 3.8f, float(reach)) + 3.1 * _rear_blend, reach - 0.65);
    target = lerp(target, tr.xform({0, float(0.7 + z), float(aim_z)}), lift);
    // Widens to at least 67 degrees, but never narrows a view that is already wider.
    fov = approach(fov, std::max(fov, 67.0), lift);
    shot.aim_weight = approach(shot.aim_weight, 1.0, lift);

    const double canopy = std::clamp(std::isfinite(arm.canopy) ? arm.canopy : 0.0, 0.0, 1.0);
    const double side = std::clamp(std::isfinite(arm.canopy_side) ? arm.canopy_side : 0.0, -1.0, 1.0);
    _under = instant ? canopy : approach(_under, canopy, rate(11.0, dt));
    _side = instant ? side : approach(_side, side, rate(8.0, dt));
    if (_under > 0.001) {
        const Vec3 low3 = rot * Vec3{float(6.4 * _side), 0, 7.3f};
        // The low place beside the car gets its own wall test, since the arm tested above pointed
        // elsewhere.
        const sim::Vec2 low = shorten(flat(low3), arm.arm_length(a.pos, flat(low3), houses, true));
        pos = lerp(pos, anchor + ground(low, 2.85 + 0.5 * z), _under);
        target = lerp(target, tr.xform({0, float(1.15 + 0.5 * z), -1.7f}), _under);
    }

    // Farthest the eye may move this frame, growing with speed so it can keep up: at speed 20 that
    // is 41 m/s, or 0.68 m in a 60th of a second.
    const double travel = dt * (15.0 + 1.3 * std::fabs(p.v));
    const Vec3 from = camera.transform.origin;
    const Vec3 step = pos - from;
    if (!instant && step.length() > travel) {
        const Vec3 point = from + unit(step, {}) * float(travel);
        const sim::Vec2 offset = flat(point - anchor);
        const double allowed = arm.arm_length(a.pos, offset, houses, true, true);
        if (walled_in(a.pos, houses)) {
            // Driven in through broken walls: the eye stands over the car, and climbing there
            // from the chase height would cross the walls and roof, so it takes its height at once.
            pos = anchor + Vec3{0, pos.y, 0};
        } else if (!(allowed > 0.0)) {
            // The car brushes a wall, inside the box that pads it but outside the walls: the box
            // tells nothing of where the walls are, so the eye keeps to its travel.
            pos = point;
        } else {
            // The cut-short step can end behind a wall although its goal did not, so the point is
            // pulled in again.
            pos = anchor + ground(shorten(offset, allowed), point.y);
        }
    }
    // Runs after all the branches above, as each may leave the eye inside a building. _settle
    // takes the driving eye without easing, so this height holds.
    pos.y = std::max(pos.y, float(roof_clearance(flat(pos), houses)));
}

bool CameraRigs::walled_in(sim::Vec2 at, const std::vector<sim::Site>& houses) {
    return std::any_of(houses.begin(), houses.end(), [&](const sim::Site& h) { return sim::section::inside(h, at); });
}

double CameraRigs::roof_clearance(sim::Vec2 at, const std::vector<sim::Site>& houses) {
    double least = 0.0;
    for (const sim::Site& h : houses) {
        // Unbuilt sites and trees don't raise the eye.
        if (!h.built || h.kind == "tree") continue;
        // Measured in the site's own axes, so a turned building is tested against its real
        // outline. Where outlines overlap the highest top wins; with none the result is 0, which
        // keeps the eye from going below the ground.
        const sim::Vec2 q = sim::section::local_point(h, at), half = sim::section::half(h);
        if (std::fabs(q.x) < half.x + WALL_SKIN && std::fabs(q.y) < half.y + WALL_SKIN)
            least = std::max(least, drawn_top(h) + ROOF_CLEARANCE);
    }
    return least;
}

double CameraRigs::drawn_top(const sim::Site& h) {
    // The storeys are drawn to the same heights whatever the site's scale and look.
    static std::map<std::string, double> tops;
    // The mesh is built once for each kind just to measure it, then the height is reused.
    auto it = tops.find(h.kind);
    if (it == tops.end()) {
        sim::Site one;
        one.kind = h.kind;
        const engine::Aabb box = art::Block().make(one)->aabb();  // a copy: the mesh goes now
        it = tops.emplace(h.kind, box.empty ? 0.0 : double(box.max.y)).first;
    }
    // Added outside the cache, because sites of the same kind may differ in having an upper
    // storey.
    return it->second + (h.upper ? sim::section::WALL_HEIGHT : 0.0);
}

void CameraRigs::_settle(engine::Camera& camera, RigShot shot, const RigPlace& at, const RigFrame& f) const {
    const double dt = f.dt;
    const Vec3 tz = at.rot.z;
    const Vec3 pos = shot.pos;
    Vec3 target = shot.target;
    double aim_weight = shot.aim_weight;
    if (!f.garage) {
        const sim::Vec2 d = flat(target - pos);
        // An eye almost straight above the target has no heading to look along, so the target
        // moves slightly towards the car's front.
        if (d.dot(d) < 0.001) target -= tz * 0.2f;
    }
    const engine::Transform goal = engine::Transform::looking_at(pos, target);
    if (at.instant) {
        camera.transform = goal;
        camera.fov = float(shot.fov);
        return;
    }
    const Vec3 now = unit(-camera.transform.basis.z, -goal.basis.z);
    const Vec3 want = -goal.basis.z;
    // Rounding can push the dot product just past 1, for which acos gives no number.
    const double angle = std::acos(std::clamp(double(now.dot(want)), -1.0, 1.0));
    // Limits the turn to 3.1 rad/s while driving. At 60 frames a second that is 0.052 rad, so a
    // turn of 0.5 rad gets a weight of at most 0.10.
    if (!f.garage) aim_weight = std::min(aim_weight, 3.1 * dt / std::max(angle, MIN_ANGLE));
    // Spherical blend of the look direction; the camera keeps world up, so that is the whole turn.
    Vec3 look = want;
    if (angle > MIN_ANGLE) {
        // For exactly opposite directions the cross product is zero, and the turn goes around the
        // vertical axis instead.
        const Vec3 axis = unit(now.cross(want), {0, 1, 0});
        look = engine::Basis::rotation(axis, float(angle * aim_weight)) * now;
    }
    // Only the garage eases the eye here. The driving eye was already smoothed and tested against
    // walls, and further easing could drag it back through them.
    const Vec3 eye = f.garage ? lerp(camera.transform.origin, pos, rate(26.0, dt)) : pos;
    camera.transform = engine::Transform::looking_at(eye, eye + unit(look, want));
    camera.fov = float(approach(camera.fov, shot.fov, rate(8.0, dt)));
}
