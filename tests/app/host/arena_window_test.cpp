#include "app/host/arena_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

using arena_window::ArenaEvent;
using arena_window::EventQueue;
using arena_window::Reaction;
using arena_window::Rect;
namespace msg = arena_window::msg;

namespace {

// lparam of a mouse message: x in the low 16 bits, y in the high 16 bits, as the system packs them.
std::int64_t at(int x, int y) {
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                     static_cast<std::uint16_t>(x));
}
// wparam of a wheel message: the signed delta in the high 16 bits, key flags below.
std::uint64_t wheel(int delta) { return (static_cast<std::uint64_t>(static_cast<std::uint16_t>(delta)) << 16) | 0x0008; }
constexpr std::int64_t REPEAT = std::int64_t{1} << 30;  // the key was already down

ArenaEvent move(int x, int y) { return {0, 0, x, y}; }
ArenaEvent button(bool down, int x) { return {1, static_cast<std::uint8_t>(down), x, 0}; }
ArenaEvent notches(int n) { return {2, 0, n, 0}; }
constexpr ArenaEvent F3{3, 0, 0, 0};
constexpr ArenaEvent QUIT{4, 0, 0, 0};
constexpr ArenaEvent LEAVE{5, 0, 0, 0};

struct Message {
    std::uint32_t msg;
    std::uint64_t wparam;
    std::int64_t lparam;
};

}  // namespace

TEST(WindowMessages, BecomeEventsAndTellTheProcedureWhatElseToDo) {
    struct Case {
        const char* name;
        Message m;
        Reaction reaction;
        std::vector<ArenaEvent> events;
    };
    const std::vector<Case> cases = {
        {"a move (the first asks to hear of the leave)", {msg::MOUSEMOVE, 0, at(10, 20)}, Reaction::TrackLeave,
         {move(10, 20)}},
        {"a move left of and above the window keeps its sign", {msg::MOUSEMOVE, 1, at(-5, -300)},
         Reaction::TrackLeave, {move(-5, -300)}},
        {"the high bits of lparam are not part of the position", {msg::MOUSEMOVE, 0, at(7, 8) | (std::int64_t{0x1234} << 32)},
         Reaction::TrackLeave, {move(7, 8)}},
        {"the cursor left", {msg::MOUSELEAVE, 0, 0}, Reaction::Done, {LEAVE}},
        {"a press captures the mouse and carries x only", {msg::LBUTTONDOWN, 1, at(-2, 40)}, Reaction::Capture,
         {button(true, -2)}},
        {"a release lets it go", {msg::LBUTTONUP, 0, at(600, 40)}, Reaction::ReleaseCapture, {button(false, 600)}},
        {"a notch away from the user", {msg::MOUSEWHEEL, wheel(120), 0}, Reaction::Done, {notches(-1)}},
        {"two notches toward the user", {msg::MOUSEWHEEL, wheel(-240), 0}, Reaction::Done, {notches(2)}},
        {"a notch and a bit is one notch", {msg::MOUSEWHEEL, wheel(130), 0}, Reaction::Done, {notches(-1)}},
        {"less than a notch away gives nothing", {msg::MOUSEWHEEL, wheel(119), 0}, Reaction::Done, {}},
        {"less than a notch toward gives nothing", {msg::MOUSEWHEEL, wheel(-119), 0}, Reaction::Done, {}},
        {"close queues quit and destroys the window", {msg::CLOSE, 0, 0}, Reaction::DestroyWindow, {QUIT}},
        {"destroy queues quit and posts the quit message", {msg::DESTROY, 0, 0}, Reaction::PostQuit, {QUIT}},
        {"another key goes to the default procedure", {msg::KEYDOWN, 0x41, 0}, Reaction::Default, {}},
        {"so does its release", {msg::KEYUP, 0x72 + 1, 0}, Reaction::Default, {}},
        {"an unknown message too", {0x0005 /* size */, 0, at(1, 1)}, Reaction::Default, {}},
        {"F3 down", {msg::KEYDOWN, msg::KEY_F3, 1}, Reaction::Done, {F3}},
        {"F3 down with the repeat bit", {msg::KEYDOWN, msg::KEY_F3, 1 | REPEAT}, Reaction::Done, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventQueue q;
        EXPECT_EQ(arena_window::on_message(q, c.m.msg, c.m.wparam, c.m.lparam), c.reaction);
        EXPECT_EQ(q.take(), c.events);
    }
}

TEST(WindowMessages, HoldingF3GivesOneEventPerPress) {
    EventQueue q;
    const std::vector<Message> typed = {
        {msg::KEYDOWN, msg::KEY_F3, 1},           // press
        {msg::KEYDOWN, msg::KEY_F3, 1},           // repeat a system did not mark
        {msg::KEYDOWN, msg::KEY_F3, 1 | REPEAT},  // marked repeat
        {msg::KEYUP, msg::KEY_F3, 0},
        {msg::KEYDOWN, msg::KEY_F3, 1},  // pressed again
    };
    for (const Message& m : typed) arena_window::on_message(q, m.msg, m.wparam, m.lparam);
    EXPECT_EQ(q.take(), (std::vector<ArenaEvent>{F3, F3}));
    EXPECT_TRUE(q.f3_held);
    EXPECT_TRUE(q.take().empty());  // taking empties the list and keeps the held key
}

TEST(WindowMessages, ClosingGivesQuitForTheCloseAndTheDestroyInOrderWithTheRest) {
    EventQueue q;
    arena_window::on_message(q, msg::MOUSEMOVE, 0, at(3, 4));
    arena_window::on_message(q, msg::CLOSE, 0, 0);
    arena_window::on_message(q, msg::DESTROY, 0, 0);
    q.quit();  // the pump's quit message
    EXPECT_EQ(q.take(), (std::vector<ArenaEvent>{move(3, 4), QUIT, QUIT, QUIT}));
}

// A layered window gets no move once the cursor is over a pixel that shows nothing, so the hover would
// stay; the system is asked once per visit to tell of the leave.
TEST(WindowMessages, TheLeaveIsAskedForOncePerVisitAndEndsIt) {
    EventQueue q;
    const std::vector<std::pair<Message, Reaction>> visit = {
        {{msg::MOUSEMOVE, 0, at(1, 1)}, Reaction::TrackLeave},
        {{msg::MOUSEMOVE, 0, at(2, 1)}, Reaction::Done},
        {{msg::MOUSEMOVE, 0, at(3, 1)}, Reaction::Done},
        {{msg::MOUSELEAVE, 0, 0}, Reaction::Done},
        {{msg::MOUSEMOVE, 0, at(4, 1)}, Reaction::TrackLeave},  // back again: asked again
    };
    for (const auto& [m, reaction] : visit) {
        SCOPED_TRACE(m.lparam);
        EXPECT_EQ(arena_window::on_message(q, m.msg, m.wparam, m.lparam), reaction);
    }
    EXPECT_EQ(q.take(), (std::vector<ArenaEvent>{move(1, 1), move(2, 1), move(3, 1), LEAVE, move(4, 1)}));
}

TEST(FrameBytes, PremultipliedBgraRoundsEachChannelToNearest) {
    struct Case {
        std::uint8_t rgba[4];
        std::uint8_t bgra[4];
    };
    const Case cases[] = {
        {{255, 0, 128, 128}, {64, 0, 128, 128}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{200, 100, 50, 0}, {0, 0, 0, 0}},
        {{1, 2, 3, 1}, {0, 0, 0, 1}},
        {{255, 128, 127, 1}, {0, 1, 1, 1}},  // 128·1 + 127 = 255: exactly one
        {{10, 20, 30, 254}, {30, 20, 10, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rgba[0]) + "," + std::to_string(c.rgba[1]) + "," + std::to_string(c.rgba[2]) +
                     "," + std::to_string(c.rgba[3]));
        std::uint8_t out[4];
        arena_window::premultiply_to_bgra(c.rgba, out);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(c.bgra, c.bgra + 4));
    }
}

