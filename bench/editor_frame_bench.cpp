// One whole editor frame per tab, as the run loop makes one every 16 ms: the canvas cleared, the top band,
// the tab's body with its preview stepped and painted, the tooltip; then the canvas enlarged twice into a
// 1440x840 window buffer, as the loop shows it. Developer mode on the shipped assets (the characters tab
// in each of its three views); the packages tab in workshop mode on an empty work folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/editor/editor.hpp"
#include "app/toolkit/window.hpp"

namespace {

namespace fs = std::filesystem;

editor::Editor open_editor(bool workshop) {
    const fs::path assets = fs::path(TAVVIK_SOURCE_DIR) / "assets";
    const fs::path work = fs::temp_directory_path() / "tavvik_editor_frame_bench";
    auto ed = workshop ? editor::Editor::open(assets, work / "creations", std::nullopt, true, 0)
                       : editor::Editor::open(assets, assets, std::nullopt, false, 0);
    if (!ed) {
        std::cerr << ed.error() << "\n";
        std::exit(1);
    }
    return std::move(*ed);
}

// arg 0: characters (preview view), 1: characters (data), 2: characters (order), 3: terrain, 4: combos,
// 5: packages.
void EditorFrame(benchmark::State& state) {
    const auto which = state.range(0);
    editor::Editor ed = open_editor(which == 5);
    switch (which) {
        case 1: ed.chars.view = 1; break;
        case 2: ed.chars.view = 2; break;
        case 3: ed.screen = editor::Screen::Terrain; break;
        case 4: ed.screen = editor::Screen::Combos; break;
        case 5: ed.screen = editor::Screen::Packages; break;
        default: break;
    }
    ed.event(editor::EditorEvent::mouse_canvas(-50, -50));
    for (auto _ : state) {
        ed.frame();
        benchmark::DoNotOptimize(ed.canvas.pixels.data());
    }
}
BENCHMARK(EditorFrame)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void EditorFrameEnlarged(benchmark::State& state) {
    editor::Editor ed = open_editor(false);
    editor::window::WindowBuffer buffer;
    const editor::window::Letterbox box = editor::window::letterbox(1440, 840);
    buffer.fit(1440, 840, box);
    for (auto _ : state) {
        ed.frame();
        editor::blit_scaled(ed.canvas, buffer.rgba, 1440, 840, box.ox, box.oy, box.k);
        benchmark::DoNotOptimize(buffer.rgba.data());
    }
}
BENCHMARK(EditorFrameEnlarged)->Unit(benchmark::kMicrosecond);

}  // namespace
