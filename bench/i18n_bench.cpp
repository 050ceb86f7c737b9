// The language catalogs: reading all ten at start-up, and the lookups a menu frame makes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/assets/i18n.hpp"
#include "app/assets/text_keys.hpp"

namespace {

const std::filesystem::path CATALOGS = std::filesystem::path(TAVVIK_TREE_ASSETS) / "i18n";

void CatalogsReadAll(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(i18n::read_all(CATALOGS));
}
BENCHMARK(CatalogsReadAll);

// Every key once in one language: about what the busiest menu page asks per frame, several times over.
void CatalogsLookupEveryKey(benchmark::State& state) {
    const auto catalogs = i18n::read_all(CATALOGS);
    if (!catalogs) {
        state.SkipWithError(catalogs.error().c_str());
        return;
    }
    const std::vector<std::string_view> keys = text_keys::all_keys();
    for (auto _ : state)
        for (std::string_view k : keys) benchmark::DoNotOptimize(i18n::lookup(*catalogs, profile::Lang::Ru, k));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(CatalogsLookupEveryKey);

}  // namespace
