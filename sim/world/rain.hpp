// rain: the loot rain that falls when a stage is cleared: coins, potions and now and then a weapon,
// dropped from above the arena one by one. This holds the record of a pending drop, which the world
// keeps in its rain list, and the plan of a rain; the world starts a rain and lands its drops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/base/money.hpp"

namespace rain {

enum class RainKind : std::uint8_t { Coin = 0, Potion = 1, Weapon = 2 };

// One drop of the rain, waiting for its tick.
struct RainDrop {
    RainKind kind = RainKind::Coin;
    std::uint8_t item = 0;     // a potion's kind or a weapon's item kind; 0 for coins
    money::u128 value = 0;     // coins of a coin drop
    float x = 0.0f;            // start point, above the arena's top
    float y = 0.0f;
    float vx = 0.0f;
    std::uint16_t due = 0;     // the rain-clock tick at which it falls
    std::uint8_t spin = 0;     // a coin's spin byte

    friend bool operator==(const RainDrop&, const RainDrop&) = default;
};

// The coins of a stage's rain before the prestige bonus: max(stage, 1) * 20.
money::u128 coin_total(std::uint32_t stage);
// The coins of a stage's rain with the prestige bonus (percent): (max(stage, 1) * 20 * (100 + bonus) + 50)
// / 100, in whole numbers.
money::u128 rain_amount(std::uint32_t stage, std::uint32_t bonus);
// The potions of a stage's rain: the stage rounded down to an even number, at least 2.
std::uint32_t potion_count(std::uint32_t stage);
// A rain's bounds. `potion_count` grows with the stage without limit, but a rain plans at most POTION_CAP
// potion drops: beyond 15 stocked every potion picked up is drunk at once, and that many at once add
// nothing more. The coin pieces of `economy::split_drop_extra` (.., 20, 24, 6) are at most 30, and there
// are three tries for a weapon.
inline constexpr std::size_t COIN_CAP = 30;
inline constexpr std::size_t POTION_CAP = 64;
inline constexpr std::size_t WEAPON_CAP = 3;
inline constexpr std::size_t DROP_CAP = COIN_CAP + POTION_CAP + WEAPON_CAP;
static_assert(DROP_CAP == 97);

// The potion drops a rain plans: `potion_count`, at most POTION_CAP.
std::size_t planned_potions(std::uint32_t stage);

// The drops of a stage's rain, sorted by their due tick (stable): the coins of `rain_amount` in pieces,
// the potions and now and then a weapon of the stage's armory; at most DROP_CAP drops.
std::vector<RainDrop> plan(std::uint64_t seed, std::uint32_t stage, std::uint32_t bonus);

}  // namespace rain
