// Buildings and trees: cars against walls and roofs, rams, drops and digging that break wall
// sections, upper storeys, roofs and blades; the building work of dump trucks and excavators;
// felled trees growing back; and the rebuild block after a player's demolition.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "sim/kinds.h"
#include "sim/loft.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/pinch.h"
#include "sim/riders.h"
#include "sim/room.h"
#include "sim/section.h"

namespace sim {

namespace {

// Wall sections in order around the building, and the ring places a break visits from the
// struck one.
constexpr std::array<int, 8> RING{0, 1, 3, 2, 5, 4, 6, 7};
// Neighbours go alternately to either side. From section 3, at index 2 of RING, the order is 3, 2,
// 1, 5, 0, 4, 7, 6.
constexpr std::array<int, 8> RING_STEPS{0, 1, -1, 2, -2, 3, -3, 4};
constexpr double MARGIN = riders::MARGIN;
// Building work goes to a car this far from a site's edge at most.
constexpr double WORK_REACH = 6.0;
// Wall line half thickness and the reach beyond a corner of the wall halves.
constexpr double SKIN = 0.11;
// Seconds after a finished repair during which the building cannot be broken.
constexpr double GRACE = 6.0;

int lost(int mask) { return section::supports_lost(mask); }

// By length, then the four letters: a compare the compiler makes in place, not a library call.
bool is_tree(const Site& h) { return h.kind.size() == 4 && std::memcmp(h.kind.data(), "tree", 4) == 0; }

// Persons on foot a breaking building can knock down.
bool standing_person(const Car& p) { return p.walk && !p.park; }

// Local axes of a building in world axes.
Vec2 axis_x(const Site& h) {
    double s, c;
    section::turn(h, s, c);
    return {c, -s};
}
Vec2 axis_y(const Site& h) {
    double s, c;
    section::turn(h, s, c);
    return {s, c};
}
Vec2 to_world_dir(const Site& h, Vec2 v) {
    double s, c;
    section::turn(h, s, c);
    return Vec2{c, -s} * v.x + Vec2{s, c} * v.y;
}
// The inverse of to_world_dir: both axes are unit vectors at right angles, so two dot products
// undo the turn.
Vec2 to_local_dir(const Site& h, Vec2 v) {
    double s, c;
    section::turn(h, s, c);
    return {v.dot({c, -s}), v.dot({s, c})};
}

// The cosine between the car's forward vector and the direction to the site's centre.
double facing(const Car& c, const Site& h) {
    const Vec2 to = h.pos - c.pos;
    const double n = to.length();
    // A car exactly on the centre has no direction to it and gets 0, which counts as not facing
    // and rules out digging.
    return n > 0.0 ? Room::forward(c.yaw).dot(to) / n : 0.0;
}

// Does the car's box (centre `local`, forward `dir`, half length and width) overlap the local
// axis-aligned box at `centre` with half extents `half`, along `along` (the wall's axis) and
// on both of the car's own axes?
bool overlaps(const Car& c, Vec2 local, Vec2 dir, Vec2 centre, Vec2 half, Vec2 along) {
    // A separating-axis test. The wall's normal is not among the axes because struck_wall has
    // already checked the distance across the wall before calling.
    const Vec2 tangent{-dir.y, dir.x};
    const Vec2 gap = centre - local;
    const Vec2 axes[3] = {along, dir, tangent};
    for (const Vec2 axis : axes) {
        const double car = std::fabs(axis.dot(dir)) * c.half_length + std::fabs(axis.dot(tangent)) * c.half_width;
        const double box = std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y;
        // Boxes that merely touch do not overlap, and the negated form makes a value that is not a
        // number fail too.
        if (!(car + box - std::fabs(gap.dot(axis)) > 0.0)) return false;
    }
    return true;
}

// The wall section the car met first, through a half that still stands (-1 when none), how
// far the car is into that wall and the wall's normal from the car into it.
struct WallHit {
    int section = -1;
    double pen = 0.0;
    Vec2 normal;
};

// Walls 0 to 3 are +y, +x, -y and -x in the building's own axes. For each wall in range it looks
// for a standing half under the car, then keeps the best wall. Broken halves are passed over, so a
// car in a gap gets -1.
WallHit struck_wall(const Car& c, const Site& h, Vec2 local, Vec2 dir, Vec2 extent) {
    const Vec2 size = h.half;
    const Vec2 vloc = to_local_dir(h, c.vel);
    int section = -1;
    double best_time = 0.0, best_pen = 0.0;
    Vec2 best_normal;
    for (int w = 0; w < 4; ++w) {
        const bool y_wall = w % 2 == 0;
        const double sign = w < 2 ? 1.0 : -1.0;
        const double plane = sign * (y_wall ? size.y : size.x);
        const double across = y_wall ? local.y : local.x;   // along the wall's normal
        const double along = y_wall ? local.x : local.y;    // along the wall
        const double reach = y_wall ? extent.y : extent.x;
        const double length = y_wall ? size.x : size.y;
        const double lateral = y_wall ? extent.x : extent.y;
        const double pen = std::max(0.0, reach + SKIN - std::fabs(across - plane));
        if (std::fabs(across - plane) > reach + SKIN) continue;
        if (std::fabs(along) > length + lateral + SKIN) continue;
        const double toward = plane >= across ? 1.0 : -1.0;  // from the car to the wall line
        const double closing = (y_wall ? vloc.y : vloc.x) * toward;
        // Penetration over closing speed is the time needed to get this deep; the smallest wins
        // and equal times go to the shallower wall. A wall not being approached gets infinity, so
        // it is chosen only if no approached wall qualifies.
        const double time = closing > 0.001 ? pen / closing : INFINITY;

        const Vec2 wall_axis = y_wall ? Vec2{1, 0} : Vec2{0, 1};
        int struck = -1;
        // The half on the car's side of the wall's middle is tried first and therefore wins when
        // the car touches both.
        const double first = along >= 0.0 ? 1.0 : -1.0;
        for (const double half_side : {first, -first}) {
            // The odd bit is the half on the positive side: wall 1, the +x wall, has bit 2 for its
            // negative half and bit 3 for its positive one.
            const int bit = 2 * w + (half_side > 0.0 ? 1 : 0);
            if ((h.sections >> bit) & 1) continue;
            // Each half runs from the wall's middle to SKIN beyond the corner, so two neighbouring
            // walls leave no slit there.
            const double mid = half_side * (length + SKIN) / 2;
            const Vec2 centre = y_wall ? Vec2{mid, plane} : Vec2{plane, mid};
            const Vec2 half = y_wall ? Vec2{(length + SKIN) / 2, SKIN} : Vec2{SKIN, (length + SKIN) / 2};
            if (overlaps(c, local, dir, centre, half, wall_axis)) {
                struck = bit;
                break;
            }
        }
        if (struck < 0) continue;
        if (section >= 0 && !(time < best_time || (time == best_time && pen < best_pen))) continue;
        section = struck;
        best_time = time;
        best_pen = pen;
        best_normal = to_world_dir(h, y_wall ? Vec2{0, toward} : Vec2{toward, 0});
    }
    return {section, best_pen, best_normal};
}

// The rebuild-block key of c's player for site `id`, into `key`'s own storage.
void write_site_key(const Car& c, int id, SiteKey& key) {
    key.second = id;
    // With an ordinary reward_id the block follows the player through a new join. For ids starting
    // with "pilot-" the serial is used instead, and that changes with every join.
    if (!c.reward_id.starts_with("pilot-")) {
        key.first.assign(c.reward_id);
        return;
    }
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, c.serial).ptr;
    key.first.assign("#");
    key.first.append(digits, size_t(end - digits));
}

}  // namespace

