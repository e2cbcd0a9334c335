/*
 * Turns build codes into profiles and join specs, and sets up the test-drive demos. Every code
 * goes through `decode`, which checks the shape first and then the values against the vehicle's
 * own limits; `from_text` wraps the record in a profile, and `build_spec` asks that profile for
 * its spec. HuntScenes joins this path to the hunt staging: the base class calls back into
 * `_build`, which leaves the profile in `_staged` for `stage_scene` to hand out. `pair` has to run
 * before `start_pair`, as both work on slots 1 and 2.
 */
#include "sim/loaner.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sim/fleet.h"
#include "sim/pods.h"
#include "sim/room.h"
#include "sim/seats.h"
#include "sim/workshop.h"

namespace sim::loaner {

namespace {

// True for an empty string too, so `fields` tests for that itself.
bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Digit i of a field already checked to be digits.
int digit(std::string_view field, std::size_t i) { return field[i] - '0'; }

// The five fields, each 1..4 digits; nothing for any other shape.
std::optional<std::array<std::string_view, 5>> fields(std::string_view text) {
    // The views point into text and are valid only as long as its characters are.
    std::array<std::string_view, 5> out;
    std::size_t n = 0, start = 0;
    // Runs one past the end so that the last field is closed just as a comma would close it.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ',') continue;
        // Stops a sixth field before it is written past the array.
        if (n == out.size()) return std::nullopt;
        std::string_view f = text.substr(start, i - start);
        if (f.empty() || f.size() > 4 || !all_digits(f)) return std::nullopt;
        out[n++] = f;
        start = i + 1;
    }
    if (n != out.size()) return std::nullopt;
    return out;
}

// The garage bay counted from 1, or 0 for a vehicle that is not special: 52 gives 1, 10 gives 3,
// 12 gives 0.
int bay_of(int kind) {
    auto it = std::find(SPECIAL.begin(), SPECIAL.end(), kind);
    return it == SPECIAL.end() ? 0 : int(it - SPECIAL.begin()) + 1;
}

}  // namespace

std::optional<net::ProfileRecord> decode(std::string_view text) {
    if (text.size() > MAX_LENGTH) return std::nullopt;
    auto parsed = fields(text);
    if (!parsed) return std::nullopt;
    const auto& [f_kind, f_parts, f_count, f_tiers, f_ranks] = *parsed;

    int kind = 0;
    for (char ch : f_kind) kind = kind * 10 + (ch - '0');  // at most four digits
    if (std::to_string(kind) != f_kind) return std::nullopt;  // a leading zero
    const int bay = bay_of(kind);
    if (bay == 0 && fleet::index_of(kind) < 0) return std::nullopt;

    if (f_parts.size() != 3 || f_count.size() != 1) return std::nullopt;
    const int n = digit(f_count, 0);
    if (n < 1 || n > seats::capacity(kind)) return std::nullopt;
    // A field has at most four digits, so this also keeps n within the four-seat rows filled
    // below.
    if (f_tiers.size() != std::size_t(n) || f_ranks.size() != std::size_t(n)) return std::nullopt;

    std::array<int, 3> levels{};
    for (std::size_t i = 0; i < 3; ++i) {
        levels[i] = digit(f_parts, i);
        if (levels[i] > 3) return std::nullopt;
    }
    net::Row4 tiers{}, ranks{};
    for (int s = 0; s < n; ++s) {
        tiers[size_t(s)] = digit(f_tiers, size_t(s));
        ranks[size_t(s)] = digit(f_ranks, size_t(s));
        if (tiers[size_t(s)] > seats::limit(kind, s) || ranks[size_t(s)] > 3) return std::nullopt;
    }

    net::ProfileRecord r = net::Profile::fresh();
    r.slot = bay;
    // Only a fleet car is named by its kind; a special vehicle is named by its bay in slot.
    if (bay == 0) r.selected = r.starter = kind;
    r.coins = 0;
    const auto b = size_t(bay);
    // The driver's weapon tier is stored twice, here and in loadouts, and both must agree.
    // "12,333,3,223,333" gives parts {3, 3, 3, 2}, crew 2 and loadouts {2, 2, 3, 0}.
    r.parts[b] = {levels[0], levels[1], levels[2], tiers[0]};
    r.crew[b] = n - 1;
    r.loadouts[b] = tiers;
    r.skills[b] = ranks;
    return r;
}

std::optional<net::Profile> from_text(std::string_view text) {
    auto record = decode(text);
    if (!record) return std::nullopt;
    std::optional<net::Profile> p(std::in_place);
    p->data = std::move(*record);
    return p;
}

std::optional<JoinSpec> build_spec(std::string_view text) {
    auto profile = from_text(text);
    if (!profile) return std::nullopt;
    return profile->spec();
}

net::Profile HuntScenes::stage_scene(int idx, const std::string& custom) {
    _staged.reset();
    HuntDrive::stage_scene(idx, custom);
    // Every scene's own code decodes, so a profile is always staged; the empty one is only a guard.
    net::Profile out = _staged ? std::move(*_staged) : net::Profile{};
    // Moving the profile out leaves the optional engaged, so it is emptied by hand.
    _staged.reset();
    return out;
}

std::optional<JoinSpec> HuntScenes::_build(std::string_view code) {
    auto profile = from_text(code);
    if (!profile) return std::nullopt;
    // A refused code never gets here and leaves `_staged` as it was. The spec is then read from
    // `_staged`, since profile has been moved from.
    _staged = std::move(profile);
    return _staged->spec();
}

void pair(Room& room) {
    struct Demo {
        int slot, kind;
        std::vector<int> levels;
        double d, lane;
    };
    const Demo demos[] = {{1, 7, {3, 3, 3, 0}, 15.0, 1.4}, {2, 6, {0, 0, 0, 0}, 15.8, -1.7}};
    for (const Demo& demo : demos) {
        JoinSpec spec;
        spec.kind = demo.kind;
        spec.levels = demo.levels;
        room.join(demo.slot, spec);
        Car& c = room.cars[size_t(demo.slot)];
        room._place(c, demo.d, demo.lane, 0);
        c.shield = 0;  // joining gives a start shield; the demo cars stand unprotected
    }
}

void start_pair(Room& room) {
    for (int slot : {1, 2}) room.cars[size_t(slot)].started = true;
}

void damage_demo(Car& c) {
    c.wear[3] = 0.34 * c.axle;
    c.wear_time = workshop::WEAR_LIFE;
    // Bit 4 and the index given to `broken` mean the same body corner and must change together.
    c.mask |= 1 << 4;
    workshop::broken(c, 4);
    pods::break_side(c, pods::LEFT);
    pods::break_side(c, pods::RIGHT);
}

}  // namespace sim::loaner
