// economy: the money side of the player's world: what things cost, what fights pay,
// how coins split into the pieces that lie in the arena, and what prestige gives.
//   - grown prices (`grown_price`, `combo_price`) and the drop of a knocked-out enemy (`coin_drop`,
//     `coin_mean`, `potion_drop_permille`), capped at `MAX_DROP`;
//   - the 21 coin denominations and the split of a value into a bounded number of pieces
//     (`split_drop`, `split_drop_extra`, `coin_pieces`);
//   - the upgrades of the shop (`ShopItem`): their prices and the `Stats` and `Mind` the levels give the
//     player;
//   - the player's combo progress: the price ladder of combo steps and mastery steps over the catalog
//     in use (`step_position`, `mastery_price`), the usable and mastered steps the profile's counters
//     give, each combo's shop state with its price, and the player's `ComboBook`;
//   - the prestige point count, the prestige bonus applied to a drop, and the prestige reset itself;
//   - the slot of a potion kind in the potion pool.
// Charging prices and scattering coins belong to the world simulation; the painter shows the prices.
// Everything here depends only on its arguments and, for combo progress, on the calling thread's catalog
// in use (`combos::catalog`); nothing fails: out-of-range input has a defined result and counts
// saturate at 128 bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sim/catalog/combos.hpp"
#include "sim/catalog/traits.hpp"
#include "sim/tables/items.hpp"
#include "sim/base/money.hpp"
#include "sim/base/nota.hpp"
#include "sim/profile/profile.hpp"

