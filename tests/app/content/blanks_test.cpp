// Typed names lose their Unicode white space at the ends, and nothing else.
#include "app/content/blanks.hpp"

#include <gtest/gtest.h>

TEST(Blanks, TrimmingTakesUnicodeWhiteSpaceFromTheEndsOnly) {
    struct Case {
        const char* in;
        bool front, back;
        const char* want;
    };
    const Case cases[] = {
        {"  a b\t", true, true, "a b"},
        {"\xE3\x80\x80" "x" "\xC2\xA0", true, true, "x"},  // ideographic space, no-break space
        {"\xE2\x80\x83" "x", true, false, "x"},           // em space
        {" x ", false, true, " x"},
        {" x ", true, false, "x "},
        {"\xE2\x80\x8B" "x", true, true, "\xE2\x80\x8B" "x"},  // a zero-width space is not white space
        {"x\xC3", true, true, "x\xC3"},                        // a broken sequence stays
        {"\x85" "x", true, true, "\x85" "x"},                  // a stray continuation byte is not U+0085
        {" \n\r\t", true, true, ""},
        {"", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(editor::blanks::trim(c.in, c.front, c.back), c.want);
    }
}
