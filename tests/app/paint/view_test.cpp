// The View's frames with small hand-made art: the order of the arena frame's passes and zones, the
// ground-set change, the HUD, the window frame's margins, the finishing pass, and the coins and effects.
#include "app/paint/view.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/paint/energy.hpp"
#include "app/assets/i18n.hpp"
#include "app/paint/paint.hpp"
#include "sim/base/fmath.hpp"
#include "sim/profile/economy.hpp"
#include "sim/profile/mastery.hpp"

namespace {

using Px = std::array<std::uint8_t, 4>;
using hot::Kind;

// Pixels are four bytes, red, green, blue, alpha, with rows packed one after another, so (x, y)
// starts at byte 4 * (x + width * y). The default width is the arena's 175; window frames need 211
// passed, otherwise the index lands in the wrong row. Nothing checks the range, so callers must
// keep x and y inside the canvas.
Px pixel(std::span<const std::uint8_t> canvas, int x, int y, int width = 175) {
    const std::size_t at = 4u * (x + static_cast<std::size_t>(width) * y);
    return {canvas[at], canvas[at + 1], canvas[at + 2], canvas[at + 3]};
}

art::Image solid(int w, int h, Px colour) {
    art::Image image{std::vector<std::uint8_t>(4u * w * h), w, h};
    for (int i = 0; i < w * h; ++i) std::copy(colour.begin(), colour.end(), image.pixels.begin() + 4 * i);
    return image;
}

// The first picture is pure red in the given shade, and the tests sample it at a platform's left
// edge and at ground column 1. The red value read there therefore tells which set was painted, and
// a cross-fade of two sets shows as a red value between their shades.
art::TileSet tile_set(int w, int h, std::uint8_t shade) {
    return {solid(w, h, {shade, 0, 0, 255}), solid(w, h, {0, shade, 0, 255}), std::nullopt, solid(w, h, {0, 0, shade, 255}), 0};
}

// Coins are single pixels whose red channel tells the sheet (denomination index) and green the frame;
// sheet 0 has one frame, sheet 20 none, the others four at 10 frames per second.
constexpr Px PLATFORM_LEFT[2] = {{100, 0, 0, 255}, {200, 0, 0, 255}};
// The order matches the potion pictures assigned in tiny_assets, so an index here is also the kind
// number the coin and flight tests use: kind 3 on the ground must show the last colour.
constexpr Px POTIONS[4] = {{250, 1, 1, 255}, {1, 250, 1, 255}, {1, 1, 250, 255}, {250, 250, 1, 255}};

// Art small enough to work out each expected pixel by hand. There are two platform sets and two
// ground sets, so a set number wraps modulo 2. The five buttons share one size and differ in their
// red value, which lets a single pixel identify a button.
art::Assets tiny_assets() {
    art::Assets a;
    a.platform_sets = {tile_set(4, 2, 100), tile_set(4, 2, 200)};
    a.ground_sets = {tile_set(5, 3, 60), tile_set(5, 3, 240)};
    a.ui_prestige = solid(9, 8, {10, 10, 10, 255});
    a.ui_outfits = solid(9, 8, {20, 20, 20, 255});
    a.ui_items = solid(9, 8, {30, 30, 30, 255});
    a.ui_upgrade = solid(9, 8, {40, 40, 40, 255});
    a.ui_menu = solid(9, 8, {50, 50, 50, 255});
    a.potion = solid(3, 5, POTIONS[0]);
    a.potion_energy = solid(3, 5, POTIONS[1]);
    a.potion_strength = solid(3, 5, POTIONS[2]);
    a.potion_speed = solid(3, 5, POTIONS[3]);
    for (std::uint8_t s = 0; s < art::COIN_SHEETS; ++s) {
        art::CoinSheet sheet;
        sheet.fps = 10;
        // A sheet with one frame and a sheet with none are the two edge cases of the animation:
        // the first has nothing to alternate with, the second has nothing to draw. The test of
        // ground coins relies on sheet 20 being empty.
        const int frames = s == 0 ? 1 : s == 20 ? 0 : 4;
        for (int f = 0; f < frames; ++f) sheet.frames.push_back(solid(1, 1, {s, static_cast<std::uint8_t>(100 + f), 7, 255}));
        a.coins.push_back(sheet);
    }
    return a;
}

// The texts are loaded once for the suite, while the View is a plain member and so is built anew
// for each test. Switches a test leaves set on its View, such as debug or shadow, do not reach the
// next test; the global energy::VSHIFT has no such protection.
class ViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(i18n::load(std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets" / "i18n").has_value());
    }

    // A world with nothing in it but the stage: no fighters, no coins.
    static world::World empty_world() {
        // The stage comes from the created world and stays; the lists of things drawn over it are
        // emptied. Tests that read or place fighters[0] must call World::create themselves,
        // because here that list has no first entry.
        world::World w = world::World::create(7, profile::Profile{});
        w.fighters.clear();
        w.coins.clear();
        w.items.clear();
        return w;
    }

    paint::View view = paint::View::create(tiny_assets());
};

hot::Zone zone(Kind k, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) { return {{k}, x, y, w, h}; }

// Counts pixels by alpha alone, starting at byte 3 and stepping by 4. Black shadow and faint smoke
// count as much as solid art, and a colour left under alpha 0 does not count.
int painted(std::span<const std::uint8_t> canvas) {
    int n = 0;
    for (std::size_t i = 3; i < canvas.size(); i += 4) n += canvas[i] != 0;
    return n;
}

// =================================================================================================
// Zones and the HUD

TEST_F(ViewTest, HudZonesFollowTheCoinZonesAndPrestigeNeedsStageFive) {
    // The buttons are 9 wide and start 11 columns apart, leaving a gap of 2. The prestige button
    // expected further down takes the next place to the left, 124 - 11 = 113, so the other four do
    // not move when it appears.
    const std::vector<hot::Zone> hud = {zone(Kind::OutfitsButton, 124, 80, 9, 8), zone(Kind::ItemsButton, 135, 80, 9, 8),
                                        zone(Kind::ShopButton, 146, 80, 9, 8), zone(Kind::MenuButton, 157, 80, 9, 8)};
    world::World w = world::World::create(7, profile::Profile{});
    EXPECT_EQ(view.scene(w, 0, std::nullopt, false).zones, hud);

    w.profile.best_stage = 5;
    world::GroundCoin coin;
    // A coin's kind is left at its default, which is what separates it from the potion made from
    // it below.
    coin.value = 10, coin.x = 50.0f, coin.y = 11.0f;
    world::GroundCoin potion = coin;
    potion.kind = 0;  // a potion has no zone
    world::GroundCoin off_grid = coin;
    off_grid.x = 100.5f, off_grid.y = 20.5f;
    w.coins = {coin, potion, off_grid};
    // The coin at whole coordinates gets 10 columns by 11 rows, from column 45 up to 55. The one
    // at half coordinates gets 11 by 10, from 95 up to 106. Both shapes are expected so that a
    // change in how the edges are rounded shows up, as well as a change in size.
    std::vector<hot::Zone> want = {zone(Kind::Coin, 45, 72, 10, 11), zone(Kind::Coin, 95, 63, 11, 10),
                                   zone(Kind::PrestigeButton, 113, 80, 9, 8)};
    // The vectors are compared element by element, so the order is part of the expectation: coins
    // as they stand in w.coins, then prestige, then the four fixed buttons.
    want.insert(want.end(), hud.begin(), hud.end());
    EXPECT_EQ(view.scene(w, 0, std::nullopt, false).zones, want);

    view.debug = true;
    const std::vector<hot::Zone> zones = view.scene(w, 0, std::nullopt, false).zones;
    // An ASSERT because the lines after it index past want.size(); with fewer zones they would
    // read beyond the vector. The debug toggles come last, 9 rows high at rows 1 and 11, which
    // leaves row 10 free between them.
    ASSERT_EQ(zones.size(), want.size() + 2);
    EXPECT_EQ(zones[want.size()].hot.kind, Kind::ImpactToggle);
    EXPECT_EQ(zones[want.size() + 1].hot.kind, Kind::SquishToggle);
    EXPECT_EQ(zones[want.size()].y, 1);
    EXPECT_EQ(zones[want.size() + 1].y, 11);
    EXPECT_EQ(zones[want.size()].h, 9);
}

// Each case is painted twice, once as given and once with nothing hovered on the same page, and
// the tooltip is recognised by the difference. Sinking is read from the menu button alone, so a
// press on another button must leave it where it is.
TEST_F(ViewTest, HoveredButtonsShowTooltipsAndSinkWhilePressed) {
    world::World w = empty_world();
    w.profile.best_stage = 5;
    // With the platforms lowered, the sampled rows hold only the ground strip, the buttons and the
    // tooltip. A raised platform could otherwise paint a pixel that the checks below take for
    // something else.
    for (stage::Platform& p : w.arena.platforms) p.raised = 0;
    struct Case {
        const char* rule;
        std::optional<hot::Hot> hovered;
        std::uint8_t page;
        bool pressed;
        bool tooltip;     // the tooltip's box on row 69
        bool menu_sunk;   // the menu button drawn a row lower
    };
    // The page and the press vary apart from the hover: an open page suppresses the tooltip, while
    // a press does not, and a press sinks the button under the pointer only.
    const Case cases[] = {
        {"nothing hovered", std::nullopt, 0, false, false, false},
        {"the items button", hot::Hot{Kind::ItemsButton}, 0, false, true, false},
        {"the menu button, pressed", hot::Hot{Kind::MenuButton}, 0, true, true, true},
        {"the prestige button never shows one", hot::Hot{Kind::PrestigeButton}, 0, false, false, false},
        {"only without a page open", hot::Hot{Kind::ItemsButton}, 4, false, false, false},
        {"pressed elsewhere", hot::Hot{Kind::ItemsButton}, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const paint::Frame f = view.scene(w, c.page, c.hovered, c.pressed);
        // The tooltip's box is what row 69 gains over the same frame with nothing hovered (an open
        // page draws its own box there).
        const paint::Frame plain = view.scene(w, c.page, std::nullopt, false);
        bool row69 = false;
        for (int x = 100; x < 175; ++x) row69 |= pixel(f.pixels, x, 69) != pixel(plain.pixels, x, 69);
        EXPECT_EQ(row69, c.tooltip);
        // At rest the menu button covers rows 80 to 87; sunk it covers 81 to 88. Row 88 is
        // therefore painted only when it is sunk, and row 80 shows its red value of 50 only when
        // it is not.
        EXPECT_EQ(pixel(f.pixels, 160, 88)[3] != 0, c.menu_sunk);
        EXPECT_EQ(pixel(f.pixels, 160, 80)[0] == 50, !c.menu_sunk);
    }
}

// Icons are 3 wide and their centres lie at 4 + 5 * n, counting from n = 0. The sixteenth has n =
// 15 and its centre at 79, so it covers columns 78 to 80 and rows 80 to 84. The fifteenth, centred
// on 74, starts at column 73 and is still the plain potion.
TEST_F(ViewTest, HeldPotionIconsRunLeftToRightAndTheCounterWraps) {
    world::World w = empty_world();
    w.profile.potions = 15;
    w.profile.energy_potions = 1;  // the sixteenth icon, centred on x 79
    paint::Frame f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, 78, 80), POTIONS[1]);
    EXPECT_EQ(pixel(f.pixels, 80, 84), POTIONS[1]);
    EXPECT_EQ(pixel(f.pixels, 73, 80), POTIONS[0]);
    EXPECT_EQ(pixel(f.pixels, 77, 85), (Px{16, 10, 8, 150})) << "the backdrop one pixel around";

