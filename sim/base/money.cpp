/*
 * Converts 128-bit counts to and from decimal text and doubles; text that doesn't fit is refused,
 * while doubles are clamped.
 */
#include "sim/base/money.hpp"
#include "sim/base/fmath.hpp"

#include <cmath>

namespace money {

std::string to_string(u128 v) {
    if (v == 0) return "0";
    // Filled lowest digit first (120 as 0, 2, 1), hence the backward copy below.
    char buf[40];
    int n = 0;
    while (v != 0) {
        buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

std::optional<u128> parse(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    u128 v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<u128>(c - '0');
        // Tested before multiplying, because v * 10 + d would wrap silently past 128 bits.
        if (v > (U128_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

u128 from_double(double d) {
    if (!(d > 0.0)) return 0;                          // NaN, zero and negatives
    // Infinity stops here too; casting a double beyond the range would be undefined.
    if (d >= 340282366920938463463374607431768211456.0) return U128_MAX;  // 2^128
    return static_cast<u128>(d);
}

double to_double(u128 v) { return static_cast<double>(v); }

u128 grown(double base, double growth, double count) {
    // For example, 10 * 1.5^2 = 22.5 gives 23.
    const double value = fmath::round(base * fmath::pow(growth, count));  // fmath::round: halves away from zero
    const u128 n = from_double(value);
    // A NaN price arrives as 0 and so becomes 1.
    return n < 1 ? 1 : n;
}

}  // namespace money
