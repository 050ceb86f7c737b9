// The editor's dialogs: what closes them and what their confirm actions do, the guard and the deferred
// actions, the dialog box and word wrap, and each dialog's layout compared with a committed picture.
//
// The pictures change only on purpose. After a deliberate change to a dialog, the canvas or the texts,
// regenerate them with
//     TAVVIK_REGEN_GOLDEN=1 build/test_app_editor_dialogs --gtest_filter='*DialogPictures*'
// look at the new pictures (tests/app/golden/dialog-*.png), and commit them with the change. A failing
// comparison writes the canvas it got into the test's working folder as golden-dialog-<name>.png.
#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/editor/editor.hpp"
#include "app/toolkit/panel.hpp"
#include "tests/support/cut_mark.hpp"
#include "tests/support/editors.hpp"
#include "tests/support/files.hpp"
#include "tests/support/golden_canvas.hpp"
#include "tests/support/project_copy.hpp"
#include "tests/support/workshop.hpp"

namespace {

namespace fs = std::filesystem;
using editor::Action;
using editor::Editor;
using editor::Screen;
using test_support::TempDir;
namespace key = editor::key;

const fs::path GOLDEN = fs::path(TAVVIK_SOURCE_DIR) / "tests" / "app" / "golden";

// One frame of the open dialog: keys, typed characters, and optionally a left press at a point.
void dialog_frame(Editor& ed, std::vector<std::uint32_t> keys, std::optional<editor::ui::Point> press = std::nullopt,
                  std::u32string typed = {}) {
    editor::ui::Input in;
    in.mouse = press.value_or(editor::ui::Point{-1000, -1000});
    if (press) {
        in.down[editor::ui::LEFT] = true;
        in.pressed[editor::ui::LEFT] = true;
    }
    for (std::uint32_t k : keys) in.keys.push_back({k, false, false});
    for (char32_t c : typed) in.chars.push_back(c);
    ed.modal_frame(std::move(in));
}

template <class T>
T* open_dialog(Editor& ed) {
    return ed.modal ? std::get_if<T>(&*ed.modal) : nullptr;
}

// =================================================================================================
// Closing and confirming

// The id fields take a long id whole, however narrow they are, scrolling inside their box: an id too
// long for the rule is refused with the rule's message, never cut to what the box shows.
TEST(DialogIds, ALongIdIsTakenWholeScrollsInItsBoxAndIsRefusedByTheRule) {
    const std::string long_id = "a_very_long_character_id_of_39_letters_";
    ASSERT_EQ(long_id.size(), 39u);
    struct Case {
        const char* dialog;
        Action open;
        editor::ui::Point field;
        editor::ui::Rect box;
    };
    const Case cases[] = {
        {"new character", Action::NewChar, {215, 133}, {210, 130, 120, 12}},
        {"new environment", Action::NewSet, {245, 161}, {240, 158, 120, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        TempDir work("tavvik_work_");
        Editor ed = test_support::workshop_editor(work.path());
        ed.run_pending(c.open);
        dialog_frame(ed, {}, c.field);
        ASSERT_TRUE(ed.ui.edit);
        ed.ui.edit = "";
        dialog_frame(ed, {}, std::nullopt, std::u32string(long_id.begin(), long_id.end()));
        EXPECT_EQ(*ed.ui.edit, long_id);
        // The text stays inside its box: nothing light right of it on the field's rows.
        for (std::int32_t y = c.box.y; y < c.box.y + c.box.h; ++y)
            for (std::int32_t x = c.box.x + c.box.w; x < c.box.x + c.box.w + 60; ++x) {
                const std::uint8_t* p = &ed.canvas.pixels[(static_cast<std::size_t>(y) * 720 + x) * 4];
                EXPECT_FALSE(p[0] == 0xE6 && p[1] == 0xE8 && p[2] == 0xEE) << x << "," << y;
            }
        // Committed with Tab (which does not confirm), the dialog holds the whole id.
        dialog_frame(ed, {key::TAB});
        if (auto* d = open_dialog<editor::NewCharDialog>(ed)) {
            EXPECT_EQ(d->id, long_id);
        }
        if (auto* d = open_dialog<editor::NewSetDialog>(ed)) {
            EXPECT_EQ(d->id, long_id);
        }
    }
    // Confirmed, the rule refuses it and says why, the whole id in the dialog still.
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path());
    ed.run_pending(Action::NewChar);
    std::get<editor::NewCharDialog>(*ed.modal).id = long_id;
    dialog_frame(ed, {key::ENTER});
    dialog_frame(ed, {});
    auto* again = open_dialog<editor::NewCharDialog>(ed);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, long_id);
    EXPECT_EQ(again->error, "'" + long_id + "': a-z, 0-9, _ (max 24)");
    EXPECT_TRUE(ed.chars.entries.empty());
}

// A row of the save dialog compares a text file with the one it replaces; a file there that cannot be read
// is no empty file: the row names it and the reader's reason instead of counting every line as added.
TEST(DialogSave, ARowNamesAFileThatCannotBeReadInsteadOfCountingItEmpty) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& target)> make;  // what stands at the path before the save
        std::string ends;                                  // how the row ends
        bool is_new;
    };
    const Case cases[] = {
        {"no file yet", [](const fs::path&) {}, "x.nota  (test; +2 -0 lines)", true},
        {"a file with one of the lines", [](const fs::path& t) { test_support::write_plain(t, "a\nc\n"); },
         "x.nota  (test; +1 -1 lines)", false},
        {"a folder", [](const fs::path& t) { fs::create_directories(t); }, "", false},
#ifndef _WIN32
        {"a named pipe", [](const fs::path& t) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); },
         "x.nota  (test; x.nota: not a regular file)", false},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work("tavvik_work_");
        Editor ed = test_support::workshop_editor(work.path() / "creations");
        const fs::path root = ed.project.root;
        c.make(root / "x.nota");
        editor::store::Plan plan;
        plan.push("x.nota", std::string_view("a\nb\n"), "test");
        const auto [text, is_new] = editor::save_row(plan.writes[0], root);
        EXPECT_EQ(is_new, c.is_new);
        if (!c.ends.empty()) {
            EXPECT_TRUE(text.ends_with(c.ends)) << text;
        } else {
            EXPECT_NE(text.find("(test; x.nota: "), std::string::npos) << text;
            EXPECT_EQ(text.find("lines"), std::string::npos) << text;
        }
    }
}

