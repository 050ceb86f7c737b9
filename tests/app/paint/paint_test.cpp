// The painter's pixel primitives: the over rule, clipping at every edge, images, halos, masks and
// enlargement.
#include "app/paint/paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/assets/blend.hpp"
#include "app/paint/energy.hpp"

namespace {

using Px = std::array<std::uint8_t, 4>;

Px pixel(const std::vector<std::uint8_t>& canvas, int x, int y) {
    const std::size_t at = 4u * (x + 175u * y);
    return {canvas[at], canvas[at + 1], canvas[at + 2], canvas[at + 3]};
}

std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return r | (g << 8) | (b << 16) | (std::uint32_t{a} << 24);
}

art::Image solid(int w, int h, Px colour) {
    art::Image image{std::vector<std::uint8_t>(4u * w * h), w, h};
    for (int i = 0; i < w * h; ++i) std::copy(colour.begin(), colour.end(), image.pixels.begin() + 4 * i);
    return image;
}

// A tile set of 3-wide caps and 4-wide middles (the second middle blue), its surface two rows down.
const art::TileSet& tiles() {
    static const art::TileSet set{solid(3, 5, {255, 0, 0, 255}), solid(4, 5, {0, 255, 0, 255}),
                                  solid(4, 5, {0, 0, 255, 255}), solid(3, 5, {255, 255, 0, 255}), 2};
    return set;
}

// A 5 x 3 sprite with its pivot in the middle of its left column.
const art::Sprite& bar_sprite() {
    static const art::Sprite sprite{solid(5, 3, {90, 60, 30, 255}), {}, {}};
    return sprite;
}

int changed_pixels(std::span<const std::uint8_t> canvas) {
    int n = 0;
    for (std::size_t i = 0; i < canvas.size(); i += 4)
        if (canvas[i] || canvas[i + 1] || canvas[i + 2] || canvas[i + 3]) ++n;
    return n;
}

