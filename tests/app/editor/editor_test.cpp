// The editor record's start: both modes, the first entry, the tabs' starting state.
#include "app/editor/editor.hpp"

#include <gtest/gtest.h>

#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/support/files.hpp"
#include "tests/support/project_copy.hpp"
#include "tests/support/workshop.hpp"

namespace {

namespace fs = std::filesystem;
using editor::Editor;
using editor::Screen;
using test_support::TempDir;

TEST(EditorOpen, AFreshWorkshopGetsItsFoldersBlankAtlasesAndTheBaseTiles) {
    TempDir work("tavvik_work_");
    const fs::path root = work.path() / "creations";
    auto ed = Editor::open(test_support::shipped_dir(), root, std::nullopt, true, 0);
    ASSERT_TRUE(ed) << ed.error();
    for (const char* folder : {"enemies", "characters", "tiles", "combos", "i18n"})
        EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
    EXPECT_TRUE(ed->workshop);
    EXPECT_EQ(ed->status, "");
    EXPECT_EQ(ed->screen, Screen::Chars);
    EXPECT_FALSE(ed->modal);
    EXPECT_FALSE(ed->quit);
    EXPECT_EQ(ed->canvas.width, 720);
    EXPECT_EQ(ed->canvas.height, 420);
    // No enemy types: two blank atlases of the layout's size, editable only inside the parts.
    EXPECT_TRUE(ed->chars.entries.empty());
    const auto [w, h] = editor::chars::atlas_size(ed->project.layout);
    for (const auto& doc : ed->chars.docs) {
        EXPECT_EQ(doc.image.width, w);
        EXPECT_EQ(doc.image.height, h);
        EXPECT_TRUE(std::all_of(doc.image.pixels.begin(), doc.image.pixels.end(), [](auto b) { return b == 0; }));
        ASSERT_TRUE(doc.mask);
    }
    EXPECT_EQ(ed->chars.pixel_view.zoom, 9);
    // The terrain tab shows the base's tile images under no id.
    EXPECT_TRUE(ed->stages.named);
    EXPECT_EQ(ed->stages.name, "");
    auto base = editor::store::base_tile_images(test_support::shipped_dir());
    ASSERT_TRUE(base);
    EXPECT_EQ(ed->stages.ground.image, base->first);
    EXPECT_EQ(ed->stages.platform.image, base->second);
    EXPECT_EQ(ed->stages.views[0].zoom, 8);
    EXPECT_EQ(ed->stages.views[1].zoom, 7);
    EXPECT_EQ(ed->stages.picker.colour, 0xFF3C5A78u);
    EXPECT_TRUE(ed->combos.workshop);
    EXPECT_FALSE(ed->unsaved());
    // The packages tab starts on a package of its own when the workshop has none.
    if (editor::packages::list_slugs(editor::pack::packages_dir()).empty()) {
        EXPECT_EQ(ed->packages.id, "my_pack");
        EXPECT_EQ(ed->packages.spec.title, "My pack");
    }
    EXPECT_TRUE(ed->packages.skins.empty());
}

TEST(EditorOpen, DeveloperModeOpensTheNamedEntryThePlayerOrEntryZero) {
    test_support::ShippedCopy copy;
    struct Case {
        std::optional<std::string_view> entry;
        bool player;  // the player entry expected, else entry 0
    };
    const Case cases[] = {{std::nullopt, false}, {"no_such_type", false}, {"player", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry.value_or("(none)")));
        auto ed = Editor::open(copy.root(), copy.root(), c.entry, false, 1);
        ASSERT_TRUE(ed) << ed.error();
        EXPECT_EQ(ed->status, "Assets: " + copy.root().string());
        ASSERT_FALSE(ed->chars.entries.empty());
        if (c.player) {
            EXPECT_EQ(ed->chars.entries[ed->chars.selected].id, std::nullopt);
        } else {
            EXPECT_EQ(ed->chars.selected, 0u);
        }
        EXPECT_FALSE(ed->stages.named);
        EXPECT_EQ(ed->stages.count, editor::store::tile_sets_on_disk(copy.root()));
        EXPECT_FALSE(ed->unsaved());
    }
    // A named type opens itself.
    const std::string second = *Editor::open(copy.root(), copy.root(), std::nullopt, false, 1)->chars.entries[1].id;
    auto ed = Editor::open(copy.root(), copy.root(), second, false, 1);
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->chars.selected, 1u);
}

// The rels of what the editor left out, and the lines of its start-up dialog.
std::vector<std::string> left_out_rels(const Editor& ed) {
    std::vector<std::string> out;
    for (const auto& l : ed.left_out) out.push_back(l.rel);
    std::sort(out.begin(), out.end());
    return out;
}

const editor::InfoDialog* start_dialog(const Editor& ed) {
    if (!ed.modal || !std::holds_alternative<editor::InfoDialog>(*ed.modal)) return nullptr;
    return &std::get<editor::InfoDialog>(*ed.modal);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = test_support::read_all(e.path());
    return out;
}

