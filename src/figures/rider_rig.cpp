/*
 * Builds one seated rider as a small tree of meshes and poses it anew in tick. setup picks one of
 * three fits (tight, open, or leaning out of a window) and sizes the parts to the seat; the later
 * steps branch on that fit. fire and pose set the aim, fire also kicks the springs, and observe
 * and follow keep the aim on a moving target. Inside tick a Beat carries sway, lean and gaze from
 * step to step, the hit reaction and the aim are laid over them, and the hands come last because
 * they depend on all the rest.
 */
#include "figures/rider_rig.h"

#include <algorithm>
#include <cmath>

#include "vehicles/seat_layout.h"
#include "mesh/shapes.h"
#include "figures/guns.h"
#include "figures/pose.h"
#include "figures/riders.h"
#include "sim/armory.h"
#include "sim/kinds.h"
#include "sim/modules.h"
#include "sim/seats.h"

namespace figures {

using art::Shapes;
using engine::Vec3;
namespace mod = sim::modules;

namespace {

// Signed ground angle from a to b.
double signed_angle(sim::Vec2 a, sim::Vec2 b) { return std::atan2(a.x * b.y - a.y * b.x, a.dot(b)); }
sim::Vec2 rotate(sim::Vec2 v, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
sim::Vec2 unit(sim::Vec2 v) {
    const double l = v.length();
    return l > 0 ? v * (1.0 / l) : sim::Vec2{};
}
// Stretches only the local z column: a limb modelled one unit long toward -z then ends at distance
// k, whichever way it points.
Basis scaled_z(const Basis& b, float k) { return {b.x, b.y, b.z * k}; }

}  // namespace

bool Crew::_live() const { return parent() != nullptr; }

Basis Crew::_torso_basis() const { return _body ? _body->transform.basis : Basis{}; }

void Crew::setup(int slot, int kind, int rank, int capacity, int featured) {
    if (_body) return;
    _kind = kind;
    rank = std::clamp(rank, 0, std::max(0, sim::seats::limit(kind, slot)));
    int code = mod::type_for(kind, slot, rank);
    _over_bed = kind == sim::kinds::PICKUP && slot == 2 && code == mod::ROCKET;
    _solo_driver = kind == sim::kinds::TINY && slot == 0 && code == mod::TURRET;
    int gun_tier = rank;
    // A remote module leaves a pistol in the rider's hand, so cadence and kick come from tier 2
    // for TURRET and tier 1 for the other remote ones, while the mesh mounted below still goes by
    // the clamped rank.
    if (mod::remote(code)) {
        gun_tier = code == mod::TURRET ? 2 : 1;
        code = mod::BASIC;
    }
    _rank = gun_tier;
    _code = code;
    // A remote module's rider holds its pistol's aim: the cadence of the tier it keeps.
    _hold = RELEASE + std::max(0.42, mod::cadence(kind, slot, gun_tier, 0, true) + 0.26);
    _braced = code == mod::BURST || code == mod::RAPID;
    _seat = slot;
    _side = slot % 2 == 0 ? -1 : 1;

    const art::seat_layout::Seat& rec = art::seat_layout::seat(kind, slot);
    const float s = rec.scale > 0.01f ? rec.scale : 1.0f;
    transform = {Basis::from_scale({s, s, s}), rec.hip};
    // Featuring one seat squeezes the others that have a roof, and a low roof squeezes a seat
    // unless it is the featured one. _open needs both no roof and no squeeze, so the three fits
    // exclude one another.
    _tight = (crew::low_roof(kind, slot) && featured != slot) || (featured >= 0 && featured != slot && rec.roof > 0);
    _open = rec.roof <= 0 && !_tight;
    _deck = kind == sim::kinds::DUMP_TRUCK && slot >= 2;
    _van_window = kind == sim::kinds::MINIBUS;
    _limo_window = kind == sim::kinds::LIMO;
    _center = (capacity == 1 || (capacity == 3 && slot == 2)) && std::fabs(rec.hip.x) < 1e-6f;
    _style = crew::style(kind, slot);
    _sill = (rec.sill - rec.hip.y) / s;
    _ceiling = (rec.roof - rec.hip.y) / s;
    _edge = std::max(0.0f, std::fabs(rec.wall) - std::fabs(rec.hip.x)) / s;
    _window_center = (_sill + _ceiling) / 2;
    if (slot == 0 && rec.hub) {
        _wheel_center = (*rec.hub - rec.hip) / s;
        _rim = {rec.plane.x * (rec.radius / s), rec.plane.y * (rec.radius / s), rec.plane.z};
    }
    legs = Shapes::mount(*this, crew::legs(kind, slot), "Seated", crew::RANGE_END);
    if (_deck && slot == 3) legs->transform.basis = rot_y(float(PI));
    if (_tight) {
        _freedom = 0.32;
        _waist = {0.055f * float(_side), 0.166f, -0.093f};
        // The helmet is sized to the window opening and the torso to what is left below it. With a
        // sill at 0.4 and a ceiling at 1.0 the helmet gets 0.976 * 0.6 = 0.586 and the torso (0.7
        // - 0.166 - 0.187) / 0.52 = 0.67.
        _helmet_size = clampd(0.976 * (_ceiling - _sill), 0.31, 0.72);
        _torso_size = clampd((_window_center - _waist.y - 0.32 * _helmet_size) / 0.52, 0.55, 0.82);
    } else if (_open) {
        _freedom = 1.28;
        _waist = {0, 0.176f, -0.116f};
        _helmet_size = _center ? 1.0 : std::min(0.95, (std::fabs(rec.hip.x) / s - 0.06) / 0.54);
        _helmet_size = std::max(0.3, _helmet_size);
    } else {
        _freedom = 0.92;
        _waist = {0.11f * float(_side), 0.195f, -0.114f};
        _helmet_size = clampd(1.02 - 0.21 * _edge, 0.78, 0.96);
        _torso_size = 1.066;
    }
    // Off-centre riders in seats 2 and 3 hold the gun in the inner hand, the others in the outer
    // one: seat 2 has side -1 and so hand 1. The cases below override this, so their order counts.
    _hand = (slot == 2 || slot == 3) && !_center ? -_side : _side;
    if (_center) _hand = -1;
    if (_over_bed || _solo_driver) _hand = 1;
    if (_solo_driver) {
        _torso_size = 0.904;
        _waist.y = 0.138f;
        _helmet_size = 0.948;
    }
    _body = Shapes::mount(*this, crew::suit(_style), "Suit", crew::RANGE_END);
    _head = Shapes::mount(*this, crew::head(_style, false, _tight), "Helmet", crew::RANGE_END);
    _free = Shapes::mount(*_body, slot == 0 ? crew::sleeve(_style) : crew::mitten(_style, _hand > 0 ? 1 : 0), "Mitten",
                          crew::RANGE_END);
    _relaxed = Shapes::mount(*_body, crew::mitten(_style, _hand > 0 ? 0 : 1), "Resting", crew::RANGE_END);
    _relaxed->visible = false;
    std::shared_ptr<engine::Mesh> glove = crew::glove(0);
    _grip_home = {0, 0, -0.32f};
    _grip = 0;
    if (_braced && _center && slot == 2 && _open) {
        _grip_home = HIGH_GRIP;
        glove = crew::glove(2);
        _grip = 2;
    } else if (code == mod::COMPACT && !_tight) {
        _grip_home = EXTENSION;
        glove = crew::glove(1);
        _grip = 1;
    }
    if (_over_bed) {
        _grip_home = BED_REACH;
        glove = crew::pod_glove(kind, BED_REACH);
        _grip = 3;
    } else if (_solo_driver) {
        _grip_home = SOLO_REACH;
        glove = crew::pod_glove(kind, SOLO_REACH);
        _grip = 3;
    }
    _arm = Shapes::mount(*_body, glove, "Glove", crew::RANGE_END);
    _prop = Shapes::mount(*_arm, weapon::equipped(kind, slot, rank), "Prism", crew::RANGE_END);
    _prop->transform.origin = _grip_home;
    const sim::armory::Item& item = sim::armory::get_item(kind, slot, gun_tier);
    _arm_kick = item.empty() ? 1.0 : item.kick;
    if (featured == slot && code == mod::COMPACT) _prop->transform.basis = Basis::from_scale({1.24f, 1.39f, 1.29f});
    if (featured == slot && code == mod::BURST) _prop->transform.basis = Basis::from_scale({1.13f, 1.21f, 1.09f});
    if (_braced) {
        _bracing_hand = crew::sleeve(_style);
        _rest_hand = _free->mesh;
        _support = {float(-0.071 * _hand), 0.058f, -0.442f};
    }
    _rotary_gun = !item.empty() && item.form == "rotary";
    const engine::Aabb gun_box = _prop->mesh->aabb();
    if (_rotary_gun) {
        _rotor = Shapes::mount(*_prop, sidearm::rotor(), "Carousel", crew::RANGE_END);
        _rotor->transform.origin = sidearm::ROTOR_MOUNT;
        _support = {float(-0.171 * _hand), -0.005f, -0.395f};
        _status = Shapes::mount(*_rotor, sidearm::flash(), "Signal", crew::RANGE_END);
        _status->transform.origin = sidearm::port(0);
    } else {
        const float h = _braced ? 0.17f : code == mod::COMPACT ? 0.155f : 0.135f;
        _status = Shapes::mount(*_prop, sidearm::flash(), "Signal", crew::RANGE_END);
        _status->transform.origin = {0, h, gun_box.min.z - 0.034f};
    }
    _status->visible = false;
    if (_open) {
        _sleeve_link = Shapes::mount(*_arm, glove, "Reach", crew::RANGE_END);
    } else {
        _bound = gun_box;
        if (_rotor) _bound.expand(sidearm::rotor()->aabb().transformed(_rotor->transform));
        _sleeve_link = Shapes::mount(*_arm, crew::glove(0), "Reach", crew::RANGE_END);
        if (_van_window || _limo_window) {
            const auto links = crew::window_links(_style, _hand);
            _upper_link = Shapes::mount(*_arm, links[0], "Shoulder", crew::RANGE_END);
            _sleeve_link->mesh = links[1];
            _fist = Shapes::mount(*_arm, links[2], "Palm", crew::RANGE_END);
            if (_limo_window && !_braced) _prop->transform.basis = Basis::from_scale({1.56f, 1.53f, 1.48f});
        }
    }
    // _arm stays as a bare pivot: the sleeve link draws the glove instead, since it can be
    // stretched without distorting the gun that also hangs from _arm.
    _arm->mesh = nullptr;
    _stars = Shapes::mount(*this, crew::stars(), "Dizzy", crew::RANGE_END);
    _stars->visible = false;
    tick(0, 0, 0);
}

void seat_riders() {
    art::Rider::install([]() -> std::unique_ptr<art::Rider> { return std::make_unique<Crew>(); });
}

Vec3 Crew::torso() const {
    const Vec3 body = _body ? _body->transform.origin : _waist;
    return transform.origin + body * transform.basis.x.length();
}

Vec3 Crew::flash_point() const {
    if (!_status || !_arm) return {};
    if (!_arm->is_visible_in_tree()) return {};
    return _status->global_position();
}

// _face is the direction the shoulders follow, and it trails _target. It jumps to the new
// direction when the aim has lapsed or turns by more than about 49 degrees (cosine 0.65); a turn
// of 30 degrees, cosine 0.87, leaves it to catch up in tick.
void Crew::_hold_aim(sim::Vec2 d, double e) {
    if (_reach <= RELEASE || _face.dot(d) < 0.65) _face = d;
    _target = d;
    _elevation = e;
    _reach = _hold;
}

void Crew::pose(sim::Vec2 direction) {
    if (!_status || direction.length_sq() == 0 || !std::isfinite(direction.x) || !std::isfinite(direction.y)) return;
    _hold_aim(unit(direction), 0.0);
    _point(1.0);
    _place_hands();
}

// A shot is refused while _timer is above 3.5, which is the first 2.5 of a reaction (6 - 3.5), the
// same span in which tick drops the aim. Without a usable direction a running aim is only
// prolonged, and a tight or van rider with no aim points out of his own side. Failing that too,
// the shot still flashes and kicks where the gun already points.
void Crew::fire(sim::Vec2 direction, double elevation) {
    if (!_status || _timer > 3.5) return;
    if (!std::isfinite(elevation)) elevation = 0;
    bool known = false;
    if (direction.length_sq() > 0 && std::isfinite(direction.x) && std::isfinite(direction.y)) {
        _hold_aim(unit(direction), elevation);
        known = true;
    } else if (_reach > 0) {
        _reach = _hold;
    } else if ((_tight || _van_window) && _live()) {
        const Vec3 local{float(_side), 0, _seat <= 1 ? -0.65f : 0.65f};
        const Vec3 world = global_transform().basis * local;
        const sim::Vec2 flat = unit({world.x, world.z});
        if (flat.length_sq() > 0) {
            _hold_aim(flat, 0.0);
            known = true;
        }
    }
    _flash_age = 0;
    if (_rotary_gun) {
        _spin = 16.0;
        _port = (_port + 1) % 6;
        _status->transform = {Basis::from_scale({1.09f, 1.09f, 1.61f}), sidearm::port(_port)};
    }
    const float k = float(_arm_kick * _freedom);
    _rate += Vec3{3.2f, -0.87f * float(_side), 1.35f} * k;
    _sway += sim::Vec2{-2.3, 1.52 * _side} * double(k);
    _flinch = 0.65 * _arm_kick;
    if (known) {
        _point(1.0);
        _place_hands();
    }
    _status->visible = true;
}

// Finds whom the shot was meant for and stores how far the aim was off him, so that follow can
// keep that offset. It measures against _target and _elevation, so the shot's aim must be set
// beforehand. _following stays -1 when there is no shot, owner or match.
void Crew::observe(const sim::Pulse* shot, const art::Records& actors, bool carries_target) {
    _pulse = shot ? shot->id : -1;
    const int before = _following;
    _following = -1;
    if (!shot || shot->owner < 0 || size_t(shot->owner) >= actors.size()) return;
    const sim::Car& source = actors[size_t(shot->owner)];
    const auto ground = [](const sim::Car& c) { return c.walk ? c.foot : c.pos; };
    int target = -1;
    if (carries_target) {
        target = shot->target;
    } else {
        // Without a known target the smallest angle wins, with 0.0015 added per unit of distance
        // and 0.06 taken off for the car already followed, which steadies the choice. A car at
        // 0.10 rad and 40 away scores 0.16; the followed one at 0.18 rad and 20 away scores 0.21 -
        // 0.06 = 0.15 and stays. A score of 0.32 or more picks nobody.
        double best = 0.32;
        for (size_t i = 0; i < actors.size(); ++i) {
            const sim::Car& c = actors[i];
            if (int(i) == shot->owner || c.park || c.out > 0) continue;
            const sim::Vec2 d = ground(c) - ground(source);
            const double dist = d.length();
            if (dist < 1 || dist > 100) continue;
            double error = std::fabs(signed_angle(_target, d)) + 0.0015 * dist;
            if (int(i) == before) error -= 0.06;
            if (error < best) {
                best = error;
                target = int(i);
            }
        }
    }
    if (target < 0 || size_t(target) >= actors.size()) return;
    _following = target;
    const sim::Car& t = actors[size_t(target)];
    const sim::Vec2 d = ground(t) - ground(source);
    _last_delta = d;
    _bias = signed_angle(d, _target);
    _slope = _elevation - std::atan2(t.z - source.z, std::max(1.0, d.length()));
}

// Lets the aim move with the target between shots while keeping the offset found by observe. The
// target is dropped when it is parked, out, closer than 1, or has shifted by more than 10 relative
// to the source since the last call.
void Crew::follow(double dt, const sim::Car& source, const art::Records& actors) {
    if (_following < 0 || size_t(_following) >= actors.size() || _reach <= RELEASE) return;
    const sim::Car& t = actors[size_t(_following)];
    const auto ground = [](const sim::Car& c) { return c.walk ? c.foot : c.pos; };
    const sim::Vec2 d = ground(t) - ground(source);
    if (t.park || t.out > 0 || d.length() < 1 || (d - _last_delta).length() > 10) {
        _following = -1;
        return;
    }
    _last_delta = d;
    if (_flash_age + dt < FLASH_LOCK) return;
    const double ease = 1 - std::exp(-22 * dt);
    // _bias is the angle from the target's direction to the aim: keep it.
    const sim::Vec2 want = unit(rotate(d, _bias));
    // The exponential ease gives much the same motion at different frame rates, and the clamp caps
    // the swing at 4.8 rad/s. At dt 1/60 an error of 0.5 rad would ease by 0.15 but is held to
    // 0.08.
    const double turn = clampd(signed_angle(_target, want) * ease, -4.8 * dt, 4.8 * dt);
    _target = unit(rotate(_target, turn));
    _elevation = lerp(_elevation, clampd(_slope + std::atan2(t.z - source.z, d.length()), -1.15, 1.15), ease);
}

// Moves two coupled springs: _bend with its speed _rate is pulled toward target, and _neck with
// its speed _sway is dragged the opposite way by the body. Time is cut into steps of at most
// 0.019, since springs this stiff overshoot badly in large ones; dt 0.05 becomes 0.019, 0.019 and
// 0.012. Time past 0.116 is dropped, so a long frame costs seven steps at most.
void Crew::_springs(double dt, Vec3 impulse, Vec3 target, double mobility) {
    _rate += impulse * float(mobility);
    if (_rate.length() > 12.5f) _rate = _rate.normalized() * 12.5f;
    double left = std::min(0.116, std::max(0.0, dt));
    const float stiffness = float(134 - 13 * _seat), damping = float(8.5 - 0.75 * _seat);
    _substeps = 0;
    while (left >= 0.00001) {
        const double h = std::min(0.019, left);
        const float hf = float(h);
        _rate += ((target - _bend) * stiffness - _rate * damping) * hf;
        _bend += _rate * hf;
        const sim::Vec2 drag{-0.64 * _bend.x - 0.036 * _rate.x, -0.64 * _bend.y - 0.036 * _rate.y};
        _sway += ((drag - _neck) * 111.0 - _sway * 6.85) * h;
        _neck += _sway * h;
        left -= h;
        ++_substeps;
    }
    _bend = {float(clampd(_bend.x, -0.62, 0.64)), float(clampd(_bend.y, -0.69, 0.69)), float(clampd(_bend.z, -0.24, 0.235))};
}

// Follows the remaining wound time w with a private countdown and returns the time into the
// reaction, 6 - _timer: a new w of 4.2 gives 1.8, and no wound gives 6, the end. A w that rises by
// more than 0.065 counts as a new hit and is taken over at once; otherwise the countdown is eased
// toward w. Only a new hit above 5.5 jolts the springs, so a wound first seen halfway through does
// not knock the rider again.
double Crew::_hit_timer(double dt, double w) {
    if (!std::isfinite(w) || w <= 0) {
        _timer = 0;
    } else if (_timer <= 0 || w > _last_timer + 0.065) {
        _timer = w;
        if (w > 5.5) {
            _rate = {5.3f, float(-5.6 * _side), 3.3f};
            _sway = {-3.2, 4.7 * _side};
            _flinch = 1;
        }
    } else {
        _timer = lerp(std::max(0.001, _timer - dt), w, std::min(1.0, 7 * dt));
    }
    _last_timer = std::isfinite(w) ? w : 0;
    return 6 - _timer;
}

void Crew::_set_eyes(bool shut) {
    if (shut == _blink) return;
    _blink = shut;
    _head->mesh = crew::head(_style, shut, _tight);
}

// Hangs the torso from _pivot, a point CHEST up its own axis, sets the helmet on top and keeps
// that within the seat's limits. _pivot, _lean, the head angles and both bases must be up to date,
// so callers write them first.
void Crew::_place_chest_head() {
    // Torso basis is lean x shoulder turn, scaled by the torso size.
    const Basis tb = _body->transform.basis;
    const Vec3 up = tb.y.normalized();
    _body->transform.origin = _pivot - up * float(CHEST * _torso_size);
    const Vec3 top = _body->transform.origin + tb.y * 0.661f;
    const Vec3 lean_up = _lean.y.normalized();
    Vec3 c = top + lean_up * float(0.382 * _helmet_size);
    if (_tight) {
        // Under a low roof the helmet nods and rolls only a little.
        _head_x = clampd(_head_x, -0.181, 0.118);
        _head_z = clampd(_head_z, -0.113, 0.113);
        _head->transform.basis =
            euler(float(_head_x), float(_head_y), float(_head_z)).scaled(Vec3{1, 1, 1} * float(_helmet_size));
    }
    const Basis hb = _head->transform.basis;
    if (_tight) {
        const Basis o = orthonormalized(hb);
        // r estimates how far a tilted helmet reaches above its centre, from the heights of its
        // axes. Level at size 0.6, r is 0.253, so the larger 0.493 * 0.6 = 0.296 counts and the
        // centre stays at least 0.314 below the ceiling.
        const double r = 0.422 * o.y.y * _helmet_size + 0.445 * std::fabs(o.x.y) * _helmet_size - 0.57 * o.z.y * _helmet_size;
        c.y = float(std::min(_window_center + clampd(0.03 * lean_up.z, -0.01, 0.01),
                             _ceiling - std::max(r, 0.493 * _helmet_size) - 0.018));
        c.x = float(_side * std::min(0.224, _edge - 0.55 * _helmet_size));
        c.z = float(clampd(c.z, -0.214, -0.075));
    } else if (_open) {
        if (!_center) {
            const double hipx = std::fabs(transform.origin.x) / std::max(0.01f, transform.basis.x.length());
            c.x = float(_side * std::max(_side * double(c.x), 0.53 * _helmet_size - hipx));
        }
        c.z = float(clampd(c.z, -0.26, 0.04));
    } else if (!_inspect) {
        c.x = float(_side * std::max(_side * double(c.x), _edge + 0.524 * _helmet_size));
        c.z = float(clampd(c.z, -0.184, 0.058));
        c.y = float(std::max(double(c.y), _sill + 0.37 * _helmet_size));
    }
    _head->transform.origin = c - hb.y * 0.386f;
}

// Swings shoulders, head, torso and gun arm toward the held aim by weight w, where 1 gets there at
// once. It works over the pose already laid down, so tick calls it after _arms and the hit
// reaction.
void Crew::_point(double w) {
    if (!_body) return;
    // Ground y is world z here, and yaw 0 looks along -z: a target of (1, 0) gives psi = -pi/2,
    // and the ray below comes out as +x.
    const double psi = std::atan2(-_target.x, -_target.y);
    const double q = smooth(0.048, 0.086, _flash_age) * (1 - smooth(0.086, 0.192, _flash_age));
    const double e = _elevation + q * (_rotary_gun ? 0.032 : _braced ? 0.071 : 0.115);
    Basis aim;
    if (_live()) {
        const Vec3 ray{float(-std::sin(psi) * std::cos(e)), float(std::sin(e)), float(-std::cos(psi) * std::cos(e))};
        const Basis inv = global_transform().basis.inverse();
        aim = look_frame((inv * ray).normalized());
    } else {
        aim = rot_y(float(wrap_pi(psi - _yaw))) * rot_x(float(e));
    }
    const double alpha = std::atan2(aim.z.x, aim.z.z);
    const double offset = clampd(signed_angle(_target, _face), -0.23, 0.23);
    const bool mirrored = _live() && global_transform().basis.determinant() < 0;
    double facing = mirrored ? alpha + offset : alpha - offset;
    if (_solo_driver) facing = clampd(wrap_pi(facing), -0.86, 0.86);
    // Wrapping the difference takes the short way round: from 3.0 to -3.0 is +0.28, not -6.0.
    _shoulders += wrap_pi(facing - _shoulders) * w;
    Vec3 hel = {float(_head_x), float(_head_y), float(_head_z)};
    hel.y += float(wrap_pi(facing - hel.y) * w);
    const double lim = _tight ? 0.24 : 0.71;
    hel.x += float((clampd(std::asin(clampd(-aim.z.y, -1, 1)), -lim, lim) - hel.x) * 0.75 * w);
    _head_x = hel.x;
    _head_y = hel.y;
    _head_z = hel.z;
    Basis torso = _lean * rot_y(float(_shoulders));
    const double cosang = clampd(torso.z.normalized().dot(aim.z), -1, 1);
    // Limits how far the arm swings from the chest: past about 75 degrees the torso itself turns
    // until 1.3 rad remain. At full weight an angle of 2.0 gives the fraction 1 - 0.65 = 0.35, a
    // turn of 0.7. A cosine of 0.26 is an angle just above 1.3, so the fraction stays positive.
    if (cosang < 0.26) {
        const double theta = std::acos(cosang);
        const Basis extra = shortest_arc(torso.z.normalized(), aim.z);
        const Basis part = slerp(Basis{}, extra, float(w * (1 - 1.3 / theta)));
        torso = part * torso;
    }
    _body->transform.basis = torso.scaled(Vec3{1, 1, 1} * float(_torso_size));
    _head->transform.basis = euler(float(_head_x), float(_head_y), float(_head_z)).scaled(Vec3{1, 1, 1} * float(_helmet_size));
    _place_chest_head();
    // The arm hangs from the torso, so the torso's rotation is undone first; orthonormalized
    // strips its size, which makes the transpose a true inverse.
    const Basis want = orthonormalized(_body->transform.basis).transposed() * aim;
    _arm->transform.basis = slerp(orthonormalized(_arm->transform.basis), want, float(w));
}

// Plays the reaction as overlapping curves of t: a kick until 0.44, a slump from 0.21 to 2.39, a
// spring back from 2.32, then a head shake and a drowsy tail up to 6. It multiplies onto the pose
// tick has just rebuilt, so a second call in the same tick would double it. At t = 1 the kick is
// over and sink is 1.
void Crew::_hit_reaction(double t, double clock) {
    const double kick = smooth(0, 0.095, t) * (1 - smooth(0.095, 0.44, t));
    const double sink = smooth(0.21, 0.89, t) * (1 - smooth(1.86, 2.39, t));
    const double u = std::max(0.0, t - 2.32);
    const double spring = std::sin(13.8 * u) * std::exp(-3.6 * u);
    const double shake = smooth(2.36, 2.54, t) * (1 - smooth(2.74, 3.19, t)) * std::sin(29 * t);
    const double drowsy = smooth(2.39, 2.95, t) * (1 - smooth(3.25, 6, t));
    const double wobble = std::sin(5.4 * clock + 1.68 * _seat);
    const bool shut = (t > 0.14 && t < 0.32) || (t > 1.0 && t < 2.29) || (t > 2.49 && t < 2.6) || (t > 2.78 && t < 2.89);
    _set_eyes(shut);
    const double room = _tight ? 0.33 : 1.0;
    _lean = euler(float((0.25 * kick - 0.137 * spring - 0.34 * sink - 0.095 * drowsy) * room), 0,
                  float(_side * (0.18 * kick - 0.076 * spring + 0.106 * sink) * room)) * _lean;
    _body->transform.basis = (_lean * rot_y(float(_shoulders))).scaled(Vec3{1, 1, 1} * float(_torso_size));
    _pivot = _waist + _lean.y * float(CHEST * _torso_size);
    _free->transform.basis = _free->transform.basis * euler(float(0.81 * kick + 0.65 * spring), 0,
                                                            float(-_hand * (0.64 * kick + 0.42 * spring)));
    _arm->transform.basis = _arm->transform.basis * euler(float(0.68 * kick + 0.51 * spring - 0.89 * sink), 0,
                                                          float(_hand * (0.48 * kick - 0.66 * sink)));
    // From about 0.76 to 1.96 the slump is at least 0.9, and a resting mitten replaces the arm and
    // its gun at the same shoulder.
    _arm->visible = sink < 0.9;
    _relaxed->visible = !_arm->visible;
    if (_relaxed->visible) {
        _relaxed->transform = {euler(float(-0.26 + 0.098 * wobble), 0, float(0.25 * _hand)), _arm->transform.origin};
    }
    _head_x += (0.47 * kick + 0.276 * spring - 0.175 * drowsy) * room;
    _head_y += 0.48 * shake;
    _head_z += _side * (0.55 * kick + 0.21 * spring + 0.12 * wobble * drowsy) * room;
    _head_x = lerp(_head_x, (-0.74 + 0.024 * wobble) * room, sink);
    _head_y = lerp(_head_y, -0.87 * _side, sink);
    _head_z = lerp(_head_z, -_side * (0.72 + 0.083 * wobble) * room, sink);
    _head->transform.basis = euler(float(_head_x), float(_head_y), float(_head_z)).scaled(Vec3{1, 1, 1} * float(_helmet_size));
    _place_chest_head();
    _stars->visible = t > 0.065 && t < 2.665;
    if (_stars->visible) {
        const float k = float(std::max(0.005, smooth(0.065, 0.215, t) * (1 - smooth(2.32, 2.665, t))));
        const Vec3 centre = _head->transform.origin + _head->transform.basis.y * 0.386f;
        Vec3 at = centre + Vec3{float(0.088 * _side), float(0.836 * _helmet_size + 0.045 * wobble), 0};
        if (_tight) at.y = float(_ceiling + 0.37);
        _stars->transform = {euler(float(0.22 * wobble), float(5.35 * t + 0.843 * _seat), float(0.125 * std::sin(6 * t)))
                                 .scaled({k, k, k}),
                             at};
    }
}

// Last step of a pose: with torso and arm settled, it puts the free hand on the gun or the wheel,
// moves the gun clear of the vehicle and stretches the sleeves to match. Shifts are worked out in
// the rig's frame and taken into the arm's through the inverse of A.
void Crew::_place_hands() {
    if (!_arm) return;
    const bool arm_shown = _arm->visible;
    // Braced gun: the free hand reaches the support point on the gun.
    if (_braced) {
        if (arm_shown) {
            _free->mesh = _bracing_hand;
            const Transform arm_gun = _arm->transform * _prop->transform;
            const Vec3 p = arm_gun.xform(_support);
            const Vec3 span = p - _free->transform.origin;
            const float len = std::max(0.04f, span.length());
            _free->transform.basis = scaled_z(shortest_arc({0, 0, -1}, span.normalized()), len);
        } else {
            _free->mesh = _rest_hand;
        }
    }
    if (_seat == 0 && !(_braced && arm_shown) && _rim.x.length_sq() > 0) {
        const double a = _hand < 0 ? _steering : PI - _steering;
        const Vec3 grip = _wheel_center + _rim.x * float(std::cos(a)) + _rim.y * float(std::sin(a));
        const Transform torso = _body->transform;
        const Vec3 p = torso.inverse().xform(grip);
        const Vec3 span = p - _free->transform.origin;
        const float len = std::max(0.04f, span.length());
        _free->transform.basis = scaled_z(shortest_arc({0, 0, -1}, span.normalized()), len);
    }
    Vec3 hand = _grip_home;
    const Transform A = _body->transform * Transform{orthonormalized(_arm->transform.basis), _arm->transform.origin};
    const Vec3 g = A.xform(hand);
    const float s = transform.basis.x.length();
    if (_open) {
        if (arm_shown && _reach > 0 && !_inspect) {
            Vec3 fl = _status->transform.origin;
            if (_rotor) fl = _rotor->transform.xform(fl);
            const Vec3 e = g + A.basis * (_prop->transform.basis * fl);
            const double extent = std::max(std::fabs(transform.origin.x + s * e.x), std::fabs(s * e.z));
            // Over the vehicle the muzzle's height counts, and from 0.9 to 1.42 out it gives way
            // to the grip's. With the grip at 0.3 and the muzzle at 0.1 the lift is 0.38 - 0.1 =
            // 0.28 at 0.8 out, but only 0.08 at 1.5.
            const double overlap = lerp(e.y, g.y, smooth(0.9, 1.42, extent));
            const double lift = clampd(0.38 - std::min(double(g.y), overlap), 0, 0.66);
            if (lift > 0) hand += A.basis.inverse() * Vec3{0, 1, 0} * float(lift * smooth(0, RELEASE, _reach));
        }
        _prop->transform.origin = hand;
        if (hand == _grip_home) {
            _sleeve_link->transform.basis = Basis{};
        } else {
            const Basis to = scaled_z(look_frame(hand), hand.length() / std::max(1e-4f, _grip_home.length()));
            _sleeve_link->transform.basis = to * look_frame(_grip_home).transposed();
        }
        return;
    }
    if (arm_shown && !_inspect) {
        const double weight = (_tight && !_limo_window) ? smooth(0, RELEASE, _reach) : 1.0;
        if (weight > 0 && !_bound.empty) {
            float lo = 1e9f, hi = -1e9f;
            const Basis gb = A.basis * _prop->transform.basis;
            for (int k = 0; k < 8; ++k) {
                const Vec3 corner{(k & 1) ? _bound.max.x : _bound.min.x, (k & 2) ? _bound.max.y : _bound.min.y,
                                  (k & 4) ? _bound.max.z : _bound.min.z};
                const Vec3 w = gb * corner + g;
                lo = std::min(lo, w.x);
                hi = std::max(hi, w.x);
            }
            const double inner = _side > 0 ? lo : -hi;
            Vec3 shift;
            if (_van_window || _limo_window) {
                // The grip goes at least 0.31 or 0.49 past the wall, or as far as it takes to
                // bring the gun's innermost point 0.17 past it. With _edge 0.5, the grip 0.2 out
                // and that point at 0, a van gives max(0.81, 0.87) = 0.87.
                const double out = std::max(_edge + (_van_window ? 0.31 : 0.49), _side * g.x + _edge + 0.17 - inner);
                shift = Vec3{float(_side * out), float(_window_center + 0.018), float(clampd(g.z, -0.37, 0.28))} - g;
            } else {
                const double margin = _code == mod::COMPACT ? 0.218 : 0.111;
                const double pull = std::max(0.0, _edge + margin - inner);
                shift = {float(_side * std::min(1.21, pull)), float(clampd(_sill + 0.168 - g.y, -0.31, 0.31)), 0};
            }
            hand += A.basis.inverse() * (shift * float(weight));
        }
    }
    _prop->transform.origin = hand;
    if (_upper_link && _fist) {
        const Vec3 back{0, -0.13f, _seat <= 1 ? 0.14f : -0.14f};
        // The elbow sits a little past halfway to the hand, dropped by 0.13 and set back for the
        // front seats or forward for the others. Links are stretched relative to a length of
        // 0.324, so an elbow 0.486 away gives 1.5.
        const Vec3 elbow = hand * 0.54f +
                           _arm->transform.basis.inverse() * (orthonormalized(_body->transform.basis).transposed() * back);
        _upper_link->transform = {scaled_z(look_frame(elbow), elbow.length() / 0.324f), {}};
        const Vec3 fore = hand - elbow;
        _sleeve_link->transform = {scaled_z(look_frame(fore), fore.length() / 0.324f), elbow};
        _fist->transform.origin = hand;
    } else {
        _sleeve_link->transform.basis = scaled_z(look_frame(hand), hand.length() / 0.324f);
    }
}

// Rebuilds the whole pose after moving time on by dt. A non-finite dt, clock, impulse, turn or
// road is replaced first, since one NaN would stay in the springs from then on. The order matters:
// timers, then lean, gaze and arms, then the hit reaction over them, then the aim, and the hands
// last.
void Crew::tick(double dt, double clock, double wound, Vec3 impulse, double turn, double road, bool showroom, double yaw,
                Vec3 viewer, bool inspect) {
    if (!_body) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (!std::isfinite(clock)) clock = 0;
    if (!finite(impulse)) impulse = {};
    turn = std::isfinite(turn) ? clampd(turn, -1, 1) : 0;
    road = std::isfinite(road) ? road : 0;
    _clock = clock;
    _inspect = inspect;
    _yaw = yaw;
    const double steer_to = 0.69 - 0.59 * turn;
    _steering = dt <= 0 ? steer_to : lerp(_steering, steer_to, std::min(1.0, 11 * dt));
    _reach = std::max(0.0, _reach - dt);
    const bool was_running = _timer > 0;
    const double t = _hit_timer(dt, wound);
    _reaction = t;
    if (t < 2.5 || showroom) {
        _reach = 0;
        _flash_age = 1;
    }
    _flash_age = std::min(1.0, _flash_age + dt);
    Beat b;
    b.a = smooth(0, RELEASE, _reach);
    if (_reach <= 0) {
        _following = -1;
        _target = _face = {};
    } else {
        const double k = 1 - std::exp(-18 * dt);
        _face = unit(lerp(_face, _target, k));
        if (_face.length_sq() == 0) _face = _target;
    }
    _ride(b, dt, clock, impulse, turn, road, showroom);
    _lean_by_fitting(b, inspect);
    _gaze(b, dt, clock, showroom, viewer);
    _turn_shoulders(b, showroom, inspect);
    _body->transform.basis = (_lean * rot_y(float(_shoulders))).scaled(Vec3{1, 1, 1} * float(_torso_size));
    _head_x = clampd(b.pitch, -0.82, 0.64);
    _head_y = b.heading;
    _head_z = clampd(b.roll, -0.95, 0.95);
    _head->transform.basis = euler(float(_head_x), float(_head_y), float(_head_z)).scaled(Vec3{1, 1, 1} * float(_helmet_size));
    _place_chest_head();
    _arms(b, inspect);
    if (t < 6 || was_running) {
        _hit_reaction(t, clock);
    } else {
        _arm->visible = true;
        _relaxed->visible = false;
        _stars->visible = false;
        const double period = 4.95 - 0.21 * _seat;
        // The eyes shut for 0.087 in a period of 4.95 for the driver and 4.32 for seat 3, and the
        // style shifts the phase. The clock test keeps them open at the very start.
        const double ph = std::fmod(clock + 0.511 * _style, period);
        _set_eyes(ph < 0.087 && clock > 0.25);
    }
    if (b.a > 0) _point(b.a);
    _spin_and_flash(dt);
    _place_hands();
}

// Gives the springs their target: idle swing, steering, road and, while aiming, a turn to the
// rider's side. Seat and style shift the phase so that neighbours sway apart, and the driver moves
// at 0.65 times _freedom against 1.16 for seat 2.
void Crew::_ride(Beat& b, double dt, double clock, Vec3 impulse, double turn, double road, bool showroom) {
    const double a = b.a;
    double phi = clock * (3.37 + 0.25 * _seat + 0.047 * _style) + 1.8 * _seat + 0.53 * _style;
    if (showroom) phi *= 0.45;
    const double wave = std::sin(phi);
    double mobility = (_seat == 0 ? 0.65 : 1 + 0.08 * _seat) * _freedom;
    if (showroom) mobility *= 0.19;
    const Vec3 target = Vec3{float(0.047 * std::cos(phi)), float(0.355 * turn + 0.061 * wave), float(road)} * float(mobility) +
                        Vec3{0, float(0.18 * _side * a * _freedom), float(0.087 * a * _freedom)};
    _springs(dt, impulse, target, mobility);
    _flinch = clampd(std::max(_flinch - 1.36 * dt, 0.104 * impulse.length()), 0, 1);
    b.commotion = clampd(_flinch + 0.77 * std::fabs(turn) + 0.55 * a, 0, 1);
    double bob = 0.037 * wave + 0.021 * std::sin(2 * phi);
    if (showroom) bob *= 0.25;
    b.phi = phi;
    b.wave = wave;
    b.bob = bob;
}

void Crew::_lean_by_fitting(Beat& b, bool inspect) {
    const double a = b.a, wave = b.wave;
    double nod = clampd(_bend.x, -(0.62 - 0.17 * a), 0.62 - 0.17 * a);
    const double lift = b.bob + _bend.z;
    double bank;
    if (_open) {
        bank = clampd(_bend.y - (_center ? 0.0 : 0.115 * _side), -0.62, 0.62);
        nod = clampd(nod - 0.085, -0.33, 0.148);
    } else if (_tight) {
        bank = clampd(_bend.y - 0.28 * _side, -0.41, 0.41);
        nod = clampd(nod, -0.155, 0.145);
    } else {
        nod = clampd(0.54 * nod, -0.174, 0.167);
        bank = _side * clampd(-0.969 + 0.31 * _side * _bend.y + 0.19 * lift - 0.048 * a, -1.088, -0.839);
        if (inspect) bank = _side * (-0.153 + 0.026 * wave);
    }
    _lean = euler(float(nod), 0, float(bank));
    _pivot = _waist + _lean.y * float(CHEST * _torso_size) + Vec3{0, float(lift * (_tight ? 0.017 : 0.127)), 0};
    b.nod = nod;
    b.bank = bank;
}

void Crew::_gaze(Beat& b, double dt, double clock, bool showroom, Vec3 viewer) {
    const double phi = b.phi, wave = b.wave;
    const double glance = smooth(0.17, 0.84, std::sin(1.51 * clock + 0.83 * _seat));
    double gaze = showroom ? 0.84 + 0.2 * std::cos(0.64 * phi)
                           : (_seat >= 2 ? 2.52 - 0.45 * glance : _seat == 0 ? 0.66 + 1.18 * glance : 1.48 + 1.18 * glance);
    gaze += 0.17 * b.commotion * std::sin(11 * clock + _seat);
    double heading = -_side * gaze;
    if (_center) heading = _seat >= 2 ? -_side * (1.16 + 0.42 * wave) : 0.44 * heading;
    double roll = 0.53 * b.bank + _neck.y - 0.104 * _side * std::cos(phi);
    double pitch = 0.72 * b.nod + 0.118 + _neck.x + 0.095 * std::sin(0.77 * phi);
    const bool with_viewer = showroom && !viewer.is_zero();
    if (with_viewer) {
        const Vec3 d = viewer - transform.origin - Vec3{0, 1, 0};
        const double want = std::atan2(-d.x, -d.z);
        _look_at = _posed ? _look_at + wrap_pi(want - _look_at) * (1 - std::exp(-7 * dt)) : want;
        _posed = true;
        heading = _look_at - 0.139 * _side + 0.035 * wave;
        pitch = lerp(pitch, std::atan2(d.y, std::hypot(d.x, d.z)), 0.65);
    } else {
        _posed = false;
    }
    if (_tight) {
        pitch = clampd(0.52 * pitch, -0.14, 0.19);
        roll = clampd(roll, -0.124, 0.124);
    }
    b.gaze = gaze;
    b.heading = heading;
    b.roll = roll;
    b.pitch = pitch;
}

// Sets how far the shoulders turn outward, then ties the head to them so that the neck twists only
// so far. A driver looking 1.84 out gets shoulders capped at 1.35 and the head 0.49 further,
// within the allowed 0.68. inspect and then the deck seats overwrite the result.
void Crew::_turn_shoulders(Beat& b, bool showroom, bool inspect) {
    double& heading = b.heading;
    const double gaze = b.gaze, wave = b.wave;
    if (!_center) {
        double outward = clampd(gaze, 0.35, PI - 0.35);
        if (_posed) {
            const double h = std::fabs(wrap_pi(heading));
            outward = clampd(h, 0.4, PI - 0.4);
            heading = -_side * h;
        }
        if (_seat >= 2) outward = _open ? clampd(outward, 1.13, 1.28) : clampd(outward, 1.57, 1.77);
        else if (showroom) outward = std::min(outward, 1.02);
        else if (_seat == 0) outward = std::min(outward, 1.35);
        _shoulders = -_side * outward;
        heading = _shoulders + clampd(wrap_pi(heading - _shoulders), -0.68, 0.68);
    } else if (_open) {
        if (showroom) heading = 1.82 * std::sin(heading);
        _shoulders = clampd(wrap_pi(heading), -1.09, 1.09);
        heading = _shoulders + clampd(wrap_pi(heading - _shoulders), -0.81, 0.81);
    } else {
        _shoulders = heading;
    }
    if (inspect) {
        _shoulders = 0.35 * std::sin(_look_at) - 0.23 * _side;
        heading = _shoulders + 0.8 * std::sin(_look_at);
    }
    if (_deck) {
        // Deck seat 3 faces backward, matching the half turn its legs got in setup.
        _shoulders = (_seat == 2 ? 0.18 : 0.18 - PI) + 0.07 * wave;
        heading = _shoulders + clampd(wrap_pi(heading - _shoulders), -0.52, 0.52);
    }
}

// Starts both arms afresh from fixed shoulder points, which clears what the last reaction or aim
// multiplied in. Gun arm angles are chosen in the rig's frame and brought into the torso's at the
// end. The driver's free hand is left unturned here because _place_hands can put it on the wheel.
void Crew::_arms(const Beat& b, bool inspect) {
    const double phi = b.phi, wave = b.wave, a = b.a, commotion = b.commotion;
    const double flap = std::sin(2.7 * phi + 1.3);
    const double swing = _open ? 0.52 : 0.19;
    _free->transform = {Basis{}, {float(-0.26 * _hand), 0.47f, -0.027f}};
    if (_seat != 0)
        _free->transform.basis = euler(float(0.15 + swing * (0.32 + 0.17 * wave + 0.57 * a + 0.52 * flap * commotion)), 0,
                                       float(-_hand * (0.185 + swing * (0.16 * wave + commotion * (0.84 + 0.42 * flap)))));
    _arm->transform.origin = _tight ? Vec3{float(0.32 * _hand), 0.421f, -0.062f} : Vec3{float(0.252 * _hand), 0.479f, -0.062f};
    double r = _tight ? -0.047 : _open ? -0.25 : -0.138;
    if (_braced) r = _open ? -0.13 : -0.043;
    double o = _shoulders - _hand * (0.17 + 0.083 * wave);
    const bool window = !_tight && !_open;
    if (window && !inspect) o = -_side * clampd(-_side * o, 0.72, 2.41);
    if (_braced) o = _shoulders - 0.09 * _hand;
    if (_limo_window && !inspect) {
        o = -_side * ((_seat >= 2 ? 2.04 : 1.1) + 0.045 * wave);
        r = 0.015;
    }
    _arm->transform.basis = orthonormalized(_body->transform.basis).transposed() *
                            euler(float(r - 0.16 * b.nod + 0.056 * flap * commotion), float(o), float(0.27 * b.bank));
}

// Slows the rotor by 36 rad/s each second and shrinks the flash with its age. h ends at
// standstill, so h * (spin - 18 * h) is the exact angle and the rotor does not run backward; from
// 16 it stops after 0.44 s and 3.56 rad if no shot renews it.
void Crew::_spin_and_flash(double dt) {
    if (_spin > 0 && _rotor) {
        const double h = std::min(dt, _spin / 36);
        _rotor->transform.basis = _rotor->transform.basis * rot_z(float(h * (_spin - 18 * h)));
    }
    _spin = std::max(0.0, _spin - 36 * dt);
    if (_rotary_gun) {
        _status->visible = _flash_age < 0.048;
        const float k = float(1 - 0.78 * _flash_age / 0.048);
        _status->transform.basis = Basis::from_scale(Vec3{1.09f, 1.09f, 1.61f} * k);
    } else {
        const bool big = _solo_driver || _van_window;
        const double L = big ? 0.095 : 0.065;
        _status->visible = _flash_age < L;
        const float k = float((_solo_driver ? 1.17 : _van_window ? 1.0 : 0.75) * (1 - 0.56 * _flash_age / L));
        _status->transform.basis = Basis::from_scale({k, k, k});
    }
}

// Clears motion, aim and flash but moves no limb itself: the body takes up its rest pose at the
// next tick. _flash_age goes to 1 so that tick does not light the flash again. A running wound
// timer is left alone.
void Crew::rest_for_display() {
    _rate = _bend = {};
    _sway = _neck = {};
    _flinch = _spin = _reach = 0;
    _following = _pulse = -1;
    _flash_age = 1;
    _steering = 0.69;
    if (_stars) _stars->visible = false;
    if (_status) _status->visible = false;
}

}  // namespace figures
