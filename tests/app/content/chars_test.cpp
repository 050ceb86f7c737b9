// The character editor's model: the entry list, opening entries in both modes, the working definitions
// of a tier change, the checks, the unsaved rule, the preview character, and creating a character.
#include "app/content/chars.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/toolkit/i18n.hpp"
#include "app/project/store.hpp"
#include "tests/support/project_copy.hpp"

using campaign::EnemyDef;
using editor::chars::CharEditor;
using editor::chars::Entry;
using editor::chars::Start;
using test_support::ShippedCopy;
using test_support::WorkshopProject;

namespace {

// The row of a type; "player" is the last row.
std::size_t row_of(const CharEditor& ed, std::string_view id) {
    // The player's row is a default Entry, so a search by id would miss it and it is taken by
    // position instead. This holds only for a list filled from a developer-mode project; a
    // workshop list has no such row.
    if (id == "player") return ed.entries.size() - 1;
    for (std::size_t i = 0; i < ed.entries.size(); ++i)
        if (ed.entries[i].id == id) return i;
    // The failure is recorded without stopping the test, and row 0 is returned so that the caller
    // still gets an index to go on with.
    ADD_FAILURE() << "no row " << id;
    return 0;
}

// Opening also puts the preview body into s.view under a fixed name, so editors opened on the same
// ShippedCopy share that entry.
CharEditor opened(ShippedCopy& s, std::string_view id) {
    CharEditor ed;
    ed.refresh_entries(s.project);
    auto r = ed.open(s.project, s.view, row_of(ed, id));
    // An ASSERT cannot be used in a function that returns a value, so the test runs on after a
    // failed open. The text after << is evaluated only on failure, so r.error() is not called on a
    // result that holds a value.
    EXPECT_TRUE(r.has_value()) << r.error();
    return ed;
}

// The tier is the only input besides the id; from_tier fills in the rest. The list keeps the order
// given, which lets a test pass an unsorted one.
std::vector<EnemyDef> tiers_x(std::vector<std::pair<std::string, std::uint32_t>> list) {
    std::vector<EnemyDef> out;
    for (auto& [id, t] : list) out.push_back(EnemyDef::from_tier(id, t));
    return out;
}

// The pairs keep the order of the definitions, so comparing them with a wanted list checks the
// sorting as well as the tiers.
std::vector<std::pair<std::string, std::uint32_t>> id_tiers(const std::vector<EnemyDef>& defs) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const auto& d : defs) out.emplace_back(d.id, d.tier);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Entries and opening

TEST(CharOpen, EveryTypeIsARowAndThePlayerFollowsOutsideTheWorkshop) {
    ShippedCopy s;
    CharEditor ed;
    // Set before the list is filled, to show that refreshing leaves the selected row as it is.
    ed.selected = 3;
    ed.refresh_entries(s.project);
    ASSERT_EQ(ed.entries.size(), s.project.enemies.size() + 1);
    for (std::size_t i = 0; i < s.project.enemies.size(); ++i) EXPECT_EQ(ed.entries[i].id, s.project.enemies[i].id);
    EXPECT_EQ(ed.entries.back(), Entry{});
    EXPECT_EQ(ed.selected, 3u);
    // The preview offers 32 moves: Jab to AuraBurst, HopBack, NoseWhip, KiBomb.
    ASSERT_EQ(ed.attack_moves.size(), 32u);
    // Jab to AuraBurst take indices 0 to 28, which is 29 moves; the three extra ones at 29, 30 and
    // 31 bring the list to 32.
    EXPECT_EQ(ed.attack_moves[28], moves::MoveId::AuraBurst);
    EXPECT_EQ(ed.attack_moves[29], moves::MoveId::HopBack);
    EXPECT_EQ(ed.attack_moves[31], moves::MoveId::KiBomb);

    WorkshopProject w;
    w.put("enemies/bob.nota", "(\n    id: \"bob\",\n    tier: 2,\n    atlas_male: \"bob_male\",\n    atlas_female: \"bob_female\",\n)\n");
    w.reload();
    // The file has to be written, then the project reloaded, then the list refreshed, because each
    // step reads the result of the one before. The editor still holds the shipped rows here, so
    // the comparison below also shows that they are replaced and that no player row is added.
    ed.refresh_entries(w.project);
    EXPECT_EQ(ed.entries, std::vector<Entry>{Entry{"bob"}});
}

