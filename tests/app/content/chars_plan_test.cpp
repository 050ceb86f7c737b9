// The character save plan: the files, labels and notes of a save in developer mode (a new type, a tier
// shift, names, lying sinks, the player) and in workshop mode (reduced files, the names file), its
// refusals, and a planned new type written into a copy of the assets that the game then loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/content/chars.hpp"
#include "app/toolkit/i18n.hpp"
#include "app/project/store.hpp"
#include "sim/base/nota.hpp"
#include "tests/support/project_copy.hpp"

using campaign::EnemyDef;
using editor::chars::CharEditor;
using editor::chars::Start;
using editor::store::Plan;
using test_support::ShippedCopy;
using test_support::WorkshopProject;

namespace {

// An id that matches no entry yields the last row, so a misspelt id opens the player instead of
// failing. The list must be filled by refresh_entries first: on an empty one, size() - 1 would
// wrap round.
std::size_t row_of(const CharEditor& ed, std::string_view id) {
    for (std::size_t i = 0; i < ed.entries.size(); ++i)
        if (ed.entries[i].id == id) return i;
    return ed.entries.size() - 1;  // the player
}

// The entries are listed before row_of searches them. A refused open is a non-fatal failure here,
// so the caller still gets an editor back; gtest evaluates the streamed error text only when the
// check fails.
CharEditor opened(const editor::project::Project& p, paint::View& view, std::string_view id) {
    CharEditor ed;
    ed.refresh_entries(p);
    auto r = ed.open(p, view, row_of(ed, id));
    EXPECT_TRUE(r.has_value()) << r.error();
    return ed;
}

// A refused plan marks the test as failed and comes back as an empty Plan, so the caller can go on
// without touching a missing value and its later comparisons fail as well.
Plan planned(const CharEditor& ed, const editor::project::Project& p) {
    auto plan = ed.plan(p);
    EXPECT_TRUE(plan.has_value()) << plan.error();
    return plan ? *plan : Plan{};
}

// Keeps the order of the writes, so a comparison with an expected list pins the order of the files
// as well as their names and labels.
std::vector<std::pair<std::string, std::string>> paths_labels(const Plan& plan) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& w : plan.writes) out.emplace_back(w.path, w.label);
    return out;
}

// Takes the first write with this path. A missing one marks the test as failed and gives an empty
// text, so the caller's comparison still runs.
std::string text_of(const Plan& plan, std::string_view path) {
    for (const auto& w : plan.writes)
        if (w.path == path) return std::string(w.bytes.begin(), w.bytes.end());
    ADD_FAILURE() << "no write " << path;
    return {};
}

// Splits at line feeds only: a carriage return stays at the end of its line, and a text that ends
// in a line feed gives one last empty entry. For example, "a\nb\n" becomes "a", "b" and "".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) return out;
        start = nl + 1;
    }
}

// Writes the plan's files under the root, as a commit would.
void commit(const Plan& plan, const std::filesystem::path& root) {
    for (const auto& w : plan.writes) {
        const auto file = editor::store::under(root, w.path);
        // A new type's body folders do not exist yet, and opening a file for writing does not
        // create them.
        std::filesystem::create_directories(file.parent_path());
        test_support::write_plain(file, std::string(w.bytes.begin(), w.bytes.end()));
    }
}

// The order matters: a code's place here is the index of its name in CharEditor::names. So
// names[1] is Dutch, names[2] German, names[3] French, names[4] Japanese and names[8] Russian. The
// plan lists its catalog writes in this order too.
const std::vector<std::string> CODES = {"en", "nl", "de", "fr", "ja", "zh", "ko", "pl", "ru", "es"};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Developer mode

