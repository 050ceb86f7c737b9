// PNG encoding and decoding of frames the size of the developer stills (525 by 270).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/assets/png.hpp"

namespace {

std::vector<std::uint8_t> still_pixels() {
    std::vector<std::uint8_t> px(525 * 270 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
    return px;
}

void PngEncodeStill(benchmark::State& state) {
    const auto px = still_pixels();
    for (auto _ : state) benchmark::DoNotOptimize(png::encode_rgba(px, 525, 270));
}
BENCHMARK(PngEncodeStill);

void PngDecodeStill(benchmark::State& state) {
    const auto file = *png::encode_rgba(still_pixels(), 525, 270);
    for (auto _ : state) benchmark::DoNotOptimize(png::decode(file));
}
BENCHMARK(PngDecodeStill);

}  // namespace

namespace {

// The choice of a row filter alone, fast and plain, on rows of a still.
void PngFilterRows(benchmark::State& state) {
    const auto px = still_pixels();
    const std::size_t line = 525 * 4;
    std::vector<std::uint8_t> scratch, out;
    for (auto _ : state) {
        for (std::size_t y = 1; y < 270; ++y) {
            if (state.range(0) == 0) png::filter_row(&px[y * line], &px[(y - 1) * line], line, scratch, out);
            else png::filter_row_plain(&px[y * line], &px[(y - 1) * line], line, scratch, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 269 * static_cast<std::int64_t>(line));
}
BENCHMARK(PngFilterRows)->Arg(0)->Arg(1);

}  // namespace
