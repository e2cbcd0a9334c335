#pragma once
// JSON text written straight into a kept buffer, byte for byte as a JSON document's compact
// dump (invalid bytes replaced) writes it, so that a save builds no document. Writing an
// object's members in key order is the caller's part.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/room.h"

namespace net::text {

void put_int(std::string& out, std::int64_t v);
void put_bool(std::string& out, bool v);
// A real number as the dump writes it: the shortest text that reads back the same; null
// when not finite.
void put_real(std::string& out, double v);
// A quoted text, escaped as the dump escapes it. One that is not well-formed UTF-8 goes
// through the JSON library: its bytes replaced, or with strict its error thrown as the
// document's plain dump does.
void put_text(std::string& out, std::string_view s, bool strict = false);

// Damage locks as [[expiry, victim, wreck, paid], ...]; with `zero_unknown` an expiry that is not
// finite is written 0.0 rather than null.
void put_damage(std::string& out, const std::vector<sim::DamageLock>& rows, bool zero_unknown);

// Whether text is one JSON value exactly as the dump writes it. Conservative: a text with an
// escaped object key, say, counts as not.
bool dump_form(std::string_view text);

// A stored JSON value's text as the dump writes it: copied when already in that form, else
// parsed and dumped. False, and nothing written, when it is not JSON.
bool put_value(std::string& out, std::string_view text);

}  // namespace net::text
