#pragma once
// SHA-256 digests. Natively OpenSSL's libcrypto computes them; the browser
// build has a small implementation of its own, checked against these.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace net::digest {

using Sha256 = std::array<std::uint8_t, 32>;

Sha256 sha256(std::string_view bytes);

// Our own SHA-256: the browser build's `sha256`, built everywhere so the native tests hold it
// against OpenSSL's.
Sha256 own_sha256(std::string_view bytes);

// The digest as 64 lower-case hex characters.
std::string sha256_hex(std::string_view bytes);

// Bytes as lower-case hex, two characters each.
std::string hex(const std::uint8_t* bytes, std::size_t count);

}  // namespace net::digest