    w.profile.potions = 255;
    w.profile.energy_potions = 1;    // icon 256, at x 1279
    w.profile.strength_potions = 1;  // icon 257 counts as 0 again and lands on the first
    f = view.scene(w, 0, std::nullopt, false);
    // Column 3 is the left edge of the first icon, centred on 4. The strength potion is drawn
    // after the 255 plain ones, so once its counter has wrapped from 256 to 0 it covers the
    // picture already there.
    EXPECT_EQ(pixel(f.pixels, 3, 80), POTIONS[2]);
}

// The gauge follows the weapon held by the first fighter, so this test needs a world that still
// has fighters. The same frame position is read for a weapon with mastery and one without, and
// must be clear for the latter.
TEST_F(ViewTest, MasteryDotsAndBarOnlyForWeaponsWithMastery) {
    world::World w = world::World::create(7, profile::Profile{});
    // The fighter stands well to the left of the gauge, which starts at column 80, so that its own
    // pixels do not fall on the sampled ones.
    w.fighters[0].x = 20.0f;
    w.fighters[0].held = items::Held{items::ItemKind::IronSword};
    paint::Frame f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, 95, 85), (Px{0x34, 0x2E, 0x2C, 255})) << "the empty bar is set";
    EXPECT_EQ(pixel(f.pixels, 95, 86)[3], 150) << "outlined below";
    const std::size_t n = mastery::dots(items::ItemKind::IronSword, 0).size();
    ASSERT_GT(n, 0u);
    // The row of dots is centred in 32 columns from column 80 with 3 columns to a dot. With 5
    // dots, for example, it would start at 80 + (32 - 15) / 2 = 88. The count is taken from
    // mastery::dots, so the check follows a change in the number of dots.
    const int first = 80 + (32 - 3 * static_cast<int>(n)) / 2;
    EXPECT_EQ(pixel(f.pixels, first, 82), (Px{0x8C, 0x8C, 0x9B, 255})) << "an empty dot's top-left";

    // Half the cost of the first dot puts the end of the filled part near the middle of the bar.
    // Column 82, near the left end, must then be filled and column 108, near the right end, still
    // empty.
    w.profile.weapon_xp[items::ItemKind::IronSword] = mastery::dot_cost(items::ItemKind::IronSword, 0) / 2;
    f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, 82, 85), (Px{0xBA, 0xA3, 0x30, 255})) << "half a level fills half the bar";
    EXPECT_EQ(pixel(f.pixels, 108, 85), (Px{0x34, 0x2E, 0x2C, 255}));

    w.fighters[0].held = items::Held{items::ItemKind::Pistol};
    f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, 95, 85)[3], 0);
}