// One frame of the open dialog with Enter pressed.
void press_enter(Editor& ed) {
    editor::ui::Input in;
    in.mouse = {-1000, -1000};
    in.keys.push_back({editor::key::ENTER, false, false});
    ed.modal_frame(std::move(in));
}

// A work folder with one broken file of each kind opens with them left out, lists each at start with its
// path and the reader's error, refuses a save that would touch one, and saves other work around them.
TEST(EditorOpen, BrokenFilesOfAWorkFolderAreLeftOutNamedAtStartAndNeverWrittenOver) {
    TempDir work("tavvik_work_");
    const fs::path root = work.path() / "creations";
    test_support::add_enemy(root, "good");
    test_support::put(root, "enemies/far.nota", "(\n    id: \"far\",\n    tier: 99999999999,\n    atlas_male: \"far_male\",\n    atlas_female: \"far_female\",\n)\n");
    test_support::add_enemy(root, "noart");
    fs::remove(root / "characters/noart_female/atlas.png");
    test_support::add_env(root, "fine");
    test_support::put(root, "tiles/bare/env.nota", "(\n    after: 1,\n)\n");
    test_support::add_env(root, "odd");
    test_support::put(root, "tiles/odd/env.nota", "(after: 300)");
    test_support::put(root, "combos/combos.nota", "(combos: [");
    test_support::put(root, "i18n/names.nota", "{\"good\": ");
    const auto before = contents(root);

    auto opened = Editor::open(test_support::shipped_dir(), root, std::nullopt, true, 0);
    ASSERT_TRUE(opened) << opened.error();
    Editor& ed = *opened;
    EXPECT_EQ(left_out_rels(ed),
              (std::vector<std::string>{"characters/noart_female/atlas.png", "combos/combos.nota", "enemies/far.nota",
                                        "i18n/names.nota", "tiles/bare/ground.png", "tiles/bare/platform.png",
                                        "tiles/odd/env.nota"}));
    const editor::InfoDialog* dialog = start_dialog(ed);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->items.size(), ed.left_out.size());
    for (std::size_t i = 0; i < dialog->items.size(); ++i) {
        SCOPED_TRACE(dialog->items[i]);
        const std::string& rel = ed.left_out[i].rel;
        EXPECT_TRUE(dialog->items[i].starts_with(rel + ": ")) << "the line starts with its path";
        EXPECT_GT(dialog->items[i].size(), rel.size() + 2) << "and gives the reader's error";
        EXPECT_EQ(dialog->items[i].find(test_support::utf8(root)), std::string::npos) << "once, relative";
    }
    // What could be read is there: the good types (the one without its female atlas cannot be opened),
    // the first environment that opens, and no combos.
    EXPECT_EQ(ed.chars.entries.size(), 2u);
    ASSERT_TRUE(ed.chars.def);
    EXPECT_EQ(ed.chars.def->id, "good");
    EXPECT_EQ(ed.stages.name, "fine");
    EXPECT_TRUE(ed.combos.rows.empty());
    press_enter(ed);
    EXPECT_FALSE(ed.modal);

    // Saves that would write over a broken file are refused, naming it.
    struct Touch {
        editor::Screen tab;
        const char* names;
    };
    ed.combos.add_combo();
    ed.chars.names[0] = "Good";
    for (const Touch& t : {Touch{Screen::Combos, "combos/combos.nota"}, Touch{Screen::Chars, "i18n/names.nota"}}) {
        SCOPED_TRACE(t.names);
        ed.save(t.tab);
        ASSERT_TRUE(start_dialog(ed));
        EXPECT_NE(start_dialog(ed)->message.find(t.names), std::string::npos) << start_dialog(ed)->message;
        press_enter(ed);
    }
    ASSERT_TRUE(ed.stages.open_named(ed.project, ed.view, "odd"));
    ed.stages.after = 2;
    ed.save(Screen::Terrain);
    ASSERT_TRUE(start_dialog(ed));
    EXPECT_NE(start_dialog(ed)->message.find("tiles/odd/env.nota"), std::string::npos);
    press_enter(ed);
    EXPECT_EQ(contents(root), before);

    // Other work is saved around them, and leaves them byte for byte.
    ed.run_pending(editor::Action::NewSet);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::NewSetDialog>(*ed.modal));
    ed.modal.reset();
    ASSERT_TRUE(ed.stages.create_named(ed.project, ed.view, "forest", true, 1));
    ed.save(Screen::Terrain);
    ASSERT_TRUE(ed.modal && std::holds_alternative<editor::SaveDialog>(*ed.modal));
    press_enter(ed);
    EXPECT_EQ(ed.status, "Saved");
    auto after = contents(root);
    for (const auto& [rel, bytes] : before) EXPECT_EQ(after[rel], bytes) << rel;
    EXPECT_TRUE(after.contains("tiles/forest/ground.png"));
}