TEST(FrameBytes, TheScaledCopyRepeatsEachPixelScaleTimesBothWays) {
    // 2 by 2: red, half-transparent green / transparent blue, white.
    const std::vector<std::uint8_t> frame = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255};
    const std::uint8_t red[4] = {0, 0, 255, 255}, green[4] = {0, 128, 0, 128}, clear[4] = {0, 0, 0, 0},
                       white[4] = {255, 255, 255, 255};
    for (std::uint32_t scale : {0u, 1u, 3u}) {
        SCOPED_TRACE(scale);
        const std::uint32_t s = scale ? scale : 1;
        const auto out = arena_window::to_premultiplied_bgra(frame, 2, scale);
        ASSERT_EQ(out.size(), 2 * s * 2 * s * 4);
        for (std::uint32_t y = 0; y < 2 * s; ++y)
            for (std::uint32_t x = 0; x < 2 * s; ++x) {
                const std::uint8_t* want = y < s ? (x < s ? red : green) : (x < s ? clear : white);
                const std::uint8_t* got = out.data() + (y * 2 * s + x) * 4;
                EXPECT_EQ(std::vector<std::uint8_t>(got, got + 4), std::vector<std::uint8_t>(want, want + 4))
                    << "at " << x << "," << y;
            }
    }
    // A partial last row is dropped.
    EXPECT_EQ(arena_window::to_premultiplied_bgra(std::vector<std::uint8_t>(8 * 3 + 4, 9), 2, 2).size(), 4u * 6 * 4);
}

TEST(FrameBytes, EveryPixelOfTheCopyIsThePixelConvertedAlone) {
    // Every channel value under every alpha, in rows of 256 pixels, against the one-pixel conversion
    // (the copy stores clear and opaque pixels without arithmetic).
    std::vector<std::uint8_t> frame;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            for (const int v : {c, 255 - c, (c * 7) % 256, a}) frame.push_back(static_cast<std::uint8_t>(v));
    // Rows of 251 pixels end with pixels that do not fill a group of four.
    for (const std::uint32_t width : {256u, 251u})
        for (const std::uint32_t scale : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << width << " wide, scale " << scale);
            const auto out = arena_window::to_premultiplied_bgra(frame, width, scale);
            for (std::size_t i = 0; i < frame.size() / 4 / width * width; ++i) {
                std::uint8_t want[4];
                arena_window::premultiply_to_bgra(&frame[4 * i], want);
                const std::size_t x = i % width, y = i / width;
                for (std::uint32_t k = 0; k < scale * scale; ++k) {
                    const std::uint8_t* got =
                        &out[4 * ((y * scale + k / scale) * width * scale + x * scale + k % scale)];
                    ASSERT_TRUE(std::equal(want, want + 4, got)) << "pixel " << i;
                }
            }
        }
}

