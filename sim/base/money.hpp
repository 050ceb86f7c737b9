// money: coins as a 128-bit unsigned count that saturates instead of overflowing, with its decimal text
// both ways and the one rule by which prices grow (base times growth to a power, in double precision).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace money {

using u128 = unsigned __int128;

inline constexpr u128 U128_MAX = ~static_cast<u128>(0);

// A saturating count of coins.
struct Money {
    u128 v = 0;

    constexpr Money() = default;
    constexpr Money(u128 value) : v(value) {}  // NOLINT: plain counts convert freely

    static constexpr Money max() { return Money{U128_MAX}; }

    friend constexpr Money operator+(Money a, Money b) { return Money{a.v > U128_MAX - b.v ? U128_MAX : a.v + b.v}; }
    // Subtraction stops at 0.
    friend constexpr Money operator-(Money a, Money b) { return Money{a.v < b.v ? 0 : a.v - b.v}; }
    friend constexpr Money operator*(Money a, Money b) {
        if (a.v == 0 || b.v == 0) return Money{};
        return Money{a.v > U128_MAX / b.v ? U128_MAX : a.v * b.v};
    }
    friend constexpr Money operator/(Money a, Money b) { return Money{b.v == 0 ? U128_MAX : a.v / b.v}; }
    constexpr Money& operator+=(Money b) { return *this = *this + b; }
    constexpr Money& operator-=(Money b) { return *this = *this - b; }
    constexpr Money& operator*=(Money b) { return *this = *this * b; }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) { return a.v <=> b.v; }
};

// Saturating operations on bare 128-bit counts.
constexpr u128 sat_add(u128 a, u128 b) { return (Money{a} + Money{b}).v; }
constexpr u128 sat_mul(u128 a, u128 b) { return (Money{a} * Money{b}).v; }

// Decimal digits, no sign, no separators (0 is "0"; the largest count has 39 digits).
std::string to_string(u128 v);
inline std::string to_string(Money m) { return to_string(m.v); }
// Reads plain decimal digits; nothing else is allowed, and a value past 128 bits is refused.
std::optional<u128> parse(std::string_view digits);

// A double turned into a count: NaN and negatives give 0, values at or past 2^128 saturate,
// anything else is truncated toward zero.
u128 from_double(double d);
// A count as the nearest double.
double to_double(u128 v);

// The grown-price rule: base * growth^count in double precision with the standard pow, rounded to the
// nearest whole number with halves away from zero, raised to at least 1, saturating at 128 bits.
u128 grown(double base, double growth, double count);

}  // namespace money
