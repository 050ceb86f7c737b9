// The AI's hot paths: one navigation decision with a full power-jump search, one attack choice, and
// four fighters deciding and moving every tick (two duels), the load of a full wave.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sim/catalog/combos.hpp"
#include "sim/world/ai.hpp"
#include "sim/world/ai_decide.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/stage.hpp"
#include "sim/world/world_state.hpp"

namespace {

constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

struct CoinSpot {
    float x = 0.0f;
    float y = 0.0f;
    std::uint16_t age = 0;
};
struct Surroundings {
    std::vector<CoinSpot> coin_spots;
    std::vector<world::ItemSpot> item_spots;
    std::vector<CoinSpot> wanted_potions;
    std::vector<fighter::Spot> own_peels;
    std::uint64_t standing = 1;
    std::uint64_t near = 1;
    const stage::Stage* stage = nullptr;
    std::uint32_t clock = 0;
    world::PerceptionSample delayed;
    world::PerceptionSample glimpse;
    bool lull = false;
};

world::PerceptionSample sample_of(const fighter::Fighter& f) {
    world::PerceptionSample s;
    s.attack_id = f.state == fighter::FighterState::Attack ? f.attack_id : 0;
    s.x = f.x;
    s.y = f.y;
    s.frame = f.frame;
    s.facing = f.facing;
    s.move = f.state == fighter::FighterState::Attack ? static_cast<moves::MoveId>(f.state_arg) : combos::NO_MOVE;
    s.state = f.state;
    s.platform = f.platform;
    s.on_ground = f.on_ground;
    return s;
}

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

// Four fighters in two duels, each deciding against a copy of its foe and moving; one iteration is
// one tick of all four. The multiple of real time is 1/60 s over the time of one iteration.
void AiFourFightersTick(benchmark::State& state) {
    const stage::Stage st = stage::Stage::standard();
    fighter::Mind m;
    m.book = combos::ComboBook::full();
    std::vector<fighter::Fighter> fs;
    for (std::uint64_t i = 0; i < 4; ++i)
        fs.push_back(fighter::Fighter::fresh(static_cast<std::uint8_t>(i % 2), 30.0f + 40.0f * static_cast<float>(i),
                                             PLAIN, m, 100 + i));
    Surroundings s;
    s.stage = &st;
    std::uint32_t clock = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t j = i ^ 1;
            const fighter::Fighter foe = fs[j];
            s.delayed = sample_of(foe);
            s.glimpse = s.delayed;
            s.clock = clock;
            const fighter::Input in = ai::decide_in(fs[i], foe, s);
            fighter::tick_body(fs[i], in, foe.x, st);
        }
        for (std::size_t i = 0; i < 4; i += 2) {
            fighter::Fighter& a = fs[i];
            fighter::Fighter& b = fs[i + 1];
            if (a.on_ground && b.on_ground && a.platform == b.platform && std::fabs(a.x - b.x) < 8.0f) {
                const float push = a.x <= b.x ? -0.5f : 0.5f;
                a.x += push;
                b.x -= push;
            }
        }
        for (fighter::Fighter& f : fs) fighter::advance(f);
        ++clock;
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(AiFourFightersTick);

}  // namespace