// -- The building pass ----------------------------------------------------------------------

void Room::_sites(double dt) {
    // Contacts run for all cars before any site work, because they are where a car claims a site
    // as its worker; _site_work then uses up the claim in the same tick. The reserve keeps the
    // push_back in _obstacle from allocating, since a felled tree is listed once until it regrows.
    if (_replant.capacity() < houses.size()) _replant.reserve(houses.size());
    const int site_count = int(houses.size());
    const int buildings = std::min(Map::buildings, site_count);

    for (Car& c : cars) {
        if (c.park || c.air || c.walk) continue;
        c.build = -1;
        // A rebuilding car touches no building unless its core is 3 or more; _occupant makes the
        // same exception.
        if (c.rebuilding && c.core < 3) continue;
        _site_contacts(c, dt, site_count);
    }
    for (int id = 0; id < buildings; ++id) _site_work(id, dt);
    _regrow(site_count);
}

void Room::_site_contacts(Car& c, double dt, int site_count) {
    // demolished keeps a car from starting to repair the building it is still breaking. It is
    // forgotten when the building has collapsed or is whole again, when the car leaves WORK_REACH,
    // or, without pursuit, when its mission is not 3.
    if (c.demolished >= 0) {
        const Site* d = c.demolished < site_count ? &houses[size_t(c.demolished)] : nullptr;
        if (!d || !d->built || section::intact(*d) || (!pursuit && c.mission != 3) ||
            (c.pos - d->pos).length_sq() > (d->radius + WORK_REACH) * (d->radius + WORK_REACH))
            c.demolished = -1;
    }

    // The world's rim: back onto the circle, rebounding at 0.3 of the outward speed.
    const double r = c.pos.length();
    if (r > Map::LIMIT) {
        const Vec2 out = c.pos / r;
        c.pos = out * Map::LIMIT;
        const double away = c.vel.dot(out);
        if (away > 0.0) c.vel -= out * (1.3 * away);
    }

    bool dug = false;
    int candidate = -1;
    double candidate_distance = 0.0;
    for (int id : _grid.near(c.pos)) {
        if (id < 0 || id >= site_count) continue;
        Site& h = houses[size_t(id)];
        const double centre = (c.pos - h.pos).length();
        const double distance = centre - h.radius;
        if (is_tree(h)) {
            if (h.built && distance < 3.0) _obstacle(c, h.pos, h.radius, id);
            continue;
        }
        if (h.built && centre < h.reach + 3.8 && _shell(c, h, id, dt)) dug = true;
        // Repair needs a builder standing almost still, at most about 0.95 m/s, on the ground and
        // off the gas. Of the sites in reach the nearest damaged one is taken; a bot accepts only
        // the site of its own task.
        if (c.builder && !c.rebuilding && !c.gas && c.z <= 0.1 && c.vel.length_sq() <= 0.9 &&
            distance <= WORK_REACH && (candidate < 0 || distance < candidate_distance) &&
            id != c.demolished && (!c.bot || (c.role == "build" && c.task == id)) &&
            !section::intact(h) && rebuild_wait(c, id) == 0.0 &&
            (!earning_bots || (h.quiet <= 0.0 && !(c.bot && c.brake)))) {
            candidate = id;
            candidate_distance = distance;
        }
    }
    // Digging must go on every tick: one tick without it loses the stroke time gathered so far.
    if (!dug) {
        c.push = -1;
        c.push_time = 0.0;
    }
    if (candidate >= 0) {
        c.build = candidate;
        Site& h = houses[size_t(candidate)];
        // The first car to claim a site does the work. A later one adds no speed, and with
        // earning_bots it also loses its build mark.
        if (h.worker < 0)
            h.worker = c.slot;
        else if (earning_bots)
            c.build = -1;
    }
}