TEST(FrameBytes, AFrameOfTheWrongSizeIsRefusedWithBothSizes) {
    // A 211x134 frame at scale 1 for a 211x135 window.
    const auto bytes = arena_window::to_premultiplied_bgra(std::vector<std::uint8_t>(211 * 134 * 4), 211, 1);
    const auto r = arena_window::check_frame_size(bytes.size(), 211, 135);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "frame is 113096 bytes, window wants 113940 (211x135)");
    EXPECT_TRUE(arena_window::check_frame_size(633 * 405 * 4, 633, 405));
}

TEST(FrameBytes, TheOpaquePixelsBecomeBandsOfRectangles) {
    // 5 by 4 alpha map: rows 0 and 1 alike, row 2 different, row 3 empty.
    const char* rows[] = {"#.##.", "#.##.", "..###", "....."};
    std::vector<std::uint8_t> bgra;
    for (const char* r : rows)
        for (int x = 0; x < 5; ++x) bgra.insert(bgra.end(), {0, 0, 0, static_cast<std::uint8_t>(r[x] == '#' ? 1 : 0)});
    EXPECT_EQ(arena_window::opaque_rects(bgra, 5, 4),
              (std::vector<Rect>{{0, 0, 1, 2}, {2, 0, 2, 2}, {2, 2, 3, 1}}));
    EXPECT_TRUE(arena_window::opaque_rects(std::vector<std::uint8_t>(5 * 4 * 4, 0), 5, 4).empty());
}

// Rows are read sixteen pixels at a time and kept as bits 64 to a word: at every width around those
// steps, each pixel at least as strong as the cut lies in exactly one rectangle and no other does, the
// rectangles come sorted by y, then x, and the strongest alpha is found wherever it lies.
TEST(FrameBytes, TheRectanglesCoverExactlyThePixelsAsStrongAsTheCutAtEveryWidth) {
    std::uint32_t state = 12345;
    const auto next = [&] { return state = state * 1103515245u + 12345u, static_cast<std::uint8_t>(state >> 16); };
    for (const std::int32_t w : {1, 15, 16, 17, 63, 64, 65, 127, 130, 211}) {
        const std::int32_t h = 4;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
        for (std::size_t p = 0; p < rgba.size() / 4; ++p) {
            const std::uint8_t r = next();
            // Runs of clear and of strong pixels, with single partial ones between.
            rgba[p * 4] = r;
            rgba[p * 4 + 3] = r < 90 ? 0 : r < 200 ? 255 : r;
        }
        for (const std::uint8_t cut : {std::uint8_t{1}, std::uint8_t{129}, std::uint8_t{230}, std::uint8_t{255}}) {
            SCOPED_TRACE(testing::Message() << "width " << w << ", cut " << int{cut});
            std::vector<int> covered(static_cast<std::size_t>(w * h), 0);
            const std::vector<Rect> rects = arena_window::opaque_rects(rgba, w, h, cut);
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const Rect& r = rects[i];
                ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h);
                if (i > 0) {
                    EXPECT_TRUE(rects[i - 1].y < r.y || (rects[i - 1].y == r.y && rects[i - 1].x < r.x));
                }
                for (std::int32_t y = r.y; y < r.y + r.h; ++y)
                    for (std::int32_t x = r.x; x < r.x + r.w; ++x) ++covered[static_cast<std::size_t>(y * w + x)];
            }
            for (std::size_t p = 0; p < covered.size(); ++p)
                ASSERT_EQ(covered[p], rgba[p * 4 + 3] >= cut ? 1 : 0) << "pixel " << p;
        }
        for (std::size_t p = 0; p < rgba.size() / 4; ++p) rgba[p * 4 + 3] = std::min<std::uint8_t>(rgba[p * 4 + 3], 99);
        for (const std::size_t at : {std::size_t{0}, rgba.size() / 8, rgba.size() / 4 - 1}) {
            std::vector<std::uint8_t> one = rgba;
            one[at * 4 + 3] = 201;
            one[at * 4] = 255;  // a colour byte stronger still is not an alpha
            EXPECT_EQ(arena_window::shape_alpha(one), 102) << "width " << w << ", strongest at pixel " << at;
        }
    }
}

