// ai: what a fighter that no one drives does each tick. `decide` turns what the fighter sees (the
// `Sight` the world assembles, with its foe seen some ticks late) into one `fighter::Input` and keeps the
// fighter's AI memory up to date; its order of concerns is in ai_decide.hpp. This module also owns
// getting about the stage (`navigate`,
// `hop_landing`, built on the flight predictor of `nav`), the choice of attacks and combo links
// (`pick_attack`, `combo`, `blade_choice`, `lean_factors`) and the reach estimates that judge distances
// (`melee_spacing`, `ranged_reach`, `ranged_ki_reach`, `spear_throw_is_lethal`). Every random choice
// draws from the fighter's own generator, so a world stays reproducible. Nothing allocates per call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "sim/tables/items.hpp"
#include "sim/tables/moves.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/nav.hpp"
#include "sim/world/stage.hpp"
#include "sim/world/world_state.hpp"

namespace ai {

// The fighter's input for this tick; `foe` is a copy of the fighter it fights.
fighter::Input decide(fighter::Fighter& f, const fighter::Fighter& foe, const world::Sight& sight);

// ---------------------------------------------------------------------------------------------------
// Getting about

// The flight of a hop (vy 3.15) from the fighter's position and speed, steering toward x + dir x 400.
nav::FlightResult hop_landing(const fighter::Fighter& f, const stage::Stage& st, int dir);

// One tick's input that takes the fighter toward (tx, ty): walking, running, dropping through, walking
// off, power- and double-jumping along the stage's edges. With `snap` the target counts as standing on
// the platform just below the point. No attack.
fighter::Input navigate(const fighter::Fighter& f, const stage::Stage& st, float tx, float ty, bool snap);

// ---------------------------------------------------------------------------------------------------
// Reach estimates

// The moves the reach estimates and the attack choice walk, in order: the unarmed list, then the
// weapon, throw and gun list.
inline constexpr std::size_t MOVE_LIST_LENGTH = 79;
extern const std::array<moves::MoveId, MOVE_LIST_LENGTH> MOVE_LIST;

// How far ahead a move can hit with what the fighter holds.
float move_reach(const fighter::Fighter& f, moves::MoveId m);

// The melee reach R and the near (0.5 R), mid (0.7 R) and far (0.8 R) distances.
struct Spacing {
    float reach = 0.0f;
    float near = 0.0f;
    float mid = 0.0f;
    float far = 0.0f;
    friend bool operator==(const Spacing&, const Spacing&) = default;
};
// None when the fighter holds something other than a melee weapon, or reaches less than 12 in melee.
std::optional<Spacing> melee_spacing(const fighter::Fighter& f);

// Reach of a ranged move, at most 70.
float ranged_reach(const fighter::Fighter& f, moves::MoveId m);

// Whether the fighter knows at least 2 steps of a combo made only of ki shots, and the greatest
// distance it can open one from (at most 80).
struct KiReach {
    bool known = false;
    float reach = 0.0f;
    friend bool operator==(const KiReach&, const KiReach&) = default;
};
KiReach ranged_ki_reach(const fighter::Fighter& f);

// Whether a thrown spear (or what is held) would finish the foe.
bool spear_throw_is_lethal(const fighter::Fighter& f, const fighter::Fighter& foe);

// The delay of the glimpse the guard reacts to.
constexpr std::uint8_t guard_delay(std::uint8_t reaction) {
    return static_cast<std::uint8_t>(reaction / 3 > 1 ? reaction / 3 : 1);
}

// The greatest reach over the usable moves of the lists, each capped at 46.
float reach_fold(const fighter::Fighter& f);

// ---------------------------------------------------------------------------------------------------
// Attack and combo choice

// How a list of options is re-weighted. 0: no change; 1: toward power; 2: toward speed.
using Lean = std::uint8_t;

// The power and the frames of a move list, per move.
struct Feel {
    float power = 0.0f;
    float frames = 1.0f;
    // (power / n, max(frames of all moves / n, 1)) with n = max(number of moves, 1).
    static Feel of(std::span<const moves::MoveId> list, float power);
};

// Writes one factor per option into `out` (at least `count` long): 1 for lean 0; else the option's
// power over the mean power (lean 1) or the mean frames over its frames (lean 2), pulled to within
// 0.75..1.25 of 1 (a value that is not finite gives 1).
void lean_factors(std::span<const Feel> values, std::size_t count, Lean lean, std::span<float> out);

// The move to attack with, or NO_MOVE. `big`: the foe is wide open; `near`: standing enemies near the
// player's fighter. Draws one unit per candidate.
moves::MoveId pick_attack(fighter::Fighter& f, const fighter::Fighter& foe, bool big, Lean lean, std::uint8_t near);

// While a hit attack may be cancelled: the link to the next move of the combo being played, or none.
std::optional<fighter::Input> combo(fighter::Fighter& f, const fighter::Fighter& foe, Lean lean);

// Which of the weapon combos (all continuing the same chain) to play, from a draw 0..250.
std::size_t blade_choice(std::span<const items::Combo> options, std::size_t count, std::uint8_t draw, Lean lean);

}  // namespace ai

// ---------------------------------------------------------------------------------------------------
// Decision helpers that need no sight of the surroundings

namespace ai {

// The intents a fighter carries out over several ticks (kept in `Fighter::intent`).
enum class Intent : std::uint8_t { Approach = 0, Engage = 1, KeepDistance = 2, Retreat = 3, Climb = 4, Refuge = 6 };

// In a state that takes a new action: idle, walking, running, in the air, or at the first frame of a guard.
bool can_act(const fighter::Fighter& f);

// The move with that direction, when it can be started now; otherwise no attack.
fighter::Input pulse(const fighter::Fighter& f, moves::MoveId m, std::int8_t dir);

// Where to meet the foe: its x, or beside it on its platform when the heights differ by more than 12.
float meet_x(const fighter::Fighter& f, const fighter::Fighter& foe, const stage::Stage& st);

// Platform changes on the shortest way between two platforms, at most 3.
int platform_changes(const stage::Stage& st, std::uint8_t from, std::uint8_t to);

// The end of a raised platform to hide at, away from the foe, and how good a hiding place it is.
float refuge_spot(const stage::Platform& p, float foe_x);
float refuge_score(const fighter::Fighter& f, const fighter::Fighter& foe, const stage::Stage& st, std::uint8_t p);

// The lean of the player's fighter by the enemies standing: 1 for one, 2 for three or more, else 0.
Lean lean_for(const fighter::Fighter& f, std::uint64_t standing);

}  // namespace ai
