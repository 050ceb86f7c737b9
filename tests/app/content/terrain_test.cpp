// The terrain tab driven frame by frame without a window: its requests, drawing on both images, the
// picker, the undo button, the `after` field of an environment, the stage information's note, and the
// rule that gives each stage its ground set.
#include <gtest/gtest.h>

#include <set>

#include "app/content/terrain.hpp"
#include "app/toolkit/i18n.hpp"
#include "sim/world/stage.hpp"
#include "tests/support/project_copy.hpp"
#include "tests/support/ui_driver.hpp"

namespace {

namespace terrain = editor::terrain;
using editor::EditorEvent;
using Kind = terrain::Request::Kind;

// ---------------------------------------------------------------------------------------------------
// The set of a stage

TEST(TerrainSetOfStage, WithNineSetsItIsTheGamesOwnRule) {
    // The seeds cover zero, small values and the largest 32-bit and 64-bit ones, so a seed cut to
    // 32 bits along the way could show up as a difference.
    for (std::uint64_t seed : {0ull, 1ull, 3ull, 42ull, 0x6F0D5E75ull, 0xFFFFFFFFull, ~0ull}) {
        SCOPED_TRACE(seed);
        for (std::uint32_t stage = 0; stage <= 200; ++stage) ASSERT_EQ(terrain::set_of_stage(stage, 9, seed), stage::ground_set_for(seed, stage)) << stage;
    }
}

// Four stages share a block: stages 1 to 4 are block 0, 5 to 8 block 1. With three sets, stages 1
// to 12 therefore show sets 0, 1 and 2 in turn, and only from stage 13 does the seed have a say.
TEST(TerrainSetOfStage, FixedBlocksFirstThenNeverTheSetOfTheBlockBefore) {
    // With 255 sets the 200 stages make just 50 blocks, so that count tests the fixed part alone.
    // With two sets the later blocks can only alternate.
    for (std::uint8_t n : {2, 3, 5, 10, 255}) {
        SCOPED_TRACE(int{n});
        for (std::uint64_t seed : {0ull, 7ull, 1000000000ull}) {
            std::uint8_t before = 0;
            for (std::uint32_t stage = 1; stage <= 200; ++stage) {
                const std::uint32_t block = (stage - 1) / 4;
                const std::uint8_t set = terrain::set_of_stage(stage, n, seed);
                ASSERT_LT(set, n);
                if (block < n) {
                    ASSERT_EQ(set, block);
                }
                // Only the first stage of a block is compared, because before then still holds the
                // set of the previous block. Within a block the set may well repeat.
                if (block >= n && (stage - 1) % 4 == 0) {
                    ASSERT_NE(set, before) << stage;
                }
                before = set;
            }
        }
    }
    // With one set or none there is nothing to choose from, and the answer is 0 even in late
    // blocks such as that of stage 200.
    for (std::uint8_t n : {0, 1})
        for (std::uint32_t stage : {1u, 5u, 37u, 200u}) EXPECT_EQ(terrain::set_of_stage(stage, n, 9), 0);
}

// ---------------------------------------------------------------------------------------------------
// The tab on a copy of the shipped assets (nine numbered sets)

struct Tab {
    test_support::ShippedCopy copy;
    editor::stages::StageEditor ed;
    test_support::UiDriver d;

