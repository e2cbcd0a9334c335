#pragma once
// Numbers in player texts, written the same on every machine.
//
// printf and iostreams follow the process locale (a Russian locale writes "3,5" by itself,
// another one "3.5", and some group thousands), and the browser's libc++ has no
// floating-point std::to_chars. These helpers work on the exact binary value with integer
// arithmetic only, so the server, the desktop and the browser print identical texts.
// Russian texts want a decimal comma: use `fixed_comma` (or `comma` on a finished text).

#include <cstdint>
#include <string>
#include <string_view>

namespace sim::text {

// The largest number of decimals `fixed` writes; more are clamped to it.
inline constexpr int MAX_DECIMALS = 15;

// v with exactly `decimals` digits after a point, like "%.Nf" in the C locale: the exact
// binary value is rounded to the nearest, and a value exactly halfway goes away from zero
// (0.25 at one decimal is "0.3", −2.5 at none is "-3"). `decimals` is clamped to
// 0..MAX_DECIMALS. A result that rounds to zero carries no minus sign ("0.0", not "-0.0").
// NaN is written "nan", infinities "inf" and "-inf".
std::string fixed(double v, int decimals);

// `fixed` with a decimal comma: fixed_comma(3.546, 2) is "3,55".
std::string fixed_comma(double v, int decimals);

// The text with every '.' replaced by ','.
std::string comma(std::string_view s);

// A whole number in decimal, like "%d".
std::string whole(int64_t v);

// The nearest whole number, halves away from zero (round(2.5) = 3, round(−2.5) = −3).
// NaN gives 0; values beyond the 64-bit range saturate.
int64_t round_half_away(double v);

}  // namespace sim::text
