// The in-window menu drawn over a frame: every page, hovered where hovering draws more (the combos tab's
// move strip, the items page's detail line, the outfits page's hint).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/assets/art.hpp"
#include "app/menu/menu.hpp"
#include "app/paint/paint.hpp"

namespace {

// Times draw_panel for pages 1 to 9, one benchmark each. Every run builds the same profile, world
// and item order before its loop, so only the page and the hovered zone differ between cases. The
// assets are loaded on the first call and shared by the later ones, outside the timed loops; a
// failed load aborts.
const art::Assets& assets() {
    static const art::Assets a = [] {
        auto loaded = art::load(TAVVIK_TREE_ASSETS);
        if (!loaded) std::abort();
        return std::move(*loaded);
    }();
    return a;
}

void Panel(benchmark::State& state, std::uint8_t page, std::optional<hot::Hot> hovered) {
    profile::Profile p;
    p.coins = 12345678;
    p.best_stage = 12;
    const world::World w = world::World::create(7, p);
    const std::vector<std::uint8_t> bytes = w.items_order();
    // The order comes as bytes and is widened to the view's index type once, outside the loop.
    const std::vector<std::size_t> order(bytes.begin(), bytes.end());
    const paint::MenuView view{assets(), {}, order};
    std::vector<std::uint8_t> canvas = paint::arena_canvas();
    for (auto _ : state) {
        // The canvas is reused without clearing, so each panel is drawn over the last one.
        auto zones = paint::draw_panel(view, canvas, w, page, hovered);
        benchmark::DoNotOptimize(zones);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(Panel, menu, 1, std::nullopt)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Panel, stats, 2, std::nullopt)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Panel, combos_strip, 3, hot::Hot{hot::Kind::BuyCombo, 0, 2})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Panel, sound, 4, std::nullopt)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Panel, languages, 5, std::nullopt)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Panel, items, 6, hot::Hot{hot::Kind::BuyGood, 0, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Panel, outfits, 7, hot::Hot{hot::Kind::Outfit, 0, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Panel, prestige, 8, std::nullopt)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Panel, position, 9, std::nullopt)->Unit(benchmark::kMicrosecond);

}  // namespace
