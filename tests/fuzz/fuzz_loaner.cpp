// Build codes come from the command line and the page address: decoding must refuse every text
// that is not the exact form, so whatever it accepts writes back to the very same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/loaner.h"

namespace {

std::string digits(const net::Row4& row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + row[std::size_t(i)]);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto profile = sim::loaner::from_text(text);
    if (profile.has_value() != sim::loaner::decode(text).has_value()) __builtin_trap();
    if (!profile) return 0;
    const net::ProfileRecord& r = profile->data;
    if (text.size() > sim::loaner::MAX_LENGTH || !profile->key.empty()) __builtin_trap();
    if (r.slot < 0 || r.slot > 3) __builtin_trap();
    const auto b = std::size_t(r.slot);
    const int n = r.crew[b] + 1;
    std::string back = std::to_string(profile->model(r.slot)) + "," + digits(r.parts[b], 3) + "," +
                       std::to_string(n) + "," + digits(r.loadouts[b], n) + "," + digits(r.skills[b], n);
    if (back != text || r.parts[b][3] != r.loadouts[b][0]) __builtin_trap();
    (void)profile->spec();
    return 0;
}
