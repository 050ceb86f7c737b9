// The editor's live preview: one step of a combo being played (the world step with the editor's own
// combo list in force and the forced inputs), and one step followed by the render of the tab's view.
// Both run once per editor frame of 16 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/assets/art.hpp"
#include "app/project/live.hpp"
#include "app/paint/view.hpp"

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

// A preview that plays the 13th combo of an editor's list (a copy of the built-in one).
editor::live::Live combo_preview() {
    editor::live::Live live = editor::live::Live::create("enemy1_male");
    const auto builtin = *::combos::CATALOG;
    live.catalog = std::make_shared<const std::vector<::combos::ComboDef>>(builtin.begin(), builtin.end());
    live.anim = editor::live::Anim::of_combo(12);
    live.reset();
    return live;
}

void LiveStep(benchmark::State& state) {
    editor::live::Live live = combo_preview();
    for (auto _ : state) {
        live.step();
        benchmark::DoNotOptimize(live.world.tick);
    }
}
BENCHMARK(LiveStep)->Unit(benchmark::kMicrosecond);

void LiveStepAndRender(benchmark::State& state) {
    paint::View& view = shipped_view();
    editor::live::Live live = combo_preview();
    for (auto _ : state) {
        live.step();
        benchmark::DoNotOptimize(live.render(view, 240, 90));
    }
}
BENCHMARK(LiveStepAndRender)->Unit(benchmark::kMicrosecond);

}  // namespace
