// Our GIF files read back by giflib: screen size, frame count, delays, the endless loop, transparency,
// and the pixels, exact where a frame has few colours and within the quantiser's error elsewhere.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/dev/dump.hpp"
#include "app/dev/gif.hpp"
#include "app/dev/scenes.hpp"
#include "tests/app/dev/gif_reader.hpp"
#include "tests/support/files.hpp"
#include "tests/support/shipped.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::TempDir;

// An opaque RGBA picture with red rising along x, green along y and blue along both, far more than
// 256 colours at the size used here. Dividing by w - 1 and h - 1 makes the last column and row
// reach 255 exactly (239 * 255 / 239 at width 240), so both sides must be at least 2.
Bytes gradient(int w, int h) {
    Bytes px(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<std::uint8_t>((x + y) * 127 / (w + h));
            p[3] = 255;
        }
    return px;
}

// A frame of `colours` distinct colours scattered by a generator (many LZW codes, table resets).
Bytes noise(int w, int h, int colours, std::uint32_t seed) {
    Bytes px(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Unsigned arithmetic wraps by definition, so a seed gives the same frame on every run.
        // The index is taken from the upper half, as the low bits of such a generator repeat after
        // few steps.
        seed = seed * 1664525u + 1013904223u;
        const int k = static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(colours));
        // Red alone tells the indices 0 to 255 apart. From 256 on all three bytes repeat, k and k
        // + 256 being the same colour, so a frame never has more than 256 colours.
        px[i] = static_cast<std::uint8_t>(k);
        px[i + 1] = static_cast<std::uint8_t>(255 - k);
        px[i + 2] = static_cast<std::uint8_t>(k * 7);
        px[i + 3] = 255;
    }
    return px;
}

// Writes the frames, each with its delay, and returns the file's bytes, or none when the writer
// cannot be made. ASSERT does not compile in a function with a result, hence EXPECT and the return
// by hand.
Bytes write_file(const std::filesystem::path& path, int w, int h, const std::vector<std::pair<Bytes, int>>& frames) {
    Result<gif::Writer> g = gif::Writer::create(path, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    EXPECT_TRUE(g);
    if (!g) return {};
    for (const auto& [px, delay] : frames) EXPECT_TRUE(g->push(px, static_cast<std::uint16_t>(delay), 10));
    EXPECT_TRUE(g->close());
    return test_support::read_all(path).empty() ? Bytes{} : [&] {
        const std::string s = test_support::read_all(path);
        return Bytes(s.begin(), s.end());
    }();
}

TEST(GifReadBack, SizesDelaysLoopTransparencyAndPixels) {
    TempDir dir;
    const int w = 240, h = 180;  // big enough for the sampled learning to see every part
    Bytes few = noise(w, h, 5, 1);
    Bytes clear = gradient(w, h);
    // 12 bytes are three pixels; as 240 divides by 3, the clear ones form whole columns: 0, 3, 6
    // and so on.
    for (std::size_t i = 0; i < clear.size(); i += 4 * 3) clear[i + 3] = 0;  // every third pixel clear
    const Bytes many = gradient(w, h);
    write_file(dir.path() / "a.gif", w, h, {{many, 3}, {few, 7}, {clear, 100}});

    const gif_reader::Gif g = gif_reader::read(dir.path() / "a.gif");
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
    EXPECT_EQ(g.loop, std::optional<int>(0));
    ASSERT_EQ(g.frames.size(), 3u);
    const int delays[3] = {3, 7, 100};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.frames[i].delay, delays[i]);
        EXPECT_EQ(g.frames[i].width, w);
        EXPECT_EQ(g.frames[i].height, h);
        EXPECT_EQ(g.frames[i].left, 0);
        EXPECT_EQ(g.frames[i].top, 0);
        EXPECT_LE(g.frames[i].palette_size, 256);
    }
    EXPECT_FALSE(g.frames[0].transparent.has_value());
    EXPECT_FALSE(g.frames[1].transparent.has_value());
    // ASSERT, because the loop below dereferences it.
    ASSERT_TRUE(g.frames[2].transparent.has_value());

    // Few colours: exact. Many: within the quantiser's error. Clear pixels: the transparent index.
    EXPECT_EQ(gif_reader::max_error(g.frames[1], few), 0);
    // The mean bounds the error of the picture as a whole, the maximum that of its worst spot.
    EXPECT_LT(gif_reader::mean_error(g.frames[0], many), 6.0);
    EXPECT_LE(gif_reader::max_error(g.frames[0], many), 48);
    for (std::size_t p = 0; p < static_cast<std::size_t>(w * h); ++p) {
        const bool is_clear = clear[p * 4 + 3] == 0;
        // Holds both ways: a clear pixel must use the transparent index, and an opaque one must
        // not.
        EXPECT_EQ(g.frames[2].indices[p] == *g.frames[2].transparent, is_clear) << "pixel " << p;
        if (is_clear) continue;
    }
    EXPECT_LT(gif_reader::mean_error(g.frames[2], clear), 6.0);
}

