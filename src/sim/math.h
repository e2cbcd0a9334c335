#pragma once
// Elementary functions for the simulation, the same to the last bit on every platform.
//
// glibc's libm (the server, the desktop client) and musl (the browser client built with
// Emscripten) round sin, atan2, exp and friends differently in the last place, and one
// ulp grows into a different room after a few thousand steps. Everything under src/sim
// calls these instead of <cmath>'s transcendental functions. sqrt, floor, ceil, fabs,
// fmod, trunc and round are exact in IEEE arithmetic and may come from <cmath>.
//
// Accuracy is within a few ulps of the true value over the ranges the game uses.

namespace sim::math {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 6.28318530717958647692;

double sin(double x);
double cos(double x);
// Both at once, the same bits as sin(x) and cos(x), for one range reduction.
void sincos(double x, double& s, double& c);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double asin(double x);
double acos(double x);
double exp(double x);
double log(double x);
double pow(double x, double y);
double hypot(double x, double y);

// wrap below for an x outside [0, m): through fmod.
double wrap_outside(double x, double m);
// Floor modulo: a real taken modulo m lies in [0, m) (m > 0). Inline, as most values are
// already in range, where fmod would answer x itself.
inline double wrap(double x, double m) { return x >= 0.0 && x < m ? x : wrap_outside(x, m); }
// An angle wrapped into [-PI, PI).
double wrap_angle(double a);
// 0 below a, 1 above b, and the cubic ease 3s² − 2s³ between (s the clamped fraction).
double smoothstep(double a, double b, double x);

}  // namespace sim::math
