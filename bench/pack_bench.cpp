// Packages: a 1 MiB package (64 files of 16 KiB) zipped, beside what it cannot beat: one CRC-32 pass over
// the same bytes, and one pass of CRC-32 plus one copy into a buffer of the archive's size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/pack/zip.hpp"

namespace {

editor::pack::Package mib_package() {
    editor::pack::Package p;
    p.id = "bench_pack";
    for (int i = 0; i < 64; ++i) {
        std::vector<std::uint8_t> bytes(16384);
        for (std::size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<std::uint8_t>((j * 7) ^ (j >> 9) ^ i);
        p.files.push_back({"characters/enemy" + std::to_string(i / 2) + (i % 2 ? "_female" : "_male") + "/atlas.png",
                           std::move(bytes)});
    }
    return p;
}

void PackZipMiB(benchmark::State& state) {
    const auto p = mib_package();
    for (auto _ : state) benchmark::DoNotOptimize(editor::pack::zip_package(p));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 16384);
}
BENCHMARK(PackZipMiB);

void PackCrcOnlyMiB(benchmark::State& state) {
    const auto p = mib_package();
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (const auto& f : p.files) sum ^= editor::pack::crc32(f.bytes);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 16384);
}
BENCHMARK(PackCrcOnlyMiB);

void PackCrcAndCopyMiB(benchmark::State& state) {
    const auto p = mib_package();
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        out.reserve(64 * 16384 + 64 * 200);
        std::uint32_t sum = 0;
        for (const auto& f : p.files) {
            sum ^= editor::pack::crc32(f.bytes);
            out.insert(out.end(), f.bytes.begin(), f.bytes.end());
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 16384);
}
BENCHMARK(PackCrcAndCopyMiB);

}  // namespace
