/*
 * Checks that log lines never carry a profile token. A run of 32 or more hex digits is replaced as
 * a whole by one marker, while shorter runs and the short groups of an IPv6 address pass
 * unchanged. The second half sends lines through out and err and reads them back from nested
 * captures, where the innermost living one takes each line.
 */
#include "net/log.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, TokensNeverReachALine) {
    // Exactly 32 digits, the shortest run that counts as a token.
    const std::string token = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"JOIN room=1 slot=0 humans=1", "JOIN room=1 slot=0 humans=1"},
        {"ABUSE peer=::1 reason=no hello", "ABUSE peer=::1 reason=no hello"},
        {"ABUSE peer=fe80::1ff:fe23:4567:890a reason=x", "ABUSE peer=fe80::1ff:fe23:4567:890a reason=x"},
        {"open /d/pilot_" + token + ".json failed", "open /d/pilot_<token>.json failed"},
        {token, "<token>"},
        {token.substr(1), token.substr(1)},  // 31 digits: not a token
        {token + "ABCDEF" + " " + token, "<token> <token>"},
        {"a" + token + "z", "<token>z"},  // a run of hex is masked whole
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(net::log::masked(c.in), c.out) << c.in;

    net::log::Capture outer;
    {
        net::log::Capture inner;
        net::log::out("KORVETH READY " + token);
        net::log::err("Profile " + token + ": save failed");
        EXPECT_EQ(inner.out, std::vector<std::string>{"KORVETH READY <token>"});
        EXPECT_TRUE(inner.err_has("Profile <token>: save failed"));
        EXPECT_FALSE(inner.err_has(token));
    }
    net::log::err("after");  // the inner capture is gone: the outer one takes it
    EXPECT_TRUE(outer.out.empty());
    EXPECT_EQ(outer.err, std::vector<std::string>{"after"});
}

}  // namespace
