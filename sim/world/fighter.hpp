// fighter: one fighter of the world and its companions: `Stats`, `BodyKind` and `Mind` (the catalog's
// traits, named here), `Trickle`, the per-tick `Input`, and the `Fighter` record itself with its
// animation `Track`, and the mastery of its chain.
// It owns what a fighter does alone in one tick: the body (state clock, control, gravity, platforms,
// walls, regeneration, potion timers) and the actions (facing, dodge, block, attacks and their links,
// jumps, and the timing of an attack). How hits change a fighter is the combat's; what it wants to do
// is the AI's; the world calls these in the order of its step.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/anim/rig.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/catalog/traits.hpp"
#include "sim/tables/items.hpp"
#include "sim/tables/moves.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/rng.hpp"
#include "sim/world/stage.hpp"

namespace fighter {

// A fighter's stats, body and AI block are the catalog's traits (see traits.hpp).
using Stats = traits::Stats;
using BodyKind = traits::BodyKind;
using Mind = traits::Mind;
using traits::BODY_KIND_NAMES;
using traits::debug_text;
using traits::name;

// ---------------------------------------------------------------------------------------------------
// The fighter record

// What a fighter is doing, and which states show their clock (see fighter_state.hpp).
using FighterState = fighter_state::FighterState;
using fighter_state::frame_shows;

// The mastery dots of the held melee weapon, one per combo list of its kind.
struct WeaponMastery {
    items::ItemKind kind = items::ItemKind::Stick;
    std::vector<std::uint8_t> dots;
    friend bool operator==(const WeaponMastery&, const WeaponMastery&) = default;
};

// Number of move slots of a chain.
inline constexpr std::size_t CHAIN_SLOTS = 12;
// The value of an optional platform id that means none.
inline constexpr std::uint8_t NO_PLATFORM = 4;
// The value of an optional potion kind that means none.
inline constexpr std::uint8_t NO_POTION = 4;
// The `swing_id` and `bottle_id` of a fighter that has not swung yet.
inline constexpr std::uint32_t NO_ATTACK = 0xFFFFFFFFu;

// A refill spread over time: `amount` still to add over `ticks` more ticks.
struct Trickle {
    float amount = 0.0f;
    std::uint16_t ticks = 0;

    // Adds the amount to what is left; the ticks left become `ticks` (at least 1), so a second refill
    // replaces the first one's remaining time instead of extending it.
    void add(float more, std::uint16_t ticks);
    // One tick's share: amount / ticks, taken off both; the last tick takes exactly what is left.
    float take();

    friend bool operator==(const Trickle&, const Trickle&) = default;
};

// A fighter's command for one tick, from the AI or a forced input. Eight bytes, in this order.
struct Input {
    std::uint8_t run = 0;         // bit 0: run instead of walk
    std::uint8_t drop = 0;        // bit 0: drop through the platform stood on
    std::uint8_t block = 0;       // bit 0: hold the guard
    std::uint8_t dodge = 0;       // bit 0: dodge
    std::uint8_t jump = 3;        // 0 hop, 1 jump, 2 power jump, 3 none
    std::uint8_t jump_power = 0;  // percent of a full jump for a power jump (40..100 used)
    moves::MoveId attack = static_cast<moves::MoveId>(moves::MOVE_COUNT);  // the move to start or link; 80 none
    std::int8_t dir = 0;          // -1 left, 0 none, +1 right

    bool runs() const { return (run & 1) != 0; }
    bool drops() const { return (drop & 1) != 0; }
    bool blocks() const { return (block & 1) != 0; }
    bool dodges() const { return (dodge & 1) != 0; }
    bool jumps() const { return jump != 3; }
    bool attacks() const { return static_cast<std::size_t>(attack) < moves::MOVE_COUNT; }

    // Jump kind 3, attack 80, every other byte 0.
    static constexpr Input neutral() { return Input{}; }

    friend bool operator==(const Input&, const Input&) = default;
};
static_assert(sizeof(Input) == 8);

// A flash shown on a fighter after a hit or a block.
struct Flash {
    std::uint8_t kind = 0;   // 0 none, 1 hit, 2 block
    std::uint8_t ticks = 0;  // ticks left to show
    friend bool operator==(const Flash&, const Flash&) = default;
};

// A point the AI remembers (a coin it goes for).
struct Spot {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Spot&, const Spot&) = default;
};

// One fighter's state. Units are arena units (x to the right, y up; the ground line is y 11) and ticks.
// fighters[0] of a world is the player's; the others are enemies.
struct Fighter {
    // Body
    float x = 0.0f;                          // position of the feet
    float y = 11.0f;
    float vx = 0.0f;                         // units per tick, positive to the right
    float vy = 0.0f;                         // units per tick, positive upward
    std::int8_t facing = 1;                  // +1 right, -1 left
    bool on_ground = true;                   // stands on the ground or on a platform
    std::uint8_t platform = 0;               // the platform stood on; NO_PLATFORM in the air
    std::uint8_t drop_platform = NO_PLATFORM;  // the platform being dropped through
    std::uint8_t left_platform = NO_PLATFORM;  // the platform last left by walking off, dropping or jumping
    std::uint8_t air_jumps = 1;              // 1 after every landing and take-off, 0 once the double jump is used
    bool air_dodged = false;                 // the one air dodge of this airtime was used

