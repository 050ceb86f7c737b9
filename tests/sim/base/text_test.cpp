// Trimming (ASCII for file texts, Unicode for typed names) and cutting into lines: the two line rules
// side by side on the same texts.
#include "sim/base/text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::string> texts_of(const std::vector<text::Line>& lines) {
    std::vector<std::string> out;
    for (const text::Line& l : lines) out.push_back(std::string(l.text) + (l.cr ? "<cr>" : ""));
    return out;
}

}  // namespace

TEST(Text, TrimTakesAsciiWhiteSpaceOnly) {
    struct Case {
        std::string in, start, end, both;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\n\v\f\r", "", "", ""},
        {" a b ", "a b ", " a b", "a b"},
        {"\r\nx\f\v", "x\f\v", "\r\nx", "x"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // no-break spaces stay
        {std::string("\0x", 2), std::string("\0x", 2), std::string("\0x", 2), std::string("\0x", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(text::trim_start(c.in), c.start);
        EXPECT_EQ(text::trim_end(c.in), c.end);
        EXPECT_EQ(text::trim(c.in), c.both);
    }
}

TEST(Text, TypedNamesLoseUnicodeWhiteSpaceAtTheEndsOnly) {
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
        EXPECT_EQ(text::trim_unicode(c.in, c.front, c.back), c.want);
    }
}

TEST(Text, ExactLinesJoinBackAndFileLinesDropTheirEnds) {
    struct Case {
        std::string in;
        std::vector<std::string> exact, file;
    };
    const Case cases[] = {
        {"", {""}, {}},
        {"\n", {"", ""}, {""}},
        {"a", {"a"}, {"a"}},
        {"a\nb\n", {"a", "b", ""}, {"a", "b"}},
        {"a\r\nb\r\n", {"a\r", "b\r", ""}, {"a<cr>", "b<cr>"}},
        {"a\r", {"a\r"}, {"a\r"}},  // a carriage return with no line feed after it is the line's
        {"a\r\r\n\n", {"a\r\r", "", ""}, {"a\r<cr>", ""}},
        {"\r\n", {"\r", ""}, {"<cr>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const auto exact = text::split_lines(c.in, text::Ends::Exact);
        EXPECT_EQ(texts_of(exact), c.exact);
        std::string joined;
        for (std::size_t i = 0; i < exact.size(); ++i) joined += (i > 0 ? "\n" : "") + std::string(exact[i].text);
        EXPECT_EQ(joined, c.in);
        EXPECT_EQ(texts_of(text::split_lines(c.in, text::Ends::File)), c.file);
    }
}

// The rounding itself is printf's (the developer formats' cases hold it); here the limits around it.
TEST(Text, FixedDecimalsAsPrintfWritesThemWhole) {
    struct Case {
        double value;
        int decimals;
        std::string want;
    };
    const Case cases[] = {
        {3.0, -2, "3"},       // no negative counts of decimals
        {0.5, 40, "0.50000000000000000"},  // at most 17
        {1e300, 0, "1" + std::string(300, '0')},  // a long number is not cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        const std::string got = text::fixed(c.value, c.decimals);
        if (c.value == 1e300) {
            EXPECT_EQ(got.size(), c.want.size());
            EXPECT_EQ(got.front(), '1');
        } else {
            EXPECT_EQ(got, c.want);
        }
    }
    EXPECT_EQ(text::fixed(std::numeric_limits<double>::quiet_NaN(), 1), "nan");
    EXPECT_EQ(text::fixed(-std::numeric_limits<double>::infinity(), 1), "-inf");
}
