/*
 * Computes the elementary functions by cutting the argument down to a small interval, evaluating a
 * fixed polynomial there and rebuilding the result from the part taken off. Sine and cosine share
 * one reduction by quarter turns, and the arc functions all end in atan through atan2. pow
 * multiplies for small whole exponents and otherwise goes through log and exp. Nothing holds
 * state, so a result depends on the arguments alone. The order of operations is part of the
 * result: regrouping a sum that is equal in algebra can change the last bit.
 */
#include "sim/math.h"

#include <algorithm>
#include <cmath>

// Range reduction and polynomial kernels in the style of the classic fdlibm routines,
// using only IEEE-exact operations (+, −, ×, ÷, sqrt, frexp, ldexp), so every platform
// computes the same bits. Build with -ffp-contract=off so no compiler fuses a multiply-add.

namespace sim::math {
namespace {

// pi/2 is split in three so that n * PIO2_1 is exact while n fits in about 20 bits; the two
// smaller parts then restore what the first subtraction lacks.
constexpr double PIO2_1 = 1.57079632673412561417e+00;   // first 33 bits of pi/2
constexpr double PIO2_2 = 6.07710050630396597660e-11;   // next 33 bits
constexpr double PIO2_3 = 2.02226624871116645580e-21;   // the rest
constexpr double INV_PIO2 = 6.36619772367581382433e-01;

// Inlined into their callers: the call and the spill of r cost as much as a short kernel.
[[gnu::always_inline]] inline double kernel_sin(double x) {
    // Valid only for the reduced range of about ±pi/4; larger arguments must pass through reduce
    // first.
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    // x is added last and whole, so the rounding of the small correction barely touches the
    // result.
    return x + (z * x) * (S1 + z * r);
}

// Same range as kernel_sin. The cosine is even, so the sign of r does not matter here.
[[gnu::always_inline]] inline double kernel_cos(double x) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    // (1.0 - w) - hz is the rounding error made in w; adding it back keeps the bits that 1 - z/2
    // dropped. Algebraically it is zero, so simplifying it away would cost accuracy.
    return w + (((1.0 - w) - hz) + z * r);
}

// x = n * pi/2 + r with |r| <= about pi/4; returns n mod 4.
[[gnu::always_inline]] inline int reduce(double x, double& r) {
    // Within pi/4 the argument is already reduced, so it passes through unrounded in quadrant 0.
    if (std::fabs(x) <= 0.785398163397448279) {
        r = x;
        return 0;
    }
    if (std::fabs(x) > 1.0e9) x = std::fmod(x, TAU);  // far outside any game value: stay finite
    // Rounds to the nearest quarter turn. For x = 2, floor(1.273 + 0.5) gives n = 1 and r =
    // 0.4292; for x = -2, n = -1 and r = -0.4292.
    const double n = std::floor(x * INV_PIO2 + 0.5);
    r = ((x - n * PIO2_1) - n * PIO2_2) - n * PIO2_3;
    const long long q = (long long)n;
    // C++ remainders keep the sign of the dividend, so the +4 brings n = -1 to quadrant 3 instead
    // of -1.
    return int(((q % 4) + 4) % 4);
}

}  // namespace

