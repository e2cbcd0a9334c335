// Any request target is refused, or names a relative file with no way up, no hidden segment,
// no control byte and no backslash; the answer is stable when fed back as a target.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <string_view>

#include "net/io/http_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view target(reinterpret_cast<const char*>(data), size);
    const auto name = net::http_files::normalise(target);
    if (!name) return 0;
    const std::string_view n = *name;
    if (n.empty() || n.front() == '/' || n.back() == '/') std::abort();
    size_t start = 0;
    while (start <= n.size()) {
        const size_t slash = std::min(n.find('/', start), n.size());
        const std::string_view seg = n.substr(start, slash - start);
        if (seg.empty() || seg.front() == '.') std::abort();
        start = slash + 1;
    }
    for (const char c : n)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') std::abort();
    // Its own name, asked again, is the same file (when no escape was needed to say it, and
    // it is short enough to ask for: a folder's target grows by "index.html").
    if (n.find_first_of("%?#") == std::string_view::npos && 1 + n.size() <= net::http_files::TARGET_LIMIT) {
        const auto again = net::http_files::normalise("/" + std::string(n));
        if (!again || *again != n) std::abort();
    }
    (void)net::http_files::content_type(n);
    return 0;
}
