// People on foot: walking, floors and stairs, the parachute drop, knock-downs and thrown
// bodies.

#include <algorithm>
#include <cmath>

#include "sim/crowd.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/paratrooper.h"
#include "sim/room.h"
#include "sim/section.h"

namespace sim {

namespace {

constexpr double BODY_HEIGHT = 1.82;
constexpr double BODY_HALF = 0.48;
constexpr double WALK_SPEED = 7.2;
constexpr double DROP_HEIGHT = 9.2;
constexpr double SINK_RATE = 3.8;
constexpr double KNOCK_TIME = 5.0;
constexpr double MAX_RISE = 0.37;
constexpr double WALL_RADIUS = 0.28;
constexpr double FLOOR_FALL = 19.6;
constexpr double BODY_FALL = 20.0;
constexpr double UPPER_SNAP = 0.39;   // above WALL_HEIGHT less this, a person is upstairs
// The limit lies slightly above pi so that an aim of pi that rounding pushed a little over is
// still accepted; wrap_angle normalises it afterwards.
constexpr double AIM_LIMIT = math::PI + 0.001;
constexpr double PITCH_LIMIT = 1.15;
constexpr Vec2 GLIDE{-3.0, -2.0};     // where a parachute starts, from the landing point

// A standing wall of either storey (not the roof, the slab or a blade).
bool wall_hit(int section) {
    return (section >= 0 && section < section::TOP) ||
           (section >= section::UPPER && section < section::SLAB);
}

bool is_tree(const Site& h) { return std::string_view(h.kind) == "tree"; }

bool aims(double aim) { return std::isfinite(aim) && std::fabs(aim) <= AIM_LIMIT; }

// The heading whose forward vector points along d.
double heading(Vec2 d) { return math::wrap_angle(math::atan2(-d.x, -d.y)); }

double run_speed(const Car& c) {
    return c.trooper ? paratrooper::SPEED[size_t(paratrooper::grade(c, paratrooper::RUN_SKILL))]
                     : WALK_SPEED;
}

}  // namespace

// Shared by walking and tumbling. Sites that are not built are skipped, so people cross ruins
// freely. A tree is a circle tested at the end point, while a building is traced along the whole
// path from origin to point.
bool Room::_foot_clear(Vec2 origin, Vec2 point, double height) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    if (point.length_sq() > Map::LIMIT * Map::LIMIT) return false;
    for (int id : _grid.near(point)) {
        const Site& h = houses[size_t(id)];
        if (!h.built) continue;
        if (is_tree(h)) {
            const double r = h.radius + WALL_RADIUS;
            if ((point - h.pos).length_sq() < r * r) return false;
        } else if (wall_hit(section::trace(h, origin, point, height, WALL_RADIUS))) {
            return false;
        }
    }
    return true;
}

// The first storeyed building whose footprint holds the point decides; anywhere else the ground,
// 0, carries the person. The present height y matters because both storeys share one footprint.
double Room::_support_height(Vec2 point, double y) const {
    for (int id : _grid.near(point)) {
        const Site& h = houses[size_t(id)];
        if (!section::upstairs(h)) continue;
        const Vec2 q = section::local_point(h, point);
        if (std::fabs(q.x) > h.half.x || std::fabs(q.y) > h.half.y) continue;
        // The stair is asked before the storey choice, so its height depends on the place alone,
        // whether the person goes up or down.
        if (section::in_stair(q)) return section::stair_y(q);
        return y > section::WALL_HEIGHT - UPPER_SNAP ? section::WALL_HEIGHT : 0.0;
    }
    return 0.0;
}

// On refusal the person is left exactly as before, which lets _soldier try other steps from the
// same place.
bool Room::_walk_step(Car& c, Vec2 next) {
    const double y = c.floor_y;
    if (!_foot_clear(c.foot, next, y + 0.5)) return false;
    const double top = _support_height(next, y);
    if (top - y > MAX_RISE) return false;
    // A rise above MAX_RISE was refused above, but a deep drop is allowed: from floor_y 1.0 to a
    // support of 0.5 the foot moves and floor_y stays 1.0, and the falling stage of _soldier then
    // lowers it.
    if (std::fabs(top - y) <= MAX_RISE) c.floor_y = top;
    c.foot = next;
    return true;
}

