// text: see text.hpp.
#include "sim/base/text.hpp"

#include <algorithm>
#include <cstdio>

#include "sim/base/utf8.hpp"

namespace text {

std::string_view trim_start(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

namespace {

// The length of the white-space character at s[i], or 0 when there is none (or the bytes are not a
// well-formed sequence).
std::size_t unicode_space_at(std::string_view s, std::size_t i) {
    // The zero check comes before the decoding: `utf8::decode` reads four bytes for a length it
    // does not know, so a 0 passed on could run past the text.
    const std::size_t n = utf8::sequence_length(s, i);
    return n != 0 && is_unicode_space(utf8::decode(s, i, n)) ? n : 0;
}

}  // namespace

std::string_view trim_unicode(std::string_view s, bool front, bool back) {
    while (front && !s.empty()) {
        const std::size_t n = unicode_space_at(s, 0);
        if (n == 0) break;
        s.remove_prefix(n);
    }
    while (back && !s.empty()) {
        // Steps back from the last byte over at most three continuation bytes to where the last
        // character may start. The ideographic space E3 80 80 is found by two steps back.
        std::size_t start = s.size() - 1;
        while (start > 0 && s.size() - start < 4 && utf8::is_continuation(static_cast<unsigned char>(s[start]))) --start;
        const std::size_t n = unicode_space_at(s, start);
        // The white space must end exactly at the end of the text. For a blank followed by a stray
        // byte 80, `start` lands on the blank, n is 1 and one byte is left over, so nothing is
        // cut.
        if (n == 0 || start + n != s.size()) break;
        s.remove_suffix(n);
    }
    return s;
}

std::vector<Line> split_lines(std::string_view text, Ends ends) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (;;) {
        // Tested before the search, so "a\n" gives one line here, while `Ends::Exact` goes on and
        // adds the empty line after the line feed.
        if (ends == Ends::File && start == text.size()) return lines;
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // A last line without a line feed is kept as it is, a carriage return at its end
            // included.
            lines.push_back({text.substr(start)});
            return lines;
        }
        Line line{text.substr(start, end - start)};
        if (ends == Ends::File && line.text.ends_with('\r')) {
            line.text.remove_suffix(1);
            line.cr = true;
        }
        lines.push_back(line);
        start = end + 1;
    }
}

std::string fixed(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 17);
    // 309 digits before the point at most, a sign, the point and 17 decimals.
    char buffer[400];
    // snprintf returns the length the whole number needs, or a negative value on failure, which
    // becomes an empty text.
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (n < 0) return {};
    return std::string(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

}  // namespace text
