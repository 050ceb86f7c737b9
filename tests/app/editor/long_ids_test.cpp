// A modder's creations under ids of every allowed length, through their whole life: made in the new-creation
// dialogs, saved, found again by the next start, opened, edited, saved, checked and exported, the ZIP file
// read back. An enemy type's body folders are its id and "_male" or "_female" (up to 31 bytes), which the
// next start must take as that type's.
//
// The workshop tests leave their workshops in the folder named by $TAVVIK_LONG_IDS_OUT when it is set (ctest sets
// it): tests/app/pack/export_unzip.py then tests each ZIP file with unzip and unpacks it with Python's
// zipfile, and ExportEndToEnd.TheUnpackedFilesPassTheCheckAgain checks the unpacked files of the script-made
// workshop again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/editor/editor.hpp"
#include "app/pack/packages.hpp"
#include "tests/support/editors.hpp"
#include "tests/support/files.hpp"
#include "tests/support/project_copy.hpp"
#include "tests/support/workshop.hpp"

namespace {

namespace fs = std::filesystem;
using editor::Action;
using editor::Editor;
using editor::Screen;
using test_support::TempDir;
namespace key = editor::key;

// The longest name of a workshop combo: its id, made from the name, is no longer.
constexpr std::size_t COMBO_NAME_MAX = 15;

// One frame of the open dialog with these keys pressed, and optionally a left press at a point.
void dialog_frame(Editor& ed, std::vector<std::uint32_t> keys, std::optional<editor::ui::Point> press = std::nullopt) {
    editor::ui::Input in;
    in.mouse = press.value_or(editor::ui::Point{-1000, -1000});
    if (press) {
        in.down[editor::ui::LEFT] = true;
        in.pressed[editor::ui::LEFT] = true;
    }
    for (std::uint32_t k : keys) in.keys.push_back({k, false, false});
    ed.modal_frame(std::move(in));
}

template <class T>
T* open_dialog(Editor& ed) {
    return ed.modal ? std::get_if<T>(&*ed.modal) : nullptr;
}

// `head` followed by 'x' up to `n` bytes.
std::string id_of(std::string_view head, std::size_t n) {
    std::string id(head.substr(0, n));
    id.resize(n, 'x');
    return id;
}

// The left-out files of an editor, one line each.
std::vector<std::string> left_out_lines(const Editor& ed) {
    std::vector<std::string> out;
    for (const auto& l : ed.left_out) out.push_back(l.line(ed.project.root));
    return out;
}

// Saves a tab through its confirmation dialog; the status must say the save went through.
void save_tab(Editor& ed, Screen tab) {
    ed.save(tab);
    ASSERT_TRUE(open_dialog<editor::SaveDialog>(ed)) << ed.status;
    dialog_frame(ed, {key::ENTER});
    EXPECT_FALSE(ed.modal);
    EXPECT_EQ(ed.status, "Saved");
}

// The files a package of one enemy type, one environment and one combo holds, under "my_pack/".
std::vector<std::string> package_entries(const std::string& enemy, const std::string& env) {
    std::vector<std::string> out = {"characters/" + enemy + "_female/atlas.png",
                                    "characters/" + enemy + "_female/character.nota",
                                    "characters/" + enemy + "_male/atlas.png",
                                    "characters/" + enemy + "_male/character.nota",
                                    "combos/combos.nota",
                                    "enemies/" + enemy + ".nota",
                                    "i18n/names.nota",
                                    "icon.png",
                                    "mod.nota",
                                    "tiles/" + env + "/env.nota",
                                    "tiles/" + env + "/ground.png",
                                    "tiles/" + env + "/platform.png"};
    std::sort(out.begin(), out.end());
    for (std::string& e : out) e = "my_pack/" + e;
    return out;
}

// Where a test leaves its workshop: below $TAVVIK_LONG_IDS_OUT, else in its scratch folder.
fs::path out_folder(const TempDir& scratch, const std::string& name) {
    const char* env = std::getenv("TAVVIK_LONG_IDS_OUT");
    const fs::path out = (env && *env ? fs::absolute(env) : scratch.path()) / name;
    fs::remove_all(out);
    return out;
}

// Opens the workshop anew, as the next start does: nothing left out, the type, environment and combo
// there, each opening; then edits and saves each (a name, the environment's `after`, the combo's name).
void open_edit_save(const fs::path& work, const std::string& enemy, const std::string& env, const std::string& combo) {
    Editor ed = test_support::workshop_editor(work);
    EXPECT_EQ(left_out_lines(ed), std::vector<std::string>{});
    EXPECT_FALSE(ed.modal);  // no dialog naming files left out
    ASSERT_EQ(ed.chars.entries.size(), 1u);
    EXPECT_EQ(ed.chars.entries[0].id, enemy);
    ASSERT_TRUE(ed.chars.open(ed.project, ed.view, 0));
    ed.chars.names[0] = "Renamed";
    save_tab(ed, Screen::Chars);

    EXPECT_EQ(ed.stages.names, std::vector<std::string>{env});
    ASSERT_TRUE(ed.stages.open_named(ed.project, ed.view, env));
    ed.stages.after = 5;
    save_tab(ed, Screen::Terrain);

    ASSERT_EQ(ed.combos.rows.size(), 1u);
    EXPECT_EQ(ed.combos.rows[0].key, combo);
    ed.combos.rows[0].name = "Edited";
    ed.combos.touch(true);
    save_tab(ed, Screen::Combos);
}

// Checks and exports a package of everything in the work folder; gives the ZIP file's path.
std::optional<fs::path> check_and_export(const fs::path& workshop, const std::string& enemy, const std::string& env,
                                         const std::string& combo) {
    const fs::path work = workshop / "creations";
    const editor::packages::Folders folders{workshop};
    editor::packages::PackageEditor st = editor::packages::PackageEditor::create(folders);
    editor::packages::refill(st, work, folders.packages());
    EXPECT_EQ(st.skins, std::vector<std::string>{enemy});
    EXPECT_EQ(st.envs, std::vector<std::string>{env});
    EXPECT_EQ(st.combos, std::vector<std::string>{combo});
    st.spec.enemies = {enemy};
    st.spec.tiles = {env};
    st.spec.combos = {combo};
    editor::packages::check(st, work, test_support::shipped_folder());
    EXPECT_EQ(st.report_lines, std::vector<std::string>{});
    EXPECT_TRUE(st.status_ok) << st.status;
    const auto path = editor::packages::export_package(st, work, test_support::shipped_folder(), folders);
    EXPECT_TRUE(path) << st.status;
    EXPECT_EQ(st.report_lines, std::vector<std::string>{});
    if (!path) return std::nullopt;
    return test_support::from_utf8(*path);
}

// The ZIP holds the package's files, and a list of them is left beside it for export_unzip.py.
void expect_package(const fs::path& out, const fs::path& zip, const std::string& enemy, const std::string& env) {
    const std::vector<std::string> entries = package_entries(enemy, env);
    EXPECT_EQ(test_support::zip_entries(zip), entries);
    std::string listed;
    for (const std::string& e : entries) listed += e + "\n";
    test_support::put(out, "expected.txt", listed);
}

TEST(LongIds, EveryCreationKindAtEveryAllowedLengthSurvivesStartSaveCheckAndExport) {
    struct Case {
        std::size_t length;
        bool allowed;
    };
    const Case cases[] = {{1, true}, {17, true}, {18, true}, {24, true}, {25, false}};
    TempDir scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE("ids of " + std::to_string(c.length) + " bytes");
        const fs::path out = out_folder(scratch, "ids_" + std::to_string(c.length));
        const fs::path work = out / "workshop" / "creations";
        const std::string enemy = id_of("knight_of_the_long_names", c.length);
        const std::string env = id_of("endless_dunes_under_rain", c.length);
        const std::string combo_name = id_of("Combo", std::min(c.length, COMBO_NAME_MAX));
        std::string combo = combo_name;
        combo[0] = 'c';

        {
            Editor ed = test_support::workshop_editor(work);
            // A character and an environment through their dialogs.
            ed.run_pending(Action::NewChar);
            ASSERT_TRUE(open_dialog<editor::NewCharDialog>(ed));
            std::get<editor::NewCharDialog>(*ed.modal).id = enemy;
            dialog_frame(ed, {key::ENTER});
            if (!c.allowed) {
                auto* again = open_dialog<editor::NewCharDialog>(ed);
                ASSERT_TRUE(again);
                EXPECT_EQ(again->error, "'" + enemy + "': a-z, 0-9, _ (max 24)");
                EXPECT_TRUE(ed.chars.entries.empty());
                ed.modal.reset();
                ed.run_pending(Action::NewSet);
                std::get<editor::NewSetDialog>(*ed.modal).id = env;
                dialog_frame(ed, {}, editor::ui::Point{210, 130 + 122 + 3});  // the confirm button
                auto* set_again = open_dialog<editor::NewSetDialog>(ed);
                ASSERT_TRUE(set_again);
                EXPECT_EQ(set_again->error, "'" + env + "': a-z, 0-9, _ (max 24)");
                EXPECT_TRUE(ed.stages.names.empty());
                continue;
            }
            ASSERT_FALSE(ed.modal);
            ASSERT_TRUE(ed.chars.def);
            EXPECT_EQ(ed.chars.def->id, enemy);
            save_tab(ed, Screen::Chars);

            ed.run_pending(Action::NewSet);
            ASSERT_TRUE(open_dialog<editor::NewSetDialog>(ed));
            std::get<editor::NewSetDialog>(*ed.modal).id = env;
            dialog_frame(ed, {}, editor::ui::Point{210, 130 + 122 + 3});  // the confirm button
            ASSERT_FALSE(ed.modal);
            save_tab(ed, Screen::Terrain);

            ed.combos.add_combo();
            ed.combos.rows.back().name = combo_name;
            save_tab(ed, Screen::Combos);
        }
        for (const std::string& rel : {"enemies/" + enemy + ".nota", "characters/" + enemy + "_male/atlas.png",
                                       "characters/" + enemy + "_female/character.nota", "tiles/" + env + "/env.nota"})
            EXPECT_TRUE(fs::is_regular_file(work / rel)) << rel;

        open_edit_save(work, enemy, env, combo);
        // And once more: what the edits wrote opens as well.
        {
            Editor ed = test_support::workshop_editor(work);
            EXPECT_EQ(left_out_lines(ed), std::vector<std::string>{});
            ASSERT_EQ(ed.chars.entries.size(), 1u);
            ASSERT_TRUE(ed.chars.open(ed.project, ed.view, 0));
            EXPECT_EQ(ed.chars.names[0], "Renamed");
        }

        const auto zip = check_and_export(out / "workshop", enemy, env, combo);
        ASSERT_TRUE(zip);
        expect_package(out, *zip, enemy, env);
    }
}

