/*
 * Checks the simulation's own math functions against the standard library, against exact values,
 * and against a digest shared with the browser build. Ordinary results go through one tolerance
 * helper, NaN results are tested separately, and the floor modulo is compared bit by bit with a
 * reference rule. The digest test at the end pulls the probe's source in directly, with its main
 * switched off by the macro.
 */
#include "sim/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Within a few ulps of glibc over the ranges the game feeds these functions.
void expect_close(const char* name, double got, double want) {
    // The tolerance is absolute up to magnitude 1 and relative above it, so results near zero,
    // such as sin close to a multiple of pi, aren't held to a vanishing margin. A wanted value of
    // 1000 allows 4e-13.
    const double tol = 4e-16 * std::max(1.0, std::fabs(want));
    EXPECT_NEAR(got, want, tol) << name;
}

TEST(Math, AgreesWithLibmOverGameRanges) {
    struct Fn {
        const char* name;
        std::function<double(double)> ours, ref;
        double lo, hi;
    };
    const Fn fns[] = {
        {"sin", [](double x) { return sim::math::sin(x); }, [](double x) { return std::sin(x); }, -400, 400},
        {"cos", [](double x) { return sim::math::cos(x); }, [](double x) { return std::cos(x); }, -400, 400},
        {"atan", [](double x) { return sim::math::atan(x); }, [](double x) { return std::atan(x); }, -50, 50},
        {"exp", [](double x) { return sim::math::exp(x); }, [](double x) { return std::exp(x); }, -30, 30},
        {"log", [](double x) { return sim::math::log(x); }, [](double x) { return std::log(x); }, 1e-6, 1e6},
        {"asin", [](double x) { return sim::math::asin(x); }, [](double x) { return std::asin(x); }, -1, 1},
        {"acos", [](double x) { return sim::math::acos(x); }, [](double x) { return std::acos(x); }, -1, 1},
    };
    for (const Fn& f : fns) {
        for (int i = 0; i <= 20000; ++i) {
            // Both ends are sampled, so asin and acos are tried at exactly -1 and 1. The sine
            // range moves in steps of 0.04.
            const double x = f.lo + (f.hi - f.lo) * i / 20000.0;
            const double want = f.ref(x);
            expect_close(f.name, f.ours(x), want);
            if (std::fabs(f.ours(x) - want) > 1e-12) return;  // one report is enough
        }
    }
}

TEST(Math, Atan2QuadrantsAndSpecialValues) {
    const double pts[][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {1, 0}, {-1, 0},
                             {3, 1e-9}, {-2, -7}, {1e-300, 5}, {0.5, -1e5}};
    // The first number of each pair is y, the second x, as in std::atan2.
    for (auto& p : pts) expect_close("atan2", sim::math::atan2(p[0], p[1]), std::atan2(p[0], p[1]));
    EXPECT_EQ(sim::math::atan2(0.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(sim::math::atan2(0.0, -1.0), sim::math::PI);
    EXPECT_TRUE(std::isnan(sim::math::atan2(NAN, 1.0)));
    EXPECT_TRUE(std::isnan(sim::math::sin(INFINITY)));
}

// A negative base works with a whole exponent and gives NaN with a fractional one. An odd multiple
// of pi wraps to the lower end, -pi.
TEST(Math, PowAndWraps) {
    EXPECT_EQ(sim::math::pow(2.0, 10.0), 1024.0);
    EXPECT_EQ(sim::math::pow(-3.0, 3.0), -27.0);
    expect_close("pow", sim::math::pow(1.7, 2.5), std::pow(1.7, 2.5));
    expect_close("pow", sim::math::pow(0.93, 120.5), std::pow(0.93, 120.5));
    EXPECT_TRUE(std::isnan(sim::math::pow(-2.0, 0.5)));
    EXPECT_DOUBLE_EQ(sim::math::wrap(-1.0, 763.68), 762.68);
    EXPECT_DOUBLE_EQ(sim::math::wrap(763.68, 763.68), 0.0);
    EXPECT_EQ(sim::math::wrap(-1e-20, 10.0), 0.0);  // r + m rounds to m: stays below m
    EXPECT_NEAR(sim::math::wrap_angle(3 * sim::math::PI), -sim::math::PI, 1e-12);
    EXPECT_NEAR(sim::math::wrap_angle(-0.5), -0.5, 1e-15);
}

// The floor modulo's short paths give the bits of the fmod-based rule for every x, the signs of
// zeros included: at the edges of one period out on either side and over a sweep.
TEST(Math, WrapIsTheFmodRuleBitForBit) {
    // fmod keeps the sign of x, so a negative remainder is lifted by m. That sum can round up to m
    // itself: x = -1e-20 with m = 10 gives 10, which the last step turns into 0. For x = -m the
    // remainder is -0.0, which is not below zero and keeps its sign.
    const auto rule = [](double x, double m) {
        double r = std::fmod(x, m);
        if (r < 0.0) r += m;
        if (r >= m) r = 0.0;
        return r;
    };
    // Comparing doubles with == would treat 0.0 and -0.0 as equal; their bits differ.
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (const double m : {763.68, sim::math::TAU, 600.0, 10.0, 1.0}) {
        std::vector<double> xs = {0.0, -0.0, m, -m, 2 * m, -2 * m, 3 * m, 1e-300, -1e-300, -1e-20, NAN, INFINITY, -INFINITY};
        for (const double edge : {m, -m, 2 * m, 0.0, -2 * m})
            for (const double toward : {-INFINITY, INFINITY}) {
                // x carries over between rounds, so each edge adds its three nearest neighbours on
                // either side. Around 0.0 these are the smallest subnormals.
                double x = edge;
                for (int k = 0; k < 3; ++k) xs.push_back(x = std::nextafter(x, toward));
            }
        // A fixed nonzero seed repeats the same xorshift sequence on every run, so a failing x can
        // be reproduced.
        uint64_t seed = 88172645463325252ull;
        for (int k = 0; k < 20000; ++k) {
            seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
            // The top 53 bits become a fraction in [0, 1), then a value in [-4m, 4m). For m = 10
            // that is -40 up to 40.
            xs.push_back((double(seed >> 11) / 9007199254740992.0 - 0.5) * 8.0 * m);
        }
        for (const double x : xs) {
            const double want = rule(x, m), got = sim::math::wrap(x, m);
            // Infinite and NaN inputs give NaN under the rule. Only NaN-ness is compared, since a
            // NaN has many bit patterns.
            if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << x;
            else EXPECT_EQ(bits(got), bits(want)) << "x=" << x << " m=" << m;
        }
    }
}

}  // namespace

#define MATH_PROBE_NO_MAIN
#include "../web/math_probe.cpp"

namespace {
// The browser build runs the same probe and must reach the same digest.
TEST(Math, DigestMatchesTheBrowserBuild) { EXPECT_EQ(math_digest(), MATH_DIGEST); }
}  // namespace
