#pragma once
// Profile files come from disk, where anything may have happened to them: load
// must refuse or repair every text, and what it accepts must survive a save and
// a reload unchanged and drive the garage without faults. Two targets share this:
// whole files (fuzz_profile) and one key of a good record (fuzz_profile_field).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/profile.h"

namespace profile_fuzz {

using json = nlohmann::json;

constexpr const char* KEYS[] = {"starter", "selected", "stowed", "slot", "coins", "economy", "parts",
                                "crew", "skills", "loadouts", "mission", "progress", "best", "road_best",
                                "road_cycle", "total", "owned", "damage_locks", "sites", "stars",
                                "career", "raced", "other"};

// A record that passes the strict check, so that mutating one key reaches the repairs.
inline const json& good() {
    static const json record = [] {
        json zeros = json::array({0, 0, 0, 0});
        json bays = json::array({zeros, zeros, zeros, zeros});
        return json{{"starter", 4}, {"selected", 4}, {"stowed", json::object()}, {"slot", 0}, {"coins", 500},
                    {"economy", 2}, {"parts", bays}, {"crew", zeros}, {"skills", bays}, {"loadouts", bays},
                    {"mission", 0}, {"progress", 0}, {"best", 0.0}, {"road_best", 0}, {"road_cycle", 0},
                    {"total", 0}};
    }();
    return record;
}

inline void check(std::string_view text) {
    auto loaded = net::Profile::load(text);
    if (!loaded) return;
    // Written back and read again, the record is the same and needs no repair.
    auto again = net::Profile::load(net::Profile::encode(loaded->record));
    if (!again || again->changed || !(again->record == loaded->record)) __builtin_trap();

    net::Profile p;
    p.data = loaded->record;
    (void)p.spec();
    (void)p.spec(true);
    (void)p.prices(p.data.parts[std::size_t(p.data.slot)], p.model(p.data.slot));
    p.ensure_inventory();
    (void)p.inventory();
    for (int op = 0; op <= 9; ++op)
        for (int arg : {-1, 0, 1, 2, 3, 4, 5, 10, 12, 24, 52, 55, 255})
            (void)p.command(op, arg, false);
    sim::Car c;
    c.earned = 5;
    c.damage_silver = 1;
    c.paid_damage.push_back({3.0, "x", true, 3});
    c.paid_site = 4;
    p.credit(c, 1e9);
    if (!net::Profile::load(net::Profile::encode(p.data))) __builtin_trap();
}

}  // namespace profile_fuzz

