/*
 * Pins number formatting that rounds exact halves away from zero, never prints a negative zero and
 * does not depend on the locale. Hand-picked cases cover ties, clamped decimals, extremes and
 * non-finite values. A seeded random sweep then compares the results with printf, leaving out the
 * ties on which the two rules differ.
 */
#include "sim/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "sim/rng.h"

namespace {

using sim::text::fixed;
using sim::text::fixed_comma;

TEST(Text, FixedCases) {
    struct Case {
        double v;
        int decimals;
        const char* want;
    } const cases[] = {
        {6.764, 1, "6.8"},
        {3.5461, 2, "3.55"},
        {0.18114, 2, "0.18"},
        {0.96, 1, "1.0"},
        {0.0, 2, "0.00"},
        {7.0, 0, "7"},
        {0.001, 1, "0.0"},
        {123456.789, 3, "123456.789"},
        {-1.25, 1, "-1.3"},     // exactly halfway: away from zero
        {0.25, 1, "0.3"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},
        {4.35, 1, "4.3"},       // 4.35 is stored just below the half
        {2.675, 2, "2.67"},
        {-0.0, 1, "0.0"},       // no "-0.0"
        {-0.04, 1, "0.0"},
        {-0.06, 1, "-0.1"},
        {1e-300, 3, "0.000"},
        {5e-324, 0, "0"},
        {1.5, -3, "2"},         // decimals clamp to 0..MAX_DECIMALS
        {1.0, 40, "1.000000000000000"},
        {1e22, 0, "10000000000000000000000"},
        {std::nan(""), 1, "nan"},
        {-std::numeric_limits<double>::infinity(), 1, "-inf"},
    };
    // Rounding must follow the stored binary value. 2.675 is held slightly below the half and
    // gives 2.67, but multiplying by 100 first would round to 267.5 and end as 2.68.
    for (const Case& c : cases) EXPECT_EQ(fixed(c.v, c.decimals), c.want) << c.v << " / " << c.decimals;
}

TEST(Text, CommaVariants) {
    EXPECT_EQ(fixed_comma(3.5461, 2), "3,55");
    EXPECT_EQ(fixed_comma(15.0, 0), "15");
    EXPECT_EQ(sim::text::comma("Кузов 8.5 · на ходу 3.55 с"), "Кузов 8,5 · на ходу 3,55 с");
    EXPECT_EQ(sim::text::whole(-42), "-42");
    // The smallest int64_t has no positive counterpart, so negating it before printing the digits
    // would overflow.
    EXPECT_EQ(sim::text::whole(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(Text, RoundHalfAway) {
    EXPECT_EQ(sim::text::round_half_away(2.5), 3);
    EXPECT_EQ(sim::text::round_half_away(-2.5), -3);
    EXPECT_EQ(sim::text::round_half_away(2.4999), 2);
    EXPECT_EQ(sim::text::round_half_away(-0.4), 0);
    EXPECT_EQ(sim::text::round_half_away(std::nan("")), 0);
    // Values beyond the int64_t range must saturate before the conversion, because casting such a
    // double is undefined in C++.
    EXPECT_EQ(sim::text::round_half_away(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(sim::text::round_half_away(-1e300), std::numeric_limits<int64_t>::min());
}

// Away from exact halves the texts equal printf's in the C locale, over a wide range of
// magnitudes (the huge ones take the long-number path).
TEST(Text, AgreesWithCLocalePrintf) {
    // The fixed seed makes a failing value come up again on the next run.
    sim::Rng rng(5);
    char buf[512];
    for (int i = 0; i < 20000; ++i) {
        const double mag = std::ldexp(1.0, int(rng.range(-40, 90)));
        const double v = rng.uniform(-1.0, 1.0) * mag;
        const int d = int(rng.range(0, 6));
        // Prints 40 digits more than asked for. If the first extra digit is 5 and the other 39 are
        // zero, the value is a tie: 0.25 at one decimal is skipped, since printf gives 0.2 and
        // fixed gives 0.3.
        std::snprintf(buf, sizeof buf, "%.*f", d + 40, v);
        const std::string exact = buf;
        if (exact.find_first_not_of('0', exact.size() - 39) == std::string::npos &&
            exact[exact.size() - 40] == '5')
            continue;  // exactly halfway: printf takes ties to even
        std::snprintf(buf, sizeof buf, "%.*f", d, v);
        std::string want = buf;
        // Drops the sign only when no nonzero digit is left: -0.04 at one decimal prints as -0.0
        // and becomes 0.0, while -0.1 keeps its sign.
        if (want.find_first_not_of("-0.") == std::string::npos && want[0] == '-') want.erase(0, 1);
        ASSERT_EQ(fixed(v, d), want) << v << " / " << d;
    }
}

}  // namespace
