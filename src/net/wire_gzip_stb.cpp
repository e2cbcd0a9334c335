// gzip (RFC 1952) over stb's deflate and inflate: the form the browser build uses, where zlib is
// not available. The framing (header, CRC-32 and size trailer) is ours; stb only compresses and
// inflates the raw deflate data. Built natively too, so the tests hold it against zlib.

#include <array>
#include <climits>
#include <cstdlib>

#include "net/wire.h"
#include "net/wire_bytes.h"

// Private copies of the two stb decoders this file needs; nothing else of them is used.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG  // the zlib reader comes with the PNG reader
#define STBI_NO_STDIO
#define STBI_NO_SIMD
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace net::wire {

namespace {

constexpr uint8_t ID1 = 31, ID2 = 139, DEFLATE = 8;
constexpr uint8_t FHCRC = 2, FEXTRA = 4, FNAME = 8, FCOMMENT = 16, RESERVED = 0xE0;
constexpr size_t GZIP_HEAD = 10, GZIP_TRAILER = 8;
constexpr size_t ZLIB_HEAD = 2, ZLIB_TRAILER = 4;  // stb writes a zlib stream: header, adler-32
constexpr int QUALITY = 5;  // stb's match search depth; snapshots are small

uint32_t crc32(const uint8_t* p, size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 255] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Skips a zero-terminated header field; false when it runs past `end`.
bool skip_string(size_t& at, size_t end, std::span<const uint8_t> b) {
    while (at < end && b[at] != 0) ++at;
    if (at >= end) return false;
    ++at;
    return true;
}

}  // namespace

Bytes stb_gzip(std::span<const uint8_t> data) {
    if (data.size() > size_t(INT_MAX / 2)) return {};
    if (data.empty()) {
        // stb writes no block at all for no data; deflate needs one final (empty, fixed) block.
        return {ID1, ID2, DEFLATE, 0, 0, 0, 0, 0, 0, 255, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    }
    int length = 0;
    // stb reads the input only; its signature predates const.
    unsigned char* z = stbi_zlib_compress(const_cast<unsigned char*>(data.data()), int(data.size()), &length, QUALITY);
    if (!z) return {};
    if (length < int(ZLIB_HEAD + ZLIB_TRAILER)) {
        STBIW_FREE(z);
        return {};
    }
    const size_t raw = size_t(length) - ZLIB_HEAD - ZLIB_TRAILER;
    Bytes out(GZIP_HEAD + raw + GZIP_TRAILER, 0);
    out[0] = ID1;
    out[1] = ID2;
    out[2] = DEFLATE;
    out[9] = 255;  // operating system: unknown
    std::copy(z + ZLIB_HEAD, z + ZLIB_HEAD + raw, out.begin() + GZIP_HEAD);
    STBIW_FREE(z);
    bytes::put32(out.data() + GZIP_HEAD + raw, crc32(data.data(), data.size()));
    bytes::put32(out.data() + GZIP_HEAD + raw + 4, uint32_t(data.size()));
    return out;
}

std::optional<Bytes> stb_gunzip(std::span<const uint8_t> b, size_t expected) {
    if (b.size() < GZIP_HEAD + GZIP_TRAILER || b.size() > size_t(INT_MAX / 2) || expected >= size_t(INT_MAX / 2))
        return std::nullopt;
    if (b[0] != ID1 || b[1] != ID2 || b[2] != DEFLATE || (b[3] & RESERVED)) return std::nullopt;
    const size_t end = b.size() - GZIP_TRAILER;
    const uint8_t flags = b[3];
    size_t at = GZIP_HEAD;
    if (flags & FEXTRA) {
        if (at + 2 > end) return std::nullopt;
        at += 2 + bytes::get16(b.data() + at);
        if (at > end) return std::nullopt;
    }
    if ((flags & FNAME) && !skip_string(at, end, b)) return std::nullopt;
    if ((flags & FCOMMENT) && !skip_string(at, end, b)) return std::nullopt;
    if (flags & FHCRC) {
        if (at + 2 > end || bytes::get16(b.data() + at) != uint16_t(crc32(b.data(), at))) return std::nullopt;
        at += 2;
    }
    // A fixed buffer with one spare byte: stb refuses to write past it (never its growing form),
    // and a stream that inflates to more than it claims cannot fit. stb's bit reader looks a few
    // bytes ahead of the last code, so the trailer goes along as its slack; the CRC and size
    // checks below tell a stream that really ran into it.
    Bytes out(expected + 1);
    const int n = stbi_zlib_decode_noheader_buffer(reinterpret_cast<char*>(out.data()), int(out.size()),
                                                   reinterpret_cast<const char*>(b.data() + at), int(b.size() - at));
    if (n < 0 || size_t(n) != expected) return std::nullopt;
    out.resize(expected);
    if (bytes::get32(b.data() + end) != crc32(out.data(), out.size())) return std::nullopt;
    if (bytes::get32(b.data() + end + 4) != uint32_t(expected)) return std::nullopt;
    return out;
}

}  // namespace net::wire
