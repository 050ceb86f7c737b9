// The world step: a practice world and a run at stage 5, the player driven by a forced input that walks
// at the foe and strikes on a rhythm. Divide the steps per second by 60 for the multiple of real time.
#include <benchmark/benchmark.h>

#include "sim/world/world_state.hpp"

namespace {

fighter::Input rhythm(const world::World& w, std::uint64_t t) {
    fighter::Input in;
    const float me = w.fighters[0].x;
    const float foe = w.target < w.fighters.size() && w.target != 0 ? w.fighters[w.target].x : 87.5f;
    in.dir = static_cast<std::int8_t>(foe > me + 12.0f ? 1 : (foe < me - 12.0f ? -1 : 0));
    if (t % 11 == 0) in.attack = (t / 11) % 2 == 0 ? moves::MoveId::Jab : moves::MoveId::FrontKick;
    if (t % 150 == 0) in.jump = 1;
    return in;
}

void step_world(benchmark::State& state, world::World w) {
    std::uint64_t t = 0;
    for (auto _ : state) {
        w.forced[0] = rhythm(w, t++);
        benchmark::DoNotOptimize(w.step());
    }
    state.SetItemsProcessed(state.iterations());
}

void StepSparring(benchmark::State& state) { step_world(state, world::World::sparring_world(7)); }
BENCHMARK(StepSparring);

void StepStage(benchmark::State& state) {
    world::Profile p;
    p.ground_seed = 42;
    step_world(state, world::World::at_stage(7, p, 5));
}
BENCHMARK(StepStage);

}  // namespace
