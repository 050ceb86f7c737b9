// Start-up costs of the built-in texts: reading the clips, the rig and the combo catalog.
#include <benchmark/benchmark.h>

#include "embedded.hpp"
#include "sim/anim/anim.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/base/nota.hpp"
#include "sim/anim/rig.hpp"

namespace {

void NotaParseClips(benchmark::State& state) {
    const std::string_view text = embedded::clips_nota();
    for (auto _ : state) benchmark::DoNotOptimize(nota::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(NotaParseClips);

void ClipsParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(anim::Clips::parse(embedded::clips_nota(), embedded::skeleton_nota()));
}
BENCHMARK(ClipsParse);

void RigBuild(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            rig::build(embedded::skeleton_nota(), embedded::layout_humanoid_nota(), embedded::clips_nota()));
}
BENCHMARK(RigBuild);

// Needs the rig's reach tables, which are built once on first use before timing starts.
void CombosParse(benchmark::State& state) {
    benchmark::DoNotOptimize(combos::CATALOG.get());
    for (auto _ : state) benchmark::DoNotOptimize(combos::parse(embedded::combos_nota()));
}
BENCHMARK(CombosParse);

}  // namespace
