// editor::blanks: Unicode white space. See blanks.hpp.

#include "app/content/blanks.hpp"

#include <cstddef>

#include "sim/base/utf8.hpp"

namespace editor::blanks {

bool is_white(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

namespace {

// The length of the white-space character at s[i], or 0 when there is none (or the bytes are not a
// well-formed sequence).
std::size_t white_at(std::string_view s, std::size_t i) {
    const std::size_t n = utf8::sequence_length(s, i);
    return n != 0 && is_white(utf8::decode(s, i, n)) ? n : 0;
}

}  // namespace

std::string_view trim(std::string_view s, bool front, bool back) {
    while (front && !s.empty()) {
        const std::size_t n = white_at(s, 0);
        if (n == 0) break;
        s.remove_prefix(n);
    }
    while (back && !s.empty()) {
        std::size_t start = s.size() - 1;
        while (start > 0 && s.size() - start < 4 && utf8::is_continuation(static_cast<unsigned char>(s[start]))) --start;
        const std::size_t n = white_at(s, start);
        if (n == 0 || start + n != s.size()) break;
        s.remove_suffix(n);
    }
    return s;
}

}  // namespace editor::blanks
