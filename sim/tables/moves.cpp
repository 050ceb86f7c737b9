// moves: move names and frame data tables, and the queries on frame data.
//
// Index of this file:
//   [SECTION] Names
//   [SECTION] Frame data tables
//   [SECTION] Frame data queries
#include "sim/tables/moves.hpp"

#include <algorithm>
#include <iterator>


namespace moves {

namespace {

using M = MoveId;

// ---------------------------------------------------------------------------------------------------
// [SECTION] Names

struct MoveTexts {
    // Repeats the row's position as a check: look-ups go by position, and
    // `texts_follow_their_rules` stops the build when the two differ.
    MoveId id;
    // The spelling `from_name` accepts; the clip rule below is also tested against it, so renaming
    // a move usually means renaming its clip too.
    std::string_view name;
    // Display text, free to differ from the name: `Heavy` is labelled "Overhand" and `JumpKnee`
    // "Flying knee". `from_name` does not accept labels.
    std::string_view label;
    // At most 6 characters, checked at compile time. It is no key, because two moves may share
    // one: "Rise" stands for both `RisingUpper` and `SwordRise`, "Whip" for both `NunWhip` and
    // `NoseWhip`.
    std::string_view short_label;
    std::string_view clip;
};

// A move's row is found by using its value as the index, so a new move needs its row here at the
// same position as in the enum, and likewise in `BASE`.
constexpr MoveTexts TEXTS[] = {
    {M::Jab,             "Jab",             "Jab",                 "Jab",    "jab"},
    {M::Cross,           "Cross",           "Cross",               "Cross",  "cross"},
    {M::Heavy,           "Heavy",           "Overhand",            "Over",   "overhand"},
    {M::Special,         "Special",         "Uppercut",            "Upper",  "uppercut"},
    {M::AirKick,         "AirKick",         "Air kick",            "AirK",   "air_kick"},
    {M::FrontKick,       "FrontKick",       "Front kick",          "Front",  "front_kick"},
    {M::Knee,            "Knee",            "Knee",                "Knee",   "knee"},
    {M::Sweep,           "Sweep",           "Sweep",               "Sweep",  "sweep"},
    {M::Roundhouse,      "Roundhouse",      "Roundhouse",          "Round",  "roundhouse"},
    {M::BackFist,        "BackFist",        "Back fist",           "BFist",  "back_fist"},
    {M::Elbow,           "Elbow",           "Elbow",               "Elbow",  "elbow"},
    {M::BodyHook,        "BodyHook",        "Body hook",           "Hook",   "body_hook"},
    {M::LowKick,         "LowKick",         "Low kick",            "Low",    "low_kick"},
    {M::AxeKick,         "AxeKick",         "Axe kick",            "Axe",    "axe_kick"},
    {M::SpinKick,        "SpinKick",        "Spin kick",           "Spin",   "spin_kick"},
    {M::JumpKnee,        "JumpKnee",        "Flying knee",         "FKnee",  "jump_knee"},
    {M::Flurry,          "Flurry",          "Flurry",              "Flurry", "flurry"},
    {M::RushPunch,       "RushPunch",       "Rush punch",          "Rush",   "rush_punch"},
    {M::Tornado,         "Tornado",         "Tornado kick",        "Torn",   "tornado"},
    {M::RisingUpper,     "RisingUpper",     "Rising dragon",       "Rise",   "rising_upper"},
    {M::DiveKick,        "DiveKick",        "Meteor dive",         "Dive",   "dive_kick"},
    {M::DashKick,        "DashKick",        "Dash kick",           "DashK",  "dash_kick"},
    {M::MachPunch,       "MachPunch",       "Mach fists",          "Mach",   "mach_punch"},
    {M::KiBlast,         "KiBlast",         "Ki blast",            "Ki",     "ki_blast"},
    {M::KiVolley,        "KiVolley",        "Ki volley",           "Volley", "ki_volley"},
    {M::KiBeam,          "KiBeam",          "Ki beam",             "Beam",   "ki_beam"},
    {M::ChargeFist,      "ChargeFist",      "Charged fist",        "Charge", "charge_fist"},
    {M::Vanish,          "Vanish",          "Vanish strike",       "Vanish", "vanish"},
    {M::AuraBurst,       "AuraBurst",       "Aura burst",          "Aura",   "aura_burst"},
    {M::SwordSlash,      "SwordSlash",      "Slash",               "Slash",  "sword_slash"},
    {M::SwordRise,       "SwordRise",       "Rising cut",          "Rise",   "sword_rise"},
    {M::SwordChop,       "SwordChop",       "Chop",                "Chop",   "sword_chop"},
    {M::SwordThrust,     "SwordThrust",     "Thrust",              "Thrust", "sword_thrust"},
    {M::SwordSpin,       "SwordSpin",       "Spin cut",            "SpinC",  "sword_spin"},
    {M::StoneThrow,      "StoneThrow",      "Throw",               "Throw",  "stone_throw"},
    {M::PistolShot,      "PistolShot",      "Shot",                "Shot",   "pistol_shot"},
    {M::RifleBlast,      "RifleBlast",      "Blast",               "Blast",  "rifle_blast"},
    {M::LaserBolt,       "LaserBolt",       "Laser",               "Laser",  "laser_bolt"},
    {M::KnifeJab,        "KnifeJab",        "Knife jab",           "KJab",   "knife_jab"},
    {M::KnifeSlash,      "KnifeSlash",      "Knife slash",         "KSlash", "knife_slash"},
    {M::KnifeStab,       "KnifeStab",       "Knife stab",          "KStab",  "knife_stab"},
    {M::NunWhip,         "NunWhip",         "Whip",                "Whip",   "nun_whip"},
    {M::NunSpin,         "NunSpin",         "Chuck spin",          "NSpin",  "nun_spin"},
    {M::NunSmash,        "NunSmash",        "Smash",               "Smash",  "nun_smash"},
    {M::SwordBackhand,   "SwordBackhand",   "Backhand",            "BackC",  "sword_backhand"},
    {M::SwordSweep,      "SwordSweep",      "Low cut",             "LowCut", "sword_sweep"},
    {M::KnifeHook,       "KnifeHook",       "Knife hook",          "KHook",  "knife_hook"},
    {M::NunSweep,        "NunSweep",        "Low whirl",           "NLow",   "nun_sweep"},
    {M::SaberWhirl,      "SaberWhirl",      "Whirl",               "Whirl",  "saber_whirl"},
    {M::SaberDoubleSpin, "SaberDoubleSpin", "Double spin",         "Spin2",  "saber_double_spin"},
    {M::SaberJumpSpin,   "SaberJumpSpin",   "Jump spin",           "JSpin",  "saber_jump_spin"},
    {M::MagicWave,       "MagicWave",       "Wave cut",            "Wave",   "magic_wave"},
    {M::HopBack,         "HopBack",         "Hop back",            "Hop",    "hop_back"},
    {M::NoseWhip,        "NoseWhip",        "Nose whip",           "Whip",   "nose_whip"},
    {M::KiBomb,          "KiBomb",          "Ki bomb",             "Bomb",   "ki_bomb"},
    {M::PoleJab,         "PoleJab",         "Pole jab",            "PJab",   "pole_jab"},
    {M::PoleButt,        "PoleButt",        "Pole butt",           "PButt",  "pole_butt"},
    {M::PoleSwing,       "PoleSwing",       "Long swing",          "LSwing", "pole_swing"},
    {M::PoleLunge,       "PoleLunge",       "Long lunge",          "LLunge", "pole_lunge"},
    {M::AxeSwing,        "AxeSwing",        "Axe swing",           "AxSwng", "axe_swing"},
    {M::AxeHook,         "AxeHook",         "Axe hook",            "AxHook", "axe_hook"},
    {M::AxeCleave,       "AxeCleave",       "Cleave",              "Cleave", "axe_cleave"},
    {M::AxeWhirl,        "AxeWhirl",        "Axe whirl",           "AxWhrl", "axe_whirl"},
    {M::TwinSlash,       "TwinSlash",       "Twin slash",          "TSlash", "twin_slash"},
    {M::TwinReverse,     "TwinReverse",     "Reverse cut",         "TRev",   "twin_reverse"},
    {M::TwinTwirl,       "TwinTwirl",       "Twirl",               "Twirl",  "twin_twirl"},
    {M::TwinCyclone,     "TwinCyclone",     "Cyclone",             "Cyclon", "twin_cyclone"},
    {M::SpearJab,        "SpearJab",        "Spear jab",           "SJab",   "spear_jab"},
    {M::SpearStab,       "SpearStab",       "Spear stab",          "SStab",  "spear_stab"},
    {M::SpearThrust,     "SpearThrust",     "Spear thrust",        "SThrst", "spear_thrust"},
    {M::SpearLunge,      "SpearLunge",      "Spear lunge",         "SLunge", "spear_lunge"},
    {M::SpearThrow,      "SpearThrow",      "Spear throw",         "SThrow", "spear_throw"},
    {M::HalberdSwing,    "HalberdSwing",    "Halberd swing",       "HSwing", "halberd_swing"},
    {M::ZweiSlash,       "ZweiSlash",       "Zweihander slash",    "ZSlash", "zwei_slash"},
    {M::ZweiBackhand,    "ZweiBackhand",    "Zweihander backhand", "ZBackh", "zwei_backhand"},
    {M::ZweiCleave,      "ZweiCleave",      "Zweihander cleave",   "ZCleav", "zwei_cleave"},
    {M::ZweiSpin,        "ZweiSpin",        "Zweihander spin",     "ZSpin",  "zwei_spin"},
    {M::ZweiHalfJab,     "ZweiHalfJab",     "Half-sword jab",      "HsJab",  "zwei_half_jab"},
    {M::ZweiHalfStab,    "ZweiHalfStab",    "Half-sword stab",     "HsStab", "zwei_half_stab"},
    {M::ZweiHalfThrust,  "ZweiHalfThrust",  "Half-sword thrust",   "HsThrs", "zwei_half_thrust"},

};
// The array takes its size from its rows, so a forgotten or surplus row shows up here. The loops
// below run to `MOVE_COUNT` and rely on that many rows being present.
static_assert(std::size(TEXTS) == MOVE_COUNT);

// Plain ASCII range test. Being constexpr and independent of the locale, it can run inside the
// static_assert below, which `std::isupper` could not.
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `clip` is `name` in lower snake case: a `_` before every capital letter but the first.
constexpr bool is_snake_case_of(std::string_view clip, std::string_view name) {
    // `i` walks the name and `j` the clip; `j` runs ahead by one for each underscore passed. For
    // "SaberDoubleSpin" and "saber_double_spin", the `D` at i = 5 first needs the `_` at j = 5,
    // then matches the `d` at j = 6. At the end 15 letters plus 2 underscores make j = 17, the
    // clip's length.
    std::size_t j = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && is_upper(name[i])) {
            // The length test comes before the access, so a clip that is shorter than the name
            // requires yields false instead of reading past its end.
            if (j >= clip.size() || clip[j] != '_') return false;
            ++j;
        }
        if (j >= clip.size() || clip[j] != to_lower(name[i])) return false;
        ++j;
    }
    // The clip must also end here; without this test "jab_x" would pass for "Jab", since the loop
    // looks only as far as the name goes.
    return j == clip.size();
}

