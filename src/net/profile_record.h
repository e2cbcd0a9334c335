#pragma once
// The profile record: a player's garage as the profile file stores it.
//
// Standard library only, so that every reader of a record (the room's career bots,
// the test-drive builds, the HUD) can hold one without the file's JSON.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/room.h"

namespace net {

// Four small integers: upgrade levels [engine, tires, frame, driver gear], a bay's
// weapon tiers by seat, or its crew ranks by seat.
using Row4 = std::array<int, 4>;
// One Row4 per garage bay: 0 the selected fleet car, 1 dump truck 52, 2 excavator 55,
// 3 minibus 10.
using Bays4 = std::array<Row4, 4>;

// An owned fleet car that is not in bay 0 (`stowed`, by kind).
struct StowedCar {
    Row4 parts{};
    int crew = 0;
    Row4 loadout{};
    Row4 skills{};

    bool operator==(const StowedCar&) const = default;
};

struct ProfileRecord {
    // The sixteen keys of a new record.
    int starter = 3;
    int selected = 3;
    std::map<int, StowedCar> stowed;
    int slot = 0;
    std::int64_t coins = 120;
    int economy = 2;
    Bays4 parts{};
    Row4 crew{};
    Bays4 skills{};
    Bays4 loadouts{};
    int mission = 0;
    int progress = 0;
    double best = 0.0;
    int road_best = 0;
    int road_cycle = 0;
    std::int64_t total = 0;

    // Keys that a record gains later; absent in a new record.
    std::optional<std::vector<int>> owned;  // absent: every vehicle counts as owned
    std::optional<std::vector<sim::DamageLock>> damage_locks;  // unix-time expiries
    std::optional<std::map<std::string, double>> sites;  // site id as text -> unix time
    std::optional<int> stars;
    std::optional<int> paid_lap;
    std::optional<int> air_ids;
    std::optional<std::string> career;  // the career checkpoint, as the JSON text it is stored as
    std::optional<bool> raced;

    // What a reader of this version does not understand is kept as it was read
    // (JSON text) and written back: entries of `stowed` that are not a fleet
    // car's record, and keys of the file this version does not know.
    std::map<std::string, std::string> stowed_other;
    std::map<std::string, std::string> other;

    bool operator==(const ProfileRecord&) const;
};

}  // namespace net
