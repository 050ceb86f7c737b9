// Test and benchmark helpers: worlds for the painter whose records are filled by hand, so that frames
// show every kind of coin, flight and effect without running the simulation.
#pragma once

#include <cstdint>

#include "sim/world/world_state.hpp"

namespace scenes {

// A fresh world of stage 1 from a fixed seed and a fresh profile.
world::World quiet_world();

// A world in the middle of a fight at stage 5, `tick` ticks in: the full wave, ground coins and potions
// (some from the loot rain), coins flying to the counter, a drink in flight, heal sparkles, grenade
// blasts, glass shards, gun shots, ki shots, a beam and a wave, a ground-set change, potions stocked and
// a mastered sword in hand. The ages of everything follow the tick, so frames differ from tick to tick.
world::World busy_world(std::uint64_t tick);

// The busy scene with every fighter in the move, at its frame (one later for every other fighter), facing
// both ways, with every glow, tint and the exhaustion's shading on some of them.
world::World striking_world(std::size_t move, int frame);

}  // namespace scenes
