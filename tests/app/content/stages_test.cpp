// The tile-set editor's model: putting sets into the painter's lists, the preview world of a set.
#include "app/content/stages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/toolkit/i18n.hpp"
#include "tests/support/asset_tree.hpp"
#include "tests/support/files.hpp"

using editor::stages::put;

namespace {

// A tile set told apart by its surface row.
art::TileSet set_no(std::int32_t n) {
    // Everything but the row keeps its default, so two of these sets differ exactly when their
    // numbers differ.
    art::TileSet s;
    s.surface_row = n;
    return s;
}

std::vector<std::int32_t> rows_of(const std::vector<art::TileSet>& list) {
    std::vector<std::int32_t> out;
    for (const auto& s : list) out.push_back(s.surface_row);
    return out;
}

}  // namespace

// An index inside the list overwrites that entry, and one at the end appends. Further out, the gap
// is filled first: {1, 2} with index 4 repeats the last set at 2 and 3 before 9 lands at 4. An
// empty list has no last set to repeat, so index 3 yields four copies of the new one.
TEST(TileSetPut, ReplacesInsideAndFillsAGapWithTheLastSet) {
    struct Case {
        std::vector<std::int32_t> list;
        std::size_t index;
        std::vector<std::int32_t> want;
    };
    const Case cases[] = {
        {{1, 2}, 0, {9, 2}},
        {{1, 2}, 1, {1, 9}},
        {{1, 2}, 2, {1, 2, 9}},
        {{1, 2}, 4, {1, 2, 2, 2, 9}},
        {{}, 0, {9}},
        {{}, 3, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::vector<art::TileSet> list;
        for (auto n : c.list) list.push_back(set_no(n));
        put(list, c.index, set_no(9));
        EXPECT_EQ(rows_of(list), c.want);
    }
}

TEST(TileSetPreview, TwoStillFightersOnTheSetsOfTheIndex) {
    for (std::size_t index : {0u, 3u}) {
        SCOPED_TRACE(index);
        world::World w = editor::stages::preview_world(index);
        // This has to stop the test on failure, since the lines below index both fighters.
        ASSERT_EQ(w.fighters.size(), 2u);
        EXPECT_EQ(w.fighters[0].x, 50.0f);
        EXPECT_EQ(w.fighters[1].x, 125.0f);
        EXPECT_EQ(w.ground_set, index);
        EXPECT_EQ(w.prev_ground_set, index);
        // Each forced slot must equal the neutral input, so that neither fighter is driven by
        // anything else during the steps that follow.
        for (const auto& slot : w.forced) EXPECT_EQ(slot, fighter::Input::neutral());
        // Standing still: after a while both are where they were.
        for (int i = 0; i < 120; ++i) w.step();
        // The half unit of tolerance allows a little settling over the 120 steps, but no walk
        // towards the other fighter.
        EXPECT_NEAR(w.fighters[0].x, 50.0f, 0.5f);
        EXPECT_NEAR(w.fighters[1].x, 125.0f, 0.5f);
    }
}

// ---------------------------------------------------------------------------------------------------
// Opening, creating and syncing on a fixture tree

namespace {

using editor::stages::StageEditor;

// The minimal asset tree with three complete numbered sets and two environments: "forest" (after 4)
// and "lake" (no env.nota, so not an environment id on disk).
struct Fixture {
    // Declared first, so the directory exists before the other members and outlives them.
    test_support::TempDir dir{"tavvik_stages_"};
    editor::project::Project project;
    // The painter starts from empty assets, so a set found in its lists later was put there by the
    // editor.
    paint::View view = paint::View::create(art::Assets{});

    explicit Fixture(bool with_sets = true) {
        auto tree = test_support::AssetTree::minimal();
        if (with_sets) {
            // Each image has a colour of its own, which lets a test tell from a single pixel which
            // file was opened.
            tree.png("tiles/platform-2.png", test_support::solid(45, 14, 0xFF000001));
            tree.png("tiles/ground-3.png", test_support::solid(35, 14, 0xFF000002));
            tree.png("tiles/platform-3.png", test_support::solid(45, 14, 0xFF000003));
        } else {
            // Without its ground image even the first numbered set is incomplete, which leaves no
            // set to count. The two environments below are written either way.
            tree.remove("tiles/ground.png");
        }
        tree.png("tiles/forest/ground.png", test_support::solid(35, 14, 0xFF00AA00));
        tree.png("tiles/forest/platform.png", test_support::solid(45, 14, 0xFF00BB00));
        tree.text("tiles/forest/env.nota", "(\n    after: 4,\n)\n");
        tree.png("tiles/lake/ground.png", test_support::solid(35, 14, 0xFFAA0000));
        tree.png("tiles/lake/platform.png", test_support::solid(45, 14, 0xFFBB0000));
        // The tree must be on disk before the tile definitions are loaded from the same directory
        // further down.
        tree.write(dir.path());
        project.root = dir.path();
        project.base = dir.path();
        project.tiles = art::load_tiles_def(dir.path()).value();
    }
};

// Packs the first four bytes with the first in the lowest place, so 02 00 00 FF reads as
// 0xFF000002, alpha on top. The casts come before the shifts because a byte would otherwise be
// promoted to a signed int, which the alpha shift by 24 would overflow. The image must have at
// least one pixel.
std::uint32_t first_pixel(const art::Image& img) {
    return static_cast<std::uint32_t>(img.pixels[0]) | static_cast<std::uint32_t>(img.pixels[1]) << 8 |
           static_cast<std::uint32_t>(img.pixels[2]) << 16 | static_cast<std::uint32_t>(img.pixels[3]) << 24;
}

}  // namespace

TEST(TileSetOpen, ANumberedSetPastTheLastOpensTheLastAndFeedsThePainter) {
    Fixture f;
    StageEditor ed;
    // Three sets exist, so the request for index 5 ends at the last one, index 2.
    ASSERT_TRUE(ed.open(f.project, f.view, 5).has_value());
    EXPECT_EQ(ed.index, 2u);
    EXPECT_EQ(ed.count, 3u);
    EXPECT_FALSE(ed.is_new);
    EXPECT_EQ(first_pixel(ed.ground.image), 0xFF000002u);  // tiles/ground-3.png
    EXPECT_EQ(first_pixel(ed.platform.image), 0xFF000003u);
    EXPECT_EQ(ed.preview.ground_set, 2);
    // The lists were empty, so reaching index 2 makes three entries, just as put does with a gap
    // in an empty list.
    ASSERT_EQ(f.view.assets.ground_sets.size(), 3u);
    ASSERT_EQ(f.view.assets.platform_sets.size(), 3u);
    // Cutting the open image again here shows that the painter got the set of this very image,
    // with the definition of its own kind: ground for ground, platform for platform.
    EXPECT_EQ(f.view.assets.ground_sets[2], art::tile_set_from(ed.ground.image, f.project.tiles.ground).value());
    EXPECT_EQ(f.view.assets.platform_sets[2], art::tile_set_from(ed.platform.image, f.project.tiles.platform).value());

    ASSERT_TRUE(ed.open(f.project, f.view, 0).has_value());
    EXPECT_EQ(ed.index, 0u);
    EXPECT_EQ(first_pixel(ed.ground.image), 0xFF225533u);  // tiles/ground.png
    // Indices count from 0 but file names from 1, so index 1 belongs to the files numbered 2.
    EXPECT_EQ(editor::stages::numbered_paths(1)[0], "tiles/ground-2.png");
}

TEST(TileSetOpen, WithNoSetOnDiskTheFirstIsTriedAndItsMissingFileIsTheError) {
    Fixture f(false);
    StageEditor ed;
    // An arbitrary mark: if the failing open wrote the index before it had loaded the files, the 7
    // would be gone.
    ed.index = 7;
    auto r = ed.open(f.project, f.view, 3);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("ground.png"), std::string::npos) << r.error();
    EXPECT_EQ(ed.index, 7u);  // unchanged
    // The error must come before anything is put into the painter's lists.
    EXPECT_TRUE(f.view.assets.ground_sets.empty());
}

