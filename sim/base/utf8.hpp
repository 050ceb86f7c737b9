// utf8: reading and writing UTF-8 text. One definition of well-formed UTF-8 for every part of the game
// that takes text from outside: no overlong forms, no surrogates (U+D800 to U+DFFF), nothing past
// U+10FFFF and no sequence cut short by the end of the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Whether a byte continues a sequence (10xxxxxx).
constexpr bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length (1 to 4) of the well-formed sequence at s[i], or 0 when the bytes there are not one.
// NOTE: `i` must lie inside the text.
std::size_t sequence_length(std::string_view s, std::size_t i);

// The code point of the well-formed sequence of length `n` (from `sequence_length`) at s[i].
char32_t decode(std::string_view s, std::size_t i, std::size_t n);

// Appends the encoding of a code point (at most U+10FFFF, not a surrogate).
void append(std::string& out, char32_t c);

// Whether the whole text is well-formed UTF-8.
bool valid(std::string_view s);

}  // namespace utf8
