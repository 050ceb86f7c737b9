// rain: the loot rain that falls when a stage is cleared: coins, potions and now and then a weapon,
// dropped from above the arena one by one. So far this holds the record of a pending drop, which the
// world keeps in its rain list; the plan of a rain joins here with the waves.
#pragma once

#include <cstdint>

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

}  // namespace rain
