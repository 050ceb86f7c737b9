// Enemy files, definitions and the enemy catalog.
#include "sim/catalog/campaign.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/catalog/combos.hpp"
#include "tests/support/files.hpp"

namespace fs = std::filesystem;
using campaign::EnemyCatalog;
using campaign::EnemyDef;

namespace {

// A fresh, empty folder under the system's temporary folder, removed again at the end of the test.
struct TempDir : test_support::TempDir {
    TempDir() : test_support::TempDir("tavvik-enemies-") {}
};

// Puts one call over the two platforms' ways of setting a variable. It changes the environment of
// the whole process, so a value left behind is seen by the tests that run later.
void set_env(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    // The last argument makes setenv replace a value that is already there; with 0 an existing
    // value would win.
    setenv(name, value, 1);
#endif
}

void unset_env(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// Sets an environment variable for the length of a scope, then takes it away.
struct EnvFor {
    // Only the pointer is kept, so the name must outlive the object. The tests pass string
    // literals, which do.
    const char* name;
    EnvFor(const char* n, const char* value) : name(n) { set_env(n, value); }
    // The variable is removed, not put back to an earlier value, so after the scope it is unset
    // whatever it held before.
    ~EnvFor() { unset_env(name); }
};

// Builds a complete enemy file in the layout of the shipped records, one key a line with a
// trailing comma. The id goes in without escaping, so it must hold no quote or backslash. The
// atlas names follow the rule of EnemyDef::from_tier: "solo" gives "solo_male" and "solo_female".
std::string enemy_text(const std::string& id, int tier) {
    return "(\n    id: \"" + id + "\",\n    tier: " + std::to_string(tier) + ",\n    atlas_male: \"" + id +
           "_male\",\n    atlas_female: \"" + id + "_female\",\n)\n";
}

// Takes the pointer lists that available and legacy give. Order and repeated ids are kept, so a
// comparison checks both.
std::vector<std::string> ids_of(const std::vector<const EnemyDef*>& defs) {
    std::vector<std::string> out;
    for (const EnemyDef* d : defs) out.push_back(d->id);
    return out;
}

// The same for a catalog's own list of definitions, which holds values instead of pointers.
std::vector<std::string> ids_of(const std::vector<EnemyDef>& defs) {
    std::vector<std::string> out;
    for (const EnemyDef& d : defs) out.push_back(d.id);
    return out;
}

// Tier decides before id, which is why enemy10 follows enemy9 and chicken1, of tier 12, comes
// last. Sorting by id alone would put chicken1 first and enemy10 ahead of enemy2.
const std::vector<std::string> BUILTIN_ORDER = {"enemy1", "enemy2", "enemy3",  "enemy4",  "enemy5",  "enemy6",
                                                "enemy7", "enemy8", "enemy9", "enemy10", "enemy11", "chicken1"};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Enemy files

TEST(EnemyFile, TheBuiltInFirstEnemyHasTheDebugTextOfItsData) {
    const EnemyCatalog catalog = EnemyCatalog::builtin();
    const EnemyDef* def = catalog.get("enemy1");
    ASSERT_NE(def, nullptr);
    // The whole text is pinned, so a change to a tier 1 value, a field's name or order, or the way
    // floats are written shows up here. This type's male atlas is plain "enemy1", without the
    // "_male" ending the other built-in types have.
    EXPECT_EQ(campaign::debug_text(*def),
              "EnemyDef { id: \"enemy1\", tier: 1, min_stage: 1, atlas_male: \"enemy1\", "
              "atlas_female: \"enemy1_female\", stats: Stats { max_hp: 100.0, max_stamina: 100.0, attack: 1.0, "
              "speed: 1.0, weight: 1.0 }, mind: EnemyMind { aggression: 0.52, reaction_delay: 8, "
              "error_chance: 0.13, dodge_bias: 0.38, block_bias: 0.28 }, combo_len: 2, combo_ahead: 0 }");
}

TEST(EnemyFile, KeyOrderCommentsLayoutAndTheRecordNameDoNotChangeTheDefinition) {
    const std::string plain = "(id: \"spark\", tier: 3, atlas_male: \"a\", atlas_female: \"b\")";
    const std::string variants[] = {
        "(atlas_female: \"b\", tier: 3, id: \"spark\", atlas_male: \"a\")",
        "// Tier 3: a spark.\n(\n    id: \"spark\", // the id\n    tier: 3,\n    atlas_male: \"a\",\n"
        "    atlas_female: \"b\",\n)\n// the end\n",
        "EnemyFile(id: \"spark\", tier: 3, atlas_male: \"a\", atlas_female: \"b\")",
    };
    auto base = EnemyDef::from_nota(plain);
    ASSERT_TRUE(base) << base.error();
    for (const std::string& v : variants) {
        SCOPED_TRACE(v);
        auto def = EnemyDef::from_nota(v);
        ASSERT_TRUE(def) << def.error();
        // Comparing the debug texts covers the derived values along with the keys the file sets,
        // and a mismatch prints both definitions in full.
        EXPECT_EQ(campaign::debug_text(*def), campaign::debug_text(*base));
    }
}

TEST(EnemyFile, DerivedValuesSetByHandAreRefusedInTheFixedOrder) {
    // Left open after a comma, so that a row's extra keys and the closing parenthesis can be added
    // to it.
    const std::string head = "(id: \"x\", tier: 2, atlas_male: \"m\", atlas_female: \"f\", ";
    const std::string tail = " are computed from the tier (sim/tiers.cpp) and are not set by hand; remove them from the file";
    struct Case {
        std::string extra;
        std::string keys;
    };
    // The refused keys carry numbers, lists, maps, None and units on purpose: the value's type
    // must not matter, only that the key is present. The message lists the keys in its own order,
    // so "stats: 5, min_stage: 1" is reported as "min_stage, stats".
    const Case cases[] = {
        {"stats: 5, min_stage: 1", "min_stage, stats"},
        {"max_stage: 9", "max_stage"},
        {"stats: None", "stats"},
        {"mind: EnemyMind(aggression: 1.0), combo_len: [1, {\"a\": Some(())}]", "mind, combo_len"},
        {"combo_ahead: (), combo_len: 3, mind: \"m\", stats: (1, 2), max_stage: 1.5, min_stage: -1",
         "min_stage, max_stage, stats, mind, combo_len, combo_ahead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        auto def = EnemyDef::from_nota(head + c.extra + ")");
        ASSERT_FALSE(def);
        // Reading from text puts a position, "1:1: ", before the message. The conversion further
        // down starts from a record already read and gives the same message without it.
        EXPECT_EQ(def.error(), "1:1: enemy x: " + c.keys + tail);

        auto file = campaign::EnemyFile::from_nota(head + c.extra + ")");
        // Reading the record succeeds even with the refused keys in it. The refusal belongs to the
        // conversion from EnemyFile to EnemyDef, and this line keeps the two steps apart.
        ASSERT_TRUE(file) << file.error();
        auto converted = EnemyDef::try_from(*file);
        ASSERT_FALSE(converted);
        EXPECT_EQ(converted.error(), "enemy x: " + c.keys + tail);
    }
}

TEST(EnemyFile, AMissingKeyIsNamedBeforeAnyRefusal) {
    struct Case {
        std::string text;
        std::string key;
    };
    // Two rows lack a key and also set a derived one, such as the row without a tier that has
    // "mind: 1". They show which error wins. With nothing given at all, the message names id.
    const Case cases[] = {
        {"(tier: 1, atlas_male: \"m\", atlas_female: \"f\")", "id"},
        {"(id: \"x\", atlas_male: \"m\", atlas_female: \"f\", mind: 1)", "tier"},
        {"(id: \"x\", tier: 1, atlas_female: \"f\")", "atlas_male"},
        {"(id: \"x\", tier: 1, atlas_male: \"m\", stats: 1)", "atlas_female"},
        {"()", "id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto def = EnemyDef::from_nota(c.text);
        ASSERT_FALSE(def);
        EXPECT_NE(def.error().find("`" + c.key + "`"), std::string::npos) << def.error();
        EXPECT_NE(def.error().find("EnemyFile"), std::string::npos) << def.error();
        // The refusal text must be absent, since a file that lacks a key fails while the record is
        // read, before the conversion that would refuse derived values.
        EXPECT_EQ(def.error().find("computed from the tier"), std::string::npos) << def.error();
    }
}

TEST(EnemyFile, AnUnknownKeyIsNamedWithTheTenKeysInOrder) {
    auto def = EnemyDef::from_nota("(id: \"x\", tier: 1, name: \"n\", atlas_male: \"m\", atlas_female: \"f\")");
    ASSERT_FALSE(def);
    const std::string& e = def.error();
    EXPECT_NE(e.find("`name`"), std::string::npos) << e;
    // The search starts at the unknown key and moves on to each key it finds. A listed key
    // standing ahead of the one before it in ENEMY_FILE_KEYS would therefore not be found.
    std::size_t at = e.find("`name`");
    for (std::string_view key : campaign::ENEMY_FILE_KEYS) {
        const std::size_t found = e.find("`" + std::string(key) + "`", at);
        ASSERT_NE(found, std::string::npos) << key << " in " << e;
        at = found;
    }
}

TEST(EnemyFile, MalformedFilesFailWithTheReadersError) {
    struct Case {
        std::string text;
        std::string needle;  // a part the message must hold
    };
    // The brackets balance, 130 opened and 130 closed, so what sets this text apart is its depth
    // and not a missing bracket.
    const std::string nested = "(id: \"x\", tier: 1, atlas_male: \"m\", atlas_female: \"f\", stats: " +
                               std::string(130, '[') + std::string(130, ']') + ")";
    // The rows cover a repeated key, numbers outside the range of a tier, values of the wrong
    // type, a wrong record name, text after the record and a text that is no record. 4294967296 is
    // 2^32, one more than a 32-bit unsigned tier can hold.
    const Case cases[] = {
        {"(id: \"x\", id: \"y\", tier: 1, atlas_male: \"m\", atlas_female: \"f\")", "`id`"},
        {"(id: \"x\", tier: -1, atlas_male: \"m\", atlas_female: \"f\")", "`tier`"},
        {"(id: \"x\", tier: 4294967296, atlas_male: \"m\", atlas_female: \"f\")", "`tier`"},
        {"(id: \"x\", tier: \"3\", atlas_male: \"m\", atlas_female: \"f\")", "`tier`"},
        {"(id: 5, tier: 3, atlas_male: \"m\", atlas_female: \"f\")", "`id`"},
        {"(id: \"x\", tier: 3, atlas_male: None, atlas_female: \"f\")", "`atlas_male`"},
        {"Enemy(id: \"x\", tier: 3, atlas_male: \"m\", atlas_female: \"f\")", "Enemy"},
        {"(id: \"x\", tier: 3, atlas_male: \"m\", atlas_female: \"f\") x", ""},
        {"[1, 2]", "EnemyFile"},
        {"", ""},
        {nested, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto def = EnemyDef::from_nota(c.text);
        ASSERT_FALSE(def);
        EXPECT_NE(def.error().find(c.needle), std::string::npos) << def.error();
    }
    // The largest tier reads.
    auto big = EnemyDef::from_nota("(id: \"x\", tier: 4294967295, atlas_male: \"m\", atlas_female: \"f\")");
    ASSERT_TRUE(big) << big.error();
    EXPECT_EQ(big->tier, 4294967295u);
}

// The definition keeps the tier as written, 0, while everything derived is computed as for tier 1.
// Code that reads def.tier can thus meet a 0 next to ordinary tier 1 values.
TEST(EnemyFile, TierZeroStaysZeroWithTheValuesOfTierOne) {
    auto def = EnemyDef::from_nota("(id: \"z\", tier: 0, atlas_male: \"m\", atlas_female: \"f\")");
    ASSERT_TRUE(def) << def.error();
    EXPECT_EQ(def->tier, 0u);
    const tiers::TierValues one = tiers::for_tier(1);
    EXPECT_EQ(def->min_stage, one.min_stage);
    EXPECT_EQ(def->stats, one.stats);
    EXPECT_EQ(def->mind, one.mind);
    EXPECT_EQ(def->combo_len, one.combo_len);
    EXPECT_EQ(def->combo_ahead, one.combo_ahead);
    EXPECT_NE(campaign::debug_text(*def).find("tier: 0, min_stage: 1,"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------
// Definitions

TEST(EnemyDef, FromTierNamesTheAtlasesAfterTheIdAndSetTierKeepsThem) {
    EnemyDef def = EnemyDef::from_tier("spark", 3);
    EXPECT_EQ(def.id, "spark");
    EXPECT_EQ(def.atlas_male, "spark_male");
    EXPECT_EQ(def.atlas_female, "spark_female");
    EXPECT_EQ(def.tier, 3u);
    EXPECT_EQ(def.stats, tiers::for_tier(3).stats);

    // Recomputes what depends on the tier and leaves the id and the atlas names alone, so a
    // definition with names of its own can change tier without losing them.
    def.set_tier(5);
    const tiers::TierValues five = tiers::for_tier(5);
    EXPECT_EQ(def.tier, 5u);
    // Each tier opens two stages after the one before, starting from stage 1: tier 5 gives 2 x 5 -
    // 1 = 9.
    EXPECT_EQ(def.min_stage, 9u);
    EXPECT_EQ(def.stats, five.stats);
    EXPECT_EQ(def.mind, five.mind);
    EXPECT_EQ(def.combo_len, five.combo_len);
    EXPECT_EQ(def.combo_ahead, 4u);
    EXPECT_EQ(def.id, "spark");
    EXPECT_EQ(def.atlas_male, "spark_male");
    EXPECT_EQ(def.atlas_female, "spark_female");
}

TEST(EnemyDef, DebugTextEscapesTextsAndWritesSmallFloatsWithAnExponent) {
    EnemyDef def = EnemyDef::from_tier("a\"b\\c\n\t", 1);
    // The explicit length of 4 keeps the NUL and what follows it: x, NUL, y and the control
    // character 1.
    def.atlas_female = std::string("x\0y\x01", 4);
    def.stats.weight = 0.00001f;
    const std::string text = campaign::debug_text(def);
    EXPECT_NE(text.find("id: \"a\\\"b\\\\c\\n\\t\""), std::string::npos) << text;
    // NUL has the short escape \0, while a control character without a short form is written as
    // its hexadecimal code in braces.
    EXPECT_NE(text.find("atlas_female: \"x\\0y\\u{1}\""), std::string::npos) << text;
    EXPECT_NE(text.find("weight: 1e-5 }"), std::string::npos) << text;
    // The id holds a real newline, so this shows that the text stays on one line however the id is
    // made up.
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(EnemyDef, ScaledAtStageOneIsTheBaseAndStageZeroCountsAsOne) {
    for (const EnemyDef& def : EnemyCatalog::builtin().defs) {
        SCOPED_TRACE(def.id);
        const campaign::Scaled one = def.scaled(1);
        const campaign::Scaled zero = def.scaled(0);
        // The comparison is exact, not approximate: scaling at stage 1 may not bring in even a
        // rounding difference.
        EXPECT_EQ(one.stats, def.stats);
        EXPECT_EQ(zero.stats, def.stats);
        EXPECT_EQ(one.mind.reaction_delay, def.mind.reaction_delay);
        EXPECT_EQ(zero.mind.reaction_delay, def.mind.reaction_delay);
        // Every built-in tier's factors already lie inside the bounds.
        EXPECT_EQ(one.mind.aggression, def.mind.aggression);
        EXPECT_EQ(one.mind.error_chance, def.mind.error_chance);
        EXPECT_EQ(one.mind.dodge_bias, def.mind.dodge_bias);
        EXPECT_EQ(one.mind.block_bias, def.mind.block_bias);
        EXPECT_EQ(zero.mind.aggression, one.mind.aggression);
        EXPECT_EQ(zero.mind.block_bias, one.mind.block_bias);
    }
}

TEST(EnemyDef, ScaledGrowsStatsAndFactorsWithTheStage) {
    EnemyDef def = EnemyDef::from_tier("t", 1);
    // Tier 1 starts with a delay of 8, which would run into the floor of 2 by stage 21. Starting
    // at 15 leaves room to see the full 10 ticks come off.
    def.mind.reaction_delay = 15;
    // Stage 21 is 20 stages past the first. Over that stretch attack goes from 1.0 to 1.6 and
    // speed from 1.0 to 1.3, while weight does not grow. Aggression goes from 0.52 to 0.82.
    const campaign::Scaled s21 = def.scaled(21);
    EXPECT_FLOAT_EQ(s21.stats.max_hp, 340.0f);
    EXPECT_FLOAT_EQ(s21.stats.max_stamina, 100.0f * 2.0f + 40.0f);
    EXPECT_FLOAT_EQ(s21.stats.attack, 1.6f);
    EXPECT_FLOAT_EQ(s21.stats.speed, 1.3f);
    EXPECT_EQ(s21.stats.weight, 1.0f);
    EXPECT_EQ(s21.mind.reaction_delay, 5);  // 15 - 10
    EXPECT_FLOAT_EQ(s21.mind.aggression, 0.82f);
    EXPECT_FLOAT_EQ(s21.mind.dodge_bias, 0.75f);  // 0.78 capped

    // Far out every factor sits at its bound and the delay at its floor.
    const campaign::Scaled far = EnemyDef::from_tier("t", 1).scaled(1000);
    // Exact comparison works here because a factor held at its bound is the bound itself, not a
    // sum that may round. Error chance shrinks with the stage, so it meets a lower bound where the
    // other three meet upper ones.
    EXPECT_EQ(far.mind.aggression, 0.92f);
    EXPECT_EQ(far.mind.error_chance, 0.02f);
    EXPECT_EQ(far.mind.dodge_bias, 0.75f);
    EXPECT_EQ(far.mind.block_bias, 0.8f);
    EXPECT_EQ(far.mind.reaction_delay, 2);
    // A delay of 3 stays 3 at stage 1 and drops to the floor 2 once one tick is taken off.
    EnemyDef slow = EnemyDef::from_tier("t", 10);
    // One tick comes off for every two full stages past the first. Stage 2 is one stage past, so
    // nothing is taken off; stage 3 is two past, so 3 becomes 2.
    EXPECT_EQ(slow.scaled(2).mind.reaction_delay, 3);
    EXPECT_EQ(slow.scaled(3).mind.reaction_delay, 2);
}

TEST(EnemyDef, ScaledBookLooksAheadOfTheGivenStage) {
    const EnemyDef def = EnemyDef::from_tier("t", 6);  // combo_ahead 6
    for (std::uint32_t stage : {0u, 1u, 5u, 30u}) {
        SCOPED_TRACE(stage);
        // The look-ahead is added to the stage as given: stage 5 asks for the book of stage 11,
        // and stage 0 for that of stage 6.
        EXPECT_EQ(def.scaled(stage).mind.book, combos::enemy_book(6, stage + 6, def.combo_len));
    }
}

// ---------------------------------------------------------------------------------------------------
// Catalog

TEST(EnemyCatalog, BuiltInTypesAreSortedByTierThenId) {
    const EnemyCatalog cat = EnemyCatalog::builtin();
    EXPECT_EQ(ids_of(cat.defs), BUILTIN_ORDER);
    std::vector<std::uint32_t> stages;
    for (const EnemyDef& d : cat.defs) stages.push_back(d.min_stage);
    // The stages follow the sorted order: tier 1 opens at 1, and chicken1, of tier 12, opens last
    // at 23.
    EXPECT_EQ(stages, (std::vector<std::uint32_t>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}));
    EXPECT_EQ(cat.get("enemy1")->atlas_male, "enemy1");
    EXPECT_EQ(cat.get("chicken1")->atlas_female, "chicken1_female");
    EXPECT_EQ(campaign::builtin_enemies().size(), 12u);
    // The list of built-in files is in file-name order, so chicken1 leads it, although it closes
    // the catalog built from it.
    EXPECT_EQ(campaign::builtin_enemies()[0].file, "chicken1.nota");
}

TEST(EnemyCatalog, BuiltInTextsCarryTheirTypesInTheShippedLayout) {
    struct Case {
        std::string_view file, id;
        std::uint32_t tier;
        std::string_view male, female;
    };
    // Listed in file-name order, with enemy10 and enemy11 ahead of enemy2, because the loop pairs
    // row i with built-in file i.
    const Case cases[] = {
        {"chicken1.nota", "chicken1", 12, "chicken1_male", "chicken1_female"},
        {"enemy1.nota", "enemy1", 1, "enemy1", "enemy1_female"},
        {"enemy10.nota", "enemy10", 10, "enemy10_male", "enemy10_female"},
        {"enemy11.nota", "enemy11", 11, "enemy11_male", "enemy11_female"},
        {"enemy2.nota", "enemy2", 2, "enemy2_male", "enemy2_female"},
        {"enemy3.nota", "enemy3", 3, "enemy3_male", "enemy3_female"},
        {"enemy4.nota", "enemy4", 4, "enemy4_male", "enemy4_female"},
        {"enemy5.nota", "enemy5", 5, "enemy5_male", "enemy5_female"},
        {"enemy6.nota", "enemy6", 6, "enemy6_male", "enemy6_female"},
        {"enemy7.nota", "enemy7", 7, "enemy7_male", "enemy7_female"},
        {"enemy8.nota", "enemy8", 8, "enemy8_male", "enemy8_female"},
        {"enemy9.nota", "enemy9", 9, "enemy9_male", "enemy9_female"},
    };
    const auto builtins = campaign::builtin_enemies();
    // Has to stop the test on a mismatch, since the loop indexes the table by the number of
    // built-in files.
    ASSERT_EQ(builtins.size(), std::size(cases));
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(builtins[i].file, c.file);
        const std::string text(builtins[i].text());
        // One to three comment lines, the first "// Tier N:", then the record one key a line.
        EXPECT_EQ(text.rfind("// Tier " + std::to_string(c.tier) + ":", 0), 0u);
        const std::string record = "(\n    id: \"" + std::string(c.id) + "\",\n    tier: " + std::to_string(c.tier) +
                                   ",\n    atlas_male: \"" + std::string(c.male) + "\",\n    atlas_female: \"" +
                                   std::string(c.female) + "\",\n)\n";
        // Asserted because the next step subtracts the record's size from the text's size. Both
        // are unsigned, so a text shorter than the record would wrap to a huge length.
        ASSERT_TRUE(text.ends_with(record)) << text;
        const std::string comments = text.substr(0, text.size() - record.size());
        const auto lines = std::count(comments.begin(), comments.end(), '\n');
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 3);
        // Each step lands on the character after a newline, the start of the next comment line.
        // The loop relies on the last comment line ending in a newline, which puts the final step
        // at comments.size() and ends it.
        for (std::size_t at = 0; at < comments.size(); at = comments.find('\n', at) + 1)
            EXPECT_EQ(comments.compare(at, 3, "// "), 0) << comments;
    }
}

TEST(EnemyCatalog, WithoutFoldersLoadFallsBackToTheBuiltInTypes) {
    EXPECT_EQ(EnemyCatalog::first_found({}).defs, EnemyCatalog::builtin().defs);

    TempDir empty;
    TempDir failing;
    // The tier and both atlases are absent, so reading this folder fails instead of giving an
    // empty catalog.
    failing.write("a.nota", "(id: \"a\")");
    // Three ways for a folder to yield nothing: it does not exist, it holds no enemy files, or a
    // file in it fails. None of them may end the search with an error or with an empty catalog.
    const fs::path folders[] = {empty.path() / "missing", empty.path(), failing.path()};
    EXPECT_EQ(EnemyCatalog::first_found(folders).defs, EnemyCatalog::builtin().defs);

    // With nothing under the working directory and no TAVVIK_ASSETS, load gives the 12 types in order
    // (from the source tree when this build knows it, else built in).
    const fs::path before = fs::current_path();
    // One candidate, "assets/enemies", is relative, so the working directory decides whether it is
    // found. Moving into an empty folder rules it out.
    fs::current_path(empty.path());
    unset_env("TAVVIK_ASSETS");
    const EnemyCatalog loaded = EnemyCatalog::load();
    // Put back before the checks and before the temporary folder is removed. The working directory
    // belongs to the process, so later tests would otherwise run in a folder that is gone, and
    // some systems refuse to remove a folder in use.
    fs::current_path(before);
    EXPECT_EQ(ids_of(loaded.defs), BUILTIN_ORDER);
}

TEST(EnemyCatalog, LoadTakesTheFirstFolderThatYieldsTypes) {
    TempDir assets;
    fs::create_directories(assets.path() / "enemies");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // file is complete before load reads it.
    std::ofstream(assets.path() / "enemies" / "solo.nota") << enemy_text("solo", 4);
    {
        // The path's temporary string lasts until the constructor has returned, which is long
        // enough because the environment keeps its own copy of the value.
        EnvFor env("TAVVIK_ASSETS", assets.path().string().c_str());
        const auto cands = EnemyCatalog::candidates();
        // Other folders may lie between the first and the last, so only a minimum is asked for.
        // What is fixed is that the variable's folder comes first and the relative one last.
        ASSERT_GE(cands.size(), 2u);
        EXPECT_EQ(cands.front(), assets.path() / "enemies");
        EXPECT_EQ(cands.back(), fs::path("assets/enemies"));
        // Only "solo" comes back: the first folder that yields types is used alone, and its types
        // are not merged with those of later folders or the built-in ones.
        EXPECT_EQ(ids_of(EnemyCatalog::load().defs), std::vector<std::string>{"solo"});
    }
    unset_env("TAVVIK_ASSETS");
    const auto unset = EnemyCatalog::candidates();
    EXPECT_EQ(unset.back(), fs::path("assets/enemies"));
    {
        // Set but empty counts as not set.
        EnvFor env("TAVVIK_ASSETS", "");
        EXPECT_EQ(EnemyCatalog::candidates(), unset);
    }
    TempDir empty;
    // The empty folder reads without an error but gives no types, so the search goes on to the
    // second one.
    const fs::path folders[] = {empty.path(), assets.path() / "enemies"};
    EXPECT_EQ(ids_of(EnemyCatalog::first_found(folders).defs), std::vector<std::string>{"solo"});
}

TEST(EnemyCatalog, FromDirReadsNotaFilesInByteOrderAndSortsByTierThenId) {
    TempDir dir;
    dir.write("b.nota", enemy_text("same", 2));
    // Shares both tier and id with b.nota, so only the order of reading can tell the two apart.
    // The atlas name "first" marks which of them came from a.nota.
    dir.write("a.nota", "// first by name\n(id: \"same\", tier: 2, atlas_male: \"first\", atlas_female: \"f\")");
    dir.write("Z.nota", enemy_text("zed", 1));
    dir.write("c.nota", enemy_text("sam", 2));
    // The text "not read" is no valid enemy file, so picking up one of these six would make the
    // whole folder fail. They show that the ending is matched by case, must come last in the name,
    // and needs a name before it.
    dir.write("x.NOTA", "not read");
    dir.write("x.Nota", "not read");
    dir.write("x.txt", "not read");
    dir.write("nota", "not read");
    dir.write(".nota", "not read");
    dir.write("x.nota.bak", "not read");
    auto cat = EnemyCatalog::from_dir(dir.path());
    ASSERT_TRUE(cat) << cat.error();
    // zed leads with tier 1 although the others' file names differ only by chance of letters.
    // Within tier 2, "sam" sorts before "same" because it is a prefix of it.
    EXPECT_EQ(ids_of(cat->defs), (std::vector<std::string>{"zed", "sam", "same", "same"}));
    // Equal tier and id keep the file-name order; get finds the first.
    EXPECT_EQ(cat->defs[2].atlas_male, "first");
    EXPECT_EQ(cat->get("same")->atlas_male, "first");
    EXPECT_EQ(cat->get("nobody"), nullptr);
}

TEST(EnemyCatalog, FromDirFailsAsAWholeOnTheFirstBadFile) {
    TempDir dir;
    dir.write("a.nota", "(id: \"a\", tier: 1, atlas_male: \"m\", atlas_female: \"f\", stats: 1)");
    // A good file beside the bad one: its type must not come back as a partial catalog.
    dir.write("b.nota", enemy_text("b", 1));
    auto cat = EnemyCatalog::from_dir(dir.path());
    ASSERT_FALSE(cat);
    const std::string path = (dir.path() / "a.nota").string();
    // Looking for the text at position 0 only makes this a test of how the message starts: the
    // file's path, then the position, then the refusal.
    EXPECT_EQ(cat.error().rfind(path + ": 1:1: enemy a: stats are computed", 0), 0u) << cat.error();

    TempDir bad_utf8;
    // The byte FF occurs in no well-formed UTF-8, so the file fails as text before it is read as a
    // record.
    bad_utf8.write("a.nota", "(id: \"\xff\", tier: 1, atlas_male: \"m\", atlas_female: \"f\")");
    auto not_text = EnemyCatalog::from_dir(bad_utf8.path());
    ASSERT_FALSE(not_text);
    // Unlike the refusal above, this message does not carry the path of the file.
    EXPECT_EQ(not_text.error().find(bad_utf8.path().string()), std::string::npos) << not_text.error();
}

TEST(EnemyCatalog, FolderAndFileFailuresAreTheSystemsTextWithoutAPath) {
    TempDir dir;
    auto missing = EnemyCatalog::from_dir(dir.path() / "nope");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().empty());
    EXPECT_EQ(missing.error().find("nope"), std::string::npos) << missing.error();

    // A folder named like an enemy file is taken for one and cannot be read.
    fs::create_directories(dir.path() / "sub.nota");
    // A good file that comes before sub.nota in byte order, so the failure is met after one type
    // has already been read.
    dir.write("a.nota", enemy_text("a", 1));
    auto sub = EnemyCatalog::from_dir(dir.path());
    ASSERT_FALSE(sub);
    EXPECT_FALSE(sub.error().empty());
    EXPECT_EQ(sub.error().find("sub.nota"), std::string::npos) << sub.error();

    TempDir empty;
    auto none = EnemyCatalog::from_dir(empty.path());
    // A folder without enemy files is a success with no types, not an error. Choosing another
    // folder is left to first_found.
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->defs.empty());
}

TEST(EnemyCatalog, AvailableGivesTheFourMostRecentlyUnlockedTypes) {
    const EnemyCatalog cat = EnemyCatalog::builtin();
    struct Case {
        std::uint32_t stage;
        std::vector<std::string> ids;
    };
    // Stage 0 lies below the first min_stage, and the answer is then the four highest tiers, not
    // an empty list. At stage 9 five types are open, 1 to 5, and the oldest drops out. At 22
    // chicken1 is still closed, since it opens at 23.
    const Case cases[] = {
        {0, {"enemy9", "enemy10", "enemy11", "chicken1"}},
        {1, {"enemy1"}},
        {4, {"enemy1", "enemy2"}},
        {9, {"enemy2", "enemy3", "enemy4", "enemy5"}},
        {22, {"enemy8", "enemy9", "enemy10", "enemy11"}},
        {23, {"enemy9", "enemy10", "enemy11", "chicken1"}},
        {4000000000u, {"enemy9", "enemy10", "enemy11", "chicken1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(ids_of(cat.available(c.stage)), c.ids);
    }
}

TEST(EnemyCatalog, LegacyGivesTheOlderUnlockedTypesNotLeftOut) {
    const EnemyCatalog cat = EnemyCatalog::builtin();
    struct Case {
        std::uint32_t stage;
        std::set<std::string> leave_out;
        std::vector<std::string> ids;
    };
    // The open types minus the four that available gives: at stage 9 that is five less four, so
    // enemy1 alone, and at stage 23 twelve less four. An id in leave_out that the catalog does not
    // know changes nothing.
    const Case cases[] = {
        {0, {}, {}},
        {1, {}, {}},
        {9, {}, {"enemy1"}},
        {9, {"enemy1"}, {}},
        {23, {}, {"enemy1", "enemy2", "enemy3", "enemy4", "enemy5", "enemy6", "enemy7", "enemy8"}},
        {23, {"enemy3", "unknown"}, {"enemy1", "enemy2", "enemy4", "enemy5", "enemy6", "enemy7", "enemy8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(ids_of(cat.legacy(c.stage, c.leave_out)), c.ids);
    }
}

TEST(EnemyCatalog, SmallAndSharedIdCatalogs) {
    EnemyCatalog few;
    // Filled by hand and out of order, so the sorted result shows that available does not depend
    // on the catalog being sorted. The tie at tier 2 is settled by id.
    few.defs = {EnemyDef::from_tier("b", 2), EnemyDef::from_tier("a", 2), EnemyDef::from_tier("c", 1)};
    EXPECT_EQ(ids_of(few.available(10)), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_TRUE(few.legacy(10, {}).empty());

    // A type sharing its id with a current one does not come back as an older one.
    EnemyCatalog shared;
    // The tiers open at stages 1, 3, 5, 7 and 9, so at stage 9 all five are open. The four latest
    // include the x of tier 5, and the x of tier 1 is left over with a shared id.
    shared.defs = {EnemyDef::from_tier("x", 1), EnemyDef::from_tier("a", 2), EnemyDef::from_tier("b", 3),
                   EnemyDef::from_tier("c", 4), EnemyDef::from_tier("x", 5)};
    EXPECT_EQ(ids_of(shared.available(9)), (std::vector<std::string>{"a", "b", "c", "x"}));
    EXPECT_TRUE(shared.legacy(9, {}).empty());

    // Without types the lookups give empty lists and a null pointer, so a caller of get has to
    // check its result even for a built-in id.
    const EnemyCatalog empty;
    EXPECT_TRUE(empty.available(5).empty());
    EXPECT_TRUE(empty.legacy(5, {}).empty());
    EXPECT_EQ(empty.get("enemy1"), nullptr);
}
