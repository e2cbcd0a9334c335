#pragma once
// The career bulletin and the bot roster as the JSON the client's career feed reads.

#include <vector>

#include <nlohmann/json.hpp>

#include "sim/career.h"

namespace net {

// Every key the room builds; the server adds its own ("live", "roster", ...) to the result.
nlohmann::json bulletin_json(const sim::CareerBulletin& b);

// Roster rows: [slot, kind, total, coins, purchases, last, plan name, plan cost].
nlohmann::json roster_json(const std::vector<sim::RosterRow>& rows);

}  // namespace net
