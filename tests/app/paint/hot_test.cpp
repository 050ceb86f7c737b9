// Hot zones: equality by kind and payload, the hit test's edges and order, press and release, and the
// volume read from the pointer.
#include "app/paint/hot.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using hot::Hot;
using hot::Kind;
using hot::Zone;

// Equality depends on the kind first, then only on the field that kind uses as payload. BuyUpgrade
// and Language compare param, BuyCombo and Outfit compare index, and Quit compares neither, so
// {Quit, 1, 5} equals {Quit, 2, 9}.
TEST(HotEquality, PayloadCountsOnlyForKindsThatHaveOne) {
    struct Case {
        const char* rule;
        // Initialisers run kind, param, index, so {BuyCombo, 0, 3} is row 3 with param 0.
        Hot a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same kind without payload ignores param and index", {Kind::Quit, 1, 5}, {Kind::Quit, 2, 9}, true},
        {"upgrades differ by param", {Kind::BuyUpgrade, 0, 0}, {Kind::BuyUpgrade, 1, 0}, false},
        {"upgrades ignore the index", {Kind::BuyUpgrade, 2, 0}, {Kind::BuyUpgrade, 2, 7}, true},
        {"combo rows differ by index", {Kind::BuyCombo, 0, 3}, {Kind::BuyCombo, 0, 4}, false},
        {"combo rows ignore the param", {Kind::BuyCombo, 1, 3}, {Kind::BuyCombo, 2, 3}, true},
        {"languages differ by param", {Kind::Language, 3, 0}, {Kind::Language, 4, 0}, false},
        {"outfits differ by index", {Kind::Outfit, 0, 0}, {Kind::Outfit, 0, 1}, false},
        {"different kinds", {Kind::Close, 0, 0}, {Kind::Back, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
    // Byte 38 encodes "no zone", one past Coin at 37, and must decode back to an empty optional.
    // These literals pin the numbering, so inserting or reordering kinds shows up here.
    EXPECT_EQ(hot::kind_byte(std::nullopt), 38);
    EXPECT_EQ(hot::kind_byte(Hot{Kind::Coin}), 37);
    EXPECT_FALSE(hot::kind_of_byte(38).has_value());
    EXPECT_EQ(hot::kind_of_byte(29), Kind::Outfit);
}

// A zone covers x up to but not including x + width, and likewise for y. The coin at 10 with size
// 5 holds 10 to 14, so 15 misses. Later entries lie on top: (14, 14) is inside both coin and menu
// button, and the menu button wins.
TEST(HitTest, LastZoneContainingThePointWinsAndEdgesAreOutside) {
    const std::vector<Zone> zones = {
        {{Kind::Coin}, 10, 10, 5, 5},
        {{Kind::MenuButton}, 12, 12, 10, 10},   // above the coin where they overlap
        {{Kind::ShopButton}, 40, 40, 0, 10},    // no width: never hit
        {{Kind::ItemsButton}, 50, 50, 10, -1},  // negative height: never hit
    };
    struct Case {
        std::int32_t x, y;
        std::optional<Kind> want;
    };
    const Case cases[] = {
        {10, 10, Kind::Coin},       {14, 14, Kind::MenuButton}, {15, 11, std::nullopt} /* right edge of the coin */,
        {11, 15, std::nullopt},     {21, 21, Kind::MenuButton}, {22, 21, std::nullopt},
        {40, 45, std::nullopt},     {55, 49, std::nullopt},     {-5, -5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const std::optional<Hot> h = hot::hit(zones, c.x, c.y);
        // Stops the test on a mismatch, so the dereference of c.want below only happens when it
        // holds a kind.
        ASSERT_EQ(h.has_value(), c.want.has_value());
        if (h) {
            EXPECT_EQ(h->kind, *c.want);
        }
    }
}

TEST(HitTest, WindowPointsMapIntoTheArena) {
    // At scale 3 the window point (54, 135) divides to (18, 45), which is the arena's origin.
    // Division must floor: -1 / 3 gives -1, then -19 after subtracting 18, where truncation would
    // give -18.
    EXPECT_EQ(hot::arena_point(54, 135, 3).x, 0);
    EXPECT_EQ(hot::arena_point(54, 135, 3).y, 0);
    EXPECT_EQ(hot::arena_point(56, 137, 3).x, 0) << "a window pixel inside the arena's first column";
    EXPECT_EQ(hot::arena_point(-1, 0, 3).x, -19) << "rounds down left of the window";
    EXPECT_EQ(hot::arena_point(10, 10, 0).x, -8) << "scale 0 counts as 1";
}

TEST(PressRelease, ActionRunsOnlyOnTheSamePressedZoneWithoutDrag) {
    const Hot combo3{Kind::BuyCombo, 0, 3}, combo4{Kind::BuyCombo, 0, 4}, drag{Kind::Drag};
    struct Case {
        const char* rule;
        std::optional<Hot> down, up;
        bool runs;
    };
    const Case cases[] = {
        {"press and release on one combo row", combo3, combo3, true},
        {"press on one combo row, release on another", combo3, combo4, false},
        {"press on a zone, release over none", combo3, std::nullopt, false},
        {"press over none, release on a zone", std::nullopt, combo3, false},
        {"release after a drag that began on the handle", drag, drag, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        hot::Press state;
        // Each row starts from a fresh Press, and press must come before release because release
        // compares its zone with the one stored here.
        hot::press(state, c.down);
        EXPECT_EQ(state.dragging, c.down && c.down->kind == Kind::Drag);
        const std::optional<Hot> action = hot::release(state, c.up);
        EXPECT_EQ(action.has_value(), c.runs);
        EXPECT_FALSE(state.pressed.has_value()) << "nothing stays pressed after a release";
        EXPECT_FALSE(state.dragging);
    }
    for (Kind k : {Kind::Volume, Kind::Audition, Kind::Drag, Kind::Coin}) EXPECT_FALSE(hot::clicks(k));
    for (Kind k : {Kind::MenuButton, Kind::BuyGood, Kind::PositionPage, Kind::ConfirmPrestige}) EXPECT_TRUE(hot::clicks(k));
}

TEST(Volume, FractionOfTheSliderInTwentieths) {
    // The channel is matched against the zone's param. Channel 2 has zero width to exercise the
    // division guard.
    const std::vector<Zone> zones = {{{Kind::Volume, 0, 0}, 100, 30, 40, 5}, {{Kind::Volume, 2, 0}, 100, 40, 0, 5}};
    struct Case {
        std::uint8_t channel;
        std::int32_t px;
        float want;
    };
    const Case cases[] = {
        {0, 100, 0.0f}, {0, 90, 0.0f}, {0, 140, 1.0f}, {0, 200, 1.0f}, {0, 120, 0.5f},
        {0, 101, 0.05f},  // 1/40 = 0.025 rounds to one twentieth
        {0, 107, 0.20f},  // 7/40 = 0.175 -> 3.5 -> 4 twentieths
        {2, 101, 1.0f},   // a zone without width counts as one pixel wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.channel) << " at " << c.px);
        const std::optional<float> v = hot::volume_at(zones, c.channel, c.px);
        ASSERT_TRUE(v.has_value());
        EXPECT_FLOAT_EQ(*v, c.want);
    }
    EXPECT_FALSE(hot::volume_at(zones, 1, 120).has_value()) << "no slider of that channel in the frame";
}

}  // namespace