// The developer's editor takes ids of up to 32 bytes for the game's own types: one of 25 and one of 32
// bytes, made and saved in a copy of the asset tree, are there at the next start.
TEST(LongIds, ATypeOfTheAssetTreeWithTheLongestIdIsThereAtTheNextStart) {
    for (const std::size_t length : {std::size_t{25}, std::size_t{32}}) {
        SCOPED_TRACE("an id of " + std::to_string(length) + " bytes");
        test_support::ShippedCopy copy;
        const std::string id = id_of("giant_of_the_northern_hills", length);
        {
            auto opened = Editor::open(copy.root(), copy.root(), std::nullopt, false, 0);
            ASSERT_TRUE(opened) << opened.error();
            Editor& ed = *opened;
            ed.run_pending(Action::NewChar);
            ASSERT_TRUE(open_dialog<editor::NewCharDialog>(ed));
            std::get<editor::NewCharDialog>(*ed.modal).id = id;
            dialog_frame(ed, {key::ENTER});
            ASSERT_FALSE(ed.modal);
            ASSERT_TRUE(ed.chars.def);
            EXPECT_EQ(ed.chars.def->id, id);
            ed.save(Screen::Chars);
            ASSERT_TRUE(open_dialog<editor::SaveDialog>(ed)) << ed.status;
            dialog_frame(ed, {key::ENTER});
            EXPECT_TRUE(ed.status.starts_with("Opgeslagen (")) << ed.status;
        }
        auto again = Editor::open(copy.root(), copy.root(), std::nullopt, false, 0);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(left_out_lines(*again), std::vector<std::string>{});
        const auto& entries = again->chars.entries;
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
        ASSERT_NE(it, entries.end());
        EXPECT_TRUE(again->chars.open(again->project, again->view, static_cast<std::size_t>(it - entries.begin())));
    }
}

