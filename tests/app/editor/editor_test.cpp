// The editor record's start: both modes, the first entry, the tabs' starting state.
#include "app/editor/editor.hpp"

#include <gtest/gtest.h>

#include "tests/support/files.hpp"
#include "tests/support/project_copy.hpp"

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

TEST(EditorOpen, AMissingAssetFolderIsTheLoadersErrorAndNoEditor) {
    TempDir work("tavvik_work_");
    auto ed = Editor::open(work.path() / "nothing", work.path(), std::nullopt, false, 0);
    ASSERT_FALSE(ed);
    EXPECT_FALSE(ed.error().empty());
}

}  // namespace
