// The pieces of the dumps: whole pixels from positions, the crop around the player near the arena's
// edges, figures placed in a lineup, the seed search for armed enemies, and the tables of kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/dev/dump.hpp"
#include "app/dev/scenes.hpp"
#include "tests/support/shipped.hpp"

namespace {

using dump::Pixels;

TEST(Dumps, WholePixels) {
    struct Case {
        float v;
        std::int32_t want;
    };
    const Case cases[] = {{2.5f, 3},
                          {-2.5f, -3},
                          {2.49f, 2},
                          {std::nanf(""), 0},
                          {1e20f, std::numeric_limits<std::int32_t>::max()},
                          {-1e20f, std::numeric_limits<std::int32_t>::min()},
                          {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()}};
    for (const Case& c : cases) EXPECT_EQ(dump::whole(c.v), c.want) << c.v;
}

TEST(Dumps, TheCropAroundThePlayerIsClearOutsideTheArena) {
    paint::View view = paint::View::create(test_support::shipped_assets());
    world::World w = scenes::lone_world();
    w.fighters[0].x = 3.0f;
    // 40 wide: 20 columns left of the player's column 3, so columns 0..16 lie left of the arena.
    const Pixels crop = dump::stance_crop(view, w, 40, 120);
    ASSERT_EQ(crop.size(), 40u * 120 * 4);
    const auto alpha = [&](int x, int y) { return crop[static_cast<std::size_t>((y * 40 + x) * 4 + 3)]; };
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 17; ++x) ASSERT_EQ(alpha(x, y), 0) << x << "," << y;
    // 120 rows end 3 rows below the feet (row 89 - 11 = 78): the crop starts at row -39, above the arena.
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(alpha(x, y), 0) << x << "," << y;
    int seen = 0;
    for (int y = 39; y < 120; ++y)
        for (int x = 17; x < 40; ++x) seen += alpha(x, y) != 0;
    EXPECT_GT(seen, 0);
}

TEST(Dumps, FiguresAreCentredInTheirSlotsAndStandOnTheRow) {
    // A figure 30 pixels wide (columns 50..79) whose lowest pixel is row 60.
    Pixels figure(175 * 90 * 4, 0);
    for (int y = 40; y <= 60; ++y)
        for (int x = 50; x <= 79; ++x) figure[static_cast<std::size_t>((y * 175 + x) * 4 + 3)] = 255;
    const std::uint32_t slots = 2;
    Pixels canvas(28 * slots * 80 * 4, 0);
    dump::place_in_lineup(canvas, slots, figure, 0, 37);
    const auto alpha = [&](int x, int y) { return canvas[static_cast<std::size_t>((y * 56 + x) * 4 + 3)]; };
    // (27 - 29) / 2 = -1: it starts one column left of the slot; that column is dropped.
    EXPECT_EQ(alpha(0, 37), 255);
    EXPECT_EQ(alpha(28, 37), 255);
    EXPECT_EQ(alpha(29, 37), 0);
    EXPECT_EQ(alpha(0, 38), 0);
    EXPECT_EQ(alpha(0, 17), 255);
    EXPECT_EQ(alpha(0, 16), 0);
    // In slot 1 of a lower row.
    dump::place_in_lineup(canvas, slots, figure, 1, 77);
    EXPECT_EQ(alpha(26, 77), 0);
    EXPECT_EQ(alpha(27, 77), 255);
    EXPECT_EQ(alpha(55, 77), 255);  // its last column, 56, lies off the canvas
}

TEST(Dumps, ArmedSearchFindsDifferentStagesAndKinds) {
    const std::vector<dump::Armed> found = dump::armed_search();
    EXPECT_LE(found.size(), 3u);
    std::set<std::uint32_t> stages;
    std::set<items::ItemKind> kinds;
    for (const dump::Armed& a : found) {
        EXPECT_TRUE(stages.insert(a.stage).second);
        EXPECT_TRUE(kinds.insert(a.kind).second);
        const world::World w = world::World::at_stage(a.seed, scenes::plain_profile(1), a.stage);
        const auto first = std::find_if(w.fighters.begin() + 1, w.fighters.end(),
                                        [](const fighter::Fighter& f) { return f.held.has_value(); });
        ASSERT_NE(first, w.fighters.end());
        EXPECT_EQ(first->held->kind, a.kind);
    }
}

TEST(Dumps, GuardClipsAndFileWords) {
    EXPECT_EQ(dump::guard_clip(scenes::NO_ITEM), "guard");
    EXPECT_EQ(dump::guard_clip(static_cast<std::uint8_t>(items::ItemKind::Stick)), "guard_sword");
    EXPECT_EQ(dump::guard_clip(static_cast<std::uint8_t>(items::ItemKind::LaserRifle)), "guard_rifle");
    EXPECT_EQ(dump::guard_clip(static_cast<std::uint8_t>(items::ItemKind::BrightsaberPlus3)), "guard_twin");
    EXPECT_EQ(dump::guard_clip(static_cast<std::uint8_t>(items::ItemKind::Zweihander)), "guard_spear");
    EXPECT_EQ(dump::file_word(items::ItemKind::BrightsaberPlus2), "brightsaber-plus2");
    EXPECT_EQ(dump::file_word(items::ItemKind::WarAxe), "war-axe");
}

}  // namespace