// Opening fills each working value together with its saved twin (definition, names, sinks).
// changed() compares the two, so a twin left unset would make a type look edited as soon as it is
// opened.
TEST(CharOpen, AnEnemyTypeOpensWithItsAtlasesNamesAndSinks) {
    ShippedCopy s;
    CharEditor ed = opened(s, "enemy7");
    ASSERT_TRUE(ed.def.has_value());
    EXPECT_EQ(ed.def->id, "enemy7");
    EXPECT_EQ(ed.saved_def, ed.def);
    EXPECT_EQ(ed.atlas_names, (std::array<std::string, 2>{"enemy7_male", "enemy7_female"}));
    ASSERT_EQ(ed.names.size(), 10u);
    EXPECT_EQ(ed.names[0], "Beach Bum");
    EXPECT_FALSE(ed.names[1].empty());
    EXPECT_EQ(ed.saved_names, ed.names);
    // The male sink is a fixed number, while the female one is read through the store from the
    // same copy of the assets.
    EXPECT_EQ(ed.lying_sinks, (std::array<std::int32_t, 2>{2, editor::store::lying_sink_of(s.root(), "enemy7_female")}));
    EXPECT_EQ(ed.saved_sinks, ed.lying_sinks);
    EXPECT_EQ(ed.docs[0].image, s.project.read_atlas("enemy7_male").value());
    ASSERT_TRUE(ed.docs[0].mask.has_value());
    EXPECT_FALSE(ed.is_new);
    EXPECT_FALSE(ed.changed());
    // The preview wears the edited body.
    EXPECT_EQ(ed.live.atlas, "__editor__");
    EXPECT_TRUE(s.view.assets.characters.contains("__editor__"));
    // synced records what the preview was last built for; sex 0 is the male body, matching
    // docs[0].
    EXPECT_EQ(ed.synced.sex, 0);
}

TEST(CharOpen, ThePlayerHasNoDefinitionAndNoNames) {
    ShippedCopy s;
    CharEditor ed = opened(s, "enemy7");
    // Switched on beforehand so that the check below can see opening the player turn it off again.
    ed.shift_tiers = true;
    ASSERT_TRUE(ed.open(s.project, s.view, 999).has_value());  // clamped to the last row
    EXPECT_EQ(ed.selected, ed.entries.size() - 1);
    EXPECT_EQ(ed.def, std::nullopt);
    EXPECT_EQ(ed.saved_def, std::nullopt);
    EXPECT_TRUE(ed.names.empty());
    EXPECT_EQ(ed.atlas_names, (std::array<std::string, 2>{"player_male", "player_female"}));
    EXPECT_FALSE(ed.shift_tiers);
    // Without a definition neither the tier nor the English name is checked. For an enemy type the
    // same empty name list would be an error.
    EXPECT_TRUE(ed.errors(s.project).empty());
}

// Both failures come after a good open, so there is a state to lose. Opening must have everything
// it needs before it replaces any part of the editor; otherwise the checks at the end would find a
// mix of two types.
TEST(CharOpen, AFailedOpenChangesNothing) {
    ShippedCopy s;
    CharEditor ed = opened(s, "enemy7");
    const auto before = ed.docs[0].image;
    // A row whose type the project does not have.
    ed.entries.push_back(Entry{"ghost"});
    const std::size_t selected = ed.selected;
    // The row exists in the editor's list but has no definition in the project, so this fails on
    // the lookup of the type, before any atlas matters.
    auto unknown = ed.open(s.project, s.view, ed.entries.size() - 1);
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error(), "unknown type ghost");
    ed.entries.pop_back();
    // A type whose male atlas is gone.
    std::filesystem::remove(s.root() / "characters" / "enemy3_male" / "atlas.png");
    // The project is not reloaded after the file is removed, so enemy3 is still a known type and
    // the error comes from reading its atlas. The message has to name the file.
    auto missing = ed.open(s.project, s.view, row_of(ed, "enemy3"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().find("atlas.png"), std::string::npos) << missing.error();
    EXPECT_EQ(ed.def->id, "enemy7");
    EXPECT_EQ(ed.docs[0].image, before);
    EXPECT_EQ(ed.selected, selected);
}

