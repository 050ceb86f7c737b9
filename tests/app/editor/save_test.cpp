// Saving from the editor: each tab's plan, the confirmation, the commit with its path checks, backups
// and manifest, a commit that fails midway, and the status texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <set>

#include "app/editor/commit.hpp"
#include "app/editor/editor.hpp"
#include "app/pack/files.hpp"
#include "sim/profile/profile.hpp"
#include "tests/support/editors.hpp"
#include "tests/support/files.hpp"
#include "tests/support/project_copy.hpp"
#include "tests/support/swap.hpp"

namespace {

namespace fs = std::filesystem;
using editor::Action;
using editor::Editor;
using editor::Screen;
using editor::store::Plan;
using test_support::read_all;
using test_support::TempDir;

// 2023-11-14 22:13:20 UTC.
constexpr std::int64_t MOMENT = 1700000000;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One frame of the open dialog with only these keys pressed.
void press_key(Editor& ed, std::uint32_t code) {
    editor::ui::Input in;
    in.mouse = {-1000, -1000};
    in.keys.push_back({code, false, false});
    ed.modal_frame(std::move(in));
}

// One frame of the open dialog with the left button going down at (x, y).
void click(Editor& ed, std::int32_t x, std::int32_t y) {
    editor::ui::Input in;
    in.mouse = {x, y};
    in.down[editor::ui::LEFT] = true;
    in.pressed[editor::ui::LEFT] = true;
    ed.modal_frame(std::move(in));
}

// The plan of the open save dialog.
Plan open_plan(const Editor& ed) {
    if (!ed.modal || !std::holds_alternative<editor::SaveDialog>(*ed.modal)) {
        ADD_FAILURE() << "no save dialog open";
        return {};
    }
    return std::get<editor::SaveDialog>(*ed.modal).plan;
}

// Every regular file below a folder, relative, "/" between parts.
std::set<std::string> files_below(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).generic_string());
    return out;
}

void expect_written(const Plan& plan, const fs::path& root) {
    for (const auto& w : plan.writes) {
        SCOPED_TRACE(w.path);
        EXPECT_EQ(read_all(root / w.path), text_of(w.bytes));
    }
}

TEST(EditorSave, AFreshWorkshopSavesEachTabExactlyAsPlannedWithoutBackups) {
    TempDir work("tavvik_work_");
    const fs::path root = work.path() / "creations";
    auto opened = Editor::open(test_support::shipped_dir(), root, std::nullopt, true, 0);
    ASSERT_TRUE(opened) << opened.error();
    Editor& ed = *opened;
    std::set<std::string> planned;

    // Characters: a new type, made through its dialog (Enter confirms), then saved and confirmed.
    ed.run_pending(Action::NewChar);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::NewCharDialog>(*ed.modal));
    EXPECT_EQ(std::get<editor::NewCharDialog>(*ed.modal).id, "enemy1");
    press_key(ed, editor::key::ENTER);
    ASSERT_FALSE(ed.modal);
    EXPECT_EQ(ed.status, "Created, not saved yet: enemy1");  // not the text that says something was saved
    EXPECT_TRUE(files_below(root).empty());
    ed.save(Screen::Chars);
    Plan chars_plan = open_plan(ed);
    ASSERT_FALSE(chars_plan.writes.empty());
    press_key(ed, editor::key::ENTER);
    EXPECT_FALSE(ed.modal);
    EXPECT_EQ(ed.status, "Saved");
    expect_written(chars_plan, root);
    for (const auto& w : chars_plan.writes) planned.insert(w.path);
    EXPECT_FALSE(ed.chars.changed());

    // Terrain: saving before any environment exists is refused.
    ed.save(Screen::Terrain);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::InfoDialog>(*ed.modal));
    EXPECT_EQ(std::get<editor::InfoDialog>(*ed.modal).message, "Not saved: no terrain id");
    press_key(ed, editor::key::ESCAPE);
    EXPECT_FALSE(ed.modal);
    ed.run_pending(Action::NewSet);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::NewSetDialog>(*ed.modal));
    std::get<editor::NewSetDialog>(*ed.modal).id = " forest ";
    press_key(ed, editor::key::ENTER);  // Enter does not confirm this dialog
    ASSERT_TRUE(ed.modal);
    click(ed, 210, 130 + 122 + 3);  // the confirm button
    ASSERT_FALSE(ed.modal);
    EXPECT_EQ(ed.status, "Created, not saved yet: forest");
    ed.save(Screen::Terrain);
    Plan terrain_plan = open_plan(ed);
    std::vector<std::string> paths;
    for (const auto& w : terrain_plan.writes) paths.push_back(w.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"tiles/forest/ground.png", "tiles/forest/platform.png",
                                               "tiles/forest/env.nota"}));
    press_key(ed, editor::key::ENTER);
    expect_written(terrain_plan, root);
    for (const auto& w : terrain_plan.writes) planned.insert(w.path);
    EXPECT_EQ(ed.stages.names, std::vector<std::string>{"forest"});

    // Combos: one new combo.
    ed.combos.add_combo();
    ed.save(Screen::Combos);
    Plan combo_plan = open_plan(ed);
    ASSERT_EQ(combo_plan.writes.size(), 1u);
    EXPECT_EQ(combo_plan.writes[0].path, "combos/combos.nota");
    press_key(ed, editor::key::ENTER);
    expect_written(combo_plan, root);
    planned.insert("combos/combos.nota");

    EXPECT_EQ(files_below(root), planned);  // nothing more: no backups, no temporary files
    EXPECT_FALSE(ed.unsaved());

    // Saving again changes nothing and writes nothing.
    for (Screen tab : {Screen::Chars, Screen::Terrain, Screen::Combos}) {
        ed.status.clear();
        ed.save(tab);
        EXPECT_FALSE(ed.modal);
        EXPECT_EQ(ed.status, "Nothing changed");
    }
    EXPECT_EQ(files_below(root), planned);
}

