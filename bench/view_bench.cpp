// The painter's whole window frame as the host shows it: painting a world into the 211 x 135 frame and
// converting it to the window's premultiplied pixels at scale 3. The goal is under 1% of a 60 Hz frame's
// budget (167 microseconds) for the quiet and the busy frame alike.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/host/arena_window.hpp"
#include "app/assets/art.hpp"
#include "app/paint/view.hpp"
#include "tests/support/scenes.hpp"

namespace {

paint::View& shipped_view() {
    static std::unique_ptr<paint::View> view = [] {
        auto loaded = art::load(std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets");
        if (!loaded) {
            std::cerr << loaded.error() << "\n";
            std::exit(1);
        }
        return std::make_unique<paint::View>(paint::View::create(std::move(*loaded)));
    }();
    return *view;
}

void window_frame(benchmark::State& state, const world::World& w) {
    paint::View& view = shipped_view();
    for (auto _ : state) {
        const paint::Frame frame = view.render_window(w, 0, std::nullopt, false);
        benchmark::DoNotOptimize(arena_window::to_premultiplied_bgra(frame.pixels, paint::WINDOW_W, 3));
    }
}

void WindowFrameQuiet(benchmark::State& state) { window_frame(state, scenes::quiet_world()); }
BENCHMARK(WindowFrameQuiet)->Unit(benchmark::kMicrosecond);

void WindowFrameBusy(benchmark::State& state) { window_frame(state, scenes::busy_world(17)); }
BENCHMARK(WindowFrameBusy)->Unit(benchmark::kMicrosecond);

// The painting alone, without the conversion.
void ArenaSceneBusy(benchmark::State& state) {
    paint::View& view = shipped_view();
    const world::World w = scenes::busy_world(17);
    for (auto _ : state) benchmark::DoNotOptimize(view.scene(w, 0, std::nullopt, false));
}
BENCHMARK(ArenaSceneBusy)->Unit(benchmark::kMicrosecond);

}  // namespace
