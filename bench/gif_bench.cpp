// The GIF writer on the frames the developer outputs write: one 525 x 270 still of a busy arena made
// opaque, quantised (NeuQuant at sampling factor 10, or the exact palette when it has few colours) and
// LZW-encoded; and the parts alone. `--anim` encodes some fifteen thousand such frames (of 432 x 324),
// spread over the workers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/assets/art.hpp"
#include "app/dev/dump.hpp"
#include "app/dev/gif.hpp"
#include "app/dev/neuquant.hpp"
#include "app/paint/view.hpp"
#include "tests/support/scenes.hpp"

namespace {

const std::vector<std::uint8_t>& busy_still() {
    static const std::vector<std::uint8_t> px = [] {
        auto loaded = art::load(std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets");
        if (!loaded) {
            std::cerr << loaded.error() << "\n";
            std::exit(1);
        }
        paint::View view = paint::View::create(std::move(*loaded));
        return dump::on_bg(dump::shot(view, scenes::busy_world(45), 0), 0x282420u);
    }();
    return px;
}

void GifFrame525x270(benchmark::State& state) {
    const std::vector<std::uint8_t>& px = busy_still();
    for (auto _ : state) benchmark::DoNotOptimize(gif::encode_frame(px, 525, 270, 4, 10));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(px.size()));
}
BENCHMARK(GifFrame525x270)->Unit(benchmark::kMillisecond);

void GifQuantize525x270(benchmark::State& state) {
    const std::vector<std::uint8_t>& px = busy_still();
    for (auto _ : state) benchmark::DoNotOptimize(gif::quantize(px, 10));
}
BENCHMARK(GifQuantize525x270)->Unit(benchmark::kMillisecond);

void GifLzw525x270(benchmark::State& state) {
    const gif::Indexed q = gif::quantize(busy_still(), 10);
    for (auto _ : state) benchmark::DoNotOptimize(gif::lzw(q.indices, 8));
}
BENCHMARK(GifLzw525x270)->Unit(benchmark::kMillisecond);

}  // namespace