TEST(OverRule, BlendsByIntegerArithmetic) {
    struct Case {
        const char* rule;
        Px dst;
        Px src;
        Px want;
    };
    const Case cases[] = {
        {"an opaque source replaces the pixel", {10, 20, 30, 200}, {1, 2, 3, 255}, {1, 2, 3, 255}},
        {"any source over a transparent pixel is stored exactly", {9, 9, 9, 0}, {100, 150, 200, 77}, {100, 150, 200, 77}},
        {"alpha 0 changes nothing", {10, 20, 30, 40}, {255, 255, 255, 0}, {10, 20, 30, 40}},
        {"faint white over faint white stays faint white", {255, 255, 255, 1}, {255, 255, 255, 1}, {255, 255, 255, 1}},
        // k = 127 * 255 = 32385; A' = 128 + 127 = 255; red = (255*128 + 0) / 255 = 128.
        {"half red over opaque black", {0, 0, 0, 255}, {255, 0, 0, 128}, {128, 0, 0, 255}},
        // k = 155 * 100 = 15500; A' = 100 + 60 = 160; green = (0 + 15500*200/255=12156) / 160 = 75.
        {"two partial alphas", {0, 200, 0, 100}, {0, 0, 0, 100}, {0, 75, 0, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Px p = c.dst;
        paint::over(p.data(), c.src[0], c.src[1], c.src[2], c.src[3]);
        EXPECT_EQ(p, c.want);
    }
}

TEST(Clipping, NothingIsWrittenOutsideTheCanvas) {
    const art::Image block = solid(6, 6, {200, 100, 50, 255});
    struct Case {
        const char* rule;
        void (*draw)(std::span<std::uint8_t>, const art::Image&);
        int inside;  // pixels expected to change; -1: some, whatever the glyphs look like
    };
    const Case cases[] = {
        {"plot right of the canvas", [](std::span<std::uint8_t> c, const art::Image&) { paint::plot(c, 175, 0, 0xFFFFFFFFu); }, 0},
        {"plot below the canvas", [](std::span<std::uint8_t> c, const art::Image&) { paint::plot(c, 0, 90, 0xFFFFFFFFu); }, 0},
        {"plot left of the canvas", [](std::span<std::uint8_t> c, const art::Image&) { paint::plot(c, -1, 5, 0xFFFFFFFFu); }, 0},
        {"plot at the last pixel", [](std::span<std::uint8_t> c, const art::Image&) { paint::plot(c, 174, 89, 0xFFFFFFFFu); }, 1},
        {"rect over the top-left corner", [](std::span<std::uint8_t> c, const art::Image&) { paint::rect(c, -3, -3, 5, 5, 0xFFFFFFFFu); }, 4},
        {"rect over the bottom-right corner", [](std::span<std::uint8_t> c, const art::Image&) { paint::rect(c, 173, 88, 5, 5, 0xFFFFFFFFu); }, 4},
        {"rect of huge size", [](std::span<std::uint8_t> c, const art::Image&) { paint::rect(c, -2147483647, -2147483647, 2147483647, 2147483647, 0xFFFFFFFFu); }, 0},
        {"rect of no width", [](std::span<std::uint8_t> c, const art::Image&) { paint::rect(c, 3, 3, 0, 5, 0xFFFFFFFFu); }, 0},
        {"blit over the left edge", [](std::span<std::uint8_t> c, const art::Image& i) { paint::blit(c, i, -4, 10, 100); }, 12},
        {"blit over the right edge", [](std::span<std::uint8_t> c, const art::Image& i) { paint::blit(c, i, 172, 10, 100); }, 18},
        {"blit over the top edge", [](std::span<std::uint8_t> c, const art::Image& i) { paint::blit(c, i, 10, -5, 100); }, 6},
        {"blit over the bottom edge", [](std::span<std::uint8_t> c, const art::Image& i) { paint::blit(c, i, 10, 88, 100); }, 12},
        {"blit far away", [](std::span<std::uint8_t> c, const art::Image& i) { paint::blit(c, i, 2147483000, -2147483000, 100); }, 0},
        {"rainbow blit over the corner", [](std::span<std::uint8_t> c, const art::Image& i) { paint::blit_rainbow(c, i, 172, 87, 40); }, 9},
        {"energy plot outside", [](std::span<std::uint8_t> c, const art::Image&) { energy::plot(c, -1, -1, 0xFFFFFF, 255); }, 0},
        {"energy disc over the corner", [](std::span<std::uint8_t> c, const art::Image&) { energy::disc(c, 0.0f, 0.0f, 1.0f, 0xFFFFFF, 255); }, 1},
        {"energy disc of no alpha", [](std::span<std::uint8_t> c, const art::Image&) { energy::disc(c, 50.0f, 50.0f, 5.0f, 0xFFFFFF, 0); }, 0},
        {"energy disc far away", [](std::span<std::uint8_t> c, const art::Image&) { energy::disc(c, 1e30f, -1e30f, 3.0f, 0xFFFFFF, 255); }, 0},
        // Caps 3 + 3 and as many 4-wide middles as fit: a 180 wide strip from -5 reaches column 172.
        {"tile strip over both side edges", [](std::span<std::uint8_t> c, const art::Image&) { paint::blit_span(c, tiles(), -5, 180, 11.0f, 9); }, 173 * 5},
        {"tile strip under the bottom edge", [](std::span<std::uint8_t> c, const art::Image&) { paint::blit_span(c, tiles(), 0, 14, -1.0f, 9); }, 14 * 2},
        {"tile strip above the top edge", [](std::span<std::uint8_t> c, const art::Image&) { paint::blit_span(c, tiles(), 0, 14, 89.0f, 9); }, 14 * 3},
        {"tile strip far away", [](std::span<std::uint8_t> c, const art::Image&) { paint::blit_span(c, tiles(), 2147483000, 2147483000, 1e30f, 9); }, 0},
        {"scaled sprite over the top-left corner", [](std::span<std::uint8_t> c, const art::Image&) { paint::blit_scaled(c, bar_sprite(), {0, 1, 0.0f, 0.0f, 0.0f, 100, false, false, 1, 1, 1, 0, 0, 2}); }, 5 * 2},
        {"scaled sprite over the bottom-right corner", [](std::span<std::uint8_t> c, const art::Image&) { paint::blit_scaled(c, bar_sprite(), {0, 1, 174.0f, 89.0f, 180.0f, 100, false, false, 1, 1, 1, 0, 0, 2}); }, 5 * 2},
        {"scaled sprite far away", [](std::span<std::uint8_t> c, const art::Image&) { paint::blit_scaled(c, bar_sprite(), {0, 1, -1e9f, 1e9f, 0.0f, 100, false, false, 1, 1, 1, 0, 0, 2}); }, 0},
        {"right-aligned text over the left edge", [](std::span<std::uint8_t> c, const art::Image&) { paint::draw_right(c, 2, 40, "88", 0xFFFFFFFFu); }, -1},
        {"right-aligned text over the bottom edge", [](std::span<std::uint8_t> c, const art::Image&) { paint::draw_right(c, 174, 88, "I", 0xFFFFFFFFu); }, -1},
        {"glow outline of a figure in the corner", [](std::span<std::uint8_t> c, const art::Image&) {
             std::vector<std::uint8_t> layer = paint::arena_canvas();
             layer[4u * (174 + 175u * 89) + 3] = 255;
             paint::glow_outline(c, layer, 2, 2, 0xFFFFFFFFu, 1.0f);
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        canvas.resize(canvas.size() + 64, 0xAB);  // guard bytes after the canvas
        const std::span<std::uint8_t> arena(canvas.data(), paint::ARENA_BYTES);
        c.draw(arena, block);
        if (c.inside >= 0) {
            EXPECT_EQ(changed_pixels(arena), c.inside);
        }
        for (std::size_t i = paint::ARENA_BYTES; i < canvas.size(); ++i) ASSERT_EQ(canvas[i], 0xAB);
    }
}

// Every float coordinate becomes a pixel through `nearest`: the number just below one half must give 0
// on the Windows build too, whose C library rounds it up; far and not-a-number values stay off the canvas.
TEST(Nearest, RoundsHalvesAwayFromZeroAndKeepsWildValuesOffTheCanvas) {
    struct Case {
        float v;
        std::int32_t want;
    };
    const Case cases[] = {
        {0.49999997f, 0},  {-0.49999997f, 0}, {0.5f, 1},           {-0.5f, -1},          {2.5f, 3},
        {-2.5f, -3},       {87.49999f, 87},   {8388609.0f, 1000000}, {-1e30f, -1000000},
        {std::numeric_limits<float>::infinity(), 1000000}, {std::nanf(""), -1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.v);
        EXPECT_EQ(paint::nearest(c.v), c.want);
    }
}

TEST(TileStrip, CapsWholeMiddlesAndSeededSecondTiles) {
    // Colour of the top row of the strip at each column: which tile lies there.
    const auto layout = [](std::int32_t x, std::int32_t width, std::uint64_t seed) {
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        paint::blit_span(canvas, tiles(), x, width, 11.0f, seed);
        std::string out;
        for (int col = 0; col < 60; ++col) {
            const Px p = pixel(canvas, col, 89 - 11 - 2);
            out += p[3] == 0 ? '.' : p[0] == 255 && p[1] == 255 ? 'R' : p[0] == 255 ? 'L' : p[1] == 255 ? 'm' : 'b';
        }
        return out;
    };
    // 3 + 4k + 3: 18 wide holds three middles; 17 and 20 wide leave a gap that is not filled.
    const std::string plain = layout(0, 18, 5);
    EXPECT_EQ(plain.substr(0, 19), std::string("LLL") + plain.substr(3, 12) + "RRR.");
    EXPECT_EQ(layout(0, 20, 5).substr(0, 21), std::string("LLL") + plain.substr(3, 12) + "RRR" + "...");
    EXPECT_EQ(layout(0, 5, 5).substr(0, 7), "LLLRRR.") << "narrower than both caps: both caps, no middle";
    EXPECT_EQ(layout(0, 58, 0), layout(0, 58, 1)) << "seed 0 counts as 1";
    EXPECT_EQ(layout(0, 58, 123), layout(0, 58, 123));
    EXPECT_NE(layout(0, 58, 1), layout(0, 58, 2));
    for (std::uint64_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout(0, 58, 42)[3 + 4 * i] == 'b', paint::span_alternate(42, i));
    }
    // The hash by hand for seed 1, tile 0: z = 1, m = 1 * 0x1CE4E5B9, bit 0 of m ^ (m >> 27).
    const std::uint32_t m = 0x1CE4E5B9u;
    EXPECT_EQ(paint::span_alternate(1, 0), ((m ^ (m >> 27)) & 1u) != 0);
    // Surface row: the strip's top lies surface_row rows above the world height's row; halves round away.
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    paint::blit_span(canvas, tiles(), 0, 6, 10.5f, 1);  // round(10.5) = 11: top = 89 - 11 - 2 = 76
    EXPECT_EQ(pixel(canvas, 0, 75)[3], 0);
    EXPECT_EQ(pixel(canvas, 0, 76)[3], 255);
}

TEST(ScaledSprite, SnapsAnglesToFifteenDegreesAndScalesAlongTheAxis) {
    // A 7 x 1 bar, its pivot at the left end; its axis points along +x.
    art::Sprite bar{solid(7, 1, {10, 20, 30, 255}), {}, {}};
    const auto draw = [&](float angle, float along, float across, std::uint8_t mode, std::int32_t split,
                          std::int32_t pivot = 0) {
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        const paint::Scaled r = paint::blit_scaled(canvas, bar, {pivot, 0, 50.0f, 40.0f, angle, 100, false, false, along,
                                                   across, 1, 0, split, mode});
        return std::pair{canvas, r};
    };
    struct Same {
        float a, b;
    };
    for (const Same& c : {Same{7.0f, 0.0f}, Same{8.0f, 15.0f}, Same{-7.4f, 0.0f}, Same{97.0f, 90.0f}, Same{367.0f, 360.0f}}) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(draw(c.a, 1, 1, 2, 0).first, draw(c.b, 1, 1, 2, 0).first);
    }
    EXPECT_NE(draw(0.0f, 1, 1, 2, 0).first, draw(15.0f, 1, 1, 2, 0).first);

    const auto [flat, flat_r] = draw(0.0f, 1, 1, 2, 0);
    EXPECT_EQ(changed_pixels(flat), 7);
    EXPECT_EQ(pixel(flat, 50, 40), (Px{10, 20, 30, 255}));
    EXPECT_EQ(pixel(flat, 56, 40), (Px{10, 20, 30, 255}));
    EXPECT_TRUE(flat_r.drawn);
    EXPECT_EQ(flat_r.lowest, 40);
    // At -90 degrees the axis points down the screen: the lowest row is 6 below the pivot.
    const auto [down, down_r] = draw(-90.0f, 1, 1, 2, 0);
    EXPECT_EQ(pixel(down, 50, 46)[3], 255);
    EXPECT_EQ(down_r.lowest, 46);
    // Twice as long along the axis: canvas steps 0..12 map to source columns 0..6 (halves round away).
    EXPECT_EQ(changed_pixels(draw(0.0f, 2, 1, 2, 0).first), 13);
    // Split at 3: mode 0 keeps the first three source columns; mode 1, with the pivot moved 3 along the
    // axis, the other four.
    EXPECT_EQ(changed_pixels(draw(0.0f, 1, 1, 0, 3).first), 3);
    EXPECT_EQ(changed_pixels(draw(0.0f, 1, 1, 1, 3, 3).first), 4);
    // Pale halves the way to white; mirror flips the bar to the left of the pivot.
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    paint::blit_scaled(canvas, bar, {0, 0, 50.0f, 40.0f, 0.0f, 100, true, true, 1, 1, 1, 0, 0, 2});
    EXPECT_EQ(pixel(canvas, 44, 40), (Px{132, 137, 142, 255}));
    EXPECT_EQ(pixel(canvas, 51, 40)[3], 0);
    // The lowest row counts pixels below the canvas too; nothing kept reports nothing drawn.
    canvas = paint::arena_canvas();
    EXPECT_EQ(paint::blit_scaled(canvas, bar, {0, 0, 50.0f, 120.0f, -90.0f, 100, false, false, 1, 1, 1, 0, 0, 2}).lowest, 126);
    EXPECT_FALSE(paint::blit_scaled(canvas, bar, {0, 0, 50.0f, 40.0f, 0.0f, 100, false, false, 1, 1, 1, 0, 0, 0}).drawn);
}

TEST(ScaledSprite, TheFastLoopPaintsWhatThePlainOnePaints) {
    // Random sprites drawn over a busy canvas at every kind of place, angle, stretch, axis, split and
    // clip mode, stretches of exactly 1 (the loops without divisions) most often; each must give the
    // pixels and the report of the plain loop.
    std::mt19937 rng(4646);
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const auto stretch = [&]() {
        switch (below(8)) {
            case 0: return uniform(0.0f, 3.0f);
            case 1: return std::array{0.0f, -1.0f, 0.05f, 1.08f, 1.4f, 0.4f, std::nanf(""), 5.0f}[below(8)];
            // Far stretches against the shortest: the floats stray most from the exact map there.
            case 2: return std::array{0.05f, 0.06f, 40.0f, 60.0f}[below(4)];
            case 3: return uniform(0.3f, 1.6f);
            default: return 1.0f;
        }
    };
    std::vector<std::uint8_t> base = paint::arena_canvas();
    for (std::size_t i = 0; i < base.size(); ++i) base[i] = below(3) == 0 ? static_cast<std::uint8_t>(rng()) : 0;
    for (int n = 0; n < 20000; ++n) {
        SCOPED_TRACE(n);
        const int w = 1 + below(14), h = 1 + below(14);
        art::Sprite sprite{art::Image{std::vector<std::uint8_t>(4u * w * h), w, h}, {}, {}};
        for (auto& b : sprite.image.pixels) b = static_cast<std::uint8_t>(rng());
        for (std::size_t i = 3; i < sprite.image.pixels.size(); i += 4)
            if (below(4) == 0) sprite.image.pixels[i] = 0;
            else if (below(2) == 0) sprite.image.pixels[i] = 255;
        const std::int32_t px = below(w + 2) - 1, py = below(h + 2) - 1;
        // Centres on whole and half pixels and square angles bring source coordinates onto exact halves;
        // centres thousands of pixels off the canvas still report their lowest row, and test the
        // column window where the floats stray most.
        const auto centre = [&](float lo, float hi) {
            if (below(20) == 0) return uniform(-1e8f, 1e8f);
            if (below(10) == 0) return uniform(-4000.0f, 4000.0f);
            if (below(2) == 0) return std::floor(uniform(lo, hi)) + 0.5f * static_cast<float>(below(2));
            return uniform(lo, hi);
        };
        const float cx = centre(-20.0f, 195.0f), cy = centre(-20.0f, 110.0f);
        // Now and then a turn that is not a number or is infinite, which draws nothing.
        const float angle = below(40) == 0   ? std::array{std::nanf(""), INFINITY, -INFINITY}[below(3)]
                            : below(3) == 0 ? static_cast<float>(90 * below(8))
                            : below(4) == 0 ? static_cast<float>(15 * below(48))
                                            : uniform(-720.0f, 720.0f);
        const auto bright = static_cast<std::uint8_t>(below(3) == 0 ? below(256) : 100);
        const bool mirror = below(2) == 0, pale = below(6) == 0;
        const float along = stretch(), across = stretch();
        const std::int32_t ax = below(3) - 1, ay = below(3) - 1, split = below(12) - 2;
        const auto mode = static_cast<std::uint8_t>(below(3));
        std::vector<std::uint8_t> fast = base, plain = base;
        const paint::Scaled a = paint::blit_scaled(fast, sprite, {px, py, cx, cy, angle, bright, mirror, pale, along,
                                                   across, ax, ay, split, mode});
        const paint::Scaled b = paint::blit_scaled_plain(plain, sprite, {px, py, cx, cy, angle, bright, mirror, pale,
                                                         along, across, ax, ay, split, mode});
        ASSERT_EQ(fast, plain) << "at (" << cx << ", " << cy << ") angle " << angle << " along " << along
                               << " across " << across;
        ASSERT_EQ(a.drawn, b.drawn);
        if (a.drawn) {
            ASSERT_EQ(a.lowest, b.lowest);
        }
        ASSERT_EQ(a.painted, b.painted);
        // Every pixel blended lies in the reported box.
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 175; ++x)
                if (pixel(fast, x, y) != pixel(base, x, y)) {
                    ASSERT_TRUE(x >= a.painted.x0 && x <= a.painted.x1 && y >= a.painted.y0 && y <= a.painted.y1);
                }
    }
}

TEST(DrawRight, TextEndsAtTheRightColumn) {
    struct Case {
        const char* text;
        int first;  // leftmost column the text may touch
    };
    for (const Case& c : {Case{"1", 95}, Case{"12", 89}, Case{"", 100}}) {
        SCOPED_TRACE(c.text);
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        paint::draw_right(canvas, 100, 10, c.text, 0xFFFFFFFFu);
        int lo = 1000, hi = -1;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 175; ++x)
                if (pixel(canvas, x, y)[3] != 0) lo = std::min(lo, x), hi = std::max(hi, x);
        if (*c.text == 0) {
            EXPECT_EQ(hi, -1);
            continue;
        }
        EXPECT_GE(lo, c.first);
        EXPECT_LE(hi, 100);
    }
}

