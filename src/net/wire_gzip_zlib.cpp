// The gzip form of snapshots on native builds, through zlib. The codec itself never includes
// zlib: the browser build takes these two functions from stb (wire_gzip_stb.cpp).

#include <zlib.h>

#include <climits>

#include "net/wire.h"

namespace net::wire {

Bytes gzip(std::span<const uint8_t> data) {
    if (data.size() > UINT_MAX / 2) return {};
    z_stream z{};
    // windowBits 15 + 16 asks zlib for the gzip wrapper (RFC 1952) rather than a zlib stream.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    Bytes out(deflateBound(&z, uLong(data.size())) + 32);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const size_t written = out.size() - z.avail_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return {};
    out.resize(written);
    return out;
}

struct Compactor::Stream {
    z_stream z{};
    bool ready = false;
};

Compactor::Compactor() : stream_(std::make_unique<Stream>()) {}

Compactor::~Compactor() {
    if (stream_->ready) deflateEnd(&stream_->z);
}

bool Compactor::_deflate(std::span<const uint8_t> head, std::span<const uint8_t> tail) {
    if (head.size() + tail.size() > UINT_MAX / 2) return false;
    z_stream& z = stream_->z;
    // The same settings as `gzip`; a reset stream writes what a fresh one would.
    if (!stream_->ready) {
        if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
        stream_->ready = true;
    } else if (deflateReset(&z) != Z_OK) {
        return false;
    }
    out_.resize(deflateBound(&z, uLong(head.size() + tail.size())) + 32);
    z.next_out = out_.data();
    z.avail_out = uInt(out_.size());
    z.next_in = const_cast<Bytef*>(head.data());
    z.avail_in = uInt(head.size());
    if (deflate(&z, Z_NO_FLUSH) != Z_OK || z.avail_in != 0) return false;
    z.next_in = const_cast<Bytef*>(tail.data());
    z.avail_in = uInt(tail.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
    out_.resize(out_.size() - z.avail_out);
    return true;
}

std::optional<Bytes> gunzip(std::span<const uint8_t> data, size_t expected) {
    if (data.size() > UINT_MAX / 2 || expected > UINT_MAX / 2) return std::nullopt;
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    // One spare byte: a stream that inflates to more than it claims must not fit.
    Bytes out(expected + 1);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const size_t written = out.size() - z.avail_out;
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole || written != expected) return std::nullopt;
    out.resize(written);
    return out;
}

}  // namespace net::wire
