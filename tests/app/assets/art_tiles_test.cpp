// Tile sets: cutting one set, and the numbered variants beside the base image.
#include <gtest/gtest.h>

#include <string>

#include "app/assets/art.hpp"
#include "app/assets/png.hpp"
#include "tests/support/asset_tree.hpp"
#include "tests/support/files.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::solid;

art::TileRect rect_of(std::string file) {
    return art::TileRect{std::move(file), {0, 0, 5, 14}, {5, 0, 5, 14}, std::nullopt, {10, 0, 5, 14}, 2};
}

void put(const fs::path& root, const std::string& name, const art::Image& image) {
    fs::create_directories(root / "tiles");
    ASSERT_TRUE(png::write_rgba(root / "tiles" / name, image.pixels, image.width, image.height));
}

TEST(TileSets, VariantsCountUpFromTwoUntilTheFirstGap) {
    struct Case {
        const char* rule;
        std::string file;                // as the tile rect names the base
        std::vector<std::string> files;  // in tiles/, each 35x14
        std::size_t sets;
    };
    const Case cases[] = {
        {"a gap ends the series", "ground.png", {"ground.png", "ground-2.png", "ground-4.png"}, 2},
        {"no variant", "ground.png", {"ground.png", "ground-3.png"}, 1},
        {"a base without its extension", "ground", {"ground", "ground-2.png", "ground-3.png"}, 3},
        {"every trailing extension goes", "ground.png.png", {"ground.png.png", "ground-2.png"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        test_support::TempDir dir;
        for (std::size_t i = 0; i < c.files.size(); ++i) put(dir.path(), c.files[i], solid(35, 14, 0xFF000000u + i));
        const auto sets = art::load_tile_sets(dir.path(), rect_of(c.file));
        ASSERT_TRUE(sets) << sets.error();
        ASSERT_EQ(sets->size(), c.sets);
        // Each set is cut from its own image, by the base's rectangles, with the base's surface row.
        for (std::size_t i = 0; i < c.sets; ++i) {
            EXPECT_EQ(sets->at(i).mid.pixels.at(0), i);
            EXPECT_EQ(sets->at(i).surface_row, 2);
            EXPECT_FALSE(sets->at(i).mid_b);
        }
    }
}

TEST(TileSets, AVariantMustShareTheBaseTiling) {
    test_support::TempDir dir;
    put(dir.path(), "ground.png", solid(35, 14, 0));
    put(dir.path(), "ground-2.png", solid(35, 14, 0));
    put(dir.path(), "ground-3.png", solid(36, 14, 0));
    const auto sets = art::load_tile_sets(dir.path(), rect_of("ground.png"));
    ASSERT_FALSE(sets);
    EXPECT_EQ(sets.error(), "ground-3.png is 36x14, but ground.png is 35x14: all sets share one tiling");
}

TEST(TileSets, CuttingReportsTheFirstRectangleOutsideInItsOrder) {
    const art::Image image = solid(12, 14, 0);
    art::TileRect r = rect_of("ground.png");
    r.mid_b = art::Rect{5, 0, 5, 14};
    r.surface_row = 99;  // not checked against the image
    const auto fits = art::tile_set_from(image, {r.file, {0, 0, 5, 14}, {5, 0, 5, 14}, r.mid_b, {7, 0, 5, 14}, 99});
    ASSERT_TRUE(fits) << fits.error();
    EXPECT_TRUE(fits->mid_b);
    EXPECT_EQ(fits->surface_row, 99);
    // mid and right outside: mid is named; a negative size is outside like any other.
    r.mid = {10, 0, 5, 14};
    EXPECT_EQ(art::tile_set_from(image, r).error(), "crop 10,0 5x14 outside 12x14");
    r.mid = {5, 0, -5, 14};
    EXPECT_EQ(art::tile_set_from(image, r).error(), "crop 5,0 -5x14 outside 12x14");
}

}  // namespace
