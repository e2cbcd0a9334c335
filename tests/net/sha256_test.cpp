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