TEST(CharPlanDeveloper, ANewTypeWritesItsBodiesItsEnemyFileAndItsNameInEveryCatalog) {
    ShippedCopy s;
    CharEditor ed;
    ed.refresh_entries(s.project);
    ASSERT_TRUE(ed.create(s.project, s.view, "enemy13", Start::Blank).has_value());
    // The tier is read back from the editor, since create chooses it; a fixed number here would
    // tie the test to the shipped list of types.
    const std::string tier = std::to_string(ed.def->tier);
    ed.names[0] = "Thirteen";
    // The other nine names are emptied and Dutch is then set, so the plan has one language with
    // its own name and eight that must fall back on English.
    for (std::size_t i = 1; i < 10; ++i) ed.names[i] = "";
    ed.names[1] = "Dertien";
    const Plan plan = planned(ed, s.project);

    // The bodies come first, male before female and the atlas before its character file, then the
    // enemy file, then the catalogs in the order of CODES.
    std::vector<std::pair<std::string, std::string>> want = {
        {"characters/enemy13_male/atlas.png", "atlas (male)"},
        {"characters/enemy13_male/character.nota", "character.nota (male)"},
        {"characters/enemy13_female/atlas.png", "atlas (female)"},
        {"characters/enemy13_female/character.nota", "character.nota (female)"},
        {"enemies/enemy13.nota", "nieuw vijandtype"},
    };
    for (const auto& code : CODES) want.emplace_back("i18n/" + code + ".nota", "naam (" + code + ")");
    EXPECT_EQ(paths_labels(plan), want);

    EXPECT_EQ(text_of(plan, "enemies/enemy13.nota"),
              "// Tier " + tier + ": made in the editor. The game works out the rest from the tier (" +
                  std::string(campaign::TIER_RULES_SOURCE) + ").\n(\n    id: \"enemy13\",\n    tier: " + tier +
                  ",\n    atlas_male: \"enemy13_male\",\n    atlas_female: \"enemy13_female\",\n)\n");
    // Index 1 of the per-body arrays is the female body, so her sink is the one expected in this
    // file.
    EXPECT_EQ(text_of(plan, "characters/enemy13_female/character.nota"),
              "// Made in the editor (female body of enemy13).\n(\n    id: \"enemy13_female\",\n"
              "    layout: \"../layout_humanoid.nota\",\n    atlas: Some(\"atlas.png\"),\n    overrides: {},\n"
              "    lying_sink: " + std::to_string(ed.lying_sinks[1]) + ",\n)\n");
    // The English name in every language without its own.
    auto nl = nota::read_text<std::map<std::string, std::string>>(text_of(plan, "i18n/nl.nota")).value();
    auto fr = nota::read_text<std::map<std::string, std::string>>(text_of(plan, "i18n/fr.nota")).value();
    EXPECT_EQ(nl.at("outfit_enemy13"), "Dertien");
    EXPECT_EQ(fr.at("outfit_enemy13"), "Thirteen");

    // Notes: the stage note when a roster changes, the derived summary, the new-type note.
    const auto s_changed = editor::chars::first_changed_stage(s.project.enemies, ed.working_defs(s.project.enemies));
    // Built in the order the plan must give them. The stage note depends on whether the new type
    // changes a stage's roster, so it is expected just when first_changed_stage finds such a
    // stage; the other two are expected in any case.
    std::vector<std::string> notes;
    if (s_changed)
        notes.push_back("Welke vijanden een stage krijgt verandert vanaf stage " + std::to_string(*s_changed) +
                        " (seeds geven daar andere vijanden); stages ervoor blijven gelijk");
    // The summary is made from the normalized definition, so the expected text has to normalize
    // the editor's working copy too.
    notes.push_back(editor::chars::derived_summary(editor::store::normalized(*ed.def)));
    notes.push_back("Nieuw type enemy13: het spel leest assets/ bij het starten, dus het is meteen speelbaar; ook een nieuwe outfit");
    EXPECT_EQ(plan.notes, notes);
}

