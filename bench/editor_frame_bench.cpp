// The editor's frames and passes, as the run loop makes one every 16 ms. Developer mode on the shipped
// assets (the characters tab in each of its three views, terrain, combos); the packages tab in workshop
// mode on an empty work folder.
//   - EditorFrame: one frame per tab, the canvas keeping its frames (what is drawn as in the last frame
//     is not drawn again; the previews still step and paint every frame);
//   - EditorFrameDrawnAnew: the same with every call drawn at once, the whole canvas each frame;
//   - EditorFrameEnlarged: a frame drawn anew and the whole canvas enlarged twice into a 1440x840 window
//     buffer, what every pass once did;
//   - EditorPassUnchanged: a whole pass of the run loop (poll, frame, the changed parts enlarged and
//     shown) in which nothing changes: the characters tab with its preview paused, the packages tab;
//   - EditorPassPreview: a pass in which only a preview moves (characters, combos, terrain).
// The window of the passes takes the parts it is shown without converting them; what the system's
// window costs is measured in the running editor (scripts/measure_editor.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/editor/editor.hpp"
#include "app/editor/run.hpp"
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
editor::Editor open_tab(std::int64_t which) {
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
    return ed;
}

void frames(benchmark::State& state, bool keep) {
    editor::Editor ed = open_tab(state.range(0));
    ed.canvas.keep_frames = keep;
    ed.frame();
    for (auto _ : state) {
        ed.frame();
        benchmark::DoNotOptimize(ed.canvas.pixels.data());
    }
}

void EditorFrame(benchmark::State& state) { frames(state, true); }
BENCHMARK(EditorFrame)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void EditorFrameDrawnAnew(benchmark::State& state) { frames(state, false); }
BENCHMARK(EditorFrameDrawnAnew)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void EditorFrameEnlarged(benchmark::State& state) {
    editor::Editor ed = open_editor(false);
    ed.canvas.keep_frames = false;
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

// A 1440x840 window with no events that takes what it is shown as it is.
struct QuietWindow final : editor::window::EditorWindow {
    std::size_t parts = 0;  // rectangles shown, for the counter
    std::pair<std::int32_t, std::int32_t> size() const override { return {1440, 840}; }
    Result<void> present(std::span<const std::uint8_t> rgba, std::int32_t, std::int32_t) override {
        benchmark::DoNotOptimize(rgba.data());
        return {};
    }
    Result<void> present_parts(std::span<const std::uint8_t> rgba, std::int32_t, std::int32_t,
                               std::span<const editor::ui::Rect> shown) override {
        parts += shown.size();
        benchmark::DoNotOptimize(rgba.data());
        return {};
    }
    Result<std::vector<editor::EditorEvent>> poll() override { return std::vector<editor::EditorEvent>{}; }
};

void passes(benchmark::State& state, editor::Editor& ed) {
    QuietWindow win;
    editor::window::WindowBuffer buffer;
    for (int i = 0; i < 2; ++i) (void)editor::pass(ed, win, buffer);  // the first picture, shown whole
    win.parts = 0;
    for (auto _ : state) benchmark::DoNotOptimize(editor::pass(ed, win, buffer));
    state.counters["parts/pass"] = benchmark::Counter(static_cast<double>(win.parts), benchmark::Counter::kAvgIterations);
}

// arg 0: characters with the preview paused, 1: packages.
void EditorPassUnchanged(benchmark::State& state) {
    editor::Editor ed = open_tab(state.range(0) == 1 ? 5 : 0);
    ed.chars.live.paused = true;
    passes(state, ed);
}
BENCHMARK(EditorPassUnchanged)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// arg 0: characters, 1: combos, 2: terrain; the preview playing.
void EditorPassPreview(benchmark::State& state) {
    const std::int64_t tabs[] = {0, 4, 3};
    editor::Editor ed = open_tab(tabs[state.range(0)]);
    passes(state, ed);
}
BENCHMARK(EditorPassPreview)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
