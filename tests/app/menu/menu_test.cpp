// The in-window menu: the zones of its pages, its widgets, and every page in every language laid out
// without a text running out of its box or over another text, with a glyph for every character.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/assets/art.hpp"
#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/menu/menu.hpp"
#include "app/paint/paint.hpp"
#include "app/assets/text_keys.hpp"
#include "app/paint/view.hpp"
#include "sim/base/utf8.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/profile/economy.hpp"

namespace {

using hot::Hot;
using hot::Kind;
using hot::Zone;

// The shipped asset tree, loaded once (it also installs the catalogs and the glyphs).
const art::Assets& assets() {
    // Built at the first call and shared from then on, so tests that need only the catalogs and
    // glyphs call it and drop the result. A failed load is recorded with ADD_FAILURE, since a
    // fatal assertion cannot stand in a function that returns a value; the later calls then get
    // the same empty assets without a new message.
    static const art::Assets a = [] {
        auto loaded = art::load(std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets");
        if (!loaded) {
            ADD_FAILURE() << loaded.error();
            return art::Assets{};
        }
        return std::move(*loaded);
    }();
    return a;
}

// Apart from the language the profile keeps its defaults, and the first argument is the same for
// each world, so tests change just the fields they are about on the world they get back.
world::World make_world(profile::Lang lang) {
    profile::Profile p;
    p.options.lang = lang;
    return world::World::create(7, p);
}

// What one drawing of a page leaves behind: the pixels, the zones in the order in which they were
// returned, and the texts in the order in which they were logged.
struct Frame {
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    std::vector<Zone> zones;
    std::vector<paint::DrawnText> texts;
};

Frame panel(const world::World& w, std::uint8_t page, paint::Hovered hovered = std::nullopt,
            paint::Scrolls scrolls = {}) {
    Frame f;
    const std::vector<std::uint8_t> bytes = w.items_order();
    const std::vector<std::size_t> order(bytes.begin(), bytes.end());
    const paint::MenuView view{assets(), scrolls, order};
    paint::TextLog log(f.texts);
    f.zones = paint::draw_panel(view, f.canvas, w, page, hovered);
    return f;
}

// Packs the four bytes of a pixel with the first one lowest, so the bytes 96 28 AA FF read as
// 0xFFAA2896 and the alpha ends up on top. The bytes are widened to unsigned before the shift,
// which keeps an alpha of 0x80 or more out of the sign bit of an int. Nothing checks x and y: they
// must lie on the canvas.
std::uint32_t pixel(const std::vector<std::uint8_t>& c, int x, int y) {
    const std::uint8_t* p = &c[4 * (x + paint::ARENA_W * y)];
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Matches the whole text and gives the first one logged, or null. The pointer leads into f.texts,
// so it may be followed only while the frame lives; on a temporary frame it can only be compared
// with null.
const paint::DrawnText* find_text(const Frame& f, std::string_view s) {
    for (const paint::DrawnText& t : f.texts)
        if (t.text == s) return &t;
    return nullptr;
}

// Builds an expected zone from the hot spot's kind, param and index and its rectangle; the last
// two arguments are left out for zones that carry neither.
Zone z(Kind k, int x, int y, int w, int h, std::uint8_t param = 0, std::uint64_t index = 0) {
    return {{k, param, index}, x, y, w, h};
}

// ---------------------------------------------------------------------------------------------------
// Zones of the pages

TEST(MenuZones, PagesListTheirZonesInDrawingOrder) {
    const std::vector<Zone> header = {z(Kind::Close, 152, 3, 14, 9), z(Kind::LangPage, 136, 3, 13, 10)};
    // Takes the page by value and puts the header in front of it, because the header's zones come
    // first and the comparison below depends on the order.
    const auto with_header = [&](std::vector<Zone> page) {
        page.insert(page.begin(), header.begin(), header.end());
        return page;
    };
    std::vector<Zone> languages = {z(Kind::Back, 86, 15, 42, 8)};
    // Ten languages in two rows of five, with the language number as the param: number 7 has
    // column 2 and row 1, so it stands at x 24 + 60 = 84 and y 32 + 20 = 52.
    for (std::uint8_t l = 0; l < 10; ++l) languages.push_back(z(Kind::Language, 24 + 30 * (l % 5), 32 + 20 * (l / 5), 13, 10, l));
    struct Case {
        const char* name;
        profile::Lang lang;
        std::uint8_t page;
        std::vector<Zone> zones;
    };
    const std::vector<Case> cases = {
        {"menu, one column", profile::Lang::En, 1,
         with_header({z(Kind::Scale, 6, 12, 78, 8), z(Kind::Opacity, 6, 20, 78, 8), z(Kind::SoundPage, 6, 28, 78, 8),
                      z(Kind::PositionPage, 6, 36, 78, 8), z(Kind::Pause, 6, 44, 78, 8), z(Kind::Body, 6, 52, 78, 8),
                      z(Kind::Fps, 112, 21, 56, 8), z(Kind::Quit, 112, 68, 56, 8)})},
        {"menu, two columns", profile::Lang::Ja, 1,
         with_header({z(Kind::Scale, 6, 15, 78, 10), z(Kind::Opacity, 6, 27, 78, 10), z(Kind::SoundPage, 6, 39, 78, 10),
                      z(Kind::PositionPage, 6, 51, 78, 10), z(Kind::Pause, 86, 15, 78, 10), z(Kind::Body, 86, 27, 78, 10),
                      z(Kind::Fps, 60, 65, 50, 10), z(Kind::Quit, 112, 65, 56, 8)})},
        {"two columns in Korean too", profile::Lang::Ko, 1,
         with_header({z(Kind::Scale, 6, 15, 78, 10), z(Kind::Opacity, 6, 27, 78, 10), z(Kind::SoundPage, 6, 39, 78, 10),
                      z(Kind::PositionPage, 6, 51, 78, 10), z(Kind::Pause, 86, 15, 78, 10), z(Kind::Body, 86, 27, 78, 10),
                      z(Kind::Fps, 60, 65, 50, 10), z(Kind::Quit, 112, 65, 56, 8)})},
        {"prestige confirmation", profile::Lang::En, 8, {z(Kind::ConfirmPrestige, 59, 66, 24, 10), z(Kind::Close, 91, 66, 24, 10)}},
        {"languages", profile::Lang::De, 5, with_header(languages)},
        {"sound", profile::Lang::En, 4,
         with_header({z(Kind::Back, 86, 15, 42, 8), z(Kind::SoundToggle, 8, 15, 70, 8), z(Kind::Volume, 58, 28, 86, 7, 0),
                      z(Kind::Audition, 148, 28, 11, 8, 0), z(Kind::Volume, 58, 40, 86, 7, 1), z(Kind::Audition, 148, 40, 11, 8, 1),
                      z(Kind::Volume, 58, 52, 86, 7, 2), z(Kind::Audition, 148, 52, 11, 8, 2), z(Kind::Volume, 58, 64, 86, 7, 3),
                      z(Kind::Audition, 148, 64, 11, 8, 3)})},
        {"position, fixed corner", profile::Lang::En, 9,
         with_header({z(Kind::Custom, 6, 15, 118, 9), z(Kind::Back, 128, 15, 38, 9), z(Kind::Monitor, 6, 26, 158, 9),
                      z(Kind::Corner, 6, 36, 158, 9), z(Kind::Margin, 6, 46, 158, 9), z(Kind::OnTop, 6, 56, 158, 9)})},
        {"stats", profile::Lang::En, 2,
         with_header({z(Kind::StatsTab, 8, 12, 62, 10), z(Kind::CombosTab, 72, 12, 62, 10), z(Kind::BuyUpgrade, 8, 22, 158, 9, 0),
                      z(Kind::BuyUpgrade, 8, 31, 158, 9, 1), z(Kind::BuyUpgrade, 8, 40, 158, 9, 2),
                      z(Kind::BuyUpgrade, 8, 49, 158, 9, 3), z(Kind::BuyUpgrade, 8, 58, 158, 9, 4)})},
        {"page 0: box and header only", profile::Lang::En, 0, header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame f = panel(make_world(c.lang), c.page);
        // Compares whole lists, so a missing zone, an extra one, a shifted rectangle or two zones
        // in swapped order fails the case.
        EXPECT_EQ(f.zones, c.zones);
    }
}

TEST(MenuZones, PrestigeConfirmationHasNoHeader) {
    world::World w = make_world(profile::Lang::En);
    const Frame f = panel(w, 8);
    EXPECT_EQ(find_text(f, "X")->x, 100);  // the cancel button's cross, not the header's at 156
    // Row 4 lies inside the header's zones, which start at row 3, so a text that starts there
    // would mean a header had been drawn after all.
    EXPECT_EQ(std::count_if(f.texts.begin(), f.texts.end(), [](const auto& t) { return t.y == 4; }), 0);
    EXPECT_EQ(pixel(f.canvas, 60, 66), 0xFFAA2896u);
    // The index is that of the first byte of pixel (60, 66), on a canvas 175 pixels wide. This is
    // the lowest byte in pixel(): 0x96 without hovering, as in the line above, and 0xC8 with it.
    EXPECT_EQ(panel(w, 8, Hot{Kind::ConfirmPrestige}).canvas[4 * (60 + 175 * 66)], 0xC8);
}

TEST(MenuZones, CustomSpotDimsTheCornerRowsAndShowsTheDragBar) {
    world::World w = make_world(profile::Lang::En);
    w.position.custom = true;
    const Frame f = panel(w, 9, Hot{Kind::Drag});
    std::vector<Kind> kinds;
    for (const Zone& zone : f.zones) kinds.push_back(zone.hot.kind);
    // Monitor, Corner and Margin have no zone while the custom spot is on, so they cannot be
    // clicked, although the margin's text is still drawn, in a dimmed colour. The drag bar's zone
    // comes last.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Close, Kind::LangPage, Kind::Custom, Kind::Back, Kind::OnTop, Kind::Drag}));
    EXPECT_EQ(find_text(f, "Margin 8")->colour, 0xFF6C707Cu);
    EXPECT_EQ(pixel(f.canvas, 10, 70), 0xFF345478u);  // the hovered bar
}

TEST(MenuZones, LongMonitorNamesAreCutToTheRowButNeverBelowOneCharacter) {
    struct Case {
        std::string monitor_label;
        std::string name;
    };
    world::World w = make_world(profile::Lang::En);
    w.position.monitor = std::string(40, 'W');
    const Frame f = panel(w, 9);
    // The monitor row's zone starts at row 26 and its text one row lower, which is how the text is
    // found without knowing where it was cut.
    const auto row = std::find_if(f.texts.begin(), f.texts.end(), [](const auto& t) { return t.y == 27; });
    ASSERT_NE(row, f.texts.end());
    // The two checks together fix the cut: the text fits in 154 columns, and one more W would not,
    // so no more was cut off than needed.
    EXPECT_LE(text_keys::ink_width(row->text), 154);
    EXPECT_GT(text_keys::ink_width(row->text + "W"), 154);
    EXPECT_EQ(row->text.substr(0, row->text.find(' ')), std::string(i18n::t(profile::Lang::En, "monitor")));
    w.position.monitor = "\xE7\x94\xBB";  // one wide character is left as it is
    EXPECT_NE(find_text(panel(w, 9), std::string(i18n::t(profile::Lang::En, "monitor")) + " \xE7\x94\xBB"), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Widgets

TEST(MenuWidgets, ScrollThumbFollowsTheListLength) {
    struct Case {
        std::uint64_t count, scroll;
        int thumb_top, thumb_len;  // rows below y; length 0: no thumb
        bool up, down;             // arrows enabled
    };
    // Five entries show at a time, so a thumb appears from six on. It moves within the 29 rows
    // from 8 to 36: for 6 entries it is 29 * 5 / 6 = 24 long, and for 100 the result of 1 is
    // raised to 3. With 100 entries that leaves 26 rows of travel over 95 positions, so position
    // 40 puts the top at 8 + 40 * 26 / 95 = 18.
    const Case cases[] = {
        {5, 0, 0, 0, false, false},   {3, 0, 0, 0, false, false},     {6, 0, 8, 24, false, true},
        {6, 1, 13, 24, true, false},  {100, 0, 8, 3, false, true},    {100, 95, 34, 3, true, false},
        {100, 40, 8 + 40 * 26 / 95, 3, true, true},
    };
    constexpr int Y = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " entries at " << c.scroll);
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        // The up arrow is hovered in every case, so that the last check of the loop sees the hover
        // fill both with and without room to scroll up.
        const auto zones = paint::scrollbar(canvas, Hot{Kind::ScrollUp}, Y, c.scroll, c.count);
        EXPECT_EQ(zones[0], z(Kind::ScrollUp, 161, Y, 9, 7));
        EXPECT_EQ(zones[1], z(Kind::ScrollDown, 161, Y + 38, 9, 7));
        // Measures the thumb from the pixels: the first gold row in column 164 gives the top and
        // the number of gold rows the length. Column 166 must be gold on the same rows, so that a
        // thin line does not pass for a thumb.
        int top = -1, len = 0;
        for (int row = Y + 8; row <= Y + 36; ++row) {
            if (pixel(canvas, 164, row) != paint::colour::GOLD_LINE) continue;
            if (top < 0) top = row - Y;
            ++len;
            EXPECT_EQ(pixel(canvas, 166, row), paint::colour::GOLD_LINE);
        }
        EXPECT_EQ(len, c.thumb_len);
        // Without a thumb, top is still -1 while the table holds 0, so the two are compared only
        // when a thumb is expected.
        if (c.thumb_len) {
            EXPECT_EQ(top, c.thumb_top);
        }
        EXPECT_EQ(pixel(canvas, 165, Y + 2), c.up ? paint::colour::LIGHT : paint::colour::DARK);
        EXPECT_EQ(pixel(canvas, 165, Y + 38 + 4), c.down ? paint::colour::LIGHT : paint::colour::DARK);
        // The hovered up arrow is filled only when it can scroll.
        EXPECT_EQ(pixel(canvas, 161, Y), c.up ? paint::colour::HOVER : 0u);
    }
}

TEST(MenuWidgets, ActiveTabKeepsItsColourWhenHovered) {
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    (void)assets();
    // Page 2 makes the stats tab the active one. Hovering it must change neither its fill nor the
    // gold line on row 21, the last row of its zone.
    paint::shop_tabs(canvas, profile::Lang::En, 2, Hot{Kind::StatsTab});
    EXPECT_EQ(pixel(canvas, 9, 12), 0xFF343860u);
    EXPECT_EQ(pixel(canvas, 9, 21), paint::colour::GOLD_LINE);
    EXPECT_EQ(pixel(canvas, 73, 12), 0xFF242030u);
    // Drawn over the pixels of the first call, with the hover on the inactive tab, which does take
    // the hover colour.
    paint::shop_tabs(canvas, profile::Lang::En, 2, Hot{Kind::CombosTab});
    EXPECT_EQ(pixel(canvas, 73, 12), paint::colour::HOVER);
}

TEST(MenuWidgets, ScrollingStopsAtBothEndsOfEachList) {
    const std::uint64_t combos = combos::catalog().size();
    // The wanted end position of the combo list is combos - 5 in unsigned arithmetic, which would
    // wrap around for a shorter catalog.
    ASSERT_GT(combos, 5u);
    struct Case {
        std::uint8_t page;
        std::uint64_t start;
        std::int32_t delta;
        std::uint64_t outfit_count;
        paint::Scrolls want;
    };
    // The last position of a list is its length less the five rows that show: 29 goods stop at 24,
    // 12 outfits at 7, and 4 outfits cannot move from 0. The wanted positions are in the order
    // combos, items, outfits. The final case is the smallest 32-bit delta, written as a difference
    // because its positive half does not fit an int; it must still stop at 0.
    const Case cases[] = {
        {6, 23, 5, 12, {0, 24, 0}},      {6, 3, -10, 12, {0, 0, 0}},   {6, 3, 1, 12, {0, 4, 0}},
        {7, 0, 100, 12, {0, 0, 7}},      {7, 0, 3, 4, {0, 0, 0}},      {3, 0, 1000, 12, {combos - 5, 0, 0}},
        {3, 2, -1, 12, {1, 0, 0}},       {1, 2, 1, 12, {2, 2, 2}},    {6, 0, -2147483647 - 1, 12, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << int(c.page) << " from " << c.start << " by " << c.delta);
        // Page 1 has no list. All three positions start at 2 there, so a move of any of them would
        // show; on the other pages only the open list's position is set.
        paint::Scrolls s{c.page == 1 ? 2u : 0u, c.page == 1 ? 2u : 0u, c.page == 1 ? 2u : 0u};
        if (c.page == 3) s.combos = c.start;
        if (c.page == 6) s.items = c.start;
        if (c.page == 7) s.outfits = c.start;
        paint::scroll(s, c.page, c.delta, c.outfit_count);
        EXPECT_EQ(s.combos, c.want.combos);
        EXPECT_EQ(s.items, c.want.items);
        EXPECT_EQ(s.outfits, c.want.outfits);
    }
}

TEST(MenuWidgets, SwatchIsTheCommonestColourAndTheLaterOneOnATie) {
    // A character with nothing but a torso sprite, w by h pixels of four bytes each, with the
    // alpha last.
    const auto character = [](std::vector<std::uint8_t> px, int w, int h) {
        art::Character c;
        c.sprites["torso"].image = {std::move(px), w, h};
        return c;
    };
    struct Case {
        const char* name;
        art::Character c;
        std::uint32_t want;
    };
    // Pixels with alpha 0 do not count, so the second case falls back to grey as if there were no
    // sprite. In the third, the bytes 1 2 3 occur with alpha 40 and with alpha 255 and count as
    // one colour, two pixels against one; the result is opaque whatever the alphas were.
    const Case cases[] = {
        {"no sprite", art::Character{}, paint::colour::GREY},
        {"fully transparent", character({10, 20, 30, 0, 1, 2, 3, 0}, 2, 1), paint::colour::GREY},
        {"commonest, alpha ignored", character({9, 9, 9, 255, 1, 2, 3, 40, 1, 2, 3, 255}, 3, 1), 0xFF030201},
        {"a tie goes to the colour seen first later", character({9, 9, 9, 255, 1, 2, 3, 255}, 2, 1), 0xFF030201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paint::swatch(c.c, "torso"), c.want);
    }
}

TEST(MenuWidgets, LongMoveStripHoldsScrollsHoldsAndReturns) {
    struct Case {
        std::int32_t excess;
        std::uint64_t tick;
        std::int32_t want;
    };
    // For an excess of 4 the strip rests for 60 ticks, moves one column per 3 ticks (tick 71 is 11
    // ticks in, 11 / 3 = 3), rests at 4 from tick 72, starts back at 132 and is at 0 again at 144.
    // The cycle is thus 2 * (60 + 3 * 4) = 144 ticks, and tick 147 is tick 3 of the next one. An
    // excess of 0 or less does not move.
    const Case cases[] = {
        {0, 500, 0},  {-7, 61, 0},  {4, 0, 0},    {4, 59, 0},   {4, 60, 0},   {4, 63, 1},
        {4, 71, 3},   {4, 72, 4},   {4, 131, 4},  {4, 132, 4},  {4, 135, 3},  {4, 143, 1},
        {4, 144, 0},  {4, 147, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "excess " << c.excess << " tick " << c.tick);
        EXPECT_EQ(paint::strip_offset(c.excess, c.tick), c.want);
    }
}

// ---------------------------------------------------------------------------------------------------
// Pages' content

TEST(MenuPages, UpgradeAtItsLastLevelShowsMaxAndKeepsItsZone) {
    world::World w = make_world(profile::Lang::En);
    // 200 is the last level, as the text "200/200" below shows. The coins would pay for more, so
    // it is the level and not the price that turns the label grey.
    w.profile.upgrades.hp = 200;
    w.profile.coins = 1000;
    const Frame f = panel(w, 2);
    const paint::DrawnText* label = find_text(f, i18n::t(profile::Lang::En, "hp"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->colour, paint::colour::GREY);
    const paint::DrawnText* level = find_text(f, "200/200");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->y, 23);
    const paint::DrawnText* max = find_text(f, i18n::t(profile::Lang::En, "max"));
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->colour, paint::colour::GOLD);
    EXPECT_EQ(max->y, 23);
    // The word ends at column 164 whatever its length, since its start is worked out from its
    // width.
    EXPECT_EQ(max->x + font::width(max->text) - 1, 164);
    // Index 4 is the first upgrade row, after the two header zones and the two tabs. The row keeps
    // its zone although nothing is left to buy in it.
    EXPECT_EQ(f.zones[4], z(Kind::BuyUpgrade, 8, 22, 158, 9, 0));
    // The stamina row at level 0 costs 6: affordable, so gold.
    EXPECT_EQ(find_text(f, "6")->colour, paint::colour::GOLD);
    EXPECT_EQ(find_text(f, "0/200")->colour, paint::colour::GREY);
}

TEST(MenuPages, CoinCountEndsAtColumn134WhateverItsLength) {
    // From one digit up to the largest 128-bit number, which is all ones.
    for (money::u128 coins : {money::u128{0}, money::u128{123456}, ~money::u128{0}}) {
        world::World w = make_world(profile::Lang::En);
        w.profile.coins = coins;
        const Frame f = panel(w, 1);
        const std::string s = paint::short_price(coins);
        const paint::DrawnText* t = find_text(f, s);
        ASSERT_NE(t, nullptr) << s;
        // The right edge is fixed and the text grows to the left. Column 134 keeps the count clear
        // of the language button, whose zone starts at 136.
        EXPECT_EQ(t->x + text_keys::ink_width(s) - 1, 134) << s;
        EXPECT_EQ(t->colour, paint::colour::GOLD);
    }
}

TEST(MenuPages, MenuValuesFollowTheOptions) {
    world::World w = make_world(profile::Lang::En);
    profile::Options& o = w.profile.options;
    // An opacity that is not a number must still give a readable row: it shows as 0.
    o.opacity = std::numeric_limits<float>::quiet_NaN();
    o.vol_master = 0.0f;
    o.vol_ui = 3.0f;
    const Frame menu = panel(w, 1, Hot{Kind::Opacity});
    EXPECT_NE(find_text(menu, std::string(i18n::t(profile::Lang::En, "opacity")) + " 0"), nullptr);
    EXPECT_EQ(pixel(menu.canvas, 101, 20), paint::colour::HOVER);  // the fill is 96 wide, the zone 78
    const Frame sound = panel(w, 4, Hot{Kind::Back});
    EXPECT_EQ(pixel(sound.canvas, 58, 30), 0xFF48B0E8u);  // volume 0 still shows one pixel
    EXPECT_EQ(pixel(sound.canvas, 59, 30), 0xFF0E1018u);
    // Column 143 is the last of the bar, 58 + 86 - 1. Row 66 lies in the fourth bar, which follows
    // vol_ui, as row 30 lies in the first, which follows vol_master.
    EXPECT_EQ(pixel(sound.canvas, 143, 66), 0xFF48B0E8u);  // above 1: the whole 86
    EXPECT_EQ(pixel(sound.canvas, 125, 16), paint::colour::HOVER);
    EXPECT_NE(pixel(sound.canvas, 126, 16), paint::colour::HOVER);  // the back fill is 40 wide, its zone 42
}

TEST(MenuPages, CurrentLanguageKeepsItsFrameWhenHovered) {
    const world::World w = make_world(profile::Lang::Fr);
    // Number 3 is the current language, at x 24 + 90, and 4 is its neighbour, at x 24 + 120. The
    // first must look the same in both rounds, while the neighbour takes the hover colour only
    // when it is the one hovered.
    for (std::uint8_t hovered : {3, 4}) {
        const Frame f = panel(w, 5, Hot{Kind::Language, hovered});
        EXPECT_EQ(pixel(f.canvas, 24 + 90, 32), 0xFF8CD6FFu);
        EXPECT_EQ(pixel(f.canvas, 24 + 120, 32), hovered == 4 ? paint::colour::HOVER : 0xEB1C1824u);
    }
}

TEST(MenuPages, ComboRowsShowLockPricesAndStepColours) {
    world::World w = make_world(profile::Lang::En);
    const auto catalog = combos::catalog();
    const Frame f = panel(w, 3, Hot{Kind::BuyCombo, 0, 0});
    for (std::uint64_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(catalog[k].name);
        // The expected look is taken from the economy's own answer for a fresh profile, so the
        // test keeps up with changes to the catalog's stages.
        const economy::ComboState s = economy::combo_state(w.profile, k);
        const std::int32_t y = 22 + 9 * static_cast<std::int32_t>(k);
        const paint::DrawnText* name = find_text(f, catalog[k].name);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->y, y + 1);
        // The first step box starts at column 102. For a locked combo this pixel must not have the
        // dark colour of a box, and for one with free steps it must be green.
        const std::uint32_t first_box = pixel(f.canvas, 102, y + 2);
        if (s.kind == economy::ComboState::Kind::Locked) {
            EXPECT_EQ(name->colour, paint::colour::GREY);
            // The stage stands in place of the step boxes, none of which is drawn.
            const paint::DrawnText* stage = find_text(f, "Stage " + std::to_string(s.stage));
            ASSERT_NE(stage, nullptr);
            EXPECT_GE(stage->x, 102);
            EXPECT_NE(first_box, paint::colour::DARK);
        } else if (economy::free_steps(w.profile, k)) {
            EXPECT_EQ(first_box, 0xFF78C878u);
        }
    }
    // Two header zones, two tabs, five rows and two scroll arrows: locked rows count too.
    EXPECT_EQ(f.zones.size(), 2u + 2u + 5u + 2u);
}

TEST(MenuPages, GoodsShowPriceOrMaxAndWhatOnePurchaseGives) {
    world::World w = make_world(profile::Lang::En);
    // With 14 coins the prices 12 and 8 can be paid and show in gold, while 40 and 45 show dimmed.
    // The 10 potions and 5 speed potions together reach a shared limit of 15, hence "max" and
    // "15/15" for the potion.
    w.profile.coins = 14;
    w.profile.potions = 10;
    w.profile.speed_potions = 5;
    const std::vector<std::uint8_t> bytes = w.items_order();
    const std::vector<std::size_t> order(bytes.begin(), bytes.end());
    // The scroll limit of 24 used below is these 29 goods less the five that show; a changed
    // number of goods fails here first.
    ASSERT_EQ(order.size(), 29u);
    struct Case {
        std::uint64_t place;  // hovered
        std::string name_key;
        std::uint32_t name_colour;
        std::string right;
        std::uint32_t right_colour;
        std::string detail;  // "" none
    };
    const Case cases[] = {
        {0, "item_potion", paint::colour::GREY, "max", paint::colour::GOLD, "15/15"},
        {4, "item_bottle", paint::colour::LIGHT, "12", paint::colour::GOLD, ""},
        {26, "item_pistol", paint::colour::LIGHT, "40", paint::colour::DIM_GOLD, "x12"},
        {22, "item_stone", paint::colour::LIGHT, "8", paint::colour::GOLD, "x3"},
        {24, "item_grenade", paint::colour::LIGHT, "45", paint::colour::DIM_GOLD, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name_key);
        // Scrolled so that the good's row shows.
        const std::uint64_t at = static_cast<std::uint64_t>(std::find(order.begin(), order.end(), c.place) - order.begin());
        // The list stops at 24, so a good further down stands lower in the window: the one at
        // position 27 is then in the fourth row. The zone carries the good's own number, not its
        // row, and the hover is matched by that number.
        const Frame f = panel(w, 6, Hot{Kind::BuyGood, 0, c.place}, {0, std::min<std::uint64_t>(at, 24), 0});
        const std::string name(i18n::t(profile::Lang::En, c.name_key));
        const paint::DrawnText* t = find_text(f, name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->colour, c.name_colour);
        const std::string right = c.right == "max" ? std::string(i18n::t(profile::Lang::En, "max")) : c.right;
        // The price or "max" is the first text logged on the name's row that starts to the right
        // of it.
        const auto r = std::find_if(f.texts.begin(), f.texts.end(), [&](const auto& d) { return d.y == t->y && d.x > t->x; });
        ASSERT_NE(r, f.texts.end());
        EXPECT_EQ(r->text, right);
        EXPECT_EQ(r->colour, c.right_colour);
        // Five rows of 9 from row 15 end at row 59, so a text on row 61 is the detail line below
        // the list.
        const auto detail = std::find_if(f.texts.begin(), f.texts.end(), [](const auto& d) { return d.y == 61; });
        EXPECT_EQ(detail == f.texts.end() ? "" : detail->text, c.detail);
        const auto zone = std::find_if(f.zones.begin(), f.zones.end(), [&](const Zone& zn) { return zn.hot == Hot{Kind::BuyGood, 0, c.place}; });
        ASSERT_NE(zone, f.zones.end());
        EXPECT_EQ(zone->y, t->y - 1);
    }
}

TEST(MenuPages, WornOutfitHasTheCheckMarkAndOthersTheirProgress) {
    world::World w = make_world(profile::Lang::En);
    const std::vector<outfits::Outfit> list = w.outfits();
    ASSERT_GE(list.size(), 3u);
    // The three rows stand for the three states: worn, owned but not worn, and still locked with a
    // streak of 4 against its enemy, shown as "4/10".
    w.profile.outfits = {list[0].id, list[1].id};
    w.profile.outfit = list[0].id;
    w.profile.outfit_streak[list[2].enemy] = 4;
    struct Case {
        std::uint64_t row;
        bool check;
        std::string progress;
        std::string hint_key;
    };
    const Case cases[] = {
        {0, true, "", "outfit_take_off"},
        {1, false, "", "outfit_wear"},
        {2, false, "4/10", "outfit_unlock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const Frame f = panel(w, 7, Hot{Kind::Outfit, 0, c.row});
        const std::int32_t y0 = 15 + 9 * static_cast<std::int32_t>(c.row);
        EXPECT_EQ(pixel(f.canvas, 135, y0 + 4) == 0xFF8CDC8Cu, c.check);
        // Only texts starting beyond column 100 are looked at, which leaves out the outfit's name
        // on the same row.
        const auto progress = std::find_if(f.texts.begin(), f.texts.end(), [&](const auto& d) { return d.y == y0 + 1 && d.x > 100; });
        EXPECT_EQ(progress == f.texts.end() ? "" : progress->text, c.progress);
        EXPECT_NE(find_text(f, i18n::t(profile::Lang::En, c.hint_key)), nullptr);
        // Hovering previews an outfit whether or not it is owned; row 2 is still locked. With
        // nothing hovered the worn outfit is shown, and with none worn there is no outfit to show.
        EXPECT_EQ(paint::preview_outfit(w, Hot{Kind::Outfit, 0, c.row}), list[c.row]);
    }
    EXPECT_EQ(paint::preview_outfit(w, std::nullopt), list[0]);
    w.profile.outfit.reset();
    EXPECT_EQ(paint::preview_outfit(w, std::nullopt), std::nullopt);
}

TEST(MenuPages, PreviewFigureStandsCentredOnColumn152WithItsFeetOnRow74) {
    std::vector<std::uint8_t> layer = paint::arena_canvas();
    paint::rect(layer, 20, 10, 5, 3, 0xFF0000FF);  // columns 20..24, rows 10..12
    paint::plot(layer, 27, 30, 0x800000FF);         // column 27, the lowest row 30
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    paint::stand_figure(canvas, layer);
    // minx 20, maxx 27: shifted by 152 - 23 = 129 across and 74 - 30 = 44 down.
    EXPECT_EQ(pixel(canvas, 149, 54), 0xFF0000FFu);
    EXPECT_EQ(pixel(canvas, 153, 56), 0xFF0000FFu);
    EXPECT_EQ(pixel(canvas, 156, 74), 0x800000FFu);
    // The 15 opaque pixels have 0xFF in their first and fourth bytes, and the half-transparent one
    // only in its first, which makes 31.
    EXPECT_EQ(std::count(canvas.begin(), canvas.end(), 0xFF), 15 * 2 + 1);  // nothing else was drawn
    // A layer without a drawn pixel has no edges to work out a shift from; the canvas must stay as
    // it was.
    std::vector<std::uint8_t> empty = paint::arena_canvas();
    paint::stand_figure(empty, paint::arena_canvas());
    EXPECT_EQ(empty, paint::arena_canvas());
}

TEST(MenuView, FrameEndsWithThePanelZonesAndScrollingStaysInTheOpenList) {
    paint::View view = paint::View::create(assets());
    const world::World w = make_world(profile::Lang::En);
    const paint::Frame frame = view.scene(w, 6, std::nullopt, false);
    ASSERT_GE(frame.zones.size(), 9u);
    // The panel adds nine zones here: two for the header, five goods and two scroll arrows. They
    // are counted from the end because the scene may put zones of its own before them.
    const std::vector<Zone> tail(frame.zones.end() - 9, frame.zones.end());
    EXPECT_EQ(tail[0].hot.kind, Kind::Close);
    EXPECT_EQ(tail[2], z(Kind::BuyGood, 8, 15, 152, 9, 0, view.items_order.at(0)));
    EXPECT_EQ(tail[8].hot.kind, Kind::ScrollDown);

    // Set by hand, so that the outfit list ends at 12 - 5 = 7. Page 2 has no list, so scrolling it
    // moves nothing, and the combo list cannot go above its start.
    view.outfit_count = 12;
    view.scroll(6, 100);
    view.scroll(7, 100);
    view.scroll(2, 100);
    view.scroll_combos(-3);
    EXPECT_EQ(view.items_scroll, 24u);
    EXPECT_EQ(view.outfit_scroll, 7u);
    EXPECT_EQ(view.combo_scroll, 0u);
}

// ---------------------------------------------------------------------------------------------------
// Every page in every language

// Worlds that make the pages show their longest texts.
std::vector<world::World> worlds_for(profile::Lang lang) {
    // Three worlds: a fresh one; one with the largest numbers, all outfits owned and an overlong
    // monitor name; and a copy of that one on a custom spot, where the position page shows the
    // drag bar. The copy is made last, so that it takes over everything set before it.
    std::vector<world::World> out;
    out.push_back(make_world(lang));
    world::World rich = make_world(lang);
    rich.profile.coins = ~money::u128{0};
    rich.profile.best_stage = 60;
    rich.profile.prestige_bonus = 99999;
    rich.profile.upgrades = {200, 199, 120, 0, 3};
    rich.profile.options.paused = true;
    rich.profile.options.sound = false;
    rich.profile.body = fighter::BodyKind::Female;
    rich.profile.potions = 15;
    rich.stage = 99;
    rich.position.monitor = "\\\\.\\DISPLAY12 with a very long name that never fits";
    rich.position.margin = -999;
    rich.position.corner = profile::Corner::TopLeft;
    for (const outfits::Outfit& o : rich.outfits()) rich.profile.outfits.insert(o.id);
    if (!rich.outfits().empty()) rich.profile.outfit = rich.outfits().front().id;
    out.push_back(rich);
    world::World custom = rich;
    custom.position.custom = true;
    custom.profile.options.opacity = 0.55f;
    out.push_back(custom);
    return out;
}

// Both corners belong to the box, so two boxes that share a single column and row already overlap,
// while one ending at column 10 and one starting at 11 do not.
struct Box {
    int x0, y0, x1, y1;  // inclusive
    bool overlaps(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// A text takes eight rows from its y and as many columns as its ink; the -1 makes the right edge
// inclusive.
Box ink_box(const paint::DrawnText& t) { return {t.x, t.y, t.x + text_keys::ink_width(t.text) - 1, t.y + 7}; }

TEST(MenuLayout, EveryPageInEveryLanguageKeepsItsTextsInsideTheBoxAndApart) {
    (void)assets();
    // The glyphs are there only once the assets have been loaded, which is why assets() is called
    // first.
    const font::Glyphs* glyphs = font::wide();
    ASSERT_NE(glyphs, nullptr);
    for (std::uint8_t l = 0; l < profile::LANG_COUNT; ++l) {
        const auto lang = static_cast<profile::Lang>(l);
        for (const world::World& w : worlds_for(lang)) {
            for (std::uint8_t page = 1; page <= 9; ++page) {
                // Hover nothing, then every zone of the page in turn (hovering shows hints, strips and details).
                std::vector<paint::Hovered> hovers = {std::nullopt};
                // Collected from the page drawn without hovering and from the top of its lists,
                // then used for both scroll positions.
                for (const Zone& zone : panel(w, page).zones) hovers.push_back(zone.hot);
                // The second round hands 1000 straight to the drawing, without paint::scroll to
                // limit it, so the pages themselves must cope with a position past the end of the
                // list.
                for (const paint::Scrolls scrolls : {paint::Scrolls{}, paint::Scrolls{1000, 1000, 1000}}) {
                    for (const paint::Hovered& h : hovers) {
                        const Frame f = panel(w, page, h, scrolls);
                        SCOPED_TRACE(testing::Message() << profile::code(lang) << " page " << int(page) << " hovering "
                                                        << (h ? int(h->kind) : -1));
                        for (std::size_t i = 0; i < f.texts.size(); ++i) {
                            const paint::DrawnText& t = f.texts[i];
                            const Box b = ink_box(t);
                            EXPECT_TRUE(b.x0 >= 5 && b.x1 <= 169 && b.y0 >= 3 && b.y1 <= 76)
                                << "\"" << t.text << "\" at " << t.x << "," << t.y << " runs out of the box";
                            // Lists keep clear of their scroll bar, combo names of their step boxes.
                            const bool listed = page == 3 || page == 6 || page == 7;
                            // Column 161 is where the scroll arrows' zones start.
                            EXPECT_TRUE(!listed || b.x1 < 161) << "\"" << t.text << "\" runs into the scroll bar";
                            // On the combo page a text at column 10 is a name. It must end by
                            // column 100, which leaves column 101 blank before the first step box
                            // at 102.
                            EXPECT_TRUE(page != 3 || t.x != 10 || b.x1 < 101) << "\"" << t.text << "\" runs into its steps";
                            // Texts side by side keep at least three blank columns between them, so that
                            // they read as two (the menu's columns, the CJK bottom line).
                            const Box near = {b.x0 - 3, b.y0, b.x1 + 3, b.y1};
                            // Comparing with the earlier texts only covers each pair once.
                            // Widening one box of the pair by three is enough: a text ending at
                            // column 50 reaches to 53, so its neighbour may start at 54 at the
                            // earliest. The rows are not widened, so texts may stand directly
                            // below each other.
                            for (std::size_t j = 0; j < i; ++j)
                                EXPECT_FALSE(near.overlaps(ink_box(f.texts[j])))
                                    << "\"" << t.text << "\" runs into \"" << f.texts[j].text << "\"";
                            for (std::size_t at = 0; at < t.text.size();) {
                                const std::size_t n = utf8::sequence_length(t.text, at);
                                // Has to end the test, not just record a failure: with a length of
                                // 0 the loop would stay at the same place for good.
                                ASSERT_GT(n, 0u) << "ill-formed text \"" << t.text << "\"";
                                const char32_t c = utf8::decode(t.text, at, n);
                                // Narrow characters need no wide glyph; any other character must
                                // be in the wide set.
                                EXPECT_TRUE(font::is_narrow(c) || glyphs->contains(c))
                                    << "no glyph for U+" << std::hex << std::uint32_t(c) << " in \"" << t.text << "\"";
                                at += n;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

namespace {

TEST(Wardrobe, PreviewStandsThePlayerOnRow74CentredOnColumn152) {
    paint::View view = paint::View::create(assets());
    const world::World w = make_world(profile::Lang::En);
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    paint::wardrobe_preview(view, canvas, w, std::nullopt);
    // The edges start outside the canvas, so a canvas with nothing drawn leaves maxx at -1 and the
    // assertion below catches it before the other checks compare meaningless numbers.
    std::int32_t minx = 175, maxx = -1, maxy = -1;
    for (std::int32_t y = 0; y < 90; ++y)
        for (std::int32_t x = 0; x < 175; ++x)
            if (canvas[4u * static_cast<std::size_t>(x + 175 * y) + 3] != 0) {
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
                maxy = std::max(maxy, y);
            }
    ASSERT_GE(maxx, 0) << "the player's own character stands there with no outfit worn or hovered";
    EXPECT_EQ(maxy, 74);
    // The midpoint is rounded to a whole column, so one column of difference to either side is
    // allowed.
    EXPECT_LE(std::abs((minx + maxx) / 2 - 152), 1);
}

}  // namespace
