#include "net/entropy.h"

#include <climits>
#include <openssl/rand.h>

namespace net::entropy {

bool fill(std::uint8_t* out, std::size_t count) {
    while (count > 0) {
        int chunk = count > std::size_t(INT_MAX) ? INT_MAX : int(count);
        if (RAND_bytes(out, chunk) != 1) return false;
        out += chunk;
        count -= std::size_t(chunk);
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> bytes(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    if (!fill(out.data(), count)) return std::nullopt;
    return out;
}

}  // namespace net::entropy