TEST(Blit, BrightnessScalesColoursButNotAlpha) {
    const art::Image image = solid(1, 1, {201, 100, 51, 255});
    struct Case {
        std::uint8_t brightness;
        Px want;
    };
    for (const Case& c : {Case{50, {100, 50, 25, 255}}, Case{99, {198, 99, 50, 255}}, Case{100, {201, 100, 51, 255}},
                          Case{140, {201, 100, 51, 255}}, Case{255, {201, 100, 51, 255}}}) {
        SCOPED_TRACE(int(c.brightness));
        std::vector<std::uint8_t> canvas = paint::arena_canvas();
        paint::blit(canvas, image, 3, 4, c.brightness);
        EXPECT_EQ(pixel(canvas, 3, 4), c.want);
    }
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    paint::blit(canvas, art::Image{{}, 0, 5}, 0, 0, 100);
    paint::blit(canvas, art::Image{{}, -3, 5}, 0, 0, 100);
    EXPECT_EQ(changed_pixels(canvas), 0) << "an image without pixels draws nothing";
}

TEST(Blit, EveryPixelIsBlendedAsTheRuleReads) {
    // An image of runs of opaque, clear and half-clear pixels (so that groups of four are all one kind or
    // mixed), over a canvas of every kind of pixel, at places that cut it on every side and at
    // brightnesses that dim it or not: each canvas pixel is the rule applied to the pixel under it.
    std::mt19937 random(7);
    const int w = 23, h = 6;
    art::Image image{std::vector<std::uint8_t>(4u * w * h), w, h};
    for (int i = 0; i < w * h; ++i) {
        const int kind = (i / 5 + i / 17) % 3;  // runs of each kind
        for (int c = 0; c < 3; ++c) image.pixels[4 * i + c] = static_cast<std::uint8_t>(random());
        image.pixels[4 * i + 3] = kind == 0 ? 255 : kind == 1 ? 0 : static_cast<std::uint8_t>(1 + random() % 254);
    }
    std::vector<std::uint8_t> under = paint::arena_canvas();
    for (std::size_t i = 0; i < under.size(); ++i) under[i] = static_cast<std::uint8_t>(random());
    for (std::size_t i = 3; i < under.size(); i += 16) under[i] = 0;  // some clear pixels under it too
    struct Place {
        int x, y;
    };
    for (const Place at : {Place{3, 4}, Place{-5, -2}, Place{160, 87}, Place{-22, 40}, Place{174, 0}})
        for (const std::uint8_t brightness : {std::uint8_t{100}, std::uint8_t{140}, std::uint8_t{60}}) {
            SCOPED_TRACE(testing::Message() << at.x << "," << at.y << " at " << int(brightness));
            std::vector<std::uint8_t> canvas = under;
            paint::blit(canvas, image, at.x, at.y, brightness);
            std::vector<std::uint8_t> want = under;
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u) {
                    const int x = at.x + u, y = at.y + v;
                    if (x < 0 || y < 0 || x >= 175 || y >= 90) continue;
                    const std::uint8_t* q = &image.pixels[4u * (v * w + u)];
                    const auto dim = [&](std::uint8_t c) {
                        return brightness <= 99 ? static_cast<std::uint8_t>(c * brightness / 100) : c;
                    };
                    blend::over_plain(&want[4u * (x + 175u * y)], dim(q[0]), dim(q[1]), dim(q[2]), q[3]);
                }
            ASSERT_EQ(canvas, want);
        }
}

