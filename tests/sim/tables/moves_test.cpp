/*
 * Pins the move tables and the queries computed from them: ids and texts, groups, base records,
 * reach, cancel windows and re-hits. Table tests compare hand-written rows with what
 * base_move_def() gives, and several then walk moves::ALL so that a value turning up on an
 * unlisted move fails too. Those walks rely on ALL holding all 80 moves in value order, which the
 * first test checks. Query tests start from a base record, in some cases overwrite fields of their
 * own copy to reach an edge, and pass it to the query. The tests share no state, so they can run
 * in any order.
 */
#include "sim/tables/moves.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>

using moves::HitClass;
using moves::MoveDef;
using moves::MoveId;
using moves::ShotKind;

namespace {

// Names the move in a failure message; inside a loop over the moves the failing line alone would
// not tell which one broke.
std::string trace_of(MoveId m) { return std::string(moves::name(m)); }

// Single-precision results are checked to within one step of the float.
void expect_within_one_ulp(float actual, float expected) {
    // Both bounds are inclusive, so the expected float and its two direct neighbours pass. A NaN
    // result fails, since comparisons with NaN are false. For an expected 0 the neighbours are the
    // smallest subnormals, which leaves practically no slack.
    EXPECT_GE(actual, std::nextafter(expected, -INFINITY));
    EXPECT_LE(actual, std::nextafter(expected, INFINITY));
}

// The clip name rule written independently of the table: `_` before every capital but the first, lower case.
std::string snake_case(std::string_view name) {
    // "KiBeam" gives "ki_beam": K is at index 0 and gets no underscore, B does. The casts to
    // unsigned char are needed because isupper and tolower are undefined for negative char values.
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i]))) out += '_';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Ids and names

TEST(MoveIds, TheValueIsTheIndexAndAllListsTheMovesInValueOrder) {
    // One byte is enough for the values 0 to 79.
    EXPECT_EQ(sizeof(MoveId), 1u);
    EXPECT_EQ(moves::index(MoveId::Jab), 0u);
    EXPECT_EQ(moves::index(MoveId::KiBlast), 23u);
    EXPECT_EQ(moves::index(MoveId::PoleJab), 55u);
    EXPECT_EQ(moves::index(MoveId::ZweiHalfThrust), 79u);
    ASSERT_EQ(moves::ALL.size(), 80u);
    // With the four anchors above this fixes the numbering: inserting or swapping a move shifts an
    // index and fails here. Tables laid out in value order, such as names(), can then be addressed
    // by index(m).
    for (std::size_t i = 0; i < moves::ALL.size(); ++i) EXPECT_EQ(moves::index(moves::ALL[i]), i);
}