TEST_F(ViewTest, ItemsPageKeepsItsOrderOnlyWhileScrollingOrBuying) {
    world::World w = empty_world();
    // Twenty-nine entries that are all 3 cannot be an order of different items. If the vector
    // comes back unchanged the cache was kept, and a newly worked out order cannot be mistaken for
    // it.
    const std::vector<std::size_t> cached(29, 3);
    struct Case {
        std::uint8_t page;
        std::optional<hot::Hot> hovered;
        std::size_t cached_entries;
        bool kept;
    };
    // The cache survives only when three things hold together: page 6 is open, the pointer is on a
    // scroll or buy button, and the cache has its full 29 entries. Each later case breaks one of
    // them. On page 6 a rejected cache is worked out again; on page 0 it is emptied.
    for (const Case& c : {Case{6, hot::Hot{Kind::ScrollUp}, 29, true}, Case{6, hot::Hot{Kind::BuyGood}, 29, true},
                          Case{6, hot::Hot{Kind::ScrollDown}, 29, true}, Case{6, hot::Hot{Kind::Back}, 29, false},
                          Case{6, std::nullopt, 29, false}, Case{6, hot::Hot{Kind::BuyGood}, 28, false},
                          Case{0, hot::Hot{Kind::BuyGood}, 29, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.page) << " " << c.cached_entries);
        // The cache is filled again for each case, since the previous call to scene may have
        // replaced or emptied it.
        view.items_order.assign(cached.begin(), cached.begin() + c.cached_entries);
        view.scene(w, c.page, c.hovered, false);
        if (c.kept)
            EXPECT_EQ(view.items_order, cached);
        else
            EXPECT_EQ(view.items_order, c.page == 6 ? paint::items_order_of(w) : std::vector<std::size_t>{});
    }
}

// =================================================================================================
// Ground, platforms and the ground-set change

TEST_F(ViewTest, GroundSetChangeSinksPlatformsAndCrossFadesTheGround) {
    world::World w = empty_world();
    // Points into the world's own platforms, so the later frames read the same one. The loop goes
    // through all of them and ends with the last raised platform; the ASSERT stops the test before
    // the pointer is used if there is none.
    const stage::Platform* raised = nullptr;
    for (const stage::Platform& p : w.arena.platforms)
        if (p.raised) raised = &p;
    ASSERT_NE(raised, nullptr);
    const int x0 = static_cast<int>(raised->x0);
    // World height grows upward while rows grow downward, with height 0 on row 89. A top of 20
    // gives row 69, and the same platform sunk by 15 gives row 84.
    const auto row_of = [&](float top) { return 89 - static_cast<int>(fmath::round(top)); };

    // Steady: the current set's platform at its top, the ground strip's top row at 78.
    w.ground_set = 1, w.prev_ground_set = 0, w.fade = 0;
    // Red tells the sets apart here: platform set 1 has 200 and ground set 1 has 240, while set 0
    // has 100 and 60.
    paint::Frame f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, x0, row_of(raised->top)), PLATFORM_LEFT[1]);
    EXPECT_EQ(pixel(f.pixels, 1, 78), (Px{240, 0, 0, 255}));

    // t = 90: the previous set, 15 lower; the ground a quarter of the way to the new set.
    w.fade = 90;
    f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, x0, row_of(raised->top - 15.0f)), PLATFORM_LEFT[0]);
    EXPECT_EQ(pixel(f.pixels, x0, row_of(raised->top))[3], 0);
    // The blend is in 256ths. A quarter of the way gives the new set a weight of 64 and the old
    // one 192, so the red is (11520 + 15360) / 256 = 105. The green and blue of both pictures are
    // 0 here and stay so.
    EXPECT_EQ(pixel(f.pixels, 1, 78), (Px{(60 * 192 + 240 * 64) / 256, 0, 0, 255}));

    // t = 30: the new set rising, 15 below its place.
    w.fade = 30;
    // The counter runs down, so 30 comes after 90. The platform is 15 below its place in both
    // frames, but the picture has changed from the old set to the new one in between.
    f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, x0, row_of(raised->top - 15.0f)), PLATFORM_LEFT[1]);

    // The same set before and after: one strip, no cross-fade.
    w.prev_ground_set = 3;  // 3 mod 2 is the current entry
    f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, 1, 78), (Px{240, 0, 0, 255}));

    // A platform sunk below row 77 is cleared before the ground strip is drawn.
    w.arena.platforms[1].raised = 1;
    // Column 20 lies inside this platform, and row 84 lies below the three rows of ground art that
    // start at 78. Whatever is seen there can only be the platform, which makes the pixel a clean
    // test of the clearing.
    w.arena.platforms[1].x0 = 10.0f, w.arena.platforms[1].x1 = 40.0f, w.arena.platforms[1].top = 20.0f;
    w.fade = 90;  // sunk to world height 5: row 84
    f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(f.pixels, 20, 84)[3], 0);
    w.fade = 0;
    // The top is set to 5 directly, which puts the platform on the same row 84 it reached by
    // sinking. The only difference left is that no set change is running, so the platform must
    // stay.
    w.arena.platforms[1].top = 5.0f;
    f = view.scene(w, 0, std::nullopt, false);
    EXPECT_NE(pixel(f.pixels, 20, 84)[3], 0) << "without a change nothing is cleared";
}

TEST_F(ViewTest, EmptyWorldPaintsStageGroundAndHudOnly) {
    const world::World w = empty_world();
    const paint::Frame f = view.scene(w, 0, std::nullopt, false);
    EXPECT_EQ(f.zones.size(), 4u);
    // Nothing above the highest platform's top.
    float highest = 0.0f;
    // Platforms that are not raised count as height 0 here, so they cannot push up the limit for
    // the empty area.
    for (const stage::Platform& p : w.arena.platforms) highest = std::max(highest, p.raised ? p.top : 0.0f);
    const int top_row = 89 - static_cast<int>(fmath::round(highest));
    // Rows are stored from the top, so the first 4 * 175 * top_row bytes are exactly the rows
    // above the highest platform. With a top of 30, that is the 59 rows from 0 to 58.
    EXPECT_EQ(painted(std::span(f.pixels).first(4u * 175 * top_row)), 0);
}

// =================================================================================================
// The window frame and finishing

TEST_F(ViewTest, WindowFramePlacesTheArenaAndPaintsTheTopMarginOnlyWhenNeeded) {
    world::World w = empty_world();
    // render_window finishes its frame while scene does not. Without shadow and at full opacity
    // the finishing changes nothing, and only then can the two be compared pixel for pixel.
    view.shadow = false;
    w.profile.options.opacity = 1.0f;
    const paint::Frame arena = view.scene(w, 0, std::nullopt, false);
    paint::Frame win = view.render_window(w, 0, std::nullopt, false);
    // The window is 211 by 135 pixels of 4 bytes: 211 * 135 * 4 = 113940. That leaves 18 columns
    // on each side of the 175-wide arena and 45 rows above its 90, with none below.
    ASSERT_EQ(win.pixels.size(), 113940u);
    EXPECT_EQ(win.zones, arena.zones) << "zones stay in arena pixels";
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 175; ++x) ASSERT_EQ(pixel(win.pixels, x + 18, y + 45, 211), pixel(arena.pixels, x, y));
    EXPECT_EQ(painted(std::span(win.pixels).first(4u * 211 * 45)), 0) << "no margin pass for an empty world";

    // A coin flying above the arena's top row (row -11) shows in the top margin at window row 34.
    world::CoinFlight flight;
    // Height 100 is row 89 - 100 = -11 of the arena, which is row 45 - 11 = 34 of the window;
    // column 60 becomes 60 + 18 = 78. The start column equals the present one, so the coin has no
    // sideways motion.
    flight.value = 10, flight.x = 60.0f, flight.y = 100.0f, flight.from_x = 60.0f;
    w.flights.push_back(flight);
    const std::uint8_t sheet = economy::denom_index(10);
    win = view.render_window(w, 0, std::nullopt, false);
    EXPECT_EQ(pixel(win.pixels, 78, 34, 211)[0], sheet);
    EXPECT_EQ(pixel(win.pixels, 78, 34, 211)[3], 255);
    // The top margin pass paints through the same drawing code with its rows shifted. The shift,
    // the offset and the pass flag, as well as the global in energy, must be back at rest
    // afterwards, or the next arena frame would be painted in the wrong place.
    EXPECT_EQ(view.y_shift, 0);
    EXPECT_EQ(view.window_offset, 0);
    EXPECT_FALSE(view.margin_pass);
    EXPECT_EQ(energy::VSHIFT, 0);

    // Margins hold nothing outside the arena's columns but what the side passes copy in.
    for (int y = 0; y < 135; ++y)
        for (const int x : {0, 17, 193, 210}) ASSERT_EQ(pixel(win.pixels, x, y, 211)[3], 0);
}

