// The editor's canvas: fills and outlines with their clipping and blending, glyphs and text with the
// width rule, the fit-problem collection, enlarged images, the clip, kept frames against drawing every
// call at once, and the canvas or a part of it into a window buffer.
#include "app/toolkit/canvas.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using editor::ui::Canvas;
using editor::ui::Rect;

// Reads one pixel as a 32-bit number whose low byte is the first byte in memory, so opaque red is
// 0xFF0000FF on a little-endian machine. Nothing checks the position: x and y must lie on the
// canvas. memcpy avoids reading the byte buffer through a pointer of another type.
std::uint32_t px(const Canvas& c, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, c.pixels.data() + (static_cast<std::size_t>(y) * c.width + x) * 4, 4);
    return v;
}

// Writes the raw value straight into the pixels, past the blending and the clip of the drawing
// calls, so a test can place any alpha it needs under a later call.
void set(Canvas& c, int x, int y, std::uint32_t colour) {
    std::memcpy(c.pixels.data() + (static_cast<std::size_t>(y) * c.width + x) * 4, &colour, 4);
}

// The pixels that differ from transparent black, as "x,y" texts in row order.
std::vector<std::string> marked(const Canvas& c) {
    // Works only on a canvas that began as zero pixels, and a pixel drawn with the value 0 would
    // go unseen. Expected lists must follow the same row order, since the texts are compared in
    // sequence.
    std::vector<std::string> out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (px(c, x, y) != 0) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

// The rows (top, bottom) that hold any marked pixel; (-1, -1) for none.
std::pair<int, int> row_span(const Canvas& c) {
    int top = -1, bottom = -1;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (px(c, x, y) != 0) {
                // Rows are visited downwards, so the first hit fixes the top while each later hit
                // moves the bottom.
                if (top < 0) top = y;
                bottom = y;
            }
    return {top, bottom};
}

TEST(CanvasFill, ClipsToTheCanvasAndChangesNothingForEmptyOrOffCanvasRectangles) {
    struct Case {
        const char* rule;
        Rect r;
        std::vector<std::string> filled;
    };
    // Right and bottom edges are exclusive: {-5, 0, 5, 3} ends at x = 0 and so covers columns -5
    // to -1 only. {-1, -1, 2, 2} covers -1 to 0 both ways, which leaves the one pixel (0, 0).
    const Case cases[] = {
        {"zero width", {1, 1, 0, 2}, {}},
        {"negative height", {1, 1, 2, -1}, {}},
        {"wholly left of the canvas", {-5, 0, 5, 3}, {}},
        {"wholly below the canvas", {0, 3, 2, 2}, {}},
        {"half off the top left", {-1, -1, 2, 2}, {"0,0"}},
        {"half off the bottom right", {3, 2, 5, 5}, {"3,2"}},
        {"inside", {1, 1, 2, 1}, {"1,1", "2,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Canvas canvas(4, 3);
        canvas.fill(c.r, 0xFF0000FF);
        EXPECT_EQ(marked(canvas), c.filled);
    }
}

TEST(CanvasFill, OpaqueReplacesTranslucentBlendsToOpaqueAndAlphaZeroDoesNothing) {
    struct Case {
        const char* rule;
        std::uint32_t under, colour, result;
    };
    // Each colour channel becomes (new * a + old * (255 - a)) / 255. For white at alpha 0x80 over
    // black that is 255 * 128 / 255 = 128, or 0x80. The old pixel counts as opaque whatever its
    // alpha, and the result has alpha 0xFF.
    const Case cases[] = {
        {"half white over opaque black gives 128 grey, opaque", 0xFF000000, 0x80FFFFFF, 0xFF808080},
        {"alpha 0 changes nothing", 0xFF102030, 0x00FFFFFF, 0xFF102030},
        {"opaque over transparent gives exactly the colour", 0x00000000, 0xFF123456, 0xFF123456},
        {"translucent over transparent ignores the target's alpha", 0x00000000, 0x80FFFFFF, 0xFF808080},
        // (0x40 * 0x80 + 0xC0 * 0x7F) / 255 = (8192 + 24384) / 255 = 127.7 -> 127, truncated
        {"the quotient is truncated", 0x00C0C0C0, 0x80404040, 0xFF7F7F7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The pixel below is set raw rather than filled, because a fill of alpha 0 would draw
        // nothing and the cases with a transparent pixel below could not carry a colour there.
        Canvas canvas(1, 1);
        set(canvas, 0, 0, c.under);
        canvas.fill({0, 0, 1, 1}, c.colour);
        EXPECT_EQ(px(canvas, 0, 0), c.result);
    }
}

TEST(CanvasFrame, FillsTheBorderAndBlendsTranslucentCornersTwice) {
    Canvas canvas(4, 4);
    canvas.frame({0, 0, 4, 3}, 0xFFFFFFFF);
    // The height is 3 on a canvas of 4 rows: rows 0 and 2 are full, row 1 has only its two ends,
    // and row 3 must stay empty.
    EXPECT_EQ(marked(canvas), (std::vector<std::string>{"0,0", "1,0", "2,0", "3,0", "0,1", "3,1", "0,2", "1,2", "2,2", "3,2"}));

    Canvas blended(3, 3);
    blended.fill({0, 0, 3, 3}, 0xFF000000);
    blended.frame({0, 0, 3, 3}, 0x80FFFFFF);
    // The sides overlap at the corners, so an edge pixel between two corners belongs to one side
    // and gets one blend, a corner two.
    EXPECT_EQ(px(blended, 1, 0), 0xFF808080u) << "an edge pixel blends once";
    // Twice: 128, then (255 * 128 + 128 * 127) / 255 = 191.7 -> 191.
    EXPECT_EQ(px(blended, 0, 0), 0xFFBFBFBFu) << "a corner blends twice";
    EXPECT_EQ(px(blended, 1, 1), 0xFF000000u) << "the inside stays";

    Canvas one(2, 2);
    one.fill({0, 0, 2, 2}, 0xFF000000);
    // With width and height 1, all four sides are the same pixel. The third blend gives (255 * 128
    // + 191 * 127) / 255 = 223.1 -> 223, the fourth (255 * 128 + 223 * 127) / 255 = 239.06 -> 239,
    // which is 0xEF.
    one.frame({1, 1, 1, 1}, 0x80FFFFFF);
    // Four blends of the one pixel: 128, 191, 223, 239.
    EXPECT_EQ(px(one, 1, 1), 0xFFEFEFEFu);
    // The height is 5 here, so the left and right sides have a length even though the frame has no
    // width. Opaque white at (0, 0) would show if either were drawn.
    one.frame({0, 0, 0, 5}, 0xFFFFFFFF);
    EXPECT_EQ(px(one, 0, 0), 0xFF000000u) << "a frame of width 0 draws nothing";
}

TEST(TextWidth, SixPerPrintableAsciiEightPerOtherMinusTheLastGap) {
    struct Case {
        const char* text;
        std::int32_t width;
    };
    // The last gap of one pixel is taken off once per text: "Ab1!" is 4 * 6 - 1 = 23. Control
    // characters count as others, so "a\tb" is 6 + 8 + 6 - 1 = 19 and \x7F is 8 - 1 = 7. The empty
    // text gives 0, not -1.
    const Case cases[] = {
        {"", 0},          {"A", 5},           {"Ab1!", 23},    {"\xC3\xA9", 7},  // é
        {"a\tb", 19},     {"\x7F", 7},        {"~ ", 11},      {"\xE6\x97\xA5\xE6\x9C\xAC", 15},  // 日本
        {"\xFF", 7},  // an ill-formed byte counts as one other character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(editor::ui::text_width(c.text), c.width);
    }
}

TEST(Glyphs, TheExtraGlyphsAndTheBuiltInOnesCoverPrintableAsciiOnce) {
    for (char32_t c = 32; c <= 126; ++c) {
        SCOPED_TRACE(static_cast<char>(c));
        const bool extra = editor::ui::extra_glyph(c) != 0;
        // Both sides are bools, so this fails when a character has no source as well as when it
        // has two.
        EXPECT_NE(extra, font::is_narrow(c)) << "each printable character has exactly one source";
        if (extra) {
            // The low byte of 1 keeps an entry distinct from the 0 that means no glyph, even where
            // all its rows are blank.
            EXPECT_EQ(editor::ui::extra_glyph(c) & 0xFF, 1u);
        }
    }
    EXPECT_EQ(editor::ui::extra_glyph(U'a'), 0u);
    EXPECT_EQ(editor::ui::extra_glyph(0x2013), 0u);
    // '?' rows 0e 11 01 02 04 00 04 in bytes 1 to 7.
    EXPECT_EQ(editor::ui::extra_glyph(U'?'), 0x0400040201110e01ull);
    // The same glyph unpacked: byte 1 of the number is the top row and byte 7 the bottom one.
    EXPECT_EQ(editor::ui::ascii_rows(U'?'), (font::Rows7{0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}));
}

TEST(CanvasText, AsciiSitsOnRowsOneToSevenOthersOnZeroToSevenAndThePenAdvances) {
    struct Case {
        const char* rule;
        const char* text;
        // The returned pen position keeps the gap after the last character, unlike text_width:
        // from x = 2 one ASCII character ends at 2 + 6 = 8 and a wide one at 2 + 8 = 10.
        std::int32_t end;
        // From y = 3, the seven rows of an ASCII glyph are y + 1 to y + 7, so 4 to 10; the eight
        // rows of a wide one begin at y itself, so 3 to 10.
        std::pair<int, int> rows;
    };
    // Drawn at (2, 3).
    const Case cases[] = {
        {"! is a 5x7 glyph from the extra table", "!", 8, {4, 10}},
        {"a letter from the built-in font", "A", 8, {4, 10}},
        {"a character outside the glyph table is an 8x8 box", "\xEE\x80\x80", 10, {3, 10}},
        {"the empty text draws nothing", "", 2, {-1, -1}},
        {"a blank advances and draws nothing", "  ", 14, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Large enough that no case is clipped: the furthest pen position is 14 and the lowest row
        // 10, so the spans measure the glyphs alone.
        Canvas canvas(24, 14);
        EXPECT_EQ(canvas.text(2, 3, c.text, 0xFFFFFFFF), c.end);
        EXPECT_EQ(row_span(canvas), c.rows);
    }
    Canvas canvas(12, 10);
    canvas.text(0, 0, "!", 0xFFFFFFFF);
    // The stroke is the glyph's middle column, x = 2, and the missing "2,6" is the blank row above
    // the dot.
    EXPECT_EQ(marked(canvas), (std::vector<std::string>{"2,1", "2,2", "2,3", "2,4", "2,5", "2,7"}));
    Canvas none(12, 10);
    none.text(0, 0, "!", 0x00FFFFFF);
    EXPECT_TRUE(marked(none).empty()) << "a colour of alpha 0 draws nothing";
}

TEST(CanvasText, GlyphsAreClippedPixelByPixelAtEveryEdge) {
    Canvas canvas(4, 4);
    canvas.text(-2, -3, "#", 0xFFFFFFFF);  // rows 0a 0a 1f 0a 1f 0a 0a drawn from (-2, -2)
    // Row 2 of the glyph (1f) lands on canvas row 0: columns -2..2 -> 0..2 on the canvas.
    EXPECT_EQ(px(canvas, 0, 0), 0xFFFFFFFFu);
    // Glyph column 4, the last of the five, lands at -2 + 4 = 2. Canvas column 3 is then the gap
    // after the glyph and stays clear.
    EXPECT_EQ(px(canvas, 2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(px(canvas, 3, 0), 0u);
}

TEST(FitProblems, CollectedOnceEachWhileOnAndTakenWithCollectionTurnedOff) {
    // Taking the list also ends collection, so this call leaves a known state whatever ran before
    // in the same process.
    EXPECT_TRUE(editor::ui::fit_check_take().empty()) << "off: nothing, and still off";
    Canvas canvas(100, 20);
    // The text is 16 * 6 - 1 = 95 px in a box of 30, a certain problem if collection were on.
    canvas.text_center({0, 0, 30, 10}, "abcdefghijklmnop", 0xFFFFFFFF);
    EXPECT_TRUE(editor::ui::fit_check_take().empty()) << "problems while off are dropped";

    editor::ui::fit_check_begin();
    canvas.text_center({10, 0, 31, 10}, "abcde", 0xFFFFFFFF);  // 29 px = w - 2: fits silently
    // The same text in the same box is met once per frame, as in an editor that redraws, yet must
    // be listed once. One pixel less than the box above leaves room for 28, so 29 no longer fits.
    for (int frame = 0; frame < 3; ++frame) canvas.text_center({10, 0, 30, 10}, "abcde", 0xFFFFFFFF);
    // Here the room is compared as given, without the 2 px that a box loses: 17 px in 17 fits, 23
    // px in 22 does not.
    editor::ui::check_fit("abc", 17);
    editor::ui::check_fit("abcd", 22);
    // The end is 90 + 2 * 6 = 102. Without the last gap the glyphs still end at 101, past the
    // width of 100; one pixel further left they end exactly at 100.
    canvas.text(90, 0, "xy", 0xFFFFFFFF);  // ends at 102: runs off
    canvas.text(89, 0, "xy", 0xFFFFFFFF);  // ends at 101: the gap after the last character may hang over
    const std::vector<std::string> expected = {
        "'abcde' is 29 px in a 30 px box at x 10",
        "'abcd' is 23 px, room 22",
        "'xy' runs off the canvas (x 90 to 102)",
    };
    // The comparison is ordered: problems come out in the order in which they were first met.
    EXPECT_EQ(editor::ui::fit_check_take(), expected);
    EXPECT_TRUE(editor::ui::fit_check_take().empty());
}

TEST(CanvasText, CentredTextIsPlacedByTruncatedHalves) {
    Canvas canvas(40, 20);
    // "ab" is 11 wide: x = 3 + (20 - 11) / 2 = 7; y = 2 + (13 - 8) / 2 = 4; glyph rows from y + 1.
    EXPECT_EQ(canvas.text_center({3, 2, 20, 13}, "ab", 0xFFFFFFFF), 19);
    // Only the first row is checked: the y of 4 from the halving, plus the blank row above an
    // ASCII glyph.
    EXPECT_EQ(row_span(canvas).first, 5);
    // A text wider than its box starts left of it: (10 - 17) / 2 = -3 (toward zero).
    Canvas wide(40, 20);
    // The text starts at 7 and its pen ends 3 * 6 further, at 25. Rounding the half down instead
    // would give -4 and an end of 24.
    EXPECT_EQ(wide.text_center({10, 0, 10, 8}, "abc", 0xFFFFFFFF), 10 - 3 + 18);
}

TEST(CanvasBlitScaled, EnlargesSkipsAlphaZeroBlendsTranslucentAndClips) {
    // Four bytes per pixel in the order red, green, blue, alpha, row by row from the top.
    const std::vector<std::uint8_t> image = {
        255, 0, 0, 255,    0, 0, 0, 0,  // red, transparent
        255, 255, 255, 128, 0, 0, 255, 255,  // half white, blue
    };
    Canvas canvas(4, 4);
    canvas.fill({0, 0, 4, 4}, 0xFF000000);
    // Image pixel (i, j) fills the 2 x 2 block at (1 + 2i, 1 + 2j). The second column and row of
    // blocks span 3 to 4, of which a canvas of 4 keeps only 3.
    canvas.blit_scaled(image, 2, 2, 1, 1, 2);
    EXPECT_EQ(px(canvas, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(px(canvas, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(px(canvas, 3, 1), 0xFF000000u) << "alpha 0 leaves the canvas";
    EXPECT_EQ(px(canvas, 1, 3), 0xFF808080u) << "translucent blends";
    EXPECT_EQ(px(canvas, 3, 3), 0xFFFF0000u) << "the block is clipped at the right and bottom";
    EXPECT_EQ(px(canvas, 0, 0), 0xFF000000u);

    Canvas clipped(2, 2);
    // From -1 the first block covers -1 to 0 and the second 1 to 2, so each canvas pixel shows a
    // different image pixel: (0, 0) the red one and (1, 1) the blue one.
    clipped.blit_scaled(image, 2, 2, -1, -1, 2);  // only the last row and column of each block remain
    EXPECT_EQ(px(clipped, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(px(clipped, 1, 1), 0xFFFF0000u);
}

TEST(BlitIntoWindow, CopiesEnlargedRowsAtTheOffsetsAndCutsAtTheBufferEdges) {
    Canvas canvas(3, 2);
    // Pixel n, counted from 1 in row order, holds n in its top four bits, 1 to 6. These are also
    // translucent alphas, so blending into the window instead of copying would change the values.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) set(canvas, x, y, 0x10000000u * (1 + x + 3 * y) + 0x000A0B0Cu);  // alpha kept
    auto at = [](const std::vector<std::uint8_t>& b, int w, int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, b.data() + (static_cast<std::size_t>(y) * w + x) * 4, 4);
        return v;
    };
    // Its top four bits are 14, which no canvas pixel has, so an untouched buffer pixel cannot
    // pass for a copied one.
    const std::uint32_t M = 0xEEEEEEEE;  // what the buffer held

    // Scale 1, no offsets, same width: the canvas rows unchanged.
    std::vector<std::uint8_t> same(3 * 2 * 4);
    editor::blit_scaled(canvas, same, 3, 2, 0, 0, 1);
    EXPECT_EQ(same, canvas.pixels);

    struct Case {
        const char* rule;
        // Offsets count buffer pixels, not canvas pixels: canvas column x covers the buffer
        // columns from ox + k * x to ox + k * x + k - 1.
        int w, h, ox, oy, k;
        std::vector<std::uint32_t> rows;  // the buffer, row-major; canvas pixel n (1-based) shows as n
    };
    // With offsets of -1 at scale 2, canvas column 0 covers buffer columns -1 and 0, and column 1
    // covers 1 and 2. The first row thus reads 1, 2, 2 and the second 4, 5, 5.
    const Case cases[] = {
        {"scale 2 with an offset, cut at the right edge", 6, 4, 1, 0, 2,
         {M, 1, 1, 2, 2, 3, M, 1, 1, 2, 2, 3, M, 4, 4, 5, 5, 6, M, 4, 4, 5, 5, 6}},
        {"cut at the bottom edge", 3, 3, 0, 1, 2, {M, M, M, 1, 1, 2, 1, 1, 2}},
        {"negative offsets clip at the left and top", 3, 2, -1, -1, 2, {1, 2, 2, 4, 5, 5}},
        {"a buffer narrower than the offset gets nothing", 2, 2, 2, 0, 1, {M, M, M, M}},
        {"scale 0 does nothing", 3, 2, 0, 0, 0, {M, M, M, M, M, M}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(c.w * c.h) * 4, 0xEE);
        editor::blit_scaled(canvas, buffer, c.w, c.h, c.ox, c.oy, c.k);
        std::vector<std::uint32_t> got;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const std::uint32_t v = at(buffer, c.w, x, y);
                // Shifting by 28 leaves the pixel number n, while M stays whole so that it matches
                // the expected rows.
                got.push_back(v == M ? M : v >> 28);
            }
        EXPECT_EQ(got, c.rows);
    }
}

TEST(CanvasClip, EveryCallIsCutToTheClipAsWellAsToTheCanvas) {
    Canvas c(12, 10);
    // The clip covers columns 2 to 7 and rows 1 to 5, and holds for the calls that follow until it
    // is reset. Each of the three calls below reaches past it.
    c.clip = Rect{2, 1, 6, 5};
    c.fill({0, 0, 12, 10}, 0xFF0000FFu);
    const std::vector<std::uint8_t> image(3 * 3 * 4, 0xFF);
    // At scale 2 the image spans columns 5 to 10 and rows 3 to 8, so the clip leaves columns 5 to
    // 7 and rows 3 to 5.
    c.blit_scaled(image, 3, 3, 5, 3, 2);
    c.text(0, 0, "\xc3\xa9", 0xFF00FF00u);  // a wide glyph without the glyph file: its cell's outline
    c.clip.reset();
    std::vector<std::string> outside;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            if (px(c, x, y) != 0 && !Rect{2, 1, 6, 5}.contains(x, y)) outside.push_back(std::to_string(x) + "," + std::to_string(y));
    // front() is evaluated only when the check fails, and then the list holds at least one entry.
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_EQ(px(c, 7, 1), 0xFF00FF00u) << "the outline's right column within the clip";
    EXPECT_EQ(px(c, 3, 3), 0xFF0000FFu) << "inside the outline";
    EXPECT_EQ(px(c, 6, 4), 0xFFFFFFFFu) << "the image";
}

// Frames drawn on a kept canvas and on one that draws every call at once: after each frame both hold the
// same pixels, and every pixel that changed lies in the parts the kept canvas reports.
TEST(KeptFrames, EachFrameLooksAsWhenEveryCallIsDrawnAtOnce) {
    using Draw = std::function<void(Canvas&)>;
    const std::uint32_t BG = 0xFF203040u;
    // An opaque fill of the whole canvas makes a frame independent of the pixels before it. Frames
    // that skip it build on the previous picture.
    auto cover = [BG](Canvas& c) { c.fill({0, 0, c.width, c.height}, BG); };
    auto image = [](std::uint32_t centre) {
        std::vector<std::uint8_t> img(4 * 3 * 4);
        for (int i = 0; i < 12; ++i) {
            // Pixel 5, at column 1 of row 1, is the one a case varies; pixels 0, 3, 6 and 9 are
            // clear. The others are opaque and differ in colour, so a block drawn from the wrong
            // image pixel shows. The sum stays below the alpha byte even at i = 11.
            const std::uint32_t v = i == 5 ? centre : i % 3 == 0 ? 0x00FFFFFFu : 0xFF000000u + 0x10203u * static_cast<std::uint32_t>(i);
            std::memcpy(&img[static_cast<std::size_t>(i) * 4], &v, 4);
        }
        return img;
    };
    struct Frame {
        Draw draw;
        bool outside = false;  // drawn between frames, not in one
    };
    struct Case {
        const char* rule;
        std::vector<Frame> frames;
    };
    // Each case is a sequence in which a frame depends on what the one before left behind. In the
    // first, "abc" to "abd" changes only the cell from x = 2 + 12 = 14, which lies under a
    // translucent box. That part must be rebuilt from the background up, since blending the box
    // over the old result again would darken it.
    const Case cases[] = {
        {"a text that changes one letter, under a translucent box",
         {{[&](Canvas& c) { cover(c); c.text(2, 2, "abc", 0xFFFFFFFFu); c.fill({0, 0, 20, 12}, 0x80102030u); }},
          {[&](Canvas& c) { cover(c); c.text(2, 2, "abd", 0xFFFFFFFFu); c.fill({0, 0, 20, 12}, 0x80102030u); }},
          {[&](Canvas& c) { cover(c); c.text(2, 2, "abd", 0xFFFFFFFFu); c.fill({0, 0, 20, 12}, 0x80102030u); }}}},
        {"wide glyphs cut by a part that changed",
         {{[&](Canvas& c) { cover(c); c.text(3, 3, "\xc3\xa9\xe6\x97\xa5", 0x90FFFFFFu); c.fill({7, 0, 3, 20}, 0x8000FF00u); }},
          {[&](Canvas& c) { cover(c); c.text(3, 3, "\xc3\xa9\xe6\x97\xa5", 0x90FFFFFFu); c.fill({7, 0, 3, 20}, 0x800000FFu); }}}},
        {"an enlarged image of which one pixel changes, with clear and translucent pixels",
         {{[&](Canvas& c) { cover(c); c.blit_scaled(image(0xFF00FF00u), 4, 3, 5, 4, 3); c.text(0, 8, "x", 0xFFFFFFFFu); }},
          {[&](Canvas& c) { cover(c); c.blit_scaled(image(0x80FF0000u), 4, 3, 5, 4, 3); c.text(0, 8, "x", 0xFFFFFFFFu); }},
          {[&](Canvas& c) { cover(c); c.blit_scaled(image(0x00FF0000u), 4, 3, 5, 4, 3); c.text(0, 8, "x", 0xFFFFFFFFu); }}}},
        {"the same image under a clip that grows, then shrinks",
         {{[&](Canvas& c) { cover(c); c.clip = Rect{0, 0, 9, 20}; c.blit_scaled(image(0xFF00FF00u), 4, 3, 5, 4, 3); c.clip.reset(); }},
          {[&](Canvas& c) { cover(c); c.clip = Rect{0, 0, 15, 20}; c.blit_scaled(image(0xFF00FF00u), 4, 3, 5, 4, 3); c.clip.reset(); }},
          {[&](Canvas& c) { cover(c); c.clip = Rect{0, 6, 30, 3}; c.blit_scaled(image(0xFF00FF00u), 4, 3, 5, 4, 3); c.clip.reset(); }}}},
        {"calls that come and go, a tooltip over a button",
         {{[&](Canvas& c) { cover(c); c.frame({2, 2, 12, 8}, 0xFF5C4F4Au); }},
          {[&](Canvas& c) { cover(c); c.frame({2, 2, 12, 8}, 0xFF5C4F4Au); c.fill({6, 6, 14, 9}, 0xE6141010u); c.text(8, 7, "tip", 0xFFEEE8E6u); }},
          {[&](Canvas& c) { cover(c); c.frame({2, 2, 12, 8}, 0xFFFF9D4Fu); }},
          {[&](Canvas& c) { cover(c); }}}},
        {"frames that do not begin by covering the canvas blend again each time",
         {{[&](Canvas& c) { c.fill({0, 0, 30, 20}, 0x40FFFFFFu); }},
          {[&](Canvas& c) { c.fill({0, 0, 30, 20}, 0x40FFFFFFu); }},
          {[&](Canvas& c) { cover(c); c.glyph(1, 1, {0x1f, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1f}, 0xFFFFFFFFu); }},
          {[&](Canvas& c) { c.fill({0, 0, 30, 20}, 0x40FFFFFFu); }}}},
        {"calls cut to a clip that moves",
         {{[&](Canvas& c) { cover(c); c.clip = Rect{4, 4, 8, 8}; c.fill({0, 0, 30, 20}, 0xFF0000FFu); c.clip.reset(); }},
          {[&](Canvas& c) { cover(c); c.clip = Rect{5, 4, 8, 8}; c.fill({0, 0, 30, 20}, 0xFF0000FFu); c.clip.reset(); }}}},
        {"a call drawn between two frames is drawn over again",
         {{[&](Canvas& c) { cover(c); c.fill({1, 1, 3, 3}, 0xFFFFFFFFu); }},
          {[&](Canvas& c) { c.fill({10, 10, 5, 5}, 0xFF00FF00u); }, true},
          {[&](Canvas& c) { cover(c); c.fill({1, 1, 3, 3}, 0xFFFFFFFFu); }}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rule);
        Canvas kept(30, 20), plain(30, 20);
        plain.keep_frames = false;
        // The snapshot and the emptied change list must start from the same moment, or the first
        // frame would be judged by changes recorded earlier.
        std::vector<std::uint8_t> before = kept.pixels;
        (void)kept.take_changes();
        for (std::size_t f = 0; f < test.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            // Both canvases get the same calls, and the pixels are looked at only after both
            // frames have ended. Calls meant to fall between frames skip begin_frame and end_frame
            // on both.
            for (Canvas* c : {&kept, &plain}) {
                if (!test.frames[f].outside) c->begin_frame();
                test.frames[f].draw(*c);
                if (!test.frames[f].outside) c->end_frame();
            }
            EXPECT_EQ(kept.pixels, plain.pixels);
            const editor::ui::Region changed = kept.take_changes();
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(y) * 30 + x) * 4;
                    // The check runs one way: a changed pixel must be reported, while a reported
                    // part may also hold pixels that kept their colour.
                    if (std::memcmp(&before[i], &kept.pixels[i], 4) == 0) continue;
                    bool in = false;
                    for (const Rect& r : changed.rects) in |= r.contains(x, y);
                    EXPECT_TRUE(in) << "pixel (" << x << ", " << y << ") changed outside the reported parts";
                }
            // Moves forward together with take_changes, so each report is held against the changes
            // of its own step only.
            before = kept.pixels;
        }
    }
}

TEST(KeptFrames, RegionsMergeWhatTouchesAndStayFewButHoldAllThatWasAdded) {
    editor::ui::Region r;
    r.add({0, 0, 0, 5});
    EXPECT_TRUE(r.empty()) << "an empty rectangle adds nothing";
    r.add({0, 0, 4, 4});
    // The first rectangle ends before x = 4, so the two share an edge but no pixel. Merging takes
    // the rectangle around both, {0, 0, 6, 4}, which also covers pixels nobody added.
    r.add({4, 0, 2, 2});  // touches at the right edge
    ASSERT_EQ(r.rects.size(), 1u);
    EXPECT_EQ(r.rects[0], (Rect{0, 0, 6, 4}));
    r.add({20, 20, 1, 1});
    EXPECT_EQ(r.rects.size(), 2u) << "apart, they stay apart";
    std::vector<Rect> added = {{0, 0, 6, 4}, {20, 20, 1, 1}};
    for (int i = 0; i < 20; ++i) {
        // The single pixels climb from (30, 50) to (87, 12), three columns and two rows apart, so
        // none touches the next. Staying within 8 rectangles therefore forces merges of parts that
        // lie apart.
        added.push_back({30 + 3 * i, 50 - 2 * i, 1, 1});
        r.add(added.back());
    }
    EXPECT_LE(r.rects.size(), 8u);
    for (const Rect& a : added) {
        bool held = false;
        // Both opposite corner pixels within one rectangle mean the whole added rectangle is in
        // it. The -1 is needed because right and bottom edges are exclusive.
        for (const Rect& x : r.rects) held |= x.contains(a.x, a.y) && x.contains(a.x + a.w - 1, a.y + a.h - 1);
        EXPECT_TRUE(held) << a.x << "," << a.y;
    }
}

TEST(BlitIntoWindow, APartEnlargesOnlyItsPixelsAndGivesTheBuffersRectangle) {
    Canvas canvas(4, 3);
    // Values 1 to 12 in the low byte under a full alpha make each canvas pixel distinct and
    // different from the buffer's filler.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) set(canvas, x, y, 0xFF000000u + static_cast<std::uint32_t>(1 + x + 4 * y));
    struct Case {
        const char* rule;
        Rect part;
        int w, h, ox, oy, k;
        Rect written;
    };
    // The written rectangle is the part cut to the canvas, enlarged, shifted, then cut to the
    // buffer. {2, 2, 9, 9} becomes {2, 2, 2, 1} on the 4 x 3 canvas and {4, 4, 4, 2} at scale 2.
    // With nothing left, the result is the zero rectangle.
    const Case cases[] = {
        {"a middle part at scale 2 with offsets", {1, 1, 2, 1}, 12, 8, 1, 1, 2, {3, 3, 4, 2}},
        {"a part cut by the canvas", {2, 2, 9, 9}, 8, 6, 0, 0, 2, {4, 4, 4, 2}},
        {"a part cut by the buffer", {2, 0, 2, 3}, 6, 6, 0, 0, 2, {4, 0, 2, 6}},
        {"a part left of the buffer", {0, 0, 1, 1}, 6, 6, -3, 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::uint32_t M = 0xEEEEEEEE;
        std::vector<std::uint8_t> part(static_cast<std::size_t>(c.w * c.h) * 4, 0xEE), whole = part;
        EXPECT_EQ(editor::blit_scaled(canvas, c.part, part, c.w, c.h, c.ox, c.oy, c.k), c.written);
        // The full copy serves as the reference for the partial one, so both must begin from the
        // same filler.
        editor::blit_scaled(canvas, whole, c.w, c.h, c.ox, c.oy, c.k);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                std::uint32_t got, all;
                std::memcpy(&got, &part[(static_cast<std::size_t>(y) * c.w + x) * 4], 4);
                std::memcpy(&all, &whole[(static_cast<std::size_t>(y) * c.w + x) * 4], 4);
                // Catches both errors: a pixel missed inside the returned rectangle and one
                // written outside it.
                EXPECT_EQ(got, c.written.contains(x, y) ? all : M) << x << "," << y;
            }
    }
}

}  // namespace
