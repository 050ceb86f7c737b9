// textfmt: number and column formats of the developer outputs (see the header).
#include "app/dev/textfmt.hpp"

#include <cmath>

#include "sim/base/text.hpp"

namespace textfmt {

std::string right(std::string_view text, std::size_t width) {
    std::string out;
    // The sizes are unsigned, so without this test a text longer than `width` would wrap the
    // subtraction to a huge count; such a text is kept whole.
    if (text.size() < width) out.assign(width - text.size(), ' ');
    out += text;
    return out;
}

std::string left(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string num(std::int64_t value) { return std::to_string(value); }

std::string unum(std::uint64_t value) { return std::to_string(value); }

std::string zeros(std::uint64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    // Value 7 at width 3 gets two zeros in front; 1234 stays as it is.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::string signed_num(std::int64_t value) {
    std::string out = std::to_string(value);
    if (value >= 0) out.insert(0, 1, '+');
    return out;
}

std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    const std::string out = text::fixed(value, decimals);
    // An empty result also becomes "-", so a column never loses its entry.
    return out.empty() ? "-" : out;
}

std::string ratio(double num, double den, int decimals) {
    // This catches -0.0 too; a NaN operand or an overflowing quotient gets its "-" from `fixed`.
    if (den == 0.0) return "-";
    return fixed(num / den, decimals);
}

}  // namespace textfmt