// Without a compositor the window shows a pixel fully or not at all: the faint ones (the drop shadow,
// at most half as strong as what casts it) stay out of the outline at every opacity of the window.
TEST(FrameBytes, WithoutACompositorTheOutlineKeepsThePixelsStrongerThanHalfTheStrongest) {
    struct Case {
        const char* name;
        std::uint8_t strongest, shadow, kept;  // a picture pixel, the strongest shadow pixel, one kept
    };
    // The painter's shadow is at most 128 at full opacity; the opacities scale every alpha down.
    const auto at = [](std::uint8_t a, float opacity) { return static_cast<std::uint8_t>(a * opacity); };
    const std::vector<Case> cases = {
        {"full opacity", 255, 128, 200},
        {"0.92", at(255, 0.92f), at(128, 0.92f), at(255, 0.92f)},
        {"0.75", at(255, 0.75f), at(128, 0.75f), at(200, 0.75f)},
        {"0.55", at(255, 0.55f), at(128, 0.55f), at(235, 0.55f)},
        {"0.35", at(255, 0.35f), at(128, 0.35f), at(255, 0.35f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One row: strongest, shadow, a kept partial pixel, nothing.
        const std::vector<std::uint8_t> rgba = {9, 9, 9, c.strongest, 0, 0, 0, c.shadow, 9, 9, 9, c.kept, 0, 0, 0, 0};
        const std::uint8_t cut = arena_window::shape_alpha(rgba);
        EXPECT_GT(cut, c.shadow);
        EXPECT_LE(cut, c.kept);
        EXPECT_EQ(arena_window::opaque_rects(rgba, 4, 1, cut), (std::vector<Rect>{{0, 0, 1, 1}, {2, 0, 1, 1}}));
    }
    EXPECT_EQ(arena_window::shape_alpha(std::vector<std::uint8_t>{0, 0, 0, 255}), 129);
    EXPECT_EQ(arena_window::opaque_rects(std::vector<std::uint8_t>{0, 0, 0, 1}, 1, 1, 0).size(), 1u)
        << "at least alpha 1";
}

namespace {

// A 7 x 5 frame with some transparent and some half-transparent pixels, varied by `seed`.
std::vector<std::uint8_t> small_frame(std::uint8_t seed) {
    std::vector<std::uint8_t> f(7 * 5 * 4);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(i * 37 + seed);
    for (std::size_t p = 0; p < 7 * 5; ++p) f[p * 4 + 3] = p % 3 == 0 ? 0 : p % 3 == 1 ? 255 : 128;
    return f;
}

// The pixels of a w by h picture that rectangles cover, one flag each.
std::vector<bool> covered(const std::vector<Rect>& rects, std::int32_t w, std::int32_t h) {
    std::vector<bool> m(static_cast<std::size_t>(std::max(w, 0) * std::max(h, 0)), false);
    for (const Rect& r : rects)
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x) m[static_cast<std::size_t>(y * w + x)] = true;
    return m;
}

// Whether rectangles come as a shape request may say they do (YXBanded): by y, then x; the rectangles of
// a band share their rows and lie apart, and bands do not overlap.
bool banded(const std::vector<Rect>& rects) {
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const Rect& a = rects[i - 1];
        const Rect& b = rects[i];
        const bool same_band = a.y == b.y && a.h == b.h && a.x + a.w <= b.x;
        if (!same_band && b.y < a.y + a.h) return false;
    }
    return true;
}

// Checks a change of the outline from `before` (the whole outline the last frame had) to `after`: it
// adds only pixels the outline gains and takes away only pixels it loses, so that it brings a shape at
// the old outline (or between the pixels in both and those in either) to the new one exactly.
void expect_change(const arena_window::OutlineChange& change, const std::vector<Rect>& before,
                   const std::vector<Rect>& after, std::int32_t w, std::int32_t h) {
    EXPECT_FALSE(change.whole);
    EXPECT_TRUE(banded(change.added));
    EXPECT_TRUE(banded(change.removed));
    const std::vector<bool> was = covered(before, w, h), is = covered(after, w, h);
    const std::vector<bool> joined = covered(change.added, w, h), left = covered(change.removed, w, h);
    int wrong = 0;
    for (std::size_t p = 0; p < was.size(); ++p)
        wrong += (joined[p] != (is[p] && !was[p])) + (left[p] != (was[p] && !is[p]));
    EXPECT_EQ(wrong, 0) << "pixels added or taken away that the outline did not gain or lose";
    EXPECT_EQ(change.same(), before == after);
}

}  // namespace

// The outline kept from frame to frame reads again only the rows that changed, and gives what the
// whole frame gives, through frames that move blocks, drop the strongest pixel (a new cut) and switch
// between the two kinds of cut.
TEST(FrameBytes, TheKeptOutlineFollowsTheFramesRowsThatChanged) {
    constexpr std::int32_t W = 70, H = 24;
    std::uint32_t state = 777;
    const auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(W * H * 4), 0);
    const auto paint = [&](std::vector<std::uint8_t>& f, std::int32_t y0, std::int32_t y1, std::uint8_t alpha) {
        const auto x0 = static_cast<std::int32_t>(next() % W), x1 = std::min<std::int32_t>(W, x0 + 1 + static_cast<std::int32_t>(next() % 30));
        for (std::int32_t y = y0; y < y1; ++y)
            for (std::int32_t x = x0; x < x1; ++x) f[static_cast<std::size_t>((y * W + x) * 4 + 3)] = alpha;
    };
    arena_window::Outline outline;
    arena_window::Shown shown;
    std::vector<std::uint8_t> surface(arena_window::premultiplied_size(frame.size(), W, 1));
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(testing::Message() << "frame " << step);
        std::vector<std::uint8_t> f = frame;
        const auto y0 = static_cast<std::int32_t>(next() % H), y1 = std::min<std::int32_t>(H, y0 + 1 + static_cast<std::int32_t>(next() % 6));
        const std::uint32_t kind = next() % 4;
        // Blocks of rows alike (merged rectangles), faint pixels (under the cut), or the rows cleared.
        paint(f, y0, y1, kind == 0 ? 255 : kind == 1 ? static_cast<std::uint8_t>(60 + next() % 100) : kind == 2 ? 200 : 0);
        if (step == 10) std::replace(f.begin() + 3, f.end(), std::uint8_t{255}, std::uint8_t{180});  // a new cut
        if (step == 45) f.assign(f.size(), 0);
        const arena_window::RowBand band = arena_window::update_surface(shown, f, W, 1, surface);
        const bool cut = step < 20 || step >= 40;
        const std::vector<Rect> before = arena_window::outline_rects(outline);
        const bool kept = step != 0 && step != 20 && step != 40;  // else another kind of cut: the whole outline
        EXPECT_EQ(arena_window::outline_rects(outline, f, W, H, band, cut),
                  arena_window::opaque_rects(f, W, H, cut ? arena_window::shape_alpha(f) : 1));
        if (kept) expect_change(outline.change, before, arena_window::outline_rects(outline), W, H);
        else EXPECT_TRUE(outline.change.whole);
        frame = std::move(f);
    }
    arena_window::forget(outline);
    EXPECT_EQ(arena_window::outline_rects(outline, frame, W, H, arena_window::RowBand{}, true),
              arena_window::opaque_rects(frame, W, H, arena_window::shape_alpha(frame)))
        << "forgotten: every row again";
}