TEST(GifReadBack, EveryPaletteSizeAndLongCodeRunsDecodeExactly) {
    struct Case {
        int colours, w, h;
    };
    // One colour, then counts at and just past powers of two, since a GIF colour table has a power
    // of two of entries. Without clear pixels all 256 entries can hold colours. The 300 x 200
    // noise has 60000 pixels, enough to run through the 4096 codes of LZW.
    const Case cases[] = {{1, 7, 5}, {2, 9, 9}, {3, 16, 3}, {4, 33, 17}, {17, 64, 40}, {200, 300, 200}, {256, 320, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        TempDir dir;
        const Bytes px = noise(c.w, c.h, c.colours, static_cast<std::uint32_t>(c.colours));
        write_file(dir.path() / "n.gif", c.w, c.h, {{px, 4}});
        const gif_reader::Gif g = gif_reader::read(dir.path() / "n.gif");
        ASSERT_TRUE(g.ok) << g.error;
        ASSERT_EQ(g.frames.size(), 1u);
        EXPECT_EQ(gif_reader::max_error(g.frames[0], px), 0);
    }
}

TEST(GifReadBack, NoFramesStillMakesAWholeFile) {
    // The format allows a stream without images (giflib's reader refuses one): head and trailer.
    TempDir dir;
    const Bytes bytes = write_file(dir.path() / "e.gif", 10, 10, {});
    Bytes want = gif::file_head(10, 10);
    want.push_back(gif::TRAILER);
    EXPECT_EQ(bytes, want);
}

TEST(GifReadBack, TheSameFramesGiveTheSameBytes) {
    TempDir dir;
    std::vector<std::pair<Bytes, int>> frames;
    // From 40 colours up to the 500 asked for in the last frame, which noise folds to 256 at most.
    for (int i = 0; i < 24; ++i) frames.push_back({noise(120, 80, 40 + 20 * i, static_cast<std::uint32_t>(i)), 3});
    const Bytes a = write_file(dir.path() / "a.gif", 120, 80, frames);
    const Bytes b = write_file(dir.path() / "b.gif", 120, 80, frames);
    // write_file gives no bytes when the writer cannot be made, and two such failures would
    // compare equal.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace

namespace {

// The arena GIF of the dumps: every second step from the first, 525 x 270, delay 4, endless.
TEST(ArenaGif, StepsGiveEverySecondFrame) {
    paint::View view = paint::View::create(test_support::shipped_assets());
    struct Case {
        std::uint32_t steps;
        std::size_t frames;
    };
    // A frame follows steps 1, 3, 5 and 7, so seven steps give four: (steps + 1) / 2. No steps
    // give no frames.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{7, 4}}) {
        SCOPED_TRACE(c.steps);
        TempDir dir;
        world::World w = scenes::lone_world();
        const std::uint64_t tick = w.tick;
        ASSERT_TRUE(dump::write_gif(view, dir.path(), "a.gif", w, c.steps));
        EXPECT_EQ(w.tick, tick + c.steps);
        const gif_reader::Gif g = gif_reader::scan(dir.path() / "a.gif");
        // giflib does not read a GIF without images, so the file's size is checked instead: the
        // head and one byte of trailer.
        if (c.frames == 0) {
            EXPECT_EQ(test_support::read_all(dir.path() / "a.gif").size(), gif::file_head(525, 270).size() + 1);
            continue;
        }
        ASSERT_TRUE(g.ok) << g.error;
        EXPECT_EQ(g.width, 525);
        EXPECT_EQ(g.height, 270);
        EXPECT_EQ(g.loop, std::optional<int>(0));
        ASSERT_EQ(g.frames.size(), c.frames);
        for (const auto& f : g.frames) EXPECT_EQ(f.delay, 4);
    }
    // The first frame shows the world after one step, made opaque over the GIF background.
    TempDir dir;
    world::World w = scenes::lone_world();
    // Copied first, because write_gif steps the world it is given; the copy is then stepped once
    // by hand to reach the same state.
    world::World copy = w;
    ASSERT_TRUE(dump::write_gif(view, dir.path(), "b.gif", w, 1));
    (void)copy.step();
    const Bytes want = dump::on_bg(dump::shot(view, copy, 0), 0x282420u);
    const gif_reader::Gif g = gif_reader::read(dir.path() / "b.gif");
    ASSERT_TRUE(g.ok && g.frames.size() == 1) << g.error;
    EXPECT_LT(gif_reader::mean_error(g.frames[0], want), 3.0);
}

TEST(ArenaGif, AWrongBufferFailsWithThePngWritersText) {
    TempDir dir;
    // 100 bytes are far from the 525 x 270 x 4 = 567000 of an arena picture, and the call passes
    // no size of its own.
    const Result<void> r = dump::save_png(dir.path() / "x.png", Bytes(100, 0));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("bytes of pixels"), std::string::npos) << r.error();
}

}  // namespace
