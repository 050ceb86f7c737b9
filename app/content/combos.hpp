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
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/project/live.hpp"
#include "sim/base/money.hpp"
#include "sim/base/result.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/tables/moves.hpp"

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

// ---------------------------------------------------------------------------------------------------
// The combo editor (combos.cpp)

// A finished combo list, shared by the editor, its preview and whoever saves it; never changed once made.
using Catalog = std::shared_ptr<const std::vector<::combos::ComboDef>>;

// The part of a row that the finished catalog depends on.
struct CatalogKey {
    std::vector<moves::MoveId> moves;
    ::combos::Unlock unlock;
    friend bool operator==(const CatalogKey& a, const CatalogKey& b) {
        return a.moves == b.moves && same_unlock(a.unlock, b.unlock);
    }
};

inline constexpr std::size_t MAX_ROWS = ::combos::MAX_COMBOS;

struct ComboEditor {
    live::Live live;
    Catalog saved_catalog;               // the list as opened, finished; the old prices of a save
    std::string text;                    // the opened file's text ("" for a missing workshop file)
    std::vector<::combos::ComboDef> saved;  // the list as opened: what "unsaved" compares with
    std::vector<Item> rows;
    std::vector<std::string> atlases;    // what the preview may wear
    std::optional<std::string> problem;  // the list's first problem; none when it is valid
    std::optional<std::vector<CatalogKey>> catalog_key;  // what `catalog_cache` was built from
    Catalog catalog_cache;
    std::size_t selected = 0;
    std::size_t list_scroll = 0;
    std::size_t move_scroll = 0;
    std::size_t atlas = 0;               // index into atlases of the previewed atlas
    bool workshop = false;

    // Opens `combos/combos.nota` under the root: the game's catalog file in developer mode; in workshop
    // mode the work folder's combos file (a missing file is an empty list), or failing that, a game
    // catalog. The error is "{path}: {reason}" or the catalog's own message.
    static Result<ComboEditor> open(const std::filesystem::path& root, std::vector<std::string> atlases,
                                    bool workshop);
    // An editor with no combos, as `open` gives for a workshop without a combos file: what the editor
    // starts with when the file is there but cannot be read.
    static ComboEditor empty(std::vector<std::string> atlases, bool workshop);

    // Re-derives the enemy values, re-checks the list into `problem` and, with `rebuild`, refreshes the
    // preview's catalog, atlas and animation and restarts it.
    void touch(bool rebuild);
    // After rows were added, copied, deleted or their moves or unlock changed: back into place order,
    // the same row selected, then `touch(true)`.
    void edited();
    // Renames the selected row (trimmed); not re-sorted, not rebuilt.
    void set_name(std::string_view name);
    // A new row after the selected one, named and given moves that no row has yet; nothing at 128 rows.
    void add_combo();
    // Sets every row's enemy tier and stage from its place and length.
    void refresh_enemy();
    // The finished catalog of the rows, one entry per row in row order (cached by moves and unlocks).
    std::span<const ::combos::ComboDef> catalog();
    // The new text of the game's combo file, checked to read back as exactly the rows.
    Result<std::string> render() const;
    // Whether the rows differ from the list as opened in count, or any row in name, moves or unlock.
    bool changed() const;
};

// "{base} {n}" for the first n from 2 on that no row is named; the base cut to 13 characters and its
// trailing blanks dropped.
std::string unique_name(std::span<const Item> rows, std::string_view base);

}  // namespace editor::combos
