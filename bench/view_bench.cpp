// The painter's whole window frame as the host shows it: painting a world into the 211 x 135 frame and
// converting it into the window's premultiplied pixels at scale 3 the way both window layers do
// (`update_surface`: the pixels that changed, looked for in the tiles the frame tells, into the surface
// kept from the last frame), the frame then handed back to be painted into again as the host does. The
// goal is under 1% of a 60 Hz frame's budget (167 microseconds) for the quiet frame and 400
// microseconds for the busy one. The *WholeCopy variants convert the whole frame into a new buffer
// instead, as this benchmark once did; the *PaintedWhole ones paint each frame whole (the View keeping
// no picture) and compare every pixel of it with the frame shown.
//
// As in the game, each frame shows the next tick of its world: the painter keeps what did not change
// from frame to frame (the drop shadow), so painting one world over and over would measure less than
// the game pays. The quiet frames are a fresh world's first second; the busy frames, a second of the
// busy scene.
//
//   build/tavvik_bench --benchmark_filter='WindowFrame|ArenaScene'
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include "app/host/arena_window.hpp"
#include "app/assets/art.hpp"
#include "app/paint/view.hpp"
#include "bench/bench_worlds.hpp"
#include "tests/support/scenes.hpp"

namespace {

constexpr std::size_t TICKS = 60;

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

// A fresh world's first second, tick by tick.
const std::vector<world::World>& quiet_worlds() {
    static const std::vector<world::World> list = [] {
        std::vector<world::World> out{scenes::quiet_world()};
        while (out.size() < TICKS) {
            out.push_back(out.back());
            out.back().step();
        }
        return out;
    }();
    return list;
}

// A second of the busy scene (ticks 17 to 76).
const std::vector<world::World>& busy_worlds() {
    static const std::vector<world::World> list = [] {
        std::vector<world::World> out;
        for (std::size_t t = 0; t < TICKS; ++t) out.push_back(scenes::busy_world(17 + t));
        return out;
    }();
    return list;
}

// The window as the host keeps it: the frame shown and the surface at scale 3.
struct Window {
    arena_window::Shown shown;
    std::vector<std::uint8_t> surface =
        std::vector<std::uint8_t>(arena_window::premultiplied_size(paint::WINDOW_BYTES, paint::WINDOW_W, 3));
    std::vector<arena_window::Rect> boxes;  // what the window draws again