TEST(EditorSave, DeveloperCommitsBackUpWhatTheyReplaceEachInItsOwnFolder) {
    test_support::ShippedCopy copy;
    const fs::path root = copy.root();
    auto opened = Editor::open(root, root, std::nullopt, false, 1);
    ASSERT_TRUE(opened) << opened.error();
    Editor& ed = *opened;

    // The ground image of the first set.
    const std::string old_ground = read_all(root / "tiles/ground.png");
    ASSERT_TRUE(ed.stages.ground.put(0, 0, 0xFF0000FF));
    ed.stages.ground.dirty = true;
    ed.save(Screen::Terrain);
    const Plan ground = open_plan(ed);
    ASSERT_EQ(ground.writes.size(), 1u);
    EXPECT_EQ(ground.writes[0].path, "tiles/ground.png");
    EXPECT_EQ(ground.writes[0].label, "ground set 1");
    EXPECT_EQ(ground.notes, std::vector<std::string>{"Zelfde aantal sets: geen invloed op seeds, alleen het uiterlijk"});
    ed.modal.reset();
    ed.commit_at(ground, Screen::Terrain, MOMENT);
    EXPECT_FALSE(ed.modal);
    EXPECT_EQ(ed.status, "Opgeslagen (1 bestanden). Backup: .editor-backups/20231114-221320");
    const fs::path first = root / ".editor-backups/20231114-221320";
    EXPECT_EQ(read_all(first / "tiles/ground.png"), old_ground);
    EXPECT_EQ(read_all(first / "MANIFEST.txt"), "replaced tiles/ground.png\n");
    expect_written(ground, root);
    EXPECT_FALSE(ed.unsaved());

    // A new set, every file of it new, in the same second: its own folder with only the manifest.
    ed.run_pending(Action::NewSet);
    click(ed, 210, 80 + 122 + 3);
    ASSERT_FALSE(ed.modal);
    EXPECT_EQ(ed.stages.index, 9u);
    ed.save(Screen::Terrain);
    const Plan set10 = open_plan(ed);
    ASSERT_EQ(set10.writes.size(), 2u);
    EXPECT_EQ(set10.writes[0].path, "tiles/ground-10.png");
    EXPECT_EQ(set10.writes[1].path, "tiles/platform-10.png");
    ASSERT_EQ(set10.notes.size(), 1u);
    EXPECT_NE(set10.notes[0].find("10 sets"), std::string::npos) << set10.notes[0];
    EXPECT_NE(set10.notes[0].find("er 9"), std::string::npos) << set10.notes[0];
    EXPECT_NE(set10.notes[0].find("stage 37"), std::string::npos) << set10.notes[0];
    ed.modal.reset();
    ed.commit_at(set10, Screen::Terrain, MOMENT);
    const fs::path second = root / ".editor-backups/20231114-221320-2";
    EXPECT_EQ(test_support::names_in(second), std::vector<std::string>{"MANIFEST.txt"});
    EXPECT_EQ(read_all(second / "MANIFEST.txt"), "new      tiles/ground-10.png\nnew      tiles/platform-10.png\n");
    EXPECT_EQ(ed.stages.count, 10u);
    EXPECT_FALSE(ed.stages.is_new);

    // A renamed combo: the file rewritten, the lost name noted, a third folder.
    const std::string old_name = ed.combos.rows[ed.combos.selected].name;
    ed.combos.set_name("Renamed One");
    ed.save(Screen::Combos);
    const Plan combos = open_plan(ed);
    ASSERT_EQ(combos.writes.size(), 1u);
    EXPECT_EQ(combos.writes[0].label, "combo's: lijst, volgorde en moves");
    ASSERT_GE(combos.notes.size(), 3u);
    EXPECT_EQ(combos.notes[1], "Namen van combo's zijn Engels en staan in geen enkel i18n-bestand; er worden geen "
                               "vertalingen aangepast.");
    EXPECT_TRUE(std::count(combos.notes.begin(), combos.notes.end(),
                           "Opgeslagen spellen kennen combo's op naam: wat gekocht is van " + old_name +
                               " vervalt (verwijderd of hernoemd)."));
    ed.modal.reset();
    ed.commit_at(combos, Screen::Combos, MOMENT);
    EXPECT_EQ(read_all(root / ".editor-backups/20231114-221320-3/MANIFEST.txt"), "replaced combos/combos.nota\n");
    EXPECT_FALSE(ed.combos.changed());
    EXPECT_EQ(ed.combos.rows[ed.combos.selected].name, "Renamed One");

    // A pixel of the first character's male atlas.
    auto& male = ed.chars.docs[editor::chars::MALE];
    male.image.pixels[0] ^= 0xFF;  // the top-left pixel, whatever it was
    male.image.pixels[3] = 0xFF;
    male.dirty = true;
    ed.save(Screen::Chars);
    const Plan atlas = open_plan(ed);
    ed.modal.reset();
    const auto changed = atlas.changed(root);
    ASSERT_FALSE(changed.empty());
    std::string manifest;
    for (const auto* w : changed) manifest += "replaced " + w->path + "\n";
    ed.commit_at(atlas, Screen::Chars, MOMENT);
    EXPECT_EQ(read_all(root / ".editor-backups/20231114-221320-4/MANIFEST.txt"), manifest);
    EXPECT_FALSE(ed.chars.changed());

    // Nothing changed: no dialog, no folder.
    ed.save(Screen::Terrain);
    EXPECT_FALSE(ed.modal);
    EXPECT_EQ(ed.status, "Niets gewijzigd");
    EXPECT_EQ(test_support::names_in(root / ".editor-backups").size(), 4u);
}

