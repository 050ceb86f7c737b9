// fighter: one fighter of the world and its companions. This file holds so far the parts that the
// catalog, the animation and the profile read: `Stats` (with its debug text), `BodyKind`, `Mind`, and
// the `Fighter` record with the fields they use, its animation `Track` included. The rest of the fighter
// (`Trickle`, the remaining fields, the body physics) joins here when the world simulation is built.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/catalog/items.hpp"
#include "sim/catalog/moves.hpp"
#include "sim/base/nota.hpp"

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

}  // namespace fighter

template <>
struct nota::EnumInfo<fighter::BodyKind> {
    static constexpr std::string_view type = "enum BodyKind";
    static std::span<const std::string_view> names() { return fighter::BODY_KIND_NAMES; }
};

namespace fighter {

// ---------------------------------------------------------------------------------------------------
// The fighter record

// What a fighter is doing; `Fighter::frame` counts the ticks spent in it and `Fighter::state_arg` is
// its parameter. `Fallen`, `Dead` and `Down` are the down states.
enum class FighterState : std::uint8_t {
    Idle,       // standing
    Walk,       // walking on the ground
    Run,        // running on the ground
    Air,        // jumping or falling
    Attack,     // performing a move; `state_arg` is the `MoveId`, `frame` the move's frame
    Block,      // guarding; `frame` counts the block stun down
    Dodge,      // dodging
    Hit,        // staggered by a hit; `state_arg` is the hit stun
    Land,       // landing recovery; `state_arg` is the landing length
    Fallen,     // out of the fight, lying still
    Dead,       // the player's fighter defeated
    Down,       // knocked down: lying for `state_arg` ticks, then getting up
    JumpSquat,  // crouching before a jump
};

// The mastery dots of the held melee weapon, one per combo list of its kind.
struct WeaponMastery {
    items::ItemKind kind = items::ItemKind::Stick;
    std::vector<std::uint8_t> dots;
    friend bool operator==(const WeaponMastery&, const WeaponMastery&) = default;
};

// Number of move slots of a chain.
inline constexpr std::size_t CHAIN_SLOTS = 12;

// One fighter's state. Units are arena units (x to the right, y up; the ground line is y 11) and ticks.
// NOTE: so far only the fields that the animation, the limb layout and the profile read; the world
// simulation owns every change to them except the `track`, which `anim::track` advances.
struct Fighter {
    // Body
    float x = 0.0f;               // position of the feet
    float y = 11.0f;
    float vx = 0.0f;              // units per tick, positive to the right
    float vy = 0.0f;              // units per tick, positive upward
    std::int8_t facing = 1;       // +1 right, -1 left
    bool on_ground = true;        // stands on the ground or on a platform
    std::uint8_t air_jumps = 1;   // 1 after every landing and take-off, 0 once the double jump is used
    bool present = true;          // still in the fight; cleared at a knock-out

    // State machine
    FighterState state = FighterState::Idle;
    std::uint8_t frame = 0;       // ticks in the state; in `Attack` the move's frame
    std::uint8_t state_arg = 0;   // the state's parameter (see `FighterState`)

    // Vitals
    float stamina = 0.0f;
    Stats stats;
    bool exhausted = false;       // stamina ran out; cleared once it is full again

    // Mind and AI
    Mind mind;

    // Combat timers
    std::uint8_t hit_stop = 0;    // non-zero while frozen by hit-stop
    std::uint8_t knockdown = 0;   // pending down time: non-zero while flying after a knocking-down hit

    // Attack bookkeeping: the moves of the current chain, in order.
    std::array<moves::MoveId, CHAIN_SLOTS> chain{};
    std::uint8_t chain_len = 0;

    // Items
    std::optional<items::Held> held;
    std::optional<WeaponMastery> weapon_mastery;  // kept for the player's fighter by the world

    // Animation
    anim::Track track;

    friend bool operator==(const Fighter&, const Fighter&) = default;
};

}  // namespace fighter
