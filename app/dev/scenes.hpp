// scenes: the fixed situations that the developer outputs show: a lone fighter, items lying ready, a
// potion being drunk, a knock-down, a defeat, a loot pile, a duel with chosen weapons. Each set-up
// builds a `World` from a fixed seed and a profile made field by field (never a save file), changes a
// few fields, steps it a fixed number of times and returns it, so every picture made from it is the
// same on every run. Also here: the plain profile, the forced inputs, and the items' starting uses.
//
// Set-ups that address fighter 1 leave a world with fewer fighters as it is (they never index past
// the list).
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "sim/tables/items.hpp"
#include "sim/tables/moves.hpp"
#include "sim/world/world_state.hpp"

namespace scenes {

// The value of an item argument that means no item.
inline constexpr std::uint8_t NO_ITEM = 25;
inline constexpr moves::MoveId NO_MOVE = static_cast<moves::MoveId>(moves::MOVE_COUNT);

// -- Profiles and inputs

// A profile of version 7 with nothing earned or bought, ground seed `seed`, default options.
profile::Profile plain_profile(std::uint64_t seed);
// The profile of the stats page pictures: rich, with upgrades of every kind but reaction, ground seed 1, in
// language `lang`.
profile::Profile stats_profile(profile::Lang lang);
// The input that does nothing; walking left (-1) or right (+1); starting a move.
fighter::Input idle_input();
fighter::Input walk_input(std::int8_t dir);
fighter::Input move_input(moves::MoveId m);
// The uses an item kind starts with (a pile's stones, a gun's shots), as the shop sells it.
std::uint8_t starting_uses(items::ItemKind kind);
// A held item of a kind with its starting uses, intact.
items::Held starting_item(items::ItemKind kind);

// Steps a world n times, dropping the events.
void steps(world::World& w, std::uint32_t n);
// Every forced-input slot set to `in`.
void force_all(world::World& w, const fighter::Input& in);
// Keeps the player's fighter and its slots alone.
void only_player(world::World& w);

// -- The set-ups

world::World lone_world();
world::World pickup_demo();
world::World potion_demo();
// `enemy_item` NO_ITEM for none.
world::World weapon_demo(items::ItemKind player_item, std::uint8_t enemy_item);
world::World potions_demo();
world::World roster_world();
// `item` NO_ITEM for none.
world::World stance_world(std::uint8_t item);
world::World primed_defeat();
world::World recovery_demo();
world::World knockdown_demo();
world::World coin_burst_demo();
world::World turnaround_demo();
world::World bottle_crack_demo();
world::World stage_one_ko_demo();
world::World bottle_broken_demo();
// A sparring world whose fighters know every step of the first n catalog combos.
world::World showcase(std::uint64_t seed, std::size_t n);
// A won sparring fight with `points.size()` coins of value 1 lying at the points and the player
// standing fresh at (x, 11) holding `item` (NO_ITEM: empty hands).
world::World loot_demo(float x, std::span<const std::pair<float, float>> points, std::uint8_t item);

// The seed of the k-th enemy of the roster.
std::uint64_t roster_seed(std::uint64_t k);

}  // namespace scenes
