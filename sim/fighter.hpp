// fighter: one fighter of the world and its companions. This file holds so far the parts that the
// catalog, the animation and the profile read: `Stats` (with its debug text) and `BodyKind`. The rest of
// the fighter (`Mind`, `Fighter`, `Trickle`, the body physics) joins here when the world simulation is
// built; it waits for the combo books and the animation track it contains.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sim/nota.hpp"

namespace fighter {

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
// shortest decimal that reads back as the same float, with at least one digit after the point.
// Enemy definitions are compared through this text, so field names and order matter.
std::string debug_text(const Stats& s);

// The body of a fighter.
enum class BodyKind : std::uint8_t { Male, Female };

inline constexpr std::array<std::string_view, 2> BODY_KIND_NAMES = {"Male", "Female"};

// The member name ("Male", "Female"): on file and in debug text.
constexpr std::string_view name(BodyKind b) { return BODY_KIND_NAMES[static_cast<std::size_t>(b)]; }

}  // namespace fighter

template <>
struct nota::EnumInfo<fighter::BodyKind> {
    static constexpr std::string_view type = "enum BodyKind";
    static std::span<const std::string_view> names() { return fighter::BODY_KIND_NAMES; }
};
