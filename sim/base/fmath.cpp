// fmath: see fmath.hpp. Every function here uses only +, -, *, /, sqrt, floor, frexp and ldexp, whose
// results IEEE arithmetic fixes exactly, so the same arguments give the same bits on every build.
//
// Index of this file
// [SECTION] Constants and double-double helpers
// [SECTION] exp, log, log1p, pow
// [SECTION] sin, cos
// [SECTION] atan2, hypot
// [SECTION] Float forms
#include "sim/base/fmath.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace fmath {

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Constants and double-double helpers

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// ln 2 in two parts; the high part has its low bits zero so that k * LN2_HI is exact for |k| < 2^20.
constexpr double LN2_HI = 6.93147180369123816490e-01;
constexpr double LN2_LO = 1.90821492927058770002e-10;
constexpr double INV_LN2 = 1.44269504088896338700e+00;

// pi / 2 in three parts of 33 bits each, for the reduction of sin and cos.
constexpr double PIO2_1 = 1.57079632673412561417e+00;
constexpr double PIO2_2 = 6.07710050630396597660e-11;
constexpr double PIO2_3 = 2.02226624871116645580e-21;
constexpr double TWO_OVER_PI = 6.36619772367581382433e-01;

// pi and pi / 2 as the nearest double and the rest.
constexpr double PI_HI = 3.141592653589793116e+00;
constexpr double PI_LO = 1.2246467991473532e-16;
constexpr double PIO2_HI = 1.5707963267948966192e+00;
constexpr double PIO2_LO = 6.123233995736766e-17;

constexpr double SQRT1_2 = 7.07106781186547524401e-01;

// A number as the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct DD {
    double hi = 0.0;
    double lo = 0.0;
};

DD quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's split of a double into two halves of 26 bits (no fused multiply-add needed).
DD split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

DD two_prod(double a, double b) {
    const double p = a * b;
    const DD sa = split(a);
    const DD sb = split(b);
    return {p, ((sa.hi * sb.hi - p) + sa.hi * sb.lo + sa.lo * sb.hi) + sa.lo * sb.lo};
}

DD dd_mul(DD a, DD b) {
    DD p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

// 1 / a, to nearly double-double precision before the final rounding.
double dd_recip(DD a) {
    const double q1 = 1.0 / a.hi;
    const DD p = two_prod(q1, a.hi);
    const double rest = ((1.0 - p.hi) - p.lo) - q1 * a.lo;
    return q1 + rest / a.hi;
}

bool is_whole(double y) { return std::floor(y) == y; }

// ---------------------------------------------------------------------------------------------------
// [SECTION] exp, log, log1p, pow

// e^r for |r| <= ln 2 / 2: the Taylor series to r^13 (the rest is below 1e-17 relative).
double exp_reduced(double r) {
    constexpr double C[] = {
        1.0 / 6227020800.0,  // 1/13!
        1.0 / 479001600.0,   // 1/12!
        1.0 / 39916800.0,    // 1/11!
        1.0 / 3628800.0,     // 1/10!
        1.0 / 362880.0,      // 1/9!
        1.0 / 40320.0,       // 1/8!
        1.0 / 5040.0,        // 1/7!
        1.0 / 720.0,         // 1/6!
        1.0 / 120.0,         // 1/5!
        1.0 / 24.0,          // 1/4!
        1.0 / 6.0,           // 1/3!
        0.5,                 // 1/2!
    };
    double p = 0.0;
    for (double c : C) p = (p + c) * r;
    // p = r/2 + r^2/6 + ...: e^r = 1 + r + r * p
    return 1.0 + (r + r * p);
}

// log(1 + f) for f = m - 1, m in [sqrt(1/2), sqrt(2)): with s = f / (2 + f), log(1 + f) = 2 atanh(s)
// = 2s + s R, R = 2 (s^2/3 + s^4/5 + ...), and 2s = f - s f, so log(1 + f) = f - s (f - R).
double log1p_reduced(double f) {
    const double s = f / (2.0 + f);
    const double z = s * s;
    double r = 0.0;
    for (int k = 12; k >= 1; --k) r = (r + 2.0 / (2.0 * k + 1.0)) * z;
    return f - s * (f - r);
}

// x^n for a whole n with |n| * |binary exponent of x| small enough that nothing overflows; computed by
// repeated squaring with about 100 bits of precision.
double pow_whole(double x, double n) {
    const bool invert = n < 0;
    std::uint64_t k = static_cast<std::uint64_t>(invert ? -n : n);
    DD result{1.0, 0.0};
    DD base{x, 0.0};
    while (k != 0) {
        if ((k & 1) != 0) result = dd_mul(result, base);
        k >>= 1;
        if (k != 0) base = dd_mul(base, base);
    }
    return invert ? dd_recip(result) : result.hi + result.lo;
}

}  // namespace

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.782712893384) return INF;
    if (x < -745.1332191019412) return 0.0;
    const double k = std::floor(x * INV_LN2 + 0.5);
    const double r = (x - k * LN2_HI) - k * LN2_LO;
    return std::ldexp(exp_reduced(r), static_cast<int>(k));
}

