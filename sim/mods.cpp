// mods: naming rules of packages and local ids.
#include "sim/mods.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace mods {

namespace {

constexpr std::size_t SLUG_MAX_BYTES = 32;
constexpr std::size_t TITLE_MAX_CHARS = 48;
constexpr std::size_t LOCAL_ID_MAX_BYTES = 24;

bool is_lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Every byte passes `allowed`; the length is checked first, so a non-ASCII byte fails on itself.
template <class Allowed>
bool ascii_id(std::string_view text, std::size_t max_bytes, Allowed allowed) {
    if (text.empty() || text.size() > max_bytes) return false;
    for (char c : text)
        if (!allowed(c)) return false;
    return true;
}

// The next character of UTF-8 text at `i` (advancing `i`), or none when the bytes there are not a
// well-formed character (overlong forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> next_char(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() - i < len) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += len;
    return cp;
}

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

}  // namespace

bool valid_slug(std::string_view text) {
    return ascii_id(text, SLUG_MAX_BYTES, [](char c) { return is_lower_or_digit(c) || c == '_' || c == '-'; });
}

bool valid_title(std::string_view text) {
    // Count the characters first (the text must be well-formed UTF-8), then look at each.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        if (!next_char(text, i)) return false;
    if (count == 0 || count > TITLE_MAX_CHARS) return false;
    for (std::size_t i = 0; i < text.size();)
        if (is_control(*next_char(text, i))) return false;
    return true;
}

bool valid_local_id(std::string_view text) {
    return ascii_id(text, LOCAL_ID_MAX_BYTES, [](char c) { return is_lower_or_digit(c) || c == '_'; });
}

}  // namespace mods