TEST(CharOpen, AWorkshopTypeTakesItsNamesFromTheNamesFile) {
    WorkshopProject w;
    w.put("enemies/bob.nota", "(\n    id: \"bob\",\n    tier: 2,\n    atlas_male: \"enemy1\",\n    atlas_female: \"enemy1_female\",\n)\n");
    // The text has CRLF line ends and trailing commas, which the reader must accept. German stands
    // before English here, yet English lands at index 0 and German at 2: the place in the list
    // follows the language, not the order in the file.
    w.put("i18n/names.nota", "{\r\n    \"bob\": {\r\n        \"de\": \"Bobby\",\r\n        \"en\": \"Bob\",\r\n    },\r\n}");
    w.reload();
    CharEditor ed;
    ed.refresh_entries(w.project);
    ASSERT_TRUE(ed.open(w.project, w.view, 0).has_value());
    ASSERT_EQ(ed.names.size(), 10u);
    EXPECT_EQ(ed.names[0], "Bob");
    EXPECT_EQ(ed.names[2], "Bobby");
    // A language missing from the file becomes an empty string and does not fall back to English.
    // The saved names hold the same blanks, so the type does not count as changed.
    EXPECT_EQ(ed.names[1], "");
    EXPECT_FALSE(ed.changed());
}

// ---------------------------------------------------------------------------------------------------
// Working definitions and checks

TEST(CharChecks, ATakenTierShiftsTheOthersUpOnlyWithTheSwitchAndOnlyOnAClash) {
    const auto project = tiers_x({{"a", 1}, {"b", 2}, {"x", 3}});
    struct Case {
        const char* rule;
        std::uint32_t tier;
        bool shift;
        std::vector<std::pair<std::string, std::uint32_t>> want;
    };
    // The wanted lists are sorted by tier, then by id. In the first case x moves from 3 to 2 and
    // meets b, which goes to 3, while a at 1 stays. Without the switch b and x both keep tier 2,
    // and b comes first by its id. At tier 5 there is no clash, so the switch has no effect.
    const Case cases[] = {
        {"x to 2 with shifting: b goes up", 2, true, {{"a", 1}, {"x", 2}, {"b", 3}}},
        {"x to 2 without shifting: nothing moves", 2, false, {{"a", 1}, {"b", 2}, {"x", 2}}},
        {"x to a free tier with shifting: nothing moves", 5, true, {{"a", 1}, {"b", 2}, {"x", 5}}},
        {"x to 1 with shifting: every other type goes up", 1, true, {{"x", 1}, {"a", 2}, {"b", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        CharEditor ed;
        // project[2] is x itself, so the edited definition takes the place of the row with the
        // same id. Were it added beside the old row, the result would have four entries.
        ed.def = project[2];
        ed.def->set_tier(c.tier);
        ed.shift_tiers = c.shift;
        const auto got = ed.working_defs(project);
        EXPECT_EQ(id_tiers(got), c.want);
        // Shifted types have their derived values refilled.
        for (const auto& d : got) EXPECT_EQ(campaign::debug_text(d), campaign::debug_text(EnemyDef::from_tier(d.id, d.tier)));
    }
    // A new type is added; without a definition the list is only sorted.
    CharEditor fresh;
    // No row has the id n, so it joins the list. It takes tier 2, b goes from 2 to 3, x from 3 to
    // 4, and a stays at 1.
    fresh.def = EnemyDef::from_tier("n", 2);
    fresh.shift_tiers = true;
    EXPECT_EQ(id_tiers(fresh.working_defs(project)),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"a", 1}, {"n", 2}, {"b", 3}, {"x", 4}}));
    CharEditor player;
    // Both have tier 2 and b is given first, so the result shows that equal tiers are ordered by
    // id.
    EXPECT_EQ(id_tiers(player.working_defs(tiers_x({{"b", 2}, {"a", 2}}))),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"a", 2}, {"b", 2}}));
}

