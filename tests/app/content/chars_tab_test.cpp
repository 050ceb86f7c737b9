// The characters tab driven frame by frame without a window: the header's actions, the changed mark,
// the picker and the swatches, the zoom buttons, the recent colours, the order view's shift button and
// highlight, and the preview's animation choices.
#include <gtest/gtest.h>

#include "app/content/chars_tab.hpp"
#include "app/toolkit/i18n.hpp"
#include "tests/support/project_copy.hpp"
#include "tests/support/ui_driver.hpp"

namespace {

namespace chars = editor::chars;
namespace ui = editor::ui;
using editor::EditorEvent;
using Kind = chars::Action::Kind;

std::int32_t w(std::string_view key, std::int32_t min) { return std::max(ui::text_width(editor::i18n::tr(key)) + 8, min); }

template <class P>
struct Tab {
    P copy;
    chars::CharEditor ed;
    test_support::UiDriver d;

    Tab() {
        ed.refresh_entries(copy.project);
        if (!ed.entries.empty()) {
            EXPECT_TRUE(ed.open(copy.project, copy.view, 0).has_value());
        }
        ed.pixel_view.zoom = 8;
        ed.pixel_view.pan = {0, 0};
    }
    chars::Action frame() {
        return d.frame([&](ui::Ui& u, ui::Canvas& c) {
            return chars::frame(ed, u, c, copy.view, copy.project, editor::i18n::current());
        });
    }
    chars::Action click(int x, int y) {
        d.click(x, y);
        return frame();
    }
    // The canvas point over atlas pixel (x, y).
    chars::Action click_pixel(int x, int y) { return click(4 + 8 * x + 3, 36 + 8 * y + 3); }
};

using DevTab = Tab<test_support::ShippedCopy>;

// The x of the header's buttons after the female one: new, save, undo.
int new_x() { return 250 + w("label_male", 42) + 2 + w("label_female", 42) + 6; }

// An editable, coloured atlas pixel of the current body and one that is editable and transparent.
std::pair<std::pair<int, int>, std::pair<int, int>> pixels_of(const chars::CharEditor& ed) {
    std::pair<int, int> solid{-1, -1}, clear{-1, -1};
    const auto& doc = ed.doc();
    for (int y = 0; y < std::min(doc.image.height, 24); ++y)
        for (int x = 0; x < std::min(doc.image.width, 43); ++x) {
            if (!doc.editable(x, y)) continue;
            const std::uint32_t px = *doc.get(x, y);
            if ((px >> 24) == 255 && solid.first < 0) solid = {x, y};
            if ((px >> 24) == 0 && clear.first < 0) clear = {x, y};
        }
    return {solid, clear};
}

TEST(CharsTab, TheHeaderStepsThroughEntriesWhereItMayAndAsksForNewAndSave) {
    DevTab t;
    ASSERT_GE(t.ed.entries.size(), 2u);
    const std::size_t last = t.ed.entries.size() - 1;
    struct Case {
        const char* name;
        std::size_t selected;
        std::pair<int, int> click;
        chars::Action want;
    };
    const Case cases[] = {
        {"< on the first entry", 0, {8, 24}, {}},
        {"< on the second", 1, {8, 24}, {Kind::Open, 0, -1}},
        {"> on the first", 0, {235, 24}, {Kind::Open, 1, 1}},
        {"> on the last (the player)", last, {235, 24}, {}},
        {"new", 0, {new_x() + 3, 24}, {Kind::New, 0}},
        {"save", 0, {new_x() + w("btn_new_dots", 50) + 2 + 3, 24}, {Kind::Save, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.ed.selected = c.selected;
        EXPECT_EQ(t.click(c.click.first, c.click.second), c.want);
    }
    // Ctrl+S over the pixel canvas saves; S alone does not.
    t.d.move(100, 100).key('s');
    EXPECT_EQ(t.frame(), chars::Action{});
    t.d.key('s', true);
    EXPECT_EQ(t.frame(), (chars::Action{Kind::Save, 0}));
}

TEST(CharsTab, AStrokeMarksTheEntryChangedAndMovesItsColourToTheFrontOfTheRecentOnes) {
    DevTab t;
    const auto [solid, clear] = pixels_of(t.ed);
    ASSERT_GE(clear.first, 0);
    t.frame();
    EXPECT_FALSE(t.ed.changed());
    // Seventeen colours: the oldest is dropped, the newest is first.
    t.ed.picker.recent = {};
    std::vector<std::uint32_t> recent;
    for (std::uint32_t i = 0; i < 17; ++i) {
        const std::uint32_t colour = 0xFF000000u | (i * 8 + 1);
        t.ed.picker.colour = colour;
        t.click_pixel(clear.first, clear.second);
        recent.insert(recent.begin(), colour);
    }
    recent.resize(16);
    EXPECT_EQ(t.ed.picker.recent, recent);
    EXPECT_TRUE(t.ed.changed());
    // The same colour again keeps one entry of it.
    t.click_pixel(solid.first, solid.second);
    EXPECT_EQ(t.ed.picker.recent, recent);
}

TEST(CharsTab, ThePickerTakesAColourOrChoosesTheEraser) {
    DevTab t;
    const auto [solid, clear] = pixels_of(t.ed);
    ASSERT_GE(solid.first, 0);
    ASSERT_GE(clear.first, 0);
    t.ed.tool = editor::pixels::Tool::Picker;
    t.click_pixel(clear.first, clear.second);
    EXPECT_EQ(t.ed.tool, editor::pixels::Tool::Eraser);
    t.ed.tool = editor::pixels::Tool::Picker;
    t.click_pixel(solid.first, solid.second);
    EXPECT_EQ(t.ed.tool, editor::pixels::Tool::Pencil);
    EXPECT_EQ(t.ed.picker.colour, *t.ed.doc().get(solid.first, solid.second));
    EXPECT_FALSE(t.ed.changed());
}

TEST(CharsTab, TheZoomButtonsStayWithinOneToThirtyTwoAndFitSetsNineAtFourFour) {
    DevTab t;
    const int minus = 4 + w("btn_grid", 64) + 2 + w("btn_limits", 70) + 2 + 10;
    const int plus = minus + 52;
    const int fit = plus + 52;
    struct Case {
        int zoom;
        int x;
        int want;
    };
    for (const Case& c : {Case{1, minus, 1}, Case{5, minus, 4}, Case{32, plus, 32}, Case{7, plus, 8}, Case{20, fit, 9}}) {
        SCOPED_TRACE(c.zoom);
        t.ed.pixel_view.zoom = c.zoom;
        t.ed.pixel_view.pan = {-50, 7};
        t.click(c.x, 261);
        EXPECT_EQ(t.ed.pixel_view.zoom, c.want);
    }
    EXPECT_EQ(t.ed.pixel_view.pan, (ui::Point{4, 4}));
}

TEST(CharsTab, TheOrderViewOffersShiftingOnlyInDeveloperModeForATypeAndHighlightsTheEditedType) {
    DevTab t;
    t.ed.view = 2;
    t.click(362 + 100, 54 + 6);
    EXPECT_TRUE(t.ed.shift_tiers);
    int band = 0;
    for (std::size_t i = 0; i < t.d.canvas.pixels.size(); i += 4)
        band += t.d.canvas.pixels[i] == 0x2C && t.d.canvas.pixels[i + 1] == 0x44 && t.d.canvas.pixels[i + 2] == 0x66;
    EXPECT_GT(band, 0);

    // The player has no shift button.
    t.ed.selected = t.ed.entries.size() - 1;
    ASSERT_TRUE(t.ed.open(t.copy.project, t.copy.view, t.ed.selected).has_value());
    t.ed.shift_tiers = false;
    t.click(362 + 100, 54 + 6);
    EXPECT_FALSE(t.ed.shift_tiers);

    // Nor has workshop mode.
    Tab<test_support::WorkshopProject> ws;
    ASSERT_TRUE(ws.ed.create(ws.copy.project, ws.copy.view, "enemy1", chars::Start::Blank).has_value());
    ws.ed.view = 2;
    ws.click(362 + 100, 54 + 6);
    EXPECT_FALSE(ws.ed.shift_tiers);
}

// The pixels of the header's title box that are not its face: the title's letters.
int title_ink(const ui::Canvas& c) {
    int ink = 0;
    for (int y = 21; y < 31; ++y)
        for (int x = 21; x < 227; ++x) {
            const std::size_t i = 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + x);
            const std::uint32_t px = c.pixels[i] | c.pixels[i + 1] << 8 | c.pixels[i + 2] << 16 |
                                     static_cast<std::uint32_t>(c.pixels[i + 3]) << 24;
            ink += px != ui::FACE;
        }
    return ink;
}

TEST(CharsTab, AWorkshopWithoutCharactersShowsNoTitleAndAnEntryItsOwn) {
    Tab<test_support::WorkshopProject> ws;
    ASSERT_TRUE(ws.ed.entries.empty());
    ws.frame();
    EXPECT_EQ(title_ink(ws.d.canvas), 0) << "nothing is open: no player's title";
    ASSERT_TRUE(ws.ed.create(ws.copy.project, ws.copy.view, "enemy1", chars::Start::Blank).has_value());
    ws.frame();
    EXPECT_GT(title_ink(ws.d.canvas), 0);
}

TEST(CharsTab, ThePreviewsButtonsAndListsChooseWhatTheBodyDoes) {
    DevTab t;
    t.frame();
    t.click(362 + 60, 264 + 6);  // the second animation button
    EXPECT_EQ(t.ed.live.anim, editor::live::Anim::walk());
    t.click(362 + 20, 305 + 1 + 10 + 5);  // the second attack
    EXPECT_EQ(t.ed.live.anim, editor::live::Anim::of_move(t.ed.attack_moves[1]));
    t.click(538 + 20, 305 + 1 + 5);  // the first combo
    EXPECT_EQ(t.ed.live.anim, editor::live::Anim::of_combo(0));
    t.click(714 - 5, 279 + 6);  // replay keeps the animation
    EXPECT_EQ(t.ed.live.anim, editor::live::Anim::of_combo(0));
    t.click(362 + 5, 279 + 6);  // the stance button
    EXPECT_TRUE(t.ed.live.hands_up);
    // Hovering the outfit switch shows its tooltip.
    t.d.move(713, 270);
    t.frame();
    EXPECT_EQ(t.d.ui.tooltip, std::string(editor::i18n::tr("tip_outfit_preview")));
}

}  // namespace
