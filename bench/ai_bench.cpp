// The AI's hot paths: one navigation decision with a full power-jump search, one attack choice, and
// the world's step with every fighter deciding on the AI.
#include <benchmark/benchmark.h>

#include "sim/catalog/combos.hpp"
#include "sim/world/ai.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/stage.hpp"
#include "sim/world/world_state.hpp"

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

// The world's step with every fighter on the AI: the player's fighter against a wave of three at a
// later stage, restarted whenever the fight is over. The multiple of real time is 1/60 s over the time
// of one step.
void AiWorldStep(benchmark::State& state) {
    world::Profile p;
    p.ground_seed = 1;
    world::World w = world::World::at_stage(9, p, 40);
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.step());
        if (w.phase == world::FightPhase::Defeated) w = world::World::at_stage(9, p, 40);
    }
    state.counters["fighters"] = static_cast<double>(w.fighters.size());
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(AiWorldStep);

}  // namespace
