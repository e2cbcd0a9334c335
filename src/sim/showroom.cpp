/*
 * Answers the dealer's questions about a vehicle kind by trying the fleet catalogue first and then
 * the short tables of specials. A kind found in neither gets a neutral answer: -1, an empty text,
 * bay 0 or a default record. entry() and stats() use bay() to tell a special from an unknown kind,
 * and wreck_pay() works from price(). Two compile-time checks keep the parallel tables in step.
 */
#include "sim/showroom.h"

#include <algorithm>

namespace sim::showroom {

namespace {

constexpr bool models_list_fleet_then_specials() {
    for (int i = 0; i < fleet::COUNT; ++i)
        if (MODELS[size_t(i)] != fleet::IDS[size_t(i)]) return false;
    // These positions are fixed, so they must move if the number of fleet kinds ahead of them
    // changes.
    return MODELS[20] == kinds::MINIBUS && MODELS[21] == kinds::DUMP_TRUCK &&
           MODELS[22] == kinds::EXCAVATOR;
}
static_assert(models_list_fleet_then_specials());

// entry() indexes DESCRIPTIONS by bay, so a different order would give one special another's
// texts.
constexpr bool descriptions_follow_bays() {
    for (size_t i = 0; i < SPECIAL.size(); ++i)
        if (DESCRIPTIONS[i].kind != SPECIAL[i]) return false;
    return true;
}
static_assert(descriptions_follow_bays());

int clamp_level(const fleet::Levels& levels, int part) {
    return std::clamp(levels[size_t(part)], 0, fleet::MAX_LEVEL);
}

}  // namespace

int price(int kind) {
    if (fleet::has(kind)) return FLEET_PRICE;
    for (const auto& [k, p] : PRICES)
        if (k == kind) return p;
    return -1;
}

std::string_view title(int kind) {
    const int i = fleet::index_of(kind);
    if (i >= 0) return fleet::SHAPES[size_t(i)].title;
    for (const auto& [k, name] : NAMES)
        if (k == kind) return name;
    return {};
}

int bay(int kind) {
    for (size_t i = 0; i < SPECIAL.size(); ++i)
        if (SPECIAL[i] == kind) return int(i) + 1;
    return 0;
}

Entry entry(int kind) {
    Entry e;
    if (fleet::has(kind)) {
        const fleet::FleetSpec& spec = fleet::get_car(kind);
        e.id = kind;
        e.title = spec.title;
        e.category = spec.category;
        e.strength = spec.strength;
        e.drawback = spec.drawback;
        e.trait = spec.trait;
        e.seats = spec.seats;
        e.car = &spec;
        return e;
    }
    const int b = bay(kind);
    if (b == 0) return e;
    // Bays count from 1: kind 55 has bay 2 and reads DESCRIPTIONS[1].
    const Description& d = DESCRIPTIONS[size_t(b - 1)];
    e.id = kind;
    e.title = std::string(title(kind));
    e.category = d.category;
    e.strength = d.strength;
    e.drawback = d.drawback;
    e.trait = e.strength + " · " + e.drawback;
    e.seats = seats::capacity(kind);
    return e;
}

fleet::Tune stats(int kind, const fleet::Levels& levels) {
    if (fleet::has(kind)) return fleet::tune(kind, levels);
    if (bay(kind) == 0) return fleet::Tune{};
    const int engine = clamp_level(levels, 0);
    const int tires = clamp_level(levels, 1);
    const int frame = clamp_level(levels, 2);
    const bool minibus = kind == seats::MINIBUS;
    // The room gives the specials these same values; the two must stay equal.
    fleet::Tune t;
    // An excavator with engine level 2 gets 16.5 + 1.65 * 2 = 19.8.
    t.drive = (minibus ? 29.0 : kind == kinds::EXCAVATOR ? 16.5 : 20.0) + 1.65 * engine;
    t.dirt = minibus ? 0.69 : 0.89;
    t.mass = (minibus ? 1.0 : kind == kinds::EXCAVATOR ? 3.0 : 2.15) + 0.075 * frame;
    t.axle = (minibus ? 6.2 : 9.8) + 1.6 * tires;
    t.frame = (minibus ? 7.8 : 12.0) + 1.6 * frame;
    t.recovery = 2.25;
    return t;
}

int wreck_pay(int kind) {
    const int p = price(kind);
    // Floor division: a kind with no price (-1) lands below the clamp, not at 1.
    const int steps = p >= 0 ? p / FLEET_PRICE : -1;
    // A fleet car (3000) pays 3, the minibus (6000) 5, the dump truck (9000) 7 and the excavator
    // (12000) 9; a kind without a price computes -1 and is raised to 3.
    return std::clamp(1 + 2 * steps, 3, MAX_WRECK_PAY);
}

}  // namespace sim::showroom
