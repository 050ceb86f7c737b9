// Loading the whole asset tree: what a good tree gives, the one message of each broken one, finding the
// tree, reading the skeleton, and the shipped tree.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <system_error>

#include "app/assets/art.hpp"
#include "sim/catalog/campaign.hpp"
#include "tests/support/asset_tree.hpp"
#include "tests/support/env.hpp"
#include "tests/support/files.hpp"
#include "tests/support/png_files.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::AssetTree;
using test_support::part_colour;
using test_support::solid;

// Writes the tree into dir before loading it. The TempDir stays with the caller, so the files and
// the path that expected messages are built from are still there after the load.
Result<art::Assets> load_tree(const AssetTree& tree, const test_support::TempDir& dir) {
    tree.write(dir.path());
    return art::load(dir.path());
}

// The colour of pixel (x, y).
std::uint32_t pixel(const art::Image& image, std::int32_t x, std::int32_t y) {
    // Rows lie one after another, four bytes a pixel, so (x, y) starts at byte (y * width + x) *
    // 4. In the 7 pixels wide coin frame, (6, 6) starts at (6 * 7 + 6) * 4 = 192. Nothing checks
    // the range: x and y must lie inside the image.
    const std::size_t at = (std::size_t(y) * image.width + x) * 4;
    // Red ends in the lowest byte and alpha in the highest, so 0xFF447755 is opaque with red 0x55,
    // green 0x77 and blue 0x44. Alpha is widened before the shift because a byte promotes to int,
    // where 0xFF << 24 would not fit.
    return image.pixels[at] | image.pixels[at + 1] << 8 | image.pixels[at + 2] << 16 | std::uint32_t(image.pixels[at + 3]) << 24;
}

// The wording for ENOENT differs between C++ libraries, so the expected text is asked from the
// library and not written out here.
const std::string no_such_file = std::generic_category().message(ENOENT);

