// The browser build's gzip (stb's deflate and inflate, our framing) held against zlib's, both
// ways, and its refusals of streams that are damaged or inflate to another size.

#include <gtest/gtest.h>

#include <zlib.h>

#include "net/wire.h"
#include "sim/rng.h"

namespace {

using net::wire::Bytes;
namespace wire = net::wire;

// Inputs of the sizes and kinds snapshots have: empty, tiny, repetitive, random, the largest.
std::vector<Bytes> samples() {
    std::vector<Bytes> out{{}, {42}, Bytes(4096, 0)};
    sim::Rng r(77);
    Bytes noise(1500), text;
    for (auto& b : noise) b = uint8_t(r.range(0, 255));
    for (int i = 0; i < 300; ++i) text.insert(text.end(), {'s', 'n', 'a', 'p', uint8_t('0' + i % 10)});
    out.push_back(noise);
    out.push_back(text);
    return out;
}

TEST(WireGzip, StbAndZlibReadEachOthersStreams) {
    for (const Bytes& data : samples()) {
        const Bytes ours = wire::stb_gzip(data), theirs = wire::gzip(data);
        ASSERT_GE(ours.size(), 18u) << data.size();
        EXPECT_EQ(ours[0], 31);
        EXPECT_EQ(ours[1], 139);
        EXPECT_EQ(wire::gunzip(ours, data.size()), data) << "zlib reads stb's stream of " << data.size();
        EXPECT_EQ(wire::stb_gunzip(theirs, data.size()), data) << "stb reads zlib's stream of " << data.size();
        EXPECT_EQ(wire::stb_gunzip(ours, data.size()), data) << data.size();
    }
    // Compression that pays on a snapshot-like input.
    EXPECT_LT(wire::stb_gzip(Bytes(4096, 0)).size(), 100u);
}

// A gzip stream with a file name, a comment, an extra field and a header CRC, written by zlib.
Bytes zlib_with_header(const Bytes& data) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    static Bytef name[] = "snapshot", comment[] = "x", extra[] = {1, 2, 3};
    gz_header h{};
    h.name = name;
    h.comment = comment;
    h.extra = extra;
    h.extra_len = 3;
    h.hcrc = 1;
    EXPECT_EQ(deflateSetHeader(&z, &h), Z_OK);
    Bytes out(deflateBound(&z, uLong(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

TEST(WireGzip, StbReadsOptionalHeaderFields) {
    const Bytes data = samples()[4];
    const Bytes z = zlib_with_header(data);
    EXPECT_EQ(wire::stb_gunzip(z, data.size()), data);
    // Cut inside the file name: the header runs into the trailer.
    EXPECT_FALSE(wire::stb_gunzip(Bytes(z.begin(), z.begin() + 22), data.size()));
    // A changed name letter (offset 17) or header CRC (26): refused by both, as the header CRC says.
    for (size_t at : {17u, 26u}) {
        Bytes bad = z;
        bad[at] ^= 1;
        EXPECT_FALSE(wire::stb_gunzip(bad, data.size())) << at;
        EXPECT_FALSE(wire::gunzip(bad, data.size())) << at;
    }
}

TEST(WireGzip, StbRefusesDamagedOrMisstatedStreams) {
    const Bytes data = samples()[4];
    const Bytes good = wire::stb_gzip(data);
    struct Case {
        const char* what;
        Bytes bytes;
        size_t expected;
    };
    auto changed = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    const Case cases[] = {
        {"one byte fewer than it inflates to", good, data.size() - 1},
        {"one byte more than it inflates to", good, data.size() + 1},
        {"wrong magic", changed(1, 138), data.size()},
        {"not deflate", changed(2, 7), data.size()},
        {"reserved flag", changed(3, 0x20), data.size()},
        {"damaged CRC", changed(good.size() - 8, uint8_t(good[good.size() - 8] ^ 1)), data.size()},
        {"damaged size trailer", changed(good.size() - 1, 1), data.size()},
        {"truncated", Bytes(good.begin(), good.end() - 9), data.size()},
        {"header only", Bytes(good.begin(), good.begin() + 10), data.size()},
        {"empty", {}, 0},
    };
    for (const Case& k : cases) EXPECT_FALSE(wire::stb_gunzip(k.bytes, k.expected)) << k.what;
    // A stream that inflates far beyond what it claims stops at the fixed buffer.
    const Bytes bomb = wire::gzip(Bytes(1 << 20, 0));
    EXPECT_FALSE(wire::stb_gunzip(bomb, 4096));
    EXPECT_FALSE(wire::gunzip(bomb, 4096));
}

}  // namespace

// The kept compressor must send what `compact` of the joined parts sends, message after
// message, whatever the split: compressed when it pays, the plain bytes when it does not
// (too small to pay, or beyond the largest snapshot).
TEST(WireGzip, KeptCompactorSendsWhatCompactSends) {
    std::vector<Bytes> inputs = samples();
    sim::Rng r(5);
    Bytes big(5000);
    for (auto& b : big) b = uint8_t(r.range(0, 3));
    inputs.push_back(big);  // over the largest snapshot: sent plain
    wire::Compactor kept;
    for (int round = 0; round < 2; ++round)
        for (const Bytes& data : inputs)
            for (size_t split : {size_t(0), data.size() / 3, data.size() > 46 ? data.size() - 46 : data.size(), data.size()}) {
                SCOPED_TRACE(testing::Message() << data.size() << " split at " << split);
                const std::span<const uint8_t> all(data);
                const auto got = kept.compact(all.first(split), all.subspan(split));
                EXPECT_EQ(Bytes(got.begin(), got.end()), wire::compact(data));
            }
}
