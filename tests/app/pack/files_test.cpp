// The workshop's folders and the package files: their written form, their read rules and the loaders of
// the work folder's combos and names.
#include "app/pack/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "tests/support/env.hpp"
#include "tests/support/files.hpp"

namespace fs = std::filesystem;
using namespace editor::pack;
using moves::MoveId;

namespace {

// The text with every CR LF turned into LF, to write expected texts readably.
std::string crlf(std::string_view lf) {
    // Each LF gains a CR in front of it and all other characters pass through unchanged, so "a\nb"
    // becomes "a\r\nb". Arguments must hold bare LF breaks: a CR LF passed in would come out as CR
    // CR LF.
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Written form

TEST(WrittenForm, TheSpecOfOnePackWithAHeadIconReadsAsShown) {
    // Fields left unset show their empty forms: an empty text, [] for a list and None for the
    // workshop id.
    PackageSpec spec;
    spec.title = "My pack";
    spec.enemies = {"enemy7"};
    spec.icon = IconSrc::head("enemy7", false);
    // The whole text is compared, so field order, four-space indents, the comma after the last
    // entry and the CR LF breaks are all fixed. No break follows the closing parenthesis. A filled
    // list puts each entry on its own line, while an empty one stays on the field's line.
    EXPECT_EQ(write_spec(spec), crlf("(\n"
                                     "    title: \"My pack\",\n"
                                     "    description: \"\",\n"
                                     "    enemies: [\n"
                                     "        \"enemy7\",\n"
                                     "    ],\n"
                                     "    tiles: [],\n"
                                     "    combos: [],\n"
                                     "    icon: Head(\n"
                                     "        id: \"enemy7\",\n"
                                     "        female: false,\n"
                                     "    ),\n"
                                     "    workshop_id: None,\n"
                                     ")"));
}

// Moves are written as bare names without quotes, and an unlock at a stage carries its number in
// parentheses.
TEST(WrittenForm, ACombosFileAndAManifestReadAsShown) {
    const ModCombosFile file{{ModCombo{"combo", "Combo", {MoveId::Jab, MoveId::Cross, MoveId::Heavy},
                                       combos::Unlock::at_stage(3)}}};
    EXPECT_EQ(write_combos(file), crlf("(\n"
                                       "    combos: [\n"
                                       "        (\n"
                                       "            id: \"combo\",\n"
                                       "            name: \"Combo\",\n"
                                       "            moves: [\n"
                                       "                Jab,\n"
                                       "                Cross,\n"
                                       "                Heavy,\n"
                                       "            ],\n"
                                       "            unlock: Stage(3),\n"
                                       "        ),\n"
                                       "    ],\n"
                                       ")"));
    // A workshop id that is present is wrapped, so 7 is written as Some(7) and not as a bare 7;
    // the reader refuses the bare form in a spec.
    EXPECT_EQ(write_mod(ModFile{1, "My pack", 7}), crlf("(\n    format: 1,\n    title: \"My pack\",\n    workshop_id: Some(7),\n)"));
    EXPECT_EQ(write_combos({}), crlf("(\n    combos: [],\n)"));
}

TEST(WrittenForm, NamesAreSortedByteWiseAndIconsOfTheOtherKindsStayOnTheirLine) {
    // Both levels are given out of order on purpose. "Z" is the byte 0x5A and the accented letter
    // starts with 0xC3, so "Z" comes first when bytes compare as unsigned; a signed comparison
    // would see 0xC3 as negative and swap them.
    const Names names{{"b", {{"nl", "Bee"}, {"en", "Bee"}}}, {"a", {{"\xC3\xA9", "x"}, {"Z", "y"}}}};
    EXPECT_EQ(write_names(names), crlf("{\n"
                                       "    \"a\": {\n"
                                       "        \"Z\": \"y\",\n"
                                       "        \"\xC3\xA9\": \"x\",\n"
                                       "    },\n"
                                       "    \"b\": {\n"
                                       "        \"en\": \"Bee\",\n"
                                       "        \"nl\": \"Bee\",\n"
                                       "    },\n"
                                       "}"));
    // An empty map has no line break at all, so the expected text needs no conversion.
    EXPECT_EQ(write_names({}), "{}");

    // The line break inside the description is written as a backslash and an n, which keeps the
    // field on one line and out of reach of crlf(). The workshop id 0 is a real value here and
    // gives Some(0), distinct from None.
    PackageSpec spec{"T", "line one\nline two", {}, {"a", "b"}, {}, IconSrc::env("cave"), 0};
    EXPECT_EQ(write_spec(spec), crlf("(\n    title: \"T\",\n    description: \"line one\\nline two\",\n    enemies: [],\n"
                                     "    tiles: [\n        \"a\",\n        \"b\",\n    ],\n    combos: [],\n"
                                     "    icon: Env(\"cave\"),\n    workshop_id: Some(0),\n)"));
    // A value-initialised icon is the default one, written as a bare word without parentheses.
    spec.icon = {};
    EXPECT_NE(write_spec(spec).find("    icon: Default,\r\n"), std::string::npos);
}

// Unlike the package files above, these two forms use plain LF and end with a line break, so the
// expected texts do not go through crlf().
TEST(WrittenForm, EnvironmentAndCharacterFilesAreFixedLfTexts) {
    EXPECT_EQ(write_env({0}), "(\n    after: 0,\n)\n");
    EXPECT_EQ(write_env({255}), "(\n    after: 255,\n)\n");
    // The smallest 32-bit value is built by subtraction because 2147483648 does not fit a 32-bit
    // int, so a minus sign would be applied to a wider type.
    EXPECT_EQ(write_char({-2147483647 - 1}), "(\n    lying_sink: -2147483648,\n)\n");
    EXPECT_EQ(write_char({3}), "(\n    lying_sink: 3,\n)\n");
}

// Each text travels as the title of a manifest, is looked up in its escaped form, and is then read
// back to show that the escape loses nothing.
TEST(WrittenForm, TextsEscapeQuotesControlsFormatAndCombiningCharactersOnly) {
    struct Case {
        std::string text, written;
    };
    // The raw literals hold their backslashes and quotes as they appear in the file. The explicit
    // length 4 keeps the trailing nul, which would otherwise end the string. The literal before
    // "b" is split because b is a hex digit and would be taken into the \x8B escape. Letters
    // outside ASCII and the emoji stay as they are, while a combining accent is escaped even after
    // a plain letter.
    const Case cases[] = {
        {"it's \"x\" a\\b", R"("it\'s \"x\" a\\b")"},
        {std::string("\t\r\n\0", 4), R"("\t\r\n\0")"},
        {"\x01\x7f\xC2\x85", R"("\u{1}\u{7f}\u{85}")"},                       // C0, DEL, C1
        {"e\xCC\x81", R"("e\u{301}")"},                                        // U+0301 after a letter
        {"a\xE2\x80\x8B" "b", R"("a\u{200b}b")"},                              // U+200B, a format character
        {"\xE6\xBC\xA2\xE5\xAD\x97 \xD0\x9F\xD1\x80\xD0\xB8", "\"\xE6\xBC\xA2\xE5\xAD\x97 \xD0\x9F\xD1\x80\xD0\xB8\""},  // CJK, Cyrillic
        {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},        // precomposed letter, emoji
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string text = write_mod(ModFile{1, c.text, std::nullopt});
        // The search includes the field name before and the comma and CR LF after, so extra
        // characters on either side of the quoted text would make it fail.
        EXPECT_NE(text.find("    title: " + c.written + ",\r\n"), std::string::npos) << text;
        const auto back = parse_mod(text);
        // A failed ASSERT leaves the test at once, which keeps the next line from dereferencing a
        // result that holds an error.
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->title, c.text);
    }
}

// ---------------------------------------------------------------------------------------------------
// Round trips

using namespace std::string_literals;
// The order matters to the tests below, which pick entries by index. The s suffix gives a
// std::string with its full length; the other entries contain no nul and can be plain literals.
const std::string ODD_TEXTS[] = {
    "",
    "My pack",
    "quote \" apostrophe ' backslash \\ tab \t cr \r lf \n nul \0 end"s,  // all of it, past the nul
    "\xE6\xBC\xA2\xE5\xAD\x97 \xD0\x9F\xD1\x80\xD0\xB8 e\xCC\x81 a\xE2\x80\x8B" "b \xC2\xA0\xEE\x80\x80",
    "\x01\x1f\x7f\xC2\x9F\xEF\xBB\xBF",
};

// Equality is checked on the parsed values, not on the text, so this covers whatever the writer
// and reader agree on, odd characters included.
TEST(RoundTrip, SpecsManifestsAndNamesReadBackEqual) {
    const std::optional<std::uint64_t> ids[] = {std::nullopt, 0, std::numeric_limits<std::uint64_t>::max()};
    // The last icon has an empty id: the written form and the reader take it as it is, without
    // judging whether the id is usable.
    const IconSrc icons[] = {{}, IconSrc::head("enemy7", true), IconSrc::env("cave"), IconSrc::head("", false)};
    std::size_t n = 0;
    for (const std::string& text : ODD_TEXTS) {
        for (const auto& id : ids) {
            SCOPED_TRACE(testing::Message() << "text " << n << ", workshop id " << (id ? std::to_string(*id) : "none"));
            // The text also serves as a list entry, and "a", text, "b" shows that list order is
            // kept. With five texts and four icons, n % 4 gives the icons 0, 1, 2, 3 and then 0
            // again, the same one for all three ids of a text.
            const PackageSpec spec{text, text + text, {}, {text}, {"a", text, "b"}, icons[n % std::size(icons)], id};
            const auto spec_back = parse_spec(write_spec(spec));
            ASSERT_TRUE(spec_back) << spec_back.error();
            EXPECT_EQ(*spec_back, spec);

            // The format runs through 0, 1000000000 and so on up to 4000000000 for n = 4, which
            // still fits 32 unsigned bits but not 32 signed ones. It also shows that parse_mod
            // reads formats other than 1.
            const ModFile mod{static_cast<std::uint32_t>(n) * 1000000000u, text, id};
            const auto mod_back = parse_mod(write_mod(mod));
            ASSERT_TRUE(mod_back) << mod_back.error();
            EXPECT_EQ(*mod_back, mod);
        }
        // The text is used as a key on both levels. No entry of ODD_TEXTS equals "other", and none
        // gives "en" once the x is added, so no two keys collide. An empty name and an entry
        // without languages must survive as well.
        const Names names{{text, {{"en", text}, {text + "x", ""}}}, {"other", {}}};
        const auto names_back = parse_names(write_names(names));
        ASSERT_TRUE(names_back) << names_back.error();
        EXPECT_EQ(*names_back, names);
        ++n;
    }
}

// The known moves are split over several combos so that each one is written and read once.
TEST(RoundTrip, CombosReadBackEqualWithEveryMoveAndStageAtItsLimits) {
    ModCombosFile file;
    const combos::Unlock unlocks[] = {combos::Unlock::buy(), combos::Unlock::at_stage(0),
                                      combos::Unlock::at_stage(4294967295u)};
    // Each step takes eight moves, and the last combo may get fewer. i / 8 is the combo's number,
    // which picks the text and the unlock in turn: for i = 24 it is 3, giving text 3 and unlock 3
    // % 3 = 0, the bought one.
    for (std::size_t i = 0; i < moves::MOVE_COUNT; i += 8) {
        ModCombo c{"c" + std::to_string(i), ODD_TEXTS[i / 8 % std::size(ODD_TEXTS)], {}, unlocks[i / 8 % 3]};
        for (std::size_t j = i; j < i + 8 && j < moves::MOVE_COUNT; ++j) c.moves.push_back(moves::ALL[j]);
        file.combos.push_back(std::move(c));
    }
    // A combo without moves and with an empty name reads back too; the parser sets no minimum.
    file.combos.push_back(ModCombo{"empty", "", {}, combos::Unlock::buy()});
    const auto back = parse_combos(write_combos(file));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, file);
}

TEST(RoundTrip, EnvironmentAndCharacterFilesAtTheirLimits) {
    // The loop counts in int and narrows on the way in; 255 is the largest value the 8-bit field
    // holds.
    for (int after : {0, 9, 255}) {
        const auto back = parse_env(write_env({static_cast<std::uint8_t>(after)}));
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->after, after);
    }
    for (std::int32_t sink : {std::numeric_limits<std::int32_t>::min(), -1, 0, 4, std::numeric_limits<std::int32_t>::max()}) {
        const auto back = parse_char(write_char({sink}));
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->lying_sink, sink);
    }
}