// The quadrant picks kernel and sign from sin(r + q * pi/2). For x = -2, quadrant 3 gives
// -cos(-0.4292) = -0.9093.
double sin(double x) {
    if (!std::isfinite(x)) return x - x;  // NaN for inf and NaN
    double r;
    switch (reduce(x, r)) {
        case 0: return kernel_sin(r);
        case 1: return kernel_cos(r);
        case 2: return -kernel_sin(r);
        default: return -kernel_cos(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    double r;
    switch (reduce(x, r)) {
        case 0: return kernel_cos(r);
        case 1: return -kernel_sin(r);
        case 2: return -kernel_cos(r);
        default: return kernel_sin(r);
    }
}

// Uses the same reduction, kernels and quadrant signs as sin and cos; a change to either of those
// must be repeated here, or the promised equality of bits is lost.
void sincos(double x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = x - x;
        return;
    }
    double r;
    const int q = reduce(x, r);
    const double ks = kernel_sin(r), kc = kernel_cos(r);
    switch (q) {
        case 0: s = ks; c = kc; break;
        case 1: s = kc; c = -ks; break;
        case 2: s = -ks; c = -kc; break;
        default: s = -kc; c = ks; break;
    }
}

double tan(double x) { return sin(x) / cos(x); }

// Uses atan(a) = atan(c) + atan((a - c) / (1 + a*c)) with c = 0.5, 1, 1.5 or infinity, chosen by
// id, so the polynomial sees only small values. For x = 2, id is 2, a becomes 0.5 / 4 = 0.125, and
// 0.9828 + 0.1244 gives 1.1071.
double atan(double x) {
    static constexpr double ATANHI[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                        9.82793723247329054082e-01, 1.57079632679489655800e+00};
    static constexpr double ATANLO[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                        1.39033110312309984516e-17, 6.12323399573676603587e-17};
    static constexpr double AT[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01,
                                    1.42857142725034663711e-01,  -1.11111104054623557880e-01,
                                    9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                                    6.66107313738753120669e-02,  -5.83357013379057348645e-02,
                                    4.97687799461593236017e-02,  -3.65315727442169155270e-02,
                                    1.62858201153657823623e-02};
    if (std::isnan(x)) return x;
    const bool neg = std::signbit(x);
    double a = std::fabs(x);
    // From 2^66 on, infinity included, the result no longer differs from pi/2 in double precision.
    if (a >= 7.3786976294838206464e19) return neg ? -(ATANHI[3] + ATANLO[3]) : ATANHI[3] + ATANLO[3];
    int id;
    if (a < 0.4375) {
        // Below 2^-27 the cubic term is lost in rounding; returning x also keeps the sign of zero.
        if (a < 7.450580596923828125e-9) return x;
        id = -1;
    } else if (a < 1.1875) {
        if (a < 0.6875) {
            id = 0;
            a = (2.0 * a - 1.0) / (2.0 + a);
        } else {
            id = 1;
            a = (a - 1.0) / (a + 1.0);
        }
    } else if (a < 2.4375) {
        id = 2;
        a = (a - 1.5) / (1.0 + 1.5 * a);
    } else {
        id = 3;
        a = -1.0 / a;
    }
    const double z = a * a;
    const double w = z * z;
    const double s1 = z * (AT[0] + w * (AT[2] + w * (AT[4] + w * (AT[6] + w * (AT[8] + w * AT[10])))));
    const double s2 = w * (AT[1] + w * (AT[3] + w * (AT[5] + w * (AT[7] + w * AT[9]))));
    double res;
    if (id < 0) {
        res = a - a * (s1 + s2);
    } else {
        // ATANLO holds the part of atan(c) that ATANHI cannot represent, folded in while the terms
        // are still small.
        res = ATANHI[id] - ((a * (s1 + s2) - ATANLO[id]) - a);
    }
    return neg ? -res : res;
}

double atan2(double y, double x) {
    // The part of pi that the double PI drops, used for points left of the y axis.
    constexpr double PI_LO = 1.2246467991473531772e-16;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 0.0) {
        // A zero y keeps its sign, and a negative zero x counts as the negative side, which gives
        // ±PI.
        if (x > 0.0 || (x == 0.0 && !std::signbit(x))) return y;
        return std::copysign(PI, y);
    }
    if (x == 0.0) return std::copysign(PI / 2, y);
    if (std::isinf(x)) {
        if (std::isinf(y)) return std::copysign(x > 0 ? PI / 4 : 3 * PI / 4, y);
        return x > 0 ? std::copysign(0.0, y) : std::copysign(PI, y);
    }
    if (std::isinf(y)) return std::copysign(PI / 2, y);
    // The quotient is never 0/0 or inf/inf here, since the cases above took those. For y = 1, x =
    // -1, a is pi/4 and the result PI - pi/4 = 3pi/4.
    const double a = atan(std::fabs(y / x));
    if (x > 0.0) return std::copysign(a, y);
    return std::copysign(PI - (a - PI_LO), y);
}