// Takes a plan through the disk: it is committed into the copy, then read back by the asset
// loader, the enemy catalog and the reloaded project, and each is compared with what the editor
// held in memory.
TEST(CharPlanDeveloper, APlannedNewTypeCommittedIntoACopyLoadsInTheGame) {
    ShippedCopy s;
    CharEditor ed;
    ed.refresh_entries(s.project);
    ASSERT_TRUE(ed.create(s.project, s.view, "enemy13", Start::Blank).has_value());
    // No names are typed here, so the catalogs get the name that create gave the type. The English
    // check further down expects it to be "Enemy13".
    commit(planned(ed, s.project), s.root());

    auto assets = art::load(s.root());
    ASSERT_TRUE(assets.has_value()) << assets.error();
    EXPECT_TRUE(assets->characters.contains("enemy13_male"));
    EXPECT_TRUE(assets->characters.contains("enemy13_female"));
    auto cat = campaign::EnemyCatalog::from_dir(s.root() / "enemies");
    ASSERT_TRUE(cat.has_value()) << cat.error();
    const EnemyDef* def = cat->get("enemy13");
    ASSERT_NE(def, nullptr);
    // Comparing the debug texts checks the definitions in one go and shows both on a failure. The
    // editor's side is normalized first, as the saved file holds the normalized form.
    EXPECT_EQ(campaign::debug_text(*def), campaign::debug_text(editor::store::normalized(*ed.def)));
    auto en = nota::read_text<std::map<std::string, std::string>>(test_support::read_all(s.root() / "i18n/en.nota"));
    ASSERT_TRUE(en.has_value());
    EXPECT_EQ(en->at("outfit_enemy13"), "Enemy13");

    // The stages that send it are those the data view names from the working list.
    const auto working = ed.working_defs(s.project.enemies);
    // A catalog built straight from the working list, without any file, to compare with the one
    // read from disk.
    const campaign::EnemyCatalog planned_cat{working};
    // Guards the loop below: two catalogs that both never send enemy13 would agree on all 200
    // stages and prove nothing about the new type.
    bool some = false;
    for (std::uint32_t st = 1; st <= 200; ++st) {
        auto ids = [&](const campaign::EnemyCatalog& c) {
            std::vector<std::string> out;
            for (const EnemyDef* d : c.available(st)) out.push_back(d->id);
            return out;
        };
        // The ids are compared in order, not as sets, so a different ordering fails too. The first
        // stage that differs ends the test and is named in the message.
        ASSERT_EQ(ids(*cat), ids(planned_cat)) << st;
        const auto now = ids(*cat);
        some = some || std::find(now.begin(), now.end(), "enemy13") != now.end();
    }
    EXPECT_TRUE(some);

    // After the save the project reloads with the type and no tier clash.
    s.reload();
    CharEditor again = opened(s.project, s.view, "enemy13");
    EXPECT_TRUE(again.errors(s.project).empty());
    EXPECT_EQ(again.names[0], "Enemy13");
}

