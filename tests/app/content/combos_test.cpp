// The combo editor: opening in both modes, the rows' order and derived values, the problem check, the
// catalog cache and the preview it drives; prices per step and the totals a save changes.
#include "sim/anim/rig.hpp"
#include "app/content/combos.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/toolkit/i18n.hpp"
#include "sim/profile/economy.hpp"
#include "tests/support/files.hpp"

using editor::combos::ComboEditor;
using editor::combos::Item;
using enum moves::MoveId;
using ::combos::ComboDef;
using ::combos::Unlock;
using money::u128;
using Kind = editor::live::Anim::Kind;

namespace {

// The tests read the real assets, so several depend on what the shipped combos hold: row 0 is
// "One-Two" with a Buy unlock, row 2 has a Stage unlock, and another row is named "Body Shot". A
// content change there can break tests whose code did not change.
const std::filesystem::path SHIPPED = std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets";

std::string shipped_text() { return test_support::read_all(SHIPPED / "combos/combos.nota"); }

// The last argument of open picks the mode. False opens the game's own list, where a missing or
// invalid file is an error; true opens a workshop folder, where a missing file just means an empty
// list.
ComboEditor open_shipped(std::vector<std::string> atlases = {"player_male"}) {
    auto ed = ComboEditor::open(SHIPPED, std::move(atlases), false);
    EXPECT_TRUE(ed.has_value()) << ed.error();
    return std::move(*ed);
}

// A work folder whose combos file holds `text` (none: no file).
struct Workshop {
    test_support::TempDir dir{"tavvik_combos_"};
    explicit Workshop(std::optional<std::string> text) {
        // The folder is made even when there is no text, so that the absent file is the only
        // difference between the two setups.
        std::filesystem::create_directories(dir.path() / "combos");
        if (text) test_support::write_plain(dir.path() / "combos" / "combos.nota", *text);
    }
    Result<ComboEditor> open(std::vector<std::string> atlases = {}) const {
        return ComboEditor::open(dir.path(), std::move(atlases), true);
    }
};

std::vector<std::string> names_of(const ComboEditor& ed) {
    std::vector<std::string> out;
    for (const Item& r : ed.rows) out.push_back(r.name);
    return out;
}

// Checks neighbours only, which is enough for a sorted list. Equal chains, where place_order gives
// 0, are allowed to stand side by side, since duplicates are the problem check's business and not
// the sort's.
bool in_place_order(const std::vector<Item>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (::combos::place_order(rows[i - 1].moves, rows[i].moves) > 0) return false;
    return true;
}

// The price tests vary only name, moves and unlock; the remaining fields get the same fixed values
// in every entry, so a difference in price cannot come from them.
ComboDef def(std::string name, std::vector<moves::MoveId> m, Unlock u = Unlock::buy()) {
    return ComboDef{std::move(name), std::move(m), u, 0, 0, 1.0f};
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Opening

TEST(ComboEditorOpen, TheGameFileOpensAsOneKeyedRowPerComboWithNoProblem) {
    ComboEditor ed = open_shipped();
    auto parsed = ::combos::parse(shipped_text());
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(ed.rows.size(), parsed->size());
    // Rows and parsed combos are compared index by index, so opening must keep the order that
    // parse returns. In a game catalog the key is the name the combo had when it was opened.
    for (std::size_t i = 0; i < ed.rows.size(); ++i) {
        SCOPED_TRACE(ed.rows[i].name);
        EXPECT_EQ(ed.rows[i].key, (*parsed)[i].name);
        EXPECT_TRUE(editor::combos::same_combo(ed.rows[i], (*parsed)[i]));
        // Tier and power get checks of their own because changed() ignores them: it would still
        // say false if opening lost these values.
        EXPECT_EQ(ed.rows[i].enemy_tier, (*parsed)[i].enemy_tier);
        EXPECT_EQ(ed.rows[i].power, (*parsed)[i].power);
    }
    EXPECT_EQ(*ed.saved_catalog, *parsed);
    EXPECT_EQ(ed.selected, 0u);
    EXPECT_EQ(ed.problem, std::nullopt);
    EXPECT_FALSE(ed.changed());
    // Without edits the rewrite must give back the file exactly, character for character, so a
    // save with no changes leaves no differences behind.
    EXPECT_EQ(ed.render().value(), shipped_text());
    // The preview plays the first combo with the editor's own list.
    EXPECT_EQ(ed.live.anim, editor::live::Anim::of_combo(0));
    EXPECT_EQ(ed.live.catalog, ed.catalog_cache);
}

// Opening a workshop file accepts two forms. Entries with an id use it as their key and have their
// unlock turned into Buy, so Stage(3) in the second case is dropped. A game catalog uses names as
// keys and keeps its unlocks, so Stage(2) survives in the third.
TEST(ComboEditorOpen, WorkshopFilesAndTheirFailures) {
    struct Case {
        const char* rule;
        std::optional<std::string> file;
        std::vector<std::string> names, keys;  // of the rows; empty when opening fails
        std::vector<Unlock::Kind> unlocks;
        std::string error;                     // part of the error text; empty when it opens
    };
    // The third case lists Kicks before Jabs in the file and expects Jabs first, which shows that
    // the rows follow place order and not file order. The last case fits neither form, and the
    // error reported is the one from the game catalog's rules.
    const Case cases[] = {
        {"no file: an empty list without a problem", std::nullopt, {}, {}, {}, ""},
        {"a workshop file: keyed by id, every unlock Buy",
         R"((combos: [(id: "c1", name: "Jabber", moves: [Jab, Cross], unlock: Stage(3)), (id: "c2", name: "Kicker", moves: [LowKick, Roundhouse], unlock: Buy)]))",
         {"Jabber", "Kicker"}, {"c1", "c2"}, {Unlock::Kind::Buy, Unlock::Kind::Buy}, ""},
        {"a game catalog in the workshop: keyed by name, in place order",
         R"((combos: [(name: "Kicks", moves: [LowKick, Roundhouse], unlock: Buy), (name: "Jabs", moves: [Jab, Cross], unlock: Stage(2))]))",
         {"Jabs", "Kicks"}, {"Jabs", "Kicks"}, {Unlock::Kind::Stage, Unlock::Kind::Buy}, ""},
        {"neither form: the catalog's message", R"((combos: [(name: "Solo", moves: [Jab], unlock: Buy)]))", {}, {}, {},
         "Solo: 2 to 8 moves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Workshop ws(c.file);
        auto ed = ws.open();
        // A non-empty error text marks a case that must fail to open. It is searched for as a part
        // of the message, so wording around it may change.
        if (!c.error.empty()) {
            ASSERT_FALSE(ed.has_value());
            EXPECT_NE(ed.error().find(c.error), std::string::npos) << ed.error();
            continue;
        }
        ASSERT_TRUE(ed.has_value()) << ed.error();
        EXPECT_EQ(names_of(*ed), c.names);
        std::vector<std::string> keys;
        // A row without a key shows up as "-", which matches no expected key and gives a readable
        // mismatch.
        for (const Item& r : ed->rows) keys.push_back(r.key.value_or("-"));
        EXPECT_EQ(keys, c.keys);
        std::vector<Unlock::Kind> unlocks;
        for (const Item& r : ed->rows) unlocks.push_back(r.unlock.kind);
        EXPECT_EQ(unlocks, c.unlocks);
        EXPECT_EQ(ed->problem, std::nullopt);
        EXPECT_FALSE(ed->changed());
    }
}

// An empty list breaks the rule of at least one combo, but opening leaves the problem unset. Only
// touch runs the check, so a new workshop does not greet its user with an error.
TEST(ComboEditorOpen, AnEmptyWorkshopListReportsItsProblemAtTheFirstTouch) {
    Workshop ws(std::nullopt);
    ComboEditor ed = ws.open().value();
    EXPECT_TRUE(ed.rows.empty());
    EXPECT_EQ(ed.text, "");
    EXPECT_EQ(ed.problem, std::nullopt);
    ed.touch(true);
    EXPECT_EQ(ed.problem, std::string(editor::i18n::tr("err_one_combo")));
    EXPECT_EQ(ed.live.anim, editor::live::Anim::idle());
}

TEST(ComboEditorOpen, AGameFileThatCannotBeReadOrBreaksTheRulesIsRefused) {
    test_support::TempDir dir("tavvik_combos_");
    // The combos folder does not exist yet at this point, so this covers the unreadable file. The
    // same folder is filled afterwards for the invalid one.
    auto missing = ComboEditor::open(dir.path(), {}, false);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().starts_with(test_support::utf8(dir.path() / "combos" / "combos.nota") + ": "))
        << missing.error();
    std::filesystem::create_directories(dir.path() / "combos");
    test_support::write_plain(dir.path() / "combos" / "combos.nota",
                              R"((combos: [(name: "A", moves: [Jab, Cross], unlock: Buy), (name: "A", moves: [Jab, Knee], unlock: Buy)]))");
    // The two combos have different moves and share only the name, so the refusal can come from
    // nothing but the name rule.
    auto dup = ComboEditor::open(dir.path(), {}, false);
    ASSERT_FALSE(dup.has_value());
    EXPECT_EQ(dup.error(), "A: duplicate name");
}

// The preview looks for player_male by name, not position: in {"a", "player_male"} it picks index
// 1. Without it the first atlas is taken, and with no atlases at all the index stays 0 while the
// fighter still wears player_male.
TEST(ComboEditorOpen, ThePreviewWearsPlayerMaleWhenOfferedElseTheFirstAtlas) {
    struct Case {
        std::vector<std::string> atlases;
        std::size_t atlas;
        std::string wears;
    };
    const Case cases[] = {
        {{"a", "player_male"}, 1, "player_male"},
        {{"a", "b"}, 0, "a"},
        {{}, 0, "player_male"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wears);
        ComboEditor ed = open_shipped(c.atlases);
        EXPECT_EQ(ed.atlas, c.atlas);
        EXPECT_EQ(ed.live.atlas, c.wears);
        // The name is held both by the preview and by its fighter, and the two must agree.
        EXPECT_EQ(ed.live.world.fighters[1].atlas, c.wears);
    }
}

// ---------------------------------------------------------------------------------------------------
// Edits

TEST(ComboEditorEdits, NewCombosTakeAFreshNameAndAnUnusedPairAndLandSelectedAtTheirPlace) {
    Workshop ws(std::nullopt);
    ComboEditor ed = ws.open().value();
    // The usable moves begin with Jab, so the first free pair is Jab, Jab and the next is Jab with
    // the second usable move. The expected chains are taken from this list and follow it when it
    // changes.
    const auto u = editor::combos::usable_moves();
    ed.add_combo();
    ASSERT_EQ(ed.rows.size(), 1u);
    EXPECT_EQ(ed.rows[0].name, "New combo 2");
    EXPECT_EQ(ed.rows[0].moves, (std::vector{Jab, u[0]}));
    EXPECT_EQ(ed.rows[0].key, std::nullopt);
    ed.add_combo();
    ASSERT_EQ(ed.rows.size(), 2u);
    // Sorting may put the new row before the old one, so it is found through the selection and not
    // as the last row.
    const Item& second = ed.rows[ed.selected];
    EXPECT_EQ(second.name, "New combo 3");
    EXPECT_EQ(second.moves, (std::vector{Jab, u[1]}));
    EXPECT_TRUE(in_place_order(ed.rows));
    EXPECT_EQ(ed.problem, std::nullopt);

    // In the game's list, a new combo lands at its sorted place, selected there.
    ComboEditor game = open_shipped();
    // Selecting the last row first makes the later check on the selection meaningful: it has to
    // move to the place of the new combo, which sorts somewhere before the end.
    game.selected = game.rows.size() - 1;
    game.add_combo();
    ASSERT_EQ(game.rows.size(), game.saved.size() + 1);
    EXPECT_EQ(game.rows[game.selected].key, std::nullopt);
    EXPECT_TRUE(game.rows[game.selected].name.starts_with("New combo "));
    EXPECT_LT(game.selected, game.rows.size() - 1);
    EXPECT_TRUE(in_place_order(game.rows));
    EXPECT_TRUE(game.changed());
    EXPECT_EQ(game.problem, std::nullopt);
    EXPECT_EQ(game.live.anim, editor::live::Anim::of_combo(game.selected));
}

TEST(ComboEditorEdits, WhenEveryJabPairIsTakenTheNewComboIsJabJabCrossAndThenADuplicate) {
    Workshop ws(std::nullopt);
    // Every pair that starts with Jab is filled in by hand below, so add_combo runs out of pairs
    // and must use its fallback of three moves.
    ComboEditor ed = ws.open().value();
    for (moves::MoveId m : editor::combos::usable_moves())
        ed.rows.push_back(Item{"p" + std::to_string(moves::index(m)), {Jab, m}, Unlock::buy(), 0, 0, 1.0f, std::nullopt});
    // Pushing into the rows directly bypasses the sort and the problem check; edited() brings both
    // up to date before the result is judged.
    ed.edited();
    ASSERT_EQ(ed.problem, std::nullopt);
    ed.add_combo();
    EXPECT_EQ(ed.rows[ed.selected].moves, (std::vector{Jab, Jab, Cross}));
    EXPECT_EQ(ed.problem, std::nullopt);
    // The fallback is not tested for being free. A second one is added with the same chain, and
    // the problem check is what reports the duplicate.
    ed.add_combo();
    EXPECT_EQ(ed.rows[ed.selected].moves, (std::vector{Jab, Jab, Cross}));
    ASSERT_TRUE(ed.problem.has_value());
    EXPECT_NE(ed.problem->find("same moves as another combo"), std::string::npos) << *ed.problem;
}

TEST(ComboEditorEdits, NothingIsAddedAtTheLimit) {
    Workshop ws(std::nullopt);
    ComboEditor ed = ws.open().value();
    // The rows share one chain and edited() is not called, because only their number matters to
    // the limit.
    for (std::size_t i = 0; i < editor::combos::MAX_ROWS; ++i)
        ed.rows.push_back(Item{"r" + std::to_string(i), {Jab, Cross}, Unlock::buy(), 0, 0, 1.0f, std::nullopt});
    ed.add_combo();
    EXPECT_EQ(ed.rows.size(), editor::combos::MAX_ROWS);
}

// The base is cut to 13 characters so that a blank and one digit still fit the limit of 15.
// "Thirteen chars!" becomes "Thirteen char"; as "Thirteen char 2" is taken, the result is
// "Thirteen char 3". Blanks left at the end by the cut are dropped before the number is added.
TEST(ComboEditorEdits, UniqueNamesCutTheBaseAndCountFromTwo) {
    std::vector<Item> rows(3);
    rows[0].name = "New combo 2";
    rows[1].name = "Fourteen chars 2";
    rows[2].name = "Thirteen char 2";
    struct Case {
        const char* base;
        const char* want;
    };
    const Case cases[] = {
        {"New combo", "New combo 3"},
        {"Fresh", "Fresh 2"},
        {"Thirteen chars!", "Thirteen char 3"},  // cut to 13 characters
        {"Twelve chars  x", "Twelve chars 2"},   // cut, then trailing blanks dropped
        {"ÄÖÜäöüßÄÖÜäöüß", "ÄÖÜäöüßÄÖÜäöü 2"},     // characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(editor::combos::unique_name(rows, c.base), c.want);
    }
}

// set_name keeps even a name that breaks the rules, so the user can go on correcting it, and
// reports the fault through the problem text. Only blanks at the ends are removed, including wide
// Unicode ones.
TEST(ComboEditorEdits, ANameIsTrimmedKeptAsTypedAndJudgedByTheCatalogRules) {
    ComboEditor ed = open_shipped();
    const auto before = ed.catalog_cache;
    // A copy of the whole preview taken before the renames, so its world can be compared with the
    // one left afterwards.
    const editor::live::Live live_before = ed.live;
    struct Case {
        const char* typed;
        const char* kept;
        const char* problem;  // part of the problem text; "" for none
    };
    // The cases run in order on one editor. The last one puts back the shipped name of row 0,
    // which is why changed() must be false at the end. The em space literal is split before "Em"
    // because E is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"  Gut Punch\t", "Gut Punch", ""},
        {"Sixteen letters!", "Sixteen letters!", "names are plain ASCII, at most 15 letters"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9", "names are plain ASCII"},
        {"\xE2\x80\x83" "Em spaced" "\xE3\x80\x80", "Em spaced", ""},
        {"Body Shot", "Body Shot", "duplicate name"},
        {"One-Two", "One-Two", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ed.set_name(c.typed);
        EXPECT_EQ(ed.rows[0].name, c.kept);
        if (*c.problem == 0) {
            EXPECT_EQ(ed.problem, std::nullopt);
        } else {
            ASSERT_TRUE(ed.problem.has_value());
            EXPECT_NE(ed.problem->find(c.problem), std::string::npos) << *ed.problem;
        }
    }
    // A rename neither rebuilds the catalog nor restarts the preview.
    EXPECT_EQ(ed.catalog_cache, before);
    EXPECT_EQ(ed.live.world.fingerprint(), live_before.world.fingerprint());
    EXPECT_FALSE(ed.changed());
}

TEST(ComboEditorEdits, ARowOfOneMoveLeavesTheCatalogUnfinishedAndThePreviewIdle) {
    ComboEditor ed = open_shipped();
    // A row other than the first is edited, since the shorter chain may sort elsewhere. The
    // selection must follow the row to its new place, which the check on the selected moves
    // confirms.
    ed.selected = 3;
    ed.rows[3].moves = {Knee};
    ed.edited();
    ASSERT_TRUE(ed.problem.has_value());
    EXPECT_NE(ed.problem->find("2 to 8 moves"), std::string::npos) << *ed.problem;
    // A chain too short to be valid still gets its entry in the catalog, so catalog indexes and
    // row indexes keep matching.
    const auto cat = ed.catalog();
    ASSERT_EQ(cat.size(), ed.rows.size());
    for (std::size_t i = 0; i < cat.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cat[i].name, ed.rows[i].name);
        EXPECT_EQ(cat[i].power, ed.rows[i].power);
        EXPECT_EQ(cat[i].enemy_tier, ed.rows[i].enemy_tier);
    }
    EXPECT_EQ(ed.rows[ed.selected].moves, (std::vector{Knee}));
    EXPECT_EQ(ed.live.anim, editor::live::Anim::idle());
    EXPECT_TRUE(in_place_order(ed.rows));
}

// catalog() compares moves and unlocks with those it last built from and otherwise returns the
// cached list. Changing a name or power in the rows therefore leaves the cache as it was.
TEST(ComboEditorEdits, TheCatalogIsRebuiltOnlyWhenMovesOrUnlocksChange) {
    ComboEditor ed = open_shipped();
    const auto first = ed.catalog_cache;
    ed.rows[2].name = "Renamed";
    ed.rows[2].power = 9.0f;
    ed.catalog();
    EXPECT_EQ(ed.catalog_cache, first);
    // Row 0 was a Buy combo, so this changes the kind of unlock. The later change from stage 0 to
    // 7 alters the number alone, and each must cause a rebuild by itself.
    ed.rows[0].unlock = Unlock::at_stage(0);
    ed.catalog();
    EXPECT_NE(ed.catalog_cache, first);
    const auto second = ed.catalog_cache;
    ed.rows[0].unlock = Unlock::at_stage(7);
    ed.catalog();
    EXPECT_NE(ed.catalog_cache, second);
    // The preview keeps the list it was given until the next touch.
    EXPECT_EQ(ed.live.catalog, first);
    ed.touch(true);
    EXPECT_EQ(ed.live.catalog, ed.catalog_cache);
}

TEST(ComboEditorEdits, UnsavedMeansNamesMovesOrUnlocksDifferFromTheOpenedList) {
    struct Case {
        const char* rule;
        // A plain function pointer is enough because the lambdas capture nothing; each case edits
        // a freshly opened editor, so no edit carries over to the next.
        void (*edit)(ComboEditor&);
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [](ComboEditor&) {}, false},
        {"enemy values, power and key do not count",
         [](ComboEditor& e) {
             e.rows[0].enemy_tier = 9;
             e.rows[0].power = 3.0f;
             e.rows[0].key.reset();
         },
         false},
        {"the stage number of a Buy unlock does not count", [](ComboEditor& e) { e.rows[0].unlock.stage = 4; }, false},
        {"a name", [](ComboEditor& e) { e.rows[1].name += "x"; }, true},
        {"moves", [](ComboEditor& e) { e.rows[1].moves.push_back(Jab); }, true},
        {"an unlock", [](ComboEditor& e) { e.rows[1].unlock = Unlock::at_stage(1); }, true},
        {"a stage number", [](ComboEditor& e) { e.rows[2].unlock.stage += 1; }, true},
        {"a deleted row", [](ComboEditor& e) { e.rows.pop_back(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ComboEditor ed = open_shipped();
        // The stage number counts only for a Stage unlock, so the case that raises it on row 2
        // needs this row to be one.
        ASSERT_EQ(ed.rows[2].unlock.kind, Unlock::Kind::Stage);
        c.edit(ed);
        // The edits write to the rows without calling touch or edited, so changed() has to compare
        // the current rows when it is asked.
        EXPECT_EQ(ed.changed(), c.changed);
    }
}

TEST(ComboEditorRender, TheTextMustReadBackAsTheRows) {
    ComboEditor ed = open_shipped();
    // Eight moves is the longest chain the rules accept, so this also writes and reads back a row
    // at the upper limit.
    ed.rows[0].moves = {Cross, Jab, Heavy, Heavy, Heavy, Heavy, Heavy, Heavy};
    ed.edited();
    ASSERT_EQ(ed.problem, std::nullopt);
    auto text = ed.render();
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ(::combos::parse(*text)->size(), ed.rows.size());

    // A quote or a backslash is written unescaped; the check refuses the text.
    for (const char* name : {"Quote\"d", "Back\\slash"}) {
        SCOPED_TRACE(name);
        ComboEditor e = open_shipped();
        e.set_name(name);
        // The problem check already includes the read-back, so the fault is visible while editing
        // and not only when render is called.
        ASSERT_TRUE(e.problem.has_value());
        EXPECT_FALSE(e.render().has_value());
    }
    // Two rows under one key: the rewrite drops one, and the check refuses the text.
    ComboEditor twice = open_shipped();
    // A key ties a row to its entry in the opened file. Two rows with one key compete for the same
    // entry, which is how the rewrite loses a row.
    twice.rows[1].key = twice.rows[0].key;
    twice.touch(false);
    EXPECT_EQ(twice.problem, "intern: het geschreven bestand komt niet overeen met de lijst");
}

// ---------------------------------------------------------------------------------------------------
// Prices

TEST(ComboCosts, StepsAreBoughtAlongOneLadderAndAStageComboGivesItsFirstStep) {
    const std::vector<ComboDef> cat = {def("A", {Jab, Cross}), def("B", {Jab, Knee, Elbow}, Unlock::at_stage(3)),
                                       def("C", {Knee, Elbow})};
    struct Case {
        std::size_t index;
        std::vector<std::optional<u128>> buy;
        std::vector<u128> mastery;
    };
    // Buy prices round(10 x 1.14^p) and mastery prices round(20 x 1.14^p) along one ladder of bought steps.
    const Case cases[] = {
        {0, {10, 11}, {20, 23}},
        {1, {std::nullopt, 13, 15}, {26, 30, 34}},
        {2, {17, 19}, {34, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto got = editor::combos::costs(cat, c.index);
        ASSERT_EQ(got.steps.size(), c.buy.size());
        u128 all = 0, all_m = 0;
        for (std::size_t k = 0; k < got.steps.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(got.steps[k].buy, c.buy[k]);
            EXPECT_EQ(got.steps[k].mastery, c.mastery[k]);
            // A step that is given has no buy price and adds nothing to the total. For B that
            // makes 13 + 15 = 28 to buy and 26 + 30 + 34 = 90 for mastery, 118 together.
            all += c.buy[k].value_or(0);
            all_m += c.mastery[k];
        }
        EXPECT_EQ(got.all_steps, all);
        EXPECT_EQ(got.all_mastery, all_m);
        EXPECT_EQ(got.total(), all + all_m);
    }
    // Index 3 is one past the last combo; it yields empty costs instead of an error.
    EXPECT_EQ(editor::combos::costs(cat, 3), editor::combos::Costs{});
    // The catalog in force is put back afterwards.
    EXPECT_EQ(::combos::catalog().data(), (*::combos::CATALOG).data());
}

TEST(ComboCosts, LongLaddersSaturate) {
    std::vector<ComboDef> cat;
    // The 127 combos before the last one hold 1016 bought steps. A price of 10 x 1.14^1016 is near
    // 10^58, far above what 128 bits can hold (about 3.4 x 10^38), so prices and sums must stop at
    // the maximum and not wrap around.
    for (std::size_t i = 0; i < 128; ++i) cat.push_back(def("c" + std::to_string(i), {Jab, Cross, Jab, Cross, Jab, Cross, Jab, Cross}));
    const auto last = editor::combos::costs(cat, 127);
    EXPECT_EQ(last.all_steps, money::U128_MAX);
    EXPECT_EQ(last.all_mastery, money::U128_MAX);
    EXPECT_EQ(last.total(), money::U128_MAX);
}

// Combos are matched by name between the old totals and the new catalog. A name without an old
// total has nothing to be compared with and is left out, as is a combo whose total stayed the
// same.
TEST(ComboCosts, ACostChangeListsExactlyTheCombosWhoseTotalMoved) {
    std::vector<ComboDef> old_cat = {def("A", {Jab, Cross}), def("B", {Knee, Elbow}), def("C", {Heavy, Heavy})};
    std::map<std::string, u128, std::less<>> old_totals;
    for (std::size_t i = 0; i < old_cat.size(); ++i) old_totals[old_cat[i].name] = editor::combos::costs(old_cat, i).total();

    // A new combo before B raises B and C; A keeps its prices; the new one and a renamed one are skipped.
    std::vector<ComboDef> new_cat = {def("A", {Jab, Cross}), def("New", {Jab, Knee}), def("B", {Knee, Elbow}),
                                     def("C2", {Heavy, Heavy})};
    // The inserted combo pushes B from p 2 to p 4. Its total goes from 13 + 15 + 26 + 30 = 84 to
    // 17 + 19 + 34 + 39 = 109.
    const auto changes = editor::combos::cost_changes(old_totals, new_cat);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "B");
    EXPECT_EQ(changes[0].old_total, old_totals["B"]);
    EXPECT_EQ(changes[0].new_total, editor::combos::costs(new_cat, 2).total());
    EXPECT_GT(changes[0].new_total, changes[0].old_total);

    EXPECT_TRUE(editor::combos::cost_changes(old_totals, old_cat).empty());
}

TEST(ComboMoves, UsableMovesAreTheBareHandedGroundMovesInIdOrder) {
    const auto u = editor::combos::usable_moves();
    EXPECT_TRUE(std::is_sorted(u.begin(), u.end()));
    EXPECT_EQ(u.front(), Jab);
    for (moves::MoveId m : moves::ALL) {
        SCOPED_TRACE(moves::name(m));
        const bool listed = std::find(u.begin(), u.end(), m) != u.end();
        // The expected set is spelled out here apart from the editor's own list. A move numbered
        // after AuraBurst counts as usable only if it is named here, so adding one to the editor
        // means adding it to this line as well.
        const bool bare = moves::index(m) <= moves::index(AuraBurst) || m == HopBack || m == NoseWhip || m == KiBomb;
        EXPECT_EQ(listed, bare && !rig::move_def(m).air_only);
    }
    EXPECT_EQ(std::find(u.begin(), u.end(), AirKick), u.end());
    EXPECT_NE(std::find(u.begin(), u.end(), KiBomb), u.end());
}
