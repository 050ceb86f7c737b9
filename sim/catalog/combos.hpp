// combos: the combo catalog of the game and the combo books that fighters learn from.
//
// A combo is a named chain of 2 to 8 moves that a fighter links by cancelling each move into the next.
// This module owns
//   - the combo text `combos.nota` (`parse`, with its checks and their messages),
//   - the measures of a chain (raw damage, ranged test, reach gap, strength), the catalog order and the
//     values that follow from a combo's place in it (enemy tier and stage, follow-up power),
//   - the catalog in use: the built-in list `CATALOG`, parsed once from the embedded text on first use,
//     and a per-thread substitute that `with_catalog` installs for the length of one call,
//   - `ComboBook`: what one fighter knows of the catalog, and the questions a fight asks it.
// Move data comes from `rig::move_def`; prices and the player's progress live elsewhere.
//
// NOTE: a book addresses combos by their place in the catalog in use, so it only means something
// together with the catalog it was built against.
#pragma once

#include <array>
#include <bitset>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/tables/moves.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/result.hpp"

namespace combos {

// ---------------------------------------------------------------------------------------------------
// Constants

inline constexpr std::size_t MAX_COMBOS = 128;  // entries of a combo text; also the size of a book
inline constexpr std::size_t MIN_MOVES = 2;
inline constexpr std::size_t MAX_MOVES = 8;
inline constexpr std::size_t MAX_NAME = 15;     // bytes of a combo name, printable ASCII only

// The answer "no move": one past the last move id (80).
inline constexpr moves::MoveId NO_MOVE = static_cast<moves::MoveId>(moves::MOVE_COUNT);

// ---------------------------------------------------------------------------------------------------
// Types

// How the player unlocks a combo: bought step by step, or from a stage on with its first move free.
struct Unlock {
    enum class Kind : std::uint8_t { Buy, Stage };
    Kind kind = Kind::Buy;
    std::uint32_t stage = 0;  // Stage only

    static constexpr Unlock buy() { return {}; }
    static constexpr Unlock at_stage(std::uint32_t n) { return {Kind::Stage, n}; }
    friend constexpr bool operator==(const Unlock&, const Unlock&) = default;
};

// One finished combo of a catalog.
struct ComboDef {
    std::string name;
    std::vector<moves::MoveId> moves;
    Unlock unlock;
    std::uint32_t enemy_tier = 0;   // lowest enemy tier that may know it (1 to 3); 0 before `finish`
    std::uint32_t enemy_stage = 0;  // first stage at which enemies may know it (2 on); 0 before `finish`
    float power = 1.0f;             // factor on the damage of every move after the first

    float strength() const;
    bool is_ranged() const;
    float max_gap(std::uint8_t n) const;
    // Damage of the whole chain with the follow-up power: rest x power + first.
    float total_damage() const;