// Evaluated only by the static_assert below. It returns at the first broken rule without telling
// which row failed, so when the build stops, look at the row edited last.
constexpr bool texts_follow_their_rules() {
    for (std::size_t i = 0; i < MOVE_COUNT; ++i) {
        const MoveTexts& t = TEXTS[i];
        // With the row count already checked, this gives each move exactly one row, at its own
        // value. `texts_of` and `NAMES` depend on it, because they index by position and never
        // compare ids.
        if (index(t.id) != i) return false;
        // `size()` counts bytes, so a character outside ASCII would use up more than one of the
        // six places.
        if (t.short_label.size() > 6) return false;
        const auto m = static_cast<MoveId>(i);
        // `Heavy` and `Special` are the two exceptions to the naming rule: their clips follow the
        // labels "Overhand" and "Uppercut" rather than the names. They are pinned to exact strings
        // so that a typing error is still caught.
        if (m == M::Heavy) {
            if (t.clip != "overhand") return false;
        } else if (m == M::Special) {
            if (t.clip != "uppercut") return false;
        } else if (!is_snake_case_of(t.clip, t.name)) {
            return false;
        }
    }
    return true;
}
static_assert(texts_follow_their_rules(),
              "rows follow the move ids, short labels fit 6 characters, clips follow the move names");