TEST(CharChecks, ErrorsBlockTierClashesBadTiersAndAMissingEnglishName) {
    ShippedCopy s;
    WorkshopProject w;
    // This message is written out in Dutch while the others are looked up through i18n, so the
    // test holds only while Dutch is the current language.
    const std::string clash = "Tier 2 is al van enemy2: kies een vrije tier of zet 'hogere tiers opschuiven' aan";
    struct Case {
        const char* rule;
        bool workshop;
        std::uint32_t tier;
        bool shift;
        std::string english;
        std::vector<std::string> want;
    };
    // The upper limit of 11 applies to the workshop only, with 11 and 12 on either side of it.
    // Shifting is on for tier 12 in developer mode, so a shipped type on that tier could not cause
    // a clash error. In the case with two errors the one about the tier comes first, and a name of
    // only spaces and tabs counts as missing.
    const Case cases[] = {
        {"a free tier", false, 40, false, "Clerk", {}},
        {"the tier of another type", false, 2, false, "Clerk", {clash}},
        {"the tier of another type, shifting", false, 2, true, "Clerk", {}},
        {"tier 0 and a blank English name", false, 0, true, " \t",
         {std::string(editor::i18n::tr("err_tier_min")), std::string(editor::i18n::tr("err_need_en"))}},
        {"tier 12 in the workshop", true, 12, false, "Clerk",
         {editor::i18n::trf("err_tier_max", {{"max", "11"}})}},
        {"tier 12 in developer mode", false, 12, true, "Clerk", {}},
        {"tier 11 in the workshop", true, 11, false, "Clerk", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        CharEditor ed = opened(s, "enemy3");
        ed.def->set_tier(c.tier);
        ed.shift_tiers = c.shift;
        ed.names[0] = c.english;
        ed.names[1] = "";  // other languages may be empty
        // The type is opened from the shipped copy in every case; which rules apply depends on the
        // project passed to errors().
        EXPECT_EQ(ed.errors(c.workshop ? w.project : s.project), c.want);
    }
    CharEditor no_names = opened(s, "enemy3");
    // An empty list must be handled like a blank English name, not read at index 0. The type still
    // has its own tier here, and its own row in the project is not reported as a clash.
    no_names.names.clear();
    EXPECT_EQ(no_names.errors(s.project), std::vector<std::string>{std::string(editor::i18n::tr("err_need_en"))});
}

TEST(CharChecks, NamesTheFontCannotDrawAreWarnedAboutPerLanguage) {
    CharEditor ed;
    ed.def = EnemyDef::from_tier("x", 1);
    // Index 1 is Dutch and index 9 Spanish; the four bytes are the UTF-8 form of U+1F600. Empty
    // names give no warning.
    ed.names = {"Plain", "Tja\xF0\x9F\x98\x80", "", "Ok", "", "", "", "", "", "\xF0\x9F\x98\x80"};
    EXPECT_EQ(ed.warnings(false),
              (std::vector<std::string>{
                  "nl: 'Tja\xF0\x9F\x98\x80' heeft tekens die het font niet heeft (scripts/font/unifont_subset.py)",
                  "es: '\xF0\x9F\x98\x80' heeft tekens die het font niet heeft (scripts/font/unifont_subset.py)"}));
    // With true the message ends after the language and the name, without the explanation and the
    // script to run.
    EXPECT_EQ(ed.warnings(true), (std::vector<std::string>{"nl: 'Tja\xF0\x9F\x98\x80'", "es: '\xF0\x9F\x98\x80'"}));
    ed.def.reset();
    EXPECT_TRUE(ed.warnings(false).empty());
}

// Definitions are compared by what survives being written to an enemy file. The extra 50 max_hp is
// lost on the way, so odd equals d, but a change from tier 4 to tier 5 is kept and makes them
// differ. Only two absent definitions match; an absent one never equals a present one.
TEST(CharChecks, SameDefinitionsAreTheSameAsTheGameWouldReadThem) {
    const EnemyDef d = EnemyDef::from_tier("x", 4);
    EnemyDef odd = d;
    odd.stats.max_hp += 50.0f;  // a value the enemy file does not keep
    EnemyDef other = d;
    other.set_tier(5);
    struct Case {
        std::optional<EnemyDef> a, b;
        bool same;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true},
        {d, std::nullopt, false},
        {std::nullopt, d, false},
        {d, editor::store::normalized(d), true},
        {d, odd, true},
        {d, other, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(editor::chars::same_def(cases[i].a, cases[i].b), cases[i].same);
    }
}

TEST(CharChecks, UnsavedMeansNewDirtyOrADifferentDefinitionNameOrSink) {
    ShippedCopy s;
    struct Case {
        const char* rule;
        void (*edit)(CharEditor&);
        bool changed;
    };
    // The view switches are no part of what is saved. The dirty flag counts by itself, with no
    // pixel touched here, and one empty name more is enough because the lists also differ in
    // length.
    const Case cases[] = {
        {"nothing", [](CharEditor&) {}, false},
        {"view switches", [](CharEditor& e) { e.shift_tiers = true; e.sex = 1; e.view = 2; }, false},
        {"new", [](CharEditor& e) { e.is_new = true; }, true},
        {"a dirty female atlas", [](CharEditor& e) { e.docs[1].dirty = true; }, true},
        {"another tier", [](CharEditor& e) { e.def->set_tier(9); }, true},
        {"a name", [](CharEditor& e) { e.names[4] = "x"; }, true},
        {"one name more", [](CharEditor& e) { e.names.push_back(""); }, true},
        {"a lying sink", [](CharEditor& e) { e.lying_sinks[1] += 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Opened anew for each case, so that one edit cannot make the next case look changed.
        CharEditor ed = opened(s, "enemy3");
        c.edit(ed);
        EXPECT_EQ(ed.changed(), c.changed);
    }
}

TEST(CharPreview, TheBodyIsRebuiltOnlyWhenSomethingShownChanged) {
    ShippedCopy s;
    // Only the male player is put in the painter, which the last step relies on. The 3 is his
    // lying sink and comes back in the dressed body.
    s.view.assets.characters["player_male"] = art::character_from_atlas("player_male", s.project.read_atlas("player_male").value(),
                                                                        s.project.layout.parts, 3).value();
    CharEditor ed = opened(s, "enemy3");
    // Nothing changed: a character put in the painter by someone else stays.
    s.view.assets.characters.erase("__editor__");
    // The erased entry serves as a probe: a needless rebuild would put it back.
    ed.sync_with(s.view, s.project.layout);
    EXPECT_FALSE(s.view.assets.characters.contains("__editor__"));
    // A stroke: rebuilt.
    ed.docs[0].version += 1;
    // The pixels are the same as before; the raised version number alone brings the rebuild.
    ed.sync_with(s.view, s.project.layout);
    EXPECT_TRUE(s.view.assets.characters.contains("__editor__"));
    EXPECT_EQ(ed.live.atlas, "__editor__");
    // The outfit switch: the body worn with the player's head and lying sink.
    ed.outfit_preview = true;
    ed.sync_with(s.view, s.project.layout);
    EXPECT_EQ(ed.live.atlas, "__editor_outfit__");
    // The dressed body is a separate entry, and the plain one stays beside it, which is why the
    // torso can be compared with it below.
    const auto& dressed = s.view.assets.characters.at("__editor_outfit__");
    EXPECT_EQ(dressed.lying_sink, 3);
    EXPECT_EQ(dressed.sprites.at("head"), s.view.assets.characters.at("player_male").sprites.at("head"));
    EXPECT_EQ(dressed.sprites.at("torso"), s.view.assets.characters.at("__editor__").sprites.at("torso"));
    // The female body has no player in the painter: the plain body.
    ed.sex = 1;
    ed.sync_with(s.view, s.project.layout);
    // The outfit switch is still on; the preview falls back to the plain body instead of failing.
    EXPECT_EQ(ed.live.atlas, "__editor__");
}

// ---------------------------------------------------------------------------------------------------
// Creating

TEST(CharCreate, IdRulesOfBothModes) {
    ShippedCopy s;
    WorkshopProject w;
    // The modes differ in more than their text: developer ids must begin with a letter and may
    // have 32 characters, while workshop ids may also begin with a digit or an underscore but stop
    // at 24.
    const auto dev = [](const char* id) { return "'" + std::string(id) + "': alleen a-z, 0-9 en _, begint met een letter"; };
    const auto ws = [](const char* id) { return "'" + std::string(id) + "': a-z, 0-9, _ (max 24)"; };
    struct Case {
        bool workshop;
        const char* id;
        std::string error;  // "" when accepted
    };
    // Each pair stands on both sides of a length limit. The strings are named variables because
    // the cases keep only their c_str() pointers, which would dangle if they came from
    // temporaries.
    const std::string long33(33, 'a'), long32(32, 'a'), long25(25, 'a'), long24(24, 'a');
    const Case cases[] = {
        {false, "enemy13", ""},
        {false, "Enemy13", dev("Enemy13")},
        {false, "13enemy", dev("13enemy")},
        {false, "_x", dev("_x")},
        {false, "", dev("")},
        {false, "a-b", dev("a-b")},
        {false, long32.c_str(), ""},
        {false, long33.c_str(), dev(long33.c_str())},
        {false, "enemy3", editor::i18n::trf("err_exists", {{"id", "enemy3"}})},
        {true, "13enemy", ""},
        {true, "_x", ""},
        {true, long24.c_str(), ""},
        {true, long25.c_str(), ws(long25.c_str())},
        {true, "Big", ws("Big")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CharEditor ed;
        auto& project = c.workshop ? w.project : s.project;
        auto& view = c.workshop ? w.view : s.view;
        ed.refresh_entries(project);
        // An empty start needs no blank bodies or template, so a refusal here can only come from
        // the id.
        auto r = ed.create(project, view, c.id, Start::Empty);
        if (c.error.empty()) {
            EXPECT_TRUE(r.has_value()) << r.error();
        } else {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error(), c.error);
            EXPECT_FALSE(ed.def.has_value());
        }
    }
}

// The project has no type called ghost, so the list of types alone would accept it. A new type
// names its atlases after its id, here ghost_male and ghost_female, and a folder for just one of
// them is enough to refuse.
TEST(CharCreate, ALeftOverCharacterFolderTakesTheId) {
    ShippedCopy s;
    std::filesystem::create_directories(s.root() / "characters" / "ghost_female");
    test_support::write_plain(s.root() / "characters" / "ghost_female" / "character.nota", "()");
    CharEditor ed;
    ed.refresh_entries(s.project);
    auto r = ed.create(s.project, s.view, "ghost", Start::Empty);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), editor::i18n::trf("err_exists", {{"id", "ghost"}}));
}

TEST(CharCreate, EachStartOnTheShippedAssets) {
    ShippedCopy s;
    // A new type goes one above the highest existing tier, so it starts without a clash.
    std::uint32_t top = 0;
    for (const auto& d : s.project.enemies) top = std::max(top, d.tier);
    const auto size = editor::chars::atlas_size(s.project.layout);

    struct Case {
        Start start;
        std::string male_atlas;  // the folder whose atlas the male doc starts as ("" none: empty)
        std::array<std::int32_t, 2> sinks;
    };
    // Copy takes the sinks as they stand in the editor, which the loop sets to 5 and 1, not the
    // stored ones. Blank reads them from the blank folders, and Empty starts at 0.
    const Case cases[] = {
        {Start::Blank, "blank_male", {editor::store::lying_sink_of(s.root(), "blank_male"),
                                      editor::store::lying_sink_of(s.root(), "blank_female")}},
        {Start::Empty, "", {0, 0}},
        {Start::Copy, "enemy7_male", {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.start));
        CharEditor ed = opened(s, "enemy7");
        ed.lying_sinks = {5, 1};
        ed.docs[0].put(10, 10, 0xFF00FF00);  // an unsaved stroke on screen
        // Copied before create(), which replaces the documents; afterwards there would be nothing
        // left to compare with.
        const art::Image on_screen = ed.docs[0].image;
        ed.view = 2;
        ed.sex = 1;
        ASSERT_TRUE(ed.create(s.project, s.view, "big_bob", c.start).has_value());
        EXPECT_TRUE(ed.is_new);
        EXPECT_TRUE(ed.changed());
        EXPECT_EQ(ed.saved_def, std::nullopt);
        ASSERT_TRUE(ed.def.has_value());
        EXPECT_EQ(ed.def->id, "big_bob");
        EXPECT_EQ(ed.def->tier, top + 1);
        EXPECT_EQ(ed.atlas_names, (std::array<std::string, 2>{"big_bob_male", "big_bob_female"}));
        // All ten languages start with the id, its first letter made a capital, so the required
        // English name is already filled in.
        EXPECT_EQ(ed.names, std::vector<std::string>(10, "Big_bob"));
        EXPECT_TRUE(ed.saved_names.empty());
        EXPECT_EQ(ed.lying_sinks, c.sinks);
        // The saved side stays empty for a new type. With an Empty start the sinks equal these
        // zeros, so the type counts as changed for other reasons, such as is_new.
        EXPECT_EQ(ed.saved_sinks, (std::array<std::int32_t, 2>{0, 0}));
        EXPECT_EQ(ed.docs[0].image.width, size.first);
        EXPECT_EQ(ed.docs[0].image.height, size.second);
        ASSERT_TRUE(ed.docs[0].mask.has_value());
        if (c.start == Start::Copy)
            EXPECT_EQ(ed.docs[0].image, on_screen);
        else if (c.start == Start::Blank)
            EXPECT_EQ(ed.docs[0].image, s.project.read_atlas(c.male_atlas).value());
        else
            EXPECT_TRUE(std::all_of(ed.docs[0].image.pixels.begin(), ed.docs[0].image.pixels.end(),
                                    [](std::uint8_t b) { return b == 0; }));
        // The new row stands before the player and is selected; the tab's switches stay.
        EXPECT_EQ(ed.entries[ed.entries.size() - 2], Entry{"big_bob"});
        EXPECT_EQ(ed.entries.back(), Entry{});
        // The player keeps the last row, so the new type sits at size - 2.
        EXPECT_EQ(ed.selected, ed.entries.size() - 2);
        EXPECT_EQ(ed.view, 2);
        EXPECT_EQ(ed.sex, 1);
        EXPECT_EQ(ed.synced.sex, 1);  // the preview shows the new body
    }
}

// A Blank start first looks for the blank bodies, then derives them from enemy7 with blank_base,
// and refuses if that type is missing too.
TEST(CharCreate, WithoutBlankBodiesTheBeachwearTypeIsTheTemplate) {
    ShippedCopy s;
    std::filesystem::remove_all(s.root() / "characters" / "blank_male");
    std::filesystem::remove_all(s.root() / "characters" / "blank_female");
    CharEditor ed;
    ed.refresh_entries(s.project);
    ASSERT_TRUE(ed.create(s.project, s.view, "beach2", Start::Blank).has_value());
    EXPECT_EQ(ed.docs[0].image, editor::chars::blank_base(s.project.read_atlas("enemy7_male").value()));
    EXPECT_EQ(ed.docs[1].image, editor::chars::blank_base(s.project.read_atlas("enemy7_female").value()));
    EXPECT_EQ(ed.lying_sinks, (std::array<std::int32_t, 2>{2, 2}));

    // Without the template either: refused, nothing changed.
    std::filesystem::remove(s.root() / "enemies" / "enemy7.nota");
    // Removing the definition has no effect on the loaded project until it is read again. The
    // atlases of enemy7 are still on disk, so the refusal below depends on the type and not on its
    // images.
    s.reload();
    CharEditor none;
    none.refresh_entries(s.project);
    auto r = none.create(s.project, s.view, "beach3", Start::Blank);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "enemy7 (Beachwear) ontbreekt");
    EXPECT_FALSE(none.def.has_value());
    // One row for each type plus the player: the refused create left no row behind.
    EXPECT_EQ(none.entries.size(), s.project.enemies.size() + 1);
}

