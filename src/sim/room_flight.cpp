// Projectiles, blasts and hits: the flight of every pulse, the first thing it meets (an
// actor's body, a raised seat, a roof pod, a wall or roof, a ramp, a tree, the ground), the
// rocket's blast on the actors and walls around, and what a hit does to a car or a person.

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/math.h"
#include "sim/modules.h"
#include "sim/paratrooper.h"
#include "sim/pods.h"
#include "sim/room.h"
#include "sim/section.h"
#include "sim/stunts.h"
#include "sim/workshop.h"

namespace sim {

namespace {

// Infinity stands for "no contact", so a miss loses each t < best and t <= limit test by itself,
// and std::isfinite tells a hit from a miss.
constexpr double MISS = std::numeric_limits<double>::infinity();
constexpr double BULLET_SPEED = 73.0;
constexpr double ROCKET_FLIGHT = 94.0;     // a soldier's rocket
constexpr double BLAST_RADIUS = 5.6;       // a soldier's rocket
constexpr double AFTERGLOW = 0.14;         // s an ended pulse stays for the view and the sound
constexpr size_t MAX_IMPACTS = 8;
constexpr size_t MAX_CONTACTS = 12;
// Squared to spare a root: 56 is a range of about 7.5 units, taken from the actor's centre.
constexpr double HIT_SEARCH_SQ = 56.0;     // actors farther than this from a step's end are not tried
constexpr double TINY = 0.000001;
constexpr double BACKOFF = 0.0005;         // a stopped pulse rests this much of its step before the wall
constexpr double HIT_PAUSE = 0.1;          // impact_cd after a pulse broke a part, s
constexpr int LEFT = pods::LEFT;
constexpr int RIGHT = pods::RIGHT;
constexpr int BLADE_WEAR = 6;              // hits a mill blade withstands

bool is_rocket(const Pulse& s) { return s.module == modules::ROCKET; }
// A soldier's rocket has foot set and is no grenade whatever rack it names. Grenades differ in
// flight: they have a radius, keep falling past their span, and meet surfaces through
// _grenade_surface.
bool grenade(const Pulse& s) { return is_rocket(s) && !s.foot && s.rack_kind == kinds::EXCAVATOR; }

// The damage a pulse carries; a record without a usable power takes the class's default.
double power_of(const Pulse& s) {
    if (std::isfinite(s.power) && s.power > 0) return s.power;
    return s.mode == 1 ? 4.2 : 8.4;
}

// A world offset and motion in a car's frame: (x right, y up, z backwards).
Vec3 car_frame(Vec2 f, Vec2 v, double up) { return {v.dot(Room::right(f)), up, -v.dot(f)}; }

bool standing_building(const Site& h) { return h.built && std::string_view(h.kind) != "tree"; }

// The broken-section mask of the storey a section number belongs to.
bool section_broken(const Site& h, int panel) {
    // The shift binds tighter than the &, so this reads (sections >> panel) & 1. Numbers outside
    // both wall ranges, such as the roof or a blade, report unbroken.
    if (panel >= 0 && panel < section::TOP) return (h.sections >> panel & 1) != 0;
    if (panel >= section::UPPER && panel < section::SLAB)
        return h.upper && ((*h.upper >> (panel - section::UPPER)) & 1) != 0;
    return false;
}

bool wall_panel(int panel) {
    return (panel >= 0 && panel < section::TOP) || (panel >= section::UPPER && panel < section::SLAB);
}

// Adds wear to a site counter; false when the site keeps no such counter.
int* counter(Site& h, int panel) {
    // Hands back the live slot in h.hits, or null for a number outside it; the adding is left to
    // the caller, which must test the pointer first.
    if (panel < 0 || size_t(panel) >= h.hits.size()) return nullptr;
    return &h.hits[size_t(panel)];
}

// Entry and exit of a vertical cylinder around `centre` along p + step * t.
bool cylinder(Vec2 p, Vec2 step, Vec2 centre, double radius, double& enter, double& leave) {
    // Solves |q + step * t| = radius for t. With q = (-5, 0), step = (10, 0) and radius 1: a =
    // 100, b = -100, c = 24, disc = 400, so enter = 0.4 and leave = 0.6.
    const Vec2 q = p - centre;
    const double a = step.length_sq();
    const double b = 2 * q.dot(step);
    const double c = q.length_sq() - radius * radius;
    const double disc = b * b - 4 * a * c;
    // Written as negations so that NaN fails as well. A step without ground motion has a = 0 and
    // would divide by zero below.
    if (!(disc >= 0) || !(a > 0)) return false;
    const double root = std::sqrt(disc);
    // A start inside the cylinder enters at 0. leave is not clamped: a cylinder lying behind the
    // start gives a negative leave, so callers must check enter <= leave.
    enter = std::max(0.0, (-b - root) / (2 * a));
    leave = (-b + root) / (2 * a);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The flight of every pulse

void Room::_flight(double dt) {
    // 1. Ended pulses fade.
    for (std::vector<Pulse>* list : {&impacts, &bullet_contacts}) {
        for (Pulse& p : *list) p.life -= dt;
        // The negated test also drops a pulse whose life is NaN, which would otherwise stay for
        // good.
        list->erase(std::remove_if(list->begin(), list->end(), [](const Pulse& p) { return !(p.life > 0); }),
                    list->end());
    }
    // Both lists drop their oldest entry at the cap before a push further down, so with this room
    // reserved those pushes do not reallocate.
    if (impacts.capacity() < MAX_IMPACTS) impacts.reserve(MAX_IMPACTS);
    if (bullet_contacts.capacity() < MAX_CONTACTS) bullet_contacts.reserve(MAX_CONTACTS);

    // 2.-3. Shots, newest first. Each is worked on as a copy: a hit may call into overridden
    // members, and the list must not move under it.
    for (size_t i = shots.size(); i-- > 0;) {
        // A hit handled in an earlier round may have shortened the list, so the index is checked
        // again here and before each write or erase below.
        if (i >= shots.size()) continue;
        Pulse s = shots[i];
        s.life -= dt;
        Car* sender = car_at(s.owner);
        const bool finite = std::isfinite(s.pos.x) && std::isfinite(s.pos.y) && std::isfinite(s.z) &&
                            std::isfinite(s.dir.x) && std::isfinite(s.dir.y) && std::isfinite(s.pitch);
        // The sender must still be the car that fired: the same slot with another serial ends the
        // pulse. Pulses dropped here leave no afterglow and no blast, unlike those that meet
        // something.
        if (!(s.life > 0) || !sender || sender->serial != s.serial || sender->park || !finite) {
            shots.erase(shots.begin() + std::ptrdiff_t(i));
            continue;
        }
        // False means the pulse is still flying, so the moved copy goes back into the list. True
        // means it has ended and s holds the place of contact.
        if (!_view_pulse(*sender, s, dt)) {
            if (i < shots.size()) shots[i] = s;
            continue;
        }
        // Removed before the blast runs, so the ended pulse is no longer among the shots while
        // _wave and _blast_site change the room; they work on the copy.
        if (i < shots.size()) shots.erase(shots.begin() + std::ptrdiff_t(i));
        s.life = AFTERGLOW;
        if (is_rocket(s)) {
            // The wave goes first because it looks for cover behind the walls. With the order
            // swapped, a wall broken by this same blast would no longer shield the actor behind
            // it.
            _wave(*sender, s);
            _blast_site(*sender, s);
            if (impacts.size() >= MAX_IMPACTS) impacts.erase(impacts.begin());
            impacts.push_back(s);
        } else {
            if (bullet_contacts.size() >= MAX_CONTACTS) bullet_contacts.erase(bullet_contacts.begin());
            bullet_contacts.push_back(s);
        }
    }
}

// Moves one pulse by one step and returns true when it ended. The step is a fraction from 0 to 1,
// and limit is the earliest contact so far: first the ground shortens it, then the actors, and the
// surfaces are tested only up to there. What lies behind a nearer contact is thus not reached.
bool Room::_view_pulse(Car& sender, Pulse& s, double dt) {
    // 1. The travel of this step.
    double move, rise;
    if (is_rocket(s) && !s.foot) {
        // The rack is sought by the pulse's own rack_kind, then by the sender's kind, then as rack
        // 12, which has to exist because the result is used without a further check.
        const modules::Rack* rack = s.rack_kind ? modules::rack(*s.rack_kind) : nullptr;
        if (!rack) rack = modules::rack(sender.kind);
        if (!rack) rack = modules::rack(12);
        const double distance = s.distance.value_or(0.0);
        const double span = s.span.value_or(0.0);
        // Keeps the tangent below finite and the climb moderate. travel_pitch holds the launch
        // slope; on the first step it may be unset, and the pulse's pitch serves instead.
        const double slope = std::clamp(s.travel_pitch.value_or(s.pitch), -1.15, 1.15);
        // The rocket leaves at 47% of the rack's speed and reaches full speed after 11 units. This
        // speed is along the ground; the height comes on top through rise.
        move = dt * rack->speed * lerp(0.47, 1.0, math::smoothstep(0.0, 11.0, distance));
        double bend = 0.0;
        // Without a span there is no arc to follow: the rocket flies its straight line.
        if (span > 0) {
            double a = distance / span, b = (distance + move) / span;
            if (!grenade(s)) {
                // Past its span a rocket has both fractions at 1, so bend is 0 and it goes on
                // along its slope. A grenade's fractions run on beyond 1 and the parabola pulls it
                // down ever faster.
                a = std::min(a, 1.0);
                b = std::min(b, 1.0);
            }
            const double lift = std::min(4.8, rack->lift * span);
            // The change in height of the parabola 4 * lift * x * (1 - x) between the two
            // fractions. With a lift of 2, going from 0 to 0.5 adds 2, the full lift, and from 0.5
            // to 0.6 takes away 0.08.
            bend = 4 * lift * (b * (1 - b) - a * (1 - a));
        }
        rise = math::tan(slope) * move + bend;
        // pitch takes the true direction of this step, bend included, while the straight slope is
        // kept apart in travel_pitch. Reading the slope back from pitch would add the bend again
        // each step.
        s.pitch = math::atan2(rise, move);
        s.travel_pitch = slope;
        s.distance = distance + move;
    } else {
        const double speed = paratrooper::heavy(s) ? ROCKET_FLIGHT : BULLET_SPEED;
        double sp, cp;
        math::sincos(s.pitch, sp, cp);
        move = speed * dt * cp;
        rise = speed * dt * sp;
    }
    const Vec2 delta = s.dir * move;

    // 2. The ground.
    const double r = grenade(s) ? GRENADE_RADIUS : 0.0;
    const bool ground = s.z + rise <= r;
    double limit = 1.0;
    // The share of the step flown before touching down: from z = 1 with rise = -4 and r = 0 it is
    // 0.25. A pulse already below r gets 0.
    if (ground && rise < 0) limit = std::clamp((r - s.z) / rise, 0.0, 1.0);

    // 3.-4. The actors near the end of the step; the nearest entry wins, a later equal one too.
    const bool bot_fire = sender.bot;
    Car* victim = nullptr;
    int pod_side = 0;
    bool seat_hit = false;
    const Vec2 reach = s.pos + delta * limit;
    for (Car* cp : _bodies.near(reach)) {
        Car& c = *cp;
        // The slot is compared as well as the address, so a pulse cannot hit the actor it belongs
        // to.
        if (&c == &sender || c.slot == s.owner) continue;
        if ((c.pos - reach).length_sq() > HIT_SEARCH_SQ) continue;
        if (c.out > 0 || c.shield > 0 || c.rebuilding || c.core == 3) continue;
        // Bot shots pass through a player's car while its launch, build or push state is set;
        // _wave makes the same exception, and the two should stay alike.
        if (bot_fire && !c.bot && (c.launch > 0 || c.build != -1 || c.push != -1)) continue;
        // A car that has not started can be hit only by a player's shot fired on foot.
        if (!c.started && (!s.foot || bot_fire)) continue;
        if (c.air && (bot_fire || (c.mask & mask::ALL) != 0)) continue;

        // The tests get the current limit, so an actor farther off than the nearest one found
        // comes back as MISS.
        double t = _entry(c, s.pos, s.z, delta, rise, limit, r);
        const double body = t;
        bool seat = false;
        // The raised seat is tried only when the higher end of the step passes over the body's
        // top, and only while its passenger is aboard and wounds[2] is not above zero.
        if ((c.kind == kinds::KEI || c.kind == kinds::BEACH) && c.crew >= 2 && !(c.wounds[2] > 0) && !c.walk && c.core != 3 &&
            std::max(s.z, s.z + rise) > c.z + c.height) {
            const Vec2 f = forward(c.yaw);
            const Vec3 start = car_frame(f, s.pos - c.pos, s.z - c.z) - c.mounts[2];
            // The start is shifted by mounts[2] so the box sits around the seat. The strict
            // comparison below leaves a tie to the body.
            const double ts = _box_entry(start, {0.34, 0.53, 0.35}, car_frame(f, delta, rise), limit);
            if (ts < t) {
                t = ts;
                seat = true;
            }
        }
        const Vec2 pod = _pod_contact(c, s.pos, s.z, delta, rise, limit, body);
        int side = 0;
        // y carries the side and is 0 when no pod was met. An accepted pod replaces both body and
        // seat, even if its time is the later one, so body is passed on unchanged for _pod_contact
        // to judge.
        if (pod.y != 0.0) {
            t = pod.x;
            side = int(pod.y);
            seat = false;
        }
        if (t <= limit) {
            victim = &c;
            pod_side = side;
            seat_hit = seat;
            limit = t;
        }
    }

    // 5. Walls, roofs, ramps and trees up to there.
    const Vec2 end = s.pos + delta * limit;
    const double top = s.z + rise * limit;
    // Both functions put s at the contact themselves when they return true, and the victim is then
    // spared, since the surface lies before it. Ramps and trees are tested for grenades alone;
    // other pulses meet only standing buildings.
    if (grenade(s) ? _grenade_surface(s, end, top) : _cross_wall(sender, s, end, top)) return true;

    // 6. The victim.
    s.pos = end;
    s.z = top;
    if (victim) {
        // Lets _wave skip this actor, which takes the full direct hit here and would otherwise
        // suffer the same rocket twice.
        if (is_rocket(s)) s.direct = victim->slot;
        if (pod_side != 0)
            _strike_pod(sender, *victim, pod_side, s.power);
        else if (seat_hit)
            _injury(*victim, 2, true);
        else
            _hit_actor(sender, s, *victim, end - victim->pos, forward(victim->yaw));
        return true;
    }
    // 7. The ground.
    if (ground) {
        // A grenade touches down with its centre one radius up; the contact is recorded at ground
        // level all the same.
        s.z = 0.0;
        return true;
    }
    return false;
}

// Returns true at a contact, with s moved there, whether or not the shot may wear the wall. Only
// the wear depends on who fired.
bool Room::_cross_wall(Car& sender, Pulse& s, Vec2 next, double end_height) {
    for (int id : _grid.near(s.pos)) {
        if (id < 0 || size_t(id) >= houses.size()) continue;
        Site& h = houses[size_t(id)];
        if (!standing_building(h)) continue;
        const SectionHit hit = section::cast(h, s.pos, next, s.z, 0.0, end_height);
        if (hit.section < 0) continue;

        // 1. The pulse rests just before the contact.
        const double t = std::max(0.0, hit.t - BACKOFF);
        if (std::isfinite(end_height)) s.z = lerp(s.z, end_height, t);
        s.pos = lerp(s.pos, next, t);
        // 2.
        if (is_rocket(s)) {
            // Remembered for _blast_site, which then confines its damage to this building and
            // treats this section as the one struck.
            s.site = id;
            s.panel = hit.section;
        }
        // 3. Wear: only a player's shot, and never from building or demolition work.
        const bool counts = h.grace <= 0 && !sender.bot &&
                            (s.foot || (!sender.builder && sender.mission != 2 && sender.mission != 3));
        int* hits = counts ? counter(h, hit.section) : nullptr;
        if (hits) {
            // An automatic pulse counts 1 against a wall or roof where others count 3, but 2
            // against a blade where others count 1. So a blade goes after three automatic hits or
            // six others. With a wear of 9, a wall gives way after nine or three, and a roof takes
            // twice that.
            const bool automatic = s.mode == 1;
            const int wear = section::panel_wear(h.kind);
            if (hit.section >= section::BLADE) {
                *hits += automatic ? 2 : 1;
                if (*hits >= BLADE_WEAR) _lose_blade(h, hit.section);
            } else if (hit.section == section::TOP) {
                *hits += automatic ? 1 : 3;
                if (*hits >= 2 * wear) _lose_roof(h);
            } else if (wall_panel(hit.section)) {
                *hits += automatic ? 1 : 3;
                if (*hits >= wear) _break_panels(&sender, id, hit.section, 1);
            }
        }
        // 4.
        return true;
    }
    return false;
}

// Sweeps a ball of GRENADE_RADIUS from s to the end point and keeps the earliest contact among
// ramps, trees and buildings. Nothing is written to s until all candidates are compared, and
// nothing at all when none is met.
bool Room::_grenade_surface(Pulse& s, Vec2 end, double top) {
    const Vec2 step = end - s.pos;
    // The lowest point the ball reaches in this step; above a ramp's or a tree's height, that
    // obstacle can be left out.
    const double low = std::min(s.z, top) - GRENADE_RADIUS;
    double best = MISS;
    bool ramp = false;
    int site = -1, panel = -1;

    // 1. Ramps: boxes under their sloping surface.
    if (low <= stunts::HEIGHT) {
        const double half = (stunts::ENTRY - stunts::LIP) / 2;
        const double slope = (stunts::HEIGHT - 0.04) / 9.0;
        for (const Ramp& p : stunts) {
            const Vec2 rel = s.pos - p.pos;
            const double d = rel.dot(p.out);
            if (d < stunts::LIP - 2 || d > stunts::ENTRY + 2) continue;
            // The ramp is 0.04 high at ENTRY and climbs as d falls towards LIP.
            const double surface = 0.04 + slope * (stunts::ENTRY - d);
            // Height is measured from the sloping surface, which turns the ramp into an upright
            // box 4 deep with its top at y = 2. A ball whose underside is 1 above the surface
            // starts at y = 3.
            const Vec3 start{rel.dot(p.side), s.z - GRENADE_RADIUS - surface + 2, d - stunts::LIP - half};
            // Moving outwards, the surface sinks away under the ball, so slope * step is added to
            // its own climb. Starting from y = 3 with a relative fall of 2, it touches at t = 0.5.
            const Vec3 travel{step.dot(p.side), top - s.z + slope * step.dot(p.out), step.dot(p.out)};
            const double t = _box_entry(start, {stunts::HALF, 2.0, half}, travel, 1.0);
            if (t < best) {
                best = t;
                ramp = true;
            }
        }
    }

    // 2. Trees and buildings of the cell.
    for (int id : _grid.near(s.pos)) {
        if (id < 0 || size_t(id) >= houses.size()) continue;
        const Site& h = houses[size_t(id)];
        if (!h.built) continue;
        if (h.kind == "tree") {
            const double height = 3 * h.scale;
            // A nearly vertical step gives the cylinder test no usable direction.
            if (low > height || step.length_sq() < TINY) continue;
            double enter, leave;
            if (!cylinder(s.pos, step, h.pos, h.radius + GRENADE_RADIUS, enter, leave)) continue;
            // Coming down from above, it meets the crown no earlier than at the crown's height.
            if (s.z > height + GRENADE_RADIUS && top < s.z)
                enter = std::max(enter, (s.z - height - GRENADE_RADIUS) / (s.z - top));
            // Entry after leave means the ball passed over the crown before sinking to its height,
            // or that the tree lies behind.
            if (enter <= leave && enter <= 1 && enter < best) {
                best = enter;
                // Whenever a ramp, tree or building takes the lead, the fields of the former
                // leader are reset with it; otherwise a wall behind a tree would be recorded as
                // struck.
                site = panel = -1;
                ramp = false;
            }
            continue;
        }
        const SectionHit hit = section::cast(h, s.pos, end, s.z, GRENADE_RADIUS, top);
        if (hit.section >= 0 && hit.t < best) {
            best = hit.t;
            site = id;
            panel = hit.section;
            ramp = false;
        }
    }

    // 3.
    if (!std::isfinite(best)) return false;
    s.pos = s.pos + step * best;
    // The sweep follows the ball's centre. On a ramp the radius is taken off, so that the contact
    // is recorded at the ball's underside.
    s.z = lerp(s.z, top, best) - (ramp ? GRENADE_RADIUS : 0.0);
    if (site >= 0) {
        s.site = site;
        s.panel = panel;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Blasts

void Room::_blast_site(Car& sender, Pulse& s) {
    // 1. Bots and building or demolition work leave the walls alone.
    if (sender.bot) return;
    // A soldier's rocket breaks walls even if its sender is a builder or on such a mission; this
    // matches the rule for wear in _cross_wall.
    if (!s.foot && (sender.builder || sender.mission == 2 || sender.mission == 3)) return;
    const int direct = s.site.value_or(-1);
    const bool strong = paratrooper::heavy(s);
    // The fallback here is the blast's own 15.6, not the 8.4 that power_of gives for a direct hit.
    const double power = std::isfinite(s.power) && s.power > 0 ? s.power : 15.6;

    // 2.
    for (int id : _grid.near(s.pos)) {
        if (id < 0 || size_t(id) >= houses.size()) continue;
        Site& h = houses[size_t(id)];
        // After a direct hit on a building no other one is touched. With no site recorded, each
        // building of the cell is tried for a section within range.
        if (!standing_building(h) || h.grace > 0 || (direct >= 0 && id != direct)) continue;
        int struck = s.panel.value_or(-1);
        const int wear = section::panel_wear(h.kind);

        if (struck >= section::BLADE && struck < section::BLADE + 4) {
            // A struck blade is lost at once, without counting wear, and the blast does nothing
            // more to that site.
            _lose_blade(h, struck);
            continue;
        }
        if (struck == section::TOP) {
            if (strong) {
                _lose_roof(h);
            } else if (int* hits = counter(h, section::TOP)) {
                *hits += wear;
                // A roof holds twice the wall's wear and a weaker rocket adds one wear, so two
                // grenades bring it down. Other rockets have also added their 3 in _cross_wall if
                // that hit counted.
                if (*hits >= 2 * wear) _lose_roof(h);
            }
            continue;
        }
        // A slab, or anything that names no wall section, counts as nothing struck.
        if (!wall_panel(struck)) struck = -1;

        // The upper storey is chosen if the struck section belongs to it or, with nothing struck,
        // if the blast lies above the lower walls. From here on mask, y and the section numbers
        // all refer to that one storey.
        const bool up = section::upstairs(h) &&
                        (struck >= section::UPPER || (struck < 0 && s.z > section::WALL_HEIGHT));
        const int mask = up ? h.upper.value_or(0) : h.sections;
        const double y = s.z - (up ? section::WALL_HEIGHT : 0.0);
        // How far the blast reaches to a second section: farthest for a heavy rocket that hit this
        // very building, shortest for the weaker ones.
        const double within = strong ? (direct == id ? 3.15 : 2.35) : 1.65;
        const Vec2 q = section::local_point(h, s.pos);
        const Vec2 e = section::half(h);
        int nearest = -1;
        double distance = MISS;
        for (int i = 0; i < 8; ++i) {
            const int number = up ? section::UPPER + i : i;
            if ((mask >> i & 1) || number == struck) continue;
            // Sections come in pairs, two halves to a wall: w picks the wall in the order +y, +x,
            // -y, -x, and the odd number is the half on the positive side. Section 5 gives w = 2:
            // the wall at -e.y, from x = 0 to e.x.
            const int w = i / 2;
            const double sign = (i % 2 == 1) ? 1.0 : -1.0;
            const bool y_wall = w % 2 == 0;
            const double plane = (w < 2 ? 1.0 : -1.0) * (y_wall ? e.y : e.x);
            const double a = (y_wall ? q.y : q.x) - plane;
            const double b = sign * (y_wall ? q.x : q.y);
            const double along = y_wall ? e.x : e.y;
            // The distance to the half wall as a rectangle: a is measured across it, while the
            // other two terms are 0 as long as the blast lies within its length and height.
            const double dist = Vec3{a, b - std::clamp(b, 0.0, along), y - std::clamp(y, 0.0, section::WALL_HEIGHT)}.length();
            if (dist <= within && dist < distance) {
                distance = dist;
                nearest = number;
            }
        }
        // The struck section breaks whatever its wear. The nearest other one was chosen
        // beforehand, from the state before this break.
        if (struck >= 0) _break_panels(&sender, id, struck, 1);
        if (nearest >= 0 && h.built) {
            // At power 15.6 and distance 1 the force is about 13.3, which adds 6 wear, or 11 from
            // a heavy rocket. Within the longest reach of 3.15 the factor stays above 0.5.
            const double force = power * (1 - 0.145 * distance);
            if (int* hits = counter(h, nearest)) {
                *hits += int(std::round(force * (strong ? 0.82 : 0.45)));
                // The state is read afresh, as the break above may have taken this section too.
                if (*hits >= wear && !section_broken(h, nearest)) _break_panels(&sender, id, nearest, 1);
            }
        }
    }
}

void Room::_wave(Car& sender, Pulse& s) {
    // 1.
    const bool strong = paratrooper::heavy(s);
    const modules::Rack* rack = s.rack_kind ? modules::rack(*s.rack_kind) : nullptr;
    // A heavy rocket has a fixed radius, others that of their rack, and a pulse without a known
    // rack the general WAVE_RADIUS.
    const double radius = strong ? BLAST_RADIUS : rack ? rack->radius : WAVE_RADIUS;
    const int direct = s.direct.value_or(-1);

    for (Car* cp : _bodies.near(s.pos)) {
        Car& c = *cp;
        // 2.
        if (c.slot == direct || &c == &sender) continue;
        if (c.park || !c.started || c.air) continue;
        if (c.shield > 0 || c.out > 0 || c.rebuilding || c.core == 3) continue;
        if (sender.bot && !c.bot && (c.launch > 0 || c.build != -1 || c.push != -1)) continue;
        const Vec2 offset = c.pos - s.pos;
        // A coarse cut by centre distance before the dearer tests of box and cover.
        if (offset.length_sq() > REACH * REACH) continue;

        // 3. The distance from the blast to the actor's box.
        const Vec2 f = forward(c.yaw);
        const double base = c.z + section::person_y(c);
        // What is left of the distance once the box is taken off, and 0 inside it. A blast 4 ahead
        // of a car with half_length 2, level with it, gives a gap of 2.
        const double along = std::max(0.0, std::fabs(offset.dot(f)) - c.half_length);
        const double across = std::max(0.0, std::fabs(offset.cross(f)) - c.half_width);
        const double high = s.z - std::clamp(s.z, base, base + c.height);
        const double gap = Vec3{along, across, high}.length();
        if (gap >= radius) continue;

        // 4. Cover.
        bool covered = false;
        for (int id : _grid.near(s.pos)) {
            if (id < 0 || size_t(id) >= houses.size()) continue;
            // The line runs from the blast to the middle of the actor's height, and a single
            // section in its way is full cover.
            if (section::trace(houses[size_t(id)], s.pos, c.pos, s.z, 0.0, base + c.height / 2) >= 0) {
                covered = true;
                break;
            }
        }
        if (covered) continue;

        // 5.
        const double factor = 1 - math::smoothstep(0.0, radius, gap);
        const double length = offset.length();
        // A blast exactly at the actor's centre has no direction of its own, so the flight
        // direction is used and the division by zero avoided.
        const Vec2 away = length > 0 ? offset / length : s.dir;

        // 6. A person on the ground is thrown back and, close by, knocked down.
        if (c.walk) {
            if (c.z > 0) continue;
            const Vec2 next = c.foot + away * (0.84 * factor);
            // foot and pos move together, and only if the way is free; otherwise the person stays
            // in place but can still be knocked down.
            if (_foot_clear(c.foot, next, base + 0.5)) c.foot = c.pos = next;
            // The distance is tested first, so absorb is not called for a blast too weak to knock
            // anyone down.
            if (factor >= 0.42 && !paratrooper::absorb(c)) {
                c.look = c.yaw = math::atan2(away.x, away.y);
                _down(c);
            }
            continue;
        }
        // 7. A car is shoved and spun, and close by damaged.
        if (!(c.mass > 0)) continue;
        // Heavier cars move less, but only by the root: at four times the mass the shove is half
        // as great.
        const double shove = factor / std::sqrt(c.mass);
        c.vel += away * (shove * (strong ? 7.4 : 5.6));
        c.spin = std::clamp(c.spin - 0.66 * f.cross(away) * shove, -2.5, 2.5);
        c.sway = std::max(c.sway, 0.8 * factor);
        // Passing factor as wave tells _part_hit that this is a blast, so it scales the power down
        // and does not injure by mere contact.
        if (factor >= 0.16) _part_hit(c, s, s.pos - c.pos, f, factor);
    }
}

// ---------------------------------------------------------------------------------------------
// Swept boxes

double Room::_box_entry(Vec3 offset, Vec3 extent, Vec3 advance, double limit) {
    // Narrows the stretch of the step during which the point is inside all three pairs of faces.
    // near starts at 0, so a start inside the box counts as a hit at once.
    double near = 0.0, far = limit;
    const double o[3] = {offset.x, offset.y, offset.z};
    const double e[3] = {extent.x, extent.y, extent.z};
    const double v[3] = {advance.x, advance.y, advance.z};
    for (int i = 0; i < 3; ++i) {
        // Without motion along this axis there is nothing to divide by; the point is between the
        // faces for the whole step or not at all.
        if (std::fabs(v[i]) < TINY) {
            if (std::fabs(o[i]) > e[i]) return MISS;
            continue;
        }
        // The times at the two faces; min and max sort them for either direction. From -5 with
        // extent 1 and advance 10 they are 0.4 and 0.6.
        const double a = (-e[i] - o[i]) / v[i], b = (e[i] - o[i]) / v[i];
        near = std::max(near, std::min(a, b));
        far = std::min(far, std::max(a, b));
        if (near > far) return MISS;
    }
    return near > far ? MISS : near;
}

double Room::_entry(const Car& c, Vec2 start, double z, Vec2 delta, double rise, double limit, double grow) {
    const Vec2 f = forward(c.yaw);
    const double centre = c.z + section::person_y(c) + c.height / 2;
    // The box is widened by the pulse's radius, so a ball can be swept as a point.
    const Vec3 extent{c.half_width + grow, c.height / 2 + grow, c.half_length + grow};
    return _box_entry(car_frame(f, start - c.pos, z - centre), extent, car_frame(f, delta, rise), limit);
}

double Room::_pod_entry(const Car& c, int bit, Vec2 start, double z, Vec2 delta, double rise, double limit) {
    if (bit != LEFT && bit != RIGHT) return MISS;
    // Rocket pods may sit on either side, while the turret answers to the left bit alone and is
    // therefore not tested twice.
    if (c.pod_code != modules::ROCKET && (c.pod_code != modules::TURRET || bit != LEFT)) return MISS;
    const Vec2 f = forward(c.yaw);
    const Vec3 mount = pods::offset(c, bit);
    const Vec3 local = car_frame(f, start - c.pos, z - c.z) - mount;
    const Vec3 motion = car_frame(f, delta, rise);

    if (c.pod_code == modules::ROCKET) {
        const double rail = _box_entry(local - Vec3{0, -0.15, 0}, {0.32, 0.1, 0.41}, motion, limit);
        const double scale = pods::missile_scale(c, bit);
        // With no missile left to show, the bare rail can still be hit.
        if (scale <= 0) return rail;
        // As the missile shrinks, its centre sinks towards the rail: y is 0.07 at full scale and
        // -0.02 at half.
        const Vec3 centre{0.0, 0.07 * scale - 0.11 * (1 - scale), -0.066 * scale};
        // After a rail hit only an earlier missile hit matters, so the rail's time becomes the
        // limit.
        const double missile = _box_entry(local - centre, Vec3{0.27, 0.4, 0.75} * scale, motion,
                                          std::isfinite(rail) ? rail : limit);
        return std::min(rail, missile);
    }
    if (c.pod_code != modules::TURRET) return MISS;

    // The turret head, in world axes (ground x, height, ground y) around the mount.
    const Vec2 at = c.pos + right(f) * mount.x - f * mount.z;
    const Vec3 origin{at.x, c.z + mount.y, at.y};
    Vec3 facing{forward(c.beam_yaw).x, 0.0, forward(c.beam_yaw).y};
    // The head points at the beam's end if there is one. An end practically at the mount gives no
    // direction, and normalising it would divide by almost zero, so beam_yaw is kept.
    if (c.beam_end && (*c.beam_end - origin).length_sq() > 0.0001) facing = *c.beam_end - origin;
    facing = facing * (1.0 / facing.length());
    // When the head points almost straight up or down, the cross product with the usual vertical
    // would vanish; another axis takes its place.
    const Vec3 vertical = std::fabs(facing.y) >= 0.99 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    Vec3 across = cross(facing, vertical);
    across = across * (1.0 / across.length());
    const Vec3 up = cross(across, facing);
    // Turns a world vector into the head's own axes, sideways, up and ahead, so that the tilted
    // boxes below can use the same _box_entry.
    auto head = [&](Vec3 p) { return Vec3{p.dot(across), p.dot(up), p.dot(facing)}; };
    const Vec3 from = head(Vec3{start.x, z, start.y} - origin);
    const Vec3 way = head(Vec3{delta.x, rise, delta.y});
    const double motor = _box_entry(from - Vec3{0, 0.03, -0.07}, {0.44, 0.28, 0.36}, way, limit);
    const double optic = _box_entry(from - Vec3{0, 0, 0.61}, {0.24, 0.24, 0.32}, way,
                                    std::isfinite(motor) ? motor : limit);
    return std::min(motor, optic);
}

Vec2 Room::_pod_contact(const Car& c, Vec2 start, double z, Vec2 delta, double rise, double limit,
                        double body_hit) {
    const Vec2 none{MISS, 0.0};
    if ((c.pod_code != modules::ROCKET && c.pod_code != modules::TURRET) || c.walk) return none;
    // Pods sit on the roof: a step that stays at or below 1.55 over the car's base cannot touch
    // them.
    if (std::max(z, z + rise) <= c.z + 1.55) return none;
    const int sides = pods::available(c);
    double best = MISS;
    int found = 0;
    for (int bit : {LEFT, RIGHT}) {
        if (!(sides & bit)) continue;
        const double t = _pod_entry(c, bit, start, z, delta, rise, limit);
        if (!(t < best)) continue;
        // Behind the body only the excavator's high pod shows, to a shot from above.
        if (t > body_hit && !(c.kind == kinds::EXCAVATOR && z + rise * body_hit >= c.z + 2.35)) continue;
        best = t;
        found = bit;
    }
    return found ? Vec2{best, double(found)} : none;
}

// ---------------------------------------------------------------------------------------------
// Hits

void Room::_strike_pod(Car& sender, Car& target, int bit, double power) {
    if (bit != LEFT && bit != RIGHT) return;
    // The sender gets its confirmation only if pods::hit reports true.
    if (!pods::hit(target, bit, power)) return;
    // A running count modulo 32, so 31 is followed by 0; it is the change that marks a new hit,
    // not the value.
    sender.confirm = (sender.confirm + 1) % 32;
    sender.confirm_pod = target.pod_code == modules::TURRET ? 3 : bit;
}

// Spreads one hit over seat, corner parts and frame, and returns true if something gave way. gap
// points from the car to the contact; wave is 0 for a direct hit, otherwise the blast's share.
bool Room::_part_hit(Car& c, Pulse& s, Vec2 gap, Vec2 f, double wave) {
    // 1.
    if (c.core == 3) return false;
    if (c.air) return c.mass > 0 && _damage(c, 9.1 / std::sqrt(c.mass), f.cross(gap), false);

    // 2.-3.
    const bool front = f.dot(gap) > 0;
    // Quarters 0 and 1 are the front, 2 and 3 the rear, the odd one where the cross product is
    // positive. Adding 4 gives the armour part of the same corner, so a non-automatic hit at
    // quarter 1 lands on part 5.
    const int quarter = (front ? 0 : 2) + (f.cross(gap) > 0 ? 1 : 0);
    int part = s.mode == 1 ? quarter : quarter + 4;
    if (s.by_height) part = s.z < c.z + 0.34 * c.height ? quarter : quarter + 4;

    // 4.
    const Car* shooter = car_at(s.owner);
    // A bot's lighter fire at a player's car is softened: 82% of the power here, and less again
    // when it reaches the frame.
    const bool background = !c.bot && shooter && shooter->bot && !paratrooper::heavy(s);
    double power = power_of(s);
    if (wave > 0) {
        const modules::Rack* rack = s.rack_kind ? modules::rack(*s.rack_kind) : nullptr;
        // A blast share of 0.5 turns a power of 8.4 into about 2.4 when no rack is known.
        power *= wave * (paratrooper::heavy(s) ? 0.66 : rack ? rack->wave : 0.57);
    }
    if (background) power *= 0.82;

    // 5.
    const int seat = _seat_at(c, quarter);
    const bool exposed = c.cabin == "open" || (c.cabin == "bed" && (seat == 2 || seat == 3));
    const double end = front ? c.nose : c.tail;
    const double limit = c.frame * end * c.armor_strength;
    const int corner = quarter + 4;
    // This hit counts in advance, before its wear is added in step 8, so the shot that breaks the
    // corner already reaches the person behind it.
    const bool breached =
        (c.mask >> corner & 1) || (part == corner && c.wear[size_t(corner)] + power >= limit);
    const bool high = s.by_height && s.z >= c.z + 0.69 * c.height;
    // In an exposed seat a person is thrown without a breach: with a limit of 20, a power of 9 is
    // enough, or a hit in the upper part of the car.
    const bool thrown = breached || (exposed && (power >= 0.45 * limit || high));

    // 6.
    if (thrown || (wave == 0 && (!s.by_height || part == corner))) _injury(c, seat, thrown);

    // 7. A broken part passes the hit on to its neighbour, and from there into the frame.
    if (c.mask >> part & 1) {
        // Flipping the 4 swaps the lower and upper part of the same corner, such as 1 and 5. If
        // that one is broken too, the hit goes to the frame through _stress; otherwise it takes
        // 55%.
        part ^= 4;
        if (c.mask >> part & 1) {
            const bool crash = wave == 0 && is_rocket(s) && !background;
            return _stress(c, power * (background ? 0.55 : 1.0), part, crash);
        }
        power *= 0.55;
    }

    // 8.
    const double strength = part < 4 ? c.axle * end : limit;
    c.wear[size_t(part)] += power;
    c.wear_time = workshop::WEAR_LIFE;
    c.sway = std::max(c.sway, 0.28);
    // Below its strength the part only keeps the wear, and false tells the caller that there is
    // nothing to credit.
    if (c.wear[size_t(part)] < strength) {
        workshop::contact(c, part);
        return false;
    }
    c.mask |= 1 << part;
    workshop::broken(c, part);
    c.impact_cd = HIT_PAUSE;
    return true;
}

void Room::_hit_actor(Car& sender, Pulse& s, Car& c, Vec2 gap, Vec2 f) {
    // 1. A person: the vest stops anything but a rocket.
    if (c.walk) {
        // absorb is asked only for pulses other than rockets, so a rocket knocks the person down
        // without calling it.
        if (!is_rocket(s) && paratrooper::absorb(c)) return;
        _down(c);
        return;
    }
    // 2.
    const double turn = f.cross(gap);
    // A hit exactly on the centre line has no side; the parity of the owner's slot decides, which
    // gives the same result each time.
    const double side = turn > 0 ? 1.0 : turn < 0 ? -1.0 : (s.owner % 2 == 0 ? -1.0 : 1.0);
    // Kept from before the hit so that _damage_reward can tell what this hit changed.
    const int before = c.mask, old_core = c.core;
    bool event = _part_hit(c, s, gap, f);

    // 3. A rocket tears at the other corner of the struck end too.
    const bool ground = !c.air && !c.walk;
    const bool front = f.dot(gap) > 0;
    const double end = front ? c.nose : c.tail;
    if (is_rocket(s) && ground && old_core != 3 && c.core != 3) {
        const double power = power_of(s);
        // The corner across from the one struck, at the same end: at the front a hit with positive
        // turn strikes part 5, and this is 4.
        const int other = (front ? 4 : 6) + (turn > 0 ? 0 : 1);
        if (!(c.mask >> other & 1)) {
            // This adds to the wear that _part_hit has given the struck corner. A bot's rocket
            // spreads less than half as much as a player's.
            c.wear[size_t(other)] += power * (paratrooper::heavy(s) ? 0.52 : sender.bot ? 0.24 : 0.56);
            c.wear_time = workshop::WEAR_LIFE;
            if (c.wear[size_t(other)] >= c.frame * end * c.armor_strength) {
                c.mask |= 1 << other;
                workshop::broken(c, other);
                c.impact_cd = HIT_PAUSE;
                event = true;
            }
        }
        const int struck = (front ? 4 : 6) + (turn > 0 ? 1 : 0);
        // Once its struck corner is open, a heavy rocket also drives part of its power into the
        // frame, but only if this hit broke something.
        if (paratrooper::heavy(s) && c.mask != before && c.core != 3 && (c.mask >> struck & 1)) {
            _stress(c, paratrooper::transfer(c, power), struck, true, true);
            event = true;
        }
    }

    // 4. A hit that broke something knocks the car away and is credited.
    if (!event) return;
    _damage_reward(sender, c, before, old_core);
    if (c.mass > 0) {
        // The lighter the car, the harder the sideways knock: 3.1 at mass 1, 1.55 at mass 2.
        c.vel = c.vel * 0.94 - right(f) * (side * 3.1 / c.mass);
        if (is_rocket(s) && ground && c.core != 3) {
            c.vel += s.dir * (3.25 / c.mass);
            c.spin = std::clamp(c.spin - side * 0.42 / c.mass, -1.3, 1.3);
        }
    }
    if (c.air) {
        c.v -= 0.19 * c.v;
        // Airborne targets are credited here and return early, so the confirmation fields below
        // stay as they were.
        _air_credit(sender, c.slot);
        return;
    }
    sender.confirm = (sender.confirm + 1) % 32;
    sender.confirm_part = c.hit_part;
    // Cleared so that an earlier pod hit is not reported together with this part.
    sender.confirm_pod = 0;
}

}  // namespace sim