    // Participation
    bool present = true;                     // takes part in the fight; cleared at a knock-out
    bool withdrawn = false;                  // has left the fight: walks off to the side, then sinks
    bool sinking = false;                    // falls through every platform, with no input and no walls
    bool reentering = false;                 // thrown back up from below; no input or walls until it lands
    std::uint16_t exit_ticks = 0;            // ticks a withdrawn fighter has walked toward the side

    // State machine
    FighterState state = FighterState::Idle;
    std::uint8_t frame = 0;                  // ticks in the state; in `Attack` the move's frame
    std::uint8_t state_arg = 0;              // the state's parameter (see `FighterState`)
    std::uint8_t state_flag = 0;             // `Attack`: 0 none, 1 hit, 2 blocked, 3 evaded; `JumpSquat`: power
    std::uint32_t attack_id = 0;             // id of the current attack
    std::uint32_t attack_serial = 1;         // last attack id handed out

    // Vitals
    float hp = 0.0f;
    float stamina = 0.0f;
    Stats stats;
    float hp_last = 0.0f;                    // hp at the end of the previous tick
    std::uint16_t unhurt_ticks = 0;          // ticks since hp last dropped, saturating
    Trickle heal;                            // hp still to come from a potion
    Trickle refill;                          // stamina still to come from a potion
    std::uint8_t regen_delay = 0;            // ticks before stamina regenerates again
    bool exhausted = false;                  // stamina ran out; cleared once it is full again
    std::uint16_t strength_ticks = 0;        // ticks left of a strength potion
    std::uint16_t speed_ticks = 0;           // ticks left of a speed potion

    // Combat timers
    std::uint8_t hit_stop = 0;               // non-zero while frozen by hit-stop
    Flash flash;
    std::uint8_t link_glow = 0;
    std::uint8_t mastery_glow = 0;
    std::uint8_t mastery_dot = 0;
    std::uint8_t knockdown = 0;              // pending down time: non-zero while flying after a knocking-down hit

    // Attack bookkeeping: the moves of the current chain, in order, and what the current attack did.
    std::array<moves::MoveId, CHAIN_SLOTS> chain{};
    std::uint8_t chain_len = 0;
    std::uint8_t chain_hits = 0;
    bool lunged = false;                     // the current attack's lunge or hop-back was given
    bool vanished = false;                   // the current attack's vanish step was taken
    std::uint32_t swing_id = NO_ATTACK;      // attack id of the last melee swing sounded
    bool missed = false;                     // an attack ended without hitting
    bool jump_held = false;                  // the previous tick's input, for edge-triggered actions
    bool attack_held = false;
    bool dodge_held = false;
    std::uint8_t shots_fired = 0;
    std::uint32_t victim_attack = 0;
    std::uint8_t touched_mask = 0;           // bit sets by victim index & 7
    std::uint8_t hit_mask = 0;
    std::array<std::uint8_t, 8> victim_frames{255, 255, 255, 255, 255, 255, 255, 255};
    std::uint8_t last_hit_frame = 255;
    std::uint32_t evaded_id = 0;
    std::uint32_t bottle_id = NO_ATTACK;
    bool bottle_struck = false;

    // Items
    std::optional<items::Held> held;
    std::uint8_t carried_potion = NO_POTION;       // the potion kind an enemy carries
    std::optional<WeaponMastery> weapon_mastery;  // kept for the player's fighter by the world

    // Mind and AI
    Mind mind;
    std::uint8_t cooldown = 0;               // ticks after an attack during which the AI does not attack
    std::int8_t reaction_jitter = 0;
    bool reckless = false;
    std::uint8_t intent = 0;
    std::uint8_t intent_ticks = 0;
    std::uint8_t temper = 0;                 // 0..4
    std::uint8_t refuge = NO_PLATFORM;
    std::uint16_t refuge_budget = 240;
    bool resting = false;
    bool heal_seen = false;
    std::uint32_t seen_attack = 0;
    bool ignoring = false;
    bool dodge_pick = false;
    bool no_guard = false;
    std::uint32_t combo_attack = 0;
    bool combo_stop = false;
    std::optional<std::uint8_t> combo_pick;  // the catalog combo the AI is playing
    std::uint8_t blade_pick = 0;
    std::optional<Spot> coin_goal;
    std::uint16_t coin_stuck = 0;

    // Identity
    std::uint8_t side = 0;                   // 0 the player's side, 1 the enemies'
    std::string enemy_id;                    // the enemy type's id; empty for the player
    std::string atlas;                       // an enemy's atlas id; empty for the player
    std::uint64_t rng = 0;                   // the fighter's own xorshift64* state

    // Animation
    anim::Track track;