// What a left-out file quotes of itself is shown on one line in the start dialog, control characters and
// the backslash escaped as the written form escapes them: an atlas name holding a line break drew as a
// box glyph there, and a backslash and a t looked like a tab.
TEST(EditorOpen, TheStartDialogShowsWhatAFileQuotesOnOneLine) {
    TempDir work("tavvik_work_");
    const fs::path root = work.path() / "creations";
    test_support::put(root, "enemies/odd.nota",
                      "(\n    id: \"odd\",\n    tier: 3,\n    atlas_male: \"a\\nb\\\\tc\\u{7}\",\n    atlas_female: \"odd_female\",\n)\n");
    std::size_t files = 1;
#ifndef _WIN32
    // A file name with a line break (Windows allows none).
    test_support::put(root, "enemies/two\nlines.nota", "(");
    files = 2;
#endif
    auto opened = Editor::open(test_support::shipped_dir(), root, std::nullopt, true, 0);
    ASSERT_TRUE(opened) << opened.error();
    const editor::InfoDialog* dialog = start_dialog(*opened);
    ASSERT_TRUE(dialog);
    std::vector<std::string> items = dialog->items;
    std::sort(items.begin(), items.end());
    ASSERT_EQ(items.size(), files);
    EXPECT_EQ(items[0], R"(enemies/odd.nota: atlas_male 'a\nb\\tc\u{7}' is not an id with _male or _female)");
    if (files == 2) {
        EXPECT_TRUE(items[1].starts_with(R"(enemies/two\nlines.nota: )")) << items[1];
    }
}

#ifndef _WIN32
// A named pipe in the work folder is left out like any file that cannot be read, never opened: opening
// one waits for a writer that never comes.
TEST(EditorOpen, PipesInTheWorkFolderAreLeftOutInsteadOfBlocking) {
    TempDir work("tavvik_work_");
    const fs::path root = work.path() / "creations";
    test_support::add_enemy(root, "good");
    test_support::add_env(root, "fine");
    const std::vector<std::string> pipes = {"characters/good_male/character.nota", "combos/combos.nota",
                                            "enemies/piped.nota", "i18n/names.nota", "tiles/fine/env.nota",
                                            "tiles/fine/ground.png"};
    for (const std::string& rel : pipes) {
        fs::create_directories((root / rel).parent_path());
        fs::remove(root / rel);
        ASSERT_EQ(mkfifo((root / rel).c_str(), 0600), 0) << rel;
    }
    auto opened = Editor::open(test_support::shipped_dir(), root, std::nullopt, true, 0);
    ASSERT_TRUE(opened) << opened.error();
    // The character file's lying sink is read without a parse: a pipe there counts as none.
    std::vector<std::string> expected(pipes.begin() + 1, pipes.end());
    EXPECT_EQ(left_out_rels(*opened), expected);
    for (const auto& l : opened->left_out) EXPECT_EQ(l.reason, "not a regular file") << l.rel;
    EXPECT_EQ(opened->chars.lying_sinks[0], 0);
}
#endif

// A work folder that is a file leaves nothing to read or write: the editor opens, names it at start, and
// refuses every save, naming it.
TEST(EditorOpen, AWorkFolderThatIsAFileIsNamedAndNeverWrittenOver) {
    TempDir work("tavvik_work_");
    const fs::path root = work.path() / "creations";
    test_support::write_plain(root, "not a folder");
    auto opened = Editor::open(test_support::shipped_dir(), root, std::nullopt, true, 0);
    ASSERT_TRUE(opened) << opened.error();
    Editor& ed = *opened;
    EXPECT_EQ(left_out_rels(ed), std::vector<std::string>{""});
    ASSERT_TRUE(start_dialog(ed));
    ASSERT_EQ(start_dialog(ed)->items.size(), 1u);
    EXPECT_TRUE(start_dialog(ed)->items[0].starts_with(test_support::utf8(root) + ": ")) << start_dialog(ed)->items[0];
    press_enter(ed);
    ed.combos.add_combo();
    ed.save(Screen::Combos);
    ASSERT_TRUE(start_dialog(ed));
    EXPECT_NE(start_dialog(ed)->message.find(test_support::utf8(root) + ": "), std::string::npos);
    EXPECT_EQ(test_support::read_all(root), "not a folder");
}

// Developer mode, too, opens on an asset folder with a broken enemy file, leaving that type out.
TEST(EditorOpen, ABrokenEnemyFileOfTheAssetsIsLeftOutInDeveloperMode) {
    test_support::ShippedCopy copy;
    test_support::write_plain(copy.root() / "enemies" / "zz.nota", "(id: \"zz\", tier: ");
    auto ed = Editor::open(copy.root(), copy.root(), std::nullopt, false, 1);
    ASSERT_TRUE(ed) << ed.error();
    EXPECT_EQ(left_out_rels(*ed), std::vector<std::string>{"enemies/zz.nota"});
    EXPECT_TRUE(start_dialog(*ed));
    EXPECT_FALSE(ed->chars.entries.empty());
}

TEST(EditorOpen, AMissingAssetFolderIsTheLoadersErrorAndNoEditor) {
    TempDir work("tavvik_work_");
    auto ed = Editor::open(work.path() / "nothing", work.path(), std::nullopt, false, 0);
    ASSERT_FALSE(ed);
    EXPECT_FALSE(ed.error().empty());
}

}  // namespace