// Two Views paint the same world. One is never given pixels back and has its kept shadow reset
// each time, so it serves as the reference; the other reuses its buffers and keeps its shadow from
// step to step.
TEST_F(ViewTest, WindowFramesPaintedIntoHandedBackPixelsAreThoseOfNewOnes) {
    // A fighter goes from margin to margin and back to the middle, so that the side and top passes and
    // the shadow leave pixels outside the arena that a later frame must not show; the corner, the
    // opacity and the shadow switch change on the way. Pixels that are not the last frame's are let go.
    // The margin passes clear only the part of their canvas they copy: junk left in the rest must change
    // nothing.
    paint::View reused = paint::View::create(tiny_assets());
    world::World w = world::World::create(7, profile::Profile{});
    ASSERT_FALSE(w.fighters.empty());
    // Hurt, so that its bars show beside it, and with a coin flying above the arena.
    w.fighters[0].hp = w.fighters[0].stats.max_hp * 0.5f;
    world::CoinFlight flight;
    flight.value = 10, flight.y = 100.0f;
    struct Step {
        float x, y;
        profile::Corner corner;
        float opacity;
        bool shadow;
        bool junk;  // hand back pixels of no frame first
        bool flying = true;
    };
    // The steps alternate between places near an edge and places in the middle, because a leftover
    // shows only when a frame that painted a margin is followed by one that does not. The last
    // step also drops the flying coin, which leaves the top margin without it after eight frames
    // that had it.
    const Step steps[] = {
        {5.0f, 60.0f, profile::Corner::BottomRight, 1.0f, true, false},
        {90.0f, 0.0f, profile::Corner::BottomRight, 1.0f, true, false},
        {170.0f, 70.0f, profile::Corner::TopLeft, 0.6f, true, false},
        {170.0f, 0.0f, profile::Corner::TopLeft, 0.6f, true, false},
        {90.0f, 30.0f, profile::Corner::BottomLeft, 1.0f, false, true},
        {2.0f, 0.0f, profile::Corner::TopRight, 1.0f, true, false},
        {90.0f, 0.0f, profile::Corner::TopRight, 1.0f, true, false},
        {165.0f, 60.0f, profile::Corner::BottomRight, 1.0f, false, false},
        {90.0f, 0.0f, profile::Corner::BottomRight, 1.0f, false, false, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        w.fighters[0].x = s.x, w.fighters[0].y = s.y;
        // The coin moves with the fighter and starts where it is, so that it has no sideways
        // motion and its column follows the step.
        flight.x = flight.from_x = s.x;
        w.flights.clear();
        if (s.flying) w.flights.push_back(flight);
        w.position.corner = s.corner;
        w.profile.options.opacity = s.opacity;
        view.shadow = reused.shadow = s.shadow;
        // The buffer has the right size but every byte is 0xFF. If it were taken for the last
        // frame and only partly cleared, opaque white would show up in the comparison.
        if (s.junk) reused.give_back(std::vector<std::uint8_t>(paint::WINDOW_BYTES, 0xFF));
        // The scratch canvas is filled with junk before each frame, not just once, so a margin
        // pass that copied a part it had not cleared would fail at the step where it happened.
        reused.margin_scratch.assign(paint::ARENA_BYTES, 0xFF);
        view.window_shadow = paint::KeptShadow{};  // the reference's shadow worked out over the whole window
        const paint::Frame fresh = view.render_window(w, 0, std::nullopt, false);
        paint::Frame again = reused.render_window(w, 0, std::nullopt, false);
        ASSERT_EQ(again.pixels, fresh.pixels);
        // The margin passes painted the side or the top: coloured pixels, not the black of the shadow.
        int outside = 0;
        for (int y = 0; y < 135; ++y)
            for (int x = 0; x < 211; ++x) {
                // The arena occupies columns 18 to 192 from row 45 down; anything else is margin.
                // Requiring a colour other than black leaves out the shadow, which may reach the
                // margins without a margin pass.
                const Px p = pixel(fresh.pixels, x, y, 211);
                if ((x < 18 || x >= 193 || y < 45) && p[3] != 0 && (p[0] | p[1] | p[2]) != 0) ++outside;
            }
        if (s.x < 10.0f || s.x > 160.0f) {
            EXPECT_GT(outside, 0);
        }
        // Handing the buffer back comes last because it moves the pixels out of the frame, which
        // holds no picture after that.
        reused.give_back(std::move(again.pixels));
    }
}

TEST(Finish, DropShadowFallsTowardTheCornerAndNeverCoversPaint) {
    // One opaque pixel at (5, 5) of an 11 x 11 canvas. Below-right of it: S(5,5) = 1020 one step back
    // and S(4,4) = 255 two steps back; (1020 + 255) / 2 = 637; 637 * 127.5 / 4080 rounds to 20.
    struct Case {
        profile::Corner corner;
        int x, y;
        std::uint8_t alpha;
    };
    // The pixel beside the opaque one gets less: for (6, 5), one step back is (5, 4), which
    // touches it only along an edge and sums to 510, and two steps back sums to 0. 510 / 2 = 255,
    // and 255 * 127.5 / 4080 rounds to 8. Pixels on the side away from the corner get nothing.
    const Case cases[] = {
        {profile::Corner::BottomRight, 6, 6, 20},  {profile::Corner::BottomRight, 7, 7, 20},
        {profile::Corner::BottomRight, 6, 5, 8},   {profile::Corner::BottomRight, 4, 4, 0},
        {profile::Corner::BottomRight, 5, 4, 0},   {profile::Corner::TopLeft, 4, 4, 20},
        {profile::Corner::TopLeft, 6, 6, 0},       {profile::Corner::BottomLeft, 4, 6, 20},
        {profile::Corner::TopRight, 6, 4, 20},     {profile::Corner::TopRight, 4, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.corner) << " " << c.x << "," << c.y);
        std::vector<std::uint8_t> canvas(4 * 11 * 11, 0);
        canvas[4 * (5 * 11 + 5) + 0] = 200, canvas[4 * (5 * 11 + 5) + 3] = 255;
        paint::View::finish(true, canvas, 11, c.corner, 1.0f);
        // The shadow is black and lives in alpha alone, so the red of the pixel casting it must
        // not leak into its surroundings.
        EXPECT_EQ(pixel(canvas, c.x, c.y, 11), (Px{0, 0, 0, c.alpha}));
        EXPECT_EQ(pixel(canvas, 5, 5, 11), (Px{200, 0, 0, 255}));
    }
    std::vector<std::uint8_t> canvas(4 * 11 * 11, 0);
    canvas[4 * (5 * 11 + 5) + 3] = 255;
    paint::View::finish(false, canvas, 11, profile::Corner::BottomRight, 1.0f);
    EXPECT_EQ(painted(canvas), 1) << "no shadow when switched off";
}

