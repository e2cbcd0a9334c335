#pragma once
// JSON text written straight into a kept buffer, byte for byte as a JSON document's compact
// dump (invalid bytes replaced) writes it, so that a save builds no document. Writing an
// object's members in key order is the caller's part.

#include <cstdint>
#include <string>
#include <string_view>

namespace net::text {

void put_int(std::string& out, std::int64_t v);
void put_bool(std::string& out, bool v);
// A real number as the dump writes it: the shortest text that reads back the same; null
// when not finite.
void put_real(std::string& out, double v);
// A quoted text. Printable ASCII is copied; anything else goes through the JSON library.
void put_text(std::string& out, std::string_view s);

// Whether text is one JSON value exactly as the dump writes it. Conservative: a text with
// \u escapes, bytes outside printable ASCII or escaped object keys counts as not.
bool dump_form(std::string_view text);

// A stored JSON value's text as the dump writes it: copied when already in that form, else
// parsed and dumped. False, and nothing written, when it is not JSON.
bool put_value(std::string& out, std::string_view text);

}  // namespace net::text
