// SHA-256 in the browser build, which has no OpenSSL: our own implementation.

#include "net/digest.h"

namespace net::digest {

Sha256 sha256(std::string_view bytes) { return own_sha256(bytes); }

}  // namespace net::digest
