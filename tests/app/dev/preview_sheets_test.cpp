// Pieces of the preview sheets: the labelled close-up cell, box outlines, the glow-hold setting, the
// coin charts' colours and layout.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/dev/preview.hpp"
#include "sim/profile/economy.hpp"
#include "tests/support/shipped.hpp"

namespace {

using preview::Pixels;

std::vector<int> at(const Pixels& px, int w, int x, int y) {
    const std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST(ReachCell, BandLabelAndCloseUp) {
    const Pixels frame(175 * 90 * 4, 0);  // clear: the close-up is all background
    const preview::Crop crop{48, 48, 46, 36, 10};
    const Pixels cell = preview::reach_cell(frame, crop, "oud");
    ASSERT_EQ(cell.size(), 460u * 470 * 4);
    EXPECT_EQ(at(cell, 460, 0, 109), (std::vector<int>{50, 54, 60, 255}));   // the band's last row
    EXPECT_EQ(at(cell, 460, 0, 110), (std::vector<int>{32, 36, 40, 255}));   // the close-up
    EXPECT_EQ(at(cell, 460, 459, 469), (std::vector<int>{32, 36, 40, 255}));
    // "oud" is 17 pixels wide: 85 enlarged, from x (460 - 85) / 2 = 187; rows from (110 - 45) / 2 = 32.
    int first_x = 460, first_y = 470;
    for (int y = 0; y < 109; ++y)
        for (int x = 0; x < 460; ++x)
            if (at(cell, 460, x, y) == std::vector<int>{255, 236, 210, 255}) {
                first_x = std::min(first_x, x);
                first_y = std::min(first_y, y);
            }
    EXPECT_EQ(first_x % 5, 187 % 5);
    EXPECT_GE(first_x, 187);
    EXPECT_GE(first_y, 32);
    // A label wider than the cell starts at x 4 and is cut at the edge.
    const Pixels wide = preview::reach_cell(frame, crop, std::string(30, 'W'));
    bool at4 = false;
    for (int y = 0; y < 109; ++y) at4 |= at(wide, 460, 4, y) == std::vector<int>{255, 236, 210, 255};
    EXPECT_TRUE(at4);
}

TEST(BoxOutline, OnlyInsideTheFrameAndExactPixels) {
    Pixels frame(175 * 90 * 4, 0);
    preview::box_outline(frame, 10.0f, 11.0f, 4.0f, 2.0f, 0x11223344u);
    // Columns 10..14, rows 89 - 13 = 76 and 89 - 11 = 78.
    EXPECT_EQ(at(frame, 175, 10, 76), (std::vector<int>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(at(frame, 175, 14, 78), (std::vector<int>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(at(frame, 175, 10, 77), (std::vector<int>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(at(frame, 175, 12, 77), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(at(frame, 175, 15, 76), (std::vector<int>{0, 0, 0, 0}));
    Pixels edge(175 * 90 * 4, 0);
    preview::box_outline(edge, 170.0f, -5.0f, 1e9f, 100.0f, 0xFFFFFFFFu);  // far outside on three sides
    // Only the left edge (column 170, rows -6 to 94) falls inside; the other three edges lie outside.
    EXPECT_EQ(at(edge, 175, 170, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(at(edge, 175, 170, 89), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(at(edge, 175, 171, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(at(edge, 175, 174, 89), (std::vector<int>{0, 0, 0, 0}));
}

TEST(GlowHold, OnlyAOneWithBlanksAround) {
    struct Case {
        std::optional<std::string> value;
        bool on;
    };
    const Case cases[] = {{"1", true}, {" 1\t", true}, {"1.0", false}, {"true", false}, {"", false}, {std::nullopt, false}};
    for (const Case& c : cases) EXPECT_EQ(preview::glow_hold(c.value), c.on) << c.value.value_or("(unset)");
}

TEST(CoinCharts, SplitRowsAreColouredByTheirSums) {
    paint::View view = paint::View::create(test_support::shipped_assets());
    const Pixels chart = preview::split_chart(view);
    ASSERT_EQ(chart.size(), 431u * 116 * 4);
    const std::vector<money::u128> values = {7, 37, 187, 1234, 99999, 1234567, 80000000, 1000000000};
    for (std::size_t r = 0; r < values.size(); ++r) {
        money::u128 sum = 0;
        for (const money::u128 p : economy::coin_pieces(values[r])) sum += p;
        const std::vector<int> want = sum == values[r] ? std::vector<int>{150, 220, 150, 255} : std::vector<int>{240, 196, 96, 255};
        bool found = false;
        for (int y = 8 + 8 * static_cast<int>(r); y < 16 + 8 * static_cast<int>(r); ++y)
            for (int x = 2; x < 100; ++x) found |= at(chart, 431, x, y) == want;
        EXPECT_TRUE(found) << "row " << r;
    }
    // The kind table: alexandrite's label starts 13 pixels left of its cell (x 336), in row 2.
    const Pixels table = preview::kind_table(view);
    ASSERT_EQ(table.size(), 392u * 168 * 4);
    bool left_of_cell = false;
    for (int y = 112 + 46; y < 168; ++y)
        for (int x = 323; x < 336; ++x) left_of_cell |= at(table, 392, x, y) == std::vector<int>{200, 200, 200, 255};
    EXPECT_TRUE(left_of_cell);
}

}  // namespace
