// Well-formed UTF-8: the one check every reader of outside text uses, and decoding and encoding.
#include "sim/base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first sequence of `text`: its length (0 when malformed) and, when well-formed, its code point.
struct Case {
    // Held as std::string because two rows contain a NUL byte; those rows give the size
    // explicitly, since a bare literal would end at the NUL.
    std::string text;
    std::size_t length;
    // Not looked at when length is 0, because the loop skips decoding for malformed rows.
    char32_t code;
    const char* why;
};

const Case CASES[] = {
    {"A", 1, U'A', "ASCII"},
    {std::string("\0", 1), 1, 0, "NUL is a character"},
    {"\x7F", 1, 0x7F, "last one-byte"},
    {"\xC2\x80", 2, 0x80, "first two-byte"},
    {"\xDF\xBF", 2, 0x7FF, "last two-byte"},
    {"\xE0\xA0\x80", 3, 0x800, "first three-byte"},
    {"\xED\x9F\xBF", 3, 0xD7FF, "just below the surrogates"},
    {"\xEE\x80\x80", 3, 0xE000, "just above the surrogates"},
    {"\xEF\xBF\xBF", 3, 0xFFFF, "last three-byte"},
    {"\xF0\x90\x80\x80", 4, 0x10000, "first four-byte"},
    {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF, "last code point"},

    {"\x80", 0, 0, "a lone continuation byte"},
    {"\xBF", 0, 0, "another continuation byte"},
    {"\xC0\x80", 0, 0, "overlong NUL"},
    {"\xC1\xBF", 0, 0, "overlong two-byte"},
    {"\xE0\x9F\xBF", 0, 0, "overlong three-byte"},
    {"\xF0\x8F\xBF\xBF", 0, 0, "overlong four-byte"},
    {"\xED\xA0\x80", 0, 0, "first surrogate"},
    {"\xED\xBF\xBF", 0, 0, "last surrogate"},
    {"\xF4\x90\x80\x80", 0, 0, "past U+10FFFF"},
    {"\xF5\x80\x80\x80", 0, 0, "lead byte F5"},
    {"\xFF", 0, 0, "byte FF"},
    {"\xC3", 0, 0, "two-byte cut short"},
    {"\xE2\x82", 0, 0, "three-byte cut short"},
    {"\xF0\x9F\x98", 0, 0, "four-byte cut short"},
    {"\xC3" "A", 0, 0, "continuation replaced by ASCII"},
    {"\xE2\x82\xC3\xA9", 0, 0, "continuation replaced by a lead byte"},
    {std::string("\xC3\0", 2), 0, 0, "continuation replaced by NUL"},
};

}  // namespace

TEST(Utf8, ASequenceIsWellFormedOnlyWithoutOverlongsSurrogatesOrValuesPastTheLast) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(utf8::sequence_length(c.text, 0), c.length);
        // Each row holds a single sequence, so the text is valid exactly when that sequence spans
        // all of it. Malformed rows have length 0, which never equals their size: E2 82 C3 A9 is 0
        // against 4 bytes, so valid must be false.
        EXPECT_EQ(utf8::valid(c.text), c.length == c.text.size());
        // Decoding takes a length already found by sequence_length, so a malformed row has nothing
        // to decode or to encode back.
        if (c.length == 0) continue;
        EXPECT_EQ(utf8::decode(c.text, 0, c.length), c.code);
        std::string encoded;
        utf8::append(encoded, c.code);
        EXPECT_EQ(encoded, c.text.substr(0, c.length)) << "encoding gives the bytes back";
    }
}

TEST(Utf8, ATextIsValidWhenEverySequenceInItIs) {
    const struct {
        std::string text;
        bool valid;
        const char* why;
    } cases[] = {
        {"", true, "empty"},
        {"plain", true, "ASCII"},
        {"f\xC3\xBCr \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", true, "mixed lengths"},
        {"ok\xC3", false, "cut short at the end"},
        {"\xED\xA0\xBD\xED\xB8\x80", false, "a surrogate pair spelled out"},
        {"ok\x80ok", false, "a stray continuation in the middle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(utf8::valid(c.text), c.valid);
    }
}

// The offsets are running sums of the lengths: 1, 2, 3 and 4 bytes put the sequences at 0, 1, 3
// and 6 in a text of 10 bytes.
TEST(Utf8, ASequenceIsReadWhereItStands) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::size_t at[] = {0, 1, 3, 6};
    const std::size_t length[] = {1, 2, 3, 4};
    const char32_t code[] = {U'a', 0xE9, 0x20AC, 0x1F600};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Asserted rather than expected, because the decode below is meaningful only with the
        // right length.
        ASSERT_EQ(utf8::sequence_length(text, at[k]), length[k]);
        EXPECT_EQ(utf8::decode(text, at[k], length[k]), code[k]);
    }
    // Offset 2 is the byte A9, the second half of the sequence that starts at 1. The reader must
    // not step back to the lead byte.
    EXPECT_EQ(utf8::sequence_length(text, 2), 0u) << "the middle of a sequence is not one";
}