TEST(Rainbow, HueSectorsAndShading) {
    EXPECT_EQ(paint::hue_colour(0).r, 255);
    EXPECT_EQ(paint::hue_colour(0).g, 0);
    const paint::Rgb h50 = paint::hue_colour(50);  // n = 300: sector 1, o = 44
    EXPECT_EQ(h50.r, 211);
    EXPECT_EQ(h50.g, 255);
    const paint::Rgb h255 = paint::hue_colour(255);  // n = 1530: sector 5, o = 250
    EXPECT_EQ(h255.r, 255);
    EXPECT_EQ(h255.b, 5);

    // A dark source (luminance under 100) takes the hue at 0.6 of its strength; a white one goes
    // 0.45 of the way to white; alpha is the source's.
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    art::Image image{{0, 0, 0, 200, 255, 255, 255, 255}, 2, 1};
    paint::blit_rainbow(canvas, image, 0, 0, 0);
    EXPECT_EQ(pixel(canvas, 0, 0), (Px{153, 0, 0, 200}));
    EXPECT_EQ(pixel(canvas, 1, 0), (Px{255, 115, 115, 255}));
}

TEST(GlowOutline, RingsTheFigureAtTwoStrengths) {
    std::vector<std::uint8_t> layer = paint::arena_canvas();
    layer[4u * (50 + 175u * 40) + 3] = 255;  // one opaque pixel at (50, 40)
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    paint::glow_outline(canvas, layer, 0, 0, rgba(0, 255, 0, 0), 1.0f);
    EXPECT_EQ(pixel(canvas, 50, 40), (Px{0, 0, 0, 0})) << "the figure's own pixels get nothing";
    EXPECT_EQ(pixel(canvas, 51, 40), (Px{0, 255, 0, 255}));
    EXPECT_EQ(pixel(canvas, 50, 39), (Px{0, 255, 0, 255}));
    EXPECT_EQ(pixel(canvas, 51, 41), (Px{0, 255, 0, 89})) << "floor(0.35 * 255)";
    EXPECT_EQ(pixel(canvas, 52, 40), (Px{0, 255, 0, 89}));
    EXPECT_EQ(pixel(canvas, 53, 40), (Px{0, 0, 0, 0}));
    EXPECT_EQ(changed_pixels(canvas), 12);

    std::vector<std::uint8_t> shifted = paint::arena_canvas();
    paint::glow_outline(shifted, layer, 3, -2, rgba(0, 255, 0, 0), 1.0f);
    EXPECT_EQ(pixel(shifted, 54, 38), (Px{0, 255, 0, 255}));

    std::vector<std::uint8_t> edge_layer = paint::arena_canvas();
    edge_layer[3] = 255;  // (0, 0): the halo beyond the canvas is clipped
    std::vector<std::uint8_t> edge = paint::arena_canvas();
    paint::glow_outline(edge, edge_layer, -1, -1, rgba(255, 0, 0, 0), 2.0f);
    // Canvas (0, 0) shows layer pixel (1, 1), the figure's diagonal neighbour: 0.35 * 2 of full.
    EXPECT_EQ(pixel(edge, 0, 0), (Px{255, 0, 0, 178}));
    EXPECT_EQ(changed_pixels(edge), 1) << "the halo's pixels shifted beyond the canvas are dropped";
}