// Copies the name column into an array of its own, because `names()` hands out a span and needs
// the names next to each other in memory. Position i is the name of move value i, which lets
// `from_name` turn a position straight back into a move.
constexpr std::array<std::string_view, MOVE_COUNT> NAMES = [] {
    std::array<std::string_view, MOVE_COUNT> names{};
    for (std::size_t i = 0; i < MOVE_COUNT; ++i) names[i] = TEXTS[i].name;
    return names;
}();

// The texts of a move; an id outside the 80 moves has empty texts.
constexpr MoveTexts texts_of(MoveId m) { return index(m) < MOVE_COUNT ? TEXTS[index(m)] : MoveTexts{m, {}, {}, {}, {}}; }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Frame data tables

// The per-move constants, one row per move in value order.
struct BaseRow {
    // Copied into the finished record as its id, while the record's place in `DEFS` comes from the
    // row's position. `rows_in_value_order` makes sure the two agree.
    MoveId id;
    // Damage of a single hit, not of the whole move: `Flurry` has 3.2 here and 4 hits in
    // `MULTI_HITS`, which makes 12.8 if all of them land.
    float damage;
    float stamina_cost;
    // The three phases follow one another, counted from frame 0. `Jab` with 4, 2 and 10 starts up
    // on frames 0 to 3, is active on 4 and 5, and recovers on 6 to 15. The first active frame is
    // therefore number `startup`, and the first recovery frame is `startup + active`.
    std::uint8_t startup;
    std::uint8_t active;
    std::uint8_t recovery;
    // `x` is the near edge in front of the fighter and `x + w` the far edge, which is how `reach`
    // uses them. A negative `x` puts part of the box behind: `AxeWhirl` with x = -24 and w = 48
    // covers -24 to 24.
    Box hitbox;
    // Forward speed at the start of the lunge, not a distance; `lunge_travel` works out the
    // distance from it and the active frames.
    float lunge;
    Vec2 knockback;
    std::uint8_t hit_stun;
    std::uint8_t block_stun;
    std::uint8_t hit_stop;
    HitClass hit_class;
    // Views a string literal, so the copy in `DEFS` stays valid for the whole run.
    std::string_view strike_bone;
};

