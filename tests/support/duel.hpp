// Test helpers: a small running world in which the player's fighter faces one enemy, for the rules of
// throws, hazards and potions that act between fighters inside the step.
#pragma once

#include <cstdint>

#include "sim/world/world_state.hpp"

namespace duel {

inline constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

// A stage-1 world while `Fighting`: the player's fighter at (40, 11) facing right and one enemy at
// (80, 11) facing left, both idle on the ground with plain stats, full hp and stamina, empty hands and no
// potions; nothing lies or flies in the arena.
world::World duel_world();
// Adds another enemy like the first at x; returns its index.
std::size_t add_enemy(world::World& w, float x);
// Puts the fighter in the first active frame (or `frame`) of move m, as attack 9.
void attack(fighter::Fighter& f, moves::MoveId m, int frame = -1);

}  // namespace duel
