// The AI's hot paths: one navigation decision with a full power-jump search and one attack choice. The
// world's step with every fighter on the AI is measured in world_step_bench.cpp.
#include <benchmark/benchmark.h>

#include "sim/catalog/combos.hpp"
#include "sim/world/ai.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/stage.hpp"

namespace {

constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

void AiNavigateJumpSearch(benchmark::State& state) {
    const stage::Stage st = stage::Stage::standard();
    fighter::Fighter f = fighter::Fighter::fresh(0, 87.0f, PLAIN, {}, 1);
    for (auto _ : state) benchmark::DoNotOptimize(ai::navigate(f, st, 87.0f, 54.0f, true));
}
BENCHMARK(AiNavigateJumpSearch);

void AiPickAttack(benchmark::State& state) {
    fighter::Mind m;
    m.book = combos::ComboBook::full();
    fighter::Fighter f = fighter::Fighter::fresh(0, 80.0f, PLAIN, m, 1);
    const fighter::Fighter foe = fighter::Fighter::fresh(1, 92.0f, PLAIN, m, 2);
    for (auto _ : state) benchmark::DoNotOptimize(ai::pick_attack(f, foe, false, 1, 1));
}
BENCHMARK(AiPickAttack);

}  // namespace
