#include "net/digest.h"

#include <openssl/evp.h>

namespace net::digest {

Sha256 sha256(std::string_view bytes) {
    Sha256 out{};
    unsigned int size = 0;
    // One-shot EVP digest: cannot fail for SHA-256 short of memory exhaustion,
    // in which case the all-zero digest is returned.
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != out.size())
        out.fill(0);
    return out;
}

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