// What the unsaved rule counts, a save writes or refuses with its reason; it never says that nothing
// changed. In a workshop without types a stroke on the blank atlas has no character to go to.
// In a workshop without characters the atlases on screen belong to no character: a drawing there is a
// sketch that a new character's copy start takes over. A save has nowhere to put it and says so, and
// nothing counts as unsaved: closing and starting a new character do not ask about it first.
TEST(EditorSave, AStrokeWithoutACharacterIsRefusedNotCalledNothingChanged) {
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path() / "creations");
    ASSERT_TRUE(ed.chars.entries.empty());
    const auto& part = ed.project.layout.parts.front().rect;
    ASSERT_TRUE(ed.chars.docs[0].put(part.x, part.y, 0xFF0000FF));
    ed.chars.docs[0].dirty = true;
    EXPECT_FALSE(ed.unsaved());
    EXPECT_FALSE(ed.chars.changed());
    ed.status.clear();
    ed.save(Screen::Chars);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::InfoDialog>(*ed.modal));
    EXPECT_EQ(std::get<editor::InfoDialog>(*ed.modal).message, "Not saved: no character id");
    EXPECT_NE(ed.status, "Nothing changed");
    ed.modal.reset();

    // Quitting asks nothing; a new character opens its dialog at once and its copy start keeps the sketch.
    ed.guard(Action::Quit);
    EXPECT_FALSE(ed.modal);
    EXPECT_TRUE(ed.quit);
    ed.guard(Action::NewChar);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::NewCharDialog>(*ed.modal));
    ed.modal.reset();
    ASSERT_TRUE(ed.chars.create(ed.project, ed.view, "sketch", editor::chars::Start::Copy));
    EXPECT_EQ(ed.chars.docs[0].get(part.x, part.y), std::optional<std::uint32_t>(0xFF0000FFu));
    EXPECT_TRUE(ed.unsaved()) << "now the sketch is a new character's";

    // The terrain tab without an environment alike: its new-set dialog opens at once.
    Editor bare = test_support::workshop_editor(work.path() / "terrain");
    ASSERT_TRUE(bare.stages.name.empty());
    ASSERT_TRUE(bare.stages.ground.put(0, 0, 0xFF0000FF));
    bare.stages.ground.dirty = true;
    EXPECT_FALSE(bare.unsaved());
    bare.guard(Action::NewSet);
    EXPECT_TRUE(bare.modal && std::holds_alternative<editor::NewSetDialog>(*bare.modal));

    // Untouched, there is nothing to save and nothing unsaved.
    Editor fresh = test_support::workshop_editor(work.path() / "other");
    fresh.save(Screen::Chars);
    EXPECT_FALSE(fresh.modal);
    EXPECT_EQ(fresh.status, "Nothing changed");
    EXPECT_FALSE(fresh.unsaved());
}