TEST(CharCreate, AWorkshopTypeIsAppendedAndAnEmptyWorkshopStartsAtTierOne) {
    WorkshopProject w;
    CharEditor ed;
    ed.refresh_entries(w.project);
    ASSERT_TRUE(ed.create(w.project, w.view, "_x", Start::Blank).has_value());
    // With no types the highest tier counts as 0, so the first one gets 1.
    EXPECT_EQ(ed.def->tier, 1u);
    // The first character is an underscore, which has no capital form, so the name equals the id.
    EXPECT_EQ(ed.names[0], "_x");
    EXPECT_EQ(ed.entries, std::vector<Entry>{Entry{"_x"}});
    EXPECT_EQ(ed.selected, 0u);
    // Blank bodies come from the base assets.
    EXPECT_EQ(ed.docs[0].image, w.project.read_atlas("blank_male").value());
}

// ---------------------------------------------------------------------------------------------------
// The data view

namespace {

// One frame of the data view with the given input.
void frame(CharEditor& ed, editor::ui::Ui& ui, const editor::project::Project& p) {
    // The canvas is new for each frame, but the Ui belongs to the caller and carries its state,
    // such as the field being edited, to the next one. Input has to be set before the call.
    editor::ui::Canvas c(editor::ui::CANVAS_W, editor::ui::CANVAS_H);
    ui.begin_frame();
    editor::chars::data_tab(ed, ui, c, p);
    ui.end_frame();
}

}  // namespace

