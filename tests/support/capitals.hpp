// Test support: letters whose capital is written with two letters.
#pragma once

namespace test_support {

// Whether the capital of `c` is two letters (ß: SS, ŉ: ʼN, the Latin ligatures ﬀ to ﬆ). The game and
// the editor draw every letter as its capital, one glyph a character, so such a letter would show a
// glyph that reads as another letter ("GRÖẞE" as "GRÖBE").
constexpr bool capital_is_two_letters(char32_t c) {
    return c == U'\u00DF' || c == U'\u0149' || (c >= U'\uFB00' && c <= U'\uFB06');
}

}  // namespace test_support