TEST(MoveIds, NamesLabelsShortLabelsAndClipsFollowTheTable) {
    struct Case {
        MoveId id;
        const char* name;
        const char* label;
        const char* short_label;
        const char* clip;
    };
    // Heavy and Special are the rows where the name differs from label and clip; the others show
    // how labels and short labels depart from the name. Short labels need not be unique: "Rise"
    // and "Whip" each stand for two moves.
    const Case cases[] = {
        {MoveId::Jab, "Jab", "Jab", "Jab", "jab"},
        {MoveId::Heavy, "Heavy", "Overhand", "Over", "overhand"},
        {MoveId::Special, "Special", "Uppercut", "Upper", "uppercut"},
        {MoveId::AirKick, "AirKick", "Air kick", "AirK", "air_kick"},
        {MoveId::JumpKnee, "JumpKnee", "Flying knee", "FKnee", "jump_knee"},
        {MoveId::RisingUpper, "RisingUpper", "Rising dragon", "Rise", "rising_upper"},
        {MoveId::KiBeam, "KiBeam", "Ki beam", "Beam", "ki_beam"},
        {MoveId::SwordRise, "SwordRise", "Rising cut", "Rise", "sword_rise"},
        {MoveId::NunWhip, "NunWhip", "Whip", "Whip", "nun_whip"},
        {MoveId::SaberDoubleSpin, "SaberDoubleSpin", "Double spin", "Spin2", "saber_double_spin"},
        {MoveId::NoseWhip, "NoseWhip", "Nose whip", "Whip", "nose_whip"},
        {MoveId::AxeSwing, "AxeSwing", "Axe swing", "AxSwng", "axe_swing"},
        {MoveId::ZweiBackhand, "ZweiBackhand", "Zweihander backhand", "ZBackh", "zwei_backhand"},
        {MoveId::ZweiHalfJab, "ZweiHalfJab", "Half-sword jab", "HsJab", "zwei_half_jab"},
        {MoveId::ZweiHalfThrust, "ZweiHalfThrust", "Half-sword thrust", "HsThrs", "zwei_half_thrust"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(moves::name(c.id), c.name);
        EXPECT_EQ(moves::label(c.id), c.label);
        EXPECT_EQ(moves::short_label(c.id), c.short_label);
        EXPECT_EQ(moves::clip(c.id), c.clip);
    }
}

TEST(MoveIds, EveryClipIsTheSnakeCaseNameSaveOverhandAndUppercutAndAllAreDistinct) {
    // The set holds views, not copies, so it counts on the clip texts staying alive after each
    // call returns.
    std::set<std::string_view> clips;
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(trace_of(m));
        // These two have the clips "overhand" and "uppercut", which the snake case rule would not
        // produce. Skipping them also skips the six-character check on their short labels; their
        // clips are added after the loop so that they still count for distinctness.
        if (m == MoveId::Heavy || m == MoveId::Special) continue;
        EXPECT_EQ(moves::clip(m), snake_case(moves::name(m)));
        EXPECT_LE(moves::short_label(m).size(), 6u);
        clips.insert(moves::clip(m));
    }
    clips.insert(moves::clip(MoveId::Heavy));
    clips.insert(moves::clip(MoveId::Special));
    // A clip shared by two moves would be stored once and leave fewer than 80 entries.
    EXPECT_EQ(clips.size(), 80u);
}

TEST(MoveIds, EveryNameReadsBackAsItsMoveAndOnlyExactNamesAreKnown) {
    ASSERT_EQ(moves::names().size(), 80u);
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(trace_of(m));
        // Checks the order of names() as well as its content: entry i must belong to the move with
        // value i.
        EXPECT_EQ(moves::names()[moves::index(m)], moves::name(m));
        EXPECT_EQ(moves::from_name(moves::name(m)), m);
    }
    // Near misses: wrong case, padding, a label, a clip, a trailing character and a number. The
    // empty text matters because name() gives it for a value past the last move, and it must not
    // read back as a move.
    for (const char* bad : {"jab", "JAB", "", " Jab", "Jab ", "Overhand", "overhand", "Heavy2", "80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(moves::from_name(bad).has_value());
    }
}

TEST(MoveIds, AValuePastTheLastMoveHasNoTextsAndAnEmptyRecord) {
    // The first value after ZweiHalfThrust, which is 79.
    const auto none = static_cast<MoveId>(80);
    EXPECT_EQ(moves::name(none), "");
    EXPECT_EQ(moves::label(none), "");
    EXPECT_EQ(moves::clip(none), "");
    const MoveDef d = moves::base_move_def(none);
    // The record keeps the id it was asked for, so the id does not tell an empty record from a
    // real one.
    EXPECT_EQ(d.id, none);
    EXPECT_EQ(d.active, 0);
    EXPECT_EQ(d.damage, 0.0f);
    EXPECT_FALSE(d.shot.has_value());
}

