// The per-frame work of showing the arena window: the scaled, premultiplied copy of a 211x135 frame
// and the shape the X11 window is cut to, at the scales the menu offers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/host/arena_window.hpp"

namespace {

// A frame like the game's: a transparent margin around an opaque arena with some soft edges.
std::vector<std::uint8_t> window_frame() {
    std::vector<std::uint8_t> px(211 * 135 * 4, 0);
    for (int y = 45; y < 135; ++y)
        for (int x = 18; x < 193; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 211 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x * 3), p[1] = static_cast<std::uint8_t>(y * 5),
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = (x == 18 || x == 192 || y == 45) ? 128 : 255;
        }
    return px;
}

void FramePremultipliedScaled(benchmark::State& state) {
    const auto frame = window_frame();
    const auto scale = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(arena_window::to_premultiplied_bgra(frame, 211, scale));
}
BENCHMARK(FramePremultipliedScaled)->Arg(2)->Arg(3)->Arg(4);

void FrameShapeRects(benchmark::State& state) {
    const auto scale = static_cast<std::uint32_t>(state.range(0));
    const auto bgra = arena_window::to_premultiplied_bgra(window_frame(), 211, scale);
    const auto s = static_cast<std::int32_t>(scale);
    for (auto _ : state) benchmark::DoNotOptimize(arena_window::opaque_rects(bgra, 211 * s, 135 * s));
}
BENCHMARK(FrameShapeRects)->Arg(3);

}  // namespace

namespace {

// A second of frames at 60 a second in which a 12 x 20 figure with soft edges walks one pixel a frame,
// each with the rows and columns where it differs from the one before (as the window finds them),
// the last leading back to the first. Argument 0: the figure walks over the opaque arena (its colours
// change, no alpha); 1: over the transparent margin above it (the outline changes in its rows).
struct Walk {
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<arena_window::RowBand> bands;
};

Walk walk(bool over_margin) {
    Walk out;
    const auto base = window_frame();
    const int top = over_margin ? 20 : 80;
    for (int n = 0; n < 60; ++n) {
        auto f = base;
        const int left = 40 + (n < 30 ? n : 60 - n);
        for (int y = top; y < top + 20; ++y)
            for (int x = left; x < left + 12; ++x) {
                std::uint8_t* p = &f[static_cast<std::size_t>((y * 211 + x) * 4)];
                p[0] = 200, p[1] = static_cast<std::uint8_t>(n), p[2] = 40;
                p[3] = (x == left || x == left + 11) ? 140 : 255;
            }
        out.frames.push_back(std::move(f));
    }
    arena_window::Shown shown;
    std::vector<std::uint8_t> surface(arena_window::premultiplied_size(base.size(), 211, 1));
    arena_window::update_surface(shown, out.frames.back(), 211, 1, surface);
    for (const auto& f : out.frames) out.bands.push_back(arena_window::update_surface(shown, f, 211, 1, surface));
    return out;
}

// What the X11 window works out of each frame for its outline without a compositor: the outline's
// change, kept from frame to frame and read where the frame changed.
void FrameOutlineKept(benchmark::State& state) {
    const Walk w = walk(state.range(0) != 0);
    arena_window::Outline outline;
    arena_window::update_outline(outline, w.frames.back(), 211, 135, {}, true);
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arena_window::update_outline(outline, w.frames[at], 211, 135, w.bands[at], true));
        at = (at + 1) % w.frames.size();
    }
}
BENCHMARK(FrameOutlineKept)->Arg(0)->Arg(1);

}  // namespace
