/*
 * Pins down which strings are accepted as slugs, local ids, asset ids, titles and atlas names. The
 * tests walk tables whose rows each isolate one rule, with upper length limits probed by a row at
 * the limit and one just past it. The plain name checks compare a single yes or no. The atlas test
 * goes further: it splits a name into type id and body, compares both parts, and joins them again
 * to get the same name back. The tables are local to their tests, so a row can be added without
 * touching another test.
 */
#include "sim/catalog/mods.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

// The text is a std::string and not a C string, so a row can carry a NUL byte and still have its
// full length.
struct Case {
    std::string text;
    bool valid;
    const char* why;
};

// The count is of units, not bytes: a two-byte character repeated 48 times gives 96 bytes. Zero
// times gives an empty string.
std::string repeat(std::string_view unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

}  // namespace

TEST(PackageIds, ASlugIsOneTo32LowerLettersDigitsUnderscoresOrHyphens) {
    // The NUL row passes its length of 7 explicitly. Built from the bare literal, the string would
    // end at "my", which is a valid slug, and the row would fail.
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
        // Failures are labelled with the reason and not the text, since some rows are empty or
        // hold bytes that do not print.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(mods::valid_slug(c.text), c.valid);
    }
}

TEST(PackageIds, ALocalIdIsOneTo24LowerLettersDigitsOrUnderscores) {
    // Narrower than a slug in two ways: the hyphen is refused and the limit is 24 bytes instead of
    // 32.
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
    // Length counts characters, not bytes: 48 four-byte characters are 192 bytes and pass, while
    // 49 letters x are only 49 bytes and fail. Malformed UTF-8 makes the whole title invalid,
    // however short it is.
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

TEST(PackageIds, AnAssetIdIsOneTo32LowerLettersDigitsOrUnderscoresFromALetter) {
    // The first character has its own rule here. "13enemy" and "_x" consist of allowed characters
    // and are short enough, and fail only because they do not begin with a letter.
    const Case cases[] = {
        {"enemy13", true, "letters and digits"},
        {repeat("a", 32), true, "32 bytes"},
        {"", false, "empty"},
        {repeat("a", 33), false, "33 bytes"},
        {"13enemy", false, "a digit first"},
        {"_x", false, "an underscore first"},
        {"Enemy13", false, "capital letter"},
        {"enemy-13", false, "hyphen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(mods::valid_asset_id(c.text), c.valid);
    }
}

// The folder of a body is the id and its suffix: an id of 24 bytes has a folder of 29 or 31, which is no
// local id itself, and is still a type's atlas everywhere it is looked at.
TEST(PackageIds, AnAtlasNameIsAnIdWithMaleOrFemaleOrAnIdAlone) {
    struct AtlasCase {
        std::string name;
        // Selects the id rules for the part before the suffix. The same 32-byte id is refused as
        // Local and accepted as Asset.
        mods::Ids ids;
        // Separate from the next field, because a name can be valid and still belong to no type,
        // as "brawler" is.
        bool valid;
        std::optional<std::pair<std::string, bool>> of;  // the type and whether the body is female
        const char* why;
    };
    using mods::Ids;
    // Both ids sit exactly at a limit: 24 bytes for a local id, 32 for an asset id.
    const std::string id24 = repeat("q", 24), id32 = "a" + repeat("q", 31);
    // Only the last suffix is cut off, so "a_male_female" is the female body of "a_male". The
    // Asset rules also take a local id that starts with a digit, as in "7x_male". For "_male"
    // nothing is left before the suffix, so it names no type.
    const AtlasCase cases[] = {
        {"enemy7_male", Ids::Local, true, std::pair{"enemy7", false}, "a short id, male"},
        {"enemy7_female", Ids::Local, true, std::pair{"enemy7", true}, "a short id, female"},
        {"q_male", Ids::Local, true, std::pair{"q", false}, "an id of one byte"},
        {repeat("q", 17) + "_female", Ids::Local, true, std::pair{repeat("q", 17), true}, "17 bytes, female: 24 in all"},
        {repeat("q", 18) + "_female", Ids::Local, true, std::pair{repeat("q", 18), true}, "18 bytes, female: 25 in all"},
        {id24 + "_male", Ids::Local, true, std::pair{id24, false}, "24 bytes, male"},
        {id24 + "_female", Ids::Local, true, std::pair{id24, true}, "24 bytes, female"},
        {"a_male_female", Ids::Local, true, std::pair{"a_male", true}, "the female body of a_male"},
        {"brawler", Ids::Local, true, std::nullopt, "a hand-written local id alone"},
        {repeat("q", 25) + "_male", Ids::Local, false, std::nullopt, "25 bytes"},
        {id32 + "_female", Ids::Local, false, std::nullopt, "an asset id of 32 bytes in a work folder"},
        {id32 + "_female", Ids::Asset, true, std::pair{id32, true}, "an asset id of 32 bytes in the asset tree"},
        {"7x_male", Ids::Asset, true, std::pair{"7x", false}, "a hand-written local id in the asset tree"},
        {"a" + repeat("q", 32) + "_male", Ids::Asset, false, std::nullopt, "33 bytes in the asset tree"},
        {"_male", Ids::Local, true, std::nullopt, "the suffix alone is a local id, but no type's body"},
        {"../../player_male", Ids::Local, false, std::nullopt, "a path"},
        {"x/y_male", Ids::Asset, false, std::nullopt, "a folder below"},
        {"X_male", Ids::Local, false, std::nullopt, "capital letter"},
        {"x_Male", Ids::Local, false, std::nullopt, "the suffix in capitals"},
        {"", Ids::Local, false, std::nullopt, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(mods::valid_atlas_name(c.name, c.ids), c.valid);
        const auto of = mods::atlas_of(c.name, c.ids);
        // A mismatch has to end the test here, because the lines below read the expected pair,
        // which would be empty.
        ASSERT_EQ(of.has_value(), c.of.has_value());
        if (of) {
            EXPECT_EQ(of->id, c.of->first);
            EXPECT_EQ(of->female, c.of->second);
            // Joining is the inverse of splitting: "q" with the male body gives "q_male" again.
            EXPECT_EQ(mods::atlas_folder(of->id, of->female), c.name);
        }
    }
}
