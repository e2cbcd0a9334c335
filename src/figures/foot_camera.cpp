/*
 * Places a camera behind or at the eyes of a figure on foot and poses the weapon model seen in
 * first person. Input changes yaw and pitch through `turn`; `follow` then advances the zoom, tests
 * how much of the camera arm is free, finds the aimed point and picks one of the two views.
 * `_view_model` runs last in either view and uses the zoom just computed. `reach`, `shoulder`,
 * `close` and `parallax` carry over between frames to smooth the motion, so `reset` has to clear
 * them when the view starts afresh.
 */
#include "figures/foot_camera.h"

#include <algorithm>
#include <cmath>

#include "mesh/shapes.h"
#include "figures/guns.h"
#include "figures/pose.h"
#include "figures/walker.h"
#include "sim/paratrooper.h"
#include "sim/section.h"

namespace figures {

using art::Shapes;
using engine::Color;
using engine::Vec3;

namespace {

// Built on the first call and shared by every rig, so changing the returned mesh would change it
// for all of them.
std::shared_ptr<engine::Mesh> sleeve_mesh() {
    static auto mesh = [] {
        Shapes m;
        m.oval({0, -0.03f, 0.03f}, {0.109f, 0.122f, 0.121f}, Color::hex(0x26394c), 10, 5);
        m.oval({-0.082f, 0.001f, -0.022f}, {0.045f, 0.04f, 0.076f}, Color::hex(0x3f5667), 7, 4);
        m.disc({0.057f, -0.228f, 0.214f}, 0.115f, 0.47f, Color::hex(0xe44d2c), 10, rot_x(0.78f), 0.163f);
        m.disc({0.032f, -0.131f, 0.125f}, 0.129f, 0.105f, Color::hex(0x1e2e3d), 10, rot_x(0.78f));
        return m.finish();
    }();
    return mesh;
}

std::shared_ptr<engine::Mesh> support_mesh() {
    static auto mesh = [] {
        Shapes m;
        m.oval(drop_rifle::FORE, {0.083f, 0.071f, 0.084f}, Color::hex(0x304052), 8, 5);
        m.disc(drop_rifle::FORE + Vec3{-0.077f, -0.11f, 0.106f}, 0.074f, 0.326f, Color::hex(0xc94324), 8,
               rot_y(-0.6f) * rot_x(0.72f), 0.1f);
        return m.finish();
    }();
    return mesh;
}

}  // namespace

Sight::Sight() : engine::Node("Sight") {
    hand = Shapes::mount(*this, sidearm::model(0), "Hand", 0);
    flash = Shapes::mount(*this, sidearm::flash(), "Flash", 0);
    flash->transform.origin = {0, 0.14f, -0.42f};
    flash->visible = false;
    sleeve = Shapes::mount(*this, sleeve_mesh(), "Sleeve", 0);
    // A child of the hand, not of the rig, so it follows any motion given to the hand.
    support = Shapes::mount(*hand, support_mesh(), "SupportHand", 0);
    support->visible = false;
    visible = false;
}

// Pitch is applied first and yaw about the vertical second, which keeps the horizon level. Forward
// is -z.
engine::Basis Sight::look() const { return rot_y(float(yaw)) * rot_x(float(pitch)); }

// A drag across the full screen height turns 2.25 rad unzoomed and 1.08 rad fully zoomed, whatever
// the resolution: 108 px on a 1080 px screen gives 0.225 rad at zoom 0. Non-finite input is
// dropped, since one NaN would stay in yaw and pitch for good.
void Sight::turn(engine::Vec2 delta, double screen_height) {
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
    const double s = (2.25 + (1.08 - 2.25) * zoom) / std::max(1.0, screen_height);
    yaw = wrap_pi(yaw - delta.x * s);
    pitch = clampd(pitch - delta.y * s, -1.15, 1.15);
}

void Sight::reset() {
    if (hand) rotary.animate(*hand, flash, false, false, 0);
    close = false;
    reach = 1;
    shoulder = 1;
    // -1 means no shot count seen yet, so the first count read afterwards isn't taken for a shot.
    previous = -1;
    zoom = 0;
    kick = 0;
    flash_time = 0;
    parallax.reset();
    visible = false;
}

// Treats the offset as a ray with t from 0 to 1 and shrinks `safe` at each obstacle, so later
// tests only matter if they are nearer.
double Sight::_clearance(Vec3 at, Vec3 offset, const std::vector<sim::Site>& houses) {
    double safe = 1;
    // Keeps 0.27 above the ground: from height 1.4 with an offset of -2 the share is 1.13 / 2 =
    // 0.565.
    if (offset.y < 0) safe = std::min(safe, (at.y - 0.27) / -offset.y);
    const sim::Vec2 at2{at.x, at.z};
    for (const sim::Site& h : houses) {
        if (!h.built || h.kind == "tree" || (h.pos - at2).length() > 13.0) continue;
        const sim::Vec2 local = sim::section::local_point(h, at2);
        // The offset's ground part turned into the building's frame.
        const sim::Vec2 o = sim::section::local_point(h, at2 + sim::Vec2{offset.x, offset.z}) - local;
        const sim::Vec2 ext = sim::section::half(h);
        const bool inside = std::fabs(local.x) < ext.x && std::fabs(local.y) < ext.y;
        const bool upper = sim::section::upstairs(h) && at.y > sim::section::WALL_HEIGHT;
        const double lift = upper ? sim::section::WALL_HEIGHT : 0.0;
        if (inside && offset.y > 0) safe = std::min(safe, (lift + 3.03 - at.y) / offset.y);
        if (inside && upper && offset.y < 0) safe = std::min(safe, (at.y - lift - 0.23) / -offset.y);
        // One bit per half wall of the storey; a set bit lets the ray through.
        const int mask = upper ? h.upper.value_or(0) : h.sections;
        for (int axis = 0; axis < 2; ++axis) {
            const double part = axis == 0 ? o.x : o.y;
            if (std::fabs(part) < 0.0001) continue;
            const double from = axis == 0 ? local.x : local.y;
            const double e = axis == 0 ? ext.x : ext.y, other_ext = axis == 0 ? ext.y : ext.x;
            for (int side : {1, -1}) {
                const double wall = side * e;
                const double t = (wall - from) / part;
                if (t < 0 || t > safe) continue;
                const double other = axis == 0 ? local.y + o.y * t : local.x + o.x * t;
                if (std::fabs(other) > other_ext + 0.08) continue;
                // Two sections per wall, numbered from 0, 2, 4 and 6 for +y, +x, -y and -x; the
                // half with the positive coordinate adds 1.
                const int section = (axis == 0 ? (side > 0 ? 2 : 6) : (side > 0 ? 0 : 4)) + (other > 0 ? 1 : 0);
                if (mask & (1 << section)) continue;
                // Backs off 0.22 measured square to the wall. With `part` 4 and the wall 2 away, t
                // is 0.5 and the share 0.445, which ends 1.78 out. The floor of 0.1 bounds the
                // margin for rays nearly parallel to the wall.
                safe = std::max(0.0, t - 0.22 / std::max(0.1, std::fabs(part)));
            }
        }
    }
    return clampd(safe, 0, 1);
}

// Distance along the unit direction `d` to the nearest thing aimed at, 45 at most. The ground
// comes first: from eye height 1.44 with d.y = -0.1 it is met at 14.
double Sight::_focus_distance(Vec3 eye, Vec3 d, const net::wire::FrameState& state) {
    double best = 45;
    if (d.y < -0.01f) best = std::min(45.0, (eye.y - 0.04) / -d.y);
    for (const net::wire::CarView& c : state.cars) {
        if (c.park || c.slot == state.id || c.out > 0) continue;
        const sim::Vec2 g = c.walk ? c.foot : c.pos;
        const Vec3 centre{float(g.x), float(c.z + 1), float(g.y)};
        const double t = d.dot(centre - eye);
        if (t <= 0 || t >= best) continue;
        const Vec3 off = centre - eye - d * float(t);
        // Squared radii of a sphere around the target: about 0.82 for a walker and 2.14 for a
        // vehicle.
        if (off.length_sq() < (c.walk ? 0.67f : 4.6f)) best = std::max(2.0, t);
    }
    if (state.houses) {
        const sim::Vec2 e2{eye.x, eye.z};
        for (const sim::Site& h : *state.houses) {
            if (h.kind == "tree" || !h.built || (h.pos - e2).length() > best + 8) continue;
            const sim::Vec2 end = e2 + sim::Vec2{d.x * best, d.z * best};
            const sim::SectionHit hit = sim::section::cast(h, e2, end, eye.y, 0.0, eye.y + d.y * best);
            // The segment ends at the current `best`, so the hit's t is a share of it and scales
            // it down.
            if (hit.section >= 0 && std::isfinite(hit.t)) best *= hit.t;
        }
    }
    return std::max(0.35, best);
}

// Draws the camera in towards the shoulder at once when a building blocks its line to the aimed
// point, and lets it out at 2.5 per second, so 0.6 to 1 takes 0.16 s.
void Sight::_frame_opening(Vec3 from, Vec3 to, const std::vector<sim::Site>& houses, double dt) {
    const sim::Vec2 f{from.x, from.z};
    for (const sim::Site& h : houses) {
        if (!h.built || h.kind == "tree" || (h.pos - f).length() > 16.0) continue;
        if (sim::section::trace(h, f, {to.x, to.z}, from.y, 0.07, to.y) >= 0) {
            shoulder = 0.6;
            return;
        }
    }
    shoulder = std::min(1.0, shoulder + 2.5 * dt);
}

void Sight::follow(engine::Camera& camera, Pilot& actor, const net::wire::CarView& p,
                   const net::wire::FrameState& state, double dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    static const std::vector<sim::Site> none;
    const std::vector<sim::Site>& houses = state.houses ? *state.houses : none;
    const Vec3 feet = actor.transform.origin - Vec3{0, 0.06f, 0};
    Vec3 eye = feet + Vec3{0, 1.4f, 0};
    const bool rifle = p.trooper && p.mode == 1;
    if (rifle) {
        const sim::Vec3 b = sim::paratrooper::rifle_base({feet.x, feet.z}, feet.y, yaw);
        eye = {float(b.x), float(b.y), float(b.z)};
    }
    const Vec3 pivot = actor.transform.origin + Vec3{0, 1.34f, 0};
    zoom = clampd(zoom + (aiming ? 7 : -7) * dt, 0, 1);
    const Basis L = look();
    const Vec3 aim = -L.z;
    Vec3 arm = Vec3{1.64f, 1.12f, 4.12f} + (Vec3{1.06f, 0.75f, 3.42f} - Vec3{1.64f, 1.12f, 4.12f}) * float(zoom);
    const double narrow = 1 - smooth(0.38, 0.96, aspect);
    arm.x *= float(1 - 0.54 * narrow);
    arm.z *= float(1 + 0.24 * narrow);
    // Shrinks at once but grows gradually, so the camera doesn't pass through a wall yet glides
    // back out: from 0.4 to 1 takes 0.24 s.
    reach = std::min(_clearance(pivot, L * arm, houses), std::min(1.0, reach + 2.5 * dt));
    arm.z *= float(reach);
    arm.x *= float(0.68 + 0.32 * reach);
    arm.y *= float(0.82 + 0.18 * reach);
    Vec3 offset = L * arm;
    // Side and height shrink less than depth, so the arm now points in a direction the first test
    // didn't cover.
    if (reach < 1) offset = offset * float(_clearance(pivot, offset, houses));
    const double back = offset.dot(L.z);
    // Two thresholds stop flicker: first person starts below 1.54 of room behind and holds until
    // there is 1.8.
    close = first_person || back < 1.54 || (close && back < 1.8);
    if (!close) {
        const double focus = _focus_distance(eye, aim, state);
        // Stops 0.21 short of the aimed point, so the wall being aimed at doesn't count as
        // blocking the view.
        _frame_opening(pivot + offset, eye + aim * float(focus - 0.21), houses, dt);
        if (shoulder < 1) {
            Vec3 local = L.transposed() * offset;
            local.x *= float(shoulder);
            local.y *= float(0.65 + 0.35 * shoulder);
            offset = L * local;
            offset = offset * float(_clearance(pivot, offset, houses));
        }
        close = focus < 1.6 || offset.dot(L.z) < 1.54;
        if (!close) {
            const Vec3 at = pivot + offset;
            // The direction from the camera to the aimed point, in the look frame (the transpose
            // undoes the rotation). Easing it there smooths only the correction, while the
            // player's own turning shows without lag.
            const Vec3 want = (L.transposed() * ((eye + aim * float(focus)) - at)).normalized();
            if (!parallax) {
                parallax = want;
            } else {
                Vec3 move = (want - *parallax) * float(1 - std::exp(-14 * dt));
                const float cap = float(0.86 * dt);
                // Caps the correction at 0.86 per second, so a jump of the focus from a near edge
                // to a far wall doesn't whip the view round.
                if (move.length() > cap) move = move.normalized() * cap;
                parallax = (*parallax + move).normalized();
            }
            const Vec3 dir = L * *parallax;
            camera.transform = {look_frame(dir), at};
        }
    }
    if (close) {
        // Dropped so that the next over-the-shoulder frame takes its direction directly instead of
        // easing from an old one.
        parallax.reset();
        camera.transform = {L, eye};
    }
    const double cramped = close ? 0 : 1 - smooth(1.65, 3.9, back);
    const double normal = aspect > 1 ? 72 : 84;
    const double aimed = close ? 40 : 47;
    camera.fov = float(normal + (aimed - normal) * zoom + 10 * cramped);
    // The view model sits only a fraction of a unit from the camera, so the near plane must be
    // this close or it would be cut away.
    camera.near = 0.018f;
    actor.visible = !close;
    actor.transform.basis = rot_y(float(yaw));
    visible = close;
    // Runs even while the model is hidden, so the shot count and timers stay current and a switch
    // to first person doesn't replay an old shot.
    _view_model(p, actor.speed, narrow, dt);
}

void Sight::_view_model(const net::wire::CarView& p, double speed, double narrow, double dt) {
    const int shown = p.carrier ? 2 : std::clamp(p.mode, 0, 1);
    const int count = std::clamp(p.tubes, 0, 4);
    const bool rifle = shown == 1 && p.trooper;
    // Meshes and flash position are swapped only when the weapon, the tube count or the rifle
    // state changes.
    if (shown != mode || count != loaded || (shown == 1 && rifle != rifle_held)) {
        mode = shown;
        loaded = count;
        rifle_held = rifle;
        if (shown == 2) {
            hand->mesh = quad::model(count);
            flash->transform.origin = quad::port(quad::flash_tube(count));
        } else {
            // Mode 0 gives rank 0, a pistol, and mode 1 gives rank 3, the burst model.
            hand->mesh = sidearm::model(shown * 3);
            flash->transform.origin = {0, 0.14f, hand->mesh->aabb().min.z - 0.077f};
        }
        if (rifle) {
            hand->mesh = drop_rifle::model();
            flash->transform.origin = drop_rifle::TIP;
        }
    }
    const bool shot = previous >= 0 && p.fired != previous;
    if (shot) flash_time = 0.052;
    support->visible = rifle;
    // The hand stays at the rig's origin, so the barrels can place the flash in its frame.
    rotary.animate(*hand, flash, rifle, shot, dt);
    // Recoil builds for the first 0.027 s of the 0.052 s flash, reaching about 0.68, then decays
    // at half that rate.
    if (flash_time > 0.025) kick += (1 - kick) * (1 - std::exp(-42 * dt));
    else kick += (0 - kick) * (1 - std::exp(-21 * dt));
    previous = p.fired;
    rhythm += dt * (3 + std::min(12.0, 2 * speed));
    const double gait = std::min(1.0, 0.16 * speed);
    const double wave = 0.002 + 0.003 * gait;
    Vec3 pos, rot;
    float scale;
    if (rifle) {
        scale = 0.221f;
        pos = {float(0.084 * (1 - zoom)), float(-0.065 + 0.024 * zoom), float(-0.123 + 0.007 * kick)};
        rot = {float(0.047 + 0.013 * kick), float(0.158 * (1 - zoom)), float(-0.037 * (1 - zoom))};
    } else {
        scale = float(0.178 + (0.134 - 0.178) * zoom);
        // The vertical sway has twice the frequency of the sideways one, so the hand traces a flat
        // figure of eight. Zooming takes out the sideways offset and centres the weapon.
        pos = {float(0.084 * (1 - zoom) + wave * std::sin(rhythm)), float(-0.067 + 0.019 * zoom + wave * std::sin(2 * rhythm)),
               float(-0.161 + 0.012 * kick)};
        rot = {float(0.032 + 0.104 * kick), float(0.129 * (1 - zoom)), float(-0.063 * (1 - zoom))};
    }
    if (shown == 2) {
        const double l = quad::lower(p);
        pos += Vec3{float(0.017 + 0.044 * zoom), float(-0.028 - 0.05 * zoom - 0.036 * l), float(-0.059 - 0.071 * zoom + 0.016 * kick)};
        rot += Vec3{float(-0.061 * kick - 0.25 * l), 0, float(0.46 * l)};
    }
    pos.x *= float(1 - 0.53 * narrow);
    transform = {euler(rot).scaled({scale, scale, scale}), pos};
    flash->visible = flash_time > 0;
    if (flash->visible) {
        // The flash shrinks with the time left; the floor of 0.01 keeps its scale from collapsing
        // to zero.
        const float k = float(std::max(0.01, flash_time / 0.052) * (rifle ? 0.42 : 0.6));
        flash->transform.basis = Basis::from_scale({k, k, k});
    }
    // Counted down after drawing is set up, so a shot shows its flash for at least one frame even
    // when dt exceeds 0.052.
    flash_time = std::max(0.0, flash_time - dt);
}

}  // namespace figures