TEST(DialogNewCharacter, EnterCommitsTheTypedIdAndCreatesInTheSameFrameEscFirstEndsTheEdit) {
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path());
    ed.run_pending(Action::NewChar);
    ASSERT_TRUE(open_dialog<editor::NewCharDialog>(ed));

    // A press into the id field starts an edit; Esc then only cancels the edit.
    dialog_frame(ed, {}, editor::ui::Point{215, 133});
    ASSERT_TRUE(ed.ui.edit);
    dialog_frame(ed, {key::ESCAPE});
    ASSERT_TRUE(open_dialog<editor::NewCharDialog>(ed));
    EXPECT_FALSE(ed.ui.edit);
    dialog_frame(ed, {key::ESCAPE});
    EXPECT_FALSE(ed.modal);
    EXPECT_TRUE(ed.chars.entries.empty());

    // Typing an id and Enter: committed, confirmed and created in one frame.
    ed.run_pending(Action::NewChar);
    dialog_frame(ed, {}, editor::ui::Point{215, 133});
    ed.ui.edit = "";  // the field's copy emptied, as Backspace would
    dialog_frame(ed, {key::ENTER}, std::nullopt, U"  ogre ");
    EXPECT_FALSE(ed.modal);
    EXPECT_TRUE(ed.chars.is_new);
    ASSERT_TRUE(ed.chars.def);
    EXPECT_EQ(ed.chars.def->id, "ogre");
    EXPECT_EQ(ed.chars.view, 1);
    EXPECT_EQ(ed.status, "Created, not saved yet: ogre");
}

TEST(DialogNewCharacter, AFailedCreationOpensTheDialogAgainWithItsErrorFromTheNextFrame) {
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path());
    ed.show(editor::NewCharDialog{"Bad Id!", editor::chars::Start::Empty, std::nullopt});
    dialog_frame(ed, {key::ENTER});
    auto* again = open_dialog<editor::NewCharDialog>(ed);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, "Bad Id!");
    EXPECT_EQ(again->start, editor::chars::Start::Empty);
    ASSERT_TRUE(again->error);
    EXPECT_FALSE(again->error->empty());
    EXPECT_FALSE(ed.chars.is_new);
}