TEST(CharDataView, TheTierFieldRefillsTheDerivedValuesAndANameFieldPadsTheList) {
    ShippedCopy s;
    CharEditor ed = opened(s, "enemy3");
    // Cut to one name so that typing in a later field has to lengthen the list first.
    ed.names = {"Clerk"};
    editor::ui::Ui ui;

    // The wheel over the tier field takes one off the tier, and the derived values follow.
    const std::int32_t field_x = 362 + std::max(40, editor::ui::text_width(editor::i18n::tr("label_tier")) + 6);
    // The position repeats the view's own layout: the field begins after the label, whose width
    // depends on the language but counts as at least 40. If the layout changes, these numbers must
    // change with it.
    ui.input.mouse = {field_x + 5, 68};
    ui.input.wheel = 1;
    frame(ed, ui, s.project);
    EXPECT_EQ(ed.def->tier, 2u);
    const EnemyDef tier2 = EnemyDef::from_tier("enemy3", 2);
    EXPECT_EQ(ed.def->stats, tier2.stats);
    EXPECT_EQ(ed.def->min_stage, tier2.min_stage);
    // Refilling from the tier must leave the atlas names alone.
    EXPECT_EQ(ed.def->atlas_male, "enemy3_male");

    // The Korean field (the seventh): press, type, Enter.
    ui.input.mouse = {362 + 18 + 5, 199 + 13 * 3 + 5};
    // The names stand in two columns with rows 13 apart, so index 6 is the left field of row 3,
    // and the pointer is at y 199 + 39 + 5 = 243. This first frame only gives the field the focus;
    // the typing follows in the second.
    ui.input.pressed[editor::ui::LEFT] = true;
    ui.input.down[editor::ui::LEFT] = true;
    frame(ed, ui, s.project);
    ui.input.down[editor::ui::LEFT] = false;
    // U+BC25 is stored as UTF-8, so this one character becomes the three bytes EB B0 A5 checked
    // below.
    ui.input.chars = {U'\uBC25'};
    ui.input.keys = {{editor::key::ENTER}};
    frame(ed, ui, s.project);
    ASSERT_EQ(ed.names.size(), 10u);
    EXPECT_EQ(ed.names[0], "Clerk");
    EXPECT_EQ(ed.names[6], "\xEB\xB0\xA5");
    for (std::size_t i : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u}) EXPECT_EQ(ed.names[i], "") << i;
}

