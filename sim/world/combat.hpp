// combat: what happens when an attack meets a fighter. `contact` decides whether a melee attack touches
// its victim and how (hit, block or evade); `apply` carries it out: damage with every factor (weapon,
// strength, fight length, mastered links, mastery dots, combo power), knock-back, stun, hit-stop, the
// knock-down roll, block chip damage, and the counters of the run. Projectiles, thrown items and peels
// hand their hits to `strike` with a `Strike` record. The world calls `resolve_attackers_at` once per
// tick between the player's fighter and each enemy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sim/tables/items.hpp"
#include "sim/tables/moves.hpp"
#include "sim/world/fighter.hpp"

namespace combat {

// How a contact turns out.
enum class Outcome : std::uint8_t { Hit = 0, Block = 1, Evade = 2, None = 3 };

// A melee (or shot) contact: which attack, with which move, and how it turned out.
struct Contact {
    std::uint32_t attack_id = 0;
    moves::MoveId move = moves::MoveId::Jab;
    Outcome outcome = Outcome::Hit;

    // The contact as one number: attack id in the low 32 bits, then the move, then the outcome.
    std::uint64_t packed() const {
        return attack_id | (static_cast<std::uint64_t>(move) << 32) | (static_cast<std::uint64_t>(outcome) << 40);
    }
    friend bool operator==(const Contact&, const Contact&) = default;
};

// The hit of a projectile, a thrown item or a banana peel.
struct Strike {
    float knockback_x = 0.0f;  // before the direction
    float knockback_y = 0.0f;
    float damage = 0.0f;
    std::uint8_t stun = 0;       // ticks
    std::uint8_t hit_class = 0;  // the victim's hit reaction
    bool knocks_down = false;
    bool blockable = false;
};

// The run counters of a world, by side: hits landed (attacker's side), blocks and evasions (victim's
// side), and hits by a chain's second or later move (attacker's side). Every count wraps.
struct Counters {
    std::array<std::uint32_t, 2>& hits;
    std::array<std::uint32_t, 2>& blocks;
    std::array<std::uint32_t, 2>& dodges;
    std::array<std::uint32_t, 2>& combo_hits;
};

// A fighter's melee body box: 12 wide around x, from y + 1 to y + 25.
inline constexpr float BODY_HALF_WIDTH = 6.0f;
inline constexpr float BODY_BOTTOM = 1.0f;
inline constexpr float BODY_TOP = 25.0f;

// A box in the arena: left, bottom, width, height.
struct WorldBox {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    friend bool operator==(const WorldBox&, const WorldBox&) = default;
};

// A box by its edges.
struct Edges {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
};
// Whether a box overlaps fighter v's body box, strictly on both axes.
constexpr bool meets_body(const fighter::Fighter& v, const Edges& b) {
    return b.left < v.x + BODY_HALF_WIDTH && v.x - BODY_HALF_WIDTH < b.right && b.bottom < v.y + BODY_TOP &&
           v.y + BODY_BOTTOM < b.top;
}
// A box of half size `half` around (x, y).
constexpr Edges around(float x, float y, float half) { return {x - half, x + half, y - half, y + half}; }
// Whether a projectile, thrown item or blast can touch fighter v at all: present, in the fight, not
// thrown back in from below and not knocked down.
constexpr bool exposed(const fighter::Fighter& v) {
    return v.present && !v.withdrawn && !v.reentering && v.state != fighter::FighterState::Down;
}
// The indexes [first, end) of fighter t's opponents among n fighters: every enemy for the player's
// fighter (index 0), the player's fighter alone for an enemy.
struct Opponents {
    std::size_t first = 0;
    std::size_t end = 0;
};
constexpr Opponents opponents(std::size_t t, std::size_t n) {
    return t == 0 ? Opponents{1, n} : Opponents{0, n > 0 ? std::size_t{1} : std::size_t{0}};
}

// One of the four brightsabers.
bool is_brightsaber(items::ItemKind k);
// The block flash, unless the hit flash is showing.
void block_flash(fighter::Fighter& v);
// The victim reels: hit state with the stun, off the ground, its chain broken, the hit reaction shown.
void enter_hit(fighter::Fighter& v, std::uint8_t stun, std::uint8_t hit_class);

// The frame data of a fighter's current attack: the move's data (with the punch extent) fitted to the
// held item.
moves::MoveDef attack_def(const fighter::Fighter& f);
// The damage factor of a held weapon kind (1 for a kind outside the table).
float weapon_factor(items::ItemKind k);
// The damage factor of a mastery dot: 1, 1.25, 1.5.
float mastery_factor(std::uint8_t dot);
// The weapon factor of a move's damage: for a weapon melee move with a held item, the chain bonus times
// the held kind's factor; else 1.
float weapon_power(const fighter::Fighter& f, moves::MoveId m);
// 2 when the current chain is a mastered link, else 1.
float mastery_power(const fighter::Fighter& f);

// How a thing arriving from x lands on the victim: evade while dodge-invulnerable, block when it guards
// on the ground with x in front of it, else hit.
Outcome landing(const fighter::Fighter& victim, float x);
// The world box of a fighter's attack while it is active (whether or not it has hit yet).
std::optional<WorldBox> hitbox_of_any(const fighter::Fighter& f);
// The same, only while the attack has not hit yet.
std::optional<WorldBox> hitbox_of(const fighter::Fighter& f);
// Whether the attacker's melee attack touches the victim (whose bit is 1 << (index & 7)), and how.
std::optional<Contact> contact(const fighter::Fighter& a, const fighter::Fighter& v, std::uint8_t victim_bit);
// Carries out a contact of attacker `a` on victim `v`; `scale` is the fight-length damage factor and
// `dir` the attacker's facing.
void apply(fighter::Fighter& a, fighter::Fighter& v, const Contact& c, Counters counters, float scale, std::int8_t dir);
// Contact and apply in both directions (a's attack first, both contacts taken before either applies),
// and the attackers' victim records.
void resolve_attackers_at(fighter::Fighter& a, std::size_t ia, fighter::Fighter& b, std::size_t ib, Counters counters,
                          float scale, bool a_attacks, bool b_attacks);
void resolve_attackers(fighter::Fighter& a, fighter::Fighter& b, Counters counters, float scale, bool a_attacks,
                       bool b_attacks);
void resolve(fighter::Fighter& a, fighter::Fighter& b, Counters counters, float scale);
// A projectile's, thrown item's or peel's hit on a victim from side `side`.
Outcome strike(std::uint8_t side, fighter::Fighter& v, const Strike& k, std::int8_t dir, float hit_x, Counters counters);

}  // namespace combat