namespace {

// A frame `w` pixels wide drawn as rows of its pixels' alpha: '#' 255, 'o' 200, '-' 150, '+' 120, 'x' 90,
// ' ' (and past a row's end) 0.
std::vector<std::uint8_t> alpha_frame(std::vector<const char*> rows, std::int32_t w) {
    std::vector<std::uint8_t> f;
    for (const char* r : rows)
        for (std::int32_t x = 0; x < w; ++x) {
            const char c = x < static_cast<std::int32_t>(std::strlen(r)) ? r[x] : ' ';
            const int alpha = c == '#' ? 255 : c == 'o' ? 200 : c == '-' ? 150 : c == '+' ? 120 : c == 'x' ? 90 : 0;
            f.insert(f.end(), {1, 2, 3, static_cast<std::uint8_t>(alpha)});
        }
    return f;
}

}  // namespace

// The cases where the rows that changed are not all the outline must read again, one after another on
// one kept outline, each against the whole-frame outline.
TEST(FrameBytes, TheKeptOutlineReadsEveryRowWhenTheCutTheKindOrTheSizeChanges) {
    // Frames 12 pixels wide unless said otherwise.
    const auto frame = [](std::vector<const char*> rows, std::int32_t w = 12) { return alpha_frame(std::move(rows), w); };
    struct Step {
        const char* name;
        std::vector<std::uint8_t> rgba;
        std::int32_t w, h;
        arena_window::RowBand changed;
        bool cut;
    };
    const std::vector<Step> steps = {
        {"first: every row", frame({"  ++--  ", "", "  ####  ", "  ####  "}), 12, 4, {}, true},
        {"the strongest drops in rows 2-3: the cut falls and row 0's fainter pixels join",
         frame({"  ++--  ", "", "  oooo  ", "  oooo  "}), 12, 4, {2, 4, 0, 12}, true},
        {"no columns, after rectangles", {}, 0, 4, {}, true},
        {"the same frame again, no row said to change", frame({"  ++--  ", "", "  oooo  ", "  oooo  "}), 12, 4, {}, true},
        {"the other kind of cut, no row said to change", frame({"  ----  ", "", "  oooo  ", "  oooo  "}), 12, 4, {}, false},
        {"the other kind, row 2 fainter", frame({"  ----  ", "", "  xxxx  ", "  oooo  "}), 12, 4, {2, 3, 0, 12}, false},
        {"back to the cut, row 3 cleared: row 0 decides the cut, and row 2 joins",
         frame({"  ----  ", "", "  xxxx  ", ""}), 12, 4, {3, 4, 0, 12}, true},
        {"the strongest rises again in row 1: the faint rows leave", frame({"  ----  ", " ## ", "  xxxx  ", ""}), 12, 4,
         {1, 2, 0, 12}, true},
        {"another width, no row said to change", frame({"----------", " ## ", "  xxxx  ", ""}, 10), 10, 4, {}, true},
        {"no rows", {}, 10, 0, {}, true},
        {"rows again after none", frame({"#", "#"}), 12, 2, {}, true},
    };
    arena_window::Outline outline;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        const std::uint8_t least = st.cut ? arena_window::shape_alpha(st.rgba) : 1;
        const std::vector<Rect> whole =
            st.w > 0 && st.h > 0 ? arena_window::opaque_rects(st.rgba, st.w, st.h, least) : std::vector<Rect>{};
        EXPECT_EQ(arena_window::outline_rects(outline, st.rgba, st.w, st.h, st.changed, st.cut), whole);
    }
}