TEST(ShadowCover, WeightsTheMaskAndOffsets) {
    const std::vector<std::uint8_t> five(25, 255), three(9, 255);
    EXPECT_EQ(paint::shadow_cover(five, 5, 5, 1, 1, 3)[3 * 5 + 3], 4080u);
    EXPECT_EQ(paint::shadow_cover(three, 3, 3, 1, 1, 3)[2 * 3 + 2], 3187u);
    const std::vector<std::uint32_t> cover = paint::shadow_cover(three, 3, 3, 1, 1, 3);
    EXPECT_EQ(cover.size(), 9u);
    // (S(-1, -1) + S(-2, -2)) / 2: only the corner pixel, diagonally, reaches one step outside the mask.
    EXPECT_EQ(cover[0], 127u);
    EXPECT_TRUE(paint::shadow_cover(three, 0, 3, 1, 1, 3).empty());
}

TEST(ScaleNearest, EnlargesByWholeFactors) {
    const std::vector<std::uint8_t> two = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 x 1
    EXPECT_EQ(paint::scale_nearest_w(two, 2, 0), two) << "factor 0 is a copy";
    EXPECT_EQ(paint::scale_nearest_w(two, 2, 1), two);
    const std::vector<std::uint8_t> big = paint::scale_nearest_w(two, 2, 3);
    ASSERT_EQ(big.size(), 4u * 6 * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(big[4 * (y * 6 + x)], x < 3 ? 1 : 5) << x << "," << y;
}

TEST(EnergyDisc, FillsPixelsWhoseCentresLieInside) {
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    energy::disc(canvas, 10.0f, 10.0f, 1.0f, 0x0000FF, 255);
    // Centres (9.5, 9.5), (10.5, 9.5), (9.5, 10.5), (10.5, 10.5) lie within 1 of (10, 10).
    EXPECT_EQ(changed_pixels(canvas), 4);
    EXPECT_EQ(pixel(canvas, 9, 9), (Px{255, 0, 0, 255}));
    std::vector<std::uint8_t> none = paint::arena_canvas();
    energy::disc(none, 10.0f, 10.0f, -1.0f, 0xFFFFFF, 255);
    energy::disc(none, 0.0f / 0.0f, 10.0f, 3.0f, 0xFFFFFF, 255);
    EXPECT_EQ(changed_pixels(none), 0);
}

TEST(ShortPrice, DigitsThenUnitsThenExponent) {
    using money::u128;
    const u128 nines33 = *money::parse("999999999999999999999999999999999");
    struct Case {
        u128 value;
        const char* want;
    };
    const Case cases[] = {
        {0, "0"},           {99999, "99999"},       {100000, "100k"},         {999999, "999k"},
        {1000000, "1M"},    {12345678, "12M"},      {123456789, "123M"},      {1234567890, "1G"},
        {nines33, "999Q"},  {nines33 + 1, "1e33"},  {money::U128_MAX, "3e38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(money::to_string(c.value));
        EXPECT_EQ(paint::short_price(c.value), c.want);
    }
}

}  // namespace