// Columns: move, damage, stamina cost, startup, active, recovery, hitbox {x, y, w, h}, lunge,
// knockback {x, y}, hit stun, block stun, hit stop, hit class, strike bone.
// clang-format off
constexpr BaseRow BASE[] = {
    {M::Jab,             4.5f,  3.0f,  4,  2,  10, {5.0f, 18.0f, 8.5f, 7.0f},     0.8f, {0.5f, 1.2f},  14, 8,  3, HitClass::High,   "arm_l_b"},
    {M::Cross,           7.0f,  5.0f,  6,  3,  13, {5.0f, 16.0f, 9.5f, 8.0f},     1.6f, {0.8f, 1.6f},  16, 10, 4, HitClass::High,   "arm_l_f"},
    {M::Heavy,           11.0f, 9.0f,  10, 3,  17, {4.0f, 18.0f, 10.5f, 9.0f},    1.3f, {1.2f, 2.8f},  18, 14, 6, HitClass::High,   "arm_l_b"},
    {M::Special,         13.0f, 14.0f, 9,  4,  22, {2.0f, 20.5f, 8.5f, 10.5f},    1.0f, {1.4f, 6.0f},  24, 16, 7, HitClass::Launch, "arm_l_b"},
    {M::AirKick,         7.0f,  5.0f,  5,  6,  12, {6.0f, 1.0f, 9.5f, 8.0f},      0.4f, {3.0f, 1.8f},  15, 9,  4, HitClass::Body,   "leg_l_b"},
    {M::FrontKick,       8.0f,  6.0f,  7,  3,  15, {8.0f, 8.0f, 10.5f, 7.0f},     0.9f, {0.6f, 1.4f},  17, 11, 4, HitClass::Body,   "leg_l_b"},
    {M::Knee,            7.0f,  5.0f,  5,  3,  13, {2.0f, 12.0f, 7.5f, 7.0f},     1.5f, {0.3f, 1.7f},  20, 10, 5, HitClass::Body,   "leg_u_b"},
    {M::Sweep,           6.0f,  7.0f,  8,  4,  18, {6.0f, -1.0f, 11.5f, 6.0f},    0.8f, {0.3f, 2.6f},  24, 12, 5, HitClass::Low,    "leg_l_b"},
    {M::Roundhouse,      12.0f, 11.0f, 11, 3,  20, {4.0f, 16.0f, 8.5f, 8.0f},     2.0f, {4.2f, 3.0f},  20, 14, 6, HitClass::High,   "leg_l_f"},
    {M::BackFist,        5.5f,  4.0f,  5,  2,  12, {5.0f, 19.0f, 8.5f, 7.0f},     1.0f, {0.6f, 1.3f},  15, 9,  3, HitClass::High,   "arm_l_b"},
    {M::Elbow,           7.5f,  5.0f,  5,  3,  13, {3.0f, 19.0f, 6.5f, 7.0f},     1.4f, {0.4f, 1.5f},  17, 10, 4, HitClass::High,   "arm_u_f"},
    {M::BodyHook,        7.0f,  5.0f,  6,  3,  14, {4.0f, 12.0f, 8.0f, 7.5f},     1.2f, {0.4f, 1.4f},  19, 11, 4, HitClass::Body,   "arm_l_f"},
    {M::LowKick,         6.5f,  5.0f,  7,  3,  15, {6.0f, 4.0f, 9.5f, 6.0f},      1.2f, {0.3f, 1.2f},  18, 10, 4, HitClass::Low,    "leg_l_f"},
    {M::AxeKick,         12.5f, 11.0f, 12, 3,  20, {6.0f, 15.0f, 10.5f, 8.5f},    1.4f, {1.6f, 0.8f},  22, 14, 7, HitClass::High,   "leg_l_b"},
    {M::SpinKick,        13.0f, 12.0f, 13, 3,  20, {6.0f, 6.0f, 10.0f, 8.0f},     1.0f, {3.6f, 2.2f},  22, 14, 7, HitClass::Body,   "leg_l_b"},
    {M::JumpKnee,        10.0f, 8.0f,  8,  3,  16, {3.0f, 16.0f, 7.5f, 8.0f},     1.6f, {1.0f, 3.2f},  22, 12, 6, HitClass::Launch, "leg_u_b"},
    {M::Flurry,          3.2f,  12.0f, 6,  12, 14, {5.0f, 16.0f, 8.5f, 9.0f},     0.8f, {0.2f, 0.6f},  12, 8,  2, HitClass::High,   "arm_l_b"},
    {M::RushPunch,       11.0f, 10.0f, 10, 4,  18, {6.0f, 17.0f, 11.5f, 8.0f},    4.5f, {2.6f, 2.0f},  20, 13, 6, HitClass::High,   "arm_l_f"},
    {M::Tornado,         4.6f,  14.0f, 8,  9,  18, {6.0f, 10.0f, 9.5f, 8.0f},     1.2f, {0.3f, 0.7f},  14, 9,  3, HitClass::Body,   "leg_l_b"},
    {M::RisingUpper,     5.2f,  15.0f, 6,  9,  22, {2.0f, 23.0f, 7.5f, 10.0f},    1.0f, {0.3f, 1.1f},  22, 12, 3, HitClass::Launch, "arm_l_f"},
    {M::DiveKick,        14.0f, 13.0f, 12, 4,  18, {6.0f, 7.0f, 9.0f, 9.0f},      2.6f, {0.8f, 0.4f},  22, 14, 6, HitClass::Low,    "leg_l_b"},
    {M::DashKick,        13.0f, 12.0f, 9,  5,  20, {7.0f, 14.0f, 10.0f, 7.0f},    4.0f, {3.0f, 1.6f},  21, 13, 6, HitClass::Body,   "leg_l_b"},
    {M::MachPunch,       2.6f,  16.0f, 7,  12, 16, {5.0f, 13.0f, 8.5f, 9.5f},     0.8f, {0.15f, 0.4f}, 12, 8,  2, HitClass::High,   "arm_l_b"},
    {M::KiBlast,         9.0f,  12.0f, 8,  3,  20, {6.0f, 15.0f, 8.0f, 7.0f},     0.0f, {0.5f, 1.0f},  22, 12, 4, HitClass::High,   "arm_l_f"},
    {M::KiVolley,        3.6f,  15.0f, 7,  13, 18, {6.0f, 15.0f, 8.0f, 7.0f},     0.0f, {0.05f, 0.5f}, 16, 9,  2, HitClass::High,   "arm_l_b"},
    {M::KiBeam,          4.4f,  18.0f, 16, 18, 22, {6.0f, 12.0f, 8.0f, 7.0f},     0.0f, {0.15f, 0.4f}, 14, 9,  2, HitClass::Body,   "arm_l_f"},
    {M::ChargeFist,      18.0f, 16.0f, 18, 4,  20, {6.0f, 16.0f, 11.5f, 9.0f},    4.6f, {3.4f, 2.4f},  24, 15, 8, HitClass::High,   "arm_l_f"},
    {M::Vanish,          12.0f, 14.0f, 11, 3,  18, {4.0f, 22.0f, 10.0f, 10.0f},   0.6f, {0.6f, 0.6f},  22, 14, 6, HitClass::High,   "arm_l_b"},
    {M::AuraBurst,       10.0f, 14.0f, 9,  4,  20, {-14.0f, 0.0f, 30.0f, 30.0f},  0.0f, {1.2f, 3.4f},  26, 14, 6, HitClass::Launch, "arm_l_b"},
    {M::SwordSlash,      6.0f,  4.0f,  6,  4,  14, {12.0f, 14.0f, 14.0f, 21.0f},  1.0f, {0.6f, 0.8f},  16, 10, 4, HitClass::High,   "arm_l_f"},
    {M::SwordRise,       6.5f,  5.0f,  8,  3,  17, {8.0f, 16.0f, 17.0f, 23.0f},   0.8f, {0.5f, 1.6f},  22, 11, 5, HitClass::Launch, "arm_l_f"},
    {M::SwordChop,       9.0f,  7.0f,  10, 3,  16, {13.0f, 13.0f, 15.0f, 20.0f},  1.2f, {0.9f, 0.5f},  18, 12, 6, HitClass::High,   "arm_l_f"},
    {M::SwordThrust,     8.0f,  6.0f,  7,  4,  16, {14.0f, 17.0f, 14.0f, 5.0f},   2.2f, {2.4f, 1.2f},  18, 11, 5, HitClass::Body,   "arm_l_f"},
    {M::SwordSpin,       6.0f,  8.0f,  9,  5,  18, {14.0f, 15.0f, 13.0f, 7.0f},   1.4f, {0.8f, 0.6f},  20, 12, 5, HitClass::High,   "arm_l_f"},
    {M::StoneThrow,      5.0f,  3.0f,  8,  2,  14, {8.0f, 22.0f, 3.0f, 3.0f},     0.0f, {0.9f, 1.3f},  15, 9,  3, HitClass::High,   "arm_l_f"},
    {M::PistolShot,      7.0f,  2.0f,  6,  2,  14, {11.0f, 22.0f, 3.0f, 2.0f},    0.0f, {0.6f, 1.0f},  16, 10, 3, HitClass::High,   "arm_l_f"},
    {M::RifleBlast,      3.2f,  3.0f,  8,  2,  20, {14.0f, 20.0f, 3.0f, 2.0f},    0.0f, {1.4f, 1.6f},  18, 10, 4, HitClass::Body,   "arm_l_f"},
    {M::LaserBolt,       12.0f, 3.0f,  8,  2,  16, {15.0f, 20.0f, 4.0f, 2.0f},    0.0f, {1.2f, 1.4f},  18, 11, 4, HitClass::Body,   "arm_l_f"},
    {M::KnifeJab,        3.5f,  2.0f,  4,  2,  9,  {12.0f, 17.0f, 12.0f, 8.0f},   1.2f, {0.4f, 0.6f},  13, 8,  2, HitClass::High,   "arm_l_f"},
    {M::KnifeSlash,      4.0f,  3.0f,  4,  2,  10, {10.0f, 13.0f, 13.0f, 14.0f},  0.8f, {0.5f, 0.7f},  14, 8,  3, HitClass::High,   "arm_l_f"},
    {M::KnifeStab,       5.0f,  4.0f,  5,  2,  12, {14.0f, 13.0f, 12.0f, 8.0f},   1.8f, {1.6f, 1.0f},  16, 10, 3, HitClass::Body,   "arm_l_f"},
    {M::NunWhip,         1.8f,  2.0f,  2,  3,  8,  {10.0f, 12.0f, 12.0f, 16.0f},  0.8f, {0.3f, 0.5f},  18, 7,  3, HitClass::High,   "arm_l_f"},
    {M::NunSpin,         1.6f,  3.0f,  2,  5,  8,  {10.0f, 12.0f, 12.0f, 16.0f},  0.6f, {0.3f, 0.5f},  19, 7,  3, HitClass::Body,   "arm_l_f"},
    {M::NunSmash,        3.0f,  3.0f,  2,  2,  10, {10.0f, 10.0f, 12.0f, 18.0f},  1.0f, {1.2f, 1.4f},  21, 9,  3, HitClass::High,   "arm_l_f"},
    {M::SwordBackhand,   6.0f,  4.0f,  6,  3,  14, {12.0f, 15.0f, 15.0f, 12.0f},  1.0f, {0.6f, 0.7f},  16, 10, 4, HitClass::High,   "arm_l_f"},
    {M::SwordSweep,      6.5f,  5.0f,  7,  3,  15, {11.0f, 2.0f, 20.0f, 10.0f},   1.4f, {0.6f, 0.6f},  17, 11, 4, HitClass::Low,    "arm_l_f"},
    {M::KnifeHook,       3.8f,  3.0f,  4,  2,  10, {10.0f, 13.0f, 12.0f, 12.0f},  0.8f, {0.5f, 0.7f},  14, 8,  3, HitClass::High,   "arm_l_f"},
    {M::NunSweep,        1.7f,  2.5f,  2,  4,  9,  {10.0f, 2.0f, 12.0f, 12.0f},   0.6f, {0.3f, 0.5f},  19, 7,  3, HitClass::Low,    "arm_l_f"},
    {M::SaberWhirl,      5.5f,  9.0f,  8,  9,  16, {6.0f, 14.0f, 20.0f, 24.0f},   1.2f, {0.35f, 0.9f}, 20, 12, 5, HitClass::High,   "arm_l_f"},
    {M::SaberDoubleSpin, 5.0f,  12.0f, 8,  17, 18, {6.0f, 14.0f, 20.0f, 24.0f},   1.6f, {0.3f, 0.8f},  20, 12, 5, HitClass::High,   "arm_l_f"},
    {M::SaberJumpSpin,   7.0f,  12.0f, 10, 9,  20, {6.0f, 14.0f, 20.0f, 30.0f},   1.8f, {0.5f, 1.8f},  24, 13, 6, HitClass::Launch, "arm_l_f"},
    {M::MagicWave,       9.0f,  8.0f,  8,  3,  16, {14.0f, 14.0f, 6.0f, 12.0f},   1.0f, {1.8f, 1.0f},  20, 12, 5, HitClass::Body,   "arm_l_f"},
    {M::HopBack,         0.1f,  4.0f,  3,  8,  10, {0.0f, 0.0f, 1.0f, 1.0f},      0.0f, {0.0f, 0.0f},  10, 4,  2, HitClass::High,   "torso"},
    {M::NoseWhip,        10.0f, 9.0f,  9,  4,  20, {9.0f, 22.0f, 34.0f, 4.0f},    0.0f, {1.0f, 1.6f},  22, 14, 6, HitClass::High,   "head"},
    {M::KiBomb,          18.0f, 18.0f, 20, 3,  22, {6.0f, 14.0f, 9.0f, 9.0f},     0.0f, {2.4f, 2.2f},  28, 14, 7, HitClass::Launch, "arm_l_f"},
    {M::PoleJab,         5.4f,  3.0f,  5,  2,  11, {12.0f, 6.0f, 14.0f, 10.0f},   1.0f, {0.6f, 0.7f},  14, 9,  3, HitClass::High,   "arm_l_f"},
    {M::PoleButt,        5.9f,  3.5f,  5,  3,  12, {8.0f, 4.0f, 14.0f, 22.0f},    0.8f, {0.5f, 1.4f},  16, 10, 3, HitClass::Launch, "arm_l_f"},
    {M::PoleSwing,       7.8f,  8.0f,  10, 4,  16, {12.0f, 2.0f, 28.0f, 38.0f},   1.0f, {0.9f, 0.8f},  18, 11, 4, HitClass::High,   "arm_l_f"},
    {M::PoleLunge,       8.3f,  8.0f,  10, 3,  17, {12.0f, 7.0f, 29.0f, 10.0f},   2.0f, {2.2f, 1.0f},  18, 11, 5, HitClass::Body,   "arm_l_f"},
    {M::AxeSwing,        7.5f,  5.0f,  7,  4,  15, {11.0f, 17.0f, 14.0f, 22.0f},  2.2f, {0.7f, 0.8f},  18, 11, 5, HitClass::High,   "arm_l_f"},
    {M::AxeHook,         7.0f,  5.0f,  7,  3,  16, {5.0f, 14.0f, 16.0f, 26.0f},   0.8f, {0.6f, 1.8f},  22, 12, 5, HitClass::Launch, "arm_l_f"},
    {M::AxeCleave,       11.0f, 8.0f,  11, 3,  18, {12.0f, 15.0f, 15.0f, 22.0f},  2.4f, {0.9f, 0.5f},  20, 13, 7, HitClass::High,   "arm_l_f"},
    {M::AxeWhirl,        7.0f,  8.0f,  10, 6,  20, {-24.0f, 19.0f, 48.0f, 10.0f}, 1.2f, {0.9f, 0.7f},  20, 12, 5, HitClass::High,   "arm_l_f"},
    {M::TwinSlash,       5.4f,  4.0f,  5,  3,  11, {12.0f, 10.0f, 15.0f, 24.0f},  1.0f, {0.6f, 0.8f},  16, 10, 4, HitClass::High,   "arm_l_f"},
    {M::TwinReverse,     5.4f,  4.0f,  5,  3,  12, {10.0f, 15.0f, 14.0f, 10.0f},  1.0f, {0.6f, 1.2f},  16, 10, 4, HitClass::High,   "arm_l_f"},
    {M::TwinTwirl,       4.05f, 8.0f,  6,  9,  13, {12.0f, 6.0f, 16.0f, 28.0f},   1.0f, {0.3f, 0.8f},  20, 12, 4, HitClass::High,   "arm_l_f"},
    {M::TwinCyclone,     4.05f, 11.0f, 6,  16, 14, {-26.0f, 2.0f, 53.0f, 41.0f},  1.4f, {0.3f, 0.8f},  20, 12, 5, HitClass::High,   "arm_l_f"},
    {M::SpearJab,        3.9f,  2.5f,  5,  2,  10, {12.0f, 16.0f, 22.0f, 10.0f},  1.2f, {0.6f, 0.7f},  14, 9,  3, HitClass::High,   "arm_l_f"},
    {M::SpearStab,       4.7f,  3.0f,  6,  2,  12, {12.0f, 14.0f, 23.0f, 10.0f},  1.4f, {0.8f, 1.0f},  15, 9,  3, HitClass::Body,   "arm_l_f"},
    {M::SpearThrust,     5.6f,  4.0f,  7,  3,  14, {12.0f, 13.0f, 24.0f, 10.0f},  1.6f, {1.2f, 0.9f},  16, 10, 4, HitClass::Body,   "arm_l_f"},
    {M::SpearLunge,      7.1f,  6.0f,  9,  3,  16, {12.0f, 13.0f, 24.0f, 10.0f},  2.6f, {2.2f, 1.0f},  18, 11, 5, HitClass::Body,   "arm_l_f"},
    {M::SpearThrow,      9.0f,  4.0f,  9,  2,  14, {8.0f, 22.0f, 3.0f, 3.0f},     0.0f, {2.0f, 2.0f},  20, 10, 4, HitClass::Body,   "arm_l_f"},
    {M::HalberdSwing,    8.6f,  8.5f,  11, 4,  17, {12.0f, 2.0f, 28.0f, 38.0f},   1.0f, {1.0f, 0.8f},  19, 12, 4, HitClass::High,   "arm_l_f"},
    {M::ZweiSlash,       9.5f,  9.0f,  14, 4,  20, {12.0f, 14.0f, 24.0f, 36.0f},  1.4f, {1.5f, 0.9f},  20, 13, 5, HitClass::High,   "arm_l_f"},
    {M::ZweiBackhand,    9.0f,  8.5f,  13, 4,  19, {4.0f, 16.0f, 25.0f, 36.0f},   1.2f, {1.1f, 1.6f},  22, 13, 5, HitClass::Launch, "arm_l_f"},
    {M::ZweiCleave,      15.0f, 13.0f, 20, 4,  26, {14.0f, 12.0f, 24.0f, 34.0f},  2.2f, {1.4f, 0.6f},  24, 15, 8, HitClass::High,   "arm_l_f"},
    {M::ZweiSpin,        8.5f,  12.0f, 18, 6,  28, {-37.0f, 12.0f, 74.0f, 22.0f}, 0.8f, {1.6f, 0.9f},  22, 13, 6, HitClass::High,   "arm_l_f"},
    {M::ZweiHalfJab,     5.2f,  3.0f,  5,  2,  10, {12.0f, 16.0f, 20.0f, 10.0f},  1.2f, {0.6f, 0.7f},  14, 9,  3, HitClass::High,   "arm_l_f"},
    {M::ZweiHalfStab,    6.0f,  3.5f,  6,  2,  12, {12.0f, 14.0f, 21.0f, 10.0f},  1.4f, {0.8f, 1.0f},  15, 9,  3, HitClass::Body,   "arm_l_f"},
    {M::ZweiHalfThrust,  7.4f,  5.0f,  8,  3,  15, {12.0f, 13.0f, 22.0f, 10.0f},  1.8f, {1.8f, 0.9f},  17, 10, 4, HitClass::Body,   "arm_l_f"},

};
// clang-format on
static_assert(std::size(BASE) == MOVE_COUNT);