// ---------------------------------------------------------------------------------------------------
// Read rules on hand-written files

template <class T>
Result<bool> read_ok(Result<T> r) {
    // The parsed value is dropped and only success or the error text is kept, so parsers with
    // different result types can share one table of cases.
    if (!r) return fail(r.error());
    return true;
}

// nested(2) is "[[]]". The count must not be negative, since it would convert to a huge length.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Specs are the lenient format: apart from the title each field may be left out, and unknown
// fields are skipped. Wrong shapes, repeated fields and trailing text still fail.
TEST(ReadRules, SpecsReadOrAreRefusedAsTheRulesSay) {
    struct Case {
        const char* rule;
        std::string text;
        bool reads;
    };
    // 18446744073709551616 is 2 to the power of 64, one more than the id can hold. In the last two
    // cases the brackets sit in an unknown field, so the depth limit also counts for values that
    // are dropped. The record itself is one level: 1 + 127 = 128 reads and 1 + 128 = 129 does not.
    const Case cases[] = {
        {"title alone, LF breaks and comments", "// a spec\n(\n  title: \"T\", /* the title */\n)\n// end\n", true},
        {"own name given", "PackageSpec(title: \"T\")", true},
        {"unknown field is dropped", "(title: \"T\", colour: Red(1), notes: [1, 2])", true},
        {"unknown field in Head is dropped", "(title: \"T\", icon: Head(id: \"a\", female: true, size: 3))", true},
        {"Head written on one line", "(title: \"T\", icon: Head(id: \"a\", female: false))", true},
        {"another own name", "Spec(title: \"T\")", false},
        {"missing title", "(description: \"d\")", false},
        {"field given twice", "(title: \"T\", title: \"U\")", false},
        {"text after the record", "(title: \"T\") x", false},
        {"unknown icon member", "(title: \"T\", icon: Skin(\"a\"))", false},
        {"Head without female", "(title: \"T\", icon: Head(id: \"a\"))", false},
        {"Head without fields", "(title: \"T\", icon: Head)", false},
        {"Env without its id", "(title: \"T\", icon: Env)", false},
        {"Default with a value", "(title: \"T\", icon: Default(1))", false},
        {"workshop id beyond 64 bits", "(title: \"T\", workshop_id: Some(18446744073709551616))", false},
        {"workshop id not optional", "(title: \"T\", workshop_id: 7)", false},
        {"127 levels under the record", "(title: \"T\", x: " + nested(127) + ")", true},
        {"128 levels under the record", "(title: \"T\", x: " + nested(128) + ")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto spec = parse_spec(c.text);
        EXPECT_EQ(spec.has_value(), c.reads) << (spec ? "read" : spec.error());
    }
    const auto only_title = parse_spec("(title: \"T\")");
    ASSERT_TRUE(only_title);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(*only_title, (PackageSpec{"T", "", {}, {}, {}, {}, std::nullopt}));
    // Dropping the unknown size must leave the icon's known fields intact, not just let the read
    // succeed.
    EXPECT_EQ(parse_spec("(title: \"T\", icon: Head(id: \"a\", female: true, size: 3))")->icon, IconSrc::head("a", true));
}

// These formats are strict where a spec is lenient: one extra field refuses the file. The record's
// own name may be given or left out, but a different one is refused.
TEST(ReadRules, TheOtherFilesRefuseUnknownFieldsAndValuesOutOfRange) {
    struct Case {
        const char* rule;
        // A plain function pointer is enough because the lambdas below capture nothing and convert
        // to it.
        Result<bool> (*read)(std::string_view);
        std::string text;
        bool reads;
    };
    auto mod = [](std::string_view t) -> Result<bool> { return read_ok(parse_mod(t)); };
    auto cmb = [](std::string_view t) -> Result<bool> { return read_ok(parse_combos(t)); };
    auto env = [](std::string_view t) -> Result<bool> { return read_ok(parse_env(t)); };
    auto chr = [](std::string_view t) -> Result<bool> { return read_ok(parse_char(t)); };
    auto nam = [](std::string_view t) -> Result<bool> { return read_ok(parse_names(t)); };
    // The closing parenthesis is left off so that a case can append a field or close the record.
    // The text must end in Buy, because several cases cut its last three characters to put another
    // unlock there.
    const std::string combo = "(id: \"a\", name: \"A\", moves: [Jab, Cross], unlock: Buy";
    // The numeric cases sit on either side of a limit: 4294967295 and 4294967296 for a stage, 255
    // and 256 for an environment. 2147483648 is one above the largest signed 32-bit value.
    const Case cases[] = {
        {"manifest, LF and own name", mod, "ModFile(\n    format: 1,\n    title: \"T\",\n)\n", true},
        {"manifest, extra field", mod, "(format: 1, title: \"T\", icon: 1)", false},
        {"manifest, no format", mod, "(title: \"T\")", false},
        {"manifest, negative format", mod, "(format: -1, title: \"T\")", false},
        {"combos, own names", cmb, "ModCombosFile(combos: [ModCombo" + combo + ")])", true},
        {"combos, Stage at 32 bits", cmb, "(combos: [" + combo.substr(0, combo.size() - 3) + "Stage(4294967295))])", true},
        {"combos, Stage beyond 32 bits", cmb, "(combos: [" + combo.substr(0, combo.size() - 3) + "Stage(4294967296))])", false},
        {"combos, other unlock", cmb, "(combos: [" + combo.substr(0, combo.size() - 3) + "Free)])", false},
        {"combos, unknown move", cmb, "(combos: [(id: \"a\", name: \"A\", moves: [Jab, Kick], unlock: Buy)])", false},
        {"combos, move in another case", cmb, "(combos: [(id: \"a\", name: \"A\", moves: [jab], unlock: Buy)])", false},
        {"combos, extra field in a combo", cmb, "(combos: [" + combo + ", tier: 1)])", false},
        {"combos, missing unlock", cmb, "(combos: [(id: \"a\", name: \"A\", moves: [])])", false},
        {"combos, extra field in the file", cmb, "(combos: [], version: 2)", false},
        {"combos, missing list", cmb, "()", false},
        {"env, 255", env, "(after: 255)", true},
        {"env, 256", env, "(after: 256)", false},
        {"env, extra field", env, "(after: 1, ground: 2)", false},
        {"env, other own name", env, "Env(after: 1)", false},
        {"character, own name", chr, "CharacterFile(lying_sink: -1)", true},
        {"character, full file of the asset tree", chr, "(id: \"enemy1\", lying_sink: 2, atlas: \"a.png\")", false},
        {"character, beyond 32 bits", chr, "(lying_sink: 2147483648)", false},
        {"names, empty map", nam, "{}", true},
        {"names, not a map", nam, "[]", false},
        {"names, a name that is not text", nam, "{\"a\": {\"en\": 1}}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = c.read(c.text);
        EXPECT_EQ(r.has_value(), c.reads) << (r ? "read" : r.error());
    }
}

// A full character file has fields beyond the reduced form, so parse_char must refuse it instead
// of picking out the field it knows.
TEST(ReadRules, TheShippedFullCharacterFilesDoNotReadAsTheReducedOne) {
    const fs::path chars = fs::path(TAVVIK_SOURCE_DIR) / "assets" / "characters";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(chars)) {
        const fs::path file = entry.path() / "character.nota";
        // Entries without a character file, such as loose files in the folder, are passed over and
        // not counted.
        if (!fs::exists(file)) continue;
        SCOPED_TRACE(file.string());
        EXPECT_FALSE(parse_char(test_support::read_all(file)));
        ++seen;
    }
    // Without this check the test would pass without having tried a single file.
    EXPECT_GT(seen, 0);
}

// ---------------------------------------------------------------------------------------------------
// Workshop folders

TEST(WorkshopRoot, LiesBesideTheSaveFile) {
    test_support::EnvGuard env;
#ifdef _WIN32
    const std::string home = "C:\\Users\\u\\AppData\\Roaming";
#else
    const std::string home = "/home/u/.data";
#endif
    // APPDATA is set on every platform, and the expected paths follow it outside Windows as well.
    env.set("APPDATA", home);
    EXPECT_EQ(workshop_root(), fs::path(home) / "tavvik" / "workshop");
    EXPECT_EQ(exports_dir(), fs::path(home) / "tavvik" / "workshop" / "exports");
    EXPECT_EQ(creations_dir().filename(), "creations");
    EXPECT_EQ(packages_dir().filename(), "packages");
    EXPECT_EQ(staging_dir().filename(), "staging");
    // APPDATA has to go before the fallbacks are tried, or the paths could still come from it.
    env.set("APPDATA", std::nullopt);
#ifdef _WIN32
    // With no base folder to go by, the result is a relative path, which depends on the current
    // directory.
    EXPECT_EQ(workshop_root(), fs::path("tavvik") / "workshop");
#else
    env.set("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(workshop_root(), fs::path("/xdg/tavvik/workshop"));
    env.set("XDG_DATA_HOME", std::nullopt);
    // HOME is cleared along with the other two variables so that nothing is left to build an
    // absolute path from.
    env.set("HOME", std::nullopt);
    EXPECT_EQ(workshop_root(), fs::path("tavvik") / "workshop");
#endif
}

// ---------------------------------------------------------------------------------------------------
// The work folder's combos and names

TEST(LoadCreationCombos, AnAbsentFileIsNoCombosAndABrokenOneIsAnError) {
    test_support::TempDir dir;
    // Nothing has been written yet, so neither the folder nor the file exists; that counts as
    // success with an empty list.
    auto none = load_creation_combos(dir.path());
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());

    const ModCombosFile file{{ModCombo{"a", "A", {MoveId::Jab, MoveId::Cross}, combos::Unlock::buy()}}};
    fs::create_directories(dir.path() / "combos");
    dir.write("combos/combos.nota", write_combos(file));
    auto read = load_creation_combos(dir.path());
    ASSERT_TRUE(read) << read.error();
    // The loader returns the list itself, not the file record around it.
    EXPECT_EQ(*read, file.combos);

    // Kick is not a known move, so the file is there but does not parse.
    dir.write("combos/combos.nota", "(combos: [(id: \"a\", name: \"A\", moves: [Kick], unlock: Buy)])");
    read = load_creation_combos(dir.path());
    ASSERT_FALSE(read);
    // The error starts with the path relative to the work folder, with forward slashes, followed
    // by the position; the broken text is a single line, hence the 1.
    EXPECT_TRUE(read.error().starts_with("combos/combos.nota: 1:")) << read.error();
    EXPECT_NE(read.error().find("Kick"), std::string::npos) << read.error();

    // The file must be removed first, as a folder cannot be created under a name that a file
    // holds. A folder in its place is present but unreadable, and must give an error instead of
    // passing for an absent file.
    fs::remove(dir.path() / "combos" / "combos.nota");
    fs::create_directories(dir.path() / "combos" / "combos.nota");
    read = load_creation_combos(dir.path());
    ASSERT_FALSE(read);
    // No position is expected here, since no text was read that could be parsed.
    EXPECT_TRUE(read.error().starts_with("combos/combos.nota: ")) << read.error();

    // A file where the folder should be: there is no combos file.
    test_support::TempDir other;
    other.write("combos", "not a folder");
    read = load_creation_combos(other.path());
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->empty());
}

// The names follow the same rule as the combos: absence is an empty result, while a file that does
// not parse is an error led by its relative path.
TEST(LoadNames, AnAbsentFileIsNoNamesAndABrokenOneIsAnError) {
    test_support::TempDir dir;
    auto none = load_names(dir.path());
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());

    const Names names{{"enemy7", {{"en", "Brute"}, {"ja", "\xE3\x83\x96"}}}};
    fs::create_directories(dir.path() / "i18n");
    dir.write("i18n/names.nota", write_names(names));
    auto read = load_names(dir.path());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, names);

    // A list stands where the map from language to name belongs. The text is valid up to that
    // point, so the failure comes from its shape.
    dir.write("i18n/names.nota", "{\"enemy7\": [\"Brute\"]}");
    read = load_names(dir.path());
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().starts_with("i18n/names.nota: 1:")) << read.error();
}

}  // namespace
