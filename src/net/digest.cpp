// Hex forms of digests, the same on every build; the digest itself is digest_openssl.cpp natively
// and digest_web.cpp in the browser.

#include "net/digest.h"

namespace net::digest {

std::string hex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += DIGITS[bytes[i] >> 4];
        out += DIGITS[bytes[i] & 15];
    }
    return out;
}

std::string sha256_hex(std::string_view bytes) {
    Sha256 d = sha256(bytes);
    return hex(d.data(), d.size());
}

}  // namespace net::digest
