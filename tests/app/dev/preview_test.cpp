// The preview toolkit: crops over the GIF background, sheets and grids, the names and sample times of
// the previews, the environment readings, the standing duels, and the recording of a string of moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/anim/rig.hpp"
#include "app/dev/dump.hpp"
#include "app/dev/preview.hpp"
#include "app/dev/scenes.hpp"
#include "tests/support/files.hpp"
#include "tests/support/shipped.hpp"

namespace {

using preview::Crop;
using preview::Pixels;

// Builds a frame of one colour, four bytes a pixel in the order red, green, blue, alpha. The
// default 175 x 90 is the frame size the crop tests pass on, and the sheet test relies on it too,
// because Sheet::add takes no size.
Pixels frame_of(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, int w = 175, int h = 90) {
    Pixels px(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

// Returns ints so that gtest prints numbers and the result compares with a plain list. Nothing
// here checks bounds, which is why the tests assert the buffer's size before they read from it. In
// an 8 wide picture, (7, 5) starts at byte (5 * 8 + 7) * 4 = 188.
std::vector<int> pixel(const Pixels& px, int w, int x, int y) {
    const std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST(Crop, SourcePixelsAreMadeOpaqueOverTheBackground) {
    struct Case {
        std::uint8_t r, g, b, a;
        std::vector<int> want;
    };
    // The half-clear case pins the rounding. For red, 255 * 128 / 255 is 128 and the background
    // adds 32 * 127 / 255 = 15.9, so 143.9 is cut down to 143; green and blue end at 145 and 147
    // in the same way. Alpha always comes out as 255.
    const Case cases[] = {
        {0, 0, 0, 0, {32, 36, 40, 255}},
        {10, 200, 30, 255, {10, 200, 30, 255}},
        {255, 255, 255, 128, {143, 145, 147, 255}},
    };
    for (const Case& c : cases) {
        // The crop takes 4 x 3 source pixels at scale 2, so the result is 8 x 6 and (7, 5) is its
        // last pixel.
        const Pixels out = preview::crop_frame_wh(frame_of(c.r, c.g, c.b, c.a), Crop{10, 10, 4, 3, 2}, 175, 90);
        ASSERT_EQ(out.size(), 8u * 6 * 4);
        EXPECT_EQ(pixel(out, 8, 7, 5), c.want);
        // The colour number holds red in its lowest byte: 0x20, 0x24 and 0x28 are 32, 36 and 40.
        // Both functions must blend alike, or stills and cropped frames would show different
        // colours.
        EXPECT_EQ(dump::on_bg(frame_of(c.r, c.g, c.b, c.a, 1, 1), 0x282420u), Pixels(c.want.begin(), c.want.end()));
    }
}

TEST(Crop, OutsideTheFrameIsTheBackground) {
    // The crop hangs over the top and right edges. Source rows -2 to 1 become 12 rows at scale 3,
    // so output row 6 is source row 0. Output column 14 is source column 170 + 14 / 3 = 174, the
    // last one in the frame, and column 15 is the first one past it.
    const Pixels out = preview::crop_frame_wh(frame_of(200, 0, 0, 255), Crop{170, -2, 10, 4, 3}, 175, 90);
    ASSERT_EQ(out.size(), 30u * 12 * 4);
    EXPECT_EQ(pixel(out, 30, 0, 0), (std::vector<int>{32, 36, 40, 255}));    // row -2
    EXPECT_EQ(pixel(out, 30, 0, 6), (std::vector<int>{200, 0, 0, 255}));    // (170, 0)
    EXPECT_EQ(pixel(out, 30, 14, 6), (std::vector<int>{200, 0, 0, 255}));   // (174, 0)
    EXPECT_EQ(pixel(out, 30, 15, 6), (std::vector<int>{32, 36, 40, 255}));  // (175, 0)
}

TEST(Enlarge, ScalesCopyEveryByte) {
    const Pixels src = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 x 1
    EXPECT_EQ(dump::scale_any(src, 2, 1, 1), src);
    // Each source pixel becomes a 2 x 2 block, so the one source row comes out as two equal rows
    // of 16 bytes. The alpha bytes 4 and 8 are copied like the others, without blending.
    EXPECT_EQ(preview::scale_px(src, 2, 1, 2), (Pixels{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8,
                                                        1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));
    EXPECT_EQ(dump::scale_any(src, 2, 1, 2), preview::scale_px(src, 2, 1, 2));
}

TEST(Sheet, SizesFollowTheCellsAndColumns) {
    struct Case {
        std::size_t cells;
        std::int32_t cols;
        std::uint32_t w, h;
    };
    // Crop 5 x 4 at scale 2: cells of 10 x 8, each with a 2-pixel strip.
    const Case cases[] = {{0, 4, 12, 10}, {3, 4, 36, 10}, {4, 4, 48, 10}, {5, 4, 48, 20}, {9, 2, 24, 50}};
    // Each cell takes 12 x 10 with its strips. Fewer cells than columns make the sheet narrower: 3
    // cells give 3 * 12 = 36. Nine cells in 2 columns need 5 rows, so 5 * 10 = 50. No cells at all
    // still give the size of one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        preview::Sheet s{{}, Crop{0, 0, 5, 4, 2}, c.cols};
        for (std::size_t i = 0; i < c.cells; ++i) s.add(frame_of(9, 9, 9, 255));
        EXPECT_EQ(s.width(), c.w);
        EXPECT_EQ(s.height(), c.h);
        const Pixels px = s.compose();
        ASSERT_EQ(px.size(), std::size_t{c.w} * c.h * 4);
        // The bottom right pixel is white in every case: it lies in a strip, in an unfilled place,
        // or in the blank cell of an empty sheet.
        EXPECT_EQ(pixel(px, static_cast<int>(c.w), static_cast<int>(c.w) - 1, static_cast<int>(c.h) - 1),
                  (std::vector<int>{255, 255, 255, 255}));
        if (c.cells > 0) {
            // (9, 7) is the last picture pixel of the first cell; one step further right or down
            // is already the strip.
            EXPECT_EQ(pixel(px, static_cast<int>(c.w), 9, 7), (std::vector<int>{9, 9, 9, 255}));
        }
    }
}

TEST(Grid, FiveFramesInTwoColumns) {
    std::vector<Pixels> frames(5, frame_of(1, 2, 3, 255, 460, 470));
    std::int32_t w = 0, h = 0;
    // Gaps of 4 pixels lie between cells but not around the outside: 2 * 460 + 4 = 924 wide and 3
    // * 470 + 2 * 4 = 1418 high. The size comes back through w and h. Row 3 starts at 2 * 474 =
    // 948, so (464, 948) is the empty sixth place.
    const Pixels g = preview::grid(frames, 2, w, h);
    EXPECT_EQ(w, 924);
    EXPECT_EQ(h, 1418);
    EXPECT_EQ(pixel(g, w, 461, 0), (std::vector<int>{16, 18, 20, 255}));
    EXPECT_EQ(pixel(g, w, 464, 0), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(pixel(g, w, 464, 948), (std::vector<int>{16, 18, 20, 255}));  // after the fifth frame
}

TEST(Names, ComboPreviewNames) {
    struct Case {
        std::size_t number;
        std::string name, want;
    };
    // The number is padded to two digits but never cut. An apostrophe vanishes without splitting
    // the word, a run of blanks or dashes becomes one underscore, and none is left at either end
    // of the name. A name with nothing usable keeps only the number and its underscore.
    const Case cases[] = {
        {7, "Boxer's Four", "07_boxers_four"}, {100, "One-Two", "100_one_two"},
        {12, "!!", "12_"},                     {1, " - Rush  Down - ", "01_rush_down"},
        {3, "A--B", "03_a_b"},                 {102, "Ki2Go", "102_ki2go"},
    };
    for (const Case& c : cases) EXPECT_EQ(preview::combo_preview_name(c.number, c.name), c.want) << c.name;
}

TEST(Names, AssetNamesThatCouldLeaveTheFolderAreRefused) {
    // Two dots are refused only as the whole name, which is why "..x" passes below. Both kinds of
    // slash, the colon of a drive and control characters are refused anywhere in the name.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "x\n"}) EXPECT_FALSE(preview::file_name_ok(bad)) << bad;
    for (const char* good : {"jab", "air_kick", "walk_guard_pole", "..x"}) EXPECT_TRUE(preview::file_name_ok(good)) << good;
}

TEST(Times, DefaultTimesAndTheFramesList) {
    struct Case {
        float length;
        std::size_t count;
        float last;
    };
    // The counts fit steps of 2 up to length 24 and steps of 3 from 25 on, starting at 0 and
    // running to the first time at or past the end: 25 ends at 27. The list stops at 18 times, so
    // length 60 ends at 17 * 3 = 51.
    const Case cases[] = {{24, 13, 24}, {25, 10, 27}, {60, 18, 51}, {0, 1, 0}, {1, 2, 2}};
    for (const Case& c : cases) {
        const std::vector<float> t = preview::default_times(c.length);
        ASSERT_EQ(t.size(), c.count) << c.length;
        EXPECT_FLOAT_EQ(t.back(), c.last);
    }
    EXPECT_EQ(preview::parse_times("0, 5,x,10"), (std::vector<float>{0, 5, 10}));
    // Pieces that are no finite number are skipped without ending the list, and so is the empty
    // piece after the last comma. A negative time is kept.
    EXPECT_EQ(preview::parse_times(" +2.5 ,nan,inf,-1,"), (std::vector<float>{2.5f, -1}));
    EXPECT_TRUE(preview::parse_times("").empty());
    // Every number of a long list is taken (a pose sheet refuses too many; it is not cut short here).
    std::string many;
    for (int i = 0; i < 500; ++i) many += std::to_string(i) + ",";
    const std::vector<float> all = preview::parse_times(many);
    ASSERT_EQ(all.size(), 500u);
    EXPECT_EQ(all.back(), 499.0f);
}

TEST(Environment, GroundSetNumbers) {
    struct Case {
        const char* text;
        std::optional<std::uint8_t> want;
    };
    // The whole trimmed text must be a number from 0 to 255. A leading plus is allowed, but a plus
    // alone is not.
    const Case cases[] = {{" 7 ", 7}, {"+7", 7}, {"0", 0}, {"255", 255}, {"-7", std::nullopt},
                          {"256", std::nullopt}, {"7a", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(preview::parse_u8(c.text), c.want) << '"' << c.text << '"';
}

TEST(Duels, KiDuelPlacesTheAttacker) {
    const world::World w = preview::ki_duel(40.0f, 1);
    // The second argument picks the attacker, here fighter 1: he stands at x 30 facing right, with
    // the other 40 further on and facing him.
    EXPECT_FLOAT_EQ(w.fighters[1].x, 30.0f);
    EXPECT_EQ(w.fighters[1].facing, 1);
    EXPECT_FLOAT_EQ(w.fighters[0].x, 70.0f);
    EXPECT_EQ(w.fighters[0].facing, -1);
    EXPECT_EQ(w.fighters[1].mind.book, combos::ComboBook::full());
    for (const auto& f : w.fighters) EXPECT_FLOAT_EQ(f.stats.max_hp, 50000.0f);
    const world::World d = preview::duel(20.0f);
    // The duel has already run 14 ticks when it is handed out, and the asked distance must still
    // hold after them.
    EXPECT_EQ(d.tick, 14u);
    EXPECT_FLOAT_EQ(d.fighters[1].x - d.fighters[0].x, 20.0f);
}

// Each test gets its own painter and folder. The Gif is a local of the test body, so it is gone
// before the folder object is destroyed.
class Recording : public ::testing::Test {
protected:
    paint::View view = paint::View::create(test_support::shipped_assets());
    test_support::TempDir dir;
};

TEST_F(Recording, AOneMoveStringEndsAfterItsQuietSteps) {
    Result<preview::Gif> gif = preview::Gif::create(dir.path() / "jab.gif", Crop{40, 32, 72, 54, 1});
    ASSERT_TRUE(gif) << gif.error();
    preview::Sheet sheet{{}, Crop{40, 32, 72, 54, 1}, 4};
    world::World w = preview::duel(14.0f);
    w.fighters[1].hp = w.fighters[1].stats.max_hp = 10000.0f;
    const moves::MoveId jab[1] = {moves::MoveId::Jab};
    Result<std::uint64_t> hits = preview::run_string(view, w, jab, *gif, sheet, 22);
    ASSERT_TRUE(hits) << hits.error();
    EXPECT_EQ(*hits, 1u);
    ASSERT_TRUE(gif->close());
    // Every recorded step goes to both the GIF and the sheet, so their counts must agree.
    EXPECT_EQ(gif->frames(), sheet.cells.size());
    // The attack lasts its frames; then 23 quiet steps.
    const moves::MoveDef def = rig::move_def(moves::MoveId::Jab);
    const std::size_t attack = std::size_t{def.startup} + def.active + def.recovery;
    // The quiet limit passed above is 22, and the string ends on the step that goes past it. The
    // upper bound leaves room for three more steps around the attack.
    EXPECT_GE(sheet.cells.size(), attack + 23);
    EXPECT_LE(sheet.cells.size(), attack + 23 + 3);
    EXPECT_NE(w.fighters[0].state, fighter::FighterState::Attack);
}

TEST_F(Recording, AMoveThatNeverStartsRunsToTheLimit) {
    // An 8 x 8 crop at scale 1 is enough here, as only the number of recorded steps matters and
    // this run is the longest possible.
    Result<preview::Gif> gif = preview::Gif::create(dir.path() / "x.gif", Crop{0, 0, 8, 8, 1});
    ASSERT_TRUE(gif) << gif.error();
    preview::Sheet sheet{{}, Crop{0, 0, 8, 8, 1}, 4};
    world::World w = preview::duel(14.0f);
    // A sword move without a sword is never begun.
    const moves::MoveId slash[1] = {moves::WEAPON_MOVES[0]};
    Result<std::uint64_t> hits = preview::run_string(view, w, slash, *gif, sheet, 22);
    // Reaching the limit is a normal end, not an error.
    ASSERT_TRUE(hits) << hits.error();
    ASSERT_TRUE(gif->close());
    EXPECT_EQ(sheet.cells.size(), preview::MAX_STRING_STEPS);
}

}  // namespace

namespace {

TEST(RecordingTwice, TheSameMoveGivesTheSameFiles) {
    // Two painters and two duels, as two runs would have them: the GIFs and sheets are the same bytes.
    test_support::TempDir dir;
    for (const char* name : {"a", "b"}) {
        // Everything that holds state is made anew inside the loop, so nothing can carry over from
        // the first recording to the second.
        paint::View view = paint::View::create(test_support::shipped_assets());
        // GIF and sheet share the crop but not the scale: 432 x 324 pixels a frame here, 288 x 216
        // a cell in the sheet.
        Result<preview::Gif> gif = preview::Gif::create(dir.path() / (std::string(name) + ".gif"), Crop{40, 32, 72, 54, 6});
        ASSERT_TRUE(gif) << gif.error();
        preview::Sheet sheet{{}, Crop{40, 32, 72, 54, 4}, 4};
        world::World w = preview::duel(20.0f);
        const moves::MoveId chain[3] = {moves::MoveId::Jab, moves::MoveId::Cross, moves::MoveId::Heavy};
        ASSERT_TRUE(preview::run_string(view, w, chain, *gif, sheet, 30));
        ASSERT_TRUE(gif->close());
        ASSERT_TRUE(sheet.save(dir.path() / (std::string(name) + ".png")));
    }
    EXPECT_EQ(test_support::read_all(dir.path() / "a.gif"), test_support::read_all(dir.path() / "b.gif"));
    EXPECT_EQ(test_support::read_all(dir.path() / "a.png"), test_support::read_all(dir.path() / "b.png"));
    // Two empty files would also be equal, so the recording must have some size.
    EXPECT_GT(test_support::read_all(dir.path() / "a.gif").size(), 1000u);
}

}  // namespace