void Room::_site_work(int id, double dt) {
    Site& h = houses[size_t(id)];
    // The three timers run down before the test for a whole building, so grace and dust also
    // expire on buildings that need no work.
    h.grace = std::max(0.0, h.grace - dt);
    if (h.dig_pause > 0.0) h.dig_pause = std::max(0.0, h.dig_pause - dt);
    // Dust settles in every room: the dump-truck bots of every room pass over a site while
    // its `quiet` runs, so it must run out everywhere, not only where it holds up repair.
    h.quiet = std::max(0.0, h.quiet - dt);
    if (section::intact(h)) return;

    double duration = BUILD_TIME;
    if (earning_bots) {
        h.hold = std::max(0.0, h.hold - dt);
        h.blocked = -1;
        // With earning_bots, a car inside the walls or settling dust cancels the claim. A bot that
        // is blocked by its own position is told to reverse for 0.92 s.
        if (h.worker >= 0 && h.quiet <= 0.0) h.blocked = _occupant(h);
        if (h.worker >= 0 && (h.blocked >= 0 || h.quiet > 0.0)) {
            if (Car* w = car_at(h.worker)) {
                w->build = -1;
                if (w->bot && w->slot == h.blocked) w->reverse_for = 0.92;
            }
            h.worker = -1;
        }
        duration = repair_duration(h);
    }

    if (h.worker < 0) {
        // Abandoned work decays: at 0.55 per second it is gone in under 2 s, while with
        // earning_bots it first waits out hold and then falls at 0.09, taking about 11 s.
        if (!earning_bots)
            h.progress = std::max(0.0, h.progress - 0.55 * dt);
        else if (h.hold <= 0.0)
            h.progress = std::max(0.0, h.progress - 0.09 * dt);
        return;
    }

    Car* worker = car_at(h.worker);
    // The claim lasts one tick, so a car that drives off stops the work without any further
    // signal.
    h.worker = -1;
    h.hold = 4.0;
    h.progress = std::min(1.0, h.progress + dt / duration);
    // The threshold sits just under 1 because many small additions of dt may not sum to it
    // exactly.
    if (h.progress < 0.99999 || !worker) return;

    // The price is read from the damage, so it must be taken before the lines below clear it.
    if (earning_bots) h.repair_pay = repair_price(h);
    // Only a collapsed building was counted in _ruins by _break_panels; a damaged one that still
    // stood was not.
    if (!h.built) _ruins = std::max(0, _ruins - 1);
    h.built = true;
    h.roof_lost = false;
    h.sections = 0;
    if (h.upper) h.upper = 0;
    if (h.blades) h.blades = 0;
    std::fill(h.hits.begin(), h.hits.end(), 0);
    h.progress = 1.0;
    h.grace = GRACE;
    h.dig_pause = worker->bot ? 30.0 : 60.0;
    worker->build = -1;
    if (!worker->bot || earning_bots) _contract(*worker, id, 2);

    // With earning_bots this is not needed, since _occupant has already held up the repair while a
    // car was inside.
    if (!earning_bots) _push_out(h);
}

void Room::_push_out(const Site& h) {
    // A rebuilt building pushes out every car standing in it, onto its nearer edge.
    for (Car& o : cars) {
        if (o.air || o.walk || o.park) continue;
        if ((o.pos - h.pos).length_sq() > 196.0) continue;
        const Vec2 q = section::local_point(h, o.pos);
        // Half the car's length is used on both axes, so its heading does not matter: a half
        // extent of 5 and a half length of 2 give 7.45.
        const Vec2 grown = h.half + Vec2{o.half_length + 0.45, o.half_length + 0.45};
        const double dx = grown.x - std::fabs(q.x), dy = grown.y - std::fabs(q.y);
        if (!(dx > 0.0 && dy > 0.0)) continue;
        Vec2 moved = q;
        if (dx <= dy)
            moved.x = q.x >= 0.0 ? grown.x : -grown.x;
        else
            moved.y = q.y >= 0.0 ? grown.y : -grown.y;
        o.pos = section::world_point(h, moved);
    }
}