// "Saved" stands only while nothing changed since that save: the first frame after an edit takes it down,
// of the saved tab (also one that makes it unsavable: the combos' red "cannot save" line) or of another.
TEST(EditorSave, SavedStandsOnlyUntilTheSavedTabChangesAgain) {
    struct Case {
        const char* what;
        Screen tab;
        std::function<void(Editor&)> make;  // something to save
        std::function<void(Editor&)> edit;
    };
    const auto stroke = [](Editor& ed) {
        const auto& part = ed.project.layout.parts.front().rect;
        ASSERT_TRUE(ed.chars.docs[0].put(part.x, part.y, 0xFF0000FF));
        ed.chars.docs[0].dirty = true;
    };
    // A new character, made without a word in the status line.
    const auto new_character = [](Editor& ed) {
        ASSERT_TRUE(ed.chars.create(ed.project, ed.view, "rival", editor::chars::Start::Empty));
    };
    const Case cases[] = {
        {"characters: a stroke", Screen::Chars,
         [](Editor& ed) {
             ed.run_pending(Action::NewChar);
             press_key(ed, editor::key::ENTER);
         },
         stroke},
        {"terrain: a stroke", Screen::Terrain,
         [](Editor& ed) {
             ed.run_pending(Action::NewSet);
             std::get<editor::NewSetDialog>(*ed.modal).id = "forest";
             click(ed, 210, 130 + 122 + 3);
         },
         [](Editor& ed) { ed.stages.ground.dirty = true; }},
        {"combos: a combo that cannot be saved", Screen::Combos, [](Editor& ed) { ed.combos.add_combo(); },
         [](Editor& ed) {
             ed.combos.rows[0].moves.resize(1);
             ed.combos.edited();
             ASSERT_TRUE(ed.combos.problem);
         }},
    };
    for (const Case& c : cases)
        for (bool other : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (other ? ", then another tab edited" : ", then edited"));
            TempDir work("tavvik_work_");
            Editor ed = test_support::workshop_editor(work.path() / "creations");
            ed.screen = c.tab;
            c.make(ed);
            ASSERT_FALSE(ed.modal);
            ed.save(c.tab);
            press_key(ed, editor::key::ENTER);
            ASSERT_EQ(ed.status, "Saved");
            ed.frame();
            ed.frame();
            EXPECT_EQ(ed.status, "Saved") << "nothing changed yet";
            if (!other) c.edit(ed);
            else if (c.tab == Screen::Combos) new_character(ed);
            else ed.combos.add_combo();
            ed.frame();
            EXPECT_EQ(ed.status, "");
        }

    // Work that was unsaved already when the save was made does not take it down while another tab is on
    // screen; a new edit of the saved tab does, and so does the unsaved tab once it is shown.
    struct After {
        const char* what;
        void (*act)(Editor&);
    };
    const After afters[] = {
        {"the saved tab edited", +stroke},
        {"the unsaved tab shown", [](Editor& ed) { ed.screen = Screen::Combos; }},
        {"the unsaveable tab shown", [](Editor& ed) {
             ed.combos.rows[0].moves.resize(1);
             ed.combos.edited();
             ed.screen = Screen::Combos;
         }},
    };
    for (const After& a : afters) {
        SCOPED_TRACE(a.what);
        TempDir work("tavvik_work_");
        Editor ed = test_support::workshop_editor(work.path() / "creations");
        ed.combos.add_combo();
        ed.run_pending(Action::NewChar);
        press_key(ed, editor::key::ENTER);
        ed.save(Screen::Chars);
        press_key(ed, editor::key::ENTER);
        ASSERT_EQ(ed.status, "Saved");
        ASSERT_TRUE(ed.combos.changed());
        ed.frame();
        ed.combos.add_combo();
        ed.frame();
        EXPECT_EQ(ed.status, "Saved");
        a.act(ed);
        ed.frame();
        EXPECT_EQ(ed.status, "");
    }
}