TEST(MoveGroups, GroupsHoldTheirNamedMoves) {
    EXPECT_EQ(moves::FIST_MOVES.size(), 11u);
    EXPECT_EQ(moves::WEAPON_MOVES.size(), 43u);
    EXPECT_EQ(moves::KI_MOVES.size(), 7u);
    // Weapon moves: SwordSlash..MagicWave less the throw and gun moves 34..37, and PoleJab..ZweiHalfThrust
    // less SpearThrow.
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(trace_of(m));
        const std::size_t i = moves::index(m);
        // The ranges hold 5, 14 and 25 moves, 44 in all; without SpearThrow that leaves the 43
        // asserted above. Values 52 to 54 lie between the ranges and are no weapon moves. The
        // numbers are indices, so renumbering the moves means revising this line.
        const bool weapon = ((i >= 29 && i <= 33) || (i >= 38 && i <= 51) || i >= 55) && m != MoveId::SpearThrow;
        EXPECT_EQ(moves::is_weapon(m), weapon);
        // No move is in two of the item groups.
        EXPECT_LE(int(moves::is_weapon(m)) + int(moves::is_throw(m)) + int(moves::is_gun(m)), 1);
    }
    EXPECT_TRUE(moves::is_fist(MoveId::ChargeFist));
    // Fist and ki moves may overlap: ChargeFist is in both groups. Only the weapon, throw and gun
    // groups exclude each other.
    EXPECT_TRUE(moves::is_ki(MoveId::ChargeFist));
    EXPECT_TRUE(moves::is_ki(MoveId::KiBomb));
    EXPECT_FALSE(moves::is_ki(MoveId::MagicWave));
    EXPECT_FALSE(moves::is_fist(MoveId::Elbow));
    EXPECT_TRUE(moves::is_throw(MoveId::SpearThrow));
    EXPECT_TRUE(moves::is_gun(MoveId::LaserBolt));
    EXPECT_FALSE(moves::is_weapon(MoveId::HopBack));
}

// ---------------------------------------------------------------------------------------------------
// Frame data tables

TEST(MoveData, BaseRowsCarryTheirTableValues) {
    struct Case {
        MoveId id;
        float damage, stamina;
        int startup, active, recovery;
        moves::Box box;
        float lunge;
        moves::Vec2 kb;
        int hit_stun, block_stun, hit_stop;
        HitClass cls;
        const char* bone;
    };
    // Boxes are x, y, width, height, and x may be negative to reach behind the fighter: AuraBurst
    // spans -14 to 16, and ZweiSpin -37 to 37. Floats are compared exactly, so the record must
    // hold the very float its decimal literal gives; a value computed on the way could miss by one
    // step.
    const Case cases[] = {
        {MoveId::Jab, 4.5f, 3, 4, 2, 10, {5, 18, 8.5f, 7}, 0.8f, {0.5f, 1.2f}, 14, 8, 3, HitClass::High, "arm_l_b"},
        {MoveId::Special, 13, 14, 9, 4, 22, {2, 20.5f, 8.5f, 10.5f}, 1, {1.4f, 6}, 24, 16, 7, HitClass::Launch, "arm_l_b"},
        {MoveId::Sweep, 6, 7, 8, 4, 18, {6, -1, 11.5f, 6}, 0.8f, {0.3f, 2.6f}, 24, 12, 5, HitClass::Low, "leg_l_b"},
        {MoveId::MachPunch, 2.6f, 16, 7, 12, 16, {5, 13, 8.5f, 9.5f}, 0.8f, {0.15f, 0.4f}, 12, 8, 2, HitClass::High,
         "arm_l_b"},
        {MoveId::AuraBurst, 10, 14, 9, 4, 20, {-14, 0, 30, 30}, 0, {1.2f, 3.4f}, 26, 14, 6, HitClass::Launch, "arm_l_b"},
        {MoveId::NunSweep, 1.7f, 2.5f, 2, 4, 9, {10, 2, 12, 12}, 0.6f, {0.3f, 0.5f}, 19, 7, 3, HitClass::Low, "arm_l_f"},
        {MoveId::HopBack, 0.1f, 4, 3, 8, 10, {0, 0, 1, 1}, 0, {0, 0}, 10, 4, 2, HitClass::High, "torso"},
        {MoveId::NoseWhip, 10, 9, 9, 4, 20, {9, 22, 34, 4}, 0, {1, 1.6f}, 22, 14, 6, HitClass::High, "head"},
        {MoveId::TwinTwirl, 4.05f, 8, 6, 9, 13, {12, 6, 16, 28}, 1, {0.3f, 0.8f}, 20, 12, 4, HitClass::High, "arm_l_f"},
        {MoveId::ZweiSpin, 8.5f, 12, 18, 6, 28, {-37, 12, 74, 22}, 0.8f, {1.6f, 0.9f}, 22, 13, 6, HitClass::High,
         "arm_l_f"},
        {MoveId::ZweiHalfThrust, 7.4f, 5, 8, 3, 15, {12, 13, 22, 10}, 1.8f, {1.8f, 0.9f}, 17, 10, 4, HitClass::Body,
         "arm_l_f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of(c.id));
        const MoveDef d = moves::base_move_def(c.id);
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.damage, c.damage);
        EXPECT_EQ(d.stamina_cost, c.stamina);
        EXPECT_EQ(d.startup, c.startup);
        EXPECT_EQ(d.active, c.active);
        EXPECT_EQ(d.recovery, c.recovery);
        EXPECT_EQ(d.hitbox.x, c.box.x);
        EXPECT_EQ(d.hitbox.y, c.box.y);
        EXPECT_EQ(d.hitbox.w, c.box.w);
        EXPECT_EQ(d.hitbox.h, c.box.h);
        EXPECT_EQ(d.lunge, c.lunge);
        EXPECT_EQ(d.knockback.x, c.kb.x);
        EXPECT_EQ(d.knockback.y, c.kb.y);
        EXPECT_EQ(d.hit_stun, c.hit_stun);
        EXPECT_EQ(d.block_stun, c.block_stun);
        EXPECT_EQ(d.hit_stop, c.hit_stop);
        EXPECT_EQ(d.hit_class, c.cls);
        EXPECT_EQ(d.strike_bone, c.bone);
    }
}

