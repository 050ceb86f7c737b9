#include "sim/catalog/mods.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string text;
    bool valid;
    const char* why;
};

std::string repeat(std::string_view unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

}  // namespace

TEST(PackageIds, ASlugIsOneTo32LowerLettersDigitsUnderscoresOrHyphens) {
    const Case cases[] = {
        {"my_pack", true, "underscore"},
        {"my-pack", true, "hyphen"},
        {"a", true, "one character"},
        {"0-9_az", true, "every kind of allowed character"},
        {repeat("a", 32), true, "32 bytes"},
        {"", false, "empty"},
        {repeat("a", 33), false, "33 bytes"},
        {"My_pack", false, "capital letter"},
        {"my pack", false, "space"},
        {"my.pack", false, "dot"},
        {"my/pack", false, "slash"},
        {" my_pack", false, "not trimmed"},
        {"caf\xc3\xa9", false, "non-ASCII letter"},
        {std::string("my\0pack", 7), false, "NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(mods::valid_slug(c.text), c.valid);
    }
}

TEST(PackageIds, ALocalIdIsOneTo24LowerLettersDigitsOrUnderscores) {
    const Case cases[] = {
        {"enemy7", true, "letters and digit"},
        {"chicken1", true, "letters and digit"},
        {"big_boss", true, "underscore"},
        {repeat("z", 24), true, "24 bytes"},
        {"big-boss", false, "hyphen"},
        {"", false, "empty"},
        {repeat("z", 25), false, "25 bytes"},
        {"Enemy7", false, "capital letter"},
        {"enemy 7", false, "space"},
        {"\xc3\xa9" + repeat("a", 10), false, "non-ASCII letter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(mods::valid_local_id(c.text), c.valid);
    }
}

TEST(PackageTitles, ATitleIsOneTo48CharactersWithoutControlCharacters) {
    const Case cases[] = {
        {"My pack", true, "plain text"},
        {"Pack #2: \"Revenge\"!", true, "punctuation"},
        {repeat("x", 48), true, "48 characters"},
        {repeat("\xc3\xa9", 48), true, "48 two-byte characters (96 bytes)"},
        {repeat("\xe6\x97\xa5", 48), true, "48 three-byte characters"},
        {repeat("\xf0\x9f\x90\x94", 48), true, "48 four-byte characters"},
        {"\xc2\xa0", true, "U+00A0, just past the C1 controls"},
        {"", false, "empty"},
        {repeat("x", 49), false, "49 characters"},
        {repeat("\xc3\xa9", 49), false, "49 two-byte characters"},
        {"My\tpack", false, "tab"},
        {"My pack\n", false, "line break"},
        {"\x1f", false, "U+001F"},
        {"\x7f", false, "DEL"},
        {"a\xc2\x80", false, "U+0080, first C1 control"},
        {"a\xc2\x9f", false, "U+009F, last C1 control"},
        {"\xc3", false, "a character cut short"},
        {"\x80", false, "a lone continuation byte"},
        {"\xc0\xaf", false, "an overlong form"},
        {"\xed\xa0\x80", false, "a surrogate"},
        {"\xf4\x90\x80\x80", false, "past U+10FFFF"},
        {"\xff", false, "a byte that never occurs in UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(mods::valid_title(c.text), c.valid);
    }
}