    Tab() {
        EXPECT_TRUE(ed.open(copy.project, copy.view, 0).has_value());
        // The click positions rely on this view: at zoom 8 without pan, an image pixel covers 8 x
        // 8 canvas points. Ground pixel (2, 1) is then clicked at (4 + 16 + 3, 46 + 8 + 3) = (23,
        // 57), inside its square.
        for (auto& v : ed.views) {
            v.zoom = 8;
            v.pan = {0, 0};
        }
    }
    // Runs one frame over the input queued so far and hands back what the tab asks for. The
    // request is not carried out, so a test sees it without a set being opened or saved.
    terrain::Request frame() {
        return d.frame([&](editor::ui::Ui& u, editor::ui::Canvas& c) { return terrain::frame(ed, u, c, copy.view, copy.project); });
    }
    // The canvas point over image pixel (x, y) of the ground (0) or the platform (1).
    static std::pair<int, int> at(int image, int x, int y) { return {4 + 8 * x + 3, (image == 0 ? 46 : 180) + 8 * y + 3}; }
    // The whole click is handled in a single frame, so each call makes one finished stroke and one
    // undo step.
    terrain::Request click_pixel(int image, int x, int y) {
        const auto [cx, cy] = at(image, x, y);
        d.click(cx, cy);
        return frame();
    }
};

TEST(TerrainTab, TheSetRowAsksToOpenMakeOrSaveOnlyWhereItMayAndCtrlSSaves) {
    struct Case {
        const char* name;
        std::size_t index;
        bool is_new;
        std::pair<int, int> click;  // (-1, -1): no click
        std::uint32_t key;          // 0: none
        bool ctrl;
        terrain::Request want;
    };
    // An Open request names the set to go to and the direction: < on index 2 asks for 1 with -1, >
    // on index 0 for 1 with 1. The copy has nine sets, so index 8 is the last. While a set is new,
    // neither arrow asks for anything.
    const Case cases[] = {
        {"< on the first set", 0, false, {8, 24}, 0, false, {}},
        {"< on the third set", 2, false, {8, 24}, 0, false, {Kind::Open, 1, -1}},
        {"< on a new set", 2, true, {8, 24}, 0, false, {}},
        {"> on the last set", 8, false, {175, 24}, 0, false, {}},
        {"> on the first set", 0, false, {175, 24}, 0, false, {Kind::Open, 1, 1}},
        {"> on a new set", 0, true, {175, 24}, 0, false, {}},
        {"new set", 3, false, {200, 24}, 0, false, {Kind::NewSet, 0}},
        {"Ctrl+S over a canvas", 0, false, {-1, -1}, 's', true, {Kind::Save, 0}},
        {"S alone", 0, false, {-1, -1}, 's', false, {}},
    };
    // One tab serves all cases. This works because requests are not carried out and each case sets
    // the two fields it depends on.
    Tab t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.ed.index = c.index;
        t.ed.is_new = c.is_new;
        // Puts the pointer over the ground canvas, away from the button of the case before, which
        // is also where the Ctrl+S case needs it.
        t.d.move(100, 100);
        if (c.click.first >= 0) t.d.click(c.click.first, c.click.second);
        if (c.key != 0) t.d.key(c.key, c.ctrl);
        EXPECT_EQ(t.frame(), c.want);
    }
}

TEST(TerrainTab, StrokesGoToTheHoveredImageAndTheUndoButtonTakesBackTheActiveOne) {
    Tab t;
    t.ed.picker = editor::color::Picker::at(0xFF0000FF);
    ASSERT_FALSE(terrain::unsaved(t.ed));
    t.click_pixel(0, 2, 1);
    EXPECT_EQ(t.ed.ground.get(2, 1), 0xFF0000FFu);
    EXPECT_EQ(t.ed.active, 0);
    EXPECT_TRUE(terrain::unsaved(t.ed));

    t.ed.picker.colour = 0xFF00FF00;
    // The platform as it was before any stroke; ten undos must lead back to exactly these bytes.
    const std::vector<std::uint8_t> platform_before = t.ed.platform.image.pixels;
    for (int i = 0; i < 10; ++i) t.click_pixel(1, 3 + i, 2);
    EXPECT_EQ(t.ed.platform.get(3, 2), 0xFF00FF00u);
    EXPECT_EQ(t.ed.active, 1);
    // Ten strokes of one colour keep one entry of it, at the front.
    EXPECT_EQ(t.ed.picker.recent, (std::vector<std::uint32_t>{0xFF00FF00u, 0xFF0000FFu}));

    // The undo button (right of save) works on the platform, the last image hovered.
    namespace ui = editor::ui;
    const int undo_x = 190 + std::max(70, ui::text_width(editor::i18n::tr("btn_new_set")) + 8) + 2 +
                       std::max(60, ui::text_width(std::string(editor::i18n::tr("btn_save")) + "*") + 8) + 2 + 3;
    // One undo for each platform stroke. The ground's stroke must survive, which shows that the
    // two images keep separate histories and that moving to the button does not change the active
    // one.
    for (int i = 0; i < 10; ++i) {
        t.d.click(undo_x, 24);
        t.frame();
    }
    EXPECT_EQ(t.ed.platform.image.pixels, platform_before);
    EXPECT_EQ(t.ed.ground.get(2, 1), 0xFF0000FFu);
}