TEST(CharPlanDeveloper, ATierShiftWritesTheMovedTypesWithTheirNotes) {
    ShippedCopy s;
    CharEditor ed = opened(s.project, s.view, "enemy3");
    // The expected labels below start from this tier: enemy3 goes from 3 to 2 and pushes enemy2
    // from 2 to 3. If the shipped tier changes, the test stops here rather than at a puzzling
    // text.
    ASSERT_EQ(ed.def->tier, 3u);
    ed.def->set_tier(2);
    // Without this flag, enemy3 would share tier 2 with the type that already holds it; with it,
    // the types in the way move.
    ed.shift_tiers = true;
    const Plan plan = planned(ed, s.project);

    // The edited type comes first with the label "tier"; the types it pushed follow in the order
    // of the working list, labelled with their old and new tier.
    std::vector<std::pair<std::string, std::string>> want = {{"enemies/enemy3.nota", "tier"}};
    std::vector<std::string> move_notes;
    for (const EnemyDef& w : ed.working_defs(s.project.enemies)) {
        // Finds the same type in the saved list. A shift moves types but adds none, so each
        // working id has a saved counterpart and the pointer is set by the time it is read.
        const EnemyDef* was = nullptr;
        for (const auto& d : s.project.enemies)
            if (d.id == w.id) was = &d;
        if (w.id == "enemy3" || was->tier == w.tier) continue;
        const std::string from = std::to_string(was->tier), to = std::to_string(w.tier);
        want.emplace_back("enemies/" + w.id + ".nota", "tier " + from + " -> " + to);
        move_notes.push_back(w.id + " schuift op van tier " + from + " naar " + to +
                             ": zijn combo's en kans om gekozen te worden veranderen mee");
    }
    ASSERT_GE(want.size(), 2u);
    // Pins one move by its literal text, as the rest of the list is computed from the same working
    // definitions that the plan is built on.
    EXPECT_EQ(want[1], (std::pair<std::string, std::string>{"enemies/enemy2.nota", "tier 2 -> 3"}));
    EXPECT_EQ(paths_labels(plan), want);
    // The notes hold one line per moved type, then the stage note, then the summary, hence the 2.
    // Stopping here when there are fewer keeps the iterator and the indexes below within the list.
    ASSERT_GE(plan.notes.size(), move_notes.size() + 2);
    EXPECT_EQ(std::vector<std::string>(plan.notes.begin(), plan.notes.begin() + static_cast<long>(move_notes.size())), move_notes);
    // rfind with position 0 can match only at the start, so this is a prefix test. The stage
    // number that follows is left open.
    EXPECT_EQ(plan.notes[move_notes.size()].rfind("Welke vijanden een stage krijgt verandert vanaf stage ", 0), 0u);
    EXPECT_EQ(plan.notes[move_notes.size() + 1], editor::chars::derived_summary(editor::store::normalized(*ed.def)));
    // Each patched file keeps its comments and holds its new tier.
    const std::string enemy2 = text_of(plan, "enemies/enemy2.nota");
    EXPECT_NE(enemy2.find("    tier: 3,"), std::string::npos);
    EXPECT_EQ(enemy2.substr(0, 2), "//");

    commit(plan, s.root());
    s.reload();
    std::vector<std::uint32_t> tiers;
    for (const auto& d : s.project.enemies) tiers.push_back(d.tier);
    // adjacent_find compares neighbours only, so this relies on the reloaded list being ordered by
    // tier, where two equal tiers stand side by side.
    EXPECT_EQ(std::adjacent_find(tiers.begin(), tiers.end()), tiers.end()) << "a tier clash after the save";
    EXPECT_EQ(s.project.enemies[1].id, "enemy3");
}

TEST(CharPlanDeveloper, SmallEditsWriteOnlyWhatChanged) {
    ShippedCopy s;
    // The male atlas drawn on: one write, no notes.
    CharEditor atlas = opened(s.project, s.view, "enemy3");
    // The flag alone marks the atlas for saving: no pixel is changed here, yet the file is
    // written.
    atlas.docs[0].dirty = true;
    const Plan p1 = planned(atlas, s.project);
    EXPECT_EQ(paths_labels(p1), (std::vector<std::pair<std::string, std::string>>{{"characters/enemy3_male/atlas.png", "atlas (male)"}}));
    EXPECT_TRUE(p1.notes.empty());

    // Only the German name: only the German catalog; every other line stays byte for byte.
    CharEditor german = opened(s.project, s.view, "enemy3");
    german.names[2] = "Buchhalter";
    const Plan p2 = planned(german, s.project);
    ASSERT_EQ(paths_labels(p2), (std::vector<std::pair<std::string, std::string>>{{"i18n/de.nota", "naam (de)"}}));
    auto old_lines = lines_of(test_support::read_all(s.root() / "i18n/de.nota"));
    auto new_lines = lines_of(text_of(p2, "i18n/de.nota"));
    // Equal line counts let the loop pair the lines by index. They also show that the name was
    // replaced in its own line and not added as a second one.
    ASSERT_EQ(old_lines.size(), new_lines.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < old_lines.size(); ++i)
        if (old_lines[i] != new_lines[i]) {
            ++differing;
            EXPECT_EQ(new_lines[i], "    \"outfit_enemy3\": \"Buchhalter\",");
        }
    EXPECT_EQ(differing, 1u);
    EXPECT_TRUE(p2.notes.empty());

    // A language whose saved name is empty while the English one is not gets its catalog written too.
    CharEditor blank_nl = opened(s.project, s.view, "enemy3");
    // The Dutch name is empty both as saved and as edited, so a plain comparison of the two would
    // find no change. The Dutch catalog must still be written, because the English name has to
    // fill the gap.
    blank_nl.saved_names[1] = "";
    blank_nl.names[1] = "";
    blank_nl.names[2] = "Buchhalter";
    EXPECT_EQ(paths_labels(planned(blank_nl, s.project)),
              (std::vector<std::pair<std::string, std::string>>{{"i18n/nl.nota", "naam (nl)"}, {"i18n/de.nota", "naam (de)"}}));

    // The player's lying sink: its character file only.
    CharEditor player = opened(s.project, s.view, "player");
    // Adding one makes the sink differ from the saved value whatever the shipped file holds.
    player.lying_sinks[1] += 1;
    const Plan p3 = planned(player, s.project);
    EXPECT_EQ(paths_labels(p3), (std::vector<std::pair<std::string, std::string>>{
                                    {"characters/player_female/character.nota", "character.nota (female)"}}));
    EXPECT_TRUE(p3.notes.empty());
}

