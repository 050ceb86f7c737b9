// The world step on the AI alone, in three worlds (see bench_worlds.hpp). Each round steps the prepared
// world for one full minute of game time (3600 steps). When the player's fighter is knocked out the
// defeat and the restart at stage 1 would measure another world: the round then goes on from a fresh
// copy of the prepared world (copies are made outside the measurement), so that every round is a
// minute of the world it names.
// steps/s is items_per_second; x_real_time is that over 60.
//
//   build/tavvik_bench --benchmark_filter=Step --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/bench_worlds.hpp"

namespace {

constexpr std::uint32_t ROUND_STEPS = 3600;

void step_rounds(benchmark::State& state, const world::World& prepared) {
    std::optional<world::World> w;
    std::int64_t steps = 0;
    std::int64_t fighters = 0;
    std::int64_t restarts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w = prepared;
        state.ResumeTiming();
        for (std::uint32_t t = 0; t < ROUND_STEPS; ++t) {
            benchmark::DoNotOptimize(w->step());
            ++steps;
            fighters += static_cast<std::int64_t>(w->fighters.size());
            if (w->phase == world::FightPhase::Defeated) {
                state.PauseTiming();
                w = prepared;
                ++restarts;
                state.ResumeTiming();
            }
        }
    }
    state.SetItemsProcessed(steps);
    state.counters["fighters"] = steps == 0 ? 0.0 : static_cast<double>(fighters) / static_cast<double>(steps);
    state.counters["restarts"] = static_cast<double>(restarts) / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(steps) / 60.0, benchmark::Counter::kIsRate);
}

void StepFreshWorld(benchmark::State& state) { step_rounds(state, bench_worlds::fresh_world()); }
BENCHMARK(StepFreshWorld)->Unit(benchmark::kMillisecond);

void StepMidStageRain(benchmark::State& state) { step_rounds(state, bench_worlds::mid_stage_world()); }
BENCHMARK(StepMidStageRain)->Unit(benchmark::kMillisecond);

void StepStage200Armed(benchmark::State& state) { step_rounds(state, bench_worlds::stage_200_world()); }
BENCHMARK(StepStage200Armed)->Unit(benchmark::kMillisecond);

}  // namespace
