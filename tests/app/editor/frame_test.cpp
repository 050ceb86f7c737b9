// The editor's frame: the input held back from the tabs while a dialog is open, the tab buttons, the
// status line, a dialog opened by a tab appearing one frame later, the packages tab's lists following the
// disk; the committed picture of every tab in both modes and three languages; and no text running out of
// its room on any tab or dialog in any of the ten languages.
//
// The pictures change only on purpose. After a deliberate change to a tab's layout, its texts or the art,
// regenerate them with
//     TAVVIK_REGEN_GOLDEN=1 build/test_app_editor_frame --gtest_filter='*TabPictures*'
// look at the new pictures (tests/app/golden/editor-*.png) and commit them with the change. A failing
// comparison writes the canvas it got into the test's working folder as golden-editor-<name>.png.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/editor/editor.hpp"
#include "tests/support/cut_mark.hpp"
#include "tests/support/files.hpp"
#include "tests/support/golden_canvas.hpp"
#include "tests/support/project_copy.hpp"
#include "tests/support/workshop.hpp"

namespace {

namespace fs = std::filesystem;
using editor::Editor;
using editor::EditorEvent;
using editor::Screen;
using test_support::TempDir;

const fs::path GOLDEN = fs::path(TAVVIK_SOURCE_DIR) / "tests" / "app" / "golden";

// An editor in either mode; developer mode reads the shipped assets and writes into `scratch`.
Editor open_editor(bool workshop, std::uint8_t lang, const TempDir& scratch) {
    auto opened = workshop ? Editor::open(test_support::shipped_dir(), scratch.path() / "creations", std::nullopt, true, lang)
                           : Editor::open(test_support::shipped_dir(), test_support::shipped_dir(), std::nullopt, false, lang);
    EXPECT_TRUE(opened) << opened.error();
    if (!opened) std::abort();
    if (!workshop) opened->project.root = scratch.path();
    return std::move(*opened);
}

// One frame after the events.
void frame(Editor& ed, std::initializer_list<EditorEvent> events = {}) {
    for (const EditorEvent& e : events) ed.event(e);
    ed.frame();
}

void click(Editor& ed, int x, int y) {
    frame(ed, {EditorEvent::mouse_canvas(x, y), EditorEvent::mouse_button(1, true), EditorEvent::mouse_button(1, false)});
}

std::uint32_t pixel(const editor::ui::Canvas& c, int x, int y) {
    const std::uint8_t* p = &c.pixels[(static_cast<std::size_t>(y) * c.width + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// ---------------------------------------------------------------------------------------------------
// The frame's rules

TEST(EditorFrame, TabButtonsSwitchAtOnceAndKeepTheWorkOfTheTabLeft) {
    TempDir scratch("tavvik_frame_");
    Editor ed = open_editor(false, 1, scratch);
    ed.chars.docs[0].dirty = true;
    // Developer mode: "Karakters", "Stages", "Combo's", each at least 62 wide from x 104, 2 apart.
    click(ed, 104 + 62 + 2 + 5, 6);
    EXPECT_EQ(ed.screen, Screen::Terrain);
    click(ed, 104 + 2 * 64 + 5, 6);
    EXPECT_EQ(ed.screen, Screen::Combos);
    EXPECT_FALSE(ed.modal);
    EXPECT_TRUE(ed.chars.docs[0].dirty);
    // No fourth tab outside workshop mode.
    click(ed, 104 + 3 * 64 + 5, 6);
    EXPECT_EQ(ed.screen, Screen::Combos);

    Editor ws = open_editor(true, 0, scratch);
    click(ws, 104 + 3 * 72 + 5, 6);
    EXPECT_EQ(ws.screen, Screen::Packages);
}

TEST(EditorFrame, UnderADialogTheTabsSeeNoInputAndTheDialogGetsIt) {
    TempDir scratch("tavvik_frame_");
    Editor ed = open_editor(false, 1, scratch);
    ed.info("Iets.");
    click(ed, 104 + 62 + 2 + 5, 6);  // the terrain tab's button, under the dialog
    EXPECT_EQ(ed.screen, Screen::Chars);
    // The mouse and held buttons carry over; the tab's tooltip does not show.
    EXPECT_EQ(ed.ui.input.mouse, (editor::ui::Point{104 + 62 + 2 + 5, 6}));
    EXPECT_FALSE(ed.ui.tooltip);
    // Esc closes the info dialog (the dialog reacts to input the tabs did not see).
    frame(ed, {EditorEvent::key(editor::key::ESCAPE)});
    EXPECT_FALSE(ed.modal);
}

// A dialog that opens while a stroke runs ends the stroke where it stands: under the dialog the tabs see
// the pointer far off the canvas, and a stroke that ran on toward it drew a line of stray pixels.
TEST(EditorFrame, ADialogOpenedMidStrokeEndsTheStrokeWhereItStands) {
    TempDir scratch("tavvik_frame_");
    Editor ed = open_editor(false, 1, scratch);
    constexpr std::uint32_t INK = 0xFF00FF00;
    ed.chars.picker.colour = INK;
    const art::Image start = ed.chars.doc().image;
    const auto& part = ed.project.layout.parts.front().rect;
    const int px = part.x + part.w / 2, py = part.y + part.h / 2;
    // The canvas at (4, 36), zoom 9, pan (4, 4): the middle of the part's middle pixel.
    const int cx = 4 + 4 + 9 * px + 4, cy = 36 + 4 + 9 * py + 4;
    frame(ed, {EditorEvent::mouse_canvas(cx, cy), EditorEvent::mouse_button(1, true)});
    frame(ed, {EditorEvent::key('s', true)});  // Ctrl+S with the button still held
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::SaveDialog>(*ed.modal));
    for (int i = 0; i < 3; ++i) frame(ed);  // the dialog is up; the button stays held
    frame(ed, {EditorEvent::key(editor::key::ESCAPE)});
    EXPECT_FALSE(ed.modal);
    frame(ed, {EditorEvent::mouse_button(1, false)});

    const art::Image& now = ed.chars.doc().image;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < now.pixels.size(); i += 4)
        changed += !std::equal(now.pixels.begin() + i, now.pixels.begin() + i + 4, start.pixels.begin() + i);
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(ed.chars.doc().get(px, py), INK);
    EXPECT_EQ(ed.chars.doc().undo.size(), 1u) << "the stroke is one step";
    EXPECT_FALSE(ed.chars.pixel_view.stroke);
}

// A colour drag that ran when a dialog opened is over: with the button still held after the dialog has
// closed, the hue no longer follows the pointer (the drag stayed the toolkit's while the button was down).
TEST(EditorFrame, ADragRunningWhenADialogOpensDoesNotResumeAfterIt) {
    struct Case {
        const char* widget;
        editor::ui::Point press, moved, under_dialog, after;
    };
    // The characters tab's picker at (4, 272): the hue bar at x 71 to 78, the hue slider's track at y 274.
    const Case cases[] = {
        {"the hue bar", {75, 280}, {75, 290}, {75, 300}, {75, 320}},
        {"the hue slider", {100, 276}, {110, 276}, {120, 276}, {130, 276}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        TempDir scratch("tavvik_frame_");
        Editor ed = open_editor(false, 1, scratch);
        frame(ed, {EditorEvent::mouse_canvas(c.press.x, c.press.y), EditorEvent::mouse_button(1, true)});
        const float pressed = ed.chars.picker.h;
        frame(ed, {EditorEvent::mouse_canvas(c.moved.x, c.moved.y)});
        const float dragged = ed.chars.picker.h;
        ASSERT_NE(dragged, pressed) << "the drag runs";
        ed.info("Iets.");
        frame(ed, {EditorEvent::mouse_canvas(c.under_dialog.x, c.under_dialog.y)});
        frame(ed, {EditorEvent::key(editor::key::ESCAPE)});
        ASSERT_FALSE(ed.modal);
        frame(ed, {EditorEvent::mouse_canvas(c.after.x, c.after.y)});  // the button is still held
        EXPECT_EQ(ed.chars.picker.h, dragged);
        frame(ed, {EditorEvent::mouse_button(1, false)});
    }
}

TEST(EditorFrame, ADialogOpenedByATabAppearsFromTheNextFrameAndThatClickDoesNotReachIt) {
    TempDir scratch("tavvik_frame_");
    Editor ed = open_editor(true, 0, scratch);
    ed.screen = Screen::Terrain;
    frame(ed);
    click(ed, 200, 24);  // the new-set button
    ASSERT_TRUE(ed.modal);
    EXPECT_EQ(ed.modal->index(), 1u);
    const std::vector<std::uint8_t> before = ed.canvas.pixels;
    frame(ed);  // now drawn over the darkened tab
    EXPECT_TRUE(ed.modal);
    EXPECT_NE(ed.canvas.pixels, before);
}

// The "<" and ">" of the characters and terrain tabs step over an entry that cannot be opened to the next
// one that opens that way, the status naming the one stepped over; they only tried the neighbour, so that
// one broken entry hid every entry after it. With nothing that opens that way the tab stays where it is.
TEST(EditorFrame, TheArrowsStepOverAnEntryThatCannotBeOpened) {
    struct Case {
        const char* rule;
        Screen tab;
        std::vector<std::string> ids;  // in list order; "bb" is the broken one
        editor::ui::Point arrow;
        std::string from, to;          // the entry open before and after the click
        bool unsaved = false;          // the open entry has unsaved work, discarded in the dialog
    };
    const editor::ui::Point char_next{237, 25}, char_previous{10, 25}, set_next{177, 25}, set_previous{10, 25};
    const Case cases[] = {
        {"characters, >", Screen::Chars, {"aa", "bb", "cc"}, char_next, "aa", "cc"},
        {"characters, <", Screen::Chars, {"aa", "bb", "cc"}, char_previous, "cc", "aa"},
        {"characters, > with nothing after that opens", Screen::Chars, {"aa", "bb"}, char_next, "aa", "aa"},
        {"environments, >", Screen::Terrain, {"aa", "bb", "cc"}, set_next, "aa", "cc"},
        {"environments, <", Screen::Terrain, {"aa", "bb", "cc"}, set_previous, "cc", "aa"},
        {"environments, < with nothing before that opens", Screen::Terrain, {"bb", "cc"}, set_previous, "cc", "cc"},
        {"characters, > past unsaved work", Screen::Chars, {"aa", "bb", "cc"}, char_next, "aa", "cc", true},
        {"environments, > past unsaved work", Screen::Terrain, {"aa", "bb", "cc"}, set_next, "aa", "cc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir scratch("tavvik_frame_");
        const fs::path root = scratch.path() / "creations";
        for (const std::string& id : c.ids) {
            if (c.tab == Screen::Chars) {
                test_support::add_enemy(root, id);
                if (id == "bb") fs::remove(root / "characters/bb_female/atlas.png");
            } else if (id == "bb") {
                test_support::put(root, "tiles/bb/env.nota", "(\n    after: 1,\n)\n");
            } else {
                test_support::add_env(root, id);
            }
        }
        Editor ed = open_editor(true, 0, scratch);
        ed.modal.reset();  // the start dialog naming the broken entry
        ed.screen = c.tab;
        const auto open_id = [&] {
            return c.tab == Screen::Chars ? (ed.chars.def ? ed.chars.def->id : "") : ed.stages.name;
        };
        if (open_id() != c.from) ed.run_pending(c.tab == Screen::Chars ? editor::Action::OpenEntry : editor::Action::OpenSet,
                                                c.ids.size() - 1);
        ASSERT_EQ(open_id(), c.from);
        ed.status.clear();
        if (c.unsaved) (c.tab == Screen::Chars ? ed.chars.docs[0] : ed.stages.ground).dirty = true;
        frame(ed);
        click(ed, c.arrow.x, c.arrow.y);
        if (c.unsaved) {
            ASSERT_TRUE(ed.modal && std::holds_alternative<editor::UnsavedDialog>(*ed.modal));
            frame(ed);
            click(ed, 200, 215);  // discard
        }
        EXPECT_FALSE(ed.modal);
        EXPECT_EQ(open_id(), c.to);
        EXPECT_TRUE(ed.status.starts_with("Could not open: ")) << ed.status;
        const std::string broken = c.tab == Screen::Chars ? "bb_female" : "bb";
        EXPECT_NE(ed.status.find(broken), std::string::npos) << ed.status;
    }
}

TEST(EditorFrame, TheStatusLineEndsAtX716AndIsCutToItsRoom) {
    TempDir scratch("tavvik_frame_");
    Editor ed = open_editor(false, 1, scratch);
    ed.status = "ok";
    frame(ed);
    // "ok" is 11 pixels wide: it spans x 705 to 715 in the grey of the status.
    bool grey_at_end = false, grey_after = false;
    for (int y = 4; y < 12; ++y) {
        for (int x = 705; x < 716; ++x) grey_at_end |= pixel(ed.canvas, x, y) == 0xFFA0928Cu;
        grey_after |= pixel(ed.canvas, 716, y) == 0xFFA0928Cu;
    }
    EXPECT_TRUE(grey_at_end);
    EXPECT_FALSE(grey_after);
    // A long status never reaches into the tab buttons.
    ed.status = std::string(200, 'x');
    frame(ed);
    for (int y = 4; y < 12; ++y)
        for (int x = 104 + 3 * 64 - 2; x < 104 + 3 * 64 + 2; ++x) EXPECT_NE(pixel(ed.canvas, x, y), 0xFFA0928Cu) << x;
}

TEST(EditorFrame, ThePackagesTabsListsFollowTheDiskFromFrameToFrame) {
    TempDir scratch("tavvik_frame_");
    Editor ed = open_editor(true, 0, scratch);
    ed.screen = Screen::Packages;
    frame(ed);
    const fs::path root = ed.project.root;
    struct Case {
        const char* rule;
        std::function<void()> change;
        std::vector<std::string> skins, envs;
    };
    const Case cases[] = {
        {"an enemy file added", [&] { test_support::write_plain(root / "enemies" / "brute.nota", "()"); }, {"brute"}, {}},
        {"an environment's env.nota made in a set folder that was there before",
         [&] {
             fs::create_directories(root / "tiles" / "beach");
             frame(ed);
             test_support::write_plain(root / "tiles" / "beach" / "env.nota", "(after: 1)");
         },
         {"brute"},
         {"beach"}},
        {"the enemy file removed", [&] { fs::remove(root / "enemies" / "brute.nota"); }, {}, {"beach"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        c.change();
        // The system may tell of a change a moment after it (Windows' notifications under Wine).
        for (int i = 0; i < 100 && (ed.packages.skins != c.skins || ed.packages.envs != c.envs); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frame(ed);
        }
        EXPECT_EQ(ed.packages.skins, c.skins);
        EXPECT_EQ(ed.packages.envs, c.envs);
        frame(ed);
        EXPECT_EQ(ed.packages.skins, c.skins) << "kept while nothing changes";
    }
}

// ---------------------------------------------------------------------------------------------------
// Pictures of the tabs

struct Picture {
    std::string name;
    bool workshop;
    std::uint8_t lang;
    Screen screen;
};

std::vector<Picture> pictures() {
    std::vector<Picture> out;
    const std::pair<const char*, std::uint8_t> langs[] = {{"en", 0}, {"ja", 4}, {"ru", 8}};
    const std::pair<const char*, Screen> tabs[] = {
        {"chars", Screen::Chars}, {"terrain", Screen::Terrain}, {"combos", Screen::Combos}, {"packages", Screen::Packages}};
    for (bool workshop : {false, true})
        for (const auto& [lang, code] : langs)
            for (const auto& [tab, screen] : tabs) {
                if (!workshop && screen == Screen::Packages) continue;
                out.push_back({std::string("editor-") + tab + (workshop ? "-ws-" : "-dev-") + lang, workshop, code, screen});
            }
    return out;
}

class TabPictures : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TabPictures, MatchTheCommittedPictures) {
    const Picture p = pictures()[GetParam()];
    TempDir scratch("tavvik_frame_");
    Editor ed = open_editor(p.workshop, p.lang, scratch);
    ed.screen = p.screen;
    // The start's status names the asset folder, which differs from tree to tree: a status of a later
    // save stands in for it, in the shell's words of that mode.
    ed.status = p.workshop ? std::string(ed.texts.t("status_nothing")) : "Niets gewijzigd";
    for (int i = 0; i < 3; ++i) frame(ed, {EditorEvent::mouse_canvas(-50, -50)});
    const std::string name = p.name + ".png";
    test_support::expect_golden_canvas(ed.canvas, GOLDEN / name, "golden-" + name, "test_app_editor_frame");
}

INSTANTIATE_TEST_SUITE_P(Tabs, TabPictures, ::testing::Range<std::size_t>(0, pictures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = pictures()[info.param].name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------------------------------
// Texts in their rooms

// Every tab (the characters tab in each of its views) and every dialog, two frames each; the save
// dialog last, as its set-up edits the terrain.
std::vector<std::pair<std::string, std::function<void(Editor&)>>> scenes() {
    using S = std::function<void(Editor&)>;
    std::vector<std::pair<std::string, S>> out;
    for (std::uint8_t view : {0, 1, 2})
        out.push_back({"chars view " + std::to_string(view), [view](Editor& e) { e.chars.view = view; }});
    out.push_back({"terrain", [](Editor& e) { e.screen = Screen::Terrain; }});
    out.push_back({"combos", [](Editor& e) { e.screen = Screen::Combos; }});
    out.push_back({"packages", [](Editor& e) { e.screen = e.workshop ? Screen::Packages : Screen::Chars; }});
    out.push_back({"new character", [](Editor& e) { e.show(editor::Modal{editor::NewCharDialog{}}); }});
    out.push_back({"new set", [](Editor& e) { e.show(editor::Modal{editor::NewSetDialog{}}); }});
    out.push_back({"unsaved", [](Editor& e) { e.show(editor::Modal{editor::UnsavedDialog{}}); }});
    out.push_back({"info", [](Editor& e) { e.info("x"); }});
    out.push_back({"save", [](Editor& e) {
                       e.screen = Screen::Terrain;
                       e.stages.ground.image.pixels[3] ^= 0xFF;
                       e.stages.ground.dirty = true;
                       e.save(Screen::Terrain);
                   }});
    return out;
}

using test_support::ends_in_cut_mark;
using test_support::ink_end;

// A character with the longest id there may be (24 bytes) has every text that names it within its box,
// ended by the cut mark where it had to be cut: the data view's first line, the save dialog's rows and
// the Packages tab's tick button.
TEST(EditorTexts, TheLongestIdFitsItsBoxOrEndsInTheCutMark) {
    TempDir scratch("tavvik_longest_");
    Editor ed = open_editor(true, 0, scratch);
    ed.modal.reset();
    const std::string id = "abcdefghijklmnopqrstuvwx";
    ASSERT_TRUE(ed.chars.create(ed.project, ed.view, id, editor::chars::Start::Empty));

    // The data view: "ID …, atlases … and …" from x 362 to 716.
    ed.chars.view = 1;
    frame(ed);
    EXPECT_TRUE(ends_in_cut_mark(ed.canvas, 52, 362, 716, pixel(ed.canvas, 360, 54))) << "data view, first line";

    // The save dialog: every row within x 634, the long ones cut with the mark.
    ed.save(Screen::Chars);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::SaveDialog>(*ed.modal));
    frame(ed);
    const std::uint32_t dialog = pixel(ed.canvas, 84, 72);
    int cut = 0;
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const int y = 70 + 10 * row;
        const int end = ink_end(ed.canvas, y, 86, 639, dialog);
        if (end < 0) break;
        EXPECT_LT(end, 634);
        cut += ends_in_cut_mark(ed.canvas, y, 86, 639, dialog);
    }
    EXPECT_GT(cut, 0) << "no row of the save dialog needed cutting";

    // Saved, the id is a skin of the Packages tab: its tick button at (170, 88, 140, 13).
    frame(ed, {EditorEvent::key(editor::key::ENTER)});
    ASSERT_FALSE(ed.modal);
    ed.screen = Screen::Packages;
    editor::ui::fit_check_begin();
    frame(ed);
    frame(ed);
    for (const std::string& problem : editor::ui::fit_check_take()) ADD_FAILURE() << problem;
    EXPECT_TRUE(ends_in_cut_mark(ed.canvas, 90, 171, 309, pixel(ed.canvas, 172, 89))) << "tick button";
}

TEST(EditorTexts, NoTextRunsOutOfItsRoomOnAnyTabOrDialogInAnyLanguage) {
    for (std::uint8_t lang = 0; lang < 10; ++lang)
        for (bool workshop : {false, true}) {
            TempDir scratch("tavvik_fit_");
            Editor ed = open_editor(workshop, lang, scratch);
            for (const auto& [name, setup] : scenes()) {
                ed.modal.reset();
                ed.screen = Screen::Chars;
                ed.chars.view = 0;
                editor::ui::fit_check_begin();
                setup(ed);
                frame(ed);
                frame(ed);
                for (const std::string& problem : editor::ui::fit_check_take())
                    ADD_FAILURE() << "language " << int{lang} << (workshop ? " workshop, " : " developer, ") << name
                                  << ": " << problem;
            }
        }
}

}  // namespace