// The line of the id and the atlases stays inside the half it stands in, however long the id.
TEST(CharDataView, TheIdAndAtlasLineStaysInsideItsRoom) {
    WorkshopProject w;
    CharEditor ed;
    ed.refresh_entries(w.project);
    // 24 characters is the longest id the workshop accepts, and z is repeated so that the id is
    // easy to find in a message.
    const std::string id(24, 'z');
    ASSERT_TRUE(ed.create(w.project, w.view, id, Start::Empty).has_value());
    editor::ui::Ui ui;
    // Recording has to start before the view is drawn, and fit_check_take() then hands over what
    // was found. Only messages that contain the id count here; other texts are not this test's
    // concern.
    editor::ui::fit_check_begin();
    // Pixels nobody draws on keep alpha 0, so the loop below reads the fourth byte of each pixel
    // to find text that ran over the edge.
    editor::ui::Canvas c(editor::ui::CANVAS_W, editor::ui::CANVAS_H);
    editor::chars::data_tab(ed, ui, c, w.project);
    for (const std::string& problem : editor::ui::fit_check_take()) EXPECT_EQ(problem.find(id), std::string::npos) << problem;
    // Nothing of it right of the half's edge (x 716) on its rows.
    for (std::int32_t y = 52; y < 60; ++y)
        for (std::int32_t x = 716; x < editor::ui::CANVAS_W; ++x)
            EXPECT_EQ(c.pixels[(static_cast<std::size_t>(y) * editor::ui::CANVAS_W + x) * 4 + 3], 0) << x << "," << y;
}

// The sink buttons act on the body chosen by sex, here the female one, so the male value must stay
// as it was saved. The value starts at the upper end, where the "+" button must do nothing.
TEST(CharDataView, ThePlayersLyingSinkStaysWithinZeroToSix) {
    ShippedCopy s;
    CharEditor ed = opened(s, "player");
    ed.sex = 1;
    ed.lying_sinks[1] = 6;
    editor::ui::Ui ui;
    ui.input.mouse = {452 + 70 + 5, 82 + 5};  // the "+" button
    ui.input.pressed[editor::ui::LEFT] = true;
    frame(ed, ui, s.project);
    EXPECT_EQ(ed.lying_sinks[1], 6);
    ui.input.mouse = {452 + 5, 82 + 5};
    ui.input.wheel = 1;
    // Ten steps down from 6 reach 0 after six; the other four show that it goes no lower. The
    // wheel is set again for each frame.
    for (int i = 0; i < 10; ++i) {
        ui.input.wheel = 1;
        frame(ed, ui, s.project);
    }
    EXPECT_EQ(ed.lying_sinks[1], 0);
    EXPECT_EQ(ed.lying_sinks[0], ed.saved_sinks[0]);
}
