// The editor's project: opened on the shipped assets and on fixture trees (the root shadowing the base,
// workshop and developer mode, missing files), the skin colour of a forearm and the skin palette.
#include "app/project/project.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/support/asset_tree.hpp"
#include "tests/support/files.hpp"

namespace {

namespace fs = std::filesystem;
using editor::project::Project;
using editor::project::Rgba;
using test_support::AssetTree;
using test_support::TempDir;

// Both atlases named here are in the minimal tree, so this type loads whole and nothing about it
// is left out.
const char* ENEMY = "(\n    id: \"enemy1\",\n    tier: 2,\n    atlas_male: \"player_male\",\n    atlas_female: \"player_female\",\n)\n";

// The minimal tree with one enemy type.
AssetTree base_tree() {
    AssetTree t = AssetTree::minimal();
    t.text("enemies/enemy1.nota", ENEMY);
    return t;
}

TEST(Project, TheShippedAssetsOpenInDeveloperMode) {
    const fs::path assets = fs::path(TAVVIK_SOURCE_DIR) / "assets";
    // Developer mode is the same folder given as root and as base, with the workshop flag off.
    auto p = Project::load_from(assets, assets, false);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->enemies.size(), 12u);
    // std::tie compares the tier first and the id only between equal tiers, so the enemies must
    // come out by tier and then by id.
    EXPECT_TRUE(std::is_sorted(p->enemies.begin(), p->enemies.end(), [](const auto& a, const auto& b) {
        return std::tie(a.tier, a.id) < std::tie(b.tier, b.id);
    }));
    EXPECT_EQ(p->layout.parts.size(), 6u);
    EXPECT_FALSE(p->palette.empty());
    EXPECT_EQ(std::set<Rgba>(p->palette.begin(), p->palette.end()).size(), p->palette.size()) << "no colour twice";
    for (const Rgba& c : p->palette) EXPECT_EQ(c[3], 255);
    auto atlas = p->read_atlas("enemy3_male");
    ASSERT_TRUE(atlas) << atlas.error();
    EXPECT_EQ(atlas->width, 36);
    EXPECT_EQ(atlas->height, 21);
    // The first palette colour is the skin of the first character (by id) whose forearm shows some.
    const auto ids = editor::project::character_ids_in(assets);
    ASSERT_FALSE(ids.empty());
    // This repeats the way a palette colour is found: read the atlas, cut the character by the
    // layout, take the skin of its forearm. Characters that fail at one of these steps are passed
    // over, so the first colour need not belong to the first id.
    std::optional<Rgba> first;
    for (const std::string& id : ids) {
        auto a = p->read_atlas(id);
        if (!a) continue;
        auto c = art::character_from_atlas(id, *a, p->layout.parts, 0);
        if (!c || !c->sprites.contains("forearm")) continue;
        first = editor::project::skin_of(c->sprites.find("forearm")->second.image);
        if (first) break;
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(p->palette.front(), *first);
}

TEST(Project, TheRootShadowsTheBaseInWorkshopMode) {
    TempDir base, root;
    base_tree().write(base.path());
    // The root's enemy1 has its own atlas (all of it the colour 0xFF0A0B0C) and lying sink; "solo" is
    // only in the root; "sketch" has no character.nota.
    AssetTree own;
    own.text("characters/enemy1/character.nota", "(\n    id: \"enemy1\",\n    lying_sink: 5,\n)\n");
    // The colour is written with alpha in the highest byte and red in the lowest: 0xFF0A0B0C is
    // stored as 0C 0B 0A FF. That is why pixels[0] is expected to be 0x0C and the skin {0x0C,
    // 0x0B, 0x0A, 255}.
    own.png("characters/enemy1/atlas.png", test_support::solid(36, 21, 0xFF0A0B0C));
    // This one has neither an id line nor an atlas. It still counts as a character of the root,
    // but adds no colour to the palette.
    own.text("characters/solo/character.nota", "(\n    lying_sink: 1,\n)\n");
    own.text("characters/sketch/notes.txt", "later\n");
    own.write(root.path());

    auto p = Project::load_from(base.path(), root.path(), true);
    ASSERT_TRUE(p) << p.error();
    // Enemy types are taken from the root alone. The base has enemy1, but it must not show
    // through, unlike the atlases and the lying sink below, which fall back to the base.
    EXPECT_TRUE(p->enemies.empty()) << "a workshop root without enemies has none";
    EXPECT_EQ(p->root, root.path());
    EXPECT_EQ(p->base, base.path());
    EXPECT_TRUE(p->workshop);
    auto atlas = p->read_atlas("enemy1");
    ASSERT_TRUE(atlas) << atlas.error();
    EXPECT_EQ(atlas->pixels[0], 0x0C) << "read from the root";
    auto from_base = p->read_atlas("player_male");
    ASSERT_TRUE(from_base) << from_base.error();
    EXPECT_EQ(from_base->pixels[0], 0) << "read from the base (transparent corner)";
    // The three cases of the lookup: the root's value hides the base's, the base's is used where
    // the root has no such character, and an unknown character gives 0 and no error.
    EXPECT_EQ(p->lying_sink("enemy1"), 5);
    EXPECT_EQ(p->lying_sink("player_male"), 2) << "from the base";
    EXPECT_EQ(p->lying_sink("nobody"), 0);
    EXPECT_EQ(editor::project::character_ids_in(root.path()), (std::vector<std::string>{"enemy1", "solo"}));
    // Palette in id order: enemy1 (the root's atlas, skin 0C0B0A), player_female, player_male; solo has
    // no atlas anywhere and ghost none to cut.
    const std::vector<Rgba> palette = {{0x0C, 0x0B, 0x0A, 255}, {0x20, 160, 0, 255}, {0x10, 160, 0, 255}};
    EXPECT_EQ(p->palette, palette);
}

TEST(Project, RequiredFilesEndTheLoadWithTheirErrors) {
    struct Case {
        const char* rule;
        const char* remove;  // from the base
        bool workshop;
        const char* root_enemy;  // an enemy file put into the root, or none
        const char* error_has;
    };
    const Case cases[] = {
        {"the layout", "characters/layout_humanoid.nota", true, nullptr, "layout_humanoid.nota"},
        {"the tile definitions", "tiles/tiles.nota", true, nullptr, "tiles.nota"},
    };
    // The root stays an empty folder and the base lacks the file, so there is no place left to
    // load it from. The whole load then has to fail, with an error that names the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir base, root;
        AssetTree t = base_tree();
        if (c.remove) t.remove(c.remove);
        t.write(base.path());
        if (std::string(c.rule).starts_with("developer")) fs::remove_all(base.path() / "enemies");
        if (c.root_enemy) {
            fs::create_directories(root.path() / "enemies");
            test_support::write_plain(root.path() / "enemies" / "x.nota", c.root_enemy);
        }
        const fs::path r = c.workshop ? root.path() : base.path();
        auto p = Project::load_from(base.path(), r, c.workshop);
        ASSERT_FALSE(p);
        EXPECT_NE(p.error().find(c.error_has), std::string::npos) << p.error();
    }
}