TEST(MoveData, OnlyTheListedMovesHitMoreThanOnce) {
    struct Case {
        MoveId id;
        int hits, interval;
    };
    const Case multi[] = {
        {MoveId::Flurry, 4, 3},        {MoveId::Tornado, 3, 3},       {MoveId::RisingUpper, 3, 3},
        {MoveId::MachPunch, 6, 2},     {MoveId::KiVolley, 4, 4},      {MoveId::KiBeam, 4, 3},
        {MoveId::SwordSpin, 2, 3},     {MoveId::NunWhip, 2, 2},       {MoveId::NunSpin, 3, 2},
        {MoveId::NunSweep, 2, 2},      {MoveId::SaberWhirl, 2, 8},    {MoveId::SaberDoubleSpin, 3, 8},
        {MoveId::SaberJumpSpin, 2, 8}, {MoveId::AxeWhirl, 2, 3},      {MoveId::TwinTwirl, 3, 3},
        {MoveId::TwinCyclone, 4, 4},   {MoveId::ZweiSpin, 2, 3},
    };
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(trace_of(m));
        // What a move outside the list must have: a single hit and no interval. A move that gains
        // a second hit therefore fails until it is added to the list.
        int hits = 1, interval = 0;
        for (const auto& c : multi)
            if (c.id == m) hits = c.hits, interval = c.interval;
        const MoveDef d = moves::base_move_def(m);
        EXPECT_EQ(d.hits, hits);
        EXPECT_EQ(d.hit_interval, interval);
    }
}