// A blank name is written as the English one, and after the save the tab shows what was written: blank
// by the same rule as the plan's (Unicode white space), so no unsaved change is left behind.
TEST(EditorSave, AfterASaveEveryBlankNameShowsTheEnglishNameThatWasWritten) {
    TempDir work("tavvik_work_");
    const fs::path root = work.path() / "creations";
    Editor ed = test_support::workshop_editor(root);
    ed.run_pending(Action::NewChar);
    press_key(ed, editor::key::ENTER);
    ASSERT_TRUE(ed.chars.def);
    const std::vector<std::string> blanks = {"", " \t", "\u00A0", "\u3000\u2003", "\r\n"};
    ed.chars.names[0] = "Bob";
    for (std::size_t i = 0; i < blanks.size(); ++i) ed.chars.names[i + 1] = blanks[i];
    ed.save(Screen::Chars);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::SaveDialog>(*ed.modal));
    press_key(ed, editor::key::ENTER);
    ASSERT_FALSE(ed.modal);
    const auto names = editor::pack::load_names(root);
    ASSERT_TRUE(names) << names.error();
    for (std::size_t i = 0; i <= blanks.size(); ++i) {
        const std::string code(profile::LANG_CODES[i]);
        SCOPED_TRACE(code);
        EXPECT_EQ(names->at(ed.chars.def->id).at(code), "Bob");
        EXPECT_EQ(ed.chars.names[i], "Bob");
    }
    EXPECT_FALSE(ed.chars.changed());
    EXPECT_FALSE(ed.unsaved());
}

TEST(EditorSave, WorkshopComboIdsComeFromNamesAndStayUnique) {
    TempDir work("tavvik_work_");
    auto opened = Editor::open(test_support::shipped_dir(), work.path(), std::nullopt, true, 0);
    ASSERT_TRUE(opened) << opened.error();
    Editor& ed = *opened;
    for (int i = 0; i < 3; ++i) ed.combos.add_combo();
    ASSERT_EQ(ed.combos.rows.size(), 3u);
    const char* names[] = {"Fire Fist!", "fire-fist", "!!!"};
    for (std::size_t i = 0; i < 3; ++i) ed.combos.rows[i].name = names[i];
    ed.combos.touch(false);
    ed.save(Screen::Combos);
    const Plan plan = open_plan(ed);
    ASSERT_EQ(plan.writes.size(), 1u);
    auto file = editor::pack::parse_combos(text_of(plan.writes[0].bytes));
    ASSERT_TRUE(file) << file.error();
    std::vector<std::string> ids;
    for (const auto& c : file->combos) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"fire_fist", "fire_fist_2", "combo"}));

    struct Case {
        const char* name;
    };
    const Case bad[] = {{"Sixteen chars xx"}, {"Caf\xc3\xa9"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        ed.modal.reset();
        // Set past the combo editor's own checks (which find such names first), to reach the plan's.
        ed.combos.rows[0].name = c.name;
        ASSERT_FALSE(ed.combos.problem);
        ed.save(Screen::Combos);
        ASSERT_TRUE(ed.modal && std::holds_alternative<editor::InfoDialog>(*ed.modal));
        EXPECT_EQ(std::get<editor::InfoDialog>(*ed.modal).message,
                  "Not saved: combo name '" + std::string(c.name) + "' must be ASCII, 1..15");
    }
}

// A plan of small text files.
Plan text_plan(std::initializer_list<std::string> paths) {
    Plan plan;
    for (const std::string& p : paths) plan.push(p, std::string_view("new " + p), p);
    return plan;
}

