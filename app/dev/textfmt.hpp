// textfmt: the few number and column formats that the developer outputs print and write (names with
// leading zeros, signed whole numbers, fixed decimals, right- and left-aligned columns, ratios). The
// compiler has no <format>; these are the only places that turn numbers into such text, so that every
// table reads the same on every build. A ratio whose divisor is zero (or any value that is not a
// number) prints "-", never "nan" or "inf".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textfmt {

// The text padded with blanks on the left (right-aligned) to at least `width` bytes.
std::string right(std::string_view text, std::size_t width);
// The text padded with blanks on the right (left-aligned) to at least `width` bytes.
std::string left(std::string_view text, std::size_t width);

// A whole number in decimal.
std::string num(std::int64_t value);
std::string unum(std::uint64_t value);
// A whole number with leading zeros to at least `width` digits ("007").
std::string zeros(std::uint64_t value, std::size_t width);
// A whole number with its sign always written ("+3", "+0", "-2").
std::string signed_num(std::int64_t value);

// A number with `decimals` digits after the point, rounded as printf rounds ("%.2f": half to even on
// the binary value). A value that is not a finite number prints "-".
std::string fixed(double value, int decimals);
// num / den with `decimals` digits, or "-" when den is zero or the quotient is not finite.
std::string ratio(double num, double den, int decimals);

}  // namespace textfmt
