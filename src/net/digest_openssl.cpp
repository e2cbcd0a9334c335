// SHA-256 on native builds: OpenSSL's libcrypto.

#include <openssl/evp.h>

#include "net/digest.h"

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

}  // namespace net::digest