// Serves both a first arrival from join and the return after a knock-down, so it resets all motion
// and weapon state before picking a landing point.
void Room::_drop(Car& c) {
    c.walk = true;
    c.floor_y = c.fall_speed = 0;
    c.role = "drop";
    c.started = true;
    c.out = 0;
    c.launched = false;
    c.airtime = 0;
    c.w = c.v = 0;
    c.height = BODY_HEIGHT;
    c.half_width = c.half_length = BODY_HALF;
    // A height above 0 is what sends _soldier into its parachute stage and makes _down ignore the
    // person.
    c.z = DROP_HEIGHT;
    c.shield = 2.0;
    c.reload = 0;
    c.volley = 0;
    c.route = 0;
    c.yaw = c.look = c.pitch = 0;
    c.wait = c.work_time = 0;
    c.vel = {};
    c.crew = 0;

    if (c.bot) {
        crowd::landing(c, houses);
    } else if (c.slot == 0) {
        c.dest = Map::at(0) + Vec2{9.6, 0.65};
    } else {
        // Slot 2 lands at Map::at(-15, -10) and slot 3 at Map::at(-20, 10), so neighbouring slots
        // come down on opposite sides.
        c.dest = Map::at(-5.0 * (c.slot + 1), c.slot % 2 == 1 ? 10.0 : -10.0);
    }
    // A set street point overrides whichever landing point was chosen above.
    if (c.street) c.dest = *c.street;
    // This equals the glide formula in _soldier at full DROP_HEIGHT, so the first tick of the
    // descent does not jump.
    c.foot = c.pos = c.dest + GLIDE;

    if (c.trooper) paratrooper::land(c);
}

// Someone already down, shielded, in the air or not on foot is unaffected. Without a vehicle the
// person drops on the spot; with one, launched makes _soldier run _tumble during the knock-down.
void Room::_down(Car& c, const Car* vehicle) {
    if (c.out > 0 || c.shield > 0 || c.z > 0 || !c.walk) return;
    c.out = KNOCK_TIME;
    c.vel = {};
    c.v = c.w = 0;
    c.launched = vehicle != nullptr;
    if (!vehicle) return;

    const double speed = vehicle->vel.length();
    if (!std::isfinite(speed)) return;  // no throw from a body whose motion is no number
    // A vehicle at rest still throws along its heading (the step only passes fast ones).
    const Vec2 axis = speed > 1e-9 ? vehicle->vel / speed : forward(vehicle->yaw);
    // The sign of the offset tells on which side of the vehicle's path the person stands. Within
    // 0.02 of the centre line the slot's parity picks the side, so the result is repeatable.
    const double offset = axis.cross(c.foot - vehicle->pos);
    const double side = std::fabs(offset) <= 0.02 ? (c.slot % 2 != 0 ? 1.0 : -1.0)
                        : offset > 0              ? 1.0
                                                  : -1.0;
    const double mass = std::max(0.0, vehicle->mass);
    // A heavier vehicle passes on more of its motion: mass 0.21 gives 0.5, mass 2.1 about 0.91,
    // and mass 0 gives 0.
    const double weight = mass / (mass + 0.21);
    const double edge =
        vehicle->half_width > 0 ? std::clamp(std::fabs(offset) / vehicle->half_width, 0.0, 1.0) : 1.0;

    // At speed 10 and a dead-centre hit this is 7.6 along the path and 5.0 sideways, before
    // weight. A hit at the vehicle's edge lowers the forward share from 0.76 to 0.51.
    c.vel = (axis * std::min(15.0, speed * (0.76 - 0.25 * edge)) +
             right(axis) * (std::min(8.0, 2.8 + 0.22 * speed) * side)) *
            weight;
    c.v = c.vel.length();
    if (c.v > 0) c.look = heading(c.vel);
    // The lower bound keeps the upward speed above zero even for weight 0; with z at 0, that is
    // what gets _tumble past its test for a resting body.
    c.w = std::clamp((5.2 + 0.34 * speed - 1.6 * edge) * weight, 4.6, 12.0);
    c.airtime = std::clamp(0.1 * c.w, 0.5, 1.2);
}

void Room::_tumble(Car& c, double dt) {
    if (c.z <= 0 && c.w == 0 && c.vel.length_sq() < 1e-8) return;
    c.w -= BODY_FALL * dt;
    c.z += c.w * dt;
    if (c.z <= 0) {
        c.z = 0;
        // A hard landing bounces: 5 m/s down becomes 1.6 up, with 0.59 of the sideways speed kept.
        // At 3.2 or less the body stays down and friction takes 13 m/s off per second.
        if (c.w < -3.2) {
            c.w *= -0.32;
            c.vel *= 0.59;
        } else {
            c.w = 0;
            const double speed = c.vel.length();
            const double slower = std::max(0.0, speed - 13.0 * dt);
            c.vel = speed > 0 ? c.vel * (slower / speed) : Vec2{};
        }
    }
    const Vec2 next = c.foot + c.vel * dt;
    // A blocked body stays where it was and recoils at 0.28 of its speed, with its rise capped at
    // 2 so that it does not climb the wall.
    if (_foot_clear(c.foot, next, c.z + 0.36)) {
        c.foot = next;
    } else {
        c.vel *= -0.28;
        c.w = std::min(2.0, c.w);
    }
    c.pos = c.foot;
    c.v = c.vel.length();
}

