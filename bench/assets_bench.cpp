// Loading the asset tree: the tests' minimal tree, and the shipped tree once it holds its art (the goal
// for the shipped tree is under 50 ms). Also one small PNG read from a file, of which the load reads
// about a hundred.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "app/assets/art.hpp"
#include "tests/support/asset_tree.hpp"

namespace {

namespace fs = std::filesystem;

// A folder under the system's temporary folder, removed at the end.
struct Scratch {
    fs::path path;
    explicit Scratch(const std::string& name) {
        static std::atomic<unsigned> counter{0};
        path = fs::temp_directory_path() / ("tavvik_bench_" + name + "_" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void LoadFixtureTree(benchmark::State& state) {
    Scratch dir("tree");
    test_support::AssetTree::minimal().write(dir.path);
    for (auto _ : state) {
        auto assets = art::load(dir.path);
        if (!assets) state.SkipWithError(assets.error().c_str());
        benchmark::DoNotOptimize(assets);
    }
}
BENCHMARK(LoadFixtureTree)->Unit(benchmark::kMillisecond);

void LoadShippedTree(benchmark::State& state) {
    const fs::path root = fs::path(TAVVIK_SOURCE_DIR) / "assets";
    if (!fs::exists(root / "characters" / "player_male")) {
        state.SkipWithError("the shipped tree has no character art yet (assets/characters/player_male is missing)");
        return;
    }
    for (auto _ : state) {
        auto assets = art::load(root);
        if (!assets) state.SkipWithError(assets.error().c_str());
        benchmark::DoNotOptimize(assets);
    }
}
BENCHMARK(LoadShippedTree)->Unit(benchmark::kMillisecond);

// One character atlas: a 36 x 21 file, read and decoded.
void ReadSmallPng(benchmark::State& state) {
    Scratch dir("png");
    test_support::AssetTree tree;
    tree.png("atlas.png", test_support::solid(36, 21, 0xFF336699));
    tree.write(dir.path);
    for (auto _ : state) benchmark::DoNotOptimize(art::read_rgba(dir.path / "atlas.png"));
}
BENCHMARK(ReadSmallPng)->Unit(benchmark::kMicrosecond);

}  // namespace