namespace economy {

using money::u128;

// ---------------------------------------------------------------------------------------------------
// Grown prices and drops

// Growth of every price per level or step.
inline constexpr double PRICE_GROWTH = 1.14;
// The exponent of a grown price stops growing here.
inline constexpr std::uint32_t PRICE_EXPONENT_CAP = 2000;
inline constexpr double COMBO_STEP_BASE = 10.0;
inline constexpr double MASTERY_STEP_BASE = 20.0;

// Drops grow by the single-precision 1.13 per stage, up to stage 701, spread by the single-precision 0.2.
inline constexpr double DROP_GROWTH = static_cast<double>(1.13f);
inline constexpr std::uint32_t DROP_EXPONENT_CAP = 700;
inline constexpr double DROP_BASE = 10.0;
inline constexpr double DROP_SPREAD = static_cast<double>(0.2f);
static_assert(DROP_GROWTH == 1.1299999952316284 && DROP_SPREAD == 0.20000000298023224);

namespace detail {
// A count of up to 39 decimal digits, at compile time.
consteval u128 decimal(std::string_view digits) {
    u128 v = 0;
    for (char c : digits) v = v * 10 + static_cast<u128>(c - '0');
    return v;
}
}  // namespace detail

// The cap of one enemy's drop and of a coin rain's total: 30 times the largest coin denomination.
inline constexpr u128 MAX_DROP = detail::decimal("95458828164010286408287448546250");
// MAX_DROP as a double: a drop that reaches it is MAX_DROP exactly.
inline constexpr double MAX_DROP_F64 = 9.545882816401029e31;

// max(1, round(base * growth^min(n, 2000))), halves away from zero, saturating.
u128 grown_price_by(double base, double growth, std::uint32_t n);
// The same with the price growth 1.14.
u128 grown_price(double base, std::uint32_t n);
// The price of the combo step at position n of the catalog's price ladder.
u128 combo_price(std::uint32_t n);

// The coins one knocked-out enemy is worth at a stage (0 counts as 1), for a unit random number u
// (clamped to 0..1; a value that is not a number counts as 0): 10 * 1.13^(stage - 1) spread by
// +-20 percent, at least 1, at most MAX_DROP.
u128 coin_drop(std::uint32_t stage, float u);
// The mean of `coin_drop` at a stage, before rounding.
double coin_mean(std::uint32_t stage);
// The chance of a potion in thousandths: 100, 200, 400, 800, then 1000 for n = 4 and above.
std::uint32_t potion_drop_permille(std::size_t n);

// ---------------------------------------------------------------------------------------------------
// Coin denominations

inline constexpr std::size_t DENOM_COUNT = 21;

// The denominations, ascending: 1, 5, 10, 50, then times 50 up to index 8, then times 49.25 rounded.
inline constexpr std::array<u128, DENOM_COUNT> COIN_DENOMS = {
    1,
    5,
    10,
    50,
    2500,
    125000,
    6250000,
    312500000,
    15625000000,
    769531250000,
    37899414062500,
    1866546142578125,
    91927397521972656,
    4527424327957153308,
    detail::decimal("222975648151889800419"),
    detail::decimal("10981550671480572670636"),
    detail::decimal("540841370570418204028823"),
    detail::decimal("26636437500593096548419533"),
    detail::decimal("1311844546904210005009662000"),
    detail::decimal("64608343935032342746725853500"),
    detail::decimal("3181960938800342880276248284875"),
};
static_assert(COIN_DENOMS.size() == DENOM_COUNT);
static_assert(MAX_DROP == 30 * COIN_DENOMS[DENOM_COUNT - 1]);

// The largest index whose denomination is at most v (0 for v below 5, 0 included).
std::uint8_t denom_index(u128 v);

// The pieces of a value: at most max(limit, 1) pieces of at most nine neighbouring denominations,
// chosen by a search that prefers several different denominations and a small uncovered rest.
// Descending; the pieces never sum to more than v.
std::vector<u128> split_drop(u128 v, std::size_t limit);
// `split_drop` (v, limit), then greedy pieces for what is left: up to total_limit - limit more, and
// up to rescue_limit more again when over 8 percent of v is still uncovered. Descending.
std::vector<u128> split_drop_extra(u128 v, std::size_t limit, std::size_t total_limit, std::size_t rescue_limit);
// The pieces of one enemy's drop: `split_drop_extra` (v, 24, 30, 10), at most 40 pieces.
std::vector<u128> coin_pieces(u128 v);

// ---------------------------------------------------------------------------------------------------
// profile::Upgrades

// The upgrades of the shop; the value indexes `UPGRADE_BASE` and picks a level of `profile::Upgrades`.
enum class ShopItem : std::uint8_t { Hp, Stamina, Attack, Reaction, Speed };
inline constexpr std::size_t SHOP_ITEM_COUNT = 5;
inline constexpr std::array<std::string_view, SHOP_ITEM_COUNT> SHOP_ITEM_NAMES = {"Hp", "Stamina", "Attack",
                                                                                  "Reaction", "Speed"};

// The price of level 0 of each upgrade.
inline constexpr std::array<double, SHOP_ITEM_COUNT> UPGRADE_BASE = {7.5, 6.0, 9.0, 8.0, 6.0};
static_assert(UPGRADE_BASE.size() == SHOP_ITEM_COUNT);
// Levels 0 to 199 can be bought; level 200 has no price.
inline constexpr std::uint32_t UPGRADE_LEVEL_CAP = 200;

// The price of buying an upgrade at a level (the level it takes the upgrade from).
u128 price(ShopItem item, std::uint32_t level);
// The upgrade's level in `u`.
std::uint32_t level(const profile::Upgrades& u, ShopItem item);
// The price of the upgrade's next level; none at level 200 and above.
std::optional<u128> cost(const profile::Upgrades& u, ShopItem item);

// A level as the fighter feels it: itself up to 20, then 20 + 20 ln(1 + (n - 20) / 20), in single
// precision.
float effective_level(std::uint32_t level);
// The player's fighter stats for the upgrade levels (the reaction level does not enter them).
traits::Stats stats(const profile::Upgrades& u);
// The player's AI values: the book and aggression given, and the error chance, dodge bias and reaction
// delay that the reaction level gives. The world passes 0.64 and `book` (profile).
traits::Mind mind(const profile::Upgrades& u, float aggression, combos::ComboBook book);

// ---------------------------------------------------------------------------------------------------
// Combo progress
//
// Combos are addressed by their place in the catalog in use (`combos::catalog`). A combo of n moves
// has n steps; one that unlocks by stage gives its first step for free, every other step is bought.
// The buyable steps of the whole catalog, in catalog order, form one price ladder.

// The steps a combo gives for free: 1 when it unlocks by stage, else 0.
std::uint8_t free_step_count(const combos::ComboDef& c);

// The position of a combo's step on the price ladder; none for a free step, a step past the combo's
// end or a place outside the catalog.
std::optional<std::uint32_t> step_position(std::size_t place, std::uint8_t step);
// The price of mastering one more step of the combo (`mastered` done so far): twice the grown price of
// the matching ladder step; none outside the catalog, for a combo with no buyable step, or when every
// step is mastered.
std::optional<u128> mastery_price(std::size_t place, std::uint8_t mastered);

// A combo's state in the shop, for the player.
struct ComboState {
    enum class Kind : std::uint8_t {
        Locked,       // unlocks at `stage`, which the run has not reached
        NextStep,     // `steps` usable of `length`; the next step costs `price`
        NextMastery,  // every step usable, `steps` mastered of `length`; the next mastery costs `price`
        Mastered,     // every step usable and mastered (`steps` of `length`); nothing left to buy
        Unavailable,  // no such combo, or its next step has no price
    };
    Kind kind = Kind::Unavailable;
    std::uint32_t stage = 0;
    std::uint8_t steps = 0;
    std::uint8_t length = 0;
    u128 price = 0;

