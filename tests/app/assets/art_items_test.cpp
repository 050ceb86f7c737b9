// Item art: the points that hold an item must lie on its image, the fists in their order; the icon cut.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "app/assets/art.hpp"
#include "app/assets/png.hpp"
#include "tests/support/asset_tree.hpp"
#include "tests/support/files.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::solid;

// A tree holding items/w.png (20 x 6, each column its own red) and items.nota with the given entries.
struct ItemTree {
    test_support::TempDir dir;
    // A constructor cannot use the ASSERT macros, since they return from the function, so a failed
    // image write is recorded with EXPECT and the setup carries on.
    explicit ItemTree(const std::string& entries) {
        // The folder must exist before the two files are written into it.
        fs::create_directories(dir.path() / "items");
        art::Image image = solid(20, 6, 0xFF000000);
        // Each pixel takes four bytes with red first, so i / 4 is the pixel's index and the
        // remainder by 20 its column. Pixel 25, for example, is column 5 of the second row and
        // gets red 5.
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i] = static_cast<std::uint8_t>(i / 4 % 20);
        EXPECT_TRUE(png::write_rgba(dir.path() / "items" / "w.png", image.pixels, 20, 6));
        test_support::write_plain(dir.path() / "items" / "items.nota", "(items: [" + entries + "])");
    }
    Result<std::map<std::string, art::ItemArt, std::less<>>> load() const { return art::load_items(dir.path()); }
};

// One message covers every point and slide, so it names the item and the image size but not which
// field was wrong.
const std::string outside = "items.nota: w grip, muzzle, lead, rear or a slide outside its 20x6 image";
const std::string fists = "items.nota: w: the rear fist (front layer) must hold behind the lead fist (back layer)";

