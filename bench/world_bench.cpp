// The world's hot paths: the stage queries that every body asks each tick, one fighter's body tick,
// the transcendental functions, and building a world.
#include <benchmark/benchmark.h>

#include "sim/base/fmath.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/stage.hpp"
#include "sim/world/world_state.hpp"

namespace {

void StageBelowAndLanding(benchmark::State& state) {
    const stage::Stage st = stage::Stage::standard();
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 175.0f ? 0.0f : x + 0.37f;
        benchmark::DoNotOptimize(st.below(x, 36.0f));
        benchmark::DoNotOptimize(st.landing(36.2f, x, 35.0f, -1.0f, stage::NO_PLATFORM));
    }
}
BENCHMARK(StageBelowAndLanding);

void StageBuildEdges(benchmark::State& state) {
    const auto platforms = stage::standard_platforms();
    for (auto _ : state) benchmark::DoNotOptimize(stage::build_edges(platforms));
}
BENCHMARK(StageBuildEdges);

void FighterBodyTick(benchmark::State& state) {
    const stage::Stage st = stage::Stage::standard();
    fighter::Fighter f = fighter::Fighter::fresh(0, 80.0f, {100.0f, 100.0f, 1.0f, 1.0f, 1.0f}, {}, 1);
    fighter::Input in;
    std::uint32_t t = 0;
    for (auto _ : state) {
        in.dir = static_cast<std::int8_t>((t / 90) % 2 == 0 ? 1 : -1);
        in.jump = (t % 70) == 0 ? 1 : 3;
        fighter::tick_body(f, in, 100.0f, st);
        fighter::advance(f);
        ++t;
    }
    benchmark::DoNotOptimize(f);
}
BENCHMARK(FighterBodyTick);

void FmathSinCosAtan2(benchmark::State& state) {
    float a = 0.0f;
    for (auto _ : state) {
        a += 0.01f;
        benchmark::DoNotOptimize(fmath::sin(a) + fmath::cos(a) + fmath::atan2(a, 1.5f));
    }
}
BENCHMARK(FmathSinCosAtan2);

void FmathPowWhole(benchmark::State& state) {
    double n = 0.0;
    for (auto _ : state) {
        n = n > 700.0 ? 0.0 : n + 1.0;
        benchmark::DoNotOptimize(fmath::pow(1.13, n));
    }
}
BENCHMARK(FmathPowWhole);

void WorldCreate(benchmark::State& state) {
    const profile::Profile p;
    for (auto _ : state) benchmark::DoNotOptimize(world::World::create(0xBEEF, p));
}
BENCHMARK(WorldCreate)->Unit(benchmark::kMicrosecond);

}  // namespace
