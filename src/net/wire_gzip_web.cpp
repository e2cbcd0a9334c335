// The gzip form of snapshots in the browser build: stb's deflate and inflate with our framing.

#include "net/wire.h"

namespace net::wire {

Bytes gzip(std::span<const uint8_t> data) { return stb_gzip(data); }

// stb compresses in one call: the parts are joined into a kept buffer first.
struct Compactor::Stream {
    Bytes joined;
};

Compactor::Compactor() : stream_(std::make_unique<Stream>()) {}

Compactor::~Compactor() = default;

bool Compactor::_deflate(std::span<const uint8_t> head, std::span<const uint8_t> tail) {
    Bytes& joined = stream_->joined;
    joined.assign(head.begin(), head.end());
    joined.insert(joined.end(), tail.begin(), tail.end());
    out_ = stb_gzip(joined);
    return !out_.empty();
}

std::optional<Bytes> gunzip(std::span<const uint8_t> data, size_t expected) { return stb_gunzip(data, expected); }

}  // namespace net::wire
