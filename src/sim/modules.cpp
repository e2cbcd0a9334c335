/*
 * Turns a vehicle kind, seat and gear tier into the weapon's texts, damage and timing. type_for
 * first resolves the three to a module code, and the queries by seat then combine the rocket
 * racks, the armory item and the per-code defaults, each in its own order of precedence. sustained
 * builds on impact, rounds and cadence, so a change to one of them also moves the damage rate.
 * Only reload_tick writes anything: the rack fill of the car it is given.
 */
#include "sim/modules.h"

#include <algorithm>

#include "sim/room.h"
#include "sim/text.h"

namespace sim::modules {

namespace {

// Runs at compile time over the seats within each row's count, so a rocket seat added to FINAL
// without a row in RACKS stops the build.
constexpr bool racks_cover_rockets() {
    for (const Final& f : FINAL)
        for (int s = 0; s < f.count; ++s) {
            if (f.seat[size_t(s)] != ROCKET) continue;
            bool found = false;
            for (const Rack& r : RACKS) found = found || r.kind == f.kind;
            if (!found) return false;
        }
    return true;
}
// The rack lookups of title, hint, impact and cadence rely on this.
static_assert(racks_cover_rockets(), "every rocket seat needs a rack");

// Null means the kind has no final module at all, which type_for turns into BASIC.
const Final* final_row(int kind) {
    for (const Final& f : FINAL)
        if (f.kind == kind) return &f;
    return nullptr;
}

// Tier 3 maps to 2, so a seat that still has a pistol at tier 3 uses the last pistol entry.
int clamp_tier(int tier) { return std::clamp(tier, 0, 2); }

// Relies on the codes running without a gap from BASIC to COMPACT; it guards the index into
// SERIES.
bool valid_code(int code) { return code >= BASIC && code <= COMPACT; }

std::string_view rocket_style(int kind) {
    switch (kind) {
        case 12: return "Быстрый дубль";
        case 22: return "Прямой удар";
        case 55: return "Навесной огонь";
        default: return HINTS[ROCKET];
    }
}

}  // namespace

const Rack* rack(int kind) {
    for (const Rack& r : RACKS)
        if (r.kind == kind) return &r;
    return nullptr;
}

// Any seat or kind without a final module falls back to BASIC instead of failing. Kind 10 at tier
// 3 gives BASIC for seat 0 and BURST for seat 2; at tier 2 both are pistols.
int type_for(int kind, int seat, int tier) {
    if (tier != 3 || seat < 0) return BASIC;
    const Final* f = final_row(kind);
    if (f == nullptr || seat >= f->count) return BASIC;
    return f->seat[size_t(seat)];
}

// The rack name comes first, then the armory item, then the module name. NAMES is empty for BASIC,
// so a pistol without an item must go on to STEPS.
std::string title(int kind, int seat, int tier) {
    const int code = type_for(kind, seat, tier);
    if (code == ROCKET) {
        if (const Rack* r = rack(kind)) return std::string(r->name);
    }
    const armory::Item& item = armory::get_item(kind, seat, tier);
    if (!item.empty()) return std::string(item.name);
    if (code != BASIC) return std::string(NAMES[size_t(code)]);
    return std::string(STEPS[size_t(clamp_tier(tier))]);
}

std::string hint(int kind, int seat, int tier) {
    const int code = type_for(kind, seat, tier);
    switch (code) {
        case TURRET:
            // The second half names the pistol that goes with the module. Asking with a tier below
            // 3 always resolves to BASIC, so title returns a pistol and not the module again.
            return "Луч + " + title(kind, seat, 2);
        case ROCKET:
            return std::string(rocket_style(kind)) + " + " + title(kind, seat, 1);
        case COMPACT:
        case BURST:
            return "Серия из " + text::whole(rounds(kind, seat, tier));
        default:
            break;
    }
    if (code == BASIC) {
        const armory::Item& item = armory::get_item(kind, seat, tier);
        // These two item forms are told apart only in the hint; their code is still BASIC.
        if (item.form == "snub" || item.form == "magnum") return "Револьвер";
    }
    return std::string(HINTS[size_t(code)]);
}

int rounds(int kind, int seat, int tier) {
    const int code = type_for(kind, seat, tier);
    // Recurses once at most, because tier 2 never yields TURRET.
    if (code == TURRET) return rounds(kind, seat, 2);  // the pistol the rider keeps
    const armory::Item& item = armory::get_item(kind, seat, tier);
    return item.empty() ? cycle(code) : item.count;
}

// For a rocket the rack's power wins over any armory item. The seat capacity matters only in the
// last fallback, and there only for the remote codes.
double impact(int kind, int seat, int tier) {
    const int code = type_for(kind, seat, tier);
    if (code == ROCKET) {
        if (const Rack* r = rack(kind)) return r->power;
    }
    const armory::Item& item = armory::get_item(kind, seat, tier);
    if (!item.empty()) return item.power;
    return force(code, tier, seats::capacity(kind));
}

// Average damage per second over a full series: n hits in n - 1 gaps plus one reload. With 4
// rounds of 7.7, a gap of 0.1 and a reload of 1.03, the period is 1.33 s and the rate about 23.2.
double sustained(int kind, int seat, int tier, int rank) {
    const int code = type_for(kind, seat, tier);
    const double hit = impact(kind, seat, tier);
    if (code == TURRET) return hit;  // the beam's damage per second
    const double gap = cadence(kind, seat, tier, rank, false);
    // A machine gun has no closing reload, so its rate is one hit per gap.
    if (code == RAPID) return gap > 0.0 ? hit / gap : 0.0;
    const int n = rounds(kind, seat, tier);
    const double period = (n - 1) * gap + cadence(kind, seat, tier, rank, true);
    return period > 0.0 ? hit * n / period : 0.0;
}

bool remote(int code) { return code == TURRET || code == ROCKET; }

int cycle(int code) {
    // A turret counts as a pistol here, and an unknown code gets the same magazine instead of
    // indexing past SERIES.
    if (code == BASIC || code == TURRET || !valid_code(code)) return MAGAZINE;
    return SERIES[size_t(code)];
}

// Factor that cadence puts on the reload alone; above 1 means a longer wait, so 1.14 adds 14
// percent.
double pace(int kind, int seat) {
    switch (kind) {
        case 52: return seat == 2 || seat == 3 ? 1.09 : 1.0;
        case 7:
        case 29: return seat > 0 ? 1.14 : 1.0;
        case 8:
        case 14: return seat > 0 ? 1.16 : 1.0;
        case 28:
        case 30: return seat > 0 ? 1.28 : 1.08;
        case 18: return 0.94;
        case 26:
        case 31: return 1.09;
        default: return 1.0;
    }
}

double strength(int code, int tier) {
    switch (code) {
        case COMPACT: return 4.65;
        case BURST: return 7.7;
        case RAPID: return 2.08;
        case TURRET: return 10.2;
        case ROCKET: return 15.6;
        default: {
            static constexpr std::array<double, 3> PISTOL = {8.4, 9.7, 11.2};
            return PISTOL[size_t(clamp_tier(tier))];
        }
    }
}

// Only the machine gun spreads wider with distance: the extra 0.026 eases in between 24 and 40, so
// at 32 half of it applies and a still shooter gets 0.064.
double dispersion(int code, double distance, double motion) {
    switch (code) {
        case COMPACT: return 0.052 + motion;
        case RAPID: {
            const double u = std::clamp((distance - 24.0) / 16.0, 0.0, 1.0);
            return 0.051 + 0.026 * (3.0 * u * u - 2.0 * u * u * u) + 1.65 * motion;
        }
        case ROCKET: return 0.054 + 1.15 * motion;
        default: return 0.051 + motion;
    }
}

double force(int code, int tier, int seats) {
    const double base = strength(code, tier);
    if (!remote(code)) return base;
    const int n = std::clamp(seats, 0, 4);
    // A rocket on a one-seat vehicle has its own factor and must return before the table, whose
    // 1.24 is left to the turret: 15.6 * 1.16 = 18.1 against 10.2 * 1.24 = 12.6.
    if (code == ROCKET && n == 1) return base * 1.16;
    static constexpr std::array<double, 5> BY_SEATS = {1.0, 1.24, 1.0, 0.92, 0.84};
    return base * BY_SEATS[size_t(n)];
}

// `last` marks the shot that ends a series and selects the reload instead of the gap; RAPID and
// TURRET answer the same for both.
double interval(int code, int tier, bool last) {
    switch (code) {
        case COMPACT: return last ? 0.95 : 0.12;
        case BURST: return last ? 1.03 : 0.1;
        case RAPID: return 1.0 / 15.0;
        case TURRET: return 1.0;
        case ROCKET: return last ? 1.67 : 0.52;
        default: return last ? PISTOL_RELOAD : PISTOL_GAP[size_t(clamp_tier(tier))];
    }
}

double cadence(int kind, int seat, int tier, int rank, bool last) {
    const int code = type_for(kind, seat, tier);
    double gap = interval(code, tier, last);
    if (code == ROCKET) {
        if (const Rack* r = rack(kind)) gap = last ? r->reload : r->gap;
    }
    const armory::Item& item = armory::get_item(kind, seat, tier);
    // A non-empty armory item has the final say on timing, replacing even the rack's values set
    // above.
    if (!item.empty()) gap = last && code != RAPID ? item.reload : item.gap;
    if (!last || code == RAPID || code == TURRET) return gap;
    // Only the reload is scaled. A pistol reload of 1.8 at pace 1.28 takes 2.304 s, and a haste of
    // 10 cuts that to about 2.07 s.
    return gap * pace(kind, seat) * (1.0 - 0.01 * seats::haste(rank));
}

void reload_tick(Car& c, double dt) {
    if (c.rack >= 1.0) return;
    if (!(c.rack_time > 0.0)) {
        c.rack = 1.0;  // no refill time: the rack is ready at once
        return;
    }
    // rack is a filled fraction, so each step adds dt / rack_time; a negative dt adds nothing.
    c.rack = std::min(1.0, c.rack + std::max(0.0, dt) / c.rack_time);
    // Summed steps can stop just short of 1 through rounding; the snap makes the full rack exactly
    // 1.0.
    if (c.rack > 0.99999) c.rack = 1.0;
}

// The listed kinds are those with a turret or rocket seat in FINAL; a kind newly given one gets
// the default point until it has a case here.
Vec3 mount(int kind) {
    switch (kind) {
        case 24: return {-0.44, 2.86, 1.12};
        case 55: return {0.0, 2.64, -1.1};
        case 12: return {0.0, 2.43, -0.36};
        case 22: return {0.0, 2.02, 0.35};
        default: return {0.0, 1.76, 0.0};
    }
}

}  // namespace sim::modules
