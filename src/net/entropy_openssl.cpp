// Random bytes on native builds: OpenSSL's generator, seeded by the system.

#include <climits>
#include <openssl/rand.h>

#include "net/entropy.h"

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

}  // namespace net::entropy