// A workshop written by a script (the files as a modder's tool would lay them out) with every creation kind
// at the longest ids: the enemy type, its names, the environment and the combo.
TEST(LongIds, AScriptMadeWorkshopAtTheLongestIdsOpensEditsSavesChecksAndExportsClean) {
    TempDir scratch;
    const fs::path out = out_folder(scratch, "script");
    const fs::path work = out / "workshop" / "creations";
    const std::string enemy = id_of("knight_of_the_long_names", 24), env = id_of("endless_dunes_under_rain", 24);
    const std::string combo = id_of("combo_of_the_long_chains", 24);
    ASSERT_EQ(enemy.size(), 24u);
    test_support::add_enemy(work, enemy);
    test_support::add_env(work, env, 4);
    test_support::put(work, "combos/combos.nota",
                      "(\n    combos: [\n        (id: \"" + combo + "\", name: \"Long chain\", moves: [Jab, Cross], "
                      "unlock: Buy),\n    ],\n)\n");
    test_support::put(work, "i18n/names.nota", "{\n    \"" + enemy + "\": {\"en\": \"Knight\", \"nl\": \"Ridder\"},\n}");

    open_edit_save(work, enemy, env, combo);
    const auto zip = check_and_export(out / "workshop", enemy, env, combo);
    ASSERT_TRUE(zip);
    expect_package(out, *zip, enemy, env);
}

}  // namespace