TEST(ItemArt, PointsAndSpansLieOnTheImageAndTheFistsInOrder) {
    struct Case {
        const char* rule;
        std::string fields;  // after id and image
        // Null means the entry must load; otherwise this points to one of the two messages above.
        const std::string* error;
    };
    // Points count from 0, so (19, 5) is the last pixel of a 20x6 image, and both ends of a slide
    // are columns that must exist. The order of the fists matters only once a lead is given: a
    // rear at 10 with the grip at 8 fails with a lead and passes without one. The rear may reach
    // the grip but not pass it, so a rear slide may end at 8 and not at 9. Without a rear the grip
    // stands in for it, so a lead slide starting at 7 fails.
    const Case cases[] = {
        {"the last pixel", "grip: (19, 5)", nullptr},
        {"right of the image", "grip: (20, 3)", &outside},
        {"left of the image", "grip: (-1, 0)", &outside},
        {"a muzzle below", "grip: (1, 1), muzzle: Some((3, 6))", &outside},
        {"a slide running backwards", "grip: (1, 1), slide: Some((12, 10))", &outside},
        {"a slide to the last column", "grip: (1, 1), slide: Some((3, 19))", nullptr},
        {"a lead below the image", "grip: (1, 1), lead: Some((4, 6))", &outside},
        {"a rear right of the image", "grip: (8, 1), rear: Some((20, 1))", &outside},
        {"a rear slide past the image", "grip: (8, 1), rear_slide: Some((2, 20))", &outside},
        {"a lead ahead of the grip", "grip: (8, 3), lead: Some((15, 3))", nullptr},
        {"a lead behind the grip", "grip: (8, 3), lead: Some((5, 3))", &fists},
        {"a rear ahead of the grip", "grip: (8, 3), lead: Some((15, 3)), rear: Some((10, 3))", &fists},
        {"a rear ahead of the grip, one-handed", "grip: (8, 3), rear: Some((10, 3))", nullptr},
        {"a rear slide past the grip", "grip: (8, 3), lead: Some((15, 3)), rear_slide: Some((2, 9))", &fists},
        {"a rear slide up to the grip", "grip: (8, 3), lead: Some((15, 3)), rear_slide: Some((2, 8))", nullptr},
        {"a lead slide starting behind the rear", "grip: (8, 3), lead: Some((15, 3)), slide: Some((7, 12))", &fists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each case gets a fresh tree with a single entry, so an error can only come from the
        // fields under test.
        const ItemTree tree("(id: \"w\", image: \"w.png\", " + c.fields + ")");
        const auto art = tree.load();
        if (!c.error) {
            EXPECT_TRUE(art) << art.error();
        } else {
            ASSERT_FALSE(art);
            EXPECT_EQ(art.error(), *c.error);
        }
    }
}

TEST(ItemArt, TheIconLosesItsCutColumns) {
    struct Case {
        std::int32_t cut;
        std::int32_t width;
        std::uint8_t first_red;  // of the icon's first column
    };
    // A cut of 5 leaves 20 - 5 = 15 columns, starting with red 5. A cut of 25 is wider than the
    // image but still leaves the last column, red 19, and a negative cut removes nothing.
    const Case cases[] = {{0, 20, 0}, {5, 15, 5}, {25, 1, 19}, {-4, 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        const ItemTree tree("(id: \"w\", image: \"w.png\", grip: (0, 0), icon_cut: " + std::to_string(c.cut) + ")");
        const auto art = tree.load();
        ASSERT_TRUE(art) << art.error();
        const art::Image& icon = art->at("w").icon;
        EXPECT_EQ(icon.width, c.width);
        EXPECT_EQ(icon.height, 6);
        EXPECT_EQ(icon.pixels.at(0), c.first_red);
        // Five rows of width times four bytes lead to the first pixel of the last row. Its red
        // must match the top row, which shows that rows were cut by the new width and did not
        // slip.
        EXPECT_EQ(icon.pixels.at(4 * icon.width * 5), c.first_red);  // full height
    }
}

TEST(ItemArt, DefaultsLaterEntriesAndTheKindsTable) {
    const ItemTree tree(
        "(id: \"stick\", image: \"w.png\", grip: (1, 1), placeholder: true, wood: \"oak\"),"
        "ItemEntry(id: \"stick\", image: \"w.png\", grip: (2, 2)),"
        "(id: \"brightsaber+\", image: \"w.png\", grip: (3, 3), lead: Some((4, 3)), rear: Some((1, 3)), slide: Some((5, 6)))");
    const auto loaded = tree.load();
    // The first entry has an unknown field, wood, and the second a record name; neither stops the
    // load.
    ASSERT_TRUE(loaded) << loaded.error();
    const art::ItemArt& stick = loaded->at("stick");
    EXPECT_EQ(stick.grip, (art::Point{2, 2}));
    // The later entry replaces the earlier one whole. Merging the two would have kept the
    // placeholder flag set.
    EXPECT_FALSE(stick.placeholder);
    EXPECT_EQ(stick.muzzle, std::nullopt);
    EXPECT_EQ(stick.lead, std::nullopt);
    EXPECT_EQ(stick.rear_slide, std::nullopt);
    // Without an icon cut the icon is the full image.
    EXPECT_EQ(stick.icon, stick.image);

    // The lookup by kind needs only the items map, so the assets are filled by hand here.
    art::Assets assets;
    assets.items = *loaded;
    ASSERT_NE(assets.item_art(items::ItemKind::BrightsaberPlus), nullptr);
    // The kind is matched to its entry by the id text, here with a plus sign in it.
    EXPECT_EQ(assets.item_art(items::ItemKind::BrightsaberPlus)->slide, (art::Span{5, 6}));
    EXPECT_EQ(assets.item_art(items::ItemKind::Stick)->grip, (art::Point{2, 2}));
    // A kind without an entry gives null, so callers must test the pointer before using it.
    EXPECT_EQ(assets.item_art(items::ItemKind::Bottle), nullptr);
    EXPECT_EQ(assets.item_art(static_cast<items::ItemKind>(25)), nullptr);
}

TEST(ItemArt, AFileThatCannotBeReadOrParsed) {
    test_support::TempDir dir;
    const auto missing = art::load_items(dir.path());
    ASSERT_FALSE(missing);
    // A file that cannot be opened gives the plain system message with no path, unlike the parse
    // error below, which starts with the path. Taking the text from the system category keeps the
    // check free of platform wording.
    EXPECT_EQ(missing.error(), std::generic_category().message(ENOENT));

    fs::create_directories(dir.path() / "items");
    test_support::write_plain(dir.path() / "items" / "items.nota", "(items: [(id: \"a\")])");
    const auto broken = art::load_items(dir.path());
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with(art::path_text(dir.path() / "items" / "items.nota") + ": ")) << broken.error();
    EXPECT_NE(broken.error().find("missing field `image`"), std::string::npos) << broken.error();
}

}  // namespace