// The stages depend on their order. Knock-down and parachute return early, so neither state can
// walk or fire, and aim is settled before the stride that is measured from it.
void Room::_soldier(Car& c, const Input& cmd, double dt) {
    // 1. Knocked down.
    if (c.out > 0) {
        if (c.launched) _tumble(c, dt);
        c.out = std::max(0.0, c.out - dt);
        // When the time runs out the person comes back by parachute, so the next tick enters the
        // descent below.
        if (c.out <= 0) _drop(c);
        return;
    }

    // 2. Aim.
    const bool local = !c.bot && cmd.manual;
    c.pitch = local && std::isfinite(cmd.pitch) ? std::clamp(cmd.pitch, -PITCH_LIMIT, PITCH_LIMIT) : 0.0;
    // A manual aim is applied before the stride because the stride is relative to the view. Other
    // aims wait until after it, since walking turns the look towards the stride and would
    // overwrite them.
    if (local && aims(cmd.aim)) c.look = c.yaw = math::wrap_angle(cmd.aim);

    // 3. Parachuting.
    if (c.z > 0) {
        c.z = std::max(0.0, c.z - SINK_RATE * dt);
        // The offset shrinks with height: at z = 4.6 half of GLIDE is left, and at 0 the person
        // stands exactly on dest. The whole descent takes about 2.4 s.
        c.foot = c.pos = c.dest + GLIDE * (c.z / DROP_HEIGHT);
        // Rewritten on each tick of the descent, so the full 3.0 is left at touchdown.
        c.shield = 3.0;
        if (!c.bot) c.launch = 15.0;
        return;
    }

    // 4.
    if (c.trooper) paratrooper::tick(c, dt);

    // 5. Fire mode.
    const int mode = cmd.mode ? std::clamp(*cmd.mode, 0, 1) : c.mode;
    if (mode != c.mode) c.volley = 0;
    c.mode = mode;

    // 6. Stride.
    Vec2 stride{std::isfinite(cmd.steer) ? std::clamp(cmd.steer, -1.0, 1.0) : 0.0,
                (cmd.brake ? 1.0 : 0.0) - (cmd.gas ? 1.0 : 0.0)};
    const double reach = stride.length();
    // Steering and gas together have length 1.41 and are scaled back to 1, so a diagonal is no
    // faster. Shorter strides keep their length.
    if (reach > 1.0) stride = stride / reach;
    if (reach > 0) {
        if (local) {
            const Vec2 f = forward(c.look);
            stride = right(f) * stride.x - f * stride.y;
        } else if (!(c.trooper && c.face_time > 0)) {
            c.look = heading(stride);
        }
        const Vec2 step = stride * (dt * run_speed(c));
        const Vec2 next = c.foot + step;
        if (!_walk_step(c, next)) {
            // Slide along the building in the way: its own axes split the step.
            for (int id : _grid.near(next)) {
                const Site& h = houses[size_t(id)];
                if (!h.built || is_tree(h)) continue;
                // A storeyed building counts as the obstacle without a trace, because _walk_step
                // may have refused the rise of a floor or stair, which a wall trace does not show.
                if (!section::upstairs(h) &&
                    !wall_hit(section::trace(h, c.foot, next, c.floor_y + 0.5, WALL_RADIUS)))
                    continue;
                double sy, cy;
                section::turn(h, sy, cy);
                const Vec2 ax{cy, -sy}, ay{sy, cy};
                // The part running into the wall is refused and the part along it succeeds. The
                // second call starts from wherever the first left the foot.
                _walk_step(c, c.foot + ax * step.dot(ax));
                _walk_step(c, c.foot + ay * step.dot(ay));
                break;
            }
        }
    }

    // 7. Falling from an upper floor or stair.
    if (c.floor_y > 0) {
        const double support = _support_height(c.foot, c.floor_y);
        // The small tolerance keeps rounding from starting a fall on level floor. The drop below
        // is limited to the support, so a long tick cannot pass through it.
        if (support < c.floor_y - 0.001) {
            c.fall_speed += FLOOR_FALL * dt;
            c.floor_y = std::max(support, c.floor_y - c.fall_speed * dt);
        } else {
            c.fall_speed = 0;
        }
    }

    // 8.
    if (!local && aims(cmd.aim)) c.look = math::wrap_angle(cmd.aim);
    c.pos = c.foot;
    c.yaw = c.look;

    // 9. Fire.
    const bool rocket_ready = c.trooper && c.bot && c.rocket_wait <= 0 && c.shield <= 0 && c.ai_reload > 0.1;
    // A trooper bot with a rocket ready calls _shoot even without a fire command. Position and yaw
    // are already updated, so the shot starts from this tick's place.
    if (cmd.fire || rocket_ready) _shoot(c, cmd.aim);
}

}  // namespace sim