TEST(Finish, OpacityScalesAlphaFromThirtyFivePercent) {
    struct Case {
        float opacity;
        std::uint8_t alpha;  // of an opaque pixel
    };
    for (const Case& c : {Case{0.2f, 89}, Case{0.35f, 89}, Case{0.5f, 127}, Case{0.9995f, 255}, Case{1.0f, 255},
                          Case{7.0f, 255}, Case{std::nanf(""), 89}}) {
        SCOPED_TRACE(c.opacity);
        std::vector<std::uint8_t> canvas = {10, 20, 30, 255, 1, 2, 3, 0};
        paint::View::finish(false, canvas, 2, profile::Corner::BottomRight, c.opacity);
        EXPECT_EQ(canvas, (std::vector<std::uint8_t>{10, 20, 30, c.alpha, 1, 2, 3, 0}));
    }
}

TEST(Finish, TheKeptShadowPaintsWhatThePlainFinishPaintsFrameAfterFrame) {
    // Frames that change a little (a blob moves, a pixel appears, a strip fades), a lot (a new picture),
    // not at all, at the window's edges, with the corner, the size, the switch and the opacity changing.
    // A second kept shadow is told, most frames, a box holding every pixel with alpha.
    std::mt19937 rng(46);
    // The remainder is taken by hand because the numbers of std::mt19937 are fixed by the standard
    // while those of the library's distributions are not. A failing frame number then means the
    // same picture with each standard library. The argument must be above 0.
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Both are kept over all 400 frames, since what is tested is the state carried from one frame
    // to the next. The first is never told a box; the second is told one on most frames.
    paint::KeptShadow kept, boxed;
    int width = 211, height = 135;
    std::vector<std::uint8_t> canvas(4u * width * height, 0);
    const profile::Corner corners[] = {profile::Corner::BottomRight, profile::Corner::BottomLeft, profile::Corner::TopRight,
                                     profile::Corner::TopLeft};
    profile::Corner corner = profile::Corner::BottomRight;
    // Pixels outside the canvas are dropped, so a blob may hang over an edge. The colour comes
    // from the position, which makes a pixel copied to the wrong place visible, and an alpha of 0
    // turns the blob into an eraser.
    const auto put = [&](int x, int y, std::uint8_t a) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &canvas[4u * (static_cast<std::size_t>(y) * width + x)];
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7, p[3] = a;
    };
    for (int frame = 0; frame < 400; ++frame) {
        SCOPED_TRACE(frame);
        // Of the 20 outcomes, 0 changes the corner, 1 the size, 2 draws a new picture, 3 to 11 put
        // down one blob and 12 to 19 change nothing. The canvas is carried over, so the small
        // changes add up.
        const int what = below(20);
        if (what == 0) {
            corner = corners[below(4)];
        } else if (what == 1) {
            // The canvas is rebuilt at once, since its length must match the new width and height.
            // The sizes run from 5 by 3 up to 224 by 142, so they include canvases barely larger
            // than the shadow's reach as well as some larger than the window.
            width = 5 + below(220), height = 3 + below(140);
            canvas.assign(4u * width * height, 0);
        } else if (what == 2) {
            for (std::size_t i = 3; i < canvas.size(); i += 4) canvas[i] = below(3) == 0 ? static_cast<std::uint8_t>(rng()) : 0;
        } else if (what < 12) {
            // The blob's corner runs from 3 before the first column or row to 2 beyond the last,
            // so some blobs are cut by an edge and a few miss the canvas. One blob in four erases.
            const int x = below(width + 6) - 3, y = below(height + 6) - 3, w = 1 + below(9), h = 1 + below(9);
            const auto a = static_cast<std::uint8_t>(below(4) == 0 ? 0 : 1 + below(255));
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) put(x + i, y + j, a);
        }  // else: the same picture again
        // Finishing works in place, so each way gets its own copy. The unfinished canvas stays as
        // it is for the next frame and for telling below which pixels were added by the shadow.
        std::vector<std::uint8_t> plain = canvas, fast = canvas, in_box = canvas;
        const bool on = below(10) != 0;
        const float opacity = below(4) == 0 ? 0.35f + 0.1f * static_cast<float>(below(7)) : 1.0f;
        paint::Box alpha;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (canvas[4u * (static_cast<std::size_t>(y) * width + x) + 3] != 0) alpha.add(x, y);
        // No box and an empty box mean different things: the first says nothing about where the
        // alpha is, the second says that there is none.
        std::optional<paint::Box> live;
        if (below(4) != 0) {
            // The box may be up to 2 larger than needed on each side and may then reach past the
            // canvas. It has to contain the alpha, not fit it tightly; an empty one is passed on
            // without being grown.
            const int grow = below(3);
            live = alpha.empty() ? alpha
                                 : paint::Box{alpha.x0 - grow, alpha.y0 - grow, alpha.x1 + grow, alpha.y1 + grow};
        }
        paint::View::finish(on, plain, width, corner, opacity);
        paint::View::finish_kept(kept, on, fast, width, corner, opacity);
        paint::View::finish_kept(boxed, on, in_box, width, corner, opacity, live);
        ASSERT_EQ(fast, plain) << width << " x " << height << " corner " << int(corner) << " on " << on;
        ASSERT_EQ(in_box, plain) << "told a box: " << width << " x " << height << " on " << on;
        // Every pixel the shadow was laid on lies in the box that says where it was laid.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t at = 4u * (static_cast<std::size_t>(y) * width + x);
                // A pixel was laid by the shadow if it had no alpha before and has some after.
                // Pixels that were painted already are skipped, and so are those the shadow did
                // not reach. The bounds of the box are inclusive on both ends.
                if (canvas[at + 3] != 0 || fast[at + 3] == 0) continue;
                ASSERT_TRUE(x >= kept.laid.x0 && x <= kept.laid.x1 && y >= kept.laid.y0 && y <= kept.laid.y1)
                    << x << "," << y;
            }
    }
}

// The expected frame comes from a second View by way of scene and the plain finish, which keep no
// shadow between frames. A difference therefore points to what render carried over.
TEST_F(ViewTest, ArenaFramesRenderedOneAfterAnotherAreFinishedAsEachAlone) {
    // `render` keeps the shadow of the frame it finished last: the world's fighters fight on, the corner,
    // the shadow switch and the opacity change on the way, and a frame of another world comes between.
    paint::View plain = paint::View::create(tiny_assets());
    world::World w = world::World::create(7, profile::Profile{});
    ASSERT_FALSE(w.fighters.empty());
    const world::World other = empty_world();
    const profile::Corner corners[] = {profile::Corner::BottomRight, profile::Corner::TopLeft, profile::Corner::BottomLeft,
                                     profile::Corner::TopRight};
    // The changes run on different periods: the corner every 40 frames, the opacity every 70, the
    // shadow switch every 50, and the other world at frames 30, 90, 150 and 210. They therefore
    // fall together in some frames and apart in others. Three ticks pass between frames.
    for (int frame = 0; frame < 240; ++frame) {
        SCOPED_TRACE(frame);
        for (int i = 0; i < 3; ++i) w.step();
        w.position.corner = corners[(frame / 40) % 4];
        w.profile.options.opacity = frame % 70 < 10 ? 0.5f : 1.0f;
        view.shadow = plain.shadow = frame % 50 >= 5;
        const world::World& shown = frame % 60 == 30 ? other : w;
        paint::Frame expected = plain.scene(shown, 0, std::nullopt, false);
        // The corner and the opacity are read from the world that is shown, which at the
        // interposed frames is not the one being stepped.
        paint::View::finish(plain.shadow, expected.pixels, paint::ARENA_W, shown.position.corner,
                            shown.profile.options.opacity);
        ASSERT_EQ(view.render(shown, 0, std::nullopt).pixels, expected.pixels);
    }
}