    // Paints the world's window frame, converts it into the surface and hands it back to the view.
    void show(paint::View& view, const world::World& w) { convert(view, view.render_window(w, 0, std::nullopt, false)); }
    // Converts a painted window frame into the surface and hands it back to the view.
    void convert(paint::View& view, paint::Frame frame) {
        benchmark::DoNotOptimize(
            arena_window::update_surface(shown, frame.pixels, paint::WINDOW_W, 3, surface, frame.change, &boxes));
        view.give_back(std::move(frame.pixels));
    }
};

// The shipped view painting each frame whole for as long as it lives.
struct PaintedWhole {
    paint::View& view = shipped_view();
    PaintedWhole() { view.keep_picture = false; }
    ~PaintedWhole() { view.keep_picture = true; }
};

void window_frames(benchmark::State& state, const std::vector<world::World>& worlds) {
    paint::View& view = shipped_view();
    Window window;
    std::size_t at = 0;
    for (auto _ : state) {
        window.show(view, worlds[at]);
        at = (at + 1) % worlds.size();
    }
}

void whole_copy_frames(benchmark::State& state, const std::vector<world::World>& worlds) {
    paint::View& view = shipped_view();
    std::size_t at = 0;
    for (auto _ : state) {
        const paint::Frame frame = view.render_window(worlds[at], 0, std::nullopt, false);
        benchmark::DoNotOptimize(arena_window::to_premultiplied_bgra(frame.pixels, paint::WINDOW_W, 3));
        at = (at + 1) % worlds.size();
    }
}

void WindowFrameQuiet(benchmark::State& state) { window_frames(state, quiet_worlds()); }
BENCHMARK(WindowFrameQuiet)->Unit(benchmark::kMicrosecond);

void WindowFrameBusy(benchmark::State& state) { window_frames(state, busy_worlds()); }
BENCHMARK(WindowFrameBusy)->Unit(benchmark::kMicrosecond);

void WindowFrameQuietWholeCopy(benchmark::State& state) { whole_copy_frames(state, quiet_worlds()); }
BENCHMARK(WindowFrameQuietWholeCopy)->Unit(benchmark::kMicrosecond);

void WindowFrameBusyWholeCopy(benchmark::State& state) { whole_copy_frames(state, busy_worlds()); }
BENCHMARK(WindowFrameBusyWholeCopy)->Unit(benchmark::kMicrosecond);

// What the game computes for one frame at 30 frames a second, tick after tick from a fresh profile's
// start as the game plays it on its own: two world steps, the window frame and its conversion (not the
// window system's part). The world starts again after five minutes of play.
void game_frames_at_30(benchmark::State& state, paint::View& view) {
    Window window;
    world::World w = bench_worlds::fresh_world();
    for (auto _ : state) {
        if (w.tick >= 5 * 60 * 60) w = bench_worlds::fresh_world();
        w.step();
        w.step();
        window.show(view, w);
    }
}

void GameFrameFreshAt30(benchmark::State& state) { game_frames_at_30(state, shipped_view()); }
BENCHMARK(GameFrameFreshAt30)->Unit(benchmark::kMicrosecond)->Iterations(9000);

void GameFrameFreshAt30PaintedWhole(benchmark::State& state) {
    const PaintedWhole whole;
    game_frames_at_30(state, whole.view);
}
BENCHMARK(GameFrameFreshAt30PaintedWhole)->Unit(benchmark::kMicrosecond)->Iterations(9000);

// The CPU time this thread has used, in microseconds.
double thread_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Runs `work` on a thread of its own on the processor this thread runs on, and waits for it.
template <typename Work>
void on_this_processor(const cpu_set_t& here, Work&& work) {
    std::thread t([&] {
        pthread_setaffinity_np(pthread_self(), sizeof here, &here);
        work();
    });
    t.join();
}

// The same frame as the game pays for it at 30 frames a second: after a frame's sleep (33 ms, not
// counted), when the caches have gone cold. Ticks 600 to 1200 of the fresh world, after its fighters'
// entrance; the counters split the frame's CPU time into the two world steps, the window frame and its
// conversion. Where the cold costs lie, the *CodeWarm variant tells: right after the sleep it shows
// the same ticks through a second View of its own copy of the assets, in a window of its own (not
// counted), on another thread kept on the same processor: that warms the code the frame runs but none
// of the data of the shipped View or of this thread. Measured here, a frame after the sleep costs
// three to five times its warm cost, and with the code warm some 40% less than cold: a frame pays
// for fetching both its instructions and its data again. Spinning through the last milliseconds of
// the sleep instead makes no difference (the processor does not wake up slowly), and spinning through
// the whole of it leaves the frame nearly as cold: what empties the caches runs beside the process.
void game_frames_at_30_after_sleep(benchmark::State& state, paint::View& view, bool warm_code) {
    // The measured thread stays on one processor, so that the warming thread shares its caches.
    cpu_set_t was{}, here{};
    pthread_getaffinity_np(pthread_self(), sizeof was, &was);
    CPU_ZERO(&here);
    CPU_SET(sched_getcpu(), &here);
    if (warm_code) pthread_setaffinity_np(pthread_self(), sizeof here, &here);
    Window window;
    world::World w = bench_worlds::fresh_world();
    for (int i = 0; i < 600; ++i) w.step();
    window.show(view, w);  // the first frame, converted whole, is not the game's usual one
    std::unique_ptr<paint::View> other;
    Window other_window;
    world::World other_world = w;
    if (warm_code) other = std::make_unique<paint::View>(paint::View::create(shipped_view().assets));
    double steps = 0.0, frame = 0.0, conversion = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(33333));
        if (other)
            on_this_processor(here, [&] {
                other_world.step();
                other_world.step();
                other_window.show(*other, other_world);
            });
        state.ResumeTiming();
        const double t0 = thread_us();
        w.step();
        w.step();
        const double t1 = thread_us();
        paint::Frame f = view.render_window(w, 0, std::nullopt, false);
        const double t2 = thread_us();
        window.convert(view, std::move(f));
        conversion += thread_us() - t2;
        frame += t2 - t1;
        steps += t1 - t0;
    }
    if (warm_code) pthread_setaffinity_np(pthread_self(), sizeof was, &was);
    const auto n = static_cast<double>(state.iterations());
    state.counters["steps_us"] = steps / n;
    state.counters["frame_us"] = frame / n;
    state.counters["conversion_us"] = conversion / n;
}