// The reference for the two tables further down: each of their cases starts from this same minimal
// tree and changes it, so a failure here should be looked at first.
TEST(AssetLoad, TheMinimalTreeLoadsWhole) {
    test_support::TempDir dir;
    const auto assets = load_tree(AssetTree::minimal(), dir);
    ASSERT_TRUE(assets) << assets.error();

    // Two plain characters and two players: each plain one dressed in both players' heads. The folder
    // without character.nota and the loose file are no characters.
    std::set<std::string> keys;
    for (const auto& [key, c] : assets->characters) keys.insert(key);
    // Two plain characters, two players and 2 * 2 dressed ones make 8 keys. Players are not
    // dressed in each other's heads.
    EXPECT_EQ(keys, (std::set<std::string>{"enemy1", "enemy1@player_female", "enemy1@player_male", "ghost",
                                           "ghost@player_female", "ghost@player_male", "player_female", "player_male"}));
    const art::Character& dressed = assets->characters.at("enemy1@player_male");
    EXPECT_EQ(dressed.id, "enemy1@player_male");
    EXPECT_EQ(dressed.lying_sink, 2);  // the head's
    // A dressed character is a mix: the head pixel comes from the player's sheet (0x10) and the
    // torso pixel from the enemy's own (0x30). The undressed enemy1 has its head from 0x30 as
    // well.
    EXPECT_EQ(pixel(dressed.sprites.at("head").image, 0, 0), part_colour(0x10, 0));
    EXPECT_EQ(pixel(dressed.sprites.at("torso").image, 0, 0), part_colour(0x30, 1));
    // The plain enemy keeps its own sink of 3. Dressing it yields a separate character with the
    // player head's 2 and leaves this one unchanged.
    EXPECT_EQ(assets->characters.at("enemy1").lying_sink, 3);
    EXPECT_EQ(assets->characters.at("enemy1").sprites.size(), 6u);
    // One image per part: only the parts named get a sprite, pivots made relative all the same.
    const art::Character& ghost = assets->characters.at("ghost");
    // Dressing replaces the head and adds no parts: ghost has three sprites here, and its dressed
    // copy below has three too.
    EXPECT_EQ(ghost.sprites.size(), 3u);
    EXPECT_EQ(ghost.sprites.at("torso").pivots.at("hip_center"), (art::Point{4, 11}));
    EXPECT_EQ(assets->characters.at("ghost@player_female").sprites.size(), 3u);

    EXPECT_EQ(assets->skeleton.bones.size(), 14u);
    EXPECT_EQ(assets->skeleton.draw_order.size(), 14u);
    EXPECT_NE(assets->clips.get("idle"), nullptr);

    // The size is asserted, not merely expected, because the next lines index the list and must
    // not run on an empty one.
    ASSERT_EQ(assets->platform_sets.size(), 1u);
    EXPECT_TRUE(assets->platform_sets[0].mid_b);
    EXPECT_EQ(assets->platform_sets[0].surface_row, 3);
    ASSERT_EQ(assets->ground_sets.size(), 2u);
    EXPECT_FALSE(assets->ground_sets[1].mid_b);
    EXPECT_EQ(pixel(assets->ground_sets[1].mid, 0, 0), 0xFF447755u);

    // One sheet per entry of items/coin.nota. The loader insists on exactly 21, as the cases with
    // 20 and 22 sheets show.
    ASSERT_EQ(assets->coins.size(), 21u);
    for (const art::CoinSheet& coin : assets->coins) {
        ASSERT_EQ(coin.frames.size(), 2u);
        EXPECT_EQ(coin.frames[1].width, 7);
        EXPECT_EQ(coin.fps, 10u);
    }
    // Frames are 7x7, so (6, 6) is the last pixel of the first frame. The first and the last sheet
    // are compared with different colours, which shows that the sheets keep the order of the list.
    EXPECT_EQ(pixel(assets->coins[0].frames[0], 6, 6), 0xFF3366AAu);
    EXPECT_EQ(pixel(assets->coins[20].frames[1], 0, 0), 0xFFAA33AAu);

    EXPECT_EQ(assets->flags.size(), 10u);
    EXPECT_EQ(assets->ui_prestige.width, 9);
    EXPECT_EQ(assets->potion_speed.height, 7);

    EXPECT_EQ(assets->items.size(), 3u);
    // item_art looks an item up by its kind and answers with a pointer, so each result is asserted
    // to be non-null before it is read.
    const art::ItemArt* long_stick = assets->item_art(items::ItemKind::LongStick);
    ASSERT_NE(long_stick, nullptr);
    EXPECT_EQ(long_stick->icon.width, 28);
    EXPECT_EQ(long_stick->lead, (art::Point{14, 1}));
    const art::ItemArt* saber = assets->item_art(items::ItemKind::BrightsaberPlus);
    ASSERT_NE(saber, nullptr);
    EXPECT_TRUE(saber->placeholder);
    EXPECT_EQ(saber->muzzle, (art::Point{18, 1}));
    // A kind that the items file does not list is no load error: the load succeeds and the lookup
    // gives null.
    EXPECT_EQ(assets->item_art(items::ItemKind::Bottle), nullptr);
}