TEST(Commit, APathThatLeavesTheRootStopsTheCommitBeforeAnyWriteOrBackup) {
    const std::string bad[] = {"/etc/x", "../x", "tiles/../../x", "C:x", "C:/x", "\\\\server\\share\\x",
                               "\\x", std::string("a\0b", 3), ""};
    for (const std::string& path : bad) {
        for (bool workshop : {false, true}) {
            SCOPED_TRACE(path + (workshop ? " (workshop)" : " (developer)"));
            TempDir root("tavvik_root_");
            test_support::write_plain(root.path() / "a.txt", "old");
            Plan plan = text_plan({"a.txt", "b.txt"});
            plan.push(path, std::string_view("x"), "bad");
            const auto done = editor::commit::run(plan, root.path(), workshop, MOMENT);
            ASSERT_FALSE(done.ok());
            EXPECT_EQ(*done.error, "illegal path " + path);
            EXPECT_TRUE(done.written.empty());
            EXPECT_EQ(test_support::names_in(root.path()), std::vector<std::string>{"a.txt"});
            EXPECT_EQ(read_all(root.path() / "a.txt"), "old");
        }
    }
}

bool make_link(const fs::path& target, const fs::path& link, bool folder) {
    std::error_code ec;
    fs::create_directories(link.parent_path(), ec);
    if (folder) fs::create_directory_symlink(target, link, ec);
    else fs::create_symlink(target, link, ec);
    return !ec;
}