void GameFrameFreshAt30AfterSleep(benchmark::State& state) { game_frames_at_30_after_sleep(state, shipped_view(), false); }
BENCHMARK(GameFrameFreshAt30AfterSleep)->Unit(benchmark::kMicrosecond)->Iterations(300);

void GameFrameFreshAt30AfterSleepCodeWarm(benchmark::State& state) {
    game_frames_at_30_after_sleep(state, shipped_view(), true);
}
BENCHMARK(GameFrameFreshAt30AfterSleepCodeWarm)->Unit(benchmark::kMicrosecond)->Iterations(300);

void GameFrameFreshAt30AfterSleepPaintedWhole(benchmark::State& state) {
    const PaintedWhole whole;
    game_frames_at_30_after_sleep(state, whole.view, false);
}
BENCHMARK(GameFrameFreshAt30AfterSleepPaintedWhole)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The same frame with its caches emptied on purpose instead of by whatever shares the machine: before
// each frame (not counted) the thread writes 64 MiB, more than every cache of the processor holds. The
// figure is steadier than the one after a sleep, and the frame lies in a function of its own, so that
// a cache simulator can count what one cold frame fetches:
//   valgrind --tool=callgrind --cache-sim=yes --LL=33554432,16,64 --toggle-collect='*cold_game_frame*' \
//     --toggle-collect='*evict_caches*' build/tavvik_bench --benchmark_filter=GameFrameFreshAt30AfterEviction
// (the simulator counts only while it collects, so the emptying is collected too, in a function of its own);
// scripts/cold_frame.sh runs it and prints the counts per frame.
[[gnu::noinline]] void evict_caches(std::vector<std::uint8_t>& flood, std::uint8_t stamp) {
    for (std::size_t i = 0; i < flood.size(); i += 64) flood[i] = stamp;
    benchmark::DoNotOptimize(flood.data());
}

[[gnu::noinline]] void cold_game_frame(paint::View& view, Window& window, world::World& w) {
    w.step();
    w.step();
    window.show(view, w);
}

void GameFrameFreshAt30AfterEviction(benchmark::State& state) {
    paint::View& view = shipped_view();
    Window window;
    world::World w = bench_worlds::fresh_world();
    for (int i = 0; i < 600; ++i) w.step();
    window.show(view, w);
    std::vector<std::uint8_t> flood(std::size_t{64} << 20);
    std::uint8_t stamp = 0;
    for (auto _ : state) {
        state.PauseTiming();
        evict_caches(flood, ++stamp);
        state.ResumeTiming();
        cold_game_frame(view, window, w);
    }
}
BENCHMARK(GameFrameFreshAt30AfterEviction)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The painting of the busy arena frame alone, without the margins, the finish and the conversion.
void ArenaSceneBusy(benchmark::State& state) {
    paint::View& view = shipped_view();
    const std::vector<world::World>& worlds = busy_worlds();
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.scene(worlds[at], 0, std::nullopt, false));
        at = (at + 1) % worlds.size();
    }
}
BENCHMARK(ArenaSceneBusy)->Unit(benchmark::kMicrosecond);

}  // namespace