    friend bool operator==(const ComboDef&, const ComboDef&) = default;
};

// The enemy values of a place in the catalog.
struct EnemyKnows {
    std::uint32_t tier = 0;
    std::uint32_t stage = 0;
    friend constexpr bool operator==(const EnemyKnows&, const EnemyKnows&) = default;
};

// ---------------------------------------------------------------------------------------------------
// Measures of a move list

// Sum of hits x damage over the moves, in single precision, starting from -0.
float raw_damage(std::span<const moves::MoveId> chain);
// (hits x damage of the first move, the same summed over the others); (0, 0) for an empty list.
std::pair<float, float> split_raw_damage(std::span<const moves::MoveId> chain);
// Whether the chain is not empty and made only of ki moves that fire a shot.
bool is_ranged_string(std::span<const moves::MoveId> chain);
// The distance from which the first n moves (n = 0: the first move, without the hop-back penalty) can
// be opened: the smallest reach minus 4, minus 3 more after a hop back; the largest float when no move
// counts.
float reach_gap(std::span<const moves::MoveId> chain, std::uint8_t n);
// Raw damage, raised by up to double for a ranged-only chain by how far it can be opened from.
float strength(std::span<const moves::MoveId> chain);
// Catalog order: strength (total order of floats), then fewer moves, then move ids position by position.
std::strong_ordering place_order(std::span<const moves::MoveId> a, std::span<const moves::MoveId> b);

// ---------------------------------------------------------------------------------------------------
// Order and derived values of a list (changed in place)

// Stable sort by `place_order`.
void sort_list(std::vector<ComboDef>& list);
// Enemy tier and stage of the combo at `place` with `len` moves.
EnemyKnows derived_enemy(std::size_t place, std::size_t len);
void assign_enemy(std::vector<ComboDef>& list);
// Follow-up powers: each combo does at least 1.03 times the total damage of the one before it.
void assign_power(std::vector<ComboDef>& list);
// sort_list, assign_enemy, assign_power.
void finish(std::vector<ComboDef>& list);
// One text for every place whose combo is weaker than the one before it, in place order.
std::vector<std::string> strength_warnings(std::span<const ComboDef> list);

// ---------------------------------------------------------------------------------------------------
// The combo text

// Reads a whole combo text, checks it and returns its combos finished (ordered, derived values set),
// or the message of the first failed check. Pure: callable from any thread.
Result<std::vector<ComboDef>> parse(std::string_view text);

// ---------------------------------------------------------------------------------------------------
// The catalog in use

// The built-in catalog, parsed from the embedded combo text on its first use (safely across threads)
// and never changed afterwards.
// WARNING: a built-in text that fails to parse stops the program with `catalog_stop_message`.
struct BuiltInCatalog {
    std::span<const ComboDef> get() const;
    std::span<const ComboDef> operator*() const { return get(); }
};
inline constexpr BuiltInCatalog CATALOG{};

// What the program prints before it stops when the built-in text fails to parse.
std::string catalog_stop_message(std::string_view parse_error);

// The calling thread's substitute list while `with_catalog` runs on it, else the built-in catalog.
std::span<const ComboDef> catalog();

// Installs a list as the calling thread's substitute catalog while it lives, and puts back what the
// thread had before when it is destroyed (also when the action returns early or unwinds).
class Restore {
public:
    explicit Restore(std::span<const ComboDef> list);
    ~Restore();
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    std::optional<std::span<const ComboDef>> previous_;
};

// Runs `action` with `list` as this thread's catalog and returns its result. Calls nest; other threads
// keep seeing their own catalog. NOTE: the list is borrowed and must stay alive and unchanged until the
// call returns.
template <class Action>
decltype(auto) with_catalog(std::span<const ComboDef> list, Action&& action) {
    Restore restore(list);
    return std::forward<Action>(action)();
}

// Place of the first catalog entry whose name equals `name` byte for byte.
std::optional<std::size_t> index_of(std::string_view name);

// ---------------------------------------------------------------------------------------------------
// Combo books

// What one fighter knows: per catalog place the leading moves it may chain (`steps`) and how many of
// those it has mastered, and the single moves it knows. A plain fixed-size value; the default is the
// basic book.
struct ComboBook {
    // Jab, Cross, Heavy, AirKick, FrontKick, Knee, Sweep and Roundhouse.
    static constexpr unsigned long long BASIC_MOVES = 0x1F7;

    std::array<std::uint8_t, MAX_COMBOS> steps{};
    std::array<std::uint8_t, MAX_COMBOS> mastered{};
    std::bitset<128> known_moves{BASIC_MOVES};  // bit v: the move with id v; only grows

    // No steps, no mastery, the basic moves.
    static ComboBook basic();
    // Every step of every combo of the catalog in use, none mastered.
    static ComboBook full();

    // Records the first n steps of combo i (at most its length) and learns their moves. Places outside
    // the catalog in use are ignored. NOTE: a lower n forgets no move.
    void set(std::size_t i, std::uint8_t n);
    // Records n mastered steps of combo i, at most its recorded steps; set the steps first.
    void set_mastered(std::size_t i, std::uint8_t n);

    // The known step of combo i that follows the chain, or NO_MOVE.
    moves::MoveId next(std::size_t i, std::span<const moves::MoveId> chain) const;
    // The move that follows the chain in the combo known furthest (earliest place among equals), or
    // NO_MOVE.
    moves::MoveId best_followup(std::span<const moves::MoveId> chain) const;
    // Whether some known combo continues the chain (of 1 to 7 moves) with `move`.
    bool can_cancel(std::span<const moves::MoveId> chain, moves::MoveId move) const;
    // Whether some combo known to 2 steps or more starts with `move`.
    bool opens(moves::MoveId move) const;
    // `opens` of every move at once, by move value: for a caller that asks of many moves.
    std::bitset<256> openers() const;
    // Whether the chain is a mastered link: of the hinted place when it qualifies, else of any place.
    bool mastered_link(std::optional<std::size_t> place, std::span<const moves::MoveId> chain) const;
    bool knows_move(moves::MoveId move) const;
    // Sum of all steps.
    std::uint32_t total_steps() const;

    friend bool operator==(const ComboBook&, const ComboBook&) = default;
};

// The steps an enemy knows of each combo it knows: combo_len, one more per begun 6 stages after
// stage 18, up to 8 (a combo_len above 8 stays).
std::uint8_t enemy_combo_len(std::uint32_t stage, std::uint8_t combo_len);
// The book of an enemy: every combo that its tier and stage reach, to enemy_combo_len steps.
ComboBook enemy_book(std::uint32_t tier, std::uint32_t stage, std::uint8_t combo_len);

}  // namespace combos

// Reading `Buy` and `Stage(n)` from a nota text.
template <>
struct nota::Reader<combos::Unlock> {
    static Result<combos::Unlock> read(const nota::Value& v);
};
