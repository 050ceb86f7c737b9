// fmath: known values, agreement with the C library over wide ranges, the edge values, and one
// checksum over many results that every build must reproduce bit for bit.
#include "sim/base/fmath.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Distance in ulps between two finite doubles of the same sign (or both near zero).
std::int64_t ulps(double a, double b) {
    // Equal values return early, which covers infinities of one sign. The two zeros compare equal
    // here as well, though their bits differ.
    if (a == b) return 0;
    auto key = [](double v) {
        const auto i = std::bit_cast<std::int64_t>(v);
        // Maps the sign-and-magnitude bits onto one rising integer line, so that neighbouring
        // doubles get neighbouring keys. Negative zero has the bits of the smallest integer,
        // giving min - min = 0, the key of positive zero, and the negative value closest to zero
        // gets -1.
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    // Keys of two large values with opposite signs lie further apart than a signed 64-bit integer
    // can hold, hence the condition on the arguments above.
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// The same distance for floats. The 32-bit patterns are widened to 64 bits before the subtraction,
// so here even the largest positive and negative floats give a difference that fits.
std::int64_t ulps(float a, float b) {
    if (a == b) return 0;
    auto key = [](float v) {
        const auto i = static_cast<std::int64_t>(std::bit_cast<std::int32_t>(v));
        return i < 0 ? static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) - i : i;
    };
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// Each result is computed while the table is built and compared with a constant written in the
// source, so this test does not depend on how good the platform's own math library is.
TEST(Fmath, KnownValuesWithinTwoUlps) {
    struct Case {
        std::string name;
        double got;
        double want;  // the true value, rounded to 17 digits
    };
    const Case cases[] = {
        {"sin 1", fmath::sin(1.0), 0.84147098480789651},
        {"sin 0.5", fmath::sin(0.5), 0.47942553860420301},
        {"sin -2", fmath::sin(-2.0), -0.90929742682568170},
        {"sin 100", fmath::sin(100.0), -0.50636564110975879},
        {"cos 1", fmath::cos(1.0), 0.54030230586813972},
        {"cos 2", fmath::cos(2.0), -0.41614683654714239},
        {"cos 10", fmath::cos(10.0), -0.83907152907645245},
        {"exp 1", fmath::exp(1.0), 2.7182818284590452},
        {"exp -1", fmath::exp(-1.0), 0.36787944117144233},
        {"exp 10", fmath::exp(10.0), 22026.465794806717},
        {"exp 0.001", fmath::exp(0.001), 1.0010005001667084},
        {"exp -700", fmath::exp(-700.0), 9.85967654375977e-305},
        {"log 2", fmath::log(2.0), 0.69314718055994531},
        {"log 10", fmath::log(10.0), 2.3025850929940457},
        {"log 0.1", fmath::log(0.1), -2.3025850929940457},
        {"log 1e300", fmath::log(1e300), 690.77552789821371},
        {"log1p 1e-10", fmath::log1p(1e-10), 9.999999999500001e-11},
        {"log1p 0.5", fmath::log1p(0.5), 0.40546510810816438},
        {"log1p 9", fmath::log1p(9.0), 2.3025850929940457},
        {"atan2 1 1", fmath::atan2(1.0, 1.0), 0.78539816339744831},
        {"atan2 1 -1", fmath::atan2(1.0, -1.0), 2.3561944901923449},
        {"atan2 -1 -1", fmath::atan2(-1.0, -1.0), -2.3561944901923449},
        {"atan2 1 2", fmath::atan2(1.0, 2.0), 0.46364760900080612},
        {"atan2 3 1", fmath::atan2(3.0, 1.0), 1.2490457723982544},
        {"atan2 -1e-3 -1", fmath::atan2(-1e-3, -1.0), -3.1405926539231266},
        {"hypot 3 4", fmath::hypot(3.0, 4.0), 5.0},
        {"hypot 1 1", fmath::hypot(1.0, 1.0), 1.4142135623730951},
        {"hypot 1e200 1e200", fmath::hypot(1e200, 1e200), 1.4142135623730951e200},
        {"pow 1.13 699", fmath::pow(1.13, 699.0), 1.2642471838767539e37},
        {"pow 1.14 200", fmath::pow(1.14, 200.0), 240419819795.2477},
        {"pow 2 0.5", fmath::pow(2.0, 0.5), 1.4142135623730951},
        {"pow 10 -3", fmath::pow(10.0, -3.0), 1e-3},
        {"pow -2 3", fmath::pow(-2.0, 3.0), -8.0},
        {"pow 1.35 7", fmath::pow(1.35, 7.0), 8.172150939843753},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(ulps(c.got, c.want), 2) << c.got << " vs " << c.want;
    }
    // Next to a zero of sin or cos the error is absolute: pi/2 is carried to about 100 bits.
    EXPECT_NEAR(fmath::sin(3.141592653589793), 1.2246467991473532e-16, 1e-29);
    // The expected value is the distance between the double argument and the true pi/2. A
    // reduction with pi/2 held in one double would return 0 here and miss by 6e-17, while the
    // bound of 1e-29 demands about twelve correct digits of that tiny remainder.
    EXPECT_NEAR(fmath::cos(1.5707963267948966), 6.123233995736766e-17, 1e-29);
}

// Over wide ranges the results stay within a few ulps of the C library's long double functions.
TEST(Fmath, AgreesWithTheLibraryOverWideRanges) {
    struct Case {
        std::string name;
        // The pointer type picks the double overload where the table names fmath::sin and the
        // others.
        double (*ours)(double);
        // The references are wrapped in lambdas without captures, which convert to plain function
        // pointers.
        long double (*ref)(long double);
        // The sampled interval. The last sample lies 0.002 beyond hi, because of the drift added
        // in the loop.
        double lo, hi;
        std::int64_t max_ulps;
    };
    const Case cases[] = {
        {"sin", fmath::sin, [](long double x) { return sinl(x); }, -400.0, 400.0, 3},
        {"cos", fmath::cos, [](long double x) { return cosl(x); }, -400.0, 400.0, 3},
        {"exp", fmath::exp, [](long double x) { return expl(x); }, -700.0, 700.0, 3},
        {"log", fmath::log, [](long double x) { return logl(x); }, 1e-6, 1e6, 3},
        {"log1p", fmath::log1p, [](long double x) { return log1pl(x); }, -0.99, 50.0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t worst = 0;
        for (int i = 0; i <= 20000; ++i) {
            // The small drift keeps the samples off an even grid: for sin the step is 0.0400001
            // rather than 0.04, and i = 20000 gives 400.002.
            const double x = c.lo + (c.hi - c.lo) * i / 20000.0 + 1e-7 * i;
            // The reference is computed in long double and then rounded to double, so where long
            // double is wider its own error hardly counts.
            const double want = static_cast<double>(c.ref(x));
            const double got = c.ours(x);
            // near a zero of sin or cos only absolute closeness means anything
            if (std::fabs(want) < 1e-3) {
                // The branch goes by the size of the result and not by the function, so exp for x
                // below about -6.9 and log close to x = 1 are also held to this absolute bound and
                // stay out of the ulp count.
                EXPECT_NEAR(got, want, 1e-16) << x;
                continue;
            }
            // Keeping the worst distance gives one failure per function instead of up to 20001.
            worst = std::max(worst, ulps(got, want));
        }
        EXPECT_LE(worst, c.max_ulps);
    }
    std::int64_t worst_atan = 0, worst_hypot = 0, worst_pow = 0;
    for (int i = -120; i <= 120; ++i) {
        for (int j = -120; j <= 120; ++j) {
            // The offsets keep both arguments away from zero, as i = 0 gives y = 0.001 and j = 0
            // gives x = -0.002, while the signs of i and j still cover all four quadrants for
            // atan2.
            const double y = i * 0.37 + 0.001, x = j * 0.53 - 0.002;
            worst_atan = std::max(worst_atan, ulps(fmath::atan2(y, x), static_cast<double>(atan2l(y, x))));
            worst_hypot = std::max(worst_hypot, ulps(fmath::hypot(y, x), static_cast<double>(hypotl(y, x))));
            // The base runs from 0.05 to 4.85 and stays positive, since a negative base with a
            // fractional exponent has no real result. The exponent runs from -3.6 to 3.6.
            const double b = 0.05 + (i + 120) * 0.02, e = j * 0.03;
            worst_pow = std::max(worst_pow, ulps(fmath::pow(b, e), static_cast<double>(powl(b, e))));
        }
    }
    EXPECT_LE(worst_atan, 4);
    EXPECT_LE(worst_hypot, 2);
    EXPECT_LE(worst_pow, 16);  // a fractional exponent's error grows with |y log x|
    for (int n = 0; n <= 700; ++n) {
        SCOPED_TRACE(n);
        // The base is the double nearest 1.13, widened, so both sides raise the same number. A
        // long double literal could differ in its last bits, and n = 700 would multiply that
        // relative difference by 700, far past the one ulp allowed below.
        const long double want = powl(static_cast<long double>(1.13), n);
        EXPECT_LE(ulps(fmath::pow(1.13, static_cast<double>(n)), static_cast<double>(want)), 1);
    }
}

// Covers the results that an ulp distance cannot judge: NaN, infinities, signed zeros, overflow
// and underflow.
TEST(Fmath, EdgeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(fmath::sin(inf)));
    EXPECT_TRUE(std::isnan(fmath::cos(std::nan(""))));
    EXPECT_TRUE(std::isnan(fmath::log(-1.0)));
    EXPECT_EQ(fmath::log(0.0), -inf);
    EXPECT_EQ(fmath::log(1.0), 0.0);
    EXPECT_EQ(fmath::log1p(-1.0), -inf);
    EXPECT_EQ(fmath::exp(0.0), 1.0);
    EXPECT_EQ(fmath::exp(1000.0), inf);
    EXPECT_EQ(fmath::exp(-1000.0), 0.0);
    EXPECT_EQ(fmath::pow(0.0, -1.0), inf);
    // This comparison accepts either zero because -0.0 == 0.0, so the sign needs the separate
    // signbit check that follows. The same pair is used for atan2 below.
    EXPECT_EQ(fmath::pow(-0.0, 3.0), -0.0);
    EXPECT_TRUE(std::signbit(fmath::pow(-0.0, 3.0)));
    EXPECT_EQ(fmath::pow(5.0, 0.0), 1.0);
    // Here y log x is about 1222, beyond the 709.78 at which a double overflows.
    EXPECT_EQ(fmath::pow(1.13, 10000.0), inf);
    EXPECT_TRUE(std::isnan(fmath::pow(-2.0, 0.5)));
    EXPECT_EQ(fmath::atan2(0.0, -1.0), 3.141592653589793);
    EXPECT_EQ(fmath::atan2(-0.0, 1.0), -0.0);
    EXPECT_TRUE(std::signbit(fmath::atan2(-0.0, 1.0)));
    EXPECT_EQ(fmath::atan2(2.0, 0.0), 1.5707963267948966);
    EXPECT_EQ(fmath::atan2(-2.0, 0.0), -1.5707963267948966);
    // An infinite side decides the length whatever the other side is, so the infinity wins over
    // the NaN.
    EXPECT_EQ(fmath::hypot(inf, std::nan("")), inf);
    EXPECT_EQ(fmath::hypot(0.0, -0.0), 0.0);
    // The f suffix selects the float overloads.
    EXPECT_EQ(fmath::sin(0.0f), 0.0f);
    EXPECT_EQ(fmath::hypot(3.0f, 4.0f), 5.0f);
}

// Compares the float overloads with long double results narrowed to float, for x between about
// -27.4 and 27.4.
TEST(Fmath, FloatFormsRoundTheDoubleResult) {
    for (int i = -2000; i <= 2000; ++i) {
        const float x = static_cast<float>(i) * 0.0137f;
        SCOPED_TRACE(x);
        EXPECT_LE(ulps(fmath::sin(x), static_cast<float>(sinl(x))), 1);
        EXPECT_LE(ulps(fmath::cos(x), static_cast<float>(cosl(x))), 1);
        EXPECT_LE(ulps(fmath::atan2(x, 1.5f), static_cast<float>(atan2l(x, 1.5f))), 1);
        EXPECT_LE(ulps(fmath::exp(x * 0.1f), static_cast<float>(expl(x * 0.1f))), 1);
        // The logarithm has a finite value for positive arguments only, so the lower half of the
        // range and zero are left out.
        if (x > 0.0f) {
            EXPECT_LE(ulps(fmath::log(x), static_cast<float>(logl(x))), 1);
        }
    }
}

// Every build computes the same bits: a digest over many results of every function. A change of this
// number means a change of the simulation's arithmetic.
TEST(Fmath, GoldenChecksumIsTheSameOnEveryBuild) {
    std::uint64_t h = 0;
    // Multiplying by an odd constant modulo 2^64 can be undone, so a single result that differs in
    // a single bit is certain to change the final digest. The multiplication also makes the order
    // of the calls count.
    auto mix = [&h](double v) { h = (h * 0x9E3779B97F4A7C15ULL) ^ std::bit_cast<std::uint64_t>(v); };
    auto mixf = [&h](float v) { h = (h * 0x9E3779B97F4A7C15ULL) ^ std::bit_cast<std::uint32_t>(v); };
    for (int i = 0; i < 4000; ++i) {
        // Runs from -146.2 to about 146.6, so the functions see both signs and many periods of sin
        // and cos.
        const double x = (i - 2000) * 0.0731 + 0.00013 * i;
        mix(fmath::sin(x));
        mix(fmath::cos(x));
        mix(fmath::exp(x * 0.3));
        // The added 1e-3 keeps the argument of log above zero.
        mix(fmath::log(std::fabs(x) + 1e-3));
        mix(fmath::log1p(std::fabs(x)));
        // The second argument falls from 7 to about -9, crossing from the right half plane to the
        // left.
        mix(fmath::atan2(x, 7.0 - i * 0.004));
        mix(fmath::hypot(x, 3.3));
        mix(fmath::pow(1.0 + std::fabs(x) * 0.01, (i % 300) * 1.0));
        mix(fmath::pow(0.5 + i * 0.001, x * 0.01));
        const float f = static_cast<float>(x);
        mixf(fmath::sin(f));
        mixf(fmath::cos(f));
        mixf(fmath::atan2(f, 2.5f));
        mixf(fmath::hypot(f, -1.25f));
        mixf(fmath::exp(f * 0.1f));
        mixf(fmath::log1p(std::fabs(f)));
        mixf(fmath::pow(1.14f, static_cast<float>(i % 200)));
    }
    // The digest also depends on the inputs, the loop count and the order of the mix calls, so an
    // edit to the loop needs a new number even when the arithmetic is unchanged.
    EXPECT_EQ(h, 4366419220900454369ULL);
}

}  // namespace

TEST(Fmath, RoundsHalvesAwayFromZeroOnEveryBuild) {
    // The number just below one half is the one the Windows build's C library rounds up.
    struct Case {
        double x, want;
    };
    // Adding 0.5 to 0.49999999999999994 gives exactly 1.0 in double, so taking the floor of x +
    // 0.5 would wrongly give 1. The value 4503599627370495.5 is 2^52 - 0.5, the largest double
    // that still has a fraction.
    const Case cases[] = {
        {0.49999999999999994, 0.0}, {-0.49999999999999994, -0.0}, {0.5, 1.0},     {-0.5, -1.0},
        {1.5, 2.0},                 {2.5, 3.0},                   {-2.5, -3.0},   {2.4999999999999996, 2.0},
        {-0.3, -0.0},               {0.0, 0.0},                   {-0.0, -0.0},   {4503599627370495.5, 4503599627370496.0},
        {1e300, 1e300},             {-1e300, -1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const double d = fmath::round(c.x);
        EXPECT_EQ(d, c.want);
        // Equality does not tell -0.0 from 0.0, and -0.3 has to round to the negative one.
        EXPECT_EQ(std::signbit(d), std::signbit(c.want));
    }
    // The same limits for float: 8388607.5 is 2^23 - 0.5, the largest float with a fraction.
    const float fcases[][2] = {
        {0.49999997f, 0.0f}, {-0.49999997f, -0.0f}, {0.5f, 1.0f}, {-0.5f, -1.0f}, {1.4999999f, 1.0f},
        {8388607.5f, 8388608.0f}, {-8388607.5f, -8388608.0f}, {1e30f, 1e30f}, {-0.2f, -0.0f},
    };
    for (const auto& c : fcases) {
        SCOPED_TRACE(c[0]);
        const float f = fmath::round(c[0]);
        EXPECT_EQ(f, c[1]);
        EXPECT_EQ(std::signbit(f), std::signbit(c[1]));
    }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(fmath::round(inf), inf);
    EXPECT_EQ(fmath::round(-std::numeric_limits<float>::infinity()), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(fmath::round(std::nan(""))));
    EXPECT_TRUE(std::isnan(fmath::round(std::nanf(""))));
    // Against floor (exact on every build) for a spread of floats of every size, both signs.
    for (std::uint32_t bits = 0; bits < 0x4b800000u; bits += 997) {
        const float x = std::bit_cast<float>(bits), below = std::floor(x);
        // The x here is not negative and is below 2^24, so both the fraction x - below and the sum
        // below + 1 are exact in float.
        const float want = x - below >= 0.5f ? below + 1.0f : below;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(fmath::round(x)), std::bit_cast<std::uint32_t>(want)) << std::hexfloat << x;
        // Comparing bits makes the sign of zero count: for x = 0.3 the result for -x must be -0.0.
        // ASSERT stops at the first mismatch in more than a million samples.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(fmath::round(-x)), std::bit_cast<std::uint32_t>(-want)) << std::hexfloat << x;
    }
}

TEST(Fmath, SincosGivesTheBitsOfSinAndCos) {
    // Bits are compared so that the two zeros differ. Two NaNs count as equal whatever their
    // payload.
    const auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b)); };
    const auto samef = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b)); };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs = {0.0, -0.0, 1e-10, -1e-10, 1e-9, inf, -inf, std::nan(""), 1e6, -1e15, 0.7853981633974483};
    // In C++ the remainder takes the sign of i, so the extra offset runs from -6e-5 to 6e-5.
    for (int i = -20000; i <= 20000; ++i) xs.push_back(i * 0.00731 + 1e-5 * (i % 7));
    for (const double x : xs) {
        SCOPED_TRACE(x);
        double s = 0.0, c = 0.0;
        fmath::sincos(x, s, c);
        EXPECT_TRUE(same(s, fmath::sin(x)));
        EXPECT_TRUE(same(c, fmath::cos(x)));
        const auto f = static_cast<float>(x);
        float sf = 0.0f, cf = 0.0f;
        fmath::sincos(f, sf, cf);
        EXPECT_TRUE(samef(sf, fmath::sin(f)));
        EXPECT_TRUE(samef(cf, fmath::cos(f)));
    }
}
