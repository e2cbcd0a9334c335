// The gzip form of snapshots in the browser build: stb's deflate and inflate with our framing.

#include "net/wire.h"

namespace net::wire {

Bytes gzip(std::span<const uint8_t> data) { return stb_gzip(data); }

std::optional<Bytes> gunzip(std::span<const uint8_t> data, size_t expected) { return stb_gunzip(data, expected); }

}  // namespace net::wire
