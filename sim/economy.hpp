// economy: the money side of the player's world (namespace `world`): what things cost, what fights pay,
// how coins split into the pieces that lie in the arena, and what prestige gives.
//   - grown prices (`grown_price`, `combo_price`) and the drop of a knocked-out enemy (`coin_drop`,
//     `coin_mean`, `potion_drop_permille`), capped at `MAX_DROP`;
//   - the 21 coin denominations and the split of a value into a bounded number of pieces
//     (`split_drop`, `split_drop_extra`, `coin_pieces`);
//   - the prestige point count and the prestige bonus applied to a drop.
// Charging prices and scattering coins belong to the world simulation; the painter shows the prices.
// Everything here is a pure function of its arguments and never fails: counts saturate at 128 bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sim/money.hpp"

namespace world {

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
// Prestige

// A prestige needs a run that reached this stage.
inline constexpr std::uint32_t PRESTIGE_MIN_STAGE = 5;

// The points of a prestige: 2 T(d) - T(e) with T(n) = n (n + 3) / 2, d = best - offset and
// e = min(record, best) - offset (each at least 0); saturates at the largest 32-bit value.
std::uint32_t prestige_points(std::uint32_t best, std::uint32_t offset, std::uint32_t record);

// A drop with the prestige bonus (in percent) added: rounded to the nearest coin, halves up, and at
// most MAX_DROP.
u128 prestige_coins(u128 v, std::uint32_t bonus);

}  // namespace world