// Runs one table of broken trees. Each case spoils a fresh minimal tree in one respect, so the
// message can only come from that rule. The expected text also fixes whether the path is part of
// the message, which differs from file to file.
TEST(AssetLoad, EachBrokenRuleEndsTheLoadWithItsMessage) {
    // Colour type 3 is indexed: two pixels that point into a palette of two entries, three bytes
    // each. The file is well formed, so it is refused for its colour type and not as damaged.
    const auto indexed = testpng::file(2, 1, 8, 3, testpng::Bytes{0, 1}, {testpng::chunk("PLTE", testpng::Bytes(6, 9))});
    // A path below the root, joined piece by piece.
    const auto path_of = [](std::string_view rel) {
        // The closure holds only a view of rel, so the text must outlive it. The callers here pass
        // string literals, which do.
        return [rel](const fs::path& root) {
            fs::path p = root;
            for (std::size_t at = 0; at <= rel.size();) {
                const std::size_t end = std::min(rel.find('/', at), rel.size());
                // Without a further slash, find gives npos and min turns that into the length,
                // which makes the rest the last piece. For "i18n/flags/pl.png" the pieces start at
                // 0, 5 and 11; then at becomes 18, past the length of 17, and the loop ends.
                // Joining with /= puts in the platform's own separator, which a slash inside the
                // text would not become.
                p /= fs::path(rel.substr(at, end - at));
                at = end + 1;
            }
            return art::path_text(p);
        };
    };
    // One way to break the tree and what the message must then be. A case fills in exact or prefix
    // and leaves the other empty; exact is looked at first. With neither set, calling the empty
    // prefix would throw. contains counts only beside prefix.
    struct Case {
        const char* rule;
        std::function<void(AssetTree&)> brake;
        std::function<std::string(const fs::path&)> exact;  // the whole message, or
        std::function<std::string(const fs::path&)> prefix;  // its start, with
        std::string contains = {};                          // this further on
    };
    // For messages that do not depend on where the tree lies: the text is kept by value and the
    // root ignored. As a prefix, is("") matches any message and leaves the check to contains.
    const auto is = [](std::string text) { return [text](const fs::path&) { return text; }; };
    // The message for a file that cannot be opened: its full path, a colon and the system's text.
    const auto missing = [&](std::string_view rel) {
        return [rel, path_of](const fs::path& root) { return path_of(rel)(root) + ": " + no_such_file; };
    };
    // The numbers in the messages follow from the changed values. A crop at 29 with width 5 ends
    // at 34, beyond 30. The neck pivot (12, 0) is reported as (11, 0) because pivots are made
    // relative to their part's rectangle, and 11 is already outside a width of 11. Two frames of
    // 40000x40000 at four bytes a pixel on 21 sheets come to 268800000000 bytes; that total is
    // refused before any frame is cut, or the message would name a crop outside the 14x7 sheet.
    const Case cases[] = {
        // Characters.
        {"a crop outside the atlas", [](AssetTree& t) { t.png("characters/enemy1/atlas.png", solid(30, 21, 0)); },
         is("crop 29,2 5x7 outside 30x21"), {}},
        {"a pivot outside its part",
         [](AssetTree& t) { t.replace("characters/layout_humanoid.nota", "(\"neck\", (5, 10))", "(\"neck\", (12, 0))"); },
         is("pivot neck (11, 0) outside head (11x12)"), {}},
        {"a part image of the wrong size", [](AssetTree& t) { t.png("characters/ghost/head.png", solid(12, 12, 0)); },
         is("head.png is 12x12, expected 11x12"), {}},
        {"a named override of the wrong size",
         [](AssetTree& t) {
             // An override named in the character file must fit its layout rectangle exactly; 13
             // rows instead of 12 end the load. One merely lying in the overrides folder is passed
             // over when its size is wrong, as the next test shows.
             t.replace("characters/enemy1/character.nota", "overrides: {}", "overrides: {\"head\": \"big.png\"}");
             t.png("characters/enemy1/big.png", solid(11, 13, 0));
         },
         is("override big.png is 11x13, layout rect is 11x12"), {}},
        {"an unreadable override", [](AssetTree& t) { t.text("characters/enemy1/overrides/torso.png", "no picture"); },
         is("not a PNG file"), {}},
        {"a character file that does not parse, with its path",
         [](AssetTree& t) { t.replace("characters/ghost/character.nota", "id: \"ghost\",", ""); }, {},
         [](const fs::path& root) {
             // make_preferred turns every separator into the platform's own, as this message has
             // them. On POSIX systems it changes nothing.
             return art::path_text((root / "characters" / "ghost" / "character.nota").make_preferred()) + ": ";
         },
         "missing field `id`"},
        {"of two broken folders the first by name",
         [](AssetTree& t) {
             // b is broken before a, yet a must be reported. A directory listing comes in no fixed
             // order, so the loader has to go through the folders by name for the message to be
             // the same everywhere.
             t.text("characters/b/character.nota", "(");
             t.text("characters/a/character.nota", "(");
         },
         {}, [](const fs::path& root) { return art::path_text((root / "characters" / "a" / "character.nota").make_preferred()) + ": "; }},
        {"a layout that cannot be read",
         [](AssetTree& t) { t.replace("characters/enemy1/character.nota", "../layout_humanoid.nota", "../gone.nota"); },
         [](const fs::path& root) {
             // The layout path is shown as joined, with its ".." unresolved and the slash as the
             // character file wrote it, so the expected path is neither normalised nor made
             // preferred.
             return art::path_text(root / "characters" / "enemy1" / "../gone.nota") + ": " + no_such_file;
         },
         {}},
        // Skeleton and clips.
        {"an unreadable skeleton, without its path", [](AssetTree& t) { t.remove("characters/skeleton.nota"); },
         is(no_such_file), {}},
        {"a skeleton without rest, though rest is not kept",
         [](AssetTree& t) { t.replace("characters/skeleton.nota", "rest:", "resting:"); }, {}, is(""),
         "missing field `rest`"},
        {"clips that do not parse", [](AssetTree& t) { t.text("anim/clips.nota", "(clips: ["); }, {}, is("clips.nota: ")},
        // Tiles.
        {"a tile file without ground, with its path",
         [](AssetTree& t) { t.replace("tiles/tiles.nota", "ground: (", "grounds: ("); }, {},
         [](const fs::path& root) { return art::path_text(root / "tiles" / "tiles.nota") + ": "; }, "missing field `ground`"},
        {"a variant tile set of another size", [](AssetTree& t) { t.png("tiles/ground-2.png", solid(36, 14, 0)); },
         is("ground-2.png is 36x14, but ground.png is 35x14: all sets share one tiling"), {}},
        {"a tile rectangle outside its image",
         [](AssetTree& t) { t.replace("tiles/tiles.nota", "right: (15, 0, 5, 14)", "right: (41, 0, 5, 14)"); },
         is("crop 41,0 5x14 outside 45x14"), {}},
        // Coins.
        {"20 coin sheets", [](AssetTree& t) { t.replace("items/coin.nota", "\"gem.png\", ", ""); },
         is("items/coin.nota lists 20 sheets, expected 21"), {}},
        {"22 coin sheets", [](AssetTree& t) { t.replace("items/coin.nota", "\"gem.png\", ", "\"gem.png\", \"gem.png\", "); },
         is("items/coin.nota lists 22 sheets, expected 21"), {}},
        {"no frame origins", [](AssetTree& t) { t.replace("items/coin.nota", "[(0, 0), (7, 0)]", "[]"); },
         is("items/coin.nota lists no frame origins"), {}},
        {"a negative frame width", [](AssetTree& t) { t.replace("items/coin.nota", "frame_w: 7", "frame_w: -7"); },
         is("crop 0,0 -7x7 outside 14x7"), {}},
        {"a frame outside one sheet", [](AssetTree& t) { t.png("items/gold.png", solid(13, 7, 0)); },
         is("crop 7,0 7x7 outside 13x7"), {}},
        {"frames that would take more than an image may",
         [](AssetTree& t) { t.replace("items/coin.nota", "frame_w: 7,\n    frame_h: 7", "frame_w: 40000,\n    frame_h: 40000"); },
         is("items/coin.nota: 2 frames of 40000x40000 on 21 sheets take more than 134217728 bytes"), {}},
        {"a coin file without fps", [](AssetTree& t) { t.replace("items/coin.nota", "fps: 10,", ""); }, {}, is(""),
         "missing field `fps`"},
        // Flags and single images.
        {"a flag of 10x6", [](AssetTree& t) { t.png("i18n/flags/nl.png", solid(10, 6, 0)); },
         is("flag nl is 10x6, expected 9x6"), {}},
        {"a missing flag", [](AssetTree& t) { t.remove("i18n/flags/pl.png"); }, missing("i18n/flags/pl.png"), {}},
        {"an indexed PNG", [&](AssetTree& t) { t.bytes("ui/items.png", indexed); },
         [&](const fs::path& root) { return "unsupported png color Indexed in " + path_of("ui/items.png")(root); }, {}},
        {"a missing potion", [](AssetTree& t) { t.remove("items/potion_energy.png"); }, missing("items/potion_energy.png"),
         {}},
        // Items.
        {"an item grip outside its image", [](AssetTree& t) { t.replace("items/items.nota", "grip: (2, 1))", "grip: (12, 1))"); },
         is("items.nota: stick grip, muzzle, lead, rear or a slide outside its 12x2 image"), {}},
        {"the fist order of a two-handed item",
         [](AssetTree& t) { t.replace("items/items.nota", "slide: Some((10, 20))", "slide: Some((1, 20))"); },
         is("items.nota: long_stick: the rear fist (front layer) must hold behind the lead fist (back layer)"), {}},
        {"a missing items file, without its path", [](AssetTree& t) { t.remove("items/items.nota"); }, is(no_such_file), {}},
        {"an items file that does not parse, with its path", [](AssetTree& t) { t.text("items/items.nota", "(items: [)"); },
         {}, [](const fs::path& root) { return art::path_text(root / "items" / "items.nota") + ": "; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new directory and a new minimal tree for each case, so that no file of an earlier case
        // can influence a later one.
        test_support::TempDir dir;
        AssetTree tree = AssetTree::minimal();
        // The tree has to be changed before load_tree, which writes it to disk and loads it in one
        // go.
        c.brake(tree);
        const auto assets = load_tree(tree, dir);
        // A failed ASSERT leaves the whole test, so the cases after a tree that wrongly loads are
        // not run. It has to come before error() is read.
        ASSERT_FALSE(assets);
        const std::string& message = assets.error();
        // An empty std::function counts as false, so this tells the cases that give the whole
        // message from those that give its start.
        if (c.exact) {
            EXPECT_EQ(message, c.exact(dir.path()));
        } else {
            const std::string prefix = c.prefix(dir.path());
            // substr cuts at the end of a shorter message, so a message that is too short shows up
            // as a mismatch and does not throw.
            EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
            // The search starts behind the prefix, so text inside the path cannot satisfy it.
            // Where contains is empty, it is found at once and only the prefix counts.
            EXPECT_NE(message.find(c.contains, prefix.size()), std::string::npos) << message;
            // An empty prefix marks the parse errors that come without a path, such as those of
            // the skeleton and the coin file. For them the directory must not appear anywhere in
            // the message.
            if (prefix.empty()) {
                EXPECT_EQ(message.find(art::path_text(dir.path())), std::string::npos) << message;
            }
        }
    }
}

// The counterpart of the table above: changes that the loader has to accept. Each case alters a
// fresh minimal tree, which must still load, and then checks what became of the change.
TEST(AssetLoad, WhatMayBeAbsentOrDifferentStillLoads) {
    struct Case {
        const char* rule;
        std::function<void(AssetTree&)> change;
        std::function<void(const art::Assets&)> check;
    };
    const Case cases[] = {
        {"without players nobody is dressed",
         [](AssetTree& t) {
             t.remove("characters/player_male");
             t.remove("characters/player_female");
         },
         [](const art::Assets& a) { EXPECT_EQ(a.characters.size(), 2u); }},
        {"with one player, one dressing each",
         [](AssetTree& t) { t.remove("characters/player_female"); },
         [](const art::Assets& a) {
             // Two plain characters, one player and two dressed ones. The player himself is not
             // dressed, not even in his own head.
             EXPECT_EQ(a.characters.size(), 5u);
             EXPECT_FALSE(a.characters.contains("enemy1@player_female"));
             EXPECT_FALSE(a.characters.contains("player_male@player_male"));
         }},
        {"a characters folder without character folders",
         [](AssetTree& t) {
             // Only the four character folders go; the characters folder itself stays. That gives
             // an empty map, while a missing characters folder ends the load, as a later test
             // shows.
             for (const char* folder : {"enemy1", "ghost", "player_male", "player_female"})
                 t.remove("characters/" + std::string(folder));
         },
         [](const art::Assets& a) { EXPECT_TRUE(a.characters.empty()); }},
        {"the key is the folder name, the id the file's",
         [](AssetTree& t) { t.replace("characters/enemy1/character.nota", "id: \"enemy1\"", "id: \"x\""); },
         [](const art::Assets& a) {
             // The two can differ because dressing builds on each separately: the map key from the
             // folder name, the id from the id in the file, both with the same "@player_male"
             // behind.
             EXPECT_EQ(a.characters.at("enemy1").id, "x");
             EXPECT_EQ(a.characters.at("enemy1@player_male").id, "x@player_male");
         }},
        {"a negative lying sink counts as 0",
         [](AssetTree& t) { t.replace("characters/enemy1/character.nota", "lying_sink: 3", "lying_sink: -3"); },
         [](const art::Assets& a) { EXPECT_EQ(a.characters.at("enemy1").lying_sink, 0); }},
        {"a folder override of the wrong size is passed over, one of the right size used",
         [](AssetTree& t) {
             // The head's rectangle is 11x12, so this 12x12 picture is skipped and the atlas
             // colour stays. The 10x13 torso fits and replaces the atlas pixels.
             t.png("characters/enemy1/overrides/head.png", solid(12, 12, 0xFF0000FF));
             t.png("characters/enemy1/overrides/torso.png", solid(10, 13, 0xFF00FF00));
         },
         [](const art::Assets& a) {
             const art::Character& c = a.characters.at("enemy1");
             EXPECT_EQ(pixel(c.sprites.at("head").image, 0, 0), part_colour(0x30, 0));
             EXPECT_EQ(pixel(c.sprites.at("torso").image, 0, 0), 0xFF00FF00u);
             // An override changes the pixels only; the pivots still come from the layout.
             EXPECT_EQ(c.sprites.at("torso").pivots.at("neck"), (art::Point{4, 2}));
         }},
        {"a named override wins over the folder, which is not even read",
         [](AssetTree& t) {
             t.replace("characters/enemy1/character.nota", "overrides: {}", "overrides: {\"head\": \"mine.png\"}");
             t.png("characters/enemy1/mine.png", solid(11, 12, 0xFFFF0000));
             // This file is no PNG and would end the load if it were opened, so a successful load
             // proves that the named override is settled first.
             t.text("characters/enemy1/overrides/head.png", "no picture");
         },
         [](const art::Assets& a) { EXPECT_EQ(pixel(a.characters.at("enemy1").sprites.at("head").image, 3, 3), 0xFFFF0000u); }},
        {"a part-image character consults no override",
         [](AssetTree& t) { t.text("characters/ghost/overrides/head.png", "no picture"); },
         [](const art::Assets& a) { EXPECT_EQ(a.characters.at("ghost").sprites.size(), 3u); }},
        {"coins at fps 0 run at 1, one sheet named again is cut again, an unknown field is skipped",
         [](AssetTree& t) { t.replace("items/coin.nota", "fps: 10,", "fps: 0, shine: true,"); },
         [](const art::Assets& a) {
             // The rate is raised to 1, so code that divides by it never meets 0.
             EXPECT_EQ(a.coins[3].fps, 1u);
             // Two places in the list name the same sheet. Each gets frames of its own with equal
             // contents; the list is not thinned of duplicates, which would break the count of 21.
             EXPECT_EQ(a.coins[3], a.coins[20]);
         }},
        {"single images of any size", [](AssetTree& t) { t.png("ui/menu.png", solid(1, 1, 0)); },
         [](const art::Assets& a) { EXPECT_EQ(a.ui_menu.width, 1); }},
        {"an empty item list", [](AssetTree& t) { t.text("items/items.nota", "(items: [])"); },
         [](const art::Assets& a) { EXPECT_EQ(a.item_art(items::ItemKind::Stick), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        test_support::TempDir dir;
        AssetTree tree = AssetTree::minimal();
        c.change(tree);
        const auto assets = load_tree(tree, dir);
        // Asserted because check receives the dereferenced result, which exists only after a
        // successful load.
        ASSERT_TRUE(assets) << assets.error();
        c.check(*assets);
    }
}

TEST(AssetLoad, AMissingCharactersFolderGivesTheSystemTextAlone) {
    test_support::TempDir dir;
    AssetTree tree = AssetTree::minimal();
    tree.remove("characters");
    const auto assets = load_tree(tree, dir);
    ASSERT_FALSE(assets);
    // The wording depends on the platform and its library, so only two things are checked: there
    // is a text, and it does not name the directory.
    EXPECT_FALSE(assets.error().empty());
    EXPECT_EQ(assets.error().find(art::path_text(dir.path())), std::string::npos) << assets.error();
}

#ifndef _WIN32
// A folder name that is not valid Unicode is shown with a replacement character, and its path, rebuilt
// from that text, leads nowhere.
TEST(AssetLoad, AFolderNameThatIsNotUnicodeFailsAtItsCharacterFile) {
    test_support::TempDir dir;
    AssetTree::minimal().write(dir.path());
    // The byte 0xFF occurs in no valid UTF-8 text, and POSIX file systems commonly accept it in a
    // name. Path text on Windows is made differently, hence the #ifndef.
    const fs::path bad = dir.path() / "characters" / fs::path(std::string("bad\xff"));
    fs::create_directories(bad);
    // The character file does exist, so the expected "no such file" can only come from the path
    // rebuilt with the replacement character.
    test_support::write_plain(bad / "character.nota", "(id: \"bad\", layout: \"../layout_humanoid.nota\")");
    const auto assets = art::load(dir.path());
    ASSERT_FALSE(assets);
    // EF BF BD is U+FFFD in UTF-8. A hex escape takes in every hex digit that follows, so the
    // slash behind \xBD matters: a letter from a to f in its place would become part of the
    // escape.
    EXPECT_EQ(assets.error(),
              art::path_text(dir.path() / "characters") + "/bad\xEF\xBF\xBD/character.nota: " + no_such_file);
}
#endif

// Reads the text directly, without a tree. Records may carry their type name or go without it, as
// the two bones show, and unknown fields are skipped both in a bone and in the file's record.
TEST(Skeleton, ReadsBonesAndDrawOrderWithDefaultsAndSkipsUnknownFields) {
    const auto skeleton = art::parse_skeleton(R"(SkeletonFile(
        rest: [("torso", 0.0)],
        bones: [
            (id: "torso", part: "torso", pivot: "hip_center", shade: 100, colour: "red"),
            BoneDef(id: "hand_b", part: "hand", parent: Some("torso"), pivot: "wrist", attach: Some("wrist"),
                    shade: 62, optional: true),
        ],
        draw_order: ["hand_b", "torso"],
        note: "kept nowhere",
    ))");
    ASSERT_TRUE(skeleton) << skeleton.error();
    ASSERT_EQ(skeleton->bones.size(), 2u);
    const art::BoneDef& root = skeleton->bones[0];
    // The first bone leaves out parent, attach and optional, which gives no parent, no attachment
    // point and false. shade has no such default: leaving it out is refused below.
    EXPECT_EQ(root.parent, std::nullopt);
    EXPECT_EQ(root.attach, std::nullopt);
    EXPECT_FALSE(root.optional);
    EXPECT_EQ(skeleton->bones[1].shade, 62);
    EXPECT_TRUE(skeleton->bones[1].optional);
    EXPECT_EQ(skeleton->bones[1].parent, "torso");
    // The drawing order is a list of its own, kept as written; here it is the reverse of the order
    // of the bones.
    EXPECT_EQ(skeleton->draw_order, (std::vector<std::string>{"hand_b", "torso"}));

    const struct {
        const char* rule;
        const char* text;
        const char* error;
    } refused[] = {
        {"rest is required", "(bones: [], draw_order: [])", "missing field `rest`"},
        {"rest must be well formed", "(rest: [(\"torso\", \"up\")], bones: [], draw_order: [])", "rest"},
        {"shade is required", "(rest: [], bones: [(id: \"a\", part: \"b\", pivot: \"c\")], draw_order: [])",
         "missing field `shade`"},
        {"a field given twice", "(rest: [], rest: [], bones: [], draw_order: [])", "rest"},
        {"text after the record", "(rest: [], bones: [], draw_order: []) ()", ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.rule);
        const auto r = art::parse_skeleton(c.text);
        ASSERT_FALSE(r);
        // Only a part of the message is asked for. The empty text of the last case is found in any
        // message, so that case checks the refusal alone.
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

TEST(AssetsDir, TheVariableWinsUncheckedAndAnEmptyOneIsPassedOver) {
    test_support::EnvGuard env;
    env.set("TAVVIK_ASSETS", "/nowhere/at/all");
    // The path does not exist and is returned all the same, so a wrong setting shows only when the
    // tree is loaded.
    EXPECT_EQ(art::assets_dir(), fs::path("/nowhere/at/all"));
    // Empty: the next candidates are checked; a test runs in a source-tree build or beside a tree.
    env.set("TAVVIK_ASSETS", "");
    EXPECT_TRUE(art::looks_like_assets(art::assets_dir())) << art::path_text(art::assets_dir());
}

// The test is for existence alone: an empty file and even a folder of that name are accepted. A
// root that does not exist must give false and not throw.
TEST(AssetsDir, ATreeIsRecognisedByItsLayoutFile) {
    test_support::TempDir dir;
    fs::create_directories(dir.path() / "file" / "characters");
    test_support::write_plain(dir.path() / "file" / "characters" / "layout_humanoid.nota", "");
    fs::create_directories(dir.path() / "folder" / "characters" / "layout_humanoid.nota");
    fs::create_directories(dir.path() / "bare" / "characters");
    EXPECT_TRUE(art::looks_like_assets(dir.path() / "file"));
    EXPECT_TRUE(art::looks_like_assets(dir.path() / "folder"));
    EXPECT_FALSE(art::looks_like_assets(dir.path() / "bare"));
    EXPECT_FALSE(art::looks_like_assets(dir.path() / "absent"));
}

// The tree that ships with the game: every character the enemy catalog and the players ask for, each
// dressed, nine tile sets of each kind, 21 coin sheets that animate, every item and its variants, ten flags.
TEST(AssetLoad, TheShippedTreeLoadsWhole) {
    const fs::path root = fs::path(TAVVIK_SOURCE_DIR) / "assets";
    // A source tree without the art is skipped, not failed. One player's folder stands for all of
    // it, so once that is there everything below has to be complete.
    if (!fs::exists(root / "characters" / "player_male"))
        GTEST_SKIP() << "the shipped tree has no character art yet (assets/characters/player_male is missing)";
    const auto assets = art::load(root);
    ASSERT_TRUE(assets) << assets.error();

    // A set, because several enemies may name the same character.
    std::set<std::string> wanted = {"player_male", "player_female"};
    for (const campaign::EnemyDef& def : campaign::EnemyCatalog::builtin().defs) {
        wanted.insert(def.atlas_male);
        wanted.insert(def.atlas_female);
    }
    std::size_t plain = 0;
    // Dressed characters are known by the '@' in their key; all others count as plain, the two
    // players among them.
    for (const auto& [key, c] : assets->characters) plain += key.find('@') == std::string::npos ? 1 : 0;
    // Each plain character other than the two players gets two dressed copies. With the minimal
    // tree's four plain ones that would be 4 + 2 * (4 - 2) = 8.
    EXPECT_EQ(assets->characters.size(), plain + 2 * (plain - 2));
    for (const std::string& id : wanted) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(assets->characters.contains(id));
        // Players have no dressed copy to look for. For the others only one player's copy is
        // looked up by name; the total above accounts for the second.
        if (!id.starts_with("player_")) {
            EXPECT_TRUE(assets->characters.contains(id + "@player_female"));
        }
    }
    EXPECT_EQ(assets->platform_sets.size(), 9u);
    EXPECT_EQ(assets->ground_sets.size(), 9u);
    for (const art::CoinSheet& coin : assets->coins) EXPECT_GE(coin.frames.size(), 2u);
    // Goes through the kinds by number, so a newly added kind without art fails here. ITEM_IDS is
    // indexed with the same number and has to keep the order of the enum for the failure to name
    // the right item.
    for (std::size_t k = 0; k < items::ITEM_KIND_COUNT; ++k)
        EXPECT_NE(assets->item_art(static_cast<items::ItemKind>(k)), nullptr) << art::ITEM_IDS[k];
    // These variants are looked up by their text key, since item_art takes only a kind.
    for (const char* variant : {"brightsaber_off", "brightsaber+++_off", "long_stick_mid", "spear_down", "halberd_down",
                                "zweihander_half", "zweihander_down", "bottle_broken"})
        EXPECT_TRUE(assets->items.contains(variant)) << variant;
    EXPECT_EQ(assets->flags.size(), 10u);
}

}  // namespace
