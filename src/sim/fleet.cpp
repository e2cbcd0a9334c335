/*
 * Turns a car kind and its upgrade levels into a shared description, a set of drive constants and
 * the garage's upgrade texts. Every entry point finds the kind's row through index_of and gives an
 * empty or neutral result for a kind with no row. Each upgrade text comes from two tune results,
 * so the garage shows the same values the tuning rule yields. The one lasting state is the spec
 * table that get_car builds on its first call.
 */
#include "sim/fleet.h"

#include <algorithm>

#include "sim/text.h"
#include "sim/workshop.h"

namespace sim::fleet {

namespace {

// Every row table is indexed by position in IDS: a row out of place would tune the wrong car.
constexpr bool rows_follow_ids() {
    for (int i = 0; i < COUNT; ++i) {
        const int k = IDS[size_t(i)];
        if (SHAPES[size_t(i)].kind != k || STATS[size_t(i)].kind != k || PACKS[size_t(i)].kind != k)
            return false;
        // These limits guard more than the texts: family picks a CURVES row in tune, so a value
        // outside 0..5 must fail the build here.
        if (SHAPES[size_t(i)].seats < 1 || SHAPES[size_t(i)].seats > 4) return false;
        if (STATS[size_t(i)].family < 0 || STATS[size_t(i)].family > 5) return false;
        if (STATS[size_t(i)].dirt > 1.0) return false;
    }
    return true;
}
static_assert(rows_follow_ids(), "SHAPES, STATS and PACKS must list the kinds of IDS in order");

// With 0 at level 0 and 1 at level 3, stock equals the STATS row exactly and a full pack gives
// exactly the gain listed.
constexpr bool curves_span_zero_to_one() {
    for (const auto& row : CURVES)
        if (row[0] != 0.0 || row[3] != 1.0) return false;
    return true;
}
static_assert(curves_span_zero_to_one(), "every upgrade curve runs from 0 to the full gain");

FleetSpec build_spec(int i) {
    const Shape& s = SHAPES[size_t(i)];
    const Stats& b = STATS[size_t(i)];
    FleetSpec spec;
    spec.id = s.kind;
    spec.style = s.style;
    spec.title = s.title;
    spec.category = s.category;
    spec.seats = s.seats;
    spec.cabin = s.cabin;
    spec.paint = s.paint;
    spec.trim = s.trim;
    spec.width = s.width;
    spec.length = s.length;
    spec.height = s.height;
    spec.belt = s.belt;
    spec.front = s.front;
    spec.rear = s.rear;
    spec.wheel = s.wheel;
    spec.axle_z = s.axle_z;
    spec.strength = b.strength;
    spec.drawback = b.drawback;
    // Built from the spec's own strings, since a string_view has no + with a literal.
    spec.trait = spec.strength + " · " + spec.drawback;
    return spec;
}

// Clamping here keeps the CURVES index in range whatever levels a caller passes.
int level(const Levels& levels, int part) { return std::clamp(levels[size_t(part)], 0, MAX_LEVEL); }

// Whole km/h of a speed in m/s.
int kmh(double drive) { return int(text::round_half_away(drive * 3.6)); }

// Subtracts the rounded speeds, so the gain agrees with the two figures of the detail line: kind 3
// at engine level 1 goes from 106 to 113 km/h and shows +7.
std::string engine_effect(const Tune& before, const Tune& after) {
    return "+" + text::whole(kmh(after.drive) - kmh(before.drive)) + " км/ч · разгон +" +
           text::whole(_gain(before.accel, after.accel)) + "%";
}

}  // namespace

const FleetSpec& get_car(int kind) {
    static const std::array<FleetSpec, COUNT> specs = [] {
        std::array<FleetSpec, COUNT> all;
        for (int i = 0; i < COUNT; ++i) all[size_t(i)] = build_spec(i);
        return all;
    }();
    static const FleetSpec empty;
    const int i = index_of(kind);
    return i < 0 ? empty : specs[size_t(i)];
}

Tune tune(int kind, const Levels& levels) {
    const int i = index_of(kind);
    if (i < 0) return Tune{};
    const Stats& b = STATS[size_t(i)];
    const Pack& p = PACKS[size_t(i)];
    const int f_row = b.family;
    // The three packs of one car follow three different curves.
    const double e = CURVES[size_t(f_row)][size_t(level(levels, 0))];
    // Family 4, for example, takes row 4 for the engine, row 0 for tires and row 2 for the frame;
    // the modulo keeps the index within the six rows.
    const double t = CURVES[size_t((f_row + 2) % 6)][size_t(level(levels, 1))];
    const double f = CURVES[size_t((f_row + 4) % 6)][size_t(level(levels, 2))];

    Tune r;
    r.mass = b.mass + f * p.mass / 1000.0;
    r.drive = b.drive + e * b.engine_gain;
    r.axle = b.axle + t * b.tire_gain;
    r.frame = b.frame + f * b.frame_gain;
    // Kind 7 reaches 0.95 + 0.05 = 1.0 with full tires, right at the cap.
    r.dirt = std::min(1.0, b.dirt + t * p.dirt / 100.0);
    r.grip = b.grip * (1.0 + t * p.grip / 100.0);
    r.turn = b.turn * (1.0 + t * p.turn / 100.0);
    r.accel = b.accel * (1.0 + e * p.accel / 100.0);
    r.nose = b.nose * (1.0 + f * p.nose / 100.0);
    r.tail = b.tail * (1.0 + f * p.tail / 100.0);
    r.recovery = b.recovery * (1.0 - f * p.recovery_cut / 100.0);
    return r;
}

int _gain(double current, double after) {
    if (current == 0.0) return 0;
    return int(text::round_half_away((after / current - 1.0) * 100.0));
}

std::array<UpgradeRow, 3> upgrades(int kind, const Levels& levels) {
    std::array<UpgradeRow, 3> rows;
    const int i = index_of(kind);
    if (i < 0) return rows;
    const Pack& p = PACKS[size_t(i)];

    Levels installed = levels;
    // Without the clamp a level of -2 would step to -1, which tune reads as 0, and the row would
    // show no gain.
    for (int part = 0; part < 3; ++part) installed[size_t(part)] = level(levels, part);
    const Tune now = tune(kind, installed);
    const Tune stock = tune(kind, {0, 0, 0, 0});

    for (int part = 0; part < 3; ++part) {
        // A finished part shows its whole gain over stock; otherwise the next level's gain.
        Tune before = stock;
        // Stock and now may differ in all three parts, yet each row reads only values its own part
        // moves, so the other upgrades do not leak into it.
        Tune after = now;
        if (installed[size_t(part)] < MAX_LEVEL) {
            Levels next = installed;
            ++next[size_t(part)];
            before = now;
            after = tune(kind, next);
        }
        UpgradeRow& row = rows[size_t(part)];
        if (part == 0) {
            row[0] = std::string(p.engine);
            row[1] = engine_effect(before, after);
            row[2] = "Скорость от " + text::whole(kmh(before.drive)) + " до " +
                     text::whole(kmh(after.drive)) + " км/ч";
        } else if (part == 1) {
            row[0] = std::string(p.tire);
            row[1] = "Оси +" + text::whole(_gain(before.axle, after.axle)) + "% · сцепление +" +
                     text::whole(_gain(before.grip, after.grip)) + "%";
            // The steering gain keeps one decimal because it can be tiny: kind 22 at tire level 1
            // gains 0.24 * 2% = 0.48%, which whole percents would show as 0.
            row[2] = "Оси " + text::fixed_comma(after.axle, 1) + " · грунт +" +
                     text::whole(_gain(before.dirt, after.dirt)) + "% · руль +" +
                     text::fixed_comma(100.0 * (after.turn / before.turn - 1.0), 1) + "%";
        } else {
            row[0] = std::string(p.frame);
            // Recovery shrinks as the frame improves, so the gain is negative; it is negated
            // because the text already carries the minus sign.
            row[1] = "Кузов +" + text::whole(_gain(before.frame, after.frame)) + "% · ремонт −" +
                     text::whole(-_gain(before.recovery, after.recovery)) + "%";
            row[2] = "Кузов " + text::fixed_comma(after.frame, 1) + " · на ходу " +
                     text::fixed_comma(after.recovery / workshop::MOVING, 2) + " с (−" +
                     text::fixed_comma((before.recovery - after.recovery) / workshop::MOVING, 2) +
                     " с)";
        }
    }
    return rows;
}

}  // namespace sim::fleet