TEST(Finish, AKeptShadowToldWhereTheAlphaIsForgetsWhatMovedAway) {
    // One blob, cleared and drawn again elsewhere each frame, the box told being the blob's own: the
    // pixels it leaves lie outside the box it is told of now. Frames with the shadow off, or told no
    // box, come in between.
    const int width = 40, height = 30;
    struct Frame {
        int x, y;
        bool on = true;    // the shadow
        bool told = true;  // the blob's box given
    };
    // The first run goes from overlapping places to distant ones, over the edges, to (-10, -10)
    // where nothing is painted, and then stands still. The second switches the shadow off for one
    // frame and then shows the same place with it on; the third leaves out the box for one frame.
    // After both, the old place must not be taken for current.
    const std::vector<std::vector<Frame>> runs = {
        {{2, 2}, {3, 2}, {30, 20}, {-2, 27}, {35, -1}, {-10, -10}, {18, 12}, {18, 12}},
        {{2, 2}, {30, 20, false}, {30, 20}, {2, 2}},
        {{2, 2}, {30, 20, true, false}, {2, 2}, {30, 20}},
    };
    for (std::size_t run = 0; run < runs.size(); ++run) {
        // Each run begins with nothing kept, so what it shows does not depend on the run before.
        paint::KeptShadow kept;
        for (std::size_t i = 0; i < runs[run].size(); ++i) {
            const Frame& at = runs[run][i];
            SCOPED_TRACE("run " + std::to_string(run) + " frame " + std::to_string(i));
            std::vector<std::uint8_t> canvas(4u * width * height, 0);
            paint::Box blob;
            for (int y = at.y; y < at.y + 4; ++y)
                for (int x = at.x; x < at.x + 5; ++x) {
                    if (x < 0 || y < 0 || x >= width || y >= height) continue;
                    canvas[4u * (static_cast<std::size_t>(y) * width + x) + 3] = 200;
                    // Only pixels that land on the canvas are added. For the blob at (-10, -10)
                    // the box stays empty and is still handed over, which says that the frame has
                    // no alpha at all.
                    blob.add(x, y);
                }
            std::vector<std::uint8_t> plain = canvas;
            const std::optional<paint::Box> live = at.told ? std::optional<paint::Box>(blob) : std::nullopt;
            paint::View::finish(at.on, plain, width, profile::Corner::TopLeft, 1.0f);
            paint::View::finish_kept(kept, at.on, canvas, width, profile::Corner::TopLeft, 1.0f, live);
            ASSERT_EQ(canvas, plain);
        }
    }
}

// =================================================================================================
// Coins and effects

TEST(CoinFrame, PlaysForwardAndBack) {
    std::vector<std::size_t> frames;
    // At 10 frames a second a step lasts 6 ticks, so this samples one age from each step. Neither
    // end is shown twice: four frames make a cycle of 6 steps, or 36 ticks, and age 36 is back at
    // frame 0.
    for (std::uint16_t age = 0; age < 42; age += 6) frames.push_back(paint::coin_frame(4, 10, age, 0));
    EXPECT_EQ(frames, (std::vector<std::size_t>{0, 1, 2, 3, 2, 1, 0}));
    EXPECT_EQ(paint::coin_frame(4, 10, 5, 0), 0u) << "a step lasts 60 / fps ticks";
    EXPECT_EQ(paint::coin_frame(4, 10, 0, 4), 2u) << "the spin starts it further on";
    // Playing n frames forward and back takes 2 * (n - 1) steps, which is 0 for a single frame, so
    // that case cannot go through a remainder by the cycle length.
    EXPECT_EQ(paint::coin_frame(1, 10, 77, 200), 0u);
    EXPECT_EQ(paint::coin_frame(4, 0, 1, 0), 0u) << "a rate of 0 counts as 1: one step a second";
    // 60 / 1000 is 0 in whole numbers; the step is held at one tick at least, so age 3 is step 3.
    EXPECT_EQ(paint::coin_frame(4, 1000, 3, 0), 3u) << "faster than the tick: one frame a tick";
    // The spin passes 255 and wraps many times over these ages, so the frame number has to stay in
    // range for unrelated pairs of age and spin.
    for (std::uint16_t age = 0; age < 400; ++age)
        for (const std::size_t n : {2u, 3u, 7u}) ASSERT_LT(paint::coin_frame(n, 12, age, static_cast<std::uint8_t>(age * 13)), n);
}

TEST_F(ViewTest, GroundCoinsRestOnTheirPositionAndSmallRainCoinsAreRainbows) {
    // The smallest value of each denomination index.
    const auto value_of = [](std::uint8_t index) {
        // Searches upward from 1, one value at a time, for the first whose index is large enough.
        // That is quick for the small indexes used here, and the test does not have to repeat the
        // table of denominations.
        money::u128 v = 1;
        while (economy::denom_index(v) < index) v += 1;
        return v;
    };
    struct Case {
        std::uint8_t index;
        std::uint8_t from_rain;
        bool own_colours;
    };
    // Index 2 is tried both from rain and not, so the origin alone decides between them. Index 3
    // from rain keeps its own colours, which puts the limit between 2 and 3.
    for (const Case& c : {Case{2, 0, true}, Case{2, 1, false}, Case{3, 1, true}, Case{0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.index) << " " << int(c.from_rain));
        world::GroundCoin coin;
        // Column 40.4 rounds to 40 and height 30.5 rounds up to 31, so the single pixel is
        // expected on row 58.
        coin.value = value_of(c.index), coin.x = 40.4f, coin.y = 30.5f, coin.from_rain = c.from_rain, coin.rain_spin = 90;
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        view.coins(canvas, {coin});
        const Px p = pixel(canvas, 40, 89 - 31);  // a 1x1 picture resting on row 90 - 31 - 1
        EXPECT_EQ(p[3], 255);
        EXPECT_EQ(p[0] == c.index && p[1] == 100, c.own_colours);
    }
    // Potions use their images; a sheet without frames draws nothing.
    world::GroundCoin potion;
    potion.kind = 3, potion.x = 40.0f, potion.y = 11.0f;
    world::GroundCoin huge;
    // The largest value there is falls into index 20, the sheet that was made without frames. The
    // ASSERT keeps the case meaningful should the denominations change.
    huge.value = ~money::u128{0}, huge.x = 90.0f, huge.y = 11.0f;
    ASSERT_EQ(economy::denom_index(huge.value), 20);
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    view.coins(canvas, {potion, huge});
    EXPECT_EQ(pixel(canvas, 39, 74), POTIONS[3]);
    // The potion's 3 by 5 picture accounts for all 15 pixels, so the huge coin added none. Resting
    // at height 11 its lowest row is 90 - 11 - 1 = 78 and its top row 74.
    EXPECT_EQ(painted(canvas), 15);
}