// Within the rows that changed the kept outline reads again only around the columns that changed: the
// runs that cross or touch the changed span on either side are joined, cut or split as the whole frame
// has them. Each step is one frame after the last on one kept outline, told the rows and columns where
// it differs from the last (as `update_surface` tells them), against the whole-frame outline; the same
// frames are followed with both kinds of cut.
TEST(FrameBytes, TheKeptOutlineReadsAgainOnlyAroundTheColumnsThatChanged) {
    constexpr std::int32_t W = 16, H = 3;
    const auto frame = [](std::vector<const char*> rows) { return alpha_frame(std::move(rows), W); };
    // The rows and columns where two frames differ.
    const auto band_between = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        arena_window::RowBand band{H, 0, W, 0};
        for (std::size_t y = 0; y < H; ++y)
            for (std::size_t x = 0; x < W; ++x)
                if (std::memcmp(&a[(y * W + x) * 4], &b[(y * W + x) * 4], 4) != 0) {
                    band.first = std::min(band.first, y), band.end = std::max(band.end, y + 1);
                    band.left = std::min(band.left, x), band.right = std::max(band.right, x + 1);
                }
        return band.empty() ? arena_window::RowBand{} : band;
    };
    const std::vector<std::pair<const char*, std::vector<const char*>>> steps = {
        //                                                   0123456789012345
        {"first: every row", {"###  ####  ##   ", "  oooooooooo    ", "#               "}},
        {"a pixel right of a run joins it", {"#### ####  ##   ", "  oooooooooo    ", "#               "}},
        {"a pixel left of a run joins it", {"#### #### ###   ", "  oooooooooo    ", "#               "}},
        {"runs joined across the span", {"#############   ", "  oooooooooo    ", "#               "}},
        {"a hole in the middle splits the run", {"####  ###  ##   ", "  oooooooooo    ", "#               "}},
        {"the run's left end cut back", {"####  ###  ##   ", "     ooooooo    ", "#               "}},
        {"the run's right end cut back", {"####  ###  ##   ", "     oooo       ", "#               "}},
        {"the row's two ends", {"  ##  ###  ##  #", "     oooo       ", "#               "}},
        {"faint pixels, under the cut", {"  ##  ###  ##  #", "     oooo  +-+  ", "#               "}},
        {"the span's strongest weaker, the row's strongest elsewhere", {"  ##  #o#  ##  #", "     oooo  +-+  ", "#               "}},
        {"a row's last 255 gone, others hold the cut", {"  ##  #o#  ##  #", "     oooo  +-+  ", "                "}},
        {"every 255 gone: the cut falls and fainter pixels join", {"  oo  ooo  oo  o", "     oooo  +-+  ", "                "}},
        {"a 255 again: the cut rises", {"  oo  ooo  oo  o", "     o##o  +-+  ", "                "}},
        {"the same frame", {"  oo  ooo  oo  o", "     o##o  +-+  ", "                "}},
    };
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut" : "every pixel shown");
        arena_window::Outline outline;
        std::vector<std::uint8_t> last;
        for (const auto& [name, rows] : steps) {
            SCOPED_TRACE(name);
            const std::vector<std::uint8_t> f = frame(rows);
            const arena_window::RowBand band = last.empty() ? arena_window::RowBand{} : band_between(last, f);
            const std::uint8_t least = cut ? arena_window::shape_alpha(f) : 1;
            EXPECT_EQ(arena_window::outline_rects(outline, f, W, H, band, cut), arena_window::opaque_rects(f, W, H, least));
            last = f;
        }
        // Rows said to change with no columns: nothing of them changed.
        EXPECT_EQ(arena_window::outline_rects(outline, last, W, H, {0, H, 5, 5}, cut),
                  arena_window::opaque_rects(last, W, H, cut ? arena_window::shape_alpha(last) : 1));
    }
}

// The change the kept outline gives from one frame to the next: only the rows whose outline changed,
// what joined it and what left it, and no row cut again when no pixel's alpha went across the cut (a
// colour changed, an alpha that stays on the same side of it, faint pixels under it). Each step is one frame after the last on one kept
// outline, told where it differs from the last as `update_surface` tells it; the whole outline is
// checked against the frame's own, and the change against the outlines before and after.
TEST(FrameBytes, TheKeptOutlineTellsWhatJoinedAndWhatLeftItInTheRowsThatChanged) {
    constexpr std::int32_t W = 16, H = 6;
    // Frames whose pixels '#', 'o', ... have the colour of `colour`: 1 the usual one, else another.
    const auto frame = [](std::vector<const char*> rows, std::uint8_t colour = 1) {
        std::vector<std::uint8_t> f = alpha_frame(std::move(rows), W);
        for (std::size_t p = 0; p < f.size(); p += 4) f[p] = colour;
        return f;
    };
    struct Step {
        const char* name;
        std::vector<std::uint8_t> rgba;
        bool cut_again;  // a pixel went across the cut: its rows are cut again
        int rows_sent;       // the rows that the change touches; none: the outline stays as it was
    };
    //                       0123456789012345
    const std::vector<const char*> start = {"                ", "  ####          ", "  ####    ##    ",
                                            "          ##    ", "################", "################"};
    const std::vector<Step> steps = {
        {"a colour changes, no alpha", frame(start, 7), false, 0},
        {"an alpha changes on the same side of the cut",
         frame({"                ", "  #o##          ", "  ####    ##    ", "          ##    ", "################",
                "################"}, 7),
         false, 0},
        {"faint pixels come, under the cut",
         frame({"   xx           ", "  #o##          ", "  ####    ##    ", "          ##    ", "################",
                "################"}, 7),
         false, 0},
        {"the block moves right by one: in its rows a pixel joins and one leaves",
         frame({"   xx           ", "   #o##         ", "   ####   ##    ", "          ##    ", "################",
                "################"}, 7),
         true, 2},
        {"the other block moves down by one: its top row leaves, a new row joins",
         frame({"   xx           ", "   #o##         ", "   ####         ", "          ##    ", "          ##    ",
                "################"}, 7),
         true, 2},
        {"two rows apart gain a pixel in the same column, the row between them keeps its own",
         frame({"   xx           ", "   #o##       # ", "   ####         ", "          ##  # ", "          ##    ",
                "################"}, 7),
         true, 2},
        {"and lose it again", frame({"   xx           ", "   #o##         ", "   ####         ", "          ##    ",
                                     "          ##    ", "################"}, 7),
         true, 2},
        {"a hole opens in the ground", frame({"   xx           ", "   #o##         ", "   ####         ",
                                             "          ##    ", "          ##    ", "#####  #########"}, 7),
         true, 1},
        {"the strongest falls everywhere: the cut falls and the faint pixels join in a row that did not change",
         frame({"   xx           ", "   -+--         ", "   ----         ", "          --    ", "          --    ",
                "-----  ---------"}, 7),
         true, 1},
        {"every pixel differs: a new colour everywhere and the ground whole",
         frame({"   xx           ", "   -+--         ", "   ----         ", "          --    ", "          --    ",
                "----------------"}, 9),
         true, 1},
        {"everything cleared", frame({"", "", "", "", "", ""}, 9), true, 6},
    };
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut" : "every pixel shown");
        arena_window::Outline outline;
        arena_window::Shown shown;
        std::vector<std::uint8_t> first = frame(start);
        std::vector<std::uint8_t> surface(arena_window::premultiplied_size(first.size(), W, 1));
        const arena_window::RowBand all = arena_window::update_surface(shown, first, W, 1, surface);
        EXPECT_TRUE(arena_window::update_outline(outline, first, W, H, all, cut).whole) << "the first frame";
        for (const Step& st : steps) {
            SCOPED_TRACE(st.name);
            const std::vector<Rect> before = arena_window::outline_rects(outline);
            const arena_window::RowBand band = arena_window::update_surface(shown, st.rgba, W, 1, surface);
            const arena_window::OutlineChange& change = arena_window::update_outline(outline, st.rgba, W, H, band, cut);
            const std::vector<Rect> after = arena_window::outline_rects(outline);
            EXPECT_EQ(after, arena_window::opaque_rects(st.rgba, W, H, cut ? arena_window::shape_alpha(st.rgba) : 1));
            expect_change(change, before, after, W, H);
            // (Under alpha 1 the faint pixels and the falling cut change the outline too.)
            if (!cut) continue;
            EXPECT_EQ(change.same(), st.rows_sent == 0);
            EXPECT_EQ(!outline.touched.empty(), st.cut_again) << "the rows cut again";
            std::vector<bool> sent(H, false);
            for (const auto* list : {&change.added, &change.removed})
                for (const Rect& r : *list)
                    for (std::int32_t y = r.y; y < r.y + r.h; ++y) sent[static_cast<std::size_t>(y)] = true;
            EXPECT_EQ(std::count(sent.begin(), sent.end(), true), st.rows_sent);
        }
    }
}

