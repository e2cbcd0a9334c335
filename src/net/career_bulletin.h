#pragma once
// The career bulletin and the bot roster as the JSON the client's career feed reads.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/career.h"

namespace net {

// Every key the room builds; the server adds its own ("live", "roster", ...) to the result.
nlohmann::json bulletin_json(const sim::CareerBulletin& b);

// A member the server adds to the bulletin: its key and its value already as JSON text.
struct BulletinExtra {
    std::string_view key;
    std::string_view value;
};

// bulletin_json(b) with the extras set on it (an extra replaces a key of the same name), as its
// dump() would write it, byte for byte, but written directly rather than through a document.
std::string bulletin_text(const sim::CareerBulletin& b, std::span<const BulletinExtra> extras = {});
// The same text into out (cleared first), whose memory is kept from call to call.
void bulletin_text_into(std::string& out, const sim::CareerBulletin& b, std::span<const BulletinExtra> extras = {});

// Roster rows: [slot, kind, total, coins, purchases, last, plan name, plan cost].
nlohmann::json roster_json(const std::vector<sim::RosterRow>& rows);

}  // namespace net