// The new-environment dialog wraps its error on up to three lines, the last where a one-line error
// stands, above the make button; it cut the rule's message for a long id to its first line.
TEST(DialogNewSet, ALongErrorIsWrappedOnUpToThreeLinesAboveTheButtons) {
    constexpr std::uint32_t RED = 0xFF5A5AFF;
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path());
    const std::string long_id = "a_very_long_character_name_for_testing";
    ed.show(editor::NewSetDialog{long_id, 0, true, std::nullopt});
    dialog_frame(ed, {}, editor::ui::Point{210, 255});  // make
    auto* again = open_dialog<editor::NewSetDialog>(ed);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->error, "'" + long_id + "': a-z, 0-9, _ (max 24)");
    dialog_frame(ed, {});

    // The same lines drawn on their own: the error's red, and only it, in the room above the buttons.
    const std::vector<std::string> lines = editor::wrap(*again->error, 300);
    ASSERT_EQ(lines.size(), 2u);
    editor::ui::Canvas want(editor::CANVAS_W, editor::CANVAS_H);
    for (std::size_t i = 0; i < lines.size(); ++i)
        want.text(206, 240 - 10 * static_cast<std::int32_t>(lines.size() - 1 - i), lines[i], RED);
    const auto red = [&](const editor::ui::Canvas& c, std::int32_t x, std::int32_t y) {
        const std::uint8_t* p = &c.pixels[(static_cast<std::size_t>(y) * c.width + x) * 4];
        return (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24) == RED;
    };
    std::size_t differ = 0;
    for (std::int32_t y = 210; y < 252; ++y)
        for (std::int32_t x = 201; x < 519; ++x) differ += red(ed.canvas, x, y) != red(want, x, y);
    EXPECT_EQ(differ, 0u);
}

TEST(DialogSave, EnterConfirmsEvenWhileAFieldIsEditedEscThenDoesNot) {
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path());
    editor::store::Plan plan;
    plan.push("notes/a.txt", std::string_view("a"), "a");
    ed.show(editor::SaveDialog{plan, Screen::Combos});
    ed.ui.focus = editor::ui::id("some.tab.field");  // a tab's field still being edited (Ctrl+S in it)
    ed.ui.edit = "x";
    dialog_frame(ed, {key::ESCAPE});
    ASSERT_TRUE(open_dialog<editor::SaveDialog>(ed));
    dialog_frame(ed, {key::ENTER});
    EXPECT_FALSE(ed.modal);
    EXPECT_EQ(test_support::read_all(work.path() / "notes/a.txt"), "a");
    EXPECT_EQ(ed.status, "Saved");
}

TEST(DialogInfo, OkEnterAndEscCloseItCtrlEnterDoesNot) {
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path());
    struct Case {
        const char* name;
        std::function<void(Editor&)> act;
        bool closes;
    };
    const Case cases[] = {
        {"OK button", [](Editor& e) { dialog_frame(e, {}, editor::ui::Point{510, 226}); }, true},
        {"Enter", [](Editor& e) { dialog_frame(e, {key::ENTER}); }, true},
        {"Esc", [](Editor& e) { dialog_frame(e, {key::ESCAPE}); }, true},
        {"Ctrl+Enter",
         [](Editor& e) {
             editor::ui::Input in;
             in.mouse = {-1000, -1000};
             in.keys.push_back({key::ENTER, true, false});
             e.modal_frame(std::move(in));
         },
         false},
        {"a press beside the button", [](Editor& e) { dialog_frame(e, {}, editor::ui::Point{300, 226}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ed.info("hello");
        c.act(ed);
        EXPECT_EQ(ed.modal.has_value(), !c.closes);
    }
}

// A message longer than the info dialog's five lines ends its last line in the cut mark.
TEST(DialogInfo, AMessageLongerThanItsLinesEndsInTheCutMark) {
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path());
    std::string message;
    for (int i = 0; i < 40; ++i) message += "creations/enemies/pirate_captain_of_ice_99.nota ";
    ed.info(message);
    dialog_frame(ed, {});
    const std::uint32_t ground = test_support::pixel_at(ed.canvas, 163, 170);
    EXPECT_TRUE(test_support::ends_in_cut_mark(ed.canvas, 168 + 40, 166, 558, ground)) << "the fifth line";
    EXPECT_EQ(test_support::ink_end(ed.canvas, 168 + 50, 166, 490, ground), -1) << "no sixth line (left of OK)";
}

// =================================================================================================
// Guard and deferred actions

TEST(Guard, UnsavedWorkHoldsTheActionUntilDiscardedOtherwiseItRunsAtOnce) {
    TempDir work("tavvik_work_");
    test_support::add_env(work.path(), "forest");  // an environment open, whose tiles an edit changes
    Editor ed = test_support::workshop_editor(work.path());
    ASSERT_EQ(ed.stages.name, "forest");
    ed.guard(Action::NewSet);
    ASSERT_TRUE(open_dialog<editor::NewSetDialog>(ed));
    ed.modal.reset();

    ed.stages.ground.dirty = true;
    ed.guard(Action::NewSet);
    auto* held = open_dialog<editor::UnsavedDialog>(ed);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->pending, (editor::Deferred{Action::NewSet, 0}));
    dialog_frame(ed, {key::ENTER});  // only the discard button confirms
    ASSERT_TRUE(open_dialog<editor::UnsavedDialog>(ed));
    dialog_frame(ed, {}, editor::ui::Point{200, 215});
    EXPECT_TRUE(open_dialog<editor::NewSetDialog>(ed));

    // The characters' actions ask the character editor only; quitting asks every editor.
    ed.modal.reset();
    ed.guard(Action::NewChar);
    EXPECT_TRUE(open_dialog<editor::NewCharDialog>(ed));
    ed.modal.reset();
    ed.stages.ground.dirty = false;
    ed.combos.add_combo();
    ed.guard(Action::Quit);
    ASSERT_TRUE(open_dialog<editor::UnsavedDialog>(ed));
    EXPECT_FALSE(ed.quit);
    dialog_frame(ed, {}, editor::ui::Point{200, 215});
    EXPECT_TRUE(ed.quit);
}