TEST(CharPlanDeveloper, ALyingSinkLineIsAddedBeforeTheCloseAndRemovedAtZero) {
    ShippedCopy s;
    // The layout line ends in a carriage return and line feed on purpose. The expected text below
    // has a bare line feed there, so patching this file evens out its line ends.
    const std::string without = "// a hand-made file\n(\n    id: \"enemy3_male\",\n    layout: \"../layout_humanoid.nota\",\r\n"
                                "    atlas: Some(\"atlas.png\"),\n    overrides: {},\n)\n";
    test_support::write_plain(s.root() / "characters/enemy3_male/character.nota", without);
    CharEditor ed = opened(s.project, s.view, "enemy3");
    // A character file without the key reads as a sink of 0, which is why setting it back to 0
    // later takes the line out again.
    ASSERT_EQ(ed.lying_sinks[0], 0);
    ed.lying_sinks[0] = 3;
    const std::string with = text_of(planned(ed, s.project), "characters/enemy3_male/character.nota");
    EXPECT_EQ(with, "// a hand-made file\n(\n    id: \"enemy3_male\",\n    layout: \"../layout_humanoid.nota\",\n"
                    "    atlas: Some(\"atlas.png\"),\n    overrides: {},\n    lying_sink: 3,\n)\n");

    // The patched text becomes the file on disk, so the second editor must read the 3 back before
    // the removal is tried.
    test_support::write_plain(s.root() / "characters/enemy3_male/character.nota", with);
    CharEditor back = opened(s.project, s.view, "enemy3");
    ASSERT_EQ(back.lying_sinks[0], 3);
    back.lying_sinks[0] = 0;
    EXPECT_EQ(text_of(planned(back, s.project), "characters/enemy3_male/character.nota"),
              "// a hand-made file\n(\n    id: \"enemy3_male\",\n    layout: \"../layout_humanoid.nota\",\n"
              "    atlas: Some(\"atlas.png\"),\n    overrides: {},\n)\n");

    // A missing file is written fresh; a file without a closing line cannot take the key.
    std::filesystem::remove(s.root() / "characters/enemy3_male/character.nota");
    // Opening a type whose character file is gone still succeeds; the plan then writes a whole new
    // file with its heading instead of patching a line into an old one.
    CharEditor fresh = opened(s.project, s.view, "enemy3");
    fresh.lying_sinks[0] = 1;
    EXPECT_EQ(text_of(planned(fresh, s.project), "characters/enemy3_male/character.nota").rfind("// Made in the editor (male body of enemy3).\n(", 0), 0u);
    // The file changes after the editor was opened. The refusal shows that plan reads the file
    // from disk at that moment and not from what it loaded earlier. Here the bracket closes on the
    // line of the id, so there is no closing line to put the key before.
    test_support::write_plain(s.root() / "characters/enemy3_male/character.nota", "(id: \"enemy3_male\")\n");
    auto refused = fresh.plan(s.project);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "character.nota does not end in )");
    // One that is there but cannot be read (a folder stands in its place) is named, never written over.
    std::filesystem::remove(s.root() / "characters/enemy3_male/character.nota");
    std::filesystem::create_directories(s.root() / "characters/enemy3_male/character.nota");
    auto unread = fresh.plan(s.project);
    ASSERT_FALSE(unread.has_value());
    const std::string path = art::path_text(editor::store::under(s.root(), "characters/enemy3_male/character.nota"));
    EXPECT_EQ(unread.error().rfind(path + ": ", 0), 0u) << unread.error();
}