double log(double x) {
    if (std::isnan(x)) return x;
    if (x < 0.0) return NaN;
    if (x == 0.0) return -INF;
    if (std::isinf(x)) return x;
    int e = 0;
    double m = std::frexp(x, &e);  // m in [0.5, 1)
    if (m < SQRT1_2) {
        m *= 2.0;
        e -= 1;
    }
    const double f = m - 1.0;  // exact
    const double k = static_cast<double>(e);
    return k * LN2_HI + (log1p_reduced(f) + k * LN2_LO);
}

double log1p(double x) {
    if (std::isnan(x)) return x;
    if (x < -1.0) return NaN;
    if (x == -1.0) return -INF;
    if (std::isinf(x)) return x;
    const double u = 1.0 + x;
    if (u == 1.0) return x;
    // log(u) is off from log(1 + x) by the rounding of u; the factor x / (u - 1) puts it back.
    return log(u) * (x / (u - 1.0));
}

double pow(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return NaN;
    const bool whole = is_whole(y);
    const bool odd = whole && std::fabs(y) < 9007199254740992.0 && std::fmod(y, 2.0) != 0.0;
    if (std::isinf(y)) {
        const double ax = std::fabs(x);
        if (ax == 1.0) return 1.0;
        return (ax > 1.0) == (y > 0.0) ? INF : 0.0;
    }
    if (x == 0.0) {
        const double mag = y > 0.0 ? 0.0 : INF;
        return odd ? std::copysign(mag, x) : mag;
    }
    if (std::isinf(x)) {
        const double mag = y > 0.0 ? INF : 0.0;
        return (x < 0.0 && odd) ? -mag : mag;
    }
    double sign = 1.0;
    if (x < 0.0) {
        if (!whole) return NaN;
        if (odd) sign = -1.0;
        x = -x;
    }
    int e = 0;
    std::frexp(x, &e);
    const double scale = std::fabs(y) * static_cast<double>(e < 0 ? -e : (e == 0 ? 1 : e));
    if (whole && scale <= 900.0) return sign * pow_whole(x, y);
    return sign * exp(y * log(x));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] sin, cos

namespace {

// sin r and cos r for |r| <= pi/4 (a little more after the reduction's rounding): Taylor series to
// r^17 and r^18.
double sin_reduced(double r) {
    const double z = r * r;
    double p = 0.0;
    // 1/17!, 1/15!, ..., 1/3! with alternating signs, from the highest power down
    constexpr double C[] = {
        1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
        1.0 / 362880.0,          -1.0 / 5040.0,          1.0 / 120.0,        -1.0 / 6.0,
    };
    for (double c : C) p = (p + c) * z;
    return r + r * p;
}

double cos_reduced(double r) {
    const double z = r * r;
    double p = 0.0;
    constexpr double C[] = {
        -1.0 / 6402373705728000.0, 1.0 / 20922789888000.0, -1.0 / 87178291200.0, 1.0 / 479001600.0,
        -1.0 / 3628800.0,          1.0 / 40320.0,          -1.0 / 720.0,         1.0 / 24.0,
    };
    for (double c : C) p = (p + c) * z;
    // cos r = 1 - z/2 + z p; the half is taken apart from 1 to keep the small part's bits
    const double h = 0.5 * z;
    const double w = 1.0 - h;
    return w + (((1.0 - w) - h) + z * p);
}

// r = x - k pi/2 with k the nearest whole number; returns k mod 4.
int reduce(double x, double& r) {
    const double k = std::floor(x * TWO_OVER_PI + 0.5);
    r = ((x - k * PIO2_1) - k * PIO2_2) - k * PIO2_3;
    const double q = k - 4.0 * std::floor(k * 0.25);
    return static_cast<int>(q);
}

}  // namespace