TEST(FrameBytes, TheShapeOfAScaledFrameIsTheFramesShapeScaled) {
    std::vector<std::uint8_t> f = small_frame(1);
    for (std::size_t p = 7; p < 14; ++p) f[p * 4 + 3] = 255;  // a whole row, merged with none
    for (std::uint32_t s : {1u, 2u, 3u}) {
        SCOPED_TRACE(s);
        const auto scaled = arena_window::to_premultiplied_bgra(f, 7, s);
        std::vector<Rect> rects = arena_window::opaque_rects(f, 7, 5);
        for (Rect& r : rects) r = arena_window::scale_rect(r, s);
        EXPECT_EQ(rects,
                  arena_window::opaque_rects(scaled, 7 * static_cast<std::int32_t>(s), 5 * static_cast<std::int32_t>(s)));
    }
}

TEST(FrameBytes, TheSurfaceTakesOnlyThePixelsThatChangedAndEndsAsTheWholeCopy) {
    const std::vector<std::uint8_t> a = small_frame(1);
    std::vector<std::uint8_t> b = a;
    b[2 * 28 + 4 * 4 + 1] ^= 1;  // row 2, pixel 4
    b[3 * 28 + 6 * 4 + 3] = 90;  // row 3, pixel 6: a transparent pixel shows
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* frame;
        std::uint32_t scale;
        std::size_t first, end, left, right;
    };
    const std::vector<Case> cases = {
        {"the first frame: every pixel", &a, 2, 0, 5, 0, 7},
        {"the same again: none", &a, 2, 5, 0, 0, 0},
        {"two pixels in two rows changed", &b, 2, 2, 4, 4, 7},
        {"another scale: every pixel", &b, 3, 0, 5, 0, 7},
        {"back to the first", &a, 3, 2, 4, 4, 7},
    };
    arena_window::Shown shown;
    std::vector<std::uint8_t> surface;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface.resize(arena_window::premultiplied_size(c.frame->size(), 7, c.scale), 0xEE);
        const arena_window::RowBand band = arena_window::update_surface(shown, *c.frame, 7, c.scale, surface);
        if (c.first < c.end) {
            EXPECT_EQ(band.first, c.first);
            EXPECT_EQ(band.end, c.end);
            EXPECT_EQ(band.left, c.left);
            EXPECT_EQ(band.right, c.right);
        } else {
            EXPECT_TRUE(band.empty());
        }
        EXPECT_EQ(surface, arena_window::to_premultiplied_bgra(*c.frame, 7, c.scale));
    }
    // A row's change is found from either end, two pixels at a time: a change at any pixel of an odd
    // width, alone or with a second one further on, is found exactly.
    constexpr std::uint32_t W = 9;
    const std::vector<std::uint8_t> plain(W * 4, 7);
    for (std::size_t x = 0; x < W; ++x)
        for (std::size_t y = x; y < W; ++y) {
            SCOPED_TRACE(testing::Message() << "pixels " << x << " and " << y << " changed");
            arena_window::Shown row_shown;
            std::vector<std::uint8_t> row_surface(W * 4);
            arena_window::update_surface(row_shown, plain, W, 1, row_surface);
            std::vector<std::uint8_t> changed = plain;
            changed[x * 4 + 2] = 8;
            changed[y * 4 + 3] = 9;
            const arena_window::RowBand band = arena_window::update_surface(row_shown, changed, W, 1, row_surface);
            EXPECT_EQ(band.left, x);
            EXPECT_EQ(band.right, y + 1);
            EXPECT_EQ(row_surface, arena_window::to_premultiplied_bgra(changed, W, 1));
        }

    // A surface of the wrong size is left alone.
    std::vector<std::uint8_t> wrong(10, 0xEE);
    EXPECT_TRUE(arena_window::update_surface(shown, a, 7, 3, wrong).empty());
    EXPECT_EQ(wrong, std::vector<std::uint8_t>(10, 0xEE));
}