// Extra data for moves that hit more than once. A move without a row keeps the `hits` and
// `hit_interval` that `MoveDef` starts with.
struct MultiHit {
    MoveId id;
    // Counts the first hit too, so a move with 4 hits has 3 re-hits.
    std::uint8_t hits;
    // Frames from one hit to the next, measured from the first active frame. `Flurry` starts up
    // for 6 frames and has interval 3, so its hits fall on frames 6, 9, 12 and 15.
    std::uint8_t interval;
};

// Rows may stand in any order, since `build_defs` places them by id; if a move had two rows, the
// later one would win. The numbers are tied to the active frames in `BASE`: the last hit of
// `SaberWhirl` comes 8 frames after the first, on the last of its 9 active frames, so cutting
// `active` to 8 stops the build.
constexpr MultiHit MULTI_HITS[] = {
    {M::Flurry, 4, 3},     {M::Tornado, 3, 3},         {M::RisingUpper, 3, 3},   {M::MachPunch, 6, 2},
    {M::KiVolley, 4, 4},   {M::KiBeam, 4, 3},          {M::SwordSpin, 2, 3},     {M::NunWhip, 2, 2},
    {M::NunSpin, 3, 2},    {M::NunSweep, 2, 2},        {M::SaberWhirl, 2, 8},    {M::SaberDoubleSpin, 3, 8},
    {M::SaberJumpSpin, 2, 8}, {M::AxeWhirl, 2, 3},     {M::TwinTwirl, 3, 3},     {M::TwinCyclone, 4, 4},
    {M::ZweiSpin, 2, 3},
};
// Adding or removing a row means changing this number as well. It checks only the count; the
// timing is checked by `last_hits_are_active`.
static_assert(std::size(MULTI_HITS) == 17);

