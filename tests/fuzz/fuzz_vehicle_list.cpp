// Feeds the vehicle-list reader arbitrary bytes: it must never crash, never take more rows than
// it has room for, and hand back rows whose ids follow their places and whose colours are six hex
// digits (a bad row becomes a plain one, with a line saying why).

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vehicles/garage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int room = size > 0 ? 1 + data[0] % 96 : 96;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    garage::ListRead got = garage::parse_list(text, 4, room, "fuzz.json");
    if (int(got.rows.size()) > room) std::abort();
    for (size_t i = 0; i < got.rows.size(); ++i) {
        const garage::Row& r = got.rows[i];
        if (r.id != 4 + int(i) || r.name.empty()) std::abort();
        for (const auto* c : {&r.body, &r.trim}) {
            if (!*c || (*c)->size() != 6) std::abort();
            for (char ch : **c)
                if (!std::isxdigit(static_cast<unsigned char>(ch))) std::abort();
        }
    }
    return 0;
}
