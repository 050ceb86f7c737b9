/*
 * Checks the geometry that ties a saved Position to the window's place on screen. place_for turns
 * a corner or a custom spot into the window's top left; spot_for goes the other way, from a window
 * to a monitor name and an offset. drag_to and freeze_corner must give spots that place_for maps
 * back to the same window. The expected numbers rest on an arena of 175 by 90 pixels, lying 18 and
 * 45 pixels inside the window, all multiplied by the scale. It is the arena that is aligned and
 * clamped, so the window itself may reach past a work area's edge.
 */
#include "app/host/host.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using device::CustomSpot;
using device::Position;
using host::Area;
using host::Monitor;
using host::Point;
using profile::Corner;

namespace {

// An area holds left, top, right and bottom edges, not a size. The right and bottom edges are
// exclusive: below, x = 1920 belongs to B and not to A.
const Monitor FULL_HD{"\\\\.\\DISPLAY1", {0, 0, 1920, 1040}};
// Two side by side: the primary on the left, a second one to its right.
const std::vector<Monitor> SIDE_BY_SIDE = {{"A", {0, 0, 1920, 1040}}, {"B", {1920, 0, 3200, 1024}}};
// A second monitor above the primary, at negative coordinates.
const std::vector<Monitor> ABOVE = {{"A", {0, 0, 1920, 1040}}, {"UP", {-200, -1080, 1720, -40}}};

// With no monitor passed the position names none, and place_for then takes the first in the list.
Position corner(Corner c, std::int32_t margin, std::optional<std::string> monitor = std::nullopt) {
    Position p;
    p.corner = c;
    p.margin = margin;
    p.monitor = std::move(monitor);
    return p;
}

// x and y run from the work area's top left to the arena's, in pixels that are not multiplied by
// the scale. Corner and margin keep Position's defaults, which some tests below depend on.
Position spot(std::optional<std::string> monitor, std::int32_t x, std::int32_t y) {
    Position p;
    p.custom = true;
    p.custom_spot = CustomSpot{std::move(monitor), x, y};
    return p;
}

}  // namespace