// Gives a move a projectile or beam. Having a row changes how `reach` measures the move: from the
// shot's figures instead of from the hitbox and lunge.
struct ShotRow {
    MoveId id;
    // The `kind` inside selects the formula in `reach` and matters to the cancel window. The count
    // and interval of `KiVolley`, 4 and 4, match its row in `MULTI_HITS`, so a change to one calls
    // for a look at the other.
    ShotSpec shot;
};

// Columns: move, {spawn {x, y, w, h}, speed, beam length, count, interval, life, rehit, kind}.
// clang-format off
constexpr ShotRow SHOTS[] = {
    {M::KiBlast, {{9.5f, 19.5f, 5.0f, 5.0f}, 4.0f, 0.0f, 1, 1, 22, 0, ShotKind::Aimed}},
    {M::KiVolley, {{10.5f, 21.0f, 4.0f, 4.0f}, 4.5f, 0.0f, 4, 4, 20, 0, ShotKind::Aimed}},
    {M::KiBeam, {{10.5f, 19.5f, 0.0f, 7.0f}, 12.0f, 72.0f, 1, 1, 18, 3, ShotKind::Beam}},
    {M::PistolShot, {{13.0f, 23.0f, 3.0f, 2.0f}, 6.5f, 0.0f, 1, 1, 22, 0, ShotKind::Aimed}},
    {M::RifleBlast, {{15.5f, 21.0f, 3.0f, 3.0f}, 5.0f, 0.0f, 3, 0, 11, 0, ShotKind::Aimed}},
    {M::LaserBolt, {{17.0f, 21.0f, 8.0f, 2.0f}, 8.0f, 0.0f, 1, 1, 16, 0, ShotKind::Aimed}},
    {M::MagicWave, {{25.5f, 21.0f, 5.0f, 12.0f}, 3.0f, 0.0f, 1, 1, 13, 0, ShotKind::Wave}},
    {M::KiBomb, {{7.0f, 29.0f, 9.0f, 9.0f}, 4.0f, 0.0f, 1, 1, 23, 0, ShotKind::Aimed}},
};
// clang-format on
static_assert(std::size(SHOTS) == 8);