    static constexpr ComboState locked(std::uint32_t stage) { return {Kind::Locked, stage, 0, 0, 0}; }
    static constexpr ComboState next_step(std::uint8_t usable, std::uint8_t length, u128 price) {
        return {Kind::NextStep, 0, usable, length, price};
    }
    static constexpr ComboState next_mastery(std::uint8_t mastered, std::uint8_t length, u128 price) {
        return {Kind::NextMastery, 0, mastered, length, price};
    }
    static constexpr ComboState mastered(std::uint8_t mastered, std::uint8_t length) {
        return {Kind::Mastered, 0, mastered, length, 0};
    }
    static constexpr ComboState unavailable() { return {}; }

    friend constexpr bool operator==(const ComboState&, const ComboState&) = default;
};

// 1 when the combo unlocks by stage and the run has reached that stage, else 0.
std::uint8_t free_steps(const profile::Profile& p, std::size_t place);
// The profile's bought steps of the combo (by its exact name); 0 when none or outside the catalog.
std::uint8_t bought_steps(const profile::Profile& p, std::size_t place);
// The usable steps: free and bought steps, at most the combo's length; 0 outside the catalog.
std::uint8_t combo_steps(const profile::Profile& p, std::size_t place);
// The mastered steps: 0 until every step is usable, then the profile's count, at most the length.
std::uint8_t mastered_steps(const profile::Profile& p, std::size_t place);
// What the shop offers of the combo.
ComboState combo_state(const profile::Profile& p, std::size_t place);
// The price of the combo's next step or next mastery step; none in the other states.
std::optional<u128> combo_cost(const profile::Profile& p, std::size_t place);
// The player's book: the basic book with the usable and mastered steps of every combo.
combos::ComboBook book(const profile::Profile& p);

// ---------------------------------------------------------------------------------------------------
// Prestige

// A prestige needs a run that reached this stage.
inline constexpr std::uint32_t PRESTIGE_MIN_STAGE = 5;

// The points of a prestige: 2 T(d) - T(e) with T(n) = n (n + 3) / 2, d = best - offset and
// e = min(record, best) - offset (each at least 0); saturates at the largest 32-bit value.
std::uint32_t prestige_points(std::uint32_t best, std::uint32_t offset, std::uint32_t record);

// A drop with the prestige bonus (in percent) added: rounded to the nearest coin, halves up, and at
// most MAX_DROP.
u128 prestige_coins(u128 v, std::uint32_t bonus);

// The points a prestige now would add.
std::uint32_t prestige_gain(const profile::Profile& p);
// The coin percentage after a prestige now: 100 + the bonus + the gain (saturating).
std::uint32_t prestige_percent(const profile::Profile& p);
// Prestiges when the run has reached stage 5: adds the gain to the bonus, raises the stage record,
// counts the prestige and resets the run (coins, upgrades, combos, mastery, weapon experience, potions,
// the held item; the run starts again at stage 1). False, changing nothing, below stage 5.
bool prestige(profile::Profile& p);

// ---------------------------------------------------------------------------------------------------
// Potions

// The slot of the kind's last potion in the potion pool (plain, energy, strength, then speed potions in
// one row); none when the profile holds none of the kind. The slot is counted in 8 bits.
std::optional<std::uint8_t> pool_slot_of(const profile::Profile& p, items::PotionKind kind);

}  // namespace economy

template <>
struct nota::EnumInfo<economy::ShopItem> {
    static constexpr std::string_view type = "enum ShopItem";
    static std::span<const std::string_view> names() { return economy::SHOP_ITEM_NAMES; }
};