TEST(TerrainTab, ThePickerTakesOpaqueColoursAndSwitchesToTheEraserOnTransparentOnes) {
    Tab t;
    const auto& img = t.ed.ground.image;
    // The first fully transparent and the first fully opaque pixel; half-transparent ones are
    // passed over. The limits of 14 rows and 40 columns keep the clicks on the ground canvas: row
    // 13 lies at 46 + 104 + 3 = 153, above the platform's start at 180.
    std::optional<std::pair<int, int>> clear, solid;
    for (int y = 0; y < std::min(img.height, 14); ++y)
        for (int x = 0; x < std::min(img.width, 40); ++x) {
            const std::uint32_t px = *t.ed.ground.get(x, y);
            if ((px >> 24) == 0 && !clear) clear = {x, y};
            if ((px >> 24) == 255 && !solid) solid = {x, y};
        }
    // Both are dereferenced below, so the test cannot go on without them.
    ASSERT_TRUE(clear && solid);
    t.ed.tool = editor::pixels::Tool::Picker;
    t.click_pixel(0, clear->first, clear->second);
    EXPECT_EQ(t.ed.tool, editor::pixels::Tool::Eraser);
    // The first pick has changed the tool to the eraser, so the picker must be chosen again.
    t.ed.tool = editor::pixels::Tool::Picker;
    t.click_pixel(0, solid->first, solid->second);
    EXPECT_EQ(t.ed.tool, editor::pixels::Tool::Pencil);
    EXPECT_EQ(t.ed.picker.colour, *t.ed.ground.get(solid->first, solid->second));
    EXPECT_FALSE(terrain::unsaved(t.ed));  // picking draws nothing
}

// Pixels of one colour inside a rectangle of the canvas.
int count(const editor::ui::Canvas& c, editor::ui::Rect r, std::uint32_t colour) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            // Pixels lie row by row, four bytes each, red first. Nothing clips the rectangle, so
            // it must lie inside the canvas.
            const std::uint8_t* p = &c.pixels[(static_cast<std::size_t>(y) * c.width + x) * 4];
            n += (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24) == colour;
        }
    return n;
}

TEST(TerrainTab, TheNoteOnTheGamesSetCountShowsOnlyWhenTheCountIsNotNine) {
    Tab t;
    const editor::ui::Rect note{362, 256, 350, 9};
    t.frame();
    EXPECT_EQ(count(t.d.canvas, note, 0xFF40B0FF), 0);
    // Only the count is changed, without a tenth set on disk, so the note must follow this field
    // alone. The zero before it shows that nothing else paints this colour there.
    t.ed.count = 10;
    t.frame();
    EXPECT_GT(count(t.d.canvas, note, 0xFF40B0FF), 0);
}

TEST(TerrainTab, AnEnvironmentsAfterFieldTakesZeroToNineAndMarksTheSetUnsaved) {
    test_support::WorkshopProject ws;
    editor::stages::StageEditor ed;
    ed.named = true;
    ASSERT_TRUE(ed.create_named(ws.project, ws.view, "desert", false, 0).has_value());
    // A new environment would count as unsaved by itself and hide the effect of the field. With
    // this cleared, the value of after is all that changes.
    ed.is_new = false;  // as if saved
    test_support::UiDriver d;
    const auto frame = [&] { return d.frame([&](editor::ui::Ui& u, editor::ui::Canvas& c) { return terrain::frame(ed, u, c, ws.view, ws.project); }); };
    frame();
    ASSERT_FALSE(terrain::unsaved(ed));
    // The field starts right of the label; its text part is the field's first 29 pixels.
    const int x = 362 + editor::ui::text_width(editor::i18n::tr("label_after")) + 8 + 5;
    d.click(x, 224);
    frame();
    d.key(editor::key::BACKSPACE);  // characters are taken before keys: empty the field first
    frame();
    // Both fit in one frame because characters are taken first: the 7 is in the field by the time
    // Enter commits it.
    d.with({EditorEvent::typed('7'), EditorEvent::key(editor::key::ENTER)});
    frame();
    EXPECT_EQ(ed.after, 7);
    EXPECT_TRUE(terrain::unsaved(ed));
    d.click(x, 224);
    frame();
    d.key(editor::key::BACKSPACE);
    frame();
    // The 40 is over the limit and is brought down to 9 rather than refused, which would have left
    // the earlier 7.
    d.with({EditorEvent::typed('4'), EditorEvent::typed('0'), EditorEvent::key(editor::key::ENTER)});
    frame();
    EXPECT_EQ(ed.after, 9);
}

}  // namespace