TEST(TileSetOpen, EnvironmentsOpenWithTheirAfterOrZeroWithoutEnvFile) {
    Fixture f;
    StageEditor ed;
    ed.named = true;
    ASSERT_TRUE(ed.open_named(f.project, f.view, "forest").has_value());
    EXPECT_EQ(ed.name, "forest");
    EXPECT_EQ(ed.names, std::vector<std::string>{"forest"});
    // For environments the index is the place in names and the count is the length of that list,
    // so the three numbered sets don't matter here.
    EXPECT_EQ(ed.index, 0u);
    EXPECT_EQ(ed.count, 1u);
    EXPECT_EQ(ed.after, 4);
    EXPECT_EQ(ed.saved_after, 4);
    EXPECT_EQ(first_pixel(ed.ground.image), 0xFF00AA00u);

    ASSERT_TRUE(ed.open_named(f.project, f.view, "lake").has_value());
    EXPECT_EQ(ed.after, 0);
    EXPECT_EQ(ed.index, 0u);  // not among the ids on disk
    EXPECT_EQ(first_pixel(ed.platform.image), 0xFFBB0000u);

    // A copy taken before the failing call, to show that the open image survives it together with
    // the name.
    const auto before = ed.ground.image;
    EXPECT_FALSE(ed.open_named(f.project, f.view, "nowhere").has_value());
    EXPECT_EQ(ed.name, "lake");
    EXPECT_EQ(ed.ground.image, before);
}