TEST_F(ViewTest, CoinFlightTrailsBehindItsMotion) {
    struct Case {
        float from_x;
        int side;  // where the trail lies
    };
    // Coming from column 40 the coin moves right and the trail lies to the left; from 60 it is the
    // other way round. Height 39 puts the coin on row 50. The trail points lie 2 and 4 columns
    // behind it, each a row lower than the one before, and the second has half the alpha.
    for (const Case& c : {Case{40.0f, -1}, Case{60.0f, +1}}) {
        SCOPED_TRACE(c.from_x);
        world::CoinFlight f;
        f.value = 10, f.x = 50.0f, f.y = 39.0f, f.from_x = c.from_x;
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        view.coin_flights(canvas, {f});
        EXPECT_EQ(pixel(canvas, 50 + 2 * c.side, 51), (Px{255, 215, 110, 140}));
        EXPECT_EQ(pixel(canvas, 50 + 4 * c.side, 52), (Px{255, 215, 110, 70}));
        EXPECT_EQ(pixel(canvas, 50 - 2 * c.side, 51)[3], 0);
        EXPECT_EQ(pixel(canvas, 50, 50)[3], 255);
    }
}

TEST_F(ViewTest, PotionFlightTrailAndNothingWithoutAPotion) {
    world::World w = empty_world();
    w.potion_flight = fighter::NO_POTION;
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    view.potion_flight(canvas, w);
    EXPECT_EQ(painted(canvas), 0);

    w.potion_flight = 1;
    // Height 30 puts the potion's middle on row 59, so its 3 by 5 picture starts at (79, 57). The
    // trail points stand 3, 6 and 9 columns behind its centre with falling alpha.
    w.drink_from = {100.0f, 20.0f};
    w.drink_at = {80.0f, 30.0f};  // flying left: the trail to the right
    w.drink_tick = 1;
    view.potion_flight(canvas, w);
    EXPECT_EQ(pixel(canvas, 83, 60), (Px{190, 255, 190, 150}));
    EXPECT_EQ(pixel(canvas, 86, 62), (Px{190, 255, 190, 90}));
    EXPECT_EQ(pixel(canvas, 89, 62), (Px{190, 255, 190, 40}));
    EXPECT_EQ(pixel(canvas, 79, 57), POTIONS[1]);
}

TEST(HealSparkles, FadeAndRiseAsTheTimerRunsDown) {
    world::World w = world::World::create(7, profile::Profile{});
    w.fighters[0].x = 60.0f, w.fighters[0].y = 11.0f;
    struct Case {
        std::uint8_t glow;
        int rise;  // rows of the first sparkle above the feet row (78)
        std::uint8_t alpha;
    };
    // The alpha is the timer's share of 30: 255 * 2 / 30 = 17. The side pixel has half of that in
    // whole numbers, 8, or 127 at the start. The rise grows from 6 to 20 rows while the timer
    // drops from 30 to 2.
    for (const Case& c : {Case{30, 6, 255}, Case{2, 20, 17}}) {
        SCOPED_TRACE(int(c.glow));
        w.heal_glow = c.glow;
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        paint::View::heal_sparkles(0, canvas, w);
        EXPECT_EQ(pixel(canvas, 53, 78 - c.rise), (Px{140, 255, 150, c.alpha}));
        EXPECT_EQ(pixel(canvas, 52, 78 - c.rise), (Px{90, 220, 110, static_cast<std::uint8_t>(c.alpha / 2)}));
        EXPECT_EQ(painted(canvas), 25);
    }
    w.heal_glow = 0;
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    paint::View::heal_sparkles(0, canvas, w);
    // The timer is set back to 30 before the fighters are removed. Otherwise the 0 above would
    // already explain an empty canvas, and the missing fighter would not be tested.
    w.heal_glow = 30;
    w.fighters.clear();
    paint::View::heal_sparkles(0, canvas, w);
    EXPECT_EQ(painted(canvas), 0);
}

TEST(Blasts, CoreFirstThenAFadingRing) {
    // Centre at column 87, row 45.
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    paint::View::blasts(0, canvas, {{87.0f, 44.0f, 0}});
    EXPECT_EQ(pixel(canvas, 90, 45), (Px{255, 248, 210, 255})) << "the core covers the ring of radius 4";
    EXPECT_EQ(pixel(canvas, 87 + 27, 45), (Px{255, 248, 210, 255}));

    // The canvas is made anew, because the opaque core of the first blast would show through the
    // faint pixels checked here.
    canvas = paint::arena_canvas();
    paint::View::blasts(0, canvas, {{87.0f, 44.0f, 21}});
    EXPECT_EQ(pixel(canvas, 87, 45), (Px{255, 248, 210, 11})) << "a core of radius 0 still holds its centre";
    EXPECT_EQ(pixel(canvas, 87 + 35, 45), (Px{255, 140, 40, 11}));
    EXPECT_EQ(pixel(canvas, 88, 45)[3] == 0 || pixel(canvas, 88, 45)[0] == 120, true) << "only smoke inside";
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 175; ++x) {
            // Goes over the whole arena so that nothing else can hide between the sampled points.
            // Each pixel must be clear, ring, or smoke at alpha 5, with the centre left out
            // because it holds the core.
            const Px p = pixel(canvas, x, y);
            ASSERT_TRUE(p[3] == 0 || p == (Px{255, 140, 40, 11}) || p == (Px{120, 110, 104, 5}) ||
                        (x == 87 && y == 45))
                << "no flame or sparks at age 21: " << x << "," << y;
        }
    // Row shift moves the blast down.
    canvas = paint::arena_canvas();
    // Height 89 is row 0; the shift of 45 moves it to row 45.
    paint::View::blasts(45, canvas, {{87.0f, 89.0f, 0}});
    EXPECT_EQ(pixel(canvas, 87, 45)[3], 255);
}

TEST(Shards, ColourByVariantFadingOverTwentyTwoTicks) {
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    const paint::View view;
    // The last two numbers of each shard are its age and its variant. At age 11 of 22 half the
    // alpha is left, cut to 127, and at age 30 nothing is drawn. Variant 9 still gets a colour, so
    // a number beyond the named variants must not index past a table.
    view.shards(canvas, {{10.0f, 80.0f, 0, 0, 0, 0}, {20.0f, 80.0f, 0, 0, 11, 1}, {30.0f, 80.0f, 0, 0, 30, 2},
                         {40.0f, 80.0f, 0, 0, 0, 9}});
    EXPECT_EQ(pixel(canvas, 10, 9), (Px{176, 91, 0, 255}));
    EXPECT_EQ(pixel(canvas, 20, 9), (Px{15, 105, 15, 127}));
    EXPECT_EQ(pixel(canvas, 30, 9)[3], 0);
    EXPECT_EQ(pixel(canvas, 40, 9), (Px{190, 230, 190, 255}));
}

