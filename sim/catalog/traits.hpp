// traits: what a fighter is made of before it fights, as the catalog deals it out and the profile keeps
// it: its `Stats` (with their debug text), its `BodyKind` and its `Mind` (the combos it knows and how it
// fights). Plain values; the fighter record that carries them, and what it does with them, are the
// world's (`fighter`, which names them as its own).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sim/base/nota.hpp"
#include "sim/catalog/combos.hpp"

namespace traits {

// A fighter's stats, in this declared order.
struct Stats {
    float max_hp = 0.0f;       // maximum health
    float max_stamina = 0.0f;  // maximum stamina
    float attack = 0.0f;       // damage and knock-back factor, 1 is neutral
    float speed = 0.0f;        // movement factor
    float weight = 0.0f;       // divides knock-back

    friend bool operator==(const Stats&, const Stats&) = default;
};

// "Stats { max_hp: 100.0, max_stamina: 150.0, attack: 1.0, speed: 1.0, weight: 1.0 }": each value the
// shortest decimal that reads back as the same float, with at least one digit after the point; below
// 1e-4 and from 1e16 on in exponent form ("1e-5", "2.5e16").
// Enemy definitions are compared through this text, so field names and order matter.
std::string debug_text(const Stats& s);

// The body of a fighter.
enum class BodyKind : std::uint8_t { Male, Female };

inline constexpr std::array<std::string_view, 2> BODY_KIND_NAMES = {"Male", "Female"};

// The member name ("Male", "Female"): on file and in debug text.
constexpr std::string_view name(BodyKind b) { return BODY_KIND_NAMES[static_cast<std::size_t>(b)]; }

// A fighter's AI block: the combos it knows and how it fights. The default is the basic book with
// middling values; the world makes the player's from the upgrades and an enemy's from its stage plan.
struct Mind {
    combos::ComboBook book = combos::ComboBook::basic();
    float aggression = 0.64f;
    float error_chance = 0.1f;
    float dodge_bias = 0.4f;
    float block_bias = 0.0f;
    std::uint8_t reaction_delay = 8;  // ticks

    friend bool operator==(const Mind&, const Mind&) = default;
};

}  // namespace traits

template <>
struct nota::EnumInfo<traits::BodyKind> {
    static constexpr std::string_view type = "enum BodyKind";
    static std::span<const std::string_view> names() { return traits::BODY_KIND_NAMES; }
};