double sin(double x) {
    if (std::isnan(x) || std::isinf(x)) return NaN;
    if (std::fabs(x) < 1e-9) return x;
    double r = 0.0;
    switch (reduce(x, r)) {
        case 0: return sin_reduced(r);
        case 1: return cos_reduced(r);
        case 2: return -sin_reduced(r);
        default: return -cos_reduced(r);
    }
}

double cos(double x) {
    if (std::isnan(x) || std::isinf(x)) return NaN;
    double r = 0.0;
    switch (reduce(x, r)) {
        case 0: return cos_reduced(r);
        case 1: return -sin_reduced(r);
        case 2: return -cos_reduced(r);
        default: return sin_reduced(r);
    }
}

void sincos(double x, double& s, double& c) {
    if (std::isnan(x) || std::isinf(x)) {
        s = c = NaN;
        return;
    }
    double r = 0.0;
    const int quarter = reduce(x, r);
    const double sr = sin_reduced(r), cr = cos_reduced(r);
    switch (quarter) {
        case 0: s = sr, c = cr; break;
        case 1: s = cr, c = -sr; break;
        case 2: s = -sr, c = -cr; break;
        default: s = -cr, c = sr; break;
    }
    if (std::fabs(x) < 1e-9) s = x;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] atan2, hypot

namespace {

// atan t for |t| <= 1: the angle is halved twice (tan(a/2) = t / (1 + sqrt(1 + t^2))), which brings
// t within tan(pi/16), and the Taylor series to t^25 gives the rest.
double atan_unit(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double z = t * t;
    double p = 0.0;
    for (int k = 12; k >= 1; --k) {
        const double c = 1.0 / (2.0 * k + 1.0);
        p = ((k % 2 == 0) ? p + c : p - c) * z;
    }
    return 4.0 * (t + t * p);
}

}  // namespace

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return NaN;
    const double sy = std::signbit(y) ? -1.0 : 1.0;
    if (std::isinf(x)) {
        if (std::isinf(y)) return sy * (x > 0.0 ? PIO2_HI * 0.5 : 3.0 * PIO2_HI * 0.5);
        return x > 0.0 ? sy * 0.0 : sy * PI_HI;
    }
    if (std::isinf(y)) return sy * PIO2_HI;
    if (y == 0.0) return std::signbit(x) ? sy * PI_HI : y;
    if (x == 0.0) return sy * PIO2_HI;
    if (std::fabs(y) <= std::fabs(x)) {
        const double a = atan_unit(y / x);
        if (x > 0.0) return a;
        return sy * PI_HI + (sy * PI_LO + a);
    }
    const double a = atan_unit(x / y);
    return sy * PIO2_HI - (a - sy * PIO2_LO);
}

double hypot(double x, double y) {
    if (std::isinf(x) || std::isinf(y)) return INF;
    if (std::isnan(x) || std::isnan(y)) return NaN;
    double a = std::fabs(x);
    double b = std::fabs(y);
    if (a < b) std::swap(a, b);
    if (b == 0.0) return a;
    if (a < 1e150 && b > 1e-150) return std::sqrt(a * a + b * b);
    const double r = b / a;
    return a * std::sqrt(1.0 + r * r);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Float forms

float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
void sincos(float x, float& s, float& c) {
    double ds = 0.0, dc = 0.0;
    sincos(static_cast<double>(x), ds, dc);
    s = static_cast<float>(ds);
    c = static_cast<float>(dc);
}
float atan2(float y, float x) { return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x))); }
float hypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<float>::infinity();
    const double dx = x;
    const double dy = y;
    // the squares of floats are exact in double; one rounding for the sum and one for the root
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}
float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
float log(float x) { return static_cast<float>(log(static_cast<double>(x))); }
float log1p(float x) { return static_cast<float>(log1p(static_cast<double>(x))); }
float pow(float x, float y) { return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y))); }

}  // namespace fmath
