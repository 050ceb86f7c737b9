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
