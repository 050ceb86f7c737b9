// The worlds the step is measured on, built the same way every time (fixed seeds, fixed clock):
//   - a fresh profile's world, as the game starts;
//   - a mid-stage world: a full wave of enemies while a loot rain falls;
//   - a stage-200 world: the enemies enter armed, the player is upgraded, knows every combo and holds
//     a weapon.
// Every world runs on the AI alone (no forced input), as the game does when left to itself.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include "sim/catalog/campaign.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/profile/profile.hpp"
#include "sim/world/world_state.hpp"

namespace bench_worlds {

inline constexpr std::uint64_t SEED = 0x5EED;

// A fresh profile as the first start makes it, from a fixed clock reading.
inline profile::Profile fresh_profile() {
    return profile::fresh_at(std::chrono::system_clock::time_point{std::chrono::seconds{1'800'000'000}});
}

// The world of a fresh profile, as the game starts.
inline world::World fresh_world() { return world::World::create(SEED, fresh_profile()); }

// A world at stage 40 in its first wave, the wave full (three enemies), a loot rain just begun.
inline world::World mid_stage_world() {
    profile::Profile p = fresh_profile();
    p.upgrades = {20, 20, 20, 10, 10, true, false};
    p.best_stage = 40;
    p.stage_record = 40;
    world::World w = world::World::at_stage(SEED, p, 40);
    // The first seed whose opening wave is full.
    for (std::uint64_t s = SEED; w.fighters.size() < 4; ++s) w = world::World::at_stage(s, p, 40);
    w.start_rain();
    return w;
}

// A world at stage 200 with everything armed: the three enemies of the opening wave hold a gun, a
// throwable and the dearest melee weapon of the stage's armory (what their plans arm them with, one
// kind each), and the player is upgraded, knows and has mastered every combo, holds a sword and stocks
// potions.
inline world::World stage_200_world() {
    profile::Profile p = fresh_profile();
    p.upgrades = {80, 80, 80, 40, 40, true, true};
    p.best_stage = 200;
    p.stage_record = 200;
    for (const combos::ComboDef& c : combos::catalog()) {
        p.combos[c.name] = static_cast<std::uint8_t>(c.moves.size());
        p.mastery[c.name] = static_cast<std::uint8_t>(c.moves.size());
    }
    p.held = items::Held{items::ItemKind::MagicSword, items::info(items::ItemKind::MagicSword).uses_when_bought, 0, 0,
                         false};
    p.potions = p.energy_potions = p.strength_potions = p.speed_potions = 3;
    world::World w = world::World::at_stage(SEED, p, 200);
    for (std::uint64_t s = SEED; w.fighters.size() < 4; ++s) w = world::World::at_stage(s, p, 200);
    const std::vector<items::ItemKind> kinds = campaign::armory(200);
    const auto gun = std::find_if(kinds.begin(), kinds.end(), items::is_gun);
    const auto throwable = std::find_if(kinds.begin(), kinds.end(), items::is_throwable);
    const auto melee = std::find_if(kinds.rbegin(), kinds.rend(), items::is_melee);
    const std::array<items::ItemKind, 3> arms = {*gun, *throwable, *melee};
    for (std::size_t i = 1; i < 4; ++i) w.give(i, items::Held{arms[i - 1], items::info(arms[i - 1]).uses_when_bought, 0, 0, false});
    return w;
}

}  // namespace bench_worlds
