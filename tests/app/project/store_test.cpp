// The editor's store: the save plan, the file texts it writes (new and patched enemy files), the lookups
// on disk, PNG bytes and the atomic write with each of its steps failing.
#include "app/project/store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/assets/png.hpp"
#include "sim/base/text.hpp"
#include "tests/support/files.hpp"
#include "tests/support/swap.hpp"

namespace {

namespace store = editor::store;
namespace fs = std::filesystem;
using campaign::EnemyDef;
using test_support::TempDir;

// The range constructor copies each char as one byte, with no terminator, so "new" becomes three
// bytes and an empty text becomes an empty vector.
std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// ---------------------------------------------------------------------------------------------------
// The save plan

TEST(Plan, ALaterWriteOfAPathReplacesTheEarlierOneAtTheEnd) {
    // Each case pushes its pairs in turn and then compares the whole list of writes, so a leftover
    // duplicate, a lost write and a wrong position all fail.
    struct Case {
        const char* rule;
        std::vector<std::pair<std::string, std::string>> pushes;  // path, label
        std::vector<std::string> order;                           // "path:label"
    };
    // For a:1, b:2, a:3 the result is b:2, a:3: the new write takes the last place and not the
    // slot of the old one. The final case pins that no path normalization happens, so two
    // spellings of the same file count as two writes.
    const Case cases[] = {
        {"distinct paths keep their order", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {"a:1", "b:2", "c:3"}},
        {"the second write of a path goes to the end", {{"a", "1"}, {"b", "2"}, {"a", "3"}}, {"b:2", "a:3"}},
        {"three writes of one path leave one", {{"a", "1"}, {"a", "2"}, {"a", "3"}}, {"a:3"}},
        {"paths are compared exactly", {{"tiles/a.png", "1"}, {"tiles//a.png", "2"}}, {"tiles/a.png:1", "tiles//a.png:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        store::Plan plan;
        // The content is derived from the label, so two writes of one path differ in both. The
        // check below reads the label to tell which of them survived.
        for (const auto& [path, label] : c.pushes) plan.push(path, label + " bytes", label);
        std::vector<std::string> got;
        for (const store::Write& w : plan.writes) got.push_back(w.path + ":" + w.label);
        EXPECT_EQ(got, c.order);
    }
}

// The plan is compared with a real folder. Of the five writes just same.txt matches its file byte
// for byte, so it is the one missing from the result.
TEST(Plan, ChangedListsMissingDifferentAndUnreadableFilesInPlanOrder) {
    TempDir root;
    root.write("same.txt", "same");
    root.write("other.txt", "old");
    fs::create_directories(root.path() / "dir.txt");  // cannot be read as a file
    store::Plan plan;
    plan.push("other.txt", "new", "other");
    plan.push("same.txt", "same", "same");
    plan.push("sub/missing.txt", "x", "missing");
    plan.push("dir.txt", "x", "dir");
    // An absent file is not the same as an empty one. If a failed read were treated as zero bytes,
    // this write would look unchanged and the empty file would not be made.
    plan.push("empty.txt", std::vector<std::uint8_t>{}, "empty and missing");
    std::vector<std::string> got;
    // The result holds pointers to writes, not copies, so the plan is kept alive and unmodified
    // while they are read.
    for (const store::Write* w : plan.changed(root.path())) got.push_back(w->label);
    EXPECT_EQ(got, (std::vector<std::string>{"other", "missing", "dir", "empty and missing"}));
}

// ---------------------------------------------------------------------------------------------------
// File texts

TEST(NotaString, EscapesLineFeedsQuotesAndBackslashesOnly) {
    // The literal is the exact text expected, quotes included. Comparing it as well as reading it
    // back catches an escape that the parser would accept but that is not the chosen form.
    struct Case {
        const char* text;
        const char* literal;
    };
    // Tab, carriage return and UTF-8 bytes stand in the literal as they are; they get no backslash
    // form. The line feed becomes a backslash and an n, so a value stays on one line, which a
    // patch that works line by line relies on.
    const Case cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"a\nb", R"("a\nb")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"tab\there", "\"tab\there\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(store::nota_string(c.text), c.literal);
        // What it writes reads back as the text.
        auto back = nota::parse(store::nota_string(c.text));
        // The parse result is dereferenced on the next line, so a failure has to end the test
        // here.
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->text, c.text);
    }
}

TEST(NewEnemyNota, HeaderLinesThenTheRecordOfFourFields) {
    // from_tier also fills in the atlas names from the id, which is why the expected text has
    // enemy12_male and enemy12_female although the test does not set them.
    EnemyDef def = EnemyDef::from_tier("enemy12", 4);
    // Each header line gets its own comment prefix. The carriage return before a line feed is
    // dropped, and the line feed that ends the header does not open another comment line.
    EXPECT_EQ(store::new_enemy_nota(def, "Made in the editor.\r\nTier 4.\n"),
              "// Made in the editor.\n// Tier 4.\n(\n    id: \"enemy12\",\n    tier: 4,\n"
              "    atlas_male: \"enemy12_male\",\n    atlas_female: \"enemy12_female\",\n)\n");
    // An empty header gives no comment line at all, so the record starts at the first byte. A lone
    // line feed is different: it is one line with nothing in it, written as the prefix with its
    // trailing blank.
    EXPECT_EQ(store::new_enemy_nota(def, "").substr(0, 2), "(\n");
    EXPECT_EQ(store::new_enemy_nota(def, "\n").substr(0, 4), "// \n") << "one empty header line";
}

TEST(NewEnemyNota, ReadsBackByTheGamesReaderToTheSameDefinition) {
    struct Case {
        const char* rule;
        std::string id, male, female;
        std::uint32_t tier;
    };
    // The literal with the zero-width space is split in two because a hex escape takes as many hex
    // digits as follow: without the split, the b would be read as part of the escape.
    const Case cases[] = {
        {"a plain type", "enemy12", "enemy12_male", "enemy12_female", 3},
        {"tier 0 stays 0", "zero", "z_m", "z_f", 0},
        {"texts that need escapes", "q\"uote", "back\\slash\ttab", "line\nfeed\r\x01\xC3\xA9", 7},
        {"a combining mark and a zero-width space", "e\xCC\x81", "a\xE2\x80\x8B" "b", "\xE6\x97\xA5", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The file holds just id, tier and the two atlas names, so everything else in the
        // definition has to come back from the tier. Starting from from_tier gives the expected
        // values for those fields.
        EnemyDef def = EnemyDef::from_tier(c.id, c.tier);
        def.atlas_male = c.male;
        def.atlas_female = c.female;
        auto back = EnemyDef::from_nota(store::new_enemy_nota(def, "header"));
        ASSERT_TRUE(back) << back.error();
        // The debug text stands in for an equality test and shows both definitions when they
        // differ.
        EXPECT_EQ(campaign::debug_text(*back), campaign::debug_text(def));
        // A definition whose other values already follow from its tier must pass through
        // normalized without a change.
        EXPECT_EQ(campaign::debug_text(store::normalized(def)), campaign::debug_text(def));
    }
}

// ---------------------------------------------------------------------------------------------------
// Patching enemy files

std::string shipped_enemy(const std::string& name) {
    // Returns the text itself and not a parsed record, because the patch tests compare bytes,
    // comments and spacing.
    return test_support::read_all(fs::path(TAVVIK_SOURCE_DIR) / "assets" / "enemies" / (name + ".nota"));
}

// Built from the tier, so that the values the tier decides agree with what the reader derives from
// a patched file. A definition with other values there would not match when the patched text is
// read back.
EnemyDef wanted(const std::string& id, std::uint32_t tier, const std::string& male, const std::string& female) {
    EnemyDef d = EnemyDef::from_tier(id, tier);
    d.atlas_male = male;
    d.atlas_female = female;
    return d;
}

// Runs over the real asset folder, so a newly added enemy file is covered without a change here.
// The extension is cut off and shipped_enemy puts .nota back, so each entry in that folder has to
// be a .nota file.
TEST(PatchEnemyNota, ShippedFilesChangeOnlyThePatchedLines) {
    for (const auto& entry : fs::directory_iterator(fs::path(TAVVIK_SOURCE_DIR) / "assets" / "enemies")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const std::string text = shipped_enemy(name);
        auto current = EnemyDef::from_nota(text);
        ASSERT_TRUE(current) << current.error();
        // The tier is one higher than the file's own, so that line has to change. The quotes in
        // the female name make the patch escape its value, while id and male atlas stay as they
        // are in the file.
        const EnemyDef want = wanted(current->id, current->tier + 1, current->atlas_male, "other \"female\"");
        auto patched = store::patch_enemy_nota(text, want);
        ASSERT_TRUE(patched) << patched.error();
        // Every line but the tier and female atlas lines is the same, in the same place.
        const auto before = text::split_lines(text, text::Ends::File), after = text::split_lines(*patched, text::Ends::File);
        // The loop below indexes both lists with the same i, so a differing line count has to stop
        // the test first.
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            // The match is by substring anywhere in the line, so a comment that mentions one of
            // these keys is left out of the comparison too.
            const bool patched_line = before[i].text.find("tier:") != std::string::npos ||
                                      before[i].text.find("atlas_female:") != std::string::npos;
            if (!patched_line) {
                EXPECT_EQ(after[i].text, before[i].text);
            }
        }
        // The search includes four blanks of indentation, the comma and the line feed, so shipped
        // files must keep this layout for the two changed fields.
        EXPECT_NE(patched->find("    tier: " + std::to_string(current->tier + 1) + ",\n"), std::string::npos);
        // In the file the value reads "other \"female\"": the outer quotes are bare and the inner
        // ones carry a backslash.
        EXPECT_NE(patched->find("    atlas_female: \"other \\\"female\\\"\",\n"), std::string::npos);
        // Unchanged values give the text back byte for byte.
        auto same = store::patch_enemy_nota(text, *current);
        ASSERT_TRUE(same) << same.error();
        // The patch turns CRLF into LF, so this equality also requires the shipped files to have
        // LF line ends.
        EXPECT_EQ(*same, text);
    }
}

TEST(PatchEnemyNota, HandEditedFilesKeepEveryOtherByte) {
    // Most cases start from tier 3 with these same atlas names, so tier is the single value to
    // change and any other difference in the result is damage.
    const EnemyDef to5 = wanted("e1", 5, "e1_male", "e1_female");
    struct Case {
        const char* rule;
        std::string text;
        EnemyDef want;
        std::string result;
    };
    // The value is replaced together with the blanks around it: in the odd spacing case "tier:
    // 3   ," becomes "tier: 5,". In that text atlas_female stands in the middle of a line, which
    // does no harm because its value is already the wanted one. The comment cases need a scan that
    // knows texts and block comments: "a//b" must not be cut at the slashes, and a tier: line
    // inside a block comment must not be taken for the field.
    const Case cases[] = {
        {"a comment behind the value is kept, and the comma",
         "(\n  id: \"e1\",\n  tier: 3, // was 2\n  atlas_male: \"e1_male\",\n  atlas_female: \"e1_female\",\n)\n", to5,
         "(\n  id: \"e1\",\n  tier: 5, // was 2\n  atlas_male: \"e1_male\",\n  atlas_female: \"e1_female\",\n)\n"},
        {"odd spacing: the indentation and the key stay, the value gets one blank",
         "(\n\tid:\"e1\" ,\n\t\ttier:      3   ,\n atlas_male :\"e1_male\",atlas_female: \"e1_female\")",
         to5,
         "(\n\tid:\"e1\" ,\n\t\ttier: 5,\n atlas_male :\"e1_male\",atlas_female: \"e1_female\")"},
        {"a last field without a comma gets none",
         "(\n    id: \"e1\",\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n    tier: 3\n)\n", to5,
         "(\n    id: \"e1\",\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n    tier: 5\n)\n"},
        {"a key commented out above is passed over",
         "(\n    id: \"e1\",\n    // tier: 1,\n    tier: 3,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n", to5,
         "(\n    id: \"e1\",\n    // tier: 1,\n    tier: 5,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n"},
        {"a key inside a block comment is passed over",
         "/* old:\ntier: 1,\n*/\n(\n    id: \"e1\",\n    tier: 3,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n", to5,
         "/* old:\ntier: 1,\n*/\n(\n    id: \"e1\",\n    tier: 5,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n"},
        {"a block comment behind the value is kept, and the comma before it",
         "(\n    id: \"e1\",\n    tier: 3, /* for now */\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n", to5,
         "(\n    id: \"e1\",\n    tier: 5, /* for now */\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n"},
        {"// inside a text is no comment",
         "(\n    id: \"e1\",\n    tier: 5,\n    atlas_male: \"a//b\", // note\n    atlas_female: \"e1_female\",\n)\n",
         wanted("e1", 5, "c//d", "e1_female"),
         "(\n    id: \"e1\",\n    tier: 5,\n    atlas_male: \"c//d\", // note\n    atlas_female: \"e1_female\",\n)\n"},
        {"CRLF line ends become LF, of every line",
         "// c\r\n(\r\n    id: \"e1\",\r\n    tier: 3,\r\n    atlas_male: \"e1_male\",\r\n    atlas_female: \"e1_female\",\r\n)\r\n", to5,
         "// c\n(\n    id: \"e1\",\n    tier: 5,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n"},
        {"CRLF line ends become LF also when no value changes",
         "(\r\n    id: \"e1\",\r\n    tier: 5,\r\n    atlas_male: \"e1_male\",\r\n    atlas_female: \"e1_female\",\r\n)\r\n", to5,
         "(\n    id: \"e1\",\n    tier: 5,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n"},
        {"a carriage return not before a line feed stays",
         "(\n    id: \"e1\",\n    tier: 3,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\r", to5,
         "(\n    id: \"e1\",\n    tier: 5,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\r"},
        {"no line feed at the end: none added",
         "(\n    id: \"e1\",\n    tier: 3,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)", to5,
         "(\n    id: \"e1\",\n    tier: 5,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)"},
        {"a named record and blank lines",
         "EnemyFile(\n\n    id: \"e1\",\n\n    tier: 3,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n\n", to5,
         "EnemyFile(\n\n    id: \"e1\",\n\n    tier: 5,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        auto got = store::patch_enemy_nota(c.text, c.want);
        ASSERT_TRUE(got) << got.error();
        // The complete text is compared, so comments, blank lines, commas and the presence or
        // absence of a final line feed are all covered at once.
        EXPECT_EQ(*got, c.result);
    }
}

// There are three stages at which a patch is refused: the input does not parse, a value to change
// has no line of its own, or the result, read again, fails to parse or differs from the wanted
// definition.
TEST(PatchEnemyNota, RefusesWhatItCannotPatchSafely) {
    struct Case {
        const char* rule;
        std::string text;
        EnemyDef want;
        // Just the start is compared, because the rest is the parser's own message or a dump of
        // the definitions.
        std::string error_start;
    };
    // With the value on the next line, the tier line becomes "tier: 5" and the old 3 is left below
    // it, which the second parse rejects. In the id case the tier is patched properly, but the
    // file still says e1 where e2 is wanted, so the comparison after reading back refuses it.
    const Case cases[] = {
        {"the whole record on one line has no key line",
         "(id: \"e1\", tier: 3, atlas_male: \"e1_male\", atlas_female: \"e1_female\")\n", wanted("e1", 5, "e1_male", "e1_female"),
         "enemy file has no tier"},
        {"a file that does not parse", "(\n    id: \"e1\",\n    tier: 3\n", wanted("e1", 5, "e1_male", "e1_female"),
         "enemy file does not parse: "},
        {"a file that sets a value the tier decides",
         "(id: \"e1\", tier: 3, atlas_male: \"m\", atlas_female: \"f\", combo_len: 2)", wanted("e1", 5, "m", "f"),
         "enemy file does not parse: "},
        {"a value on the next line would be cut from its key",
         "(\n    id: \"e1\",\n    tier:\n        3,\n    atlas_male: \"e1_male\",\n    atlas_female: \"e1_female\",\n)\n",
         wanted("e1", 5, "e1_male", "e1_female"), "patched enemy file does not parse: "},
        {"the id is not patched: a new id reads back different",
         "(\n    id: \"e1\",\n    tier: 3,\n    atlas_male: \"m\",\n    atlas_female: \"f\",\n)\n", wanted("e2", 5, "m", "f"),
         "patched enemy file reads back different:\nEnemyDef { id: \"e1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        auto got = store::patch_enemy_nota(c.text, c.want);
        ASSERT_FALSE(got) << *got;
        // substr stops at the end of a shorter message, so such a message fails the comparison and
        // does not throw.
        EXPECT_EQ(got.error().substr(0, c.error_start.size()), c.error_start) << got.error();
    }
}

// ---------------------------------------------------------------------------------------------------
// Lookups on disk

TEST(LyingSinkOf, ReadsTheKeyLinesPlainNumber) {
    // Whatever cannot be read gives 0, the same as a sink of 0; the caller gets no error and
    // cannot tell the two apart.
    struct Case {
        const char* rule;
        std::optional<std::string> file;  // none: no file
        std::int32_t sink;
    };
    // 2147483648 is one above the largest 32-bit value and gives 0, while -2147483648 just fits.
    // Commas behind the number are dropped, even two of them, but a comment behind it is not, so
    // that line is no plain number and gives 0.
    const Case cases[] = {
        {"indented, with a comma", "(\n    id: \"x\",\n        lying_sink: 3,\n)", 3},
        {"negative with two commas", "(\nlying_sink: -2,,\n)", -2},
        {"a plus sign", "(\nlying_sink: +7\n)", 7},
        {"not a number", "(\nlying_sink: three,\n)", 0},
        {"a comment behind the value", "(\nlying_sink: 3, // deep\n)", 0},
        {"out of the 32-bit range", "(\nlying_sink: 2147483648,\n)", 0},
        {"the smallest 32-bit number", "(\nlying_sink: -2147483648,\n)", INT32_MIN},
        {"commented out, then given", "(\n// lying_sink: 9,\nlying_sink: 4,\n)", 4},
        {"no such line", "(\n    id: \"x\",\n)", 0},
        {"no file", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new folder for each case, so the case without a file cannot find the one written by an
        // earlier case.
        TempDir dir;
        if (c.file) {
            fs::create_directories(dir.path() / "characters" / "x");
            test_support::write_plain(dir.path() / "characters" / "x" / "character.nota", *c.file);
        }
        EXPECT_EQ(store::lying_sink_of(dir.path(), "x"), c.sink);
    }
}

// A folder counts when it holds env.nota and its name is a valid id. Caps has the file but fails
// on its capital letter, empty has no env.nota, and file.png is not a folder.
TEST(OnDisk, EnvironmentsAreFoldersWithEnvNotaAndValidIds) {
    TempDir root;
    EXPECT_TRUE(store::env_ids_on_disk(root.path()).empty()) << "no tiles folder";
    for (const char* env : {"desert", "a_1", "Caps", "cave"}) {
        fs::create_directories(root.path() / "tiles" / env);
        test_support::write_plain(root.path() / "tiles" / env / "env.nota", "(after: 1)");
    }
    fs::create_directories(root.path() / "tiles" / "empty");
    test_support::write_plain(root.path() / "tiles" / "file.png", "x");
    // The folders are made in another order, and a directory listing has no fixed order, so the
    // result has to be sorted to be the same on every system.
    EXPECT_EQ(store::env_ids_on_disk(root.path()), (std::vector<std::string>{"a_1", "cave", "desert"}));
}

// The first set has no number in its names, and later ones carry -2, -3 and so on. A set needs
// both its ground and its platform image.
TEST(OnDisk, TileSetsAreCountedUpToTheFirstGap) {
    struct Case {
        const char* rule;
        std::vector<const char*> files;
        std::uint32_t sets;
    };
    // With sets 1 and 3 present and 2 missing the answer is 1: counting stops at the first
    // incomplete set, and the images behind it are not reached. So the count is also the number of
    // the last usable set.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"a ground image alone", {"ground.png"}, 0},
        {"one set", {"ground.png", "platform.png"}, 1},
        {"numbered without gaps", {"ground.png", "platform.png", "ground-2.png", "platform-2.png", "ground-3.png", "platform-3.png"}, 3},
        {"a gap ends the count", {"ground.png", "platform.png", "ground-3.png", "platform-3.png"}, 1},
        {"a set without its platform ends the count", {"ground.png", "platform.png", "ground-2.png", "ground-3.png", "platform-3.png"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir root;
        fs::create_directories(root.path() / "tiles");
        // The content is no real PNG. The count goes by which files exist and does not decode
        // them.
        for (const char* f : c.files) test_support::write_plain(root.path() / "tiles" / f, "png");
        EXPECT_EQ(store::tile_sets_on_disk(root.path()), c.sets);
    }
}

// The shipped assets must hold both base images in a form that decodes. In an empty folder the
// lookup has to fail with a message that names ground.png, so that the user can see which file is
// absent.
TEST(OnDisk, BaseTileImagesOfTheShippedAssetsAndAMissingOne) {
    auto images = store::base_tile_images(fs::path(TAVVIK_SOURCE_DIR) / "assets");
    ASSERT_TRUE(images) << images.error();
    EXPECT_GT(images->first.width, 0);
    EXPECT_GT(images->second.width, 0);
    TempDir empty;
    auto missing = store::base_tile_images(empty.path());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("ground.png"), std::string::npos) << missing.error();
}

// ---------------------------------------------------------------------------------------------------
// PNG bytes

art::Image gradient(std::int32_t w, std::int32_t h) {
    // Pixel i is (i, 3i, 7, 255 - i), each cut to 8 bits. For 13 x 6 the last i is 77, giving (77,
    // 231, 7, 178), so nothing wraps there. Alpha changes with each pixel, so a writer that
    // dropped it or multiplied the colours by it would be caught.
    art::Image img{{}, w, h};
    for (int i = 0; i < w * h; ++i) img.pixels.insert(img.pixels.end(), {std::uint8_t(i), std::uint8_t(i * 3), 7, std::uint8_t(255 - i)});
    return img;
}

TEST(EncodePng, SameImageGivesSameBytesThatReadBackAsTheImage) {
    const art::Image img = gradient(13, 6);
    const auto a = store::encode_png(img);
    // A copy has its own pixel buffer, so equal output shows that the bytes depend on the image's
    // content and not on where it lies in memory.
    const auto b = store::encode_png(art::Image(img));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // Equal bytes alone could still be wrong bytes, so one of the two results is decoded and
    // compared with the source pixels.
    const auto back = png::decode(*a);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->data, img.pixels);
}

TEST(EncodePng, BadImagesGiveTheWritersText) {
    struct Case {
        const char* rule;
        art::Image image;
        const char* message;
    };
    // The 0 x 0 and 4 x 0 images have the right byte count for their size, namely none, so the
    // size itself must be tested. For 1 x 1 the need is 1 * 1 * 4 = 4 bytes, and 5 are given. A
    // negative side has its own message, apart from the one for empty images.
    const Case cases[] = {
        {"0 x 0", {}, "cannot encode an empty PNG image (0x0)"},
        {"zero height", art::Image{{}, 4, 0}, "cannot encode an empty PNG image (4x0)"},
        {"byte count not w x h x 4", art::Image{std::vector<std::uint8_t>(5), 1, 1},
         "cannot encode PNG: 5 bytes of pixels for 1x1 RGBA, which needs 4"},
        {"negative height", art::Image{std::vector<std::uint8_t>(4), 1, -1}, "cannot encode a PNG image of 1x-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = store::encode_png(c.image);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.message);
    }
}

// ---------------------------------------------------------------------------------------------------
// The atomic write

TEST(WriteAtomic, WritesThroughAHiddenSiblingAndLeavesNoTemporaryFile) {
    TempDir dir;
    // Two levels of folders are missing, so one call has to make both of them before the temporary
    // file can be created beside the target.
    const fs::path target = dir.path() / "new" / "deeper" / "ground.png";
    ASSERT_TRUE(store::write_atomic(target, bytes_of("first")));
    EXPECT_EQ(test_support::read_all(target), "first") << "the missing folders were made";
    ASSERT_TRUE(store::write_atomic(target, bytes_of("second, longer")));
    EXPECT_EQ(test_support::read_all(target), "second, longer");
    // Empty content is a valid write and leaves an empty file. It must not be confused with a disk
    // that takes no bytes, which is an error.
    ASSERT_TRUE(store::write_atomic(target, {}));
    EXPECT_EQ(test_support::read_all(target), "");
    // After three writes the folder holds just the target, so each temporary file was renamed or
    // removed.
    EXPECT_EQ(test_support::names_in(target.parent_path()), std::vector<std::string>{"ground.png"});
    // The temporary file lies in the target's own folder, so the final rename stays within one
    // folder. The fixed name lets a later write find and replace a leftover.
    EXPECT_EQ(store::temp_path(target), target.parent_path() / ".ground.png.editor-tmp");
}

// A disk that fails at one step and otherwise does what the system's does.
class FailingDisk final : public files::Disk {
public:
    // None passes every step on to the system's disk. ZeroWrite differs from Write in that the
    // call reports success with a count of 0, which would make a careless loop run forever.
    enum class Step { None, Create, Write, Sync, Close, Replace, ZeroWrite };
    explicit FailingDisk(Step step) : step_(step) {}

    // The real file is made first and then wrapped, so that the later steps can fail on a file
    // that exists. If the real create fails, TRY hands its error back at once.
    Result<std::unique_ptr<files::Writer>> create(const confined::Folder& dir, const std::string& name) override {
        if (step_ == Step::Create) return fail("create refused");
        auto real = TRY(files::system_disk().create(dir, name));
        return std::unique_ptr<files::Writer>(std::make_unique<Writer>(std::move(real), step_));
    }
    // Both names are relative to the same opened folder. Refusing before the real call leaves the
    // temporary file in place, so the cleanup has something to remove.
    Result<void> replace(const confined::Folder& dir, const std::string& from, const std::string& to) override {
        if (step_ == Step::Replace) return fail("replace refused");
        return files::system_disk().replace(dir, from, to);
    }
    // Passed through unchanged, so that the tests can look on the real disk to see whether the
    // temporary file was removed.
    void remove(const confined::Folder& dir, const std::string& name) override { files::system_disk().remove(dir, name); }

private:
    class Writer final : public files::Writer {
    public:
        // Takes ownership of the real writer; the step is copied, so the wrapper does not depend
        // on the disk object.
        Writer(std::unique_ptr<files::Writer> real, Step step) : real_(std::move(real)), step_(step) {}
        Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
            if (step_ == Step::ZeroWrite) return std::size_t{0};
            // Half the bytes at a time, so that the loop must go on; the last half refused.
            if (step_ == Step::Write && written_ > 0) return fail("write refused");
            // The 37 bytes of the long test text go out as 18, then 9 of the remaining 19, then 5
            // and so on. The lower bound of 1 keeps the last byte from halving to 0, which would
            // look like a write that took nothing. The span must hold at least one byte.
            const std::size_t n = TRY(real_->write(bytes.first(std::max<std::size_t>(1, bytes.size() / 2))));
            // Counts what the real file took. With Step::Write the first call passes and the
            // second is refused, so the failure comes with a partly written temporary file.
            written_ += n;
            return n;
        }
        Result<void> sync() override {
            if (step_ == Step::Sync) return fail("flush refused");
            return real_->sync();
        }
        Result<void> close() override {
            if (step_ == Step::Close) return fail("close refused");
            return real_->close();
        }

    private:
        std::unique_ptr<files::Writer> real_;
        Step step_;
        std::size_t written_ = 0;
    };
    Step step_;
};

TEST(WriteAtomic, AFailedStepKeepsTheOldFileWholeAndSaysWhichPath) {
    using Step = FailingDisk::Step;
    // The cases differ in which path the error names and in whether the temporary file is left.
    // Steps on the temporary file name that file; the rename names the target.
    struct Case {
        const char* rule;
        Step step;
        const char* error_path;  // "temp" or "target"
        const char* error_text;
        bool temp_stays;
    };
    // A failed or empty write leaves the partial file, while a failure from the flush onwards
    // removes it. When the create is refused there is no file to leave.
    const Case cases[] = {
        {"the temporary file cannot be made", Step::Create, "temp", "create refused", false},
        {"a write fails: the temporary file stays for the next write", Step::Write, "temp", "write refused", true},
        {"a write that takes no bytes", Step::ZeroWrite, "temp", "the write took no bytes", true},
        {"the flush to the disk fails: no success, and the temporary file goes", Step::Sync, "temp", "flush refused", false},
        {"closing fails", Step::Close, "temp", "close refused", false},
        {"the rename fails", Step::Replace, "target", "replace refused", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir dir;
        const fs::path target = dir.path() / "enemy.nota";
        test_support::write_plain(target, "the old text");
        FailingDisk disk(c.step);
        // The new text is longer than the old one, so a partial write straight into the target
        // would show up in the comparison below.
        const auto r = store::write_atomic_on(disk, target, bytes_of("the new text, longer than the old one"));
        ASSERT_FALSE(r);
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address.
        const fs::path named = std::string(c.error_path) == "temp" ? store::temp_path(target) : target;
        EXPECT_EQ(r.error(), art::path_text(named) + ": " + c.error_text);
        // The target is touched by nothing before the rename, so a failure at any of these steps
        // must leave its old text complete.
        EXPECT_EQ(test_support::read_all(target), "the old text");
        EXPECT_EQ(fs::exists(store::temp_path(target)), c.temp_stays);
    }
    // After a failed write, the next write replaces the temporary file left behind.
    TempDir dir;
    const fs::path target = dir.path() / "enemy.nota";
    FailingDisk failing(Step::Write);
    ASSERT_FALSE(store::write_atomic_on(failing, target, bytes_of("a long text that is cut")));
    // The failed write left 11 of its 23 bytes. Writing the 5 bytes of "short" over them without
    // starting afresh would keep a tail of 6 old bytes in the target.
    ASSERT_TRUE(store::write_atomic(target, bytes_of("short")));
    EXPECT_EQ(test_support::read_all(target), "short");
    EXPECT_FALSE(fs::exists(store::temp_path(target)));
}

// Below an opened root every folder on the way is opened from the one before: missing ones are made, a
// file or a link in the way stops the write before a byte is written, and a failing step of the disk
// leaves the target as it was.
TEST(WriteAtomic, BelowARootTheWayIsOpenedFolderByFolderNeverThroughALink) {
    struct Case {
        const char* rule;
        const char* rel;
        const char* error_start;  // "" for a write that succeeds
        // This case leaves error_start empty as well, so the flag is what marks it as a failure.
        bool replace_fails = false;
    };
    const Case cases[] = {
        {"missing folders are made", "tiles/new/deeper/a.png", ""},
        {"a file in the way of a folder", "tiles/file/a.png", "tiles/file/a.png: "},
        {"the rename fails", "tiles/a.png", "", true},
        // Last: where the test cannot make a link, the rest is skipped.
        {"a link on the way", "tiles/evil/a.png", "tiles/evil/a.png: tiles/evil is a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir dir;
        // The folder outside is where the link points. It starts empty, so any entry in it
        // afterwards was written through the link.
        const fs::path root = dir.path() / "root", outside = dir.path() / "outside";
        fs::create_directories(root / "tiles");
        fs::create_directories(outside);
        test_support::write_plain(root / "tiles" / "file", "a file");
        test_support::write_plain(root / "tiles" / "a.png", "old");
        std::string why;
        // GTEST_SKIP returns from the whole test and not just from this round, so a case placed
        // after the link case would not run on such a system.
        if (std::string_view(c.rule) == "a link on the way" &&
            !test_support::make_folder_link(outside, root / "tiles" / "evil", why))
            GTEST_SKIP() << "this system does not let the test make a link: " << why;
        const auto top = confined::open_root(root, false);
        ASSERT_TRUE(top) << top.error();
        FailingDisk disk(c.replace_fails ? FailingDisk::Step::Replace : FailingDisk::Step::None);
        const auto r = store::write_atomic_below_on(disk, *top, c.rel, bytes_of("new"));
        // The relative paths use forward slashes; the separators are made native so that the
        // expected text matches the full path named in the error.
        const fs::path target = (root / fs::path(c.rel)).make_preferred();
        // Tested before the empty error_start, which would otherwise send the rename case to the
        // branch for successful writes.
        if (c.replace_fails) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), art::path_text(target) + ": replace refused");
            EXPECT_EQ(test_support::read_all(target), "old");
        } else if (!*c.error_start) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(test_support::read_all(target), "new");
            EXPECT_EQ(test_support::names_in(target.parent_path()), std::vector<std::string>{"a.png"});
        } else {
            ASSERT_FALSE(r);
            // A path that cannot be opened is reported by its relative form as given, unlike the
            // failed rename, which names the full path.
            EXPECT_TRUE(r.error().starts_with(c.error_start)) << r.error();
        }
        // Holds for each case: after success the file was renamed, after the failed rename it was
        // removed, and when the way is blocked it was not made.
        EXPECT_FALSE(fs::exists(store::temp_path(target)));
        EXPECT_EQ(test_support::names_in(outside), std::vector<std::string>{});
    }
}

#ifndef _WIN32
// Whatever stands at the hidden sibling's name is taken away as the entry it is, and the file is made
// there afresh: a link there carried the bytes into the file it names (and the rename then put the link
// in the target's place), a hard link shared them with a file outside, and a pipe held the write until
// something read it.
TEST(WriteAtomic, WhatStandsAtTheTemporaryNameIsReplacedNeverWrittenThrough) {
    // The helper gets two functions: one that tells it the temporary name for a target, and one
    // that does the write and returns the error text, or nothing on success.
    test_support::expect_written_past_what_stands_at_the_temporary_name(
        [](const fs::path& target) { return store::temp_path(target); },
        [](const fs::path& target) -> std::optional<std::string> {
            const auto r = store::write_atomic(target, bytes_of("new"));
            if (!r) return r.error();
            return std::nullopt;
        });
}
#endif

TEST(WriteAtomic, RealFailuresOfTheSystem) {
    TempDir dir;
    // The temporary file's name is taken by a folder: it cannot be made.
    const fs::path target = dir.path() / "a.txt";
    test_support::write_plain(target, "old");
    // The folder at the temporary name has an entry inside, so a plain, non-recursive remove
    // cannot clear it out of the way.
    fs::create_directories(store::temp_path(target) / "inside");
    const auto blocked = store::write_atomic(target, bytes_of("new"));
    ASSERT_FALSE(blocked);
    // rfind with position 0 looks at the start alone, so this checks that the message begins with
    // the temporary path; the system's own text behind it varies.
    EXPECT_EQ(blocked.error().rfind(art::path_text(store::temp_path(target)) + ": ", 0), 0u) << blocked.error();
    EXPECT_EQ(test_support::read_all(target), "old");
    // The target is a folder with a file in it: the rename fails and the temporary file goes.
    const fs::path folder = dir.path() / "b";
    // The target has content, so it cannot be replaced by a file, and keep shows afterwards that
    // nothing in it was deleted.
    fs::create_directories(folder / "keep");
    const auto onto_folder = store::write_atomic(folder, bytes_of("new"));
    ASSERT_FALSE(onto_folder);
    // The temporary file was written without trouble here, so the error names the target and not
    // the temporary path.
    EXPECT_EQ(onto_folder.error().rfind(art::path_text(folder) + ": ", 0), 0u) << onto_folder.error();
    EXPECT_TRUE(fs::is_directory(folder / "keep"));
    EXPECT_FALSE(fs::exists(store::temp_path(folder)));
    // A parent that is a file cannot be made into a folder.
    const fs::path under_file = target / "x.txt";
    const auto no_parent = store::write_atomic(under_file, bytes_of("new"));
    ASSERT_FALSE(no_parent);
    // The error names the parent that could not be made, not the file that was to be written below
    // it.
    EXPECT_EQ(no_parent.error().rfind(art::path_text(target) + ": ", 0), 0u) << no_parent.error();
}

}  // namespace