TEST(CharPlanDeveloper, CatalogsGainTheNameLineWhereTheRulesSay) {
    struct Case {
        const char* rule;
        std::string catalog;
        std::string want;  // the patched text, or the error
        bool fails = false;
    };
    // Each catalog is patched line by line. A rewritten line keeps its indentation but loses what
    // followed the value, such as the comment "// x"; a line that gains a comma loses its trailing
    // spaces. The last case has a number as a value, which a catalog of texts cannot hold, so the
    // patched result is refused.
    const Case cases[] = {
        {"before outfit_tier",
         "{\n    \"a\": \"A\",\n    \"outfit_tier\": \"T\",\n}\n",
         "{\n    \"a\": \"A\",\n    \"outfit_enemy3\": \"Neu\",\n    \"outfit_tier\": \"T\",\n}\n"},
        {"a last line without a comma gains one; no final line feed stays so",
         "{\n    \"a\": \"A\"  \n}",
         "{\n    \"a\": \"A\",\n    \"outfit_enemy3\": \"Neu\",\n}"},
        {"a key inside a comment is left alone",
         "{\n    // \"outfit_enemy3\": \"Old\",\n    \"a\": \"A\",\n}\n",
         "{\n    // \"outfit_enemy3\": \"Old\",\n    \"a\": \"A\",\n    \"outfit_enemy3\": \"Neu\",\n}\n"},
        {"an existing line keeps its indentation",
         "{\n\t\"outfit_enemy3\": \"Old\", // x\n}\n",
         "{\n\t\"outfit_enemy3\": \"Neu\",\n}\n"},
        {"no closing line", "{ \"a\": \"A\" }", "catalog does not end in }", true},
        {"a patch that breaks the catalog", "{\n    \"a\": \"A\",\n    \"b\": 3,\n}\n", "patched catalog does not parse: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A fresh copy per case keeps one case's catalog out of the next.
        ShippedCopy s;
        // Written after the copy's project was loaded and without a reload, so plan has to take
        // the catalog's text from disk.
        test_support::write_plain(s.root() / "i18n/de.nota", c.catalog);
        CharEditor ed = opened(s.project, s.view, "enemy3");
        ed.names[2] = "Neu";
        auto plan = ed.plan(s.project);
        if (c.fails) {
            ASSERT_FALSE(plan.has_value());
            // Only the start is compared, since the parser's own message may follow.
            EXPECT_EQ(plan.error().rfind(c.want, 0), 0u) << plan.error();
        } else {
            ASSERT_TRUE(plan.has_value()) << plan.error();
            EXPECT_EQ(text_of(*plan, "i18n/de.nota"), c.want);
        }
    }
}

TEST(CharPlanDeveloper, RefusalsNameTheirCause) {
    ShippedCopy s;
    CharEditor clash = opened(s.project, s.view, "enemy3");
    // Two faults at once, a tier of 0 and no English name: the refusal has to report both, the
    // tier first, joined by "; ".
    clash.def->set_tier(0);
    clash.names[0] = "";
    auto r1 = clash.plan(s.project);
    ASSERT_FALSE(r1.has_value());
    EXPECT_EQ(r1.error(), std::string(editor::i18n::tr("err_tier_min")) + "; " + std::string(editor::i18n::tr("err_need_en")));

    CharEditor gone = opened(s.project, s.view, "enemy3");
    // The tier is changed so that the enemy file has to be patched; with that file removed after
    // opening, the plan fails on reading it and names its path.
    gone.def->set_tier(40);
    std::filesystem::remove(s.root() / "enemies/enemy3.nota");
    auto r2 = gone.plan(s.project);
    ASSERT_FALSE(r2.has_value());
    EXPECT_EQ(r2.error().rfind(art::path_text(editor::store::under(s.root(), "enemies/enemy3.nota")) + ": ", 0), 0u) << r2.error();
}

// ---------------------------------------------------------------------------------------------------
// Workshop mode

namespace {

// Serves both ways: put_bob writes it as an input file, and the first workshop test expects the
// plan to produce exactly this text. It has no heading comment, unlike the enemy file of developer
// mode.
const std::string BOB_ENEMY = "(\n    id: \"bob\",\n    tier: 2,\n    atlas_male: \"bob_male\",\n    atlas_female: \"bob_female\",\n)\n";

// The type bob in the work folder, with atlases copied from the shipped enemy1.
void put_bob(WorkshopProject& w) {
    // The project does not see these files until the caller reloads it. Call this once per
    // project, as copy_file throws when the atlas is already there.
    w.put("enemies/bob.nota", BOB_ENEMY);
    for (const char* body : {"male", "female"}) {
        const auto dir = w.root() / "characters" / (std::string("bob_") + body);
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(test_support::shipped_dir() / "characters/enemy1_female/atlas.png", dir / "atlas.png");
        test_support::write_plain(dir / "character.nota", "(\n    lying_sink: 1,\n)\n");
    }
}

}  // namespace

TEST(CharPlanWorkshop, ANewTypeWritesTheReducedFilesAndItsNamesEntry) {
    WorkshopProject w;
    // The file uses carriage returns with line feeds and has no final line feed. The expected text
    // keeps both traits, so the names file is rewritten in its own style.
    w.put("i18n/names.nota", "{\r\n    \"zed\": {\r\n        \"en\": \"Zed\",\r\n        \"ja\": \"ゼッド\",\r\n    },\r\n}");
    w.reload();
    CharEditor ed;
    ed.refresh_entries(w.project);
    ASSERT_TRUE(ed.create(w.project, w.view, "bob", Start::Empty).has_value());
    ed.def->set_tier(2);
    // The male sink of 0 is still written as a line in the workshop's character file, whereas a
    // patched file in developer mode drops the key at 0.
    ed.lying_sinks = {0, -1};
    // In the order of CODES: English, an empty Dutch name, a German one with quotes that must be
    // escaped, then Japanese at 4 and Russian at 8. The empty ones take the English name.
    ed.names = {"Bob", "", "Bob \"B\"", "", "ボブ", "", "", "", "Боб", ""};
    const Plan plan = planned(ed, w.project);
    EXPECT_EQ(paths_labels(plan), (std::vector<std::pair<std::string, std::string>>{
                                      {"characters/bob_male/atlas.png", "atlas (male)"},
                                      {"characters/bob_male/character.nota", "character.nota (male)"},
                                      {"characters/bob_female/atlas.png", "atlas (female)"},
                                      {"characters/bob_female/character.nota", "character.nota (female)"},
                                      {"enemies/bob.nota", "enemy"},
                                      {"i18n/names.nota", "names"}}));
    EXPECT_TRUE(plan.notes.empty());
    EXPECT_EQ(text_of(plan, "characters/bob_male/character.nota"), "(\n    lying_sink: 0,\n)\n");
    EXPECT_EQ(text_of(plan, "characters/bob_female/character.nota"), "(\n    lying_sink: -1,\n)\n");
    EXPECT_EQ(text_of(plan, "enemies/bob.nota"), BOB_ENEMY);
    // The new entry is sorted in before "zed", and its languages stand in order of their codes,
    // not in that of CODES. "zed" keeps just the two languages it had; nothing is filled in for
    // other types.
    EXPECT_EQ(text_of(plan, "i18n/names.nota"),
              "{\r\n"
              "    \"bob\": {\r\n"
              "        \"de\": \"Bob \\\"B\\\"\",\r\n"
              "        \"en\": \"Bob\",\r\n"
              "        \"es\": \"Bob\",\r\n"
              "        \"fr\": \"Bob\",\r\n"
              "        \"ja\": \"ボブ\",\r\n"
              "        \"ko\": \"Bob\",\r\n"
              "        \"nl\": \"Bob\",\r\n"
              "        \"pl\": \"Bob\",\r\n"
              "        \"ru\": \"Боб\",\r\n"
              "        \"zh\": \"Bob\",\r\n"
              "    },\r\n"
              "    \"zed\": {\r\n"
              "        \"en\": \"Zed\",\r\n"
              "        \"ja\": \"ゼッド\",\r\n"
              "    },\r\n"
              "}");
}

TEST(CharPlanWorkshop, AnOpenedTypeKeepsItsStoredTranslations) {
    WorkshopProject w;
    put_bob(w);
    w.put("i18n/names.nota", "{\r\n    \"bob\": {\r\n        \"en\": \"Bob\",\r\n        \"nl\": \"Bobbie\",\r\n    },\r\n}");
    w.reload();
    CharEditor ed = opened(w.project, w.view, "bob");
    // Changes French alone. The stored Dutch name must survive the rewrite, the new French one
    // must appear, and German, which the file lacked, gets the English name.
    ed.names[3] = "Bobbeau";
    const std::string names = text_of(planned(ed, w.project), "i18n/names.nota");
    EXPECT_NE(names.find("\"nl\": \"Bobbie\""), std::string::npos) << names;
    EXPECT_NE(names.find("\"fr\": \"Bobbeau\""), std::string::npos) << names;
    EXPECT_NE(names.find("\"de\": \"Bob\""), std::string::npos) << names;
}

TEST(CharPlanWorkshop, RefusalsAndTheEmptyWorkshop) {
    WorkshopProject w;
    put_bob(w);
    w.reload();
    CharEditor ed = opened(w.project, w.view, "bob");
    ed.names = {"Bob", "", "", "", std::string(25 * 3, '\0'), "", "", "", "", ""};
    ed.names[4].clear();
    // Makes a Japanese name of 25 characters, each three bytes in UTF-8, so 75 bytes in all. The
    // refusal starts with the code of the language at fault.
    for (int i = 0; i < 25; ++i) ed.names[4] += "ボ";
    auto long_name = ed.plan(w.project);
    ASSERT_FALSE(long_name.has_value());
    EXPECT_EQ(long_name.error(), "ja: name too long");

    // A names file that is there but broken fails the save instead of being replaced.
    ed.names[4] = "ボブ";
    // The Japanese name is short again, so the length check no longer refuses first. The file is
    // cut off after the editor was opened, which shows that plan reads it anew when saving.
    w.put("i18n/names.nota", "{ \"bob\": ");
    auto broken = ed.plan(w.project);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().rfind("i18n/names.nota: ", 0), 0u) << broken.error();

    // No types: nothing to save, and a stroke on the placeholder atlas has no character to go to.
    WorkshopProject empty;
    CharEditor none;
    none.refresh_entries(empty.project);
    // A single clear pixel stands in for the atlas. The document is not marked as changed, so the
    // first plan has nothing to write and succeeds.
    none.docs[0] = editor::pixels::PixelDoc(art::Image{{0, 0, 0, 0}, 1, 1});
    auto nothing = none.plan(empty.project);
    ASSERT_TRUE(nothing.has_value()) << nothing.error();
    EXPECT_TRUE(nothing->writes.empty());
    // Marking the same document as changed is all it takes to turn the empty plan into a refusal.
    none.docs[0].dirty = true;
    auto stroke = none.plan(empty.project);
    ASSERT_FALSE(stroke.has_value());
    EXPECT_EQ(stroke.error(), "no character id");
}
