// The room's records: making a car, deriving its vehicle constants, the spatial indexes, and
// creating a room with its pads, stars, sites and 44 cars.

#include "sim/room.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/armor.h"
#include "sim/clock.h"
#include "sim/crowd.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/pods.h"
#include "sim/rescue.h"
#include "sim/riders.h"
#include "sim/seats.h"
#include "sim/section.h"
#include "sim/stunts.h"

namespace sim {

namespace {


// floor(v / size) for the finite, bounded values that are indexed: the truncation is exact
// there, and one step down for a negative fraction gives the floor without a library call.
int floor_cell(double v, double size) {
    // For v = -5 and size 18, q is about -0.28. The cast gives 0, which is above q, so the result
    // is cell -1. Plain truncation would merge the cells on both sides of zero.
    const double q = v / size;
    const int t = int(q);
    return double(t) > q ? t - 1 : t;
}

// Cell coordinates far beyond the world (or not numbers) are not indexed at all.
bool indexable(double v) { return std::isfinite(v) && std::fabs(v) < 1.0e6; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Spatial indexes

const std::vector<Car*> Bins::EMPTY;
// Look-ups hand out references, so a cell that was never filled needs a lasting empty list to
// refer to.
const std::vector<int> SiteGrid::EMPTY;

Bins::Bins() : flat_(size_t(SIDE) * SIDE) {
    used_.reserve(size_t(SIDE) * SIDE);
    for (auto& cell : flat_) cell.reserve(16);
    far_.resize(32);
    for (auto& entry : far_) entry.second.reserve(8);
}

// Empties just the cells listed in used_, so the cost follows what was entered rather than the
// table size. Far entries keep their old keys; resetting far_used_ is what hides them from
// searches.
void Bins::clear() {
    for (int i : used_) flat_[size_t(i)].clear();
    used_.clear();
    for (size_t i = 0; i < far_used_; ++i) far_[i].second.clear();
    far_used_ = 0;
}

void Bins::add(int cx, int cy, Car* c) {
    // The shift by SPAN makes cells -16..15 into columns 0..31. Cell (-16, -16) is index 0 of the
    // row-major table.
    const int ix = cx + SPAN, iy = cy + SPAN;
    if (ix >= 0 && ix < SIDE && iy >= 0 && iy < SIDE) {
        const int i = iy * SIDE + ix;
        auto& cell = flat_[size_t(i)];
        // Must be tested before the push: a cell is noted in used_ just on its first entry, so it
        // appears there once and clear() finds it.
        if (cell.empty()) used_.push_back(i);
        cell.push_back(c);
        return;
    }
    for (size_t i = 0; i < far_used_; ++i)
        if (far_[i].first == std::pair{cx, cy}) {
            far_[i].second.push_back(c);
            return;
        }
    // Growth comes before the reference below is taken, because growing the vector may move its
    // elements.
    if (far_used_ == far_.size()) far_.emplace_back().second.reserve(8);
    auto& [key, cell] = far_[far_used_++];
    // The slot may still carry the key of an earlier step, so the key is rewritten before the slot
    // is used.
    key = {cx, cy};
    cell.push_back(c);
}

void Bins::enter(Vec2 p, double reach, Car* c) {
    // Keeps the conversions to int below in range. This tests the point alone, so reach has to be
    // a modest finite length.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1.0e6 || std::fabs(p.y) > 1.0e6) return;
    // With p.x = 20 and reach 3, the span 17..23 covers cells 0 and 1, so the car is listed in
    // both. A look-up by point then reads a single cell, but a caller combining several cells can
    // meet the same car more than once.
    const int x0 = floor_cell(p.x - reach, Room::BIN), x1 = floor_cell(p.x + reach, Room::BIN);
    const int y0 = floor_cell(p.y - reach, Room::BIN), y1 = floor_cell(p.y + reach, Room::BIN);
    for (int cx = x0; cx <= x1; ++cx)
        for (int cy = y0; cy <= y1; ++cy) {
            // Cells of the flat table are filled in place, with the same used_ bookkeeping as
            // add(); the others go through add().
            const int ix = cx + SPAN, iy = cy + SPAN;
            if (ix < 0 || ix >= SIDE || iy < 0 || iy >= SIDE) {
                add(cx, cy, c);
                continue;
            }
            const int i = iy * SIDE + ix;
            auto& cell = flat_[size_t(i)];
            if (cell.empty()) used_.push_back(i);
            cell.push_back(c);
        }
}

const std::vector<Car*>& Bins::cell(int cx, int cy) const {
    const int ix = cx + SPAN, iy = cy + SPAN;
    if (ix >= 0 && ix < SIDE && iy >= 0 && iy < SIDE) return flat_[size_t(iy * SIDE + ix)];
    // Stops at far_used_, since entries past it hold keys left from earlier steps.
    for (size_t i = 0; i < far_used_; ++i)
        if (far_[i].first == std::pair{cx, cy}) return far_[i].second;
    return EMPTY;
}

// The result refers to the index's own storage, so a later add() or clear() changes what the
// caller sees.
const std::vector<Car*>& Bins::near(Vec2 p) const {
    if (!indexable(p.x) || !indexable(p.y)) return EMPTY;
    return cell(floor_cell(p.x, Room::BIN), floor_cell(p.y, Room::BIN));
}

void SiteGrid::clear() {
    // A zero width is also how add() recognises an empty grid and starts the box at the first cell
    // it gets.
    x0_ = y0_ = width_ = height_ = 0;
    cells_.clear();
    entries_ = 0;
}

void SiteGrid::add(int cx, int cy, int site) {
    // A cell outside the box makes the box grow to include it. With columns 2..4 held, adding
    // column 0 gives x0 = 0 and x1 = 5, and the old first column moves to position 2.
    if (cx < x0_ || cy < y0_ || cx >= x0_ + width_ || cy >= y0_ + height_) {
        const bool none = width_ == 0;
        const int x0 = none ? cx : std::min(x0_, cx), y0 = none ? cy : std::min(y0_, cy);
        const int x1 = none ? cx + 1 : std::max(x0_ + width_, cx + 1);
        const int y1 = none ? cy + 1 : std::max(y0_ + height_, cy + 1);
        // Row length and origin both change, so each old list is moved to its new index rather
        // than the table being resized in place.
        std::vector<std::vector<int>> grown(size_t(x1 - x0) * size_t(y1 - y0));
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                grown[size_t(y0_ + y - y0) * size_t(x1 - x0) + size_t(x0_ + x - x0)] =
                    std::move(cells_[size_t(y) * size_t(width_) + size_t(x)]);
        cells_ = std::move(grown);
        x0_ = x0, y0_ = y0, width_ = x1 - x0, height_ = y1 - y0;
    }
    // Uses the origin and width as updated by any growth above.
    cells_[size_t(cy - y0_) * size_t(width_) + size_t(cx - x0_)].push_back(site);
    ++entries_;
}

const std::vector<int>& SiteGrid::cell(int cx, int cy) const {
    // Compared as differences, so a cell far outside cannot overflow the index.
    const int64_t x = int64_t(cx) - x0_, y = int64_t(cy) - y0_;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return EMPTY;
    return cells_[size_t(y) * size_t(width_) + size_t(x)];
}

const std::vector<int>& SiteGrid::near(Vec2 p) const {
    if (!indexable(p.x) || !indexable(p.y)) return EMPTY;
    return cell(floor_cell(p.x, Room::TILE), floor_cell(p.y, Room::TILE));
}

// ---------------------------------------------------------------------------------------------
// Car record and slot table

Vec2 Room::_heading(double yaw) {
    double s, c;
    math::sincos(yaw, s, c);
    // Yaw 0 faces along negative y, and a positive quarter turn faces along negative x. Callers
    // normally come through forward(), which remembers recent answers.
    return {-s, -c};
}


Car* Room::car_at(int slot) {
    // The negative test comes first, as a negative slot converted to size_t would become a huge
    // number.
    if (slot < 0 || size_t(slot) >= cars.size()) return nullptr;
    return &cars[size_t(slot)];
}

const Car* Room::car_at(int slot) const {
    if (slot < 0 || size_t(slot) >= cars.size()) return nullptr;
    return &cars[size_t(slot)];
}

Car Room::_new_car(int slot) const {
    Car c;
    c.slot = slot;
    // Slot 50 takes the row of slot 43, and so counts as a plane, while c.slot keeps 50.
    const int s = std::clamp(slot, 0, SLOT_COUNT - 1);  // the tables' row for a stray slot
    c.air = s >= FIRST_PLANE;
    c.kind = STARTERS[size_t(s)];
    c.reward_id = "bot-" + std::to_string(slot);
    // A site lock per building it ever works on and a full window of damage rows, so that
    // earning never allocates in play.
    c.jobs_by_site.reserve(houses.size());
    c.paid_damage.reserve(size_t(CAREER_DAMAGE_LIMIT) + 1);
    // Spreads the first reloads over 1.4 to 3.4 in steps of 0.5; slot 7 gets 1.4 + 2 x 0.5 = 2.4.
    c.ai_reload = 1.4 + double(s % 5) * 0.5;
    // The pod, beam and pinch keys start at their reset values (the record's defaults); the
    // pod's reset also points the turret head along the car, which is 0 here.
    c.beam_yaw = c.yaw;
    // Each slot and seat gets its own fixed seed, so runs repeat exactly. Slot 0, seat 0 starts at
    // 7919 + 104729 = 112648.
    for (int i = 0; i < 4; ++i)
        c.noise[size_t(i)] = uint32_t((s + 1) * 7919 + (i + 1) * 104729);
    // Has to follow the kind and air assignments, since both choose the vehicle constants.
    _stats(c);
    return c;
}

// Steps the seat's own generator and maps it to -1 up to just below 1: state 0 gives -1, state
// 2^31 gives 0. Every call advances the state, so an extra or dropped call shifts all later values
// of that seat.
double Room::_jitter(Car& c, int seat) {
    uint32_t& n = c.noise[size_t(std::clamp(seat, 0, 3))];
    n = n * 1664525u + 1013904223u;  // modulo 2^32 by unsigned wrap-around
    return double(n) / 2147483648.0 - 1.0;
}

// Rebuilds the constants from kind, levels and air, so it must run again after any of them
// changes. Kinds known to the fleet take their specification; the rest use the column tables
// further down.
void Room::_stats(Car& c) {
    const int kind = c.kind;
    const auto& lv = c.levels;
    c.builder = kinds::builder(kind);
    const bool heavy = kinds::heavy(kind);
    c.seats = seats::capacity(kind);
    c.armor_layers = armor::layers(kind, lv[2]);
    c.armor_strength = armor::strength(kind, lv[2]);

    if (fleet::has(kind)) {
        // Assigns the Tune part alone, leaving damage, motion and the slot's own keys as they
        // were.
        static_cast<fleet::Tune&>(c) = fleet::tune(kind, lv);
        const fleet::FleetSpec& spec = fleet::get_car(kind);
        c.half_width = spec.width / 2;
        c.half_length = spec.length / 2;
        c.height = spec.height;
        c.cabin = spec.cabin;
        const int n = std::clamp(spec.seats, 0, 4);
        for (int i = 0; i < n; ++i) {
            const bool open = spec.cabin == "open" || (spec.cabin == "bed" && i >= 2);
            const bool tight = spec.cabin == "tight";
            // In a three-seater, seats 0 and 1 sit left and right and seat 2 in the middle; with
            // four seats, seat 2 goes left and seat 3 right.
            const bool middle = spec.seats == 1 || (i == 2 && spec.seats == 3);
            const double side = middle ? 0.0 : (i % 2 == 1 ? 1.0 : -1.0);
            // A fraction of the full width, not the half width: 0.48 puts the mount almost at the
            // car's side.
            const double reach = tight ? 0.36 : open ? 0.31 : 0.48;
            double height = spec.belt + (tight ? 0.2 : open ? 0.5 : 0.4);
            if (i == 2 && kind == kinds::BEACH) height += riders::BRIZ_LIFT;
            // Replaces the height worked out above, whereas the case before it adds to it.
            if (i == 2 && kind == kinds::KEI) height = 2.4 + riders::BUBLIK_LIFT;
            c.mounts[size_t(i)] = {side * spec.width * reach, height, i < 2 ? spec.front : spec.rear};
        }
        riders::anchors_into(c, c.riders);
        return;
    }

    const double E = lv[0], T = lv[1], F = lv[2];
    enum { PLANE, DIGGER, TRUCK, HEAVY, OTHER } col;
    // The first match wins, so a slot in the air uses the plane column whatever its kind.
    if (c.air) col = PLANE;
    else if (kind == kinds::EXCAVATOR) col = DIGGER;
    else if (c.builder) col = TRUCK;
    else if (heavy) col = HEAVY;
    else col = OTHER;
    // Columns follow the enum order in all these tables, so a new class needs an entry at the same
    // place in each.
    static constexpr double MASS[] = {1.0, 3.0, 2.15, 1.4, 1.0};
    static constexpr double HALF_WIDTH[] = {2.85, 1.42, 1.42, 1.42, 1.23};
    static constexpr double HALF_LENGTH[] = {2.5, 2.5, 2.5, 2.5, 2.05};
    static constexpr double HEIGHT[] = {1.65, 2.85, 2.85, 2.85, 1.85};
    static constexpr double DRIVE[] = {29.0, 16.5, 20.0, 25.0, 29.0};
    static constexpr double AXLE[] = {6.2, 9.8, 9.8, 6.2, 6.2};
    static constexpr double FRAME[] = {7.8, 12.0, 12.0, 7.8, 7.8};
    static constexpr double DIRT[] = {0.69, 0.89, 0.89, 0.69, 0.69};
    static constexpr double TURN[] = {1.0, 0.86, 0.86, 1.0, 1.0};
    static constexpr double ACCEL[] = {1.0, 10.6 / 16.5, 10.6 / 16.5, 1.0, 1.0};
    static constexpr double RECOVERY[] = {3.1, 2.25, 2.25, 2.25, 2.25};
    // Levels add to the column's base: a TRUCK with F = 2 has mass 2.15 + 0.15 = 2.3.
    static_cast<fleet::Tune&>(c) = fleet::Tune{.mass = MASS[col] + 0.075 * F,
                                               .drive = DRIVE[col] + 1.65 * E,
                                               .axle = AXLE[col] + 1.6 * T,
                                               .frame = FRAME[col] + 1.6 * F,
                                               .dirt = DIRT[col],
                                               .grip = 1.0 + 0.06 * T,
                                               .turn = TURN[col],
                                               .accel = ACCEL[col],
                                               .nose = 1.0,
                                               .tail = 1.0,
                                               .recovery = RECOVERY[col]};
    c.half_width = HALF_WIDTH[col];
    c.half_length = HALF_LENGTH[col];
    c.height = HEIGHT[col];
    c.cabin = "free";
    // Resets all four mounts to the centre line first, so seats not set below don't keep those of
    // a previous kind.
    for (auto& m : c.mounts) m = {0.0, 1.4, 0.0};
    if (kind == kinds::MINIBUS) {
        c.cabin = "window";
        c.mounts = {Vec3{-1.14, 1.74, -0.76}, Vec3{1.14, 1.74, -0.76}, Vec3{-1.14, 1.74, 0.711},
                    Vec3{1.14, 1.74, 0.711}};
    } else if (kind == kinds::EXCAVATOR) {
        c.mounts[0] = {-1.14, 1.74, -1.1};
    } else if (kind == kinds::DUMP_TRUCK) {
        c.cabin = "bed";
        c.mounts = {Vec3{-1.14, 1.74, -1.1}, Vec3{1.14, 1.74, -1.1}, Vec3{-0.52, 3.16, 0.63},
                    Vec3{0.52, 2.65, 1.29}};
    }
    riders::anchors_into(c, c.riders);
}

// ---------------------------------------------------------------------------------------------
// Creation

Room::Room() : map(std::make_unique<Map>()), wall_clock(unix_now) {
    // Pads and stars, in road order.
    for (int i = 0; i < 8; ++i) {
        // A sector is 763.68 / 8 = 95.46 long, so pad 0 lies at about 55.4 and pad 7 at about
        // 723.6.
        const double d = (i + 0.58) * SECTOR_LENGTH;
        _pads[size_t(i)] = {d, PAD_X[size_t(i)]};
        // The last pad has no stars: 7 pads x 3 fill the 21 entries. Those of pad 0 lie 17, 22 and
        // 27 beyond it.
        if (i < 7)
            for (int j = 0; j < STARS_PER_PAD; ++j)
                _stars[size_t(3 * i + j)] = {d + 17 + 5 * j, STAR_X[size_t(i % 4)]};
    }

    // The room works on its own copy, whose state changes in play. It must be filled before the
    // cars are made, as _new_car sizes its lock table by it.
    houses = map->sites;
    stunts = stunts::routes(houses);

    for (size_t i = 0; i < houses.size(); ++i) {
        Site& h = houses[i];
        const bool tree = h.kind == "tree";
        h.until = 0;
        h.worker = -1;
        h.quiet = 0;
        h.hold = 0;
        h.blocked = -1;
        h.sections = h.built ? 0 : WALLS_DOWN;
        // Blades are tested before an upper part, so a site with both gets 22 counters.
        h.hits.assign(h.blades ? 22 : h.upper ? 18 : 9, 0);
        h.track = tree ? Vec2{} : Map::project(h.pos);
        h.half = tree ? Vec2{} : section::half(h);
        // Covers the corners too: half extents 3 and 4 give at least 5. A tree has zero extents
        // here, so its radius decides.
        h.reach = std::max(h.radius, h.half.length());
        if (!h.built && !tree) ++_ruins;
    }
    for (size_t i = 0; i < houses.size(); ++i) {
        const Site& h = houses[i];
        // The margin lets a body look up just the cell of its own centre. A site at x = 50 with
        // reach 7 spans 35..65 and is listed in columns 1 to 3.
        const double span = h.reach + 8.0;
        const int x0 = int(std::floor((h.pos.x - span) / TILE)), x1 = int(std::floor((h.pos.x + span) / TILE));
        const int y0 = int(std::floor((h.pos.y - span) / TILE)), y1 = int(std::floor((h.pos.y + span) / TILE));
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy) _grid.add(cx, cy, int(i));
    }

    // Reserved in full so that adding cars never moves them; the bins and lists hold plain Car
    // pointers.
    cars.reserve(SLOT_COUNT);
    _moving.reserve(SLOT_COUNT);
    _people.reserve(SLOT_COUNT);
    // 44 x 44 / 2 = 968 places, enough for the 946 distinct pairs of 44 cars.
    _pairs.reserve(size_t(SLOT_COUNT) * SLOT_COUNT / 2);
    _contact_pay.reserve(SLOT_COUNT);
    // A full window of damage rows for every driver (each pays at least a coin), with a
    // reward id's room each; and every respawn spot the road has.
    _spare_victims.prepare(size_t(DRIVERS) * CAREER_DAMAGE_LIMIT, 32);
    respawn_spots.reserve(rescue::MAX_SPOTS);
    // Rebuild blocks for two wrecked sites a driver at a time, names and all.
    prepare_nodes<decltype(_rebuild_blocks)>(_spare_blocks, 2 * DRIVERS, [](SiteKey& key, size_t i) {
        key.first.reserve(32);
        // Gives the 24 prepared keys distinct numbers, all negative so that none equals a site
        // index.
        key.second = -1 - int(i);
    });
    shots.reserve(84);  // crew fire keeps at most this many in flight
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        cars.push_back(_new_car(slot));
        Car& c = cars.back();
        if (slot < DRIVERS) {
            c.park = true;
            _place(c, 0, 0, 0);
            // Set after _place, so this value stands whatever placing the car does; the plane's
            // height below follows the same order.
            c.started = false;
        } else if (slot >= FIRST_PLANE) {
            // Planes are tested before people on foot, because slots 42 and 43 would pass that
            // test as well.
            c.role = "plane";
            _place(c, slot == FIRST_PLANE ? 22.0 : 57.0, 0, 20);
            c.z = 5.2;
        } else if (slot >= FIRST_FOOT) {
            _place(c, 0, 0, 0);
            _drop(c);
        } else {
            // Comes first, since the role, crew and levels read below are those it leaves in the
            // car.
            const Vec2 start = crowd::assign(c);
            // Crew seats 1, 2 and 3 get 0, 1 and 2, each lowered to the seat's limit and never
            // below 0.
            for (int j = 1; j <= std::min(c.crew, 3); ++j)
                c.loadout[size_t(j)] = std::max(0, std::min(j - 1, seats::limit(c.kind, j)));
            if (c.kind == kinds::TINY && c.role == "vuda") c.levels[3] = 3;
            // Placed after the loop, which would otherwise overwrite it with at most 1.
            if (c.kind == kinds::PICKUP && c.role == "chase" && c.crew == 2) c.loadout[2] = 3;
            // Limits the level after the special case above has raised it, and before it is copied
            // to the driver's loadout entry, so the two agree.
            c.levels[3] = std::max(0, std::min(c.levels[3], seats::limit(c.kind, 0)));
            c.loadout[0] = c.levels[3];
            pods::equip(c);
            _place(c, start.x, start.y, c.builder ? 8.0 : 16.0);
        }
    }
}

Room::~Room() = default;

}  // namespace sim
