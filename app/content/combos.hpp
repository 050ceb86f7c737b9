// editor::combos: the combo editor's model and the comment-keeping rewrite of the game's combo file.
//
// Owns
//   - the rows being edited (`Item`) and the `ComboEditor` that keeps them in catalog order, re-derives
//     their enemy values, checks them into one problem text and builds the finished catalog that the live
//     preview and the prices use,
//   - the prices of a combo's steps in a given catalog (`costs`) and the totals a save changes
//     (`cost_changes`), and the moves a combo may use (`usable_moves`),
//   - the one-line form of a combo (`render_combo`) and the rewrite of `combos/combos.nota` that keeps
//     every line a person wrote around the entries (`patch_text`).
// The catalog rules themselves (parse, order, enemy values, power) are the simulation's (`::combos`);
// saving, the tab and the workshop's file forms live elsewhere.
//
// NOTE: inside this namespace `combos::` means this module; the game catalog is `::combos`.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/base/money.hpp"
#include "sim/base/result.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/catalog/moves.hpp"

namespace editor::combos {

using money::u128;

// ---------------------------------------------------------------------------------------------------
// Rows

// One combo being edited.
struct Item {
    std::string name;
    std::vector<moves::MoveId> moves;
    ::combos::Unlock unlock;
    std::uint32_t enemy_tier = 0;   // derived from the row's place and length, never typed
    std::uint32_t enemy_stage = 0;
    float power = 1.0f;
    // The name under which the row stands in the opened file (developer mode: the combo's name; workshop
    // mode: its id); none for a row added or copied since. A rename keeps it.
    std::optional<std::string> key;

    friend bool operator==(const Item&, const Item&) = default;
};

// Unlocks compared as the catalog means them: the stage number counts only for `Stage`.
bool same_unlock(const ::combos::Unlock& a, const ::combos::Unlock& b);
// Name, moves and unlock equal (the parts a person edits).
bool same_combo(const Item& row, const ::combos::ComboDef& def);

// ---------------------------------------------------------------------------------------------------
// The combo file rewrite (combos_rewrite.cpp)

// `(name: "{}", moves: [{}], unlock: {})`; the name is written as it is, nothing escaped.
std::string render_combo(const Item& row);

// The new text of the combo file: `old_text` with its entry lines brought in line with `rows` (in place
// order), every other line kept byte for byte. Fails with "geen combo's gevonden in combos.nota" when
// the old text has no entry line.
Result<std::string> patch_text(std::string_view old_text, std::span<const Item> rows);

// ---------------------------------------------------------------------------------------------------
// Prices

struct StepCost {
    std::optional<u128> buy;  // none for a free step
    u128 mastery = 0;         // 0 when the step has no mastery price
    friend bool operator==(const StepCost&, const StepCost&) = default;
};

struct Costs {
    u128 all_steps = 0;    // saturating sum of the buy prices that exist
    u128 all_mastery = 0;  // saturating sum of the mastery prices
    std::vector<StepCost> steps;
    // all_steps + all_mastery, saturating.
    u128 total() const;
    friend bool operator==(const Costs&, const Costs&) = default;
};

// The prices of the combo at `index` with `catalog` in force; zero totals and no steps outside it.
Costs costs(std::span<const ::combos::ComboDef> catalog, std::size_t index);

struct CostChange {
    u128 old_total = 0;
    std::string name;
    u128 new_total = 0;
    friend bool operator==(const CostChange&, const CostChange&) = default;
};

// For each combo of the new catalog, in order, whose name is a key of `old_totals` and whose total
// differs from it: (old total, name, new total).
std::vector<CostChange> cost_changes(const std::map<std::string, u128, std::less<>>& old_totals,
                                     std::span<const ::combos::ComboDef> new_catalog);

// The moves a combo may use, in id order: no weapon, gun or throw move and no air-only move.
std::vector<moves::MoveId> usable_moves();

}  // namespace editor::combos