TEST(DeferredActions, FailuresGoToTheStatusAndNewCharacterIdsSkipTakenOnes) {
    TempDir work("tavvik_work_");
    Editor ed = test_support::workshop_editor(work.path());
    ed.run_pending(Action::OpenSet, 0);
    EXPECT_EQ(ed.status, "Could not open: no terrain");

    test_support::ShippedCopy copy;
    auto dev = Editor::open(copy.root(), copy.root(), std::nullopt, false, 1);
    ASSERT_TRUE(dev) << dev.error();
    std::uint64_t n = 1;
    const auto taken = [&](const std::string& id) {
        for (const auto& d : dev->project.enemies)
            if (d.id == id) return true;
        return false;
    };
    ASSERT_TRUE(taken("enemy1"));
    while (taken("enemy" + std::to_string(n))) ++n;
    dev->run_pending(Action::NewChar);
    ASSERT_TRUE(open_dialog<editor::NewCharDialog>(*dev));
    EXPECT_EQ(open_dialog<editor::NewCharDialog>(*dev)->id, "enemy" + std::to_string(n));

    dev->run_pending(Action::OpenEntry, dev->chars.entries.size() + 5);  // clamped to the last row
    EXPECT_EQ(dev->chars.selected, dev->chars.entries.size() - 1);
    dev->run_pending(Action::OpenSet, 2);
    EXPECT_EQ(dev->stages.index, 2u);
}

// =================================================================================================
// Box and word wrap

TEST(WordWrap, BreaksAtBlanksThenBetweenCharacters) {
    struct Case {
        const char* text;
        std::int32_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 30, {}},
        {"abc def", 30, {"abc", "def"}},       // 41 pixels together, 17 each
        {"abc def", 41, {"abc def"}},
        {"abc  def", 100, {"abc  def"}},       // two blanks inside a line stay two
        {"abcdefghij", 29, {"abcde", "fghij"}},  // 5 characters are 29 pixels
        {"ab abcdefghij", 29, {"ab", "abcde", "fghij"}},
        {"\xe6\x97\xa5\xe6\x9c\xac", 5, {"\xe6\x97\xa5", "\xe6\x9c\xac"}},  // a character wider than the width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(editor::wrap(c.text, c.width), c.lines);
    }
}

TEST(Panel, TheTitleBandCoversTheOutlineAtTheTop) {
    editor::ui::Canvas c(40, 30);
    editor::panel(c, {5, 5, 30, 20}, "");
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = &c.pixels[(std::size_t(y) * 40 + std::size_t(x)) * 4];
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    EXPECT_EQ(at(5, 5), editor::PANEL_BAND);    // corner under the band
    EXPECT_EQ(at(5, 17), editor::PANEL_BAND);   // the band's last row
    EXPECT_EQ(at(5, 18), editor::PANEL_OUTLINE);
    EXPECT_EQ(at(20, 24), editor::PANEL_OUTLINE);
    EXPECT_EQ(at(20, 20), editor::PANEL_FACE);
    EXPECT_EQ(at(4, 20), 0u);
}

// =================================================================================================
// Pictures