// Merges the tables into one record per move while compiling. `BASE` is read by position and fills
// the fields each move has; the sparse tables and the single flags are then written by id into
// fields the first loop leaves alone.
constexpr std::array<MoveDef, MOVE_COUNT> build_defs() {
    // The braces give each record the defaults of `MoveDef`, which is what remains in `hits`,
    // `shot`, `vanish`, `thrown` and `hop_back` for moves not named further down.
    std::array<MoveDef, MOVE_COUNT> defs{};
    for (std::size_t i = 0; i < MOVE_COUNT; ++i) {
        const BaseRow& r = BASE[i];
        MoveDef& d = defs[i];
        d.id = r.id;
        d.damage = r.damage;
        d.stamina_cost = r.stamina_cost;
        d.startup = r.startup;
        d.active = r.active;
        d.recovery = r.recovery;
        d.hitbox = r.hitbox;
        d.lunge = r.lunge;
        d.knockback = r.knockback;
        d.hit_stun = r.hit_stun;
        d.block_stun = r.block_stun;
        d.hit_stop = r.hit_stop;
        d.hit_class = r.hit_class;
        d.strike_bone = r.strike_bone;
        // True for `AirKick` alone. Other moves whose names suggest a jump, such as `JumpKnee` and
        // `DiveKick`, stay false.
        d.air_only = r.id == M::AirKick;
    }
    // Indexing by the row's id is right only because `defs[i]` belongs to move value i, as
    // asserted after `DEFS`.
    for (const MultiHit& h : MULTI_HITS) {
        defs[index(h.id)].hits = h.hits;
        defs[index(h.id)].hit_interval = h.interval;
    }
    for (const ShotRow& s : SHOTS) defs[index(s.id)].shot = s.shot;
    // Makes `reach` answer a fixed 100 for this move, whatever its hitbox says.
    defs[index(M::Vanish)].vanish = true;
    // The two thrown moves have no row in `SHOTS`; this flag is what keeps `reach` from measuring
    // them by their 3 by 3 hitbox.
    defs[index(M::StoneThrow)].thrown = true;
    defs[index(M::SpearThrow)].thrown = true;
    // `HopBack` is the one move given a value here, and its lunge in `BASE` is 0, so the backward
    // movement is not expressed as a negative lunge.
    defs[index(M::HopBack)].hop_back = 4.0f;
    return defs;
}

// Built once, at compile time, and constant from then on. An index out of range inside
// `build_defs` would therefore be a compile error, not a fault at run time.
constexpr std::array<MoveDef, MOVE_COUNT> DEFS = build_defs();

// `base_move_def` indexes by move value and does not compare ids, so two swapped rows would
// silently give each move the other's frame data. Together with the row count this proves one row
// per move.
constexpr bool rows_in_value_order() {
    for (std::size_t i = 0; i < MOVE_COUNT; ++i)
        if (index(BASE[i].id) != i) return false;
    return true;
}
static_assert(rows_in_value_order(), "frame data rows follow the move ids");

// The last hit of a multi-hit move, at frame startup + (hits - 1) * interval, falls inside its active frames.
constexpr bool last_hits_are_active() {
    // Runs over the merged records, so it sees `active` from `BASE` and `hits` from `MULTI_HITS`
    // together. For `SaberDoubleSpin` the last hit lies (3 - 1) * 8 = 16 frames after the first,
    // and 16 < 17 passes. A single-hit move with no active frames would fail as well, because 0 >=
    // 0.
    for (const MoveDef& d : DEFS)
        if ((d.hits - 1) * d.hit_interval >= d.active) return false;
    return true;
}
// `rehits_on` refuses frames after the active ones, so a hit planned too late would never land and
// the move would quietly lose damage. This turns such a table edit into a build error.
static_assert(last_hits_are_active(), "every hit of a multi-hit move lands in its active frames");

// a^b for b >= 0 by repeated squaring in single precision: the same on every machine, unlike powf.
float powi(float a, int b) {
    // Starting from 1 makes b = 0 return 1. For a = 0.72 and b = 3, the low bit sets r to 0.72, a
    // becomes 0.5184, the next bit makes r = 0.373248, and b reaches 0. Each product is rounded,
    // so regrouping the multiplications may change the last digits of the result.
    float r = 1.0f;
    for (;;) {
        if (b & 1) r *= a;
        b /= 2;
        // Leaves before squaring `a` once more; that product would not be used and could overflow
        // for a large `a`.
        if (b == 0) break;
        a *= a;
    }
    return r;
}

}  // namespace

