// world (the step): advancing a World by one tick. See world_state.hpp.
#include "sim/world/world_state.hpp"

namespace world {

// NOTE: a placeholder that only counts the tick; the step in its full order (inputs, bodies,
// separation, combat, items, coins, phases) replaces it.
void World::step() { tick += 1; }

std::uint8_t World::fight_until_end(std::uint32_t max_steps) {
    auto judgement = [this]() -> std::uint8_t {
        if (!fighters.empty() && fighters[0].present) return 1;
        for (std::size_t i = 1; i < fighters.size(); ++i) {
            if (fighters[i].present && !fighters[i].withdrawn) return 1;
        }
        return 2;
    };
    for (std::uint32_t s = 0; s < max_steps; ++s) {
        step();
        const FightPhase p = phase;
        if (fight_ticks != 0 && (p == FightPhase::Won || p == FightPhase::Cleared)) return 0;
        if (p == FightPhase::Defeated) return 1;
        if (p == FightPhase::Lost) return judgement();
    }
    return 2;
}

}  // namespace world