// A link on the way to a planned file, at the file itself, or on the way to its backup would carry the
// write out of the root: the commit stops before the first byte, backups included.
TEST(Commit, ALinkOnTheWayStopsTheCommitBeforeAnyWriteOrBackup) {
    struct Case {
        const char* rule;
        bool workshop;
        const char* link;   // made under the root, to the outside folder (or its file keep.txt)
        bool to_folder;
        const char* write;  // planned after a.txt
        const char* named;  // the part of the path that the refusal names
    };
    const Case cases[] = {
        {"a folder on the way (workshop)", true, "tiles/evil", true, "tiles/evil/ground.png", "tiles/evil"},
        {"a folder on the way (developer)", false, "tiles/evil", true, "tiles/evil/ground.png", "tiles/evil"},
        {"the planned file itself", true, "tiles/ground.png", false, "tiles/ground.png", "tiles/ground.png"},
        {"the backup folder (developer)", false, ".editor-backups", true, "b.txt",
         ".editor-backups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir dir("tavvik_links_");
        const fs::path root = dir.path() / "root", outside = dir.path() / "outside";
        fs::create_directories(root);
        fs::create_directories(outside);
        test_support::write_plain(root / "a.txt", "old");
        test_support::write_plain(root / "b.txt", "old b");
        test_support::write_plain(outside / "keep.txt", "keep");
        if (!make_link(c.to_folder ? outside : outside / "keep.txt", root / c.link, c.to_folder))
            GTEST_SKIP() << "this system does not let the test make a symbolic link";
        const auto done = editor::commit::run(text_plan({"a.txt", c.write}), root, c.workshop, MOMENT);
        ASSERT_FALSE(done.ok());
        const std::string refused = std::string(c.named) + " is a link";
        EXPECT_TRUE(done.error->ends_with(": " + refused)) << *done.error;
        EXPECT_TRUE(done.written.empty());
        EXPECT_EQ(read_all(root / "a.txt"), "old");
        EXPECT_EQ(test_support::names_in(outside), std::vector<std::string>{"keep.txt"});
        EXPECT_EQ(read_all(outside / "keep.txt"), "keep");
        if (std::string_view(c.link) != ".editor-backups") {
            EXPECT_FALSE(fs::exists(root / ".editor-backups"));
        }
    }
}

// The same with a link that ctest made before the program ran (app_editor_links_setup), so that the
// Windows build under Wine, which cannot make one itself, meets one too: TAVVIK_COMMIT_LINKS names a
// folder with "creations/tiles/evil", a link to its "outside" folder, which holds ground.png.
TEST(Commit, ALinkMadeBeforeTheProgramRanStopsTheCommit) {
    const char* fixture = std::getenv("TAVVIK_COMMIT_LINKS");
    if (!fixture || !*fixture) GTEST_SKIP() << "TAVVIK_COMMIT_LINKS is not set";
    const fs::path base(fixture);
    for (bool workshop : {true, false}) {
        SCOPED_TRACE(workshop ? "workshop" : "developer");
        const auto done =
            editor::commit::run(text_plan({"tiles/evil/ground.png"}), base / "creations", workshop, MOMENT);
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(*done.error, "tiles/evil/ground.png: tiles/evil is a link");
        EXPECT_EQ(read_all(base / "outside" / "ground.png"), "keep\n");
        EXPECT_FALSE(fs::exists(base / "creations" / ".editor-backups"));
    }
}

// A thread swaps a folder of the planned files (and, in developer mode, the backup folder) for a link to
// a folder outside and back while the editor commits again and again: a commit either writes inside the
// root or is refused, and not one byte, backup or manifest reaches the outside folder.
TEST(Commit, FoldersSwappedForLinksDuringCommitsNeverTakeAByteOutside) {
    struct Case {
        const char* rule;
        bool workshop;
        std::vector<std::string> swapped;  // folders below the root, each swapped by its own thread
    };
    const Case cases[] = {
        {"workshop", true, {"tiles/x"}},
        {"developer, with backups", false, {"tiles/x", std::string(editor::commit::BACKUPS)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir dir("tavvik_swap_");
        const fs::path root = dir.path() / "root", outside = dir.path() / "outside";
        fs::create_directories(root / "tiles" / "x");
        fs::create_directories(outside);
        test_support::write_plain(outside / "keep.txt", "keep");
        test_support::write_plain(root / "tiles" / "x" / "ground.png", "old");
        std::vector<std::unique_ptr<test_support::Swapper>> swappers;
        for (const std::string& rel : c.swapped) {
            swappers.push_back(std::make_unique<test_support::Swapper>(root / fs::path(rel), outside));
            if (!swappers.back()->ok()) GTEST_SKIP() << "no folder swapped for a link here: " << swappers.back()->why();
        }
        for (int i = 0; i < 200; ++i) {
            for (auto& s : swappers) s->next();
            Plan plan;
            plan.push("tiles/x/ground.png", std::string_view("ground " + std::to_string(i)), "ground");
            plan.push("tiles/x/deeper/platform.png", std::string_view("platform " + std::to_string(i)), "platform");
            plan.push("a.txt", std::string_view("a " + std::to_string(i)), "a");
            (void)editor::commit::run(plan, root, c.workshop, MOMENT + i);  // refused or written: both are fine
        }
        for (auto& s : swappers) s->stop();
        EXPECT_EQ(test_support::tree_of(outside), "keep.txt\n");
        EXPECT_EQ(read_all(outside / "keep.txt"), "keep");
    }
}

TEST(Commit, AThirdWriteThatFailsLeavesTheEarlierOnesAndSaysWhichWereWritten) {
    struct Case {
        const char* name;
        bool workshop;
        bool folder_in_the_way;  // else a file where the third write's folder should be
    };
    const Case cases[] = {
        {"developer, a file in the way of a folder", false, false},
        {"workshop, a file in the way of a folder", true, false},
        {"workshop, a folder in the way of the file", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("tavvik_root_");
        test_support::write_plain(root.path() / "a.txt", "old a");
        std::string third = "blocked/c.txt";
        if (c.folder_in_the_way) {
            third = "c.txt";
            fs::create_directories(root.path() / "c.txt" / "inside");
        } else {
            test_support::write_plain(root.path() / "blocked", "a file");
        }
        const Plan plan = text_plan({"a.txt", "b.txt", third, "d.txt"});
        const auto done = editor::commit::run(plan, root.path(), c.workshop, MOMENT);
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.file_count, 4u);
        EXPECT_EQ(done.written, (std::vector<std::string>{"a.txt", "b.txt"}));
        EXPECT_EQ(done.not_written, (std::vector<std::string>{third, "d.txt"}));
        const std::string text = editor::commit::failure_text(done);
        EXPECT_NE(text.find("; written: a.txt, b.txt; not written: " + third + ", d.txt"), std::string::npos) << text;
        EXPECT_EQ(read_all(root.path() / "a.txt"), "new a.txt");
        EXPECT_EQ(read_all(root.path() / "b.txt"), "new b.txt");
        EXPECT_FALSE(fs::exists(root.path() / "d.txt"));
        for (const std::string& f : files_below(root.path()))
            EXPECT_FALSE(f.ends_with(".editor-tmp")) << f;
        if (!c.workshop) {
            const fs::path backup = root.path() / ".editor-backups/20231114-221320";
            EXPECT_EQ(read_all(backup / "MANIFEST.txt"), "replaced a.txt\nnew      b.txt\n");
            EXPECT_EQ(read_all(backup / "a.txt"), "old a");
        }
    }
}

TEST(Commit, AFailedCommitOpensTheInfoDialogAndTheStatusSaysSo) {
    test_support::ShippedCopy copy;
    auto opened = Editor::open(copy.root(), copy.root(), std::nullopt, false, 1);
    ASSERT_TRUE(opened) << opened.error();
    Editor& ed = *opened;
    test_support::write_plain(copy.root() / "blocked", "a file");
    ed.status = "Opgeslagen";
    ed.commit_at(text_plan({"a.txt", "blocked/b.txt"}), Screen::Combos, MOMENT);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::InfoDialog>(*ed.modal));
    const std::string& message = std::get<editor::InfoDialog>(*ed.modal).message;
    EXPECT_TRUE(message.starts_with("Opslaan mislukt: ")) << message;
    EXPECT_TRUE(message.ends_with("; written: a.txt; not written: blocked/b.txt")) << message;
    EXPECT_EQ(ed.status, message);
}

// The status line follows the last save: after a save that is refused it no longer says "Saved".
TEST(EditorSave, TheStatusFollowsTheLastSavesOutcome) {
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path() / "creations");
    ed.combos.add_combo();
    ed.save(Screen::Combos);
    press_key(ed, editor::key::ENTER);
    EXPECT_EQ(ed.status, "Saved");
    // A combo of one move: the tab shows its "cannot save" banner, and a save is refused.
    ed.combos.rows[0].moves.resize(1);
    ed.combos.edited();
    ASSERT_TRUE(ed.combos.problem);
    ed.save(Screen::Combos);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::InfoDialog>(*ed.modal));
    const std::string refused = std::get<editor::InfoDialog>(*ed.modal).message;
    EXPECT_TRUE(refused.starts_with("Not saved: ")) << refused;
    EXPECT_EQ(ed.status, refused);
}