// These four share the range check in `texts_of`, so they may be called with any value. The views
// refer to string literals and can be kept for the whole run.
std::string_view name(MoveId m) { return texts_of(m).name; }
std::string_view label(MoveId m) { return texts_of(m).label; }
std::string_view short_label(MoveId m) { return texts_of(m).short_label; }
std::string_view clip(MoveId m) { return texts_of(m).clip; }

// The reverse of `name`: an exact, case-sensitive comparison against up to 80 names. "Heavy" is
// found, while the label "Overhand" and the clip "overhand" are not. Empty text finds nothing
// either, as no move has an empty name.
std::optional<MoveId> from_name(std::string_view text) {
    for (std::size_t i = 0; i < MOVE_COUNT; ++i)
        if (NAMES[i] == text) return static_cast<MoveId>(i);
    return std::nullopt;
}

// A view of the constant array, in move value order, so position i names move value i and no copy
// is made.
std::span<const std::string_view> names() { return NAMES; }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Frame data queries

MoveDef base_move_def(MoveId m) {
    // NOTE: a value outside the 80 moves (such as 80, "no move") gets an empty record that cannot hit.
    if (index(m) >= MOVE_COUNT) {
        MoveDef none{};
        // Keeps the value that was asked for, so the caller can still tell from the record which
        // id it came from.
        none.id = m;
        return none;
    }
    // Returns a copy, so a caller may adjust the record, for example its hitbox width for a held
    // weapon, without touching the shared table.
    return DEFS[index(m)];
}

float lunge_travel(const MoveDef& d) {
    // A record with no active frames is counted as having one, so its travel is lunge * 0.72
    // instead of 0.
    const int n = d.active == 0 ? 1 : d.active;
    // The factor 0.72 appears three times and must be the same in each place, or the closed form
    // no longer equals the sum.
    return d.lunge * 0.72f * (1.0f - powi(0.72f, n)) / (1.0f - 0.72f);
}

// Estimates how far in front the move can hit. The tests run from special to general: the fixed
// answers for `vanish` and `thrown` come first, then moves without a shot, then beams, and what is
// left is a flying shot.
float reach(const MoveDef& d) {
    if (d.vanish) return 100.0f;
    // Has to come before the hitbox formula: `StoneThrow` has no shot, so it would otherwise get 8
    // + 3 + 0 + 6 = 17 instead of 72.
    if (d.thrown) return 72.0f;
    // Far edge of the hitbox plus the lunge and a fixed 6. For `Jab` this is 5 + 8.5 + 0.99 + 6,
    // about 20.5. Returning here also guarantees that the shot exists when it is read below.
    if (!d.shot) return d.hitbox.x + d.hitbox.w + lunge_travel(d) + 6.0f;
    const ShotSpec& s = *d.shot;
    // A beam is measured by its length; its speed and life play no part. `KiBeam` gives 10.5 + 72
    // + 6 = 88.5.
    if (s.kind == ShotKind::Beam) return s.spawn.x + s.beam_length + 6.0f;
    // A shot moves on one tick fewer than its life. The subtraction is done in `int` and clamped,
    // so a life of 0 gives no flight instead of a negative distance.
    const auto flight_ticks = static_cast<float>(std::max(static_cast<int>(s.life) - 1, 0));
    // Spawn position, flight distance, half the shot's width and the fixed 6. `MagicWave` has life
    // 13 and so flies 12 ticks: 25.5 + 3 * 12 + 2.5 + 6 = 70. Its own hitbox is not consulted.
    return s.spawn.x + s.speed * flight_ticks + s.spawn.w * 0.5f + 6.0f;
}

// Tells whether `frame` lies in the opening part of the recovery in which the move may be
// cancelled. `Jab` ends its active frames at 4 + 2 = 6 and has recovery 10, so the window is 5
// frames long: 6 to 10.
bool in_cancel_window(const MoveDef& d, std::uint8_t frame) {
    // The sum is narrowed to 8 bits, so startup and active together must stay below 256; the
    // largest in the table is 34, for `KiBeam`.
    const auto end_of_active = static_cast<std::uint8_t>(d.startup + d.active);
    // Ki moves that fire aimed shots may be cancelled over their whole recovery.
    const bool fires_aimed_ki = is_ki(d.id) && d.shot && d.shot->kind == ShotKind::Aimed;
    // The ordinary window is half the recovery, rounded down, so a recovery of 9 gives 4 frames; a
    // recovery under 8 gives 3. The beam kind does not count as aimed, so `KiBeam` with recovery
    // 22 gets 11 frames, not 22.
    const int length = fires_aimed_ki ? d.recovery : (d.recovery >= 8 ? d.recovery / 2 : 3);
    // The first comparison is what excludes startup and active frames: the difference is computed
    // in `int`, is negative for them, and would pass the second test.
    return frame >= end_of_active && frame - end_of_active < length;
}

// Whether a multi-hit move strikes again on this frame. Re-hits fall on whole multiples of the
// interval after the first active frame: `Flurry`, with startup 6 and interval 3, answers true on
// 9, 12 and 15. The function keeps no state, so the caller must supply the frame of the last hit.
bool rehits_on(const MoveDef& d, std::uint8_t frame, std::uint8_t prev_hit_frame) {
    if (d.hits < 2) return false;
    if (frame <= d.startup) return false;  // the first hit is not a re-hit
    // Asking again on the frame that already hit gives false, so a move whose frame has not
    // advanced cannot hit twice on it.
    if (frame == prev_hit_frame) return false;
    // The first frame after the active ones is already too late. For the moves in the table this
    // cuts off no planned hit, as `last_hits_are_active` has shown.
    if (frame >= d.startup + d.active) return false;
    const int k = frame - d.startup;
    // An interval of 0 would make the modulo below divide by zero; raising it to 1 allows a re-hit
    // on each frame instead, up to the hit count.
    const int interval = std::max<int>(d.hit_interval, 1);
    // The second test enforces the hit count when the active frames outlast the hits. `KiBeam` is
    // active on frames 16 to 33 with 4 hits at interval 3: frames 19, 22 and 25 re-hit, while
    // frame 28 has k = 12 and 12 / 3 = 4, which is no longer below 4.
    return k % interval == 0 && k / interval < d.hits;
}

}  // namespace moves