TEST(MoveData, EightMovesFireTheirShots) {
    struct Case {
        MoveId id;
        ShotKind kind;
        moves::Box spawn;
        float speed, beam_length;
        int count, interval, life, rehit;
    };
    const Case cases[] = {
        {MoveId::KiBlast, ShotKind::Aimed, {9.5f, 19.5f, 5, 5}, 4, 0, 1, 1, 22, 0},
        {MoveId::KiVolley, ShotKind::Aimed, {10.5f, 21, 4, 4}, 4.5f, 0, 4, 4, 20, 0},
        {MoveId::KiBeam, ShotKind::Beam, {10.5f, 19.5f, 0, 7}, 12, 72, 1, 1, 18, 3},
        {MoveId::PistolShot, ShotKind::Aimed, {13, 23, 3, 2}, 6.5f, 0, 1, 1, 22, 0},
        {MoveId::RifleBlast, ShotKind::Aimed, {15.5f, 21, 3, 3}, 5, 0, 3, 0, 11, 0},
        {MoveId::LaserBolt, ShotKind::Aimed, {17, 21, 8, 2}, 8, 0, 1, 1, 16, 0},
        {MoveId::MagicWave, ShotKind::Wave, {25.5f, 21, 5, 12}, 3, 0, 1, 1, 13, 0},
        {MoveId::KiBomb, ShotKind::Aimed, {7, 29, 9, 9}, 4, 0, 1, 1, 23, 0},
    };
    int with_shot = 0;
    // Each has_value() adds 0 or 1. A total of 8, together with the eight rows checked below,
    // means that no other move carries a shot.
    for (MoveId m : moves::ALL) with_shot += moves::base_move_def(m).shot.has_value();
    EXPECT_EQ(with_shot, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of(c.id));
        // Copies the optional, so the checks below do not depend on how long the record lives.
        const auto shot = moves::base_move_def(c.id).shot;
        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(shot->kind, c.kind);
        EXPECT_EQ(shot->spawn.x, c.spawn.x);
        EXPECT_EQ(shot->spawn.y, c.spawn.y);
        EXPECT_EQ(shot->spawn.w, c.spawn.w);
        EXPECT_EQ(shot->spawn.h, c.spawn.h);
        EXPECT_EQ(shot->speed, c.speed);
        EXPECT_EQ(shot->beam_length, c.beam_length);
        EXPECT_EQ(shot->count, c.count);
        EXPECT_EQ(shot->interval, c.interval);
        EXPECT_EQ(shot->life, c.life);
        EXPECT_EQ(shot->rehit, c.rehit);
    }
}

