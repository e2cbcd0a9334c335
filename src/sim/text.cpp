/*
 * Turns a double into a whole count of its last decimal place and only then into digits, so
 * rounding happens once, on the exact bits. fixed() splits the value into mantissa and exponent,
 * scales it by a power of ten in 128 bits, applies the exponent as a shift and then places the
 * point. Products too wide for 128 bits go through an array of 32-bit limbs. The comma helpers
 * rework the finished text, and no state is kept between calls.
 */
#include "sim/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace sim::text {

namespace {

using u128 = unsigned __int128;

std::string u128_digits(u128 n) {
    if (n == 0) return "0";
    std::string out;
    while (n != 0) {
        out.push_back(char('0' + int(n % 10)));
        n /= 10;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// n × 2^shift in decimal, for the huge values whose product leaves 128 bits.
std::string shifted_digits(u128 n, int shift) {
    std::vector<uint32_t> limbs;  // little-endian base 2^32
    for (int i = 0; i < 4; ++i) limbs.push_back(uint32_t(n >> (32 * i)));
    // Whole words of the shift become zero limbs at the low end: a shift of 70 adds two limbs and
    // leaves 6 bits for the loop below.
    limbs.insert(limbs.begin(), size_t(shift / 32), 0u);
    const int bits = shift % 32;
    if (bits != 0) {
        uint32_t carry = 0;
        for (uint32_t& l : limbs) {
            const uint64_t w = (uint64_t(l) << bits) | carry;
            l = uint32_t(w);
            carry = uint32_t(w >> 32);
        }
        if (carry != 0) limbs.push_back(carry);
    }
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();

    // Repeated division by 10^9 yields nine decimal digits at a time, lowest first.
    std::vector<uint32_t> chunks;
    while (!limbs.empty()) {
        uint64_t rem = 0;
        for (size_t i = limbs.size(); i-- > 0;) {
            // rem stays below 10^9, so cur fits 64 bits and its quotient fits one limb.
            const uint64_t cur = (rem << 32) | limbs[i];
            limbs[i] = uint32_t(cur / 1000000000u);
            rem = cur % 1000000000u;
        }
        chunks.push_back(uint32_t(rem));
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    }
    if (chunks.empty()) return "0";
    std::string out = std::to_string(chunks.back());
    for (size_t i = chunks.size() - 1; i-- > 0;) {
        std::string part = std::to_string(chunks[i]);
        // Chunks below the top one need their leading zeros: chunks 1 and 5 make 1000000005, not
        // 15.
        out.append(9 - part.size(), '0');
        out += part;
    }
    return out;
}

}  // namespace

std::string fixed(double v, int decimals) {
    const int d = std::clamp(decimals, 0, MAX_DECIMALS);
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";

    const bool negative = std::signbit(v);
    // |v| = m × 2^e exactly, m a 53-bit integer.
    int exp2 = 0;
    const double frac = std::frexp(std::fabs(v), &exp2);
    const uint64_t m = uint64_t(std::ldexp(frac, 53));
    const int e = exp2 - 53;

    u128 scale = 1;
    for (int i = 0; i < d; ++i) scale *= 10;
    const u128 n = u128(m) * scale;  // below 2^103

    std::string digits;
    if (e >= 0) {
        // n is below 2^103, so a shift of up to 24 stays below 2^127.
        digits = e <= 24 ? u128_digits(n << e) : shifted_digits(n, e);
    } else {
        const int k = -e;
        u128 q = 0;
        if (k < 128) {
            // 0.25 at one decimal: m = 2^52, n = 10 * 2^52 and k = 54, so q is 2 and rem equals
            // half, which rounds q up to 3.
            q = n >> k;
            const u128 rem = n & ((u128(1) << k) - 1);
            const u128 half = u128(1) << (k - 1);
            if (rem >= half) ++q;  // exactly halfway goes away from zero
        }
        // k >= 128: |v| × 10^d < 2^103 / 2^128 is far below one half.
        digits = u128_digits(q);
    }

    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    // Guarantees a digit before the point: "3" with one decimal becomes "03" and is cut into
    // "0.3".
    if (digits.size() < size_t(d) + 1) digits.insert(0, size_t(d) + 1 - digits.size(), '0');
    std::string out;
    if (negative && !zero) out.push_back('-');
    out.append(digits, 0, digits.size() - size_t(d));
    if (d > 0) {
        out.push_back('.');
        out.append(digits, digits.size() - size_t(d), std::string::npos);
    }
    return out;
}

std::string fixed_comma(double v, int decimals) { return comma(fixed(v, decimals)); }

std::string comma(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

std::string whole(int64_t v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the text must end at res.ptr.
    return std::string(buf, res.ptr);
}

int64_t round_half_away(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double LIMIT = 9223372036854775808.0;
    if (v >= LIMIT) return std::numeric_limits<int64_t>::max();
    // The comparison is strict because -2^63 itself fits in int64_t.
    if (v < -LIMIT) return std::numeric_limits<int64_t>::min();
    const double r = std::round(v);
    if (r >= LIMIT) return std::numeric_limits<int64_t>::max();
    return int64_t(r);
}

}  // namespace sim::text