    // A fighter at (x, 11) on the ground, idle, facing the other side, full of hp and stamina; its
    // temper, intent time, reaction jitter and generator are drawn from the seed.
    static Fighter fresh(std::uint8_t side, float x, const Stats& stats, const Mind& mind, std::uint64_t seed);

    // The age of what the AI sees of others: reaction delay plus jitter, within 2..20 ticks.
    std::uint8_t perceived_delay() const;
    // The moves of the current chain.
    std::span<const moves::MoveId> chain_moves() const { return {chain.data(), chain_len}; }
    // Invulnerable: dodging, frames 2 to 13.
    bool iframes() const;
    // Whether the fighter may start the move: the held item allows it, a plain move is known, a weapon
    // melee move opens a combo of the held weapon.
    bool can_use(moves::MoveId m) const;
    // `can_use` of every move at once, as bits by move id.
    std::bitset<moves::MOVE_COUNT> usable_moves() const;
    // The next unit float of the fighter's generator.
    float draw_unit() { return rng::unit(draw()); }
    // The next raw output of the fighter's generator.
    std::uint64_t draw() { return rng::next(rng); }

    friend bool operator==(const Fighter&, const Fighter&) = default;
};

// ---------------------------------------------------------------------------------------------------
// Body (one tick, in the world's order: tick_body_with for every fighter, separation, then advance)

// One tick of the body: effect timers, hit-stop, the state's reaction to the input, physics,
// regeneration. `face_x` is the x the fighter turns to; `calm` and `boost` each double stamina
// regeneration, and `calm` also skips the regeneration delay.
void tick_body_with(Fighter& f, const Input& in, float face_x, const stage::Stage& st, bool calm, bool boost);
inline void tick_body(Fighter& f, const Input& in, float face_x, const stage::Stage& st) {
    tick_body_with(f, in, face_x, st, false, false);
}
// Horizontal control, dropping through, gravity, landing, limits and walls.
void physics(Fighter& f, const Input& in, const stage::Stage& st);
// Leaves the ground: kind 0 hop, 1 jump, 2 power jump with `power` percent (40..100 used).
void take_off(Fighter& f, std::uint8_t kind, std::uint8_t power);
// Stamina regeneration of one tick.
void regen(Fighter& f, bool calm, bool boost);
// The second half of the tick: passive healing, potion timers and trickles, the state machine's clock.
void advance(Fighter& f);

// ---------------------------------------------------------------------------------------------------
// Actions

// Turns the input into actions: facing, dodge, block, attack or link, jump; the lunge, hop-back and
// vanish steps of a running attack. `target_x` is the x of the fighter's foe.
void try_act(Fighter& f, const Input& in, float target_x);
// Starts a move: spends its stamina (half for a link), grows or restarts the chain, hands out an attack id.
void begin_attack(Fighter& f, moves::MoveId m, bool chained);
// One frame of an attack; at its end the fighter is free again and the AI's cooldown is rolled.
void tick_attack(Fighter& f);
// True once per weapon melee attack, on the first tick its frame has reached the startup.
bool melee_swing(Fighter& f);
// Spends stamina: delays regeneration; at 0 the fighter is exhausted.
void spend(Fighter& f, float cost);
// The chance (0..0.75) that a hit knocks down, from the knock-back speed, the damage share and the
// combo power.
float knockdown_chance(float v, float damage_share, float combo_power);
// Rolls a knock-down on the victim's generator: the down time (30..90 ticks), or 0.
std::uint8_t knockdown_roll(Fighter& victim, float damage_share, float combo_power);


// ---------------------------------------------------------------------------------------------------
// Mastery of the chain

// The mastery dot (`mastery::chain_dot`) of the fighter's held item, its mastery dots and its current
// chain; 0 without dots.
std::uint8_t chain_dot(const Fighter& f);
// Its damage factor (`mastery::chain_power`): 1.0, 1.25 or 1.5.
float chain_power(const Fighter& f);

// ---------------------------------------------------------------------------------------------------
// Animation and limbs

// The fighter as its animation reads it, and where it stands as the rig reads it.
anim::Body anim_body(const Fighter& f);
rig::Stand stand(const Fighter& f);

// The fighter's animation (see anim): the clip its state calls for, one tick of its track, and its guard
// stance from the offset to the nearest living foe.
anim::Sel select(const Fighter& f);
void track(Fighter& f);
void update_stance(Fighter& f, std::optional<anim::Vec2> foe);
// One tick of the fighter's animation as the world steps it: `update_stance`, then `track`, both reading
// one view of the fighter.
void animate(Fighter& f, std::optional<anim::Vec2> foe);

// The fighter's limbs in the arena (see rig): a pose placed where it stands, its current segments, and
// the aim points of its torso and mouth.
std::vector<rig::Segment> place(const anim::Pose& pose, const Fighter& f);
std::vector<rig::Segment> segments(const Fighter& f);
rig::Vec2 torso_in(std::span<const rig::Segment> world, const Fighter& f);
rig::Vec2 mouth_in(std::span<const rig::Segment> world, const Fighter& f);
rig::Vec2 torso(const Fighter& f);
rig::Vec2 mouth(const Fighter& f);

}  // namespace fighter
