// Our own SHA-256 (the browser build's) gives OpenSSL's digests at every length around the
// block and padding boundaries and on a long input.

#include <gtest/gtest.h>

#include <string>

#include "net/digest.h"
#include "sim/rng.h"

namespace {

namespace digest = net::digest;

TEST(Sha256, OwnMatchesOpenSsl) {
    sim::Rng r(5);
    std::string s;
    for (int n = 0; n <= 200; ++n) {
        EXPECT_EQ(digest::own_sha256(s), digest::sha256(s)) << n;
        s += char(r.range(0, 255));
    }
    std::string big(1 << 20, '\0');
    for (auto& c : big) c = char(r.range(0, 255));
    EXPECT_EQ(digest::own_sha256(big), digest::sha256(big));
    const digest::Sha256 abc = digest::own_sha256("abc");
    EXPECT_EQ(digest::hex(abc.data(), abc.size()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace

namespace {

// Fed in uneven pieces (empty ones too) the stream gives the one-shot digest, and it starts
// over after finishing.
TEST(Sha256, StreamInPiecesMatchesOneShot) {
    sim::Rng r(9);
    std::string all(5000, '\0');
    for (auto& c : all) c = char(r.range(0, 255));
    for (size_t piece : {size_t(1), size_t(7), size_t(55), size_t(63), size_t(64), size_t(65), size_t(1000)}) {
        digest::Sha256Stream s;
        for (size_t at = 0; at < all.size(); at += piece) {
            s.add({});
            s.add(std::string_view(all).substr(at, piece));
        }
        EXPECT_EQ(s.finish(), digest::sha256(all)) << piece;
        s.add("abc");
        EXPECT_EQ(s.finish(), digest::sha256("abc")) << piece;
    }
}

}  // namespace
