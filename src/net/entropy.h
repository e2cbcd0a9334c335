#pragma once
// Cryptographically strong random bytes (OpenSSL natively, getentropy over the browser's crypto
// in the browser build). Identity tokens and guest keys come from here, never from the
// simulation's seeded generator.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace net::entropy {

// `count` random bytes, or nothing when the system has no random source.
std::optional<std::vector<std::uint8_t>> bytes(std::size_t count);

// Fills `out` with `count` random bytes; false (and `out` untouched or partly
// filled, never to be used) when no random source answered.
bool fill(std::uint8_t* out, std::size_t count);

}  // namespace net::entropy