// A save writes its files, then reads them back: a file that does not read back (the next start would
// not have it) is named with its path, and the status does not say the save simply went well.
TEST(EditorSave, AWrittenFileThatDoesNotReadBackIsNamedInsteadOfSaved) {
    struct Case {
        const char* what;
        bool workshop;
        Screen tab;
        std::string path, text;
        std::string status;  // how the status starts
    };
    const Case cases[] = {
        {"a workshop combos file that does not parse", true, Screen::Combos, "combos/combos.nota", "(combos: [",
         "Saved, but reloading failed: combos/combos.nota: "},
        {"the game's combos file that does not parse", false, Screen::Combos, "combos/combos.nota", "[(name: ",
         "Saved, but reloading failed: combos/combos.nota: "},
        {"an enemy file the next start would leave out", true, Screen::Chars, "enemies/x.nota",
         "(id: \"x\", tier: 1, atlas_male: \"../x\", atlas_female: \"x_female\")",
         "Saved, but reloading failed: enemies/x.nota: atlas_male '../x' is not an id with _male or _female"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work("tavvik_work_");
        test_support::ShippedCopy copy;
        const fs::path root = c.workshop ? work.path() / "creations" : copy.root();
        auto opened = Editor::open(c.workshop ? test_support::shipped_dir() : copy.root(), root, std::nullopt, c.workshop, 0);
        ASSERT_TRUE(opened) << opened.error();
        Editor& ed = *opened;
        Plan plan;
        plan.push(c.path, std::string_view(c.text), "test");
        ed.commit_at(plan, c.tab, MOMENT);
        EXPECT_EQ(read_all(root / c.path), c.text);  // written all the same
        EXPECT_TRUE(ed.status.starts_with(c.status)) << ed.status;
        if (c.status.ends_with(": ")) {
            EXPECT_GT(ed.status.size(), c.status.size()) << ed.status;  // and why
        }
    }
}

TEST(Commit, StampsAreTheUtcMomentAndTakenNamesGetANumber) {
    struct Case {
        std::int64_t seconds;
        const char* stamp;
    };
    const Case cases[] = {
        {-5, "19700101-000000"},          {0, "19700101-000000"},
        {951782400, "20000229-000000"},   {MOMENT, "20231114-221320"},
        {4102444799, "20991231-235959"},  {253402300799, "99991231-235959"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(editor::commit::stamp(c.seconds), c.stamp);
    }
    TempDir root("tavvik_root_");
    EXPECT_EQ(editor::commit::backup_name(root.path(), "20231114-221320"), "20231114-221320");
    fs::create_directories(root.path() / ".editor-backups/20231114-221320");
    fs::create_directories(root.path() / ".editor-backups/20231114-221320-2");
    EXPECT_EQ(editor::commit::backup_name(root.path(), "20231114-221320"), "20231114-221320-3");
}

}  // namespace