void Room::_regrow(int site_count) {
    // The list is walked backwards so that erasing an entry shifts only entries already visited.
    for (size_t k = _replant.size(); k-- > 0;) {
        const int id = _replant[k];
        if (id < 0 || id >= site_count) {
            _replant.erase(_replant.begin() + std::ptrdiff_t(k));
            continue;
        }
        Site& h = houses[size_t(id)];
        if (_clock < h.until) continue;
        bool crowded = false;
        for (const Car* o : _bodies.near(h.pos))
            if ((o->pos - h.pos).length_sq() < 49.0) crowded = true;
        // With a body closer than 7 the tree waits another 2 s, so it does not appear in or
        // against a car.
        if (crowded) {
            h.until = _clock + 2.0;
            continue;
        }
        h.built = true;
        h.sections = 0;
        h.progress = 1.0;
        h.until = 0.0;
        _replant.erase(_replant.begin() + std::ptrdiff_t(k));
    }
}

// -- Cars against buildings -----------------------------------------------------------------

bool Room::_shell(Car& c, Site& h, int id, double dt) {
    const Vec2 f = forward(c.yaw);
    const Vec2 local = section::local_point(h, c.pos);
    const Vec2 dir = to_local_dir(h, f);
    // How far the car's turned box reaches along each of the building's axes; the range tests
    // below all build on it.
    const Vec2 extent{_extent(c, f, axis_x(h)), _extent(c, f, axis_y(h))};
    const Vec2 size = h.half;
    const double height = section::WALL_HEIGHT;

    // 1. Above the walls: the upper storey or the roof.
    if (c.z >= height) {
        _above_walls(c, h, f, local, dir, extent, dt);
        return false;
    }

    // 2. Out of reach of the walls.
    if (std::fabs(local.x) > size.x + extent.x + MARGIN || std::fabs(local.y) > size.y + extent.y + MARGIN)
        return false;
    // Riders are tested while the body may still be up to MARGIN short of the wall, because they
    // can meet it before the car does.
    _spill(c, riders::wall(c, h, f, dt));

    // 3. Digging: a player's dump truck pressing in a career room, or an excavator at work.
    const double aim = facing(c, h);
    // The cosine 0.67 allows the truck to point up to about 48 degrees away from the site's
    // centre.
    const bool pressing = earning_bots && c.kind == kinds::DUMP_TRUCK && !c.bot && c.z < 0.1 && aim > 0.67;
    const bool digging = (pressing || (c.kind == kinds::EXCAVATOR && (!c.bot || c.task == id))) && c.gas && !c.brake &&
                         h.grace <= 0.0 && c.vel.length_sq() <= 9.0;
    // A dig in progress goes on without another wall test while the car is within 0.9 of its
    // anchor, since the section in front may already be gone.
    if (digging && c.push == id && (c.pos - c.push_anchor).length_sq() <= 0.81) return _dig(c, h, id, dt);

    // 4. The struck section.
    const WallHit hit = struck_wall(c, h, local, dir, extent);
    const int section = hit.section;

    // 5. No wall met: the roof, or digging on through a gap the excavator broke.
    if (section < 0) {
        // No standing wall is touched, yet the car's top reaches the wall height, so it meets the
        // roof from inside or through a gap.
        if (c.z > 0.12 && c.z + c.height >= height && !h.roof_lost) {
            _roof_contact(c, h, local, dir, extent, dt);
            return false;
        }
        // A ram by an excavator leaves a 1.8 s window, set in _ram, in which it may dig on
        // although the wall in front has just broken away.
        if (digging && c.edge_id == id && _clock < c.edge_until && c.vel.dot(f) > 0.05 && aim > 0.5)
            return _dig(c, h, id, dt);
        return false;
    }

    const Vec2 n = hit.normal;
    const double side = f.cross(n);
    const bool front = f.dot(n) > 0.0;

    // 6. A drop onto the wall top.
    const double sink = -c.w;
    // Adding back one tick of fall puts the car above the wall top, so it came from above rather
    // than through the side. The blow needs 0.22 of the building's strength.
    if (sink > 6.0 && c.z + sink * dt > height && h.grace <= 0.0 && 0.5 * c.mass * sink * sink >= 0.22 * h.strength) {
        _break_panels(&c, id, section, 1);
        _damage(c, 0.72 * sink, side, front, true);
        c.w *= 0.76;
        return false;
    }

    // 7. A ram.
    const double into = std::max(0.0, c.vel.dot(n));
    // True means the building fell and the car ploughs on. After a blow that broke less, the car
    // is still moved out and stopped below.
    if (_ram(c, h, id, section, n, into, side, front)) return false;

    // 8. Out of the wall; an excavator or a pressing truck square to it digs.
    c.pos -= n * (hit.pen + 0.003);
    if (digging && aim > 0.5 && f.dot(n) > (pressing ? 0.76 : 0.05)) return _dig(c, h, id, dt);

    // 9. Stopped by the wall.
    c.vel -= n * (into < 2.0 ? into : 1.24 * into);
    // _damage may change both values, so they are saved first and pinch::stop receives the state
    // from before this blow.
    const int mask = c.mask, core = c.core;
    _damage(c, 0.84 * into, side, front, true);
    // _ram may have broken the struck section while the building stands. Then that wall no longer
    // holds the car, and carried is dropped instead of pinching against it.
    if (c.carried && ((h.sections >> section) & 1))
        c.carried.reset();
    else
        pinch::stop(*this, c, n, into, into, mask, core);
    return false;
}

