// fmath: the transcendental functions of the simulation (sin, cos, atan2, hypot, pow, exp, log,
// log1p), in double and in float. They are computed here with our own range reductions and
// polynomials, from additions, multiplications, divisions and square roots alone, so that every build
// of the game (the native one and the Windows one, with different C libraries) computes bit-identical
// worlds. The results are within a few ulps of the true values; the float forms compute in double and
// round once.
//
// Square roots, floor, ceil and trunc stay with <cmath>: the standard fixes their results exactly, and
// every C library we build with keeps to it. Rounding to the nearest whole number is here: the Windows
// build's C library rounds the number just below one half (0.49999997f, 0.49999999999999994) up to 1.
#pragma once

#include <cmath>
#include <cstdint>

namespace fmath {

double sin(double x);
double cos(double x);
// sin and cos of one angle at once, bit for bit what `sin` and `cos` give.
void sincos(double x, double& s, double& c);
double atan2(double y, double x);
double hypot(double x, double y);
double exp(double x);
double log(double x);
double log1p(double x);
// Powers with a whole-number exponent are computed by repeated squaring in double-double arithmetic
// and so come out correctly rounded in all but freak cases.
double pow(double x, double y);

float sin(float x);
float cos(float x);
void sincos(float x, float& s, float& c);
float atan2(float y, float x);
float hypot(float x, float y);
float exp(float x);
float log(float x);
float log1p(float x);
float pow(float x, float y);

// Use this, never std::round, lround or roundf: the Windows build's C library rounds 0.49999997f up to 1.
// std::round on every build: the nearest whole number, halves away from zero, the sign kept (-0.3 gives
// -0); what is already whole (from 2^23, 2^52 on), infinite or not a number comes back as it is.
inline float round(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return x;
    float t = static_cast<float>(static_cast<std::int32_t>(x));  // exact: |x| < 2^23
    const float frac = x - t;                                     // exact too
    if (frac >= 0.5f) t += 1.0f;
    else if (frac <= -0.5f) t -= 1.0f;
    return std::copysign(t, x);
}
inline double round(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return x;
    double t = static_cast<double>(static_cast<std::int64_t>(x));
    const double frac = x - t;
    if (frac >= 0.5) t += 1.0;
    else if (frac <= -0.5) t -= 1.0;
    return std::copysign(t, x);
}

}  // namespace fmath
