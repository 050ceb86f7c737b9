// moves: the 80 moves a fighter can perform and their fixed frame data.
//
// `MoveId` is the key of every per-move table of the game; its value is the move's index, so the order of
// its members never changes. Each move has a name (its member name, used in data files and debug text),
// a label for the editor, a short label for the in-window menu and the name of the animation clip it plays.
//
// `base_move_def` gives a move's frame data from constant tables: frames, hitbox, damage, cost, push,
// stuns, multi-hit counts and, for ranged moves, the shot it fires. Fights read `rig::move_def`, which
// adds the animated punch reach of the fist moves, measured by the rig on the clips.
// The adjustment of a hitbox to a held weapon lives with the item kinds.
//
// Everything here is a pure function of its arguments and constant tables: nothing fails or allocates,
// and every text is static.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "sim/base/nota.hpp"

namespace moves {

// ---------------------------------------------------------------------------------------------------
// Move ids

enum class MoveId : std::uint8_t {
    Jab, Cross, Heavy, Special, AirKick, FrontKick,                                   // 0
    Knee, Sweep, Roundhouse, BackFist, Elbow, BodyHook,                               // 6
    LowKick, AxeKick, SpinKick, JumpKnee, Flurry, RushPunch,                          // 12
    Tornado, RisingUpper, DiveKick, DashKick, MachPunch, KiBlast,                     // 18
    KiVolley, KiBeam, ChargeFist, Vanish, AuraBurst, SwordSlash,                      // 24
    SwordRise, SwordChop, SwordThrust, SwordSpin, StoneThrow, PistolShot,             // 30
    RifleBlast, LaserBolt, KnifeJab, KnifeSlash, KnifeStab, NunWhip,                  // 36
    NunSpin, NunSmash, SwordBackhand, SwordSweep, KnifeHook, NunSweep,                // 42
    SaberWhirl, SaberDoubleSpin, SaberJumpSpin, MagicWave, HopBack, NoseWhip,         // 48
    KiBomb, PoleJab, PoleButt, PoleSwing, PoleLunge, AxeSwing,                        // 54
    AxeHook, AxeCleave, AxeWhirl, TwinSlash, TwinReverse, TwinTwirl,                  // 60
    TwinCyclone, SpearJab, SpearStab, SpearThrust, SpearLunge, SpearThrow,            // 66
    HalberdSwing, ZweiSlash, ZweiBackhand, ZweiCleave, ZweiSpin, ZweiHalfJab,         // 72
    ZweiHalfStab, ZweiHalfThrust,                                                     // 78
};

// Number of moves. NOTE: there is no member for "no move"; places that need one use this value (80).
inline constexpr std::size_t MOVE_COUNT = 80;

// The move's position in `ALL`, which is its value.
constexpr std::size_t index(MoveId m) { return static_cast<std::size_t>(m); }

// Every move in value order.
inline constexpr std::array<MoveId, MOVE_COUNT> ALL = [] {
    std::array<MoveId, MOVE_COUNT> all{};
    for (std::size_t i = 0; i < MOVE_COUNT; ++i) all[i] = static_cast<MoveId>(i);
    return all;
}();
static_assert(ALL.back() == MoveId::ZweiHalfThrust);

// The member name ("Heavy"): the move's name in data files and its debug text.
// NOTE: for a value past the last move (80, "no move") this and the other texts are empty.
std::string_view name(MoveId m);
// The editor's label ("Overhand").
std::string_view label(MoveId m);
// The menu's short label, at most 6 characters ("Over").
std::string_view short_label(MoveId m);
// The animation clip the move plays ("overhand", "air_kick").
std::string_view clip(MoveId m);

// The move with this member name (case-sensitive); none for any other text.
std::optional<MoveId> from_name(std::string_view text);

// The member names of all moves in value order.
std::span<const std::string_view> names();

// ---------------------------------------------------------------------------------------------------
// Groups of moves

// Punches whose hitboxes grow by the animated punch extent.
inline constexpr std::array<MoveId, 11> FIST_MOVES = {
    MoveId::Jab,      MoveId::Cross,     MoveId::Heavy,       MoveId::Special,   MoveId::BackFist,   MoveId::BodyHook,
    MoveId::Flurry,   MoveId::RushPunch, MoveId::RisingUpper, MoveId::MachPunch, MoveId::ChargeFist,
};

// Moves performed with a melee item, only as its combos allow.
inline constexpr std::array<MoveId, 43> WEAPON_MOVES = {
    MoveId::SwordSlash,   MoveId::SwordRise,       MoveId::SwordChop,     MoveId::SwordThrust,
    MoveId::SwordSpin,    MoveId::KnifeJab,        MoveId::KnifeSlash,    MoveId::KnifeStab,
    MoveId::NunWhip,      MoveId::NunSpin,         MoveId::NunSmash,      MoveId::SwordBackhand,
    MoveId::SwordSweep,   MoveId::KnifeHook,       MoveId::NunSweep,      MoveId::SaberWhirl,
    MoveId::SaberDoubleSpin, MoveId::SaberJumpSpin, MoveId::MagicWave,
    // PoleJab to ZweiHalfThrust, less SpearThrow
    MoveId::PoleJab,      MoveId::PoleButt,        MoveId::PoleSwing,     MoveId::PoleLunge,
    MoveId::AxeSwing,     MoveId::AxeHook,         MoveId::AxeCleave,     MoveId::AxeWhirl,
    MoveId::TwinSlash,    MoveId::TwinReverse,     MoveId::TwinTwirl,     MoveId::TwinCyclone,
    MoveId::SpearJab,     MoveId::SpearStab,       MoveId::SpearThrust,   MoveId::SpearLunge,
    MoveId::HalberdSwing, MoveId::ZweiSlash,       MoveId::ZweiBackhand,  MoveId::ZweiCleave,
    MoveId::ZweiSpin,     MoveId::ZweiHalfJab,     MoveId::ZweiHalfStab,  MoveId::ZweiHalfThrust,
};

// Moves that throw the held item.
inline constexpr std::array<MoveId, 2> THROW_MOVES = {MoveId::StoneThrow, MoveId::SpearThrow};

// Gun shots.
inline constexpr std::array<MoveId, 3> GUN_MOVES = {MoveId::PistolShot, MoveId::RifleBlast, MoveId::LaserBolt};

// Ki techniques.
inline constexpr std::array<MoveId, 7> KI_MOVES = {
    MoveId::KiBlast, MoveId::KiVolley, MoveId::KiBeam, MoveId::ChargeFist, MoveId::Vanish, MoveId::AuraBurst,
    MoveId::KiBomb,
};

namespace detail {
template <std::size_t N>
constexpr bool contains(const std::array<MoveId, N>& group, MoveId m) {
    for (MoveId g : group)
        if (g == m) return true;
    return false;
}
}  // namespace detail

namespace detail {
// Group membership by move value, one bit per group, so that the tests below are a single look-up (the
// fighters ask them for every move many times a tick).
enum GroupBit : std::uint8_t { FIST = 1, WEAPON = 2, THROW = 4, GUN = 8, KI = 16 };
inline constexpr std::array<std::uint8_t, MOVE_COUNT> GROUPS = [] {
    std::array<std::uint8_t, MOVE_COUNT> g{};
    for (MoveId m : FIST_MOVES) g[index(m)] |= FIST;
    for (MoveId m : WEAPON_MOVES) g[index(m)] |= WEAPON;
    for (MoveId m : THROW_MOVES) g[index(m)] |= THROW;
    for (MoveId m : GUN_MOVES) g[index(m)] |= GUN;
    for (MoveId m : KI_MOVES) g[index(m)] |= KI;
    return g;
}();
constexpr bool in_group(MoveId m, std::uint8_t bit) { return index(m) < MOVE_COUNT && (GROUPS[index(m)] & bit) != 0; }
}  // namespace detail

constexpr bool is_fist(MoveId m) { return detail::in_group(m, detail::FIST); }
constexpr bool is_weapon(MoveId m) { return detail::in_group(m, detail::WEAPON); }
constexpr bool is_throw(MoveId m) { return detail::in_group(m, detail::THROW); }
constexpr bool is_gun(MoveId m) { return detail::in_group(m, detail::GUN); }
constexpr bool is_ki(MoveId m) { return detail::in_group(m, detail::KI); }

// ---------------------------------------------------------------------------------------------------
// Frame data
//
// Units: arena units (y up) for positions and sizes, ticks (1/60 s) for times, units per tick for speeds.
// Offsets are measured from the fighter's feet, forward along its facing.

// A box in front of a fighter: its near edge `x` ahead, its bottom `y` above the feet, `w` further
// forward and `h` further up.
struct Box {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    friend bool operator==(const Box&, const Box&) = default;
};

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// How a struck fighter reacts (the hit clips "hit_high", "hit_body", "hit_low", "hit_launch").
enum class HitClass : std::uint8_t { High = 0, Body = 1, Low = 2, Launch = 3 };

enum class ShotKind : std::uint8_t {
    Aimed = 0,  // flies toward the target's height
    Beam = 1,   // stays attached to the firer and grows
    Wave = 2,   // flies straight ahead
};

// The projectile a ranged move fires.
struct ShotSpec {
    Box spawn;                    // spawned `x` ahead and `y` up; `w`, `h` the shot's box (a beam: w 0)
    float speed = 0.0f;           // units per tick; for a beam, the growth of its length per tick
    float beam_length = 0.0f;     // full length of a beam, 0 for other kinds
    std::uint8_t count = 0;       // shots fired by one use
    std::uint8_t interval = 0;    // frames between shots from the first active frame; 0 fires all at once
    std::uint8_t life = 0;        // ticks a shot lives (a beam lives while the active frames last)
    std::uint8_t rehit = 0;       // ticks before a shot that hit may hit again (0 counts as 1)
    ShotKind kind = ShotKind::Aimed;
    friend bool operator==(const ShotSpec&, const ShotSpec&) = default;
};

// The frame data of one move. Frames count from 0: frames `startup` to `startup + active - 1` can hit.
struct MoveDef {
    MoveId id = MoveId::Jab;
    float damage = 0.0f;        // base damage of one hit
    float stamina_cost = 0.0f;  // spent when the move starts
    std::uint8_t startup = 0;
    std::uint8_t active = 0;
    std::uint8_t recovery = 0;
    Box hitbox;                 // melee hitbox
    float lunge = 0.0f;         // forward speed given at the first active frame
    float hop_back = 0.0f;      // backward speed given instead of a lunge; such a move has no melee contact
    Vec2 knockback;             // push on a struck fighter: x along the attacker's facing, y up
    std::uint8_t hit_stun = 0;
    std::uint8_t block_stun = 0;
    std::uint8_t hit_stop = 0;      // ticks both fighters (and a shot that hits) freeze on contact
    std::uint8_t hits = 1;          // hits one use can land
    std::uint8_t hit_interval = 0;  // frames between two hits of a multi-hit move
    HitClass hit_class = HitClass::High;
    bool air_only = false;  // starts only in the air (the others start only on the ground)
    bool vanish = false;    // the attacker teleports next to its foe
    bool thrown = false;    // throws the held item instead of striking
    std::string_view strike_bone;  // the skeleton bone that strikes
    std::optional<ShotSpec> shot;  // absent for melee moves
    friend bool operator==(const MoveDef&, const MoveDef&) = default;
};

// The move's frame data from the constant tables (without the animated punch reach).
// NOTE: cheap enough to call many times per tick; returns a copy of a table row. A value past the last
// move (80, "no move") gets an empty record: no frames, no damage, no shot.
MoveDef base_move_def(MoveId m);

// The distance a lunge carries the fighter over the active frames, as the combo catalog estimates it
// (speed damped by 0.72 each tick; a move with no active frames counts one).
float lunge_travel(const MoveDef& d);

// How far ahead of the fighter the move can hit, for the AI and the combo rules.
float reach(const MoveDef& d);

// Whether a move in frame `frame` may be cancelled into the next link of a combo.
bool in_cancel_window(const MoveDef& d, std::uint8_t frame);

// Whether a multi-hit move lands another hit on frame `frame`, the previous hit having landed on
// `prev_hit_frame`.
bool rehits_on(const MoveDef& d, std::uint8_t frame, std::uint8_t prev_hit_frame);

}  // namespace moves

// Moves are written in data files as bare member names (`[Jab, Cross]`).
namespace nota {
template <>
struct EnumInfo<moves::MoveId> {
    static constexpr std::string_view type = "enum MoveId";
    static std::span<const std::string_view> names() { return moves::names(); }
};
}  // namespace nota
