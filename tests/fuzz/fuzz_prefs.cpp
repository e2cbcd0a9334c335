// The preferences file comes from disk, where anything may be in it: reading must give values
// in range, and what a save writes over any file must read back as exactly what was saved.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/prefs.h"

namespace {

using client::prefs::Prefs;

bool in_range(const Prefs& p) {
    return p.quality >= 0 && p.quality <= 4 && std::isfinite(p.chase_zoom) && p.chase_zoom >= -1.0 &&
           p.chase_zoom <= 1.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool career : {false, true}) {
        const Prefs read = client::prefs::parse(text, career);
        if (!in_range(read) || (!career && read.chase_zoom != 0.0)) __builtin_trap();

        // Values the file did not hold, so the save changes it.
        Prefs wanted{(read.quality + 1) % 5, read.chase_zoom == 0.5 ? -0.25 : 0.5, !read.voices};
        const std::string written = client::prefs::merged(text, wanted, career);
        if (!career) wanted.chase_zoom = 0.0;
        if (!(client::prefs::parse(written, career) == wanted)) __builtin_trap();
        // Saving the same values again changes nothing.
        if (client::prefs::merged(written, wanted, career) != written) __builtin_trap();
    }
    return 0;
}
