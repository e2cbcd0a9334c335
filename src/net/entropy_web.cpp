// Random bytes in the browser build: getentropy, which Emscripten serves from the browser's
// crypto.getRandomValues (and Node's crypto under the tests).

#include <unistd.h>

#include "net/entropy.h"

namespace net::entropy {

bool fill(std::uint8_t* out, std::size_t count) {
    constexpr std::size_t MOST = 256;  // getentropy's limit per call
    while (count > 0) {
        const std::size_t chunk = count < MOST ? count : MOST;
        if (getentropy(out, chunk) != 0) return false;
        out += chunk;
        count -= chunk;
    }
    return true;
}

}  // namespace net::entropy
