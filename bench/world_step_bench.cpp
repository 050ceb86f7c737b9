// The world step on the AI alone, in three worlds (see bench_worlds.hpp). Each round steps a copy of the
// prepared world for one minute of game time (3600 steps); the copy is made outside the measurement. A
// round ends early when the player's fighter is knocked out: the defeat and the restart at stage 1 would
// measure another world. Waves and stages that end go on as the game goes on.
// steps/s is items_per_second; x_real_time is that over 60.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/bench_worlds.hpp"

namespace {

constexpr std::uint32_t ROUND_STEPS = 3600;

void step_rounds(benchmark::State& state, const world::World& prepared) {
    std::optional<world::World> w;
    std::int64_t steps = 0;
    std::int64_t fighters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w = prepared;
        state.ResumeTiming();
        for (std::uint32_t t = 0; t < ROUND_STEPS; ++t) {
            benchmark::DoNotOptimize(w->step());
            ++steps;
            fighters += static_cast<std::int64_t>(w->fighters.size());
            if (w->phase == world::FightPhase::Defeated) break;
        }
    }
    state.SetItemsProcessed(steps);
    state.counters["fighters"] = steps == 0 ? 0.0 : static_cast<double>(fighters) / static_cast<double>(steps);
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(steps) / 60.0, benchmark::Counter::kIsRate);
}

void StepFreshWorld(benchmark::State& state) { step_rounds(state, bench_worlds::fresh_world()); }
BENCHMARK(StepFreshWorld)->Unit(benchmark::kMillisecond);

void StepMidStageRain(benchmark::State& state) { step_rounds(state, bench_worlds::mid_stage_world()); }
BENCHMARK(StepMidStageRain)->Unit(benchmark::kMillisecond);

void StepStage200Armed(benchmark::State& state) { step_rounds(state, bench_worlds::stage_200_world()); }
BENCHMARK(StepStage200Armed)->Unit(benchmark::kMillisecond);

}  // namespace