struct Picture {
    const char* name;
    bool workshop;
    std::function<void(Editor&, const fs::path& root)> setup;  // opens the dialog
};

std::vector<Picture> pictures() {
    return {
        {"new-char-dev", false, [](Editor& e, const fs::path&) { e.show(editor::NewCharDialog{"enemy12", {}, {}}); }},
        // The errors as the dialogs' own checks word them.
        {"new-char-workshop", true,
         [](Editor& e, const fs::path&) {
             e.show(editor::NewCharDialog{"Bad Id!", editor::chars::Start::Copy, "'Bad Id!': a-z, 0-9, _ (max 24)"});
         }},
        {"new-set-dev", false, [](Editor& e, const fs::path&) { e.run_pending(Action::NewSet); }},
        {"new-set-workshop", true,
         [](Editor& e, const fs::path&) {
             e.show(editor::NewSetDialog{"forest", 3, false, "That ID is already taken: forest"});
         }},
        {"save-dev", false,
         [](Editor& e, const fs::path& root) {
             // 20 files, 2 of them present: 16 rows and a line for the 4 more; two notes, one wrapped.
             editor::store::Plan plan;
             fs::create_directories(root / "notes");
             test_support::write_plain(root / "notes" / "file-01.txt", "old");
             test_support::write_plain(root / "notes" / "file-02.nota", "a\nb\nc\n");
             for (int i = 1; i <= 20; ++i) {
                 char name[32];
                 std::snprintf(name, sizeof name, "notes/file-%02d.%s", i, i == 2 ? "nota" : "txt");
                 plan.push(name, std::string_view(i == 2 ? "a\r\nc\nd\ne\n" : "twelve bytes"), "label " + std::to_string(i));
             }
             plan.notes.push_back("Zelfde aantal sets: geen invloed op seeds, alleen het uiterlijk");
             plan.notes.push_back(std::string(120, 'w') + " en dan nog een heel lang vervolg van woorden dat niet op "
                                  "een regel past en dus wordt afgebroken op een spatie.");
             e.show(editor::SaveDialog{plan, Screen::Terrain});
         }},
        {"save-workshop", true,
         [](Editor& e, const fs::path&) {
             editor::store::Plan plan;
             plan.push("tiles/forest/env.nota", std::string_view("(\n    after: 3,\n)\n"), "env.nota");
             plan.push("tiles/forest/ground.png", std::vector<std::uint8_t>(300, 7), "ground.png");
             e.show(editor::SaveDialog{plan, Screen::Terrain});
         }},
        {"unsaved-dev", false, [](Editor& e, const fs::path&) { e.show(editor::UnsavedDialog{{Action::Quit, 0}}); }},
        {"unsaved-workshop", true,
         [](Editor& e, const fs::path&) { e.show(editor::UnsavedDialog{{Action::OpenSet, 1}}); }},
        {"info-workshop", true,
         [](Editor& e, const fs::path&) {
             std::string message;
             for (int i = 1; i <= 7; ++i) message += "Line " + std::to_string(i) + " of a long message that wraps. ";
             e.info(message);
         }},
        {"info-dev", false, [](Editor& e, const fs::path&) { e.info("Opslaan mislukt: kort."); }},
    };
}

class DialogPictures : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DialogPictures, MatchTheCommittedPictures) {
    const std::vector<Picture> all = pictures();
    const Picture& p = all[GetParam()];
    SCOPED_TRACE(p.name);
    TempDir work("tavvik_work_");
    // Developer mode reads the shipped assets and never writes them here; the save picture's files go to
    // the scratch root.
    auto opened = p.workshop ? Editor::open(test_support::shipped_dir(), work.path(), std::nullopt, true, 0)
                             : Editor::open(test_support::shipped_dir(), test_support::shipped_dir(), std::nullopt,
                                            false, 1);
    ASSERT_TRUE(opened) << opened.error();
    Editor& ed = *opened;
    if (!p.workshop) ed.project.root = work.path();
    p.setup(ed, work.path());
    ed.canvas.fill({0, 0, editor::CANVAS_W, editor::CANVAS_H}, 0xFF26201E);
    dialog_frame(ed, {});
    ASSERT_TRUE(ed.modal) << "the dialog closed";
    const std::string name = "dialog-" + std::string(p.name) + ".png";
    test_support::expect_golden_canvas(ed.canvas, GOLDEN / name, "golden-" + name, "test_app_editor_dialogs");
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogPictures, ::testing::Range<std::size_t>(0, pictures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = pictures()[info.param].name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
