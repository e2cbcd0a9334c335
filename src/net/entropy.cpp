// The part of the random source that is the same on every build; `fill` is entropy_openssl.cpp
// natively and entropy_web.cpp in the browser.

#include "net/entropy.h"

namespace net::entropy {

std::optional<std::vector<std::uint8_t>> bytes(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    if (!fill(out.data(), count)) return std::nullopt;
    return out;
}

}  // namespace net::entropy