double asin(double x) {
    // Written as a negated test so that NaN is caught too.
    if (!(std::fabs(x) <= 1.0)) return std::nan("");
    // The product (1 - x)(1 + x) keeps digits near ±1 that 1 - x*x would lose to cancellation.
    return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
    if (!(std::fabs(x) <= 1.0)) return std::nan("");
    return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

// Writes x as k * ln 2 + r with |r| at most about 0.35, then scales e^r by 2^k. For x = 1, k = 1,
// r = 0.3069, y = 1.3591, and doubling gives 2.7183.
double exp(double x) {
    constexpr double LN2_HI = 6.93147180369123816490e-01, LN2_LO = 1.90821492927058770002e-10,
                     INV_LN2 = 1.44269504088896338700e+00;
    constexpr double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03,
                     P3 = 6.61375632143793436117e-05, P4 = -1.65339022054652515390e-06,
                     P5 = 4.13813679705723846039e-08;
    if (std::isnan(x)) return x;
    if (x > 709.782712893383973096) return HUGE_VAL;
    if (x < -745.13321910194110842) return 0.0;
    if (std::fabs(x) < 3.7252902984e-09) return 1.0 + x;
    const double k = std::floor(x * INV_LN2 + 0.5);
    const double hi = x - k * LN2_HI;
    const double lo = k * LN2_LO;
    const double r = hi - lo;
    const double t = r * r;
    const double c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    // Equals 1 + r + r*c / (2 - c), but takes hi and lo separately so that the rounding in r does
    // not reach the result.
    const double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
    return std::ldexp(y, int(k));
}

double log(double x) {
    constexpr double LN2_HI = 6.93147180369123816490e-01, LN2_LO = 1.90821492927058770002e-10;
    constexpr double LG1 = 6.666666666666735130e-01, LG2 = 3.999999999940941908e-01,
                     LG3 = 2.857142874366239149e-01, LG4 = 2.222219843214978396e-01,
                     LG5 = 1.818357216161805012e-01, LG6 = 1.531383769920937332e-01,
                     LG7 = 1.479819860511658591e-01;
    if (std::isnan(x) || x < 0.0) return std::nan("");
    if (x == 0.0) return -HUGE_VAL;
    if (std::isinf(x)) return x;
    int e;
    double m = std::frexp(x, &e);  // m in [0.5, 1)
    // Moves m into about [0.707, 1.414), so x near 1 gets e = 0 and no large terms cancel. For x =
    // 8, frexp gives 0.5 and 4, which become 1 and 3, and the result is 3 ln 2.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        e -= 1;
    }
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double w = z * z;
    const double t1 = w * (LG2 + w * (LG4 + w * LG6));
    const double t2 = z * (LG1 + w * (LG3 + w * (LG5 + w * LG7)));
    const double r = t2 + t1;
    const double hfsq = 0.5 * f * f;
    const double de = double(e);
    return de * LN2_HI - ((hfsq - (s * (hfsq + r) + de * LN2_LO)) - f);
}

// A zero exponent or a base of 1 answers 1 even when the other argument is NaN, so that test must
// precede the NaN test.
double pow(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool integral = std::floor(y) == y;
    if (integral && std::fabs(y) <= 64.0) {
        // Small whole powers by squaring: exact where the true value is representable.
        unsigned n = unsigned(std::fabs(y));
        // Each set bit of n multiplies in the current square: 3^5 has bits 101, so acc goes 3,
        // then 3 * 81 = 243. A negative exponent takes the reciprocal at the end.
        double base = x, acc = 1.0;
        while (n) {
            if (n & 1u) acc *= base;
            base *= base;
            n >>= 1;
        }
        return y < 0 ? 1.0 / acc : acc;
    }
    if (x == 0.0) return y > 0 ? 0.0 : HUGE_VAL;
    if (x < 0.0) {
        if (!integral) return std::nan("");
        const double v = exp(y * log(-x));
        // A negative base has a real power only for whole y; an odd y gives the negative sign.
        return std::fmod(y, 2.0) != 0.0 ? -v : v;
    }
    return exp(y * log(x));
}

double hypot(double x, double y) { return std::sqrt(x * x + y * y); }

double wrap_outside(double x, double m) {
    // One period out, as a road distance or half-loop gap mostly is, costs no fmod: there
    // fmod(x, m) is exactly x − m above (Sterbenz) and x itself below, so the bits are the same.
    if (x >= m && x < m + m) return x - m;
    if (x < 0.0 && x > -m) {
        const double r = x + m;
        // A tiny negative x, such as -1e-20, rounds to m itself when m is added; zero keeps the
        // result below m.
        return r >= m ? 0.0 : r;
    }
    double r = std::fmod(x, m);
    if (r < 0.0) r += m;
    if (r >= m) r = 0.0;  // r + m rounded up to m
    return r;
}

// The range is half open: a = PI wraps to -PI.
double wrap_angle(double a) { return wrap(a + PI, TAU) - PI; }

double smoothstep(double a, double b, double x) {
    const double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return 3 * s * s - 2 * s * s * s;
}

}  // namespace sim::math