TEST(EnergyShots, EachKindDrawsWhereItShould) {
    // The first fighter is the player and the second an enemy. A shot's owner selects the palette,
    // so the beam below is drawn for owner 0, for owner 1, and for an owner that neither fighter
    // has.
    const std::vector<fighter::Fighter> fighters = {
        fighter::Fighter::fresh(0, 40.0f, world::SPARRING_STATS, {}, 1),
        fighter::Fighter::fresh(1, 120.0f, world::SPARRING_STATS, {}, 2)};
    const auto draw = [&](shot::Projectile s) {
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        energy::shots(canvas, {s}, fighters);
        return canvas;
    };
    shot::Projectile beam;
    beam.kind = shot::ProjectileKind::Beam, beam.move = moves::MoveId::KiBeam, beam.x = 50.0f, beam.y = 40.0f;
    beam.h = 6.0f, beam.length = 0.5f;
    EXPECT_EQ(painted(draw(beam)), 0) << "a beam shorter than 1 is not drawn";
    beam.length = 30.0f;
    auto canvas = draw(beam);
    // The beam runs right from column 50 for 30 columns, so column 65 is about its middle, and
    // height 40 is row 49.
    EXPECT_EQ(pixel(canvas, 65, 49), (Px{225, 240, 255, 255})) << "the player's core along the beam";
    beam.owner = 1;
    canvas = draw(beam);
    EXPECT_EQ(pixel(canvas, 65, 49), (Px{255, 236, 255, 255})) << "the enemies' core";
    beam.owner = 99;
    EXPECT_EQ(pixel(draw(beam), 65, 49), (Px{225, 240, 255, 255})) << "an unknown owner takes the player's palette";

    shot::Projectile gun;
    // The shot flies right, so one pixel is lit ahead of its head and the tail fades behind it.
    // The total of 5 checked below catches stray pixels that the four samples would miss.
    gun.move = moves::MoveId::PistolShot, gun.x = 100.5f, gun.y = 39.5f, gun.vx = 3.0f, gun.age = 5;
    canvas = draw(gun);
    EXPECT_EQ(pixel(canvas, 100, 49), (Px{255, 255, 255, 255})) << "the head is set";
    EXPECT_EQ(pixel(canvas, 101, 49), (Px{255, 236, 170, 255})) << "one ahead";
    EXPECT_EQ(pixel(canvas, 99, 49), (Px{255, 236, 170, 140}));
    EXPECT_EQ(pixel(canvas, 97, 49), (Px{255, 236, 170, 40}));
    EXPECT_EQ(painted(canvas), 5);

    gun.move = moves::MoveId::LaserBolt, gun.w = 6.0f;
    canvas = draw(gun);
    // Each point's disc is blended before its pixel is set, so the next point's disc tints the head.
    EXPECT_EQ(pixel(canvas, 100, 49), (Px{129, 255, 129, 255}));
    EXPECT_EQ(pixel(canvas, 96, 49), (Px{0, 255, 0, 255})) << "the last two points";
    EXPECT_EQ(pixel(canvas, 95, 49), (Px{0, 255, 0, 255}));

    shot::Projectile wave;
    wave.kind = shot::ProjectileKind::Wave, wave.move = moves::MoveId::MagicWave, wave.x = 80.0f, wave.y = 40.0f;
    wave.h = 10.0f, wave.life = 40, wave.facing = 1;
    canvas = draw(wave);
    EXPECT_EQ(pixel(canvas, 81, 49), (Px{220, 255, 250, 240})) << "the middle of the crescent leads";
    EXPECT_EQ(pixel(canvas, 80, 49), (Px{70, 230, 210, 170}));
    EXPECT_EQ(pixel(canvas, 78, 49), (Px{70, 230, 210, 40}));
    // The age now equals the life of 40, which is the first moment the wave must leave nothing on
    // the canvas.
    wave.age = 40;
    EXPECT_EQ(painted(draw(wave)), 0) << "faded out at the end of its life";

    // Shifted rows for the top margin.
    energy::VSHIFT = 45;
    shot::Projectile ki;
    ki.x = 60.0f, ki.y = 100.0f, ki.w = 4.0f;
    canvas = draw(ki);
    // The shift is a global that other tests read, and the window frame test expects it to be 0,
    // so it is put back straight after the drawing. Without the shift, height 100 would be row
    // -11, above the canvas; with it the centre comes to row 34.
    energy::VSHIFT = 0;
    EXPECT_EQ(pixel(canvas, 59, 33), (Px{225, 240, 255, 255}));
}

TEST_F(ViewTest, EffectsAtAndBeyondTheEdgesWriteOnlyInsideTheCanvas) {
    world::World w = world::World::create(7, profile::Profile{});
    // The spots go from just inside the corners, to clearly outside, to numbers too large for an
    // int and not-a-number. The last two matter because converting such a float to an integer has
    // no defined result in C++, so it must be caught before a column or row is computed.
    const std::array<std::array<float, 2>, 6> spots = {{{0, 89}, {174, 0}, {-40, 50}, {220, 200}, {1e9f, -1e9f}, {NAN, NAN}}};
    for (const auto& [x, y] : spots) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        w.fighters[0].x = x, w.fighters[0].y = y;
        w.heal_glow = 30;
        world::GroundCoin coin;
        coin.value = 1000, coin.x = x, coin.y = y;
        world::CoinFlight flight;
        flight.value = 1000, flight.x = x, flight.y = y;
        w.coins = {coin};
        w.flights = {flight};
        w.blasts = {{x, y, 3}};
        w.shards = {{x, y, 0, 0, 1, 0}};
        w.potion_flight = 2;
        w.drink_at = {x, y};
        shot::Projectile ki, beam, wave, gun;
        ki.x = beam.x = wave.x = gun.x = x;
        ki.y = beam.y = wave.y = gun.y = y;
        // The sizes are chosen to cross the canvas from wherever they start: a beam of 400 is more
        // than twice the arena's width, so its columns have to be cut to the canvas and not just
        // its starting point.
        ki.w = 6.0f, beam.kind = shot::ProjectileKind::Beam, beam.length = 400.0f, beam.h = 9.0f;
        beam.facing = -1, wave.kind = shot::ProjectileKind::Wave, wave.h = 30.0f, wave.life = 9;
        gun.move = moves::MoveId::LaserBolt, gun.w = 40.0f, gun.vx = -3.0f;
        w.shots = {ki, beam, wave, gun};
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        // 64 marked bytes follow the canvas in the same buffer. The painter is given a span of the
        // arena's size only, so a write past the last pixel changes a mark instead of going
        // unnoticed.
        canvas.resize(canvas.size() + 64, 0xAB);
        view.front_layer(std::span(canvas.data(), paint::ARENA_BYTES), w);
        for (std::size_t i = paint::ARENA_BYTES; i < canvas.size(); ++i) ASSERT_EQ(canvas[i], 0xAB);
        // The margin passes draw the same effects with shifted rows and columns, which puts them
        // at other edges. The frame itself is not compared; the call only has to come back.
        view.render_window(w, 0, std::nullopt, false);
    }
}

TEST(Tunings, EnvironmentTextsAreReadLeniently) {
    struct Case {
        const char* text;
        float value;
    };
    // Blanks around the number are ignored and the result is held between 0 and 1, which is why
    // infinity gives 1. Text that is missing, empty, not a number or followed by other characters
    // gives the fallback of 0.25, which no valid case here uses as its value.
    for (const Case& c : {Case{nullptr, 0.25f}, Case{" 0.5\n", 0.5f}, Case{"2", 1.0f}, Case{"-1", 0.0f},
                          Case{"abc", 0.25f}, Case{"", 0.25f}, Case{"nan", 0.25f}, Case{"+0.75", 0.75f},
                          Case{"0.5x", 0.25f}, Case{"inf", 1.0f}}) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        EXPECT_EQ(paint::unit_setting(c.text, 0.25f), c.value);
    }
    struct Switch {
        const char* text;
        bool on;
    };
    // Only a lone 0, with or without blanks around it, switches the setting off. Unset means on,
    // and so does other text, including "00" and "off".
    for (const Switch& c : {Switch{nullptr, true}, Switch{"0", false}, Switch{" 0\t", false}, Switch{"00", true},
                            Switch{"off", true}, Switch{"1", true}}) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        EXPECT_EQ(paint::spread_setting(c.text), c.on);
    }
}

}  // namespace