TEST(PlaceFor, CornersSitAtTheMarginOfTheChosenWorkArea) {
    struct Case {
        const char* name;
        std::vector<Monitor> monitors;
        std::uint32_t scale;
        Position position;
        Point want;
    };
    // Each want is the work area's edge moved inward by the margin, less the arena's size on the
    // right and bottom sides, less the arena's offset in the window. Top left at scale 2 with
    // margin 8 gives x = 8 - 2 * 18 = -28 and y = 8 - 2 * 45 = -82. A corner is not clamped:
    // margin 400 in an area 300 wide still gives x = 382.
    const std::vector<Case> cases = {
        // 1920 - 525 - 8 - 54, 1040 - 270 - 8 - 135
        {"bottom right at scale 3", {FULL_HD}, 3, corner(Corner::BottomRight, 8), {1333, 627}},
        {"bottom left", {FULL_HD}, 3, corner(Corner::BottomLeft, 8), {8 - 54, 627}},
        {"top right", {FULL_HD}, 3, corner(Corner::TopRight, 8), {1333, 8 - 135}},
        {"top left at scale 2", {FULL_HD}, 2, corner(Corner::TopLeft, 8), {8 - 36, 8 - 90}},
        {"scale 0 counts as 1", {FULL_HD}, 0, corner(Corner::TopLeft, 0), {-18, -45}},
        {"a negative margin counts as 0", {FULL_HD}, 3, corner(Corner::BottomRight, -1), {1920 - 525 - 54, 1040 - 270 - 135}},
        {"the named second monitor", SIDE_BY_SIDE, 1, corner(Corner::BottomRight, 8, "B"),
         {3200 - 175 - 8 - 18, 1024 - 90 - 8 - 45}},
        {"a monitor above, at negative coordinates", ABOVE, 1, corner(Corner::TopLeft, 8, "UP"), {-200 + 8 - 18, -1080 + 8 - 45}},
        {"a monitor that is gone gives the primary", SIDE_BY_SIDE, 1, corner(Corner::BottomLeft, 8, "GONE"),
         {8 - 18, 1040 - 90 - 8 - 45}},
        {"a work area smaller than the screen", {{"S", {100, 50, 1380, 974}}}, 2, corner(Corner::BottomRight, 16),
         {1380 - 350 - 16 - 36, 974 - 180 - 16 - 90}},
        {"a margin larger than the area passes the far edge", {{"S", {0, 0, 300, 200}}}, 1,
         corner(Corner::TopLeft, 400), {400 - 18, 400 - 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A result taken from the -9 fallback would miss the expected point, so this also shows
        // that a listed monitor wins over the fallback, even when the named one is gone.
        EXPECT_EQ(host::place_for(c.monitors, Area{-9, -9, -9, -9}, c.scale, c.position), c.want);
    }
}

TEST(PlaceFor, WithNoMonitorTheCornerGoesOnTheFallbackAndASpotIsIgnored) {
    const Area fallback{0, 0, 1280, 1024};
    const Point want{1280 - 175 - 8 - 18, 1024 - 90 - 8 - 45};
    EXPECT_EQ(host::place_for({}, fallback, 1, corner(Corner::BottomRight, 8)), want);
    // spot() sets no corner, so the expected bottom right also relies on that being Position's
    // default. If the spot were used, x would be 10 - 18 = -8 and not 1079.
    Position p = spot("A", 10, 10);
    p.margin = 8;
    EXPECT_EQ(host::place_for({}, fallback, 1, p), want);
    // A custom flag without a spot also keeps the corner.
    Position no_spot = corner(Corner::BottomRight, 8);
    no_spot.custom = true;
    // The round brackets keep the commas inside one macro argument; braces alone would not.
    EXPECT_EQ(host::place_for(SIDE_BY_SIDE, fallback, 1, no_spot), Point(1920 - 175 - 8 - 18, 1040 - 90 - 8 - 45));
}

TEST(PlaceFor, AFreeSpotIsClampedIntoItsMonitorsWorkArea) {
    struct Case {
        const char* name;
        std::vector<Monitor> monitors;
        Position position;
        Point want;
    };
    // Each axis is limited to 0 up to the area's size less the arena's, before the window offset
    // comes off. On B at scale 3 the x limit is 1280 - 525 = 755, so 5000 lands at 1920 + 755 - 54
    // = 2621. In the area 400 wide the limit would be -125, and there the lower bound 0 has to
    // win; std::clamp must not be given bounds in that order.
    const std::vector<Case> cases = {
        {"inside stays", SIDE_BY_SIDE, spot("B", 100, 200), {1920 + 100 - 54, 200 - 135}},
        {"beyond the right edge touches it", SIDE_BY_SIDE, spot("B", 5000, 5000),
         {3200 - 525 - 54, 1024 - 270 - 135}},
        {"negative is clamped to 0", SIDE_BY_SIDE, spot("B", -30, -1), {1920 - 54, -135}},
        {"a gone monitor gives the first", SIDE_BY_SIDE, spot("GONE", 100, 200), {100 - 54, 200 - 135}},
        {"no monitor named gives the first", SIDE_BY_SIDE, spot(std::nullopt, 100, 200), {100 - 54, 200 - 135}},
        {"the monitor above", ABOVE, spot("UP", 10, 20), {-200 + 10 - 54, -1080 + 20 - 135}},
        {"an area narrower than the arena puts it at the left edge", {{"N", {0, 0, 400, 1000}}},
         spot("N", 50, 10), {0 - 54, 10 - 135}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::place_for(c.monitors, Area{}, 3, c.position), c.want);
    }
}

// Choosing the monitor and pulling the arena in are separate steps. A window at x = 1795 has its
// centre at 1900, which picks A, though its arena spans 1813 to 1988 and reaches into B; it is
// then pulled back to 1745.
TEST(SpotFor, FindsTheNearestMonitorAndKeepsTheArenaInside) {
    struct Case {
        const char* name;
        std::vector<Monitor> monitors;
        Point window;
        std::optional<CustomSpot> want;
    };
    // At scale 1 the arena starts at window + (18, 45), its centre at window + (18 + 87, 90).
    const std::vector<Case> cases = {
        {"no monitor", {}, {0, 0}, std::nullopt},
        {"inside the primary", SIDE_BY_SIDE, {100 - 18, 200 - 45}, CustomSpot{"A", 100, 200}},
        {"centre over the second", SIDE_BY_SIDE, {2000, 300}, CustomSpot{"B", 2000 + 18 - 1920, 345}},
        {"arena sticking out at the bottom right is pulled in", SIDE_BY_SIDE, {1900 - 105, 1000},
         CustomSpot{"A", 1920 - 175, 1040 - 90}},
        {"left of everything goes to the left edge", SIDE_BY_SIDE, {-900, 100}, CustomSpot{"A", 0, 145}},
        {"on the monitor above", ABOVE, {0, -900}, CustomSpot{"UP", 218, -900 + 45 + 1080}},
        // Centre x exactly on A's right edge x1 = 1920: A's distance is 1, B's is 0.
        {"a centre on the right edge belongs to the next monitor", SIDE_BY_SIDE, {1920 - 105, 100},
         CustomSpot{"B", 0, 145}},
        // Below both, centre (2005, 1059): A is 86 off in x and 20 in y, B 0 in x and 36 in y; each counts
        // its larger distance, so B is nearer.
        {"the larger axis distance counts", SIDE_BY_SIDE, {1900, 1059 - 90}, CustomSpot{"B", 0, 934}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::spot_for(c.monitors, c.window.x, c.window.y, 1), c.want);
    }
}

TEST(SpotFor, EqualDistancesGoToTheMonitorListedFirst) {
    // Two monitors with a gap; the arena's centre x is the window's x + 105 at scale 1.
    const std::vector<Monitor> gap = {{"P", {0, 0, 1000, 800}}, {"Q", {1101, 0, 2100, 800}}};
    // The + 1 on P's side comes from its exclusive right edge. Without it the distances would be
    // 50 and 51, and this would no longer be a tie that tests the list order.
    auto s = host::spot_for(gap, 1050 - 105, 100, 1);  // 1050 - 1000 + 1 = 51 and 1101 - 1050 = 51
    ASSERT_TRUE(s);
    EXPECT_EQ(s->monitor, "P");
    s = host::spot_for(gap, 1051 - 105, 100, 1);  // 52 and 50
    ASSERT_TRUE(s);
    EXPECT_EQ(s->monitor, "Q");
    // The same area listed twice: the first listed wins.
    const std::vector<Monitor> twins = {{"FIRST", {0, 0, 1000, 800}}, {"SECOND", {0, 0, 1000, 800}}};
    EXPECT_EQ(host::spot_for(twins, 5000, 5000, 2)->monitor, "FIRST");
}

TEST(SpotFor, ASpotPlacedBackGivesTheSameWindowPosition) {
    for (std::uint32_t scale : {1u, 2u, 3u, 4u}) {
        // These windows keep the whole arena inside one work area at each scale tried; otherwise
        // the clamp would move it and the way back would differ. At scale 4, (2300, 300) puts the
        // arena at x 2372 to 3072 and y 480 to 840, within B.
        for (Point w : {Point{100, 100}, Point{2300, 300}, Point{0, -700}}) {
            SCOPED_TRACE(std::to_string(scale) + " at " + std::to_string(w.x) + "," + std::to_string(w.y));
            std::vector<Monitor> all = SIDE_BY_SIDE;
            all.push_back(ABOVE[1]);
            auto s = host::spot_for(all, w.x, w.y, scale);
            ASSERT_TRUE(s);
            EXPECT_EQ(host::place_for(all, Area{}, scale, spot(s->monitor, s->x, s->y)), w);
        }
    }
}

TEST(DragTo, TheWindowFollowsTheCursorAndSnapsIntoTheNearestWorkArea) {
    struct Case {
        const char* name;
        Point window;
        std::int32_t dx, dy;
        std::optional<Point> want;
        std::optional<CustomSpot> spot;
    };
    // The returned window is the adjusted one, not simply window plus delta. Far right: 2900 + 900
    // = 3800 puts the arena at 3818, which is limited to 3200 - 175 = 3025, so the window ends at
    // 3007 and the spot's x is 3025 - 1920 = 1105.
    const std::vector<Case> cases = {
        {"a plain move", {100, 100}, 30, -20, Point{130, 80}, CustomSpot{"A", 130 + 18, 80 + 45}},
        {"past the top stops at the edge", {100, 100}, 0, -500, Point{100, -45}, CustomSpot{"A", 118, 0}},
        {"across to the second monitor", {1700, 100}, 400, 0, Point{2100, 100}, CustomSpot{"B", 2100 + 18 - 1920, 145}},
        {"far right stays on the second", {2900, 100}, 900, 0, Point{3200 - 175 - 18, 100},
         CustomSpot{"B", 3200 - 1920 - 175, 145}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto step = host::drag_to(SIDE_BY_SIDE, c.window, c.dx, c.dy, 1);
        ASSERT_EQ(step.has_value(), c.want.has_value());
        if (!step) continue;
        EXPECT_EQ(step->window, *c.want);
        EXPECT_EQ(step->spot, *c.spot);
        // The position the drag records places the window where the drag put it.
        EXPECT_EQ(host::place_for(SIDE_BY_SIDE, Area{}, 1, spot(step->spot.monitor, step->spot.x, step->spot.y)),
                  step->window);
    }
    // Without a monitor there is no work area to land in, so the drag gives no step at all.
    EXPECT_FALSE(host::drag_to({}, {0, 0}, 5, 5, 1));
}

// std::nullopt stands for automatic, both as input and as result. A name that is not in the list
// leads back to automatic, just as the last monitor does, so the cycle can start again.
TEST(NextMonitor, CyclesAutomaticThenEachMonitorThenAutomatic) {
    using Name = std::optional<std::string>;
    EXPECT_EQ(host::next_monitor(SIDE_BY_SIDE, std::nullopt), Name("A"));
    EXPECT_EQ(host::next_monitor(SIDE_BY_SIDE, "A"), Name("B"));
    EXPECT_EQ(host::next_monitor(SIDE_BY_SIDE, "B"), std::nullopt);
    EXPECT_EQ(host::next_monitor(SIDE_BY_SIDE, "GONE"), std::nullopt);
    EXPECT_EQ(host::next_monitor({}, std::nullopt), std::nullopt);
    EXPECT_EQ(host::next_monitor({}, "A"), std::nullopt);
}

TEST(FreezeCorner, TheSpotKeepsTheWindowWhereTheCornerPutIt) {
    struct Case {
        const char* name;
        std::vector<Monitor> monitors;
        Position position;
        std::uint32_t scale;
    };
    // The frozen spot leaves out the window offset, because place_for takes it off again. The
    // first case freezes to x = 1920 - 525 - 8 = 1387 and y = 1040 - 270 - 8 = 762, which places
    // the window at 1333, 627, as the corner does.
    const std::vector<Case> cases = {
        {"primary bottom right", SIDE_BY_SIDE, corner(Corner::BottomRight, 8), 3},
        {"second monitor top left", SIDE_BY_SIDE, corner(Corner::TopLeft, 16, "B"), 2},
        {"monitor above, top right", ABOVE, corner(Corner::TopRight, 0, "UP"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = host::freeze_corner(c.monitors, c.scale, c.position);
        ASSERT_TRUE(s);
        // The copy keeps its corner and margin, which must have no effect once the flag and the
        // spot are both set.
        Position frozen = c.position;
        frozen.custom = true;
        frozen.custom_spot = *s;
        EXPECT_EQ(host::place_for(c.monitors, Area{}, c.scale, frozen), host::place_for(c.monitors, Area{}, c.scale, c.position));
    }
    EXPECT_EQ(host::freeze_corner({}, 1, corner(Corner::TopLeft, 8)), std::nullopt);
    // A spot that already exists is not consulted: the corner is what is frozen.
    Position with_spot = spot("B", 7, 7);
    with_spot.corner = Corner::TopLeft;
    // The position itself names no monitor, so the corner goes on A although its spot names B. The
    // margin is not set here either: both 8s come from Position's default.
    EXPECT_EQ(host::freeze_corner(SIDE_BY_SIDE, 1, with_spot), (CustomSpot{"A", 8, 8}));
}

TEST(Monitors, ThePrimaryComesFirstAndTheOthersKeepTheirOrder) {
    // With the primary in third place, swapping it with the first entry would give main, two, one,
    // four; the expected order needs the others shifted instead.
    std::vector<host::Listed> listed = {{{"one", {}}, false}, {{"two", {}}, false}, {{"main", {}}, true}, {{"four", {}}, false}};
    std::vector<std::string> names;
    for (const Monitor& m : host::primary_first(listed)) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"main", "one", "two", "four"}));
    // The two share their full height but leave a gap in x from 10 to 20: a miss on one axis is
    // enough to be empty.
    EXPECT_TRUE(host::empty(host::intersect({0, 0, 10, 10}, {20, 0, 30, 10})));
    EXPECT_EQ(host::intersect({0, 0, 1920, 1080}, {0, 0, 3200, 1040}), (Area{0, 0, 1920, 1040}));
}