TEST(TileSetCreate, IdsAreCheckedAndANewEnvironmentJoinsTheList) {
    Fixture f;
    StageEditor ed;
    ed.named = true;
    ASSERT_TRUE(ed.open_named(f.project, f.view, "forest").has_value());
    // This pixel exists only in memory. Finding it in the copy later proves that the copy is made
    // from the open, edited images and not from the files of forest.
    ed.ground.put(0, 0, 0xFF123456);
    ed.ground.version += 1;

    struct Case {
        const char* id;
        std::string error;
    };
    // The long id has 25 letters, one over the limit. The last id is well formed but already
    // belongs to an environment on disk, hence the different message.
    const Case cases[] = {
        {"Desert", "'Desert': a-z, 0-9, _ (max 24)"},
        {"", "'': a-z, 0-9, _ (max 24)"},
        {"abcdefghijklmnopqrstuvwxy", "'abcdefghijklmnopqrstuvwxy': a-z, 0-9, _ (max 24)"},
        {"forest", editor::i18n::trf("err_exists", {{"id", "forest"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto r = ed.create_named(f.project, f.view, c.id, true, 2);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), c.error);
        // A refused id must leave the open environment as it was.
        EXPECT_EQ(ed.name, "forest");
    }

    // A copy of the open images, appended to the list.
    ASSERT_TRUE(ed.create_named(f.project, f.view, "desert", true, 2).has_value());
    EXPECT_EQ(ed.name, "desert");
    EXPECT_TRUE(ed.is_new);
    EXPECT_EQ(ed.after, 2);
    EXPECT_EQ(ed.names, (std::vector<std::string>{"forest", "desert"}));
    // The new id went behind forest, so index, preview and painter lists all have to move on to
    // place 1.
    EXPECT_EQ(ed.index, 1u);
    EXPECT_EQ(ed.count, 2u);
    EXPECT_EQ(first_pixel(ed.ground.image), 0xFF123456u);
    EXPECT_EQ(ed.preview.ground_set, 1);
    EXPECT_EQ(f.view.assets.ground_sets.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "tiles" / "desert"));  // nothing written

    // The open new environment's id is taken too.
    auto again = ed.create_named(f.project, f.view, "desert", false, 0);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), editor::i18n::trf("err_exists", {{"id", "desert"}}));

    // Left for another new one and made again: it takes its own place in the list, not the last one.
    ASSERT_TRUE(ed.create_named(f.project, f.view, "dunes", false, 0).has_value());
    EXPECT_EQ(ed.index, 2u);
    // The same id was refused while desert was open. Now dunes is open and desert was never
    // written, so standing in names alone does not make an id taken.
    ASSERT_TRUE(ed.create_named(f.project, f.view, "desert", false, 0).has_value());
    EXPECT_EQ(ed.names, (std::vector<std::string>{"forest", "desert", "dunes"}));
    EXPECT_EQ(ed.index, 1u);
    EXPECT_EQ(ed.count, 3u);
}

TEST(TileSetCreate, WithoutARealImageOpenTheNewImagesAreTransparentOfTheBaseSizes) {
    Fixture f;
    StageEditor ed;
    ed.named = true;
    ed.ground.image = test_support::solid(1, 1, 0xFFFFFFFF);  // the placeholder of an empty workshop
    ed.platform.image = test_support::solid(1, 1, 0xFFFFFFFF);
    // The copying round has to come first: it is the one that meets the 1 x 1 placeholders. After
    // it the open images already have the full size, and the second round covers the plain request
    // without a copy.
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy);
        ASSERT_TRUE(ed.create_named(f.project, f.view, copy ? "one" : "two", copy, 0).has_value());
        EXPECT_EQ(ed.ground.image.width, 35);
        EXPECT_EQ(ed.ground.image.height, 14);
        EXPECT_EQ(ed.platform.image.width, 45);
        // Every byte is zero, alpha included, so the image is fully transparent and not merely
        // black.
        EXPECT_TRUE(std::all_of(ed.ground.image.pixels.begin(), ed.ground.image.pixels.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(TileSetSync, OnlyAChangeCutsAgainAndACutThatFailsKeepsThePainterSets) {
    Fixture f;
    StageEditor ed;
    ASSERT_TRUE(ed.open(f.project, f.view, 1).has_value());
    // The cut of the unedited image, kept to compare with the one made after the edit.
    const art::TileSet shown = f.view.assets.ground_sets[1];

    // No edit: nothing is cut again (a set put by someone else stays).
    f.view.assets.ground_sets[1] = art::TileSet{};
    // The version has not moved since open, so the empty set planted in the list must survive. A
    // needless cut would overwrite it.
    ed.sync(f.project, f.view);
    EXPECT_EQ(f.view.assets.ground_sets[1], art::TileSet{});

    // An edit: cut again.
    ed.ground.put(6, 3, 0xFF0000FF);
    // The version is what marks the image as changed, so it is raised along with the pixels.
    ed.ground.version += 1;
    ed.sync(f.project, f.view);
    EXPECT_NE(f.view.assets.ground_sets[1], art::TileSet{});
    // Differing from the empty set shows that a cut took place; differing from the first cut shows
    // that it used the edited pixel.
    EXPECT_NE(f.view.assets.ground_sets[1], shown);

    // An image too small for its tile definition: nothing is put, and not tried again until it changes.
    const art::TileSet kept = f.view.assets.ground_sets[1];
    ed.ground.image = test_support::solid(4, 4, 0xFF00FF00);
    ed.ground.version += 1;
    ed.sync(f.project, f.view);
    EXPECT_EQ(f.view.assets.ground_sets[1], kept);
    // The version is recorded even though the cut failed. Otherwise each later sync would see a
    // difference and try the same bad image again.
    EXPECT_EQ(ed.synced.ground_version, ed.ground.version);
}
