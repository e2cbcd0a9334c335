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

// SHA-256 over bytes fed in pieces: our own code on every build, so a digest over a long run of
// records is the same natively and in the browser without holding them all.
class Sha256Stream {
public:
    Sha256Stream() { reset(); }
    void add(std::string_view bytes);
    // The digest of everything added since the start; the stream then starts over.
    Sha256 finish();

private:
    void reset();
    std::uint32_t h_[8];
    std::uint8_t held_[64];
    std::size_t count_ = 0;  // bytes in held_
    std::uint64_t total_ = 0;
};

// The digest as 64 lower-case hex characters.
std::string sha256_hex(std::string_view bytes);

// Bytes as lower-case hex, two characters each.
std::string hex(const std::uint8_t* bytes, std::size_t count);

}  // namespace net::digest