// Enemy types are not required: what does not read is left out and named, the others load.
TEST(Project, EnemyFilesThatDoNotReadAreLeftOutAndNamed) {
    struct Case {
        const char* rule;
        bool workshop;
        const char* enemy;  // the text of enemies/x.nota in the root, or none
        std::vector<std::string> left_out;
    };
    // The wording of a rule steers the checks below: "a type" expects x to be kept among the
    // enemies, and "an atlas name" expects one entry with the reason about _male or _female. Keep
    // these openings when rewording a row. The last rows also differ by mode: a name built on an
    // id of 32 bytes is accepted in developer mode but refused in a work folder.
    const Case cases[] = {
        {"developer mode without an enemies folder", false, nullptr, {"enemies"}},
        {"an enemy file that does not read", true, "(id: \"x\")", {"enemies/x.nota"}},
        {"a type whose atlases cannot be read", true,
         "(id: \"x\", tier: 1, atlas_male: \"x_male\", atlas_female: \"x_female\")",
         {"characters/x_male/atlas.png", "characters/x_female/atlas.png"}},
        // A body's folder is the id and "_male" or "_female": longer than the id rule's own limit.
        {"a type whose atlases are named by an id of 24 bytes", true,
         "(id: \"x\", tier: 1, atlas_male: \"qqqqqqqqqqqqqqqqqqqqqqqq_male\", atlas_female: \"qqqqqqqqqqqqqqqqqqqqqqqq_female\")",
         {"characters/qqqqqqqqqqqqqqqqqqqqqqqq_male/atlas.png", "characters/qqqqqqqqqqqqqqqqqqqqqqqq_female/atlas.png"}},
        {"a type whose atlases are named by an asset id of 32 bytes (developer)", false,
         "(id: \"x\", tier: 1, atlas_male: \"aqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq_male\", atlas_female: \"aqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq_female\")",
         {"characters/aqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq_male/atlas.png", "characters/aqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq_female/atlas.png"}},
        {"an atlas name of an id of 32 bytes in a work folder", true,
         "(id: \"x\", tier: 1, atlas_male: \"aqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq_male\", atlas_female: \"aqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq_female\")",
         {"enemies/x.nota"}},
        // An atlas name is a folder under characters/: one that is no local id could lead anywhere.
        {"an atlas name that is no local id", true,
         "(id: \"x\", tier: 1, atlas_male: \"../../player_male\", atlas_female: \"x_female\")",
         {"enemies/x.nota"}},
        {"an atlas name that is no local id (developer)", false,
         "(id: \"x\", tier: 1, atlas_male: \"player_male\", atlas_female: \"/tmp/x\")", {"enemies/x.nota"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempDir base, root;
        base_tree().write(base.path());
        const fs::path r = c.workshop ? root.path() : base.path();
        // In developer mode this removes the enemy1 of the base tree, so that only the files
        // written below are counted. In a work folder there is nothing to remove yet, and
        // remove_all does not mind.
        fs::remove_all(r / "enemies");
        if (c.enemy) {
            fs::create_directories(r / "enemies");
            test_support::write_plain(r / "enemies" / "x.nota", c.enemy);
            // A second type that is in order stands beside the one under test, to show that a file
            // left out does not stop the others from loading.
            test_support::write_plain(r / "enemies" / "y.nota", "(id: \"y\", tier: 2, atlas_male: \"player_male\", atlas_female: \"player_female\")");
        }
        auto p = Project::load_from(base.path(), r, c.workshop);
        ASSERT_TRUE(p) << p.error();
        std::vector<std::string> rels;
        for (const auto& l : p->left_out) {
            rels.push_back(l.rel);
            EXPECT_FALSE(l.reason.empty());
            // The reason must not contain the full path of the root folder; rel already tells
            // which file it was, relative to that folder.
            EXPECT_EQ(l.reason.find(test_support::utf8(r)), std::string::npos) << l.reason;
        }
        // The order counts too: a type's male atlas is named before its female one.
        EXPECT_EQ(rels, c.left_out);
        if (std::string_view(c.rule).starts_with("an atlas name")) {
            ASSERT_EQ(p->left_out.size(), 1u);
            EXPECT_TRUE(p->left_out[0].reason.ends_with("' is not an id with _male or _female")) << p->left_out[0].reason;
        }
        // A type whose atlases cannot be read stays in the list, so x and y make 2. A file that
        // does not read, or whose atlas name is refused, is dropped and leaves y alone. With no
        // folder there are 0.
        const bool typed = c.enemy && std::string_view(c.rule).starts_with("a type");
        EXPECT_EQ(p->enemies.size(), c.enemy ? (typed ? 2u : 1u) : 0u);
    }
}

// An atlas of the humanoid layout: transparent, its forearm's bottom three rows (23..27, 14..16) of the
// skin colour, and the given pixels on row 0.
art::Image atlas_with(Rgba skin, const std::vector<Rgba>& row0) {
    art::Image img = test_support::solid(36, 21, 0);
    // Four bytes a pixel in rows of 36: the pixel at (23, 14) starts at byte (14 * 36 + 23) * 4 =
    // 2108.
    auto set = [&](int x, int y, Rgba c) { std::copy(c.begin(), c.end(), img.pixels.begin() + (y * 36 + x) * 4); };
    for (int y = 14; y <= 16; ++y)
        for (int x = 23; x <= 27; ++x) set(x, y, skin);
    // Row 0 lies outside the forearm, so these pixels can only turn up as shades and never change
    // the skin. At most 36 fit; a longer list would run on into the next row.
    for (std::size_t i = 0; i < row0.size(); ++i) set(static_cast<int>(i), 0, row0[i]);
    return img;
}

TEST(Project, ThePaletteHoldsEachSkinOnceThenTheTenSmallestNearShades) {
    // s2 is chosen to have the same colour as one of the shades below, 182, so that a skin and a
    // shade meet in the palette.
    const Rgba s1{200, 150, 100, 255}, s2{182, 140, 90, 255};
    std::vector<Rgba> row0;
    // Twelve shades, red 180 to 191, are two more than the palette takes, so the limit shows.
    for (std::uint8_t i = 0; i < 12; ++i) row0.push_back({static_cast<std::uint8_t>(180 + i), 140, 90, 255});
    row0.push_back({250, 140, 90, 255});  // red too far from the skin's
    row0.push_back({180, 180, 90, 255});  // red not above green
    row0.push_back({181, 140, 90, 0});    // invisible
    TempDir base;
    AssetTree t = base_tree();
    t.png("characters/enemy1/atlas.png", atlas_with(s1, row0));
    t.png("characters/player_female/atlas.png", atlas_with(s2, {}));
    // The same skin as enemy1's, which must not be listed a second time.
    t.png("characters/player_male/atlas.png", atlas_with(s1, {}));
    t.write(base.path());
    auto p = Project::load_from(base.path(), base.path(), false);
    ASSERT_TRUE(p) << p.error();
    // The skins in id order (s1 once), then the shades 180..189 but 182, which is s2 already.
    std::vector<Rgba> want = {s1, s2};
    // The ten are picked before the colours already present are dropped: 182 takes one of the
    // places and 190 does not move up. Nine shades are added, which makes 11 colours with the two
    // skins.
    for (std::uint8_t r : {180, 181, 183, 184, 185, 186, 187, 188, 189}) want.push_back({r, 140, 90, 255});
    EXPECT_EQ(p->palette, want);
}

TEST(Project, ThePaletteIsEmptyWithoutVisibleForearms) {
    TempDir base;
    AssetTree t = base_tree();
    for (const char* id : {"enemy1", "player_female", "player_male"})
        t.png(std::string("characters/") + id + "/atlas.png", test_support::solid(36, 21, 0x00FFFFFF));
    t.write(base.path());
    auto p = Project::load_from(base.path(), base.path(), false);
    ASSERT_TRUE(p) << p.error();
    EXPECT_TRUE(p->palette.empty());
}

TEST(Project, AnAtlasThatIsNoPngOrTooSmallIsLeftOutOfThePaletteOnly) {
    TempDir base;
    AssetTree t = base_tree();
    // Text under the name of a PNG: the load has to go on without it, while reading this atlas
    // directly, further down, has to give the error.
    t.bytes("characters/enemy1/atlas.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    // The forearm's columns 23 to 27 do not exist in an image 10 wide. The colour is opaque, so it
    // would show in the palette if the image were used after all.
    t.png("characters/player_female/atlas.png", test_support::solid(10, 10, 0xFF112233));
    t.write(base.path());
    auto p = Project::load_from(base.path(), base.path(), false);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->palette, (std::vector<Rgba>{{0x10, 160, 0, 255}})) << "only player_male's skin";
    auto broken = p->read_atlas("enemy1");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("not a PNG file"), std::string::npos) << broken.error();
    auto small = p->read_atlas("player_female");
    ASSERT_TRUE(small) << small.error();
    EXPECT_EQ(small->width, 10) << "read as it is; the tabs check its size";
}

TEST(SkinOf, TheMostFrequentVisibleColourOfTheBottomThreeRows) {
    // Packed as in the fixtures, red lowest and alpha highest: A is red 0xAA, B green 0xBB and C
    // blue 0xCC, all opaque. T is white and fully transparent.
    const std::uint32_t A = 0xFF0000AA, B = 0xFF00BB00, C = 0xFFCC0000, T = 0x00FFFFFF;
    struct Case {
        const char* rule;
        std::int32_t w, h;
        std::vector<std::uint32_t> pixels;
        std::optional<Rgba> skin;
    };
    // In the first row A is met 5 times, B 3 times and C once. In the second, C's three pixels are
    // in the top row of four and drop out, and the six transparent ones would win if counted, so A
    // wins with 2. In the third, A and B have 2 each and B, first met at the second pixel, wins.
    const Case cases[] = {
        {"the most frequent", 3, 3, {A, A, A, B, B, A, C, B, A}, Rgba{0xAA, 0, 0, 255}},
        {"rows above the bottom three do not count", 3, 4, {C, C, C, A, B, T, A, T, T, T, T, T}, Rgba{0xAA, 0, 0, 255}},
        {"among equal counts the one first met later", 2, 2, {A, B, B, A}, Rgba{0, 0xBB, 0, 255}},
        {"transparent pixels do not count", 2, 1, {T, T}, std::nullopt},
        {"all rows of a short image count", 1, 2, {C, A}, Rgba{0xAA, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        art::Image img{{}, c.w, c.h};
        for (std::uint32_t p : c.pixels)
            for (int i = 0; i < 4; ++i) img.pixels.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
        EXPECT_EQ(editor::project::skin_of(img), c.skin);
    }
}

}  // namespace