TEST(MoveData, FlagsAndHopBelongToTheirMovesOnly) {
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(trace_of(m));
        const MoveDef d = moves::base_move_def(m);
        // Comparing the flag with a condition tests both directions: it must be set on the named
        // move and clear on the rest.
        EXPECT_EQ(d.air_only, m == MoveId::AirKick);
        EXPECT_EQ(d.vanish, m == MoveId::Vanish);
        EXPECT_EQ(d.thrown, m == MoveId::StoneThrow || m == MoveId::SpearThrow);
        EXPECT_EQ(d.hop_back, m == MoveId::HopBack ? 4.0f : 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------------
// Frame data queries

TEST(MoveReach, LungeTravelDampsTheLungeOverTheActiveFrames) {
    struct Case {
        const char* what;
        float lunge;
        int active;
        float travel;
    };
    // The speed is multiplied by 0.72 before each frame's step, the first included, and the steps
    // are added up. For Jab that is 0.8 x 0.72 = 0.576, then 0.576 x 0.72 = 0.41472, together
    // 0.99072. This is why a lunge of 1 over a single frame travels 0.72 and not 1.
    const Case cases[] = {
        // The float steps land a step or two from the exact decimal (0.99072, 2.0172170, 8.6497782).
        {"Jab: 0.8 over 2 frames", 0.8f, 2, 0.990720093f},
        {"Flurry: 0.8 over 12 frames", 0.8f, 12, 2.01721716f},
        {"ChargeFist: 4.6 over 4 frames", 4.6f, 4, 8.64977932f},
        {"no active frames count as one", 1.0f, 0, 0.72f},
        {"one active frame", 1.0f, 1, 0.72f},
        {"no lunge", 0.0f, 5, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Jab only supplies a valid record; the lunge and the active count are overwritten with
        // those of the case.
        MoveDef d = moves::base_move_def(MoveId::Jab);
        d.lunge = c.lunge;
        d.active = static_cast<std::uint8_t>(c.active);
        expect_within_one_ulp(moves::lunge_travel(d), c.travel);
    }
}

TEST(MoveReach, ReachFollowsTheMoveKind) {
    struct Case {
        MoveId id;
        float reach;
    };
    // For aimed shots and waves the flight counts life - 1 frames: KiBlast lives 22 frames and
    // flies 4 x 21 = 84, then half the shot's width of 5 and the fixed 6 are added, 102 in all. A
    // beam adds its length instead of a flight. Where a shot decides the reach, the hitbox and
    // lunge play no part in the sum.
    const Case cases[] = {
        {MoveId::Vanish, 100},                             // teleports, whatever its box
        {MoveId::StoneThrow, 72},                          // thrown
        {MoveId::SpearThrow, 72},                          // thrown
        {MoveId::HopBack, 7},                              // 0 + 1 + 0 + 6
        {MoveId::Jab, 20.4907188f},                        // melee: 5 + 8.5 + lunge travel 0.99072 + 6
        {MoveId::ChargeFist, 32.1497803f},                 // ki, but melee: 6 + 11.5 + 8.64978 + 6
        {MoveId::AuraBurst, -14 + 30 + 0 + 6},             // a box reaching behind the fighter
        {MoveId::KiBeam, 88.5f},                           // 10.5 + 72 + 6
        {MoveId::KiBlast, 102},                            // 9.5 + 4 x 21 + 2.5 + 6
        {MoveId::RifleBlast, 73},                          // 15.5 + 5 x 10 + 1.5 + 6
        {MoveId::MagicWave, 70},                           // a wave: 25.5 + 3 x 12 + 2.5 + 6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of(c.id));
        expect_within_one_ulp(moves::reach(moves::base_move_def(c.id)), c.reach);
    }
}

TEST(MoveReach, AShotWithoutLifeDoesNotFlyBackwards) {
    MoveDef d = moves::base_move_def(MoveId::KiBlast);
    // Taken literally, life - 1 would be -1 frames and pull the reach back by 4, from 18 to 14.
    // The flight stops at zero instead, so lives 0 and 1 reach equally far.
    d.shot->life = 0;
    EXPECT_EQ(moves::reach(d), 9.5f + 2.5f + 6);
    d.shot->life = 1;
    EXPECT_EQ(moves::reach(d), 9.5f + 2.5f + 6);
}

TEST(MoveCancel, TheWindowOpensAfterTheActiveFrames) {
    struct Case {
        MoveId id;
        int first, last;  // the window's first and last frame
    };
    // The first frame is startup + active, and the last is the first plus the window's length less
    // one. Jab has 4 + 2 = 6 and half of 10 is 5 frames, so 6 to 10. KiBlast gets its whole
    // recovery of 20, so 11 to 30. The longer window needs both a ki move and an aimed shot; the
    // last three rows each lack one of these.
    const Case cases[] = {
        {MoveId::Jab, 6, 10},        // 4 + 2, half of recovery 10
        {MoveId::NunWhip, 5, 8},     // recovery 8: half
        {MoveId::Knee, 8, 13},       // half of 13, rounded down
        {MoveId::KiBlast, 11, 30},   // ki move with an aimed shot: the whole recovery
        {MoveId::KiVolley, 20, 37},  // likewise
        {MoveId::KiBomb, 23, 44},    // likewise
        {MoveId::KiBeam, 34, 44},    // its shot is a beam: half
        {MoveId::ChargeFist, 22, 31},  // a ki move without a shot: half
        {MoveId::PistolShot, 8, 14},   // an aimed shot that is not ki: half
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(trace_of(c.id));
        const MoveDef d = moves::base_move_def(c.id);
        // Probing one frame outside and one inside at both ends catches an off-by-one in either
        // direction. Frames 0 and 255 are the extremes of the eight-bit frame counter.
        EXPECT_FALSE(moves::in_cancel_window(d, static_cast<std::uint8_t>(c.first - 1)));
        EXPECT_TRUE(moves::in_cancel_window(d, static_cast<std::uint8_t>(c.first)));
        EXPECT_TRUE(moves::in_cancel_window(d, static_cast<std::uint8_t>(c.last)));
        EXPECT_FALSE(moves::in_cancel_window(d, static_cast<std::uint8_t>(c.last + 1)));
        EXPECT_FALSE(moves::in_cancel_window(d, 0));
        EXPECT_FALSE(moves::in_cancel_window(d, 255));
    }
}

TEST(MoveCancel, AShortRecoveryStillGivesThreeFramesAndTheEndOfActiveWrapsInEightBits) {
    MoveDef d = moves::base_move_def(MoveId::Jab);  // startup 4, active 2
    // Half of 7, rounded down, is 3, so the window is frames 6 to 8, the same as the minimum.
    d.recovery = 7;
    EXPECT_TRUE(moves::in_cancel_window(d, 8));
    EXPECT_FALSE(moves::in_cancel_window(d, 9));
    // Half of 0 would leave no window at all; the minimum of three keeps 6 to 8. Frame 5 is still
    // the second active frame and stays outside.
    d.recovery = 0;
    EXPECT_TRUE(moves::in_cancel_window(d, 8));
    EXPECT_FALSE(moves::in_cancel_window(d, 5));

    d.startup = 250;
    d.active = 10;  // ends at 260, which is frame 4 in eight bits
    d.recovery = 10;
    // After the wrap the window starts at frame 4 and lasts half of 10, so 4 to 8. Computing the
    // end of the active frames in a wider type would put the start at 260, which no eight-bit
    // frame reaches.
    EXPECT_FALSE(moves::in_cancel_window(d, 3));
    EXPECT_TRUE(moves::in_cancel_window(d, 4));
    EXPECT_TRUE(moves::in_cancel_window(d, 8));
    EXPECT_FALSE(moves::in_cancel_window(d, 9));
}

TEST(MoveRehits, AMultiHitMoveHitsAgainEveryIntervalWithinItsActiveFrames) {
    const MoveDef flurry = moves::base_move_def(MoveId::Flurry);  // startup 6, active 12, 4 hits every 3
    struct Case {
        int frame, prev;
        bool rehit;
    };
    // With k = frame - startup, a re-hit needs k to be a positive multiple of the interval, inside
    // the active frames, with k / interval below the hit count. Flurry hits first at 6 and again
    // at k = 3, 6 and 9, which are frames 9, 12 and 15. Frame 3 has k = -3, a multiple of 3 too,
    // so start-up must be ruled out separately.
    const Case cases[] = {
        {6, 0, false},    // the first hit is not a re-hit
        {7, 6, false},    // between hits
        {9, 6, true},     {12, 9, true}, {15, 12, true},
        {9, 9, false},    // the previous hit was on this very frame
        {18, 15, false},  // past the active frames
        {21, 15, false},  // k / 3 would be 5: past the active frames and the hit count
        {3, 0, false},    // still in start-up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " after " << c.prev);
        EXPECT_EQ(moves::rehits_on(flurry, static_cast<std::uint8_t>(c.frame), static_cast<std::uint8_t>(c.prev)),
                  c.rehit);
    }
}

TEST(MoveRehits, SingleHitsNeverRehitAndTheHitCountBoundsTheRehits) {
    const MoveDef jab = moves::base_move_def(MoveId::Jab);
    // Twenty frames cover the whole Jab, which lasts 4 + 2 + 10 = 16.
    for (int f = 0; f < 20; ++f) EXPECT_FALSE(moves::rehits_on(jab, static_cast<std::uint8_t>(f), 0));

    MoveDef d = moves::base_move_def(MoveId::Jab);
    d.startup = 4;
    // Long enough that frame 7 is still active, so the refusal there can come only from the hit
    // count.
    d.active = 10;
    d.hits = 3;
    // Without this substitution the division by the interval would be a division by zero.
    d.hit_interval = 0;  // counts as 1: hits on frames 5 and 6 after the first at 4
    EXPECT_TRUE(moves::rehits_on(d, 5, 4));
    EXPECT_TRUE(moves::rehits_on(d, 6, 5));
    EXPECT_FALSE(moves::rehits_on(d, 7, 6));  // k / 1 = 3 is not below 3 hits

    // Every listed multi-hit move lands exactly `hits` hits over its active frames.
    for (MoveId m : moves::ALL) {
        const MoveDef md = moves::base_move_def(m);
        if (md.hits < 2) continue;
        SCOPED_TRACE(trace_of(m));
        int landed = 1;  // the first hit at the first active frame
        // Walks all eight-bit frame values, so a stray re-hit in start-up or recovery would be
        // counted too; f is an int because a uint8_t could never reach 256. The previous hit stays
        // 0 throughout, so it blocks none of the re-hits. For Flurry this adds three to the first
        // hit, 4 in all. A move whose active frames are too few for its hits and interval fails
        // here.
        for (int f = 0; f < 256; ++f) landed += moves::rehits_on(md, static_cast<std::uint8_t>(f), 0);
        EXPECT_EQ(landed, md.hits);
    }
}
