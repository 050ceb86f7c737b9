// The tile-set editor's model: putting sets into the painter's lists, the preview world of a set.
#include "app/content/stages.hpp"

#include <gtest/gtest.h>

#include <vector>

using editor::stages::put;

namespace {

// A tile set told apart by its surface row.
art::TileSet set_no(std::int32_t n) {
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
        ASSERT_EQ(w.fighters.size(), 2u);
        EXPECT_EQ(w.fighters[0].x, 50.0f);
        EXPECT_EQ(w.fighters[1].x, 125.0f);
        EXPECT_EQ(w.ground_set, index);
        EXPECT_EQ(w.prev_ground_set, index);
        for (const auto& slot : w.forced) EXPECT_EQ(slot, fighter::Input::neutral());
        // Standing still: after a while both are where they were.
        for (int i = 0; i < 120; ++i) w.step();
        EXPECT_NEAR(w.fighters[0].x, 50.0f, 0.5f);
        EXPECT_NEAR(w.fighters[1].x, 125.0f, 0.5f);
    }
}