// A car at or above the wall tops: against the upper storey's walls, or on the roof.
void Room::_above_walls(Car& c, Site& h, Vec2 f, Vec2 local, Vec2 dir, Vec2 extent, double dt) {
    const Vec2 size = h.half;
    const double height = section::WALL_HEIGHT;
    if (!section::upstairs(h)) {
        // Without an upper storey the roof is all that lies above the walls, and once it is lost
        // the car meets nothing here.
        if (!h.roof_lost) _roof_contact(c, h, local, dir, extent, dt);
        return;
    }
    if (c.z >= 2 * height) {
        // The roof test works with one-storey heights, so the car is lowered by a storey for the
        // call and raised again after it. Any change the contact makes to z survives.
        c.z -= height;
        _roof_contact(c, h, local, dir, extent, dt);
        c.z += height;
        return;
    }
    if (!(std::fabs(local.x) < size.x + extent.x && std::fabs(local.y) < size.y + extent.y)) return;
    const int part = section::side(h, c.pos);
    // Outward normals in the wall order of struck_wall; each wall has two sections, hence part /
    // 2.
    static constexpr std::array<Vec2, 4> FACES{{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
    const Vec2 face = to_world_dir(h, FACES[size_t(part / 2)]);
    const double inward = -c.vel.dot(face);
    // True when this tick's fall would take the car down to the floor of the upper storey.
    const bool falling = c.w < 0.0 && c.z + c.w * dt <= height;
    const bool broken = (h.upper.value_or(0) >> part) & 1;
    // A broken section lets a car through sideways, but a falling car still meets the floor there.
    if (!falling && (broken || !(inward > 0.0))) return;
    const double speed = falling ? -c.w : inward;
    if (0.5 * c.mass * speed * speed >= 0.22 * h.strength && h.grace <= 0.0) {
        _break_upper(h, section::UPPER + part);
        if (falling)
            c.w *= 0.67;
        else
            c.vel += face * (0.51 * inward);
        _damage(c, 0.62 * speed, f.cross(face), true, true);
    } else {
        if (falling) c.w = -0.22 * c.w;
        // An inward speed of 10 ends as 1.8 outward. When the section breaks instead, the car
        // keeps 0.49 of its inward speed.
        if (inward > 0.0) c.vel += face * (1.18 * inward);
    }
}

// A car ramming wall section `section` along the normal `n` at `into` m/s: sections break by
// the blow's share of the building's strength. True when the building fell and the car
// ploughed on through it.
bool Room::_ram(Car& c, Site& h, int id, int section, Vec2 n, double into, double side, bool front) {
    double ratio = 0.5 * c.mass * into * into / h.strength;
    // The 0.35 s window makes one ram lasting several ticks count once. Blows under 0.2 of the
    // strength do not reach the breaking sum at all.
    if (h.grace <= 0.0 && ratio >= 0.2 && !(c.ram_site == id && _clock < c.ram_until)) {
        const int before = lost(h.sections);
        ratio *= h.kind == "barn" ? 1.0 : _transfer(c, front);
        // Earlier losses weaken the building: with four sections gone the same blow counts about
        // 1.5 times.
        ratio /= 1.0 - 0.085 * before;
        const bool reinforced = c.builder && front;
        const int amount = section::impact_loss(h.kind, ratio, reinforced);
        if (amount > 0) {
            c.ram_site = id;
            c.ram_until = _clock + 0.35;
            _break_panels(&c, id, section, amount);
            if (earning_bots && !c.bot && c.kind == kinds::DUMP_TRUCK) c.demolished = id;
            if (c.kind == kinds::EXCAVATOR) {
                c.edge_id = id;
                c.edge_until = _clock + 1.8;
            }
            if (!h.built) {
                // work is the share of the blow needed to bring down what still stood. At 1 the
                // car keeps 0.4 of its speed into the wall, at 0.5 about 0.76, so a blow with
                // strength to spare slows it less.
                const double work = std::min(1.0, section::impact_limit(h.kind, section::COLLAPSE - before, reinforced) / ratio);
                c.vel -= n * (into * (1.0 - std::sqrt(std::max(0.0, 1.0 - 0.84 * work))));
                _damage(c, 0.84 * into * std::sqrt(work), side, front, true);
                return true;
            }
        }
    }
    return false;
}

double Room::_transfer(const Car& c, bool front) {
    const double brace = front ? c.nose : c.tail;
    // Takes the two corner bits of the end that struck. Each lost corner removes a fifth, so with
    // both gone 0.6 of the blow is passed on; the strength term itself is capped at 1.
    const int missing = lost((c.mask >> (mask::FIRST_CORNER + (front ? 0 : 2))) & 3);
    return std::min(1.0, std::sqrt(std::max(0.0, c.mass * c.frame * brace / 29.0))) * (1.0 - 0.2 * missing);
}

void Room::_roof_contact(Car& c, Site& h, Vec2 local, Vec2 dir, Vec2 extent, double dt) {
    const loft::Contact k = loft::contact(h, c, local, dir, extent, dt);
    if (k == loft::Contact{}) return;
    const Vec2 n = to_world_dir(h, {k.nx, k.ny});  // from the roof towards the car
    const Vec2 f = forward(c.yaw);
    // The blow is the speed along the contact: downward when the car lands on top, upward when it
    // hits from beneath, and against the roof's normal when it meets the side.
    const double into = std::max(0.0, k.up > 0 ? -c.w : k.up < 0 ? c.w : -c.vel.dot(n));
    // Breaking from above or below takes 0.34 of the strength and from the side 0.48, less 0.085
    // of that for each wall section already lost.
    const double required =
        h.strength * (k.up != 0 ? 0.34 : 0.48) * (1.0 - 0.085 * lost(h.sections));
    const double work = 0.5 * c.mass * into * into;
    const double side = f.cross(-n);

    if (h.grace <= 0.0 && work > 0.0 && work >= required) {
        _lose_roof(h);
        if (k.up == 0) {
            // A blow that barely suffices costs the car 0.86 of its speed into the roof, or 0.775
            // at twice the energy on anything but a mill.
            const double loss = std::min(0.86, (h.kind == "mill" ? 0.745 : 0.66) + 0.23 * required / work);
            c.vel += n * (into * loss);
            c.w = std::min(c.w, -1.25);
        } else {
            c.w *= k.up > 0 ? 0.48 : 0.25;
        }
        // The damage follows the speed that would just have broken the roof, so surplus speed adds
        // none.
        _damage(c, 0.82 * std::sqrt(2.0 * required / c.mass), side, f.dot(-n) >= 0.0, true);
        c.sway = 1.0;
        return;
    }

    const double push = k.depth + 0.004;
    if (k.up == 0) {
        c.pos += n * push;
        c.vel += n * (1.22 * into);
    } else {
        // The car is moved clear by its depth and a little more, but never below the ground when
        // pressed down from beneath the roof.
        c.z = k.up > 0 ? c.z + push : std::max(0.0, c.z - push);
        c.w = into > 3.0 ? -0.17 * c.w : 0.0;
    }
    if (k.up > 0) {
        // Sliding off: outward on a mill, towards the nearer eaves on a gable or canopy.
        Vec2 slide;
        if (h.kind == "mill") {
            const Vec2 out = c.pos - h.pos;
            const double r = out.length();
            slide = r > 0.0 ? out / r : axis_x(h);
        } else {
            slide = axis_x(h) * (local.x >= 0.0 ? 1.0 : -1.0);
        }
        // A steady pull sideways keeps cars from coming to rest on a roof.
        c.vel += slide * (7.0 * dt);
    }
    if (into > 3.0) _damage(c, 0.82 * into, side, f.dot(-n) > 0.0, true);
}

// Returns whether the building still stands. False on collapse makes _site_contacts clear the
// push, ending the dig.
bool Room::_dig(Car& c, Site& h, int id, double dt) {
    h.quiet = std::max(h.quiet, 0.95);
    if (c.push != id) {
        c.push = id;
        // The count starts at the strokes already lost: with three sections gone it begins at
        // three, and the next one breaks after one more full stroke.
        c.push_time = section::DIG_STROKE * lost(h.sections);
        c.push_anchor = c.pos;
    }
    // The car is pinned to the spot where the dig began, so it neither drifts nor drives while the
    // strokes add up.
    c.pos = c.push_anchor;
    c.vel = {};
    const double rate = section::dig_rate(h.kind) * (c.kind == kinds::DUMP_TRUCK ? 0.41 : 1.0);
    const double before = c.push_time;
    c.push_time += dt * rate;
    // The small addend keeps a sum that rounding left just below a whole stroke from being counted
    // as unfinished.
    const int done = int(std::floor(before / section::DIG_STROKE + 0.000001));
    const int now = int(std::floor(c.push_time / section::DIG_STROKE + 0.000001));
    // A long tick may complete several strokes; the loop stops early if one of them brings the
    // building down.
    for (int k = done; k < now && h.built; ++k) {
        _break_panels(&c, id, section::side(h, c.pos), 1);
        if (c.kind == kinds::DUMP_TRUCK) c.demolished = id;
    }
    return h.built;
}

// -- Trees ----------------------------------------------------------------------------------

void Room::_obstacle(Car& c, Vec2 center, double radius, int id) {
    if (id < 0 || size_t(id) >= houses.size()) return;
    const Vec2 f = forward(c.yaw), r = right(f);
    const Vec2 offset = center - c.pos;
    const double along = offset.dot(f), across = offset.dot(r);
    const double gap_f = std::fabs(along) - c.half_length, gap_s = std::fabs(across) - c.half_width;
    // MARGIN widens only the sides, for riders. They are handled first, and the body's own contact
    // goes on without it.
    if (gap_f > radius || gap_s > radius + MARGIN) return;
    _spill(c, riders::post(c, offset, f, radius));
    if (gap_s > radius) return;

    Vec2 n;
    double depth;
    // With the trunk's centre outside the car's box, the push follows the line from the nearest
    // point of the box. With the centre inside there is no such line, so the shallower axis is
    // used.
    if (gap_f > 0.0 || gap_s > 0.0) {
        const Vec2 nearest = c.pos + f * std::clamp(along, -c.half_length, c.half_length) +
                             r * std::clamp(across, -c.half_width, c.half_width);
        const Vec2 d = center - nearest;
        const double dist = d.length();
        if (dist > radius || !(dist > 0.0)) return;
        n = d / dist;
        depth = radius - dist;
    } else if (gap_f >= gap_s) {
        n = f * (along >= 0.0 ? 1.0 : -1.0);
        depth = radius - gap_f;
    } else {
        n = r * (across >= 0.0 ? 1.0 : -1.0);
        depth = radius - gap_s;
    }

    Site& h = houses[size_t(id)];
    const double into = std::max(0.0, c.vel.dot(n));
    const double root = std::sqrt(std::max(c.mass, 1e-9));
    // A tree falls when the car's energy into it reaches its strength; the car then loses just
    // 0.18 of that speed.
    if (0.5 * c.mass * into * into >= h.strength) {
        h.built = false;
        h.sections = WALLS_DOWN;
        h.progress = 0.0;
        // The id spreads the return over 75 to 84 s, so trees felled together do not all come back
        // at once.
        h.until = _clock + 75.0 + id % 10;
        _replant.push_back(id);
        _award(c, 0, 5);
        c.vel -= n * (0.18 * into);
        _damage(c, into * 0.18 / root, across, along > 0.0);
        return;
    }
    c.pos -= n * depth;
    // Below 2 m/s the car simply stops; above that it rebounds at 0.24 of its speed, so 10 becomes
    // 2.4 backwards.
    c.vel -= n * (into < 2.0 ? into : 1.24 * into);
    _damage(c, into * 0.75 / root, across, along > 0.0);
}

// -- Breaking -------------------------------------------------------------------------------

void Room::_break_panels(Car* c, int id, int panel, int count) {
    // Breaks up to count further sections, starting at panel. c is the car credited with the
    // damage and may be null; then there is neither a rebuild block nor a contract.
    if (id < 0 || id >= std::min(Map::buildings, int(houses.size()))) return;
    Site& h = houses[size_t(id)];
    if (!h.built || h.grace > 0.0 || is_tree(h)) return;
    if (panel >= section::UPPER) {
        _break_upper(h, panel);
        return;
    }
    const auto place = std::find(RING.begin(), RING.end(), panel);
    if (place == RING.end() || count <= 0) return;
    const int start = int(place - RING.begin());
    const Vec2 s = h.half;

    for (const int step : RING_STEPS) {
        const int bit = RING[size_t((start + step + 8) % 8)];
        // Sections already gone do not use up the count, so damage spreads along the ring to
        // standing ones.
        if ((h.sections >> bit) & 1) continue;
        h.sections |= 1 << bit;
        for (Car& p : cars) {
            // People on the upper floor are spared by a single ground section. Of the rest, those
            // within 0.86 of the wall line at this very section go down.
            if (!standing_person(p) || p.floor_y >= 3.2 || (p.pos - h.pos).length_sq() > 80.0) continue;
            const Vec2 q = section::local_point(h, p.pos);
            const double excess = std::max(std::fabs(q.x) - s.x, std::fabs(q.y) - s.y);
            if (std::fabs(excess) <= 0.86 && section::side(h, p.pos) == bit) _down(p);
        }
        // Fresh damage throws away repair progress, and a hold of 0 ends its protection against
        // decay.
        h.progress = 0.0;
        h.quiet = 0.95;
        h.hold = 0.0;
        if (--count == 0) break;
    }
    // From here on the building collapses: enough supports are lost that the remaining walls, the
    // upper storey and the roof go together.
    if (lost(h.sections) < section::COLLAPSE) return;

    h.sections = WALLS_DOWN;
    if (h.upper) h.upper = WALLS_DOWN;
    h.quiet = 2.2;
    h.roof_lost = true;
    ++_ruins;
    h.built = false;
    h.worker = -1;
    if (c && !c->bot) {
        // Expired blocks go, their nodes (and names' storage) kept for the next ones.
        for (auto it = _rebuild_blocks.begin(); it != _rebuild_blocks.end();) {
            const auto block = it++;
            if (block->second > _clock) continue;
            // The spare list is filled no further than its capacity, so push_back does not
            // allocate; surplus nodes are freed.
            if (_spare_blocks.size() < _spare_blocks.capacity()) _spare_blocks.push_back(_rebuild_blocks.extract(block));
            else _rebuild_blocks.erase(block);
        }
        put_with_spares(_rebuild_blocks, _spare_blocks, [&](SiteKey& key) { write_site_key(*c, id, key); },
                        _clock + REBUILD_DELAY);
    }
    // A collapse takes down everyone within the footprint or up to 0.78 outside it, whatever floor
    // they are on.
    for (Car& p : cars) {
        if (!standing_person(p)) continue;
        const Vec2 q = section::local_point(h, p.pos);
        if (std::fabs(q.x) < s.x + 0.78 && std::fabs(q.y) < s.y + 0.78) _down(p);
    }
    if (c && (!c->bot || earning_bots)) _contract(*c, id, 3);
}

void Room::_break_upper(Site& h, int panel) {
    if (!section::upstairs(h) || h.grace > 0.0) return;
    const int bit = panel - section::UPPER;
    if (bit < 0 || bit >= 8) return;  // the slab never breaks
    // Breaking a section that is already gone changes nothing, so it does not restart the dust or
    // lose progress.
    if ((*h.upper >> bit) & 1) return;
    *h.upper |= 1 << bit;
    h.progress = 0.0;
    h.hold = 0.0;
    h.quiet = 0.95;
    h.worker = -1;
    // When the upper storey gives way it takes the roof along, but the ground walls stay and the
    // building still counts as built.
    if (lost(*h.upper) < section::COLLAPSE) return;
    h.upper = WALLS_DOWN;
    h.roof_lost = true;
    h.quiet = 2.2;
    for (Car& p : cars)
        if (standing_person(p) && section::inside(h, p.pos)) _down(p);
}

void Room::_lose_roof(Site& h) {
    if (!h.built || is_tree(h) || h.grace > 0.0 || h.roof_lost) return;
    const bool storeyed = section::upstairs(h);
    h.roof_lost = true;
    h.quiet = 0.95;
    h.hold = 0.0;
    h.progress = 0.0;
    h.worker = -1;
    for (Car& p : cars) {
        // Someone still more than 3.3 up on a parachute is not under the roof yet.
        if (!standing_person(p) || p.z > 3.3 || !section::inside(h, p.pos)) continue;
        // In a storeyed building the upper floor shields the people below, so only those standing
        // higher than 1.65 are hit.
        if (storeyed && !(p.floor_y > 1.65)) continue;
        _down(p);
    }
}

void Room::_lose_blade(Site& h, int panel) {
    if (h.kind != "mill" || !h.built || h.grace > 0.0 || h.roof_lost) return;
    const int bit = panel - section::BLADE;
    if (bit < 0 || bit >= 4) return;
    // blades may be unset, which counts as none lost; the first loss creates the mask.
    h.blades = h.blades.value_or(0) | 1 << bit;
    h.quiet = 0.95;
    h.progress = 0.0;
    h.hold = 0.0;
    h.worker = -1;
}

// -- Occupants, prices and rebuild blocks ---------------------------------------------------

int Room::_occupant(const Site& h) const {
    const Vec2 ax = axis_x(h), ay = axis_y(h);
    for (const Car& c : cars) {
        if (c.air || c.walk || c.park) continue;
        const Vec2 gap = c.pos - h.pos;
        if (gap.length_sq() > 196.0) continue;
        // A car being rebuilt does not block a repair unless its core is 3 or more.
        if (c.rebuilding && c.core < 3) continue;
        const Vec2 f = forward(c.yaw), r = right(f);
        // Car and building must overlap by more than 0.045 on all four axes, two from each box, so
        // a car that just touches the wall does not stop the work.
        const auto deep = [&](Vec2 axis, double own, double other) {
            return own + other - std::fabs(gap.dot(axis)) > 0.045;
        };
        const auto building = [&](Vec2 axis) {
            return std::fabs(axis.dot(ax)) * h.half.x + std::fabs(axis.dot(ay)) * h.half.y;
        };
        if (deep(ax, h.half.x, _extent(c, f, ax)) && deep(ay, h.half.y, _extent(c, f, ay)) &&
            deep(f, c.half_length, building(f)) && deep(r, c.half_width, building(r)))
            return c.slot;
    }
    return -1;
}

int Room::repair_price(const Site& h) {
    if (!h.built) return 35;
    // Two lost sections and a lost roof cost 5 + 10 + 5 = 20. Partial repairs are capped at 30,
    // below the 35 for a collapsed building.
    return std::min(30, 5 + 5 * lost(h.sections) + 3 * lost(h.upper.value_or(0)) + 2 * lost(h.blades.value_or(0)) +
                            (h.roof_lost ? 5 : 0));
}

double Room::repair_duration(const Site& h) {
    if (!h.built) {
        if (h.kind == "barn") return 3.0;
        if (h.kind == "house") return 4.0;
        if (h.kind == "station") return 5.0;
        if (h.kind == "mill") return 6.0;
        return BUILD_TIME;
    }
    // The same damage, two sections and the roof, takes 1.35 + 0.70 + 0.55 = 2.6 s.
    return 1.35 + 0.35 * lost(h.sections) + 0.28 * lost(h.upper.value_or(0)) + 0.24 * lost(h.blades.value_or(0)) +
           (h.roof_lost ? 0.55 : 0.0);
}

SiteKey Room::_site_key(const Car& c, int id) const {
    SiteKey key;
    write_site_key(c, id, key);
    return key;
}

double Room::rebuild_wait(const Car& c, int id) const {
    // Bots are never held back. The test for an empty map comes before the key, which saves
    // building a string in the usual case where nobody is blocked.
    if (c.bot || _rebuild_blocks.empty()) return 0.0;
    const auto block = _rebuild_blocks.find(_site_key(c, id));
    if (block == _rebuild_blocks.end()) return 0.0;
    // Expired blocks stay in the map until the next collapse caused by a player, so the difference
    // can be negative and is cut to 0, meaning free to rebuild.
    return std::max(0.0, block->second - _clock);
}

}  // namespace sim