TEST(FrameBytes, AFrameToldWhereItChangedTakesWhatTheWholeComparisonTakes) {
    // Frames of the window's size that change in blobs, in single pixels, not at all or everywhere, told
    // the tiles of their changes (and at times more) against the frame before them; now and then the
    // frame told against is not the one shown (another was shown in between, or none is named), the
    // scale changes, or the tiles told are those of the frame before. Beside them the same frames go
    // through the whole comparison: the band and the surface must be the same, and the rectangles must
    // hold every pixel changed.
    constexpr std::uint32_t W = 211, H = 135;
    std::mt19937 rng(63);
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::uint8_t> frame(4u * W * H, 0);
    arena_window::Shown told, whole;
    std::uint32_t scale = 1;
    std::vector<std::uint8_t> surface_told, surface_whole;
    std::uint64_t serial = 0;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::uint8_t> before = frame;
        const int what = below(20);
        if (what == 0) scale = 1 + static_cast<std::uint32_t>(below(3));
        else if (what == 1) for (std::uint8_t& b : frame) b = static_cast<std::uint8_t>(rng());
        else if (what < 14) {
            const int x = below(W), y = below(H), w = 1 + below(30), h = 1 + below(20);
            const auto v = static_cast<std::uint8_t>(rng());
            for (int r = y; r < std::min<int>(y + h, H); ++r)
                for (int c = x; c < std::min<int>(x + w, W); ++c) frame[4u * (r * W + c) + static_cast<unsigned>(below(4))] = v;
        } else if (what < 17) {
            frame[4u * (below(H) * W + below(W)) + 3] ^= 0x40;
        }  // else: the same frame again
        damage::Change change;
        change.serial = ++serial + 1000;
        change.after = below(10) == 0 ? 0 : below(10) == 0 ? serial + 998 : serial + 999;
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x)
                if (std::memcmp(&frame[4u * (y * W + x)], &before[4u * (y * W + x)], 4) != 0)
                    change.tiles.mark(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                      static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        if (below(3) == 0) change.tiles.mark(below(W), below(H), below(W), below(H));
        const std::size_t size = arena_window::premultiplied_size(frame.size(), W, scale);
        surface_told.resize(size, 0xEE);
        surface_whole.resize(size, 0xEE);
        std::vector<Rect> boxes;
        const arena_window::RowBand a = arena_window::update_surface(told, frame, W, scale, surface_told, change, &boxes);
        const arena_window::RowBand b = arena_window::update_surface(whole, frame, W, scale, surface_whole);
        ASSERT_EQ(a.empty(), b.empty());
        if (!a.empty()) {
            EXPECT_EQ(a.first, b.first);
            EXPECT_EQ(a.end, b.end);
            EXPECT_EQ(a.left, b.left);
            EXPECT_EQ(a.right, b.right);
        }
        ASSERT_EQ(surface_told, surface_whole);
        ASSERT_EQ(told.rgba, frame);
        EXPECT_EQ(told.serial, change.serial);
        // Every pixel changed since the frame shown lies in a rectangle (a new scale changes every pixel).
        const bool all = before.size() != frame.size() || what == 0;
        for (std::uint32_t y = 0; y < H && !all; ++y)
            for (std::uint32_t x = 0; x < W; ++x) {
                if (std::memcmp(&frame[4u * (y * W + x)], &before[4u * (y * W + x)], 4) == 0) continue;
                const bool held = std::any_of(boxes.begin(), boxes.end(), [&](const Rect& r) {
                    return static_cast<std::int32_t>(x) >= r.x && static_cast<std::int32_t>(x) < r.x + r.w &&
                           static_cast<std::int32_t>(y) >= r.y && static_cast<std::int32_t>(y) < r.y + r.h;
                });
                ASSERT_TRUE(held) << x << "," << y;
            }
    }
    // Only the tiles told are looked at: a pixel changed outside them, against the frame shown, is not
    // taken (the frame breaks the promise its change makes).
    std::vector<std::uint8_t> next = frame;
    next[4u * (3 * W + 200)] ^= 0xFF;  // tile (25, 0)
    next[4u * (100 * W + 20)] ^= 0xFF;  // tile (2, 12)
    damage::Change change{++serial + 1000, told.serial, {}};
    change.tiles.mark(20, 100, 20, 100);
    std::vector<Rect> boxes;
    const arena_window::RowBand band = arena_window::update_surface(told, next, W, scale, surface_told, change, &boxes);
    EXPECT_EQ(band.first, 100u);
    EXPECT_EQ(band.end, 101u);
    EXPECT_EQ(boxes, (std::vector<Rect>{{20, 100, 1, 1}}));
    EXPECT_NE(told.rgba, next);
}
