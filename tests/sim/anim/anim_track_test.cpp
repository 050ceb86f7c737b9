// The animation track: which clip a fighter's state shows, the cross-fades between clips, the timers,
// the guard stance and the poses a track gives.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/world/fighter.hpp"
#include "sim/tables/items.hpp"
#include "sim/tables/moves.hpp"
#include "sim/anim/rig.hpp"

namespace {

using anim::Sel;
using fighter::Fighter;
using fighter::FighterState;
using items::ItemKind;
using moves::MoveId;

float smooth(float x) { return x * x * (3.0f - 2.0f * x); }

// A selection of a clip alone.
Sel only(std::string_view clip, float time = 0.0f) { return Sel{clip, std::nullopt, 0.0f, 0.0f, time}; }

// One tick of the world's animation work for a fighter.
void step(Fighter& f, std::optional<anim::Vec2> foe = std::nullopt) {
    // The stance goes first because it moves the guard ramp, and a selection takes its overlay
    // weight from that ramp. Without a foe this call lowers the guard, so tests that pass none
    // keep a fresh fighter's ramp at 0.
    fighter::update_stance(f, foe);
    fighter::track(f);
}

// Lets a missing previous selection be compared as text instead of dereferencing an empty
// optional. The clip name is copied, so the result does not depend on the selection staying alive.
std::string clip_of(const std::optional<Sel>& s) { return s ? std::string(s->clip) : std::string("(none)"); }

// A reference to the rig's shared clips. A test that needs extra clips adds them to its own copy,
// as leftover_clips does.
const anim::Clips& clips() { return rig::rig().clips; }

// ---------------------------------------------------------------------------------------------------
// Clip selection

TEST(Select, EachStateShowsItsClipAtItsTime) {
    // The rows below are positional, so the order of these fields must not change without changing
    // each row. A row that leaves out the overlay expects that there is none.
    struct Case {
        const char* rule;
        FighterState state;
        std::uint8_t frame = 0;
        std::uint8_t arg = 0;
        float vx = 0.0f;
        float vy = 0.0f;
        std::int8_t facing = 1;
        std::uint8_t air_jumps = 1;
        std::uint8_t knockdown = 0;
        std::uint8_t hit = 4;
        std::string_view clip;
        float time = 0.0f;
        std::optional<std::string_view> overlay = std::nullopt;
    };
    // The track's clocks in every case: tick 30, phase 20, air 5, tumbled 7, guard ramp at 4.
    const Case cases[] = {
        {"idle plays on the tick with the guard over it", FighterState::Idle, 3, 0, 0, 0, 1, 1, 0, 4, "idle", 30.0f,
         "guard"},
        {"walking follows the phase with the walk guard over it", FighterState::Walk, 3, 0, 0.8f, 0, 1, 1, 0, 4,
         "walk", 20.0f * 1.45f, "walk_guard"},
        {"running follows the phase, no overlay", FighterState::Run, 0, 0, 1.4f, 0, 1, 1, 0, 4, "run",
         20.0f * 0.62f},
        {"rising with the air jump left: jump", FighterState::Air, 0, 0, 0, 1.0f, 1, 1, 0, 4, "jump", 5.0f},
        {"rising after the double jump: double_jump", FighterState::Air, 0, 0, 0, 1.0f, 1, 0, 0, 4, "double_jump",
         5.0f},
        {"vy of exactly 0.6 falls", FighterState::Air, 0, 0, 0, 0.6f, 1, 1, 0, 4, "fall", 5.0f},
        {"sinking falls", FighterState::Air, 0, 0, 0, -3.0f, 1, 0, 0, 4, "fall", 5.0f},
        {"an attack plays its move's clip at the move frame", FighterState::Attack, 7,
         static_cast<std::uint8_t>(MoveId::Heavy), 0, 0, 1, 1, 0, 4, "overhand", 7.0f},
        {"a weapon attack plays its own clip", FighterState::Attack, 2, static_cast<std::uint8_t>(MoveId::NunWhip), 0,
         0, 1, 1, 0, 4, "nun_whip", 2.0f},
        {"block plays backward from 8", FighterState::Block, 0, 0, 0, 0, 1, 1, 0, 4, "block", 8.0f},
        {"block at frame 3", FighterState::Block, 3, 0, 0, 0, 1, 1, 0, 4, "block", 5.0f},
        {"block stays at 0 past frame 8", FighterState::Block, 20, 0, 0, 0, 1, 1, 0, 4, "block", 0.0f},
        {"dodging along the facing: forward", FighterState::Dodge, 4, 0, 2.0f, 0, 1, 1, 0, 4, "dodge_fwd", 4.0f},
        {"dodging left while facing left: forward", FighterState::Dodge, 4, 0, -2.0f, 0, -1, 1, 0, 4, "dodge_fwd",
         4.0f},
        {"dodging against the facing: back", FighterState::Dodge, 4, 0, 2.0f, 0, -1, 1, 0, 4, "dodge_back", 4.0f},
        {"a dodge standing still: back", FighterState::Dodge, 4, 0, 0.0f, 0, 1, 1, 0, 4, "dodge_back", 4.0f},
        {"a hit shows the hit reaction at the state frame", FighterState::Hit, 3, 12, 0, 0, 1, 1, 0, 2, "hit_low",
         3.0f},
        {"a hit that knocks down tumbles on the tumble clock", FighterState::Hit, 3, 12, 0, 0, 1, 1, 30, 2, "tumble",
         7.0f},
        {"landing stretches the 6 frames over its length", FighterState::Land, 1, 3, 0, 0, 1, 1, 0, 4, "land",
         2.0f},
        {"a long landing", FighterState::Land, 3, 6, 0, 0, 1, 1, 0, 4, "land", 3.0f},
        {"a landing length of 0 counts as 1", FighterState::Land, 2, 0, 0, 0, 1, 1, 0, 4, "land", 12.0f},
        {"fallen lies dead", FighterState::Fallen, 40, 0, 0, 0, 1, 1, 0, 4, "dead", 0.0f},
        {"defeated lies dead", FighterState::Dead, 40, 0, 0, 0, 1, 1, 0, 4, "dead", 0.0f},
        {"knocked down lies while the lying time runs", FighterState::Down, 19, 20, 0, 0, 1, 1, 0, 4, "dead", 0.0f},
        {"then gets up from time 0", FighterState::Down, 20, 20, 0, 0, 1, 1, 0, 4, "getup", 0.0f},
        {"and on", FighterState::Down, 25, 20, 0, 0, 1, 1, 0, 4, "getup", 5.0f},
        {"jump squat plays on the state frame", FighterState::JumpSquat, 2, 1, 0, 0, 1, 1, 0, 4, "jumpsquat", 2.0f},
    };
    // The expected times follow from the state: walking gives phase 20 * 1.45 = 29, a block gives
    // 8 - frame held at 0 or above, and a landing gives 6 * frame / length, so frame 1 of 3 gives
    // 2. With length 0 taken as 1, frame 2 gives 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new fighter for each row, so that nothing a row leaves at its default can come from
        // the row before.
        Fighter f;
        f.state = c.state;
        f.frame = c.frame;
        f.state_arg = c.arg;
        f.vx = c.vx;
        f.vy = c.vy;
        f.facing = c.facing;
        f.air_jumps = c.air_jumps;
        f.knockdown = c.knockdown;
        f.track.hit = c.hit;
        // The clocks get values that differ from one another, so a clip timed by the wrong clock
        // gives a wrong time. The tumble row, for example, has frame 3 and tumble clock 7 and must
        // come out at 7.
        f.track.tick = 30;
        f.track.phase = 20.0f;
        f.track.air = 5;
        f.track.tumbled = 7;
        f.track.guard = 4;

        // The selection is asked directly, without a tick of track or update_stance, so it sees
        // exactly the clocks written above.
        const Sel s = fighter::select(f);
        EXPECT_EQ(s.clip, c.clip);
        EXPECT_EQ(s.time, c.time);
        EXPECT_EQ(s.overlay, c.overlay);
        // The overlay runs in step with the clip under it: both are at 30 for idle and at 29 for
        // walking.
        if (c.overlay) {
            EXPECT_EQ(s.overlay_time, s.time);
            EXPECT_EQ(s.weight, 0.5f);  // s(4/8)
        }
    }
}

TEST(Select, GuardClipsFollowTheHeldItem) {
    struct Case {
        std::optional<ItemKind> held;
        std::string_view guard;
        std::string_view walk_guard;
    };
    // No item means bare hands. Several kinds share one guard, while the sabers split: the first
    // three use the saber guard and BrightsaberPlus3 the twin one.
    const Case cases[] = {
        {std::nullopt, "guard", "walk_guard"},
        {ItemKind::Stick, "guard_sword", "walk_guard_sword"},
        {ItemKind::IronSword, "guard_sword", "walk_guard_sword"},
        {ItemKind::DiamondSword, "guard_sword", "walk_guard_sword"},
        {ItemKind::MagicSword, "guard_sword", "walk_guard_sword"},
        {ItemKind::Bat, "guard_sword", "walk_guard_sword"},
        {ItemKind::Crowbar, "guard_sword", "walk_guard_sword"},
        {ItemKind::Bottle, "guard_sword", "walk_guard_sword"},
        {ItemKind::Brightsaber, "guard_saber", "walk_guard_saber"},
        {ItemKind::BrightsaberPlus, "guard_saber", "walk_guard_saber"},
        {ItemKind::BrightsaberPlus2, "guard_saber", "walk_guard_saber"},
        {ItemKind::BrightsaberPlus3, "guard_twin", "walk_guard_twin"},
        {ItemKind::Stone, "guard_throw", "walk_guard_throw"},
        {ItemKind::Banana, "guard_throw", "walk_guard_throw"},
        {ItemKind::Grenade, "guard_throw", "walk_guard_throw"},
        {ItemKind::Boomerang, "guard_throw", "walk_guard_throw"},
        {ItemKind::Pistol, "guard_pistol", "walk_guard_pistol"},
        {ItemKind::Rifle, "guard_rifle", "walk_guard_rifle"},
        {ItemKind::LaserRifle, "guard_rifle", "walk_guard_rifle"},
        {ItemKind::Knife, "guard_knife", "walk_guard_knife"},
        {ItemKind::Nunchucks, "guard_chucks", "walk_guard_chucks"},
        {ItemKind::LongStick, "guard_pole", "walk_guard_pole"},
        {ItemKind::WarAxe, "guard_axe", "walk_guard_axe"},
        {ItemKind::Spear, "guard_spear", "walk_guard_spear"},
        {ItemKind::Halberd, "guard_spear", "walk_guard_spear"},
        {ItemKind::Zweihander, "guard_spear", "walk_guard_spear"},
    };
    // Ties the table to the item kinds: when a kind is added to the count, this stops compiling
    // until the table has a row more.
    static_assert(std::size(cases) == items::ITEM_KIND_COUNT + 1, "every kind and no item");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guard);
        Fighter f;
        // Without an item the field is left alone, so the first row tests a fighter as it is
        // constructed.
        if (c.held) f.held = items::Held{.kind = *c.held};
        f.state = FighterState::Idle;
        EXPECT_EQ(fighter::select(f).overlay, c.guard);
        // The guard clip is asked for twice, through the selection and straight from the item, so
        // that the two ways cannot drift apart. The walking guard is checked through the selection
        // alone.
        EXPECT_EQ(anim::guard_clip(c.held), c.guard);
        f.state = FighterState::Walk;
        EXPECT_EQ(fighter::select(f).overlay, c.walk_guard);
        f.state = FighterState::Run;
        // Running drops the overlay whatever is held, so a held item must not bring a guard clip
        // into the run.
        EXPECT_EQ(fighter::select(f).overlay, std::nullopt);
        // Every guard clip exists among the built-in clips.
        EXPECT_NE(clips().get(c.guard), nullptr);
        // An unknown clip name does not fail when it is sampled but gives the rest pose, so a
        // misspelt guard name would go unnoticed without these two lookups.
        EXPECT_NE(clips().get(c.walk_guard), nullptr);
    }
}

TEST(Select, HitClipsFollowTheHitReaction) {
    // Indexed by the hit reaction. The last entry repeats the first: reaction 4, the value a fresh
    // track holds, shows the high hit just as 0 does.
    const std::string_view want[] = {"hit_high", "hit_body", "hit_low", "hit_launch", "hit_high"};
    for (std::uint8_t hit = 0; hit < 5; ++hit) {
        SCOPED_TRACE(hit);
        Fighter f;
        // The knock-down stays at its default here. A pending one would select the tumble whatever
        // the reaction is.
        f.state = FighterState::Hit;
        f.track.hit = hit;
        EXPECT_EQ(fighter::select(f).clip, want[hit]);
    }
}

TEST(Select, GuardOverlayWeighsTheSmoothedRamp) {
    // Runs on to 10, past the ramp's top of 8, to check that the weight stops at 1. The steps of
    // an eighth are exact in a float, which allows the exact comparison below.
    for (std::uint8_t guard = 0; guard <= 10; ++guard) {
        SCOPED_TRACE(guard);
        Fighter f;
        f.track.guard = guard;
        const float want = smooth(std::fmin(guard * 0.125f, 1.0f));
        EXPECT_EQ(f.track.guard_weight(), want);
        EXPECT_EQ(fighter::select(f).weight, want);
    }
    // A value worked out by hand: 0.25 * 0.25 * (3 - 0.5) = 0.15625. It pins the curve itself, so
    // the helper above and the tested code cannot both change without notice.
    Fighter f;
    f.track.guard = 2;
    EXPECT_FLOAT_EQ(f.track.guard_weight(), 0.15625f);  // s(1/4)
}

// ---------------------------------------------------------------------------------------------------
// Cross-fade lengths

TEST(BlendFrames, FirstMatchingRowGivesTheLength) {
    struct Case {
        std::string_view left;
        std::string_view entered;
        int ticks;
    };
    // Order matters among the rules, as several can fit one pair. Entering "dead" takes 10 ticks
    // from idle but 2 from the tumble, and leaving "dead" for idle takes 12 while leaving it for
    // "getup" takes 2.
    const Case cases[] = {
        {"idle", "hit_high", 1},   {"jab", "hit_launch", 1},     {"tumble", "hit_body", 1},
        {"tumble", "dead", 2},     {"idle", "dead", 10},         {"jab", "dead", 10},
        {"fall", "land", 1},       {"jumpsquat", "jump", 2},     {"jump", "fall", 7},
        {"dead", "getup", 2},      {"idle", "block", 2},         {"hit_launch", "tumble", 2},
        {"idle", "jumpsquat", 2},  {"idle", "dodge_fwd", 2},     {"walk", "dodge_back", 2},
        {"jump", "double_jump", 2},
        // A weapon move's clip entered from a move's clip: its start-up less one, within 2..4.
        {"jab", "sword_slash", 4},     // start-up 6
        {"sword_slash", "knife_jab", 3},  // start-up 4
        {"cross", "nun_whip", 2},      // start-up 2
        {"jab", "cross", 2},           // not a weapon move
        {"jab", "jab", 2},
        // A move's clip entered from anything else.
        {"idle", "jab", 3},        {"idle", "sword_slash", 3},   {"dodge_fwd", "knife_jab", 3},
        {"idle", "run", 5},        {"jab", "run", 5},
        {"jab", "idle", 6},        {"sword_slash", "walk", 6},   {"dead", "idle", 12},
        {"dead", "walk", 12},      {"block", "idle", 6},         {"getup", "walk", 3},
        {"getup", "idle", 3},      {"fall", "idle", 5},          {"land", "walk", 5},
        {"run", "walk", 5},
        // Anything else.
        {"idle", "guard", 4},      {"walk", "no_such_clip", 4},
    };
    // Only the two clip names differ between rows; the selections have no overlay and time 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " -> " + std::string(c.entered));
        EXPECT_EQ(anim::blend_frames(only(c.left), only(c.entered)), c.ticks);
    }
}

TEST(BlendFrames, WeaponClipLengthsComeFromTheMovesStartup) {
    // Every weapon move's clip, entered from another move's clip.
    for (MoveId m : moves::WEAPON_MOVES) {
        SCOPED_TRACE(moves::name(m));
        // The start-up less one, held within 2..4: 6 gives 5 and is cut to 4, 4 gives 3, and 2
        // gives 1 and is raised to 2. The cast makes all three arguments int, since std::clamp
        // takes one type for them.
        const int want = std::clamp(static_cast<int>(rig::move_def(m).startup) - 1, 2, 4);
        // The clip left must be a move's own. From idle, a weapon clip takes a fixed 3 ticks
        // whatever its start-up is.
        EXPECT_EQ(anim::blend_frames(only("jab"), only(moves::clip(m))), want);
    }
    // These pin the start-ups behind the weapon rows of the table in the test before. If a move is
    // retimed, this failure tells that those rows need new lengths too.
    EXPECT_EQ(rig::move_def(MoveId::SwordSlash).startup, 6);
    EXPECT_EQ(rig::move_def(MoveId::KnifeJab).startup, 4);
    EXPECT_EQ(rig::move_def(MoveId::NunWhip).startup, 2);
}

TEST(BlendFrames, TheKeptRowsGiveWhatTheRowsGive) {
    // Every pair of the built-in clips, the moves' clips and a few other names, against the rows asked
    // again each time: twice, the second time in the other order, so that names are asked again after
    // others have pushed them out. Each name lives in one reused buffer: the answers follow its text.
    std::vector<std::string> names;
    // The names are copied into strings, as the loops below write them into other buffers. A clip
    // that is both built in and a move's clip appears twice, which only repeats some pairs.
    for (const auto& [name, clip] : rig::rig().clips.clips) names.emplace_back(name);
    for (MoveId m : moves::ALL) names.emplace_back(moves::clip(m));
    // Near misses of names that the rows tell apart: "dea" and "deadx" around "dead", "hit" just
    // short of "hit_". An answer that rested on part of a name would show up here.
    for (std::string_view odd : {"", "hit_", "hit", "dea", "deadx", "no_such_clip"}) names.emplace_back(odd);
    // Keeps the test from passing on a nearly empty list. With 61 names each pass already asks 61
    // * 61 = 3721 ordered pairs.
    ASSERT_GT(names.size(), 60u);
    std::string left_text, entered_text;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < names.size(); ++i)
            for (std::size_t j = 0; j < names.size(); ++j) {
                // Both buffers are filled before any selection is made, because a selection only
                // views the text and an assignment may move it. As different names can sit at the
                // same address, an answer kept by address instead of by text would be wrong here.
                left_text = names[pass == 0 ? i : names.size() - 1 - i];
                // The second pass mirrors the index: with 61 names, 0 becomes 60 and 60 becomes 0.
                entered_text = names[pass == 0 ? j : names.size() - 1 - j];
                SCOPED_TRACE(left_text + " -> " + entered_text);
                // ASSERT ends the test at the first pair that differs, where EXPECT could report
                // thousands.
                ASSERT_EQ(anim::blend_frames(only(left_text), only(entered_text)),
                          anim::blend_frames_by_rows(only(left_text), only(entered_text)));
            }
}

// ---------------------------------------------------------------------------------------------------
// The track through a fight

TEST(Track, AFreshIdleFighterKeepsIdleWithoutAFade) {
    Fighter f;
    EXPECT_EQ(f.track.cur, (Sel{"idle", std::nullopt, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(f.track.hit, 4);
    // The first step shows the same clip as the initial selection, so it counts as no change: the
    // time moves to 1 with the tick, no previous selection is stored and the ticks since the last
    // change count on.
    step(f);
    EXPECT_EQ(f.track.cur.clip, "idle");
    EXPECT_EQ(f.track.cur.time, 1.0f);
    EXPECT_FALSE(f.track.prev.has_value());
    EXPECT_EQ(f.track.blend, 0);
    EXPECT_EQ(f.track.since, 1);
    // With no fade and no tiredness, the track's pose is just its current selection, sampled.
    EXPECT_EQ(anim::pose_of(clips(), f.track), anim::sample_sel(clips(), f.track.cur));
}

TEST(Track, AFighterThroughAttackHitKnockDownAndGettingUp) {
    Fighter f;
    // The foe is near enough to raise the guard and keep it up. That gives meaning to the later
    // check that lying down has lowered it.
    const anim::Vec2 foe{30.0f, 0.0f};
    for (int i = 0; i < 3; ++i) step(f, foe);
    ASSERT_EQ(f.track.cur.clip, "idle");

    // Attack: the jab fades in from idle over 3 ticks with weights s(1/4), s(2/4), s(3/4).
    f.state = FighterState::Attack;
    // What state_arg means depends on the state: here it is the move, further down the lying time.
    f.state_arg = static_cast<std::uint8_t>(MoveId::Jab);
    for (std::uint8_t frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        // The test plays the part of the world and writes the state's frame before each step. The
        // clip time follows that frame, not a count of steps.
        f.frame = frame;
        step(f, foe);
        const anim::Track& t = f.track;
        EXPECT_EQ(t.cur.clip, "jab");
        EXPECT_EQ(t.cur.time, frame);
        EXPECT_EQ(clip_of(t.prev), "idle");
        EXPECT_EQ(t.blend, 3);
        EXPECT_EQ(t.since, frame);
        const anim::Pose jab = anim::sample_sel(clips(), t.cur);
        // The weight is the curve at (since + 1) / (blend + 1), so the new clip already shows in
        // its first tick: 0.15625, then 0.5, then 0.84375. At frame 3 the fraction reaches 1 and
        // the old clip drops out of the pose, though it stays stored as the previous selection.
        if (frame < 3) {
            const anim::Pose idle = anim::sample_sel(clips(), *t.prev);
            EXPECT_EQ(anim::pose_of(clips(), t), anim::blend(idle, jab, smooth((frame + 1) / 4.0f)));
        } else {
            EXPECT_EQ(anim::pose_of(clips(), t), jab);
        }
    }

    // A blow lands: the world writes the hit reaction, the hit state and hit-stop.
    f.track.hit = 1;
    f.state = FighterState::Hit;
    f.state_arg = 12;
    f.frame = 0;
    f.hit_stop = 4;
    // Kept to show that neither the step that changes the clip nor the frozen ones after it move
    // the clock.
    const std::uint32_t tick = f.track.tick;
    step(f, foe);
    EXPECT_EQ(f.track.cur.clip, "hit_body");
    EXPECT_EQ(clip_of(f.track.prev), "jab");
    EXPECT_EQ(f.track.blend, 1);
    EXPECT_EQ(f.track.since, 0);
    // Three more frozen steps, with hit-stop at 4, 3 and 2. The fade must not run on during them,
    // or it would be over before the fighter moves again.
    for (; f.hit_stop > 1; --f.hit_stop) step(f, foe);
    EXPECT_EQ(f.track.tick, tick);  // frozen
    EXPECT_EQ(f.track.since, 0);
    // The first free tick. The tick and the fade each move by one, and the clip time is 1 because
    // the frame was set to 1.
    f.hit_stop = 0;
    f.frame = 1;
    step(f, foe);
    EXPECT_EQ(f.track.cur.time, 1.0f);
    EXPECT_EQ(f.track.since, 1);
    EXPECT_EQ(f.track.tick, tick + 1);

    // It flies off with a pending knock-down: the tumble, on its own clock.
    f.knockdown = 40;
    f.on_ground = false;
    f.vy = 3.0f;
    for (std::uint8_t n = 1; n <= 4; ++n) {
        // The frame runs from 2 to 5 while the tumble clock runs from 1 to 4, so a tumble timed by
        // the frame would fail. The clock has already moved when the selection is made, hence time
        // 1 in the first tick.
        f.frame = static_cast<std::uint8_t>(f.frame + 1);
        step(f, foe);
        EXPECT_EQ(f.track.cur.clip, "tumble");
        EXPECT_EQ(f.track.cur.time, n);
        EXPECT_EQ(f.track.tumbled, n);
    }
    // Four ticks outlast the fade of 2, yet the clip left behind stays recorded until the next
    // change.
    EXPECT_EQ(clip_of(f.track.prev), "hit_body");
    EXPECT_EQ(f.track.blend, 2);

    // It lands and lies for 20 ticks: "dead" entered from the tumble fades in 2 ticks.
    f.knockdown = 0;
    f.on_ground = true;
    f.vy = 0.0f;
    f.state = FighterState::Down;
    f.state_arg = 20;
    // Frames 0 to 19 are the lying time. The clip does not move meanwhile, so its time stays at 0.
    for (std::uint8_t frame = 0; frame < 20; ++frame) {
        f.frame = frame;
        step(f, foe);
        EXPECT_EQ(f.track.cur.clip, "dead");
        EXPECT_EQ(f.track.cur.time, 0.0f);
    }
    EXPECT_EQ(clip_of(f.track.prev), "tumble");
    EXPECT_EQ(f.track.blend, 2);
    // The tumble clock falls back to 0 once the tumble is over, so that the next one starts from
    // its beginning.
    EXPECT_EQ(f.track.tumbled, 0);
    // Twenty ticks are more than the eight that a full ramp needs to come down, so 0 is reached
    // however high the guard was.
    EXPECT_EQ(f.track.guard, 0);  // the down states lower the guard
    EXPECT_FALSE(f.track.guard_up);

    // It gets up over 32 ticks.
    for (std::uint8_t frame = 20; frame < 52; ++frame) {
        f.frame = frame;
        step(f, foe);
        EXPECT_EQ(f.track.cur.clip, "getup");
        EXPECT_EQ(f.track.cur.time, frame - 20.0f);
    }
    EXPECT_EQ(clip_of(f.track.prev), "dead");
    EXPECT_EQ(f.track.blend, 2);

    // And stands again: idle entered from getup fades in 3 ticks.
    f.state = FighterState::Idle;
    f.frame = 0;
    step(f, foe);
    EXPECT_EQ(f.track.cur.clip, "idle");
    EXPECT_EQ(clip_of(f.track.prev), "getup");
    EXPECT_EQ(f.track.blend, 3);
    EXPECT_EQ(f.track.since, 0);
}

TEST(Track, HitStopFreezesTheClocksButNotAClipChange) {
    Fighter f;
    // Five free ticks of tired walking bring the tick to 5, the phase to about 4 and the breathing
    // to 5. Unchanged values afterwards then mean frozen clocks, not clocks set back to 0.
    f.state = FighterState::Walk;
    f.vx = 0.8f;
    f.exhausted = true;
    for (int i = 0; i < 5; ++i) step(f);
    f.on_ground = false;  // off the ground the air clock would run
    f.state = FighterState::Hit;
    f.knockdown = 30;      // and so would the tumble clock
    f.hit_stop = 3;
    // A copy, taken after the state has changed but before the frozen step.
    const anim::Track before = f.track;

    step(f);
    // A reference, unlike the copy above, so the checks after the second step see the new values
    // through it.
    const anim::Track& t = f.track;
    EXPECT_EQ(t.tick, before.tick);
    EXPECT_EQ(t.phase, before.phase);
    EXPECT_EQ(t.air, before.air);
    EXPECT_EQ(t.pant, before.pant);
    EXPECT_EQ(t.tumbled, before.tumbled);
    EXPECT_EQ(t.cur.clip, "tumble");  // the change takes effect
    EXPECT_EQ(clip_of(t.prev), "walk");
    EXPECT_EQ(t.since, 0);
    EXPECT_EQ(t.blend, 2);
    // The clip is the same as in the step before, so this one is no change. The fade still waits
    // at its first tick because hit-stop is never lowered here.
    step(f);
    EXPECT_EQ(t.since, 0);
    EXPECT_EQ(t.tick, before.tick);
}

TEST(Track, WalkingMovesThePhaseAlongTheFacing) {
    struct Case {
        const char* rule;
        FighterState state;
        bool on_ground;
        std::int8_t facing;
        float vx;
        float phase;
        float want_phase;
    };
    // The phase moves by vx * facing: -1.4 * -1 adds 1.4 when running left. Small negative phases
    // are kept. Past 10000 in either direction the phase is reduced by whole thousands: 10001
    // becomes 1, and -10001 becomes -1 and then 999.
    const Case cases[] = {
        {"walking forward", FighterState::Walk, true, 1, 0.8f, 10.0f, 10.8f},
        {"running forward facing left", FighterState::Run, true, -1, -1.4f, 10.0f, 11.4f},
        {"walking backward", FighterState::Walk, true, 1, -0.8f, 10.0f, 9.2f},
        {"walking backward facing left", FighterState::Walk, true, -1, 0.8f, -10.0f, -10.8f},
        {"idle does not walk", FighterState::Idle, true, 1, 0.8f, 10.0f, 10.0f},
        {"walking off the ground does not walk", FighterState::Walk, false, 1, 0.8f, 10.0f, 10.0f},
        {"past 10000 wraps by 1000", FighterState::Walk, true, 1, 1.0f, 10000.0f, 1.0f},
        {"past -10000 wraps by 1000 into 0..1000", FighterState::Walk, true, 1, -1.0f, -10000.0f, 999.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Fighter f;
        f.state = c.state;
        f.on_ground = c.on_ground;
        f.facing = c.facing;
        f.vx = c.vx;
        f.track.phase = c.phase;
        // Only the track is run, since the stance has no part in the phase. The step is applied
        // exactly once for each row.
        fighter::track(f);
        EXPECT_FLOAT_EQ(f.track.phase, c.want_phase);
    }

    // Walking backward runs the walk cycle backward.
    Fighter f;
    f.state = FighterState::Walk;
    f.vx = -0.5f;
    fighter::track(f);
    // Copied before the second tick overwrites the selection. The phase goes to -0.5 and then
    // -1.0, so the walk's times are about -0.725 and -1.45.
    const float t1 = f.track.cur.time;
    fighter::track(f);
    EXPECT_LT(f.track.cur.time, t1);
    EXPECT_LT(t1, 0.0f);
}

TEST(Track, TheAirClockCountsOffTheGround) {
    Fighter f;
    f.on_ground = false;
    f.state = FighterState::Air;
    for (int i = 0; i < 3; ++i) fighter::track(f);
    EXPECT_EQ(f.track.air, 3);
    EXPECT_EQ(f.track.cur.time, 3.0f);
    // The largest value of a 16-bit clock. One more count would wrap it to 0 and start the falling
    // clip again in mid-air.
    f.track.air = 65535;
    fighter::track(f);
    EXPECT_EQ(f.track.air, 65535);  // stops at the top
    f.on_ground = true;
    f.state = FighterState::Land;
    fighter::track(f);
    EXPECT_EQ(f.track.air, 0);
    // The clock is cleared by being on the ground, not by the landing state, so a fighter that is
    // simply walking clears it as well.
    f.track.air = 9;
    f.state = FighterState::Walk;
    fighter::track(f);
    EXPECT_EQ(f.track.air, 0);
}

TEST(Track, BreathingRampsWithTiredness) {
    struct Case {
        const char* rule;
        FighterState state;
        bool present;
        bool exhausted;
        float stamina;
        bool tired;
    };
    // max_stamina 100: tired below 25.
    const Case cases[] = {
        {"exhausted and idle", FighterState::Idle, true, true, 80.0f, true},
        {"low stamina walking", FighterState::Walk, true, false, 24.9f, true},
        {"low stamina running", FighterState::Run, true, false, 10.0f, true},
        {"low stamina blocking", FighterState::Block, true, false, 10.0f, true},
        {"a quarter of the stamina is not low", FighterState::Idle, true, false, 25.0f, false},
        {"attacking does not pant", FighterState::Attack, true, true, 0.0f, false},
        {"in the air does not pant", FighterState::Air, true, true, 0.0f, false},
        {"out of the fight does not pant", FighterState::Idle, false, true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Fighter f;
        f.state = c.state;
        f.present = c.present;
        f.exhausted = c.exhausted;
        f.stamina = c.stamina;
        f.stats.max_stamina = 100.0f;
        // Being off the ground goes with the Air state only, so the other rows test tiredness for
        // a grounded fighter.
        f.on_ground = c.state != FighterState::Air;
        // Starts in the middle of the ramp so that both directions show. From 0, a fighter that is
        // not tired would stay at 0 and the row would prove nothing.
        f.track.pant = 5;
        fighter::track(f);
        EXPECT_EQ(f.track.pant, c.tired ? 6 : 4);
    }

    // 12 ticks up to 12, where it stays; 12 ticks back to 0, where it stays.
    Fighter f;
    f.exhausted = true;
    // The thirteenth tick is the one that checks the upper end: the count would be 13 and must
    // stay at 12.
    for (int i = 1; i <= 13; ++i) {
        fighter::track(f);
        EXPECT_EQ(f.track.pant, std::min(i, 12));
    }
    f.exhausted = false;
    // The same at the lower end: the thirteenth tick would give -1 and must stay at 0.
    for (int i = 1; i <= 13; ++i) {
        fighter::track(f);
        EXPECT_EQ(f.track.pant, std::max(12 - i, 0));
    }
}

// ---------------------------------------------------------------------------------------------------
// The guard stance

TEST(UpdateStance, GuardFollowsTheFoesDistanceWithHysteresis) {
    // Each row gives the stance before one update and what that single update makes of it. The
    // remembered guard_up matters as much as the distance: a foe 50 away leaves a lowered guard
    // down and a raised one up.
    struct Case {
        const char* rule;
        std::optional<anim::Vec2> foe;
        bool guard_up;
        std::uint8_t back;
        FighterState state;
        float vx;
        bool want_up;
        std::uint8_t want_guard;  // from 4
        std::uint8_t want_back;
    };
    // The backing count rises by 1 in a tick of backing and falls by 2 otherwise, not below 0.
    // From 10 on, counted after this tick's change, the fighter is backing and guards only within
    // 22. So 8 becomes 9 and does not count, while 12 falls to 10 and still does.
    const Case cases[] = {
        {"no foe lowers the guard and forgets backing", std::nullopt, true, 12, FighterState::Idle, 0, false, 3, 0},
        {"a near foe raises it", anim::Vec2{40, 20}, false, 0, FighterState::Idle, 0, true, 5, 0},
        {"a foe on the left counts by distance", anim::Vec2{-40, -20}, false, 0, FighterState::Idle, 0, true, 5, 0},
        {"a foe 50 away does not raise it", anim::Vec2{50, 0}, false, 0, FighterState::Idle, 0, false, 3, 0},
        {"but keeps it up", anim::Vec2{50, 0}, true, 0, FighterState::Idle, 0, true, 5, 0},
        {"up to 58", anim::Vec2{58, 0}, true, 0, FighterState::Idle, 0, true, 5, 0},
        {"past 58 it drops", anim::Vec2{58.5f, 0}, true, 0, FighterState::Idle, 0, false, 3, 0},
        {"a foe 26 above does not raise it", anim::Vec2{10, 26}, false, 0, FighterState::Idle, 0, false, 3, 0},
        {"a raised guard stays up to 34 above", anim::Vec2{10, 34}, true, 0, FighterState::Idle, 0, true, 5, 0},
        {"and drops past it", anim::Vec2{10, 34.5f}, true, 0, FighterState::Idle, 0, false, 3, 0},
        {"backing away drops it beyond 22", anim::Vec2{30, 0}, true, 12, FighterState::Walk, -1.0f, false, 3, 13},
        {"but not within 22", anim::Vec2{22, 0}, true, 12, FighterState::Walk, -1.0f, true, 5, 13},
        {"backing away raises it only within 22", anim::Vec2{22, 0}, false, 12, FighterState::Walk, -1.0f, true, 5,
         13},
        {"not beyond", anim::Vec2{30, 0}, false, 12, FighterState::Walk, -1.0f, false, 3, 13},
        {"nine ticks of backing are not backing", anim::Vec2{30, 0}, true, 8, FighterState::Run, -1.0f, true, 5, 9},
        {"moving toward a foe on the left is not backing", anim::Vec2{-30, 0}, false, 11, FighterState::Walk, -1.0f,
         true, 5, 9},
        {"ten ticks of backing count after the step down", anim::Vec2{-30, 0}, false, 12, FighterState::Walk, -1.0f,
         false, 3, 10},
        {"moving away from a foe on the left is", anim::Vec2{-30, 0}, false, 3, FighterState::Walk, 1.0f, true, 5, 4},
        {"moving away at 0.3 is not backing", anim::Vec2{30, 0}, false, 1, FighterState::Walk, -0.3f, true, 5, 0},
        {"only walking or running backs", anim::Vec2{30, 0}, false, 3, FighterState::Dodge, -2.0f, true, 5, 1},
        {"attacking raises it whatever the distance", anim::Vec2{100, 0}, false, 0, FighterState::Attack, 0, true, 5,
         0},
        {"so do blocking", anim::Vec2{100, 0}, false, 0, FighterState::Block, 0, true, 5, 0},
        {"and being hit", anim::Vec2{100, 0}, false, 0, FighterState::Hit, 0, true, 5, 0},
        {"lying lowers it whatever the distance", anim::Vec2{10, 0}, true, 0, FighterState::Down, 0, false, 3, 0},
        {"so does being out", anim::Vec2{10, 0}, true, 0, FighterState::Fallen, 0, false, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Fighter f;
        f.state = c.state;
        f.vx = c.vx;
        f.track.guard_up = c.guard_up;
        f.track.back = c.back;
        // Half-way up, so a raised guard must give 5 and a lowered one 3. At either end of the
        // ramp one of the two would not show.
        f.track.guard = 4;
        fighter::update_stance(f, c.foe);
        EXPECT_EQ(f.track.guard_up, c.want_up);
        EXPECT_EQ(f.track.guard, c.want_guard);
        EXPECT_EQ(f.track.back, c.want_back);
    }
}

TEST(UpdateStance, TheGuardRampStaysWithin0To8) {
    Fighter f;
    // Eight updates fill the ramp from 0 and the other four check that it stops there. The loop
    // after it does the same on the way down.
    for (int i = 0; i < 12; ++i) fighter::update_stance(f, anim::Vec2{10, 0});
    EXPECT_EQ(f.track.guard, 8);
    EXPECT_EQ(f.track.guard_weight(), 1.0f);
    for (int i = 0; i < 12; ++i) fighter::update_stance(f, std::nullopt);
    EXPECT_EQ(f.track.guard, 0);
    // The largest value of an 8-bit count. Wrapping to 0 would make a fighter who has long been
    // backing away look as if he had just begun, and he would need ten more ticks to count as
    // backing.
    f.track.back = 255;
    f.state = FighterState::Walk;
    f.vx = -1.0f;
    fighter::update_stance(f, anim::Vec2{10, 0});
    EXPECT_EQ(f.track.back, 255);
}

// ---------------------------------------------------------------------------------------------------
// Poses of a track

TEST(Blend, MixesAnglesSquishReachAndLift) {
    // The two poses share "torso" alone. The other entries are each in one pose only, so that the
    // treatment of missing bones shows for angles, squish and reach.
    anim::Pose a;
    a.angles = {{"torso", 10.0f}, {"head", 4.0f}};
    a.squish = {{"leg_u_b", 0.5f}};
    a.reach = {{"arm_u_b", 0.4f}};
    a.hip_dy = 2.0f;
    a.turn = true;
    anim::Pose b;
    b.angles = {{"torso", 30.0f}, {"arm_u_f", 50.0f}};
    b.squish = {{"leg_u_f", 1.5f}};
    b.hip_dy = -2.0f;

    // At weight 0.25 the torso goes from 10 a quarter of the way to 30, which is 15, and the hips
    // from 2 toward -2, which is 1.
    const anim::Pose m = anim::blend(a, b, 0.25f);
    EXPECT_EQ(m.angles.at("torso"), 15.0f);
    EXPECT_EQ(m.angles.at("head"), 4.0f);      // missing in b: stays a's
    EXPECT_EQ(m.angles.at("arm_u_f"), 50.0f);  // only in b: b's whatever the weight
    // A bone without a squish counts as 1, not 0: 0.5 moves toward 1 and gives 0.625, and 1 moves
    // toward 1.5 and gives 1.125.
    EXPECT_EQ(m.squish, (anim::BoneMap{{"leg_u_b", 0.625f}, {"leg_u_f", 1.125f}}));
    // A missing reach counts as 0, so 0.4 keeps three quarters of itself.
    EXPECT_EQ(m.reach, (anim::BoneMap{{"arm_u_b", 0.3f}}));
    EXPECT_EQ(m.hip_dy, 1.0f);
    // The turn cannot be mixed: below weight 0.5 it is the first pose's, and from 0.5 on the
    // second's.
    EXPECT_TRUE(m.turn);
    EXPECT_FALSE(anim::blend(a, b, 0.5f).turn);

    // Values that come out at 1 (squish) or 0 (reach) are left out; the weight is clamped.
    anim::Pose c = a;
    c.squish = {{"leg_u_b", 1.0005f}};
    c.reach = {{"arm_u_b", 0.0001f}};
    // At weight 0 the squish of 1.0005 is within 0.001 of 1 and is dropped. The second pose's
    // squish comes out at exactly 1 and goes too, which leaves the map empty.
    const anim::Pose n = anim::blend(c, b, 0.0f);
    EXPECT_EQ(n.squish, (anim::BoneMap{}));
    EXPECT_EQ(n.reach, (anim::BoneMap{}));
    // Without the clamp the angles would run past both poses: weight 7 would give 10 + 20 * 7 =
    // 150.
    EXPECT_EQ(anim::blend(a, b, -3.0f).angles.at("torso"), 10.0f);
    EXPECT_EQ(anim::blend(a, b, 7.0f).angles.at("torso"), 30.0f);
    EXPECT_EQ(anim::blend(a, b, 7.0f).squish, b.squish);
}

TEST(SampleSel, BlendsTheOverlayWhenItWeighs) {
    // The overlay is at time 3 and the clip at time 5, so that swapping the two times would change
    // the pose.
    Sel s{"idle", "guard", 3.0f, 0.4f, 5.0f};
    EXPECT_EQ(anim::sample_sel(clips(), s),
              anim::blend(anim::sample(clips(), "idle", 5.0f), anim::sample(clips(), "guard", 3.0f), 0.4f));
    // Makes sure that the overlay has an effect at all; otherwise the comparison above could hold
    // without any blending.
    EXPECT_NE(anim::sample_sel(clips(), s), anim::sample(clips(), "idle", 5.0f));
    // A weight this small counts as no overlay, and the clip's pose must come out untouched.
    s.weight = 0.001f;
    EXPECT_EQ(anim::sample_sel(clips(), s), anim::sample(clips(), "idle", 5.0f));
    // Full weight without an overlay clip: the weight alone must change nothing.
    s.weight = 1.0f;
    s.overlay.reset();
    EXPECT_EQ(anim::sample_sel(clips(), s), anim::sample(clips(), "idle", 5.0f));
    // The punch stretch of a fist move's clip comes along.
    const Sel jab = {"jab", std::nullopt, 0.0f, 0.0f, 3.0f};
    EXPECT_EQ(anim::sample_sel(clips(), jab), anim::sample(clips(), "jab", 3.0f));
}

TEST(PoseOf, AddsTheBreathingOfATiredFighter) {
    Fighter f;
    f.exhausted = true;
    for (int i = 0; i < 20; ++i) step(f);
    // The later lines assume the full breathing level, so the test stops here if twenty ticks have
    // not reached and kept it.
    ASSERT_EQ(f.track.pant, 12);
    anim::Pose want = anim::sample_sel(clips(), f.track.cur);
    // The breathing is laid over the finished pose and timed by the track's own tick. Here there
    // is no fade, so the sampled selection is that pose.
    anim::pant(want, f.track.tick, 12);
    EXPECT_EQ(anim::pose_of(clips(), f.track), want);
    EXPECT_NE(anim::pose_of(clips(), f.track), anim::sample_sel(clips(), f.track.cur));
}

TEST(PoseOf, AFadeOfLength255EndsAtFullWeight) {
    // blend + 1 wraps to 0 in 8 bits; the weight stays 1 rather than a division by zero.
    anim::Track t;
    t.prev = only("idle");
    t.cur = only("jab", 2.0f);
    t.blend = 255;
    t.since = 10;
    // Compared with a blend at weight 1, not with the jab alone: a bone that only the left pose
    // has keeps its angle even at full weight.
    EXPECT_EQ(anim::pose_of(clips(), t),
              anim::blend(anim::sample_sel(clips(), *t.prev), anim::sample_sel(clips(), t.cur), 1.0f));
}

// Whether two poses hold the same entries with the same bits (so that -0 and 0 differ).
::testing::AssertionResult same_bits(const anim::Pose& got, const anim::Pose& want) {
    // Walks both maps side by side, so the sizes are compared first: otherwise the second iterator
    // could run past its end. Entries are paired by position, which needs the same keys to come in
    // the same order in both maps.
    auto maps_match = [](const anim::BoneMap& a, const anim::BoneMap& b) {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i->first != j->first || std::bit_cast<std::uint32_t>(i->second) != std::bit_cast<std::uint32_t>(j->second))
                return false;
        return true;
    };
    if (!maps_match(got.angles, want.angles)) return ::testing::AssertionFailure() << "angles differ";
    if (!maps_match(got.squish, want.squish)) return ::testing::AssertionFailure() << "squish differs";
    if (!maps_match(got.reach, want.reach)) return ::testing::AssertionFailure() << "reach differs";
    // Compared as bits, because == takes -0 and 0 as equal and a NaN as different from itself.
    if (std::bit_cast<std::uint32_t>(got.hip_dy) != std::bit_cast<std::uint32_t>(want.hip_dy))
        return ::testing::AssertionFailure() << "hip_dy " << got.hip_dy << " against " << want.hip_dy;
    if (got.turn != want.turn) return ::testing::AssertionFailure() << "turn differs";
    return ::testing::AssertionSuccess();
}

// The built-in clips with two that leave much behind in a pose: "wide" names thirty bones the rest
// pose lacks and squishes a dozen (more than a map adds one by one), lifts and turns; "bare" has no
// keys.
anim::Clips leftover_clips() {
    // A copy, so that the added clips stay out of the shared ones which the other tests use.
    anim::Clips c = clips();
    anim::Clip wide{.name = "wide", .length = 10.0f, .looped = true, .keys = {}};
    // Two keys, at frames 0 and 5 of a loop of 10, so sampling can fall between keys or on the way
    // back round to the first.
    for (int k = 0; k < 2; ++k) {
        anim::Key key{.frame = 5.0f * static_cast<float>(k), .hip_dy = k == 0 ? 3.0f : -2.0f, .bones = {},
                      .squish = {}, .ease = anim::Ease::Linear, .turn = k == 0};
        key.bones.push_back({"torso", 40.0f - 30.0f * static_cast<float>(k)});
        for (int b = 0; b < 30; ++b)
            key.bones.push_back({"tail_" + std::to_string(b), static_cast<float>(b * (k + 1))});
        // The first key squishes bones 0 to 11 and the second 6 to 17. Six bones are thus in both
        // keys and six in each key alone.
        for (int b = 0; b < 12; ++b)
            key.squish.push_back({"tail_" + std::to_string(b + 6 * k), 1.2f - 0.1f * static_cast<float>(k)});
        // An arm bone as well, so that a squish can meet the stretch of a punch on the same limb.
        key.squish.push_back({"arm_l_f", 0.7f});
        wide.keys.push_back(std::move(key));
    }
    c.clips.insert_or_assign("wide", std::move(wide));
    // A clip that exists but has nothing to sample, as distinct from a name that is not found.
    c.clips.insert_or_assign("bare", anim::Clip{.name = "bare", .length = 4.0f, .looped = false, .keys = {}});
    return c;
}

TEST(PoseOf, APoseKeptFromEarlierTracksComesOutAsOneMadeAfresh) {
    struct Case {
        const char* rule;
        Sel cur;
        std::optional<Sel> prev = std::nullopt;
        std::uint8_t since = 0;
        std::uint8_t blend = 0;
        std::uint8_t pant = 0;
    };
    // In this order, each case follows one whose pose has entries or fields it must not keep.
    const Case cases[] = {
        {"a clip of many bones, squished, lifted and turned", only("wide", 2.0f)},
        {"an unknown clip gives the rest pose alone", only("nothing")},
        {"a punch with its reach, faded in from many bones", only("cross", 7.0f), only("wide", 3.0f), 1, 4},
        {"a clip without keys gives the rest pose alone", only("bare", 1.0f)},
        {"many bones under a punch overlay, breathing", Sel{"wide", "cross", 7.0f, 0.5f, 6.0f}, std::nullopt, 0, 0, 12},
        {"the guard over idle, faded in from a punch", Sel{"idle", "guard", 3.0f, 0.4f, 5.0f}, only("cross", 7.0f), 2, 5},
        {"idle alone", only("idle", 9.0f)},
        {"a punch faded in from the guard over idle", only("jab", 3.0f), Sel{"idle", "guard", 3.0f, 0.4f, 5.0f}, 0, 3, 4},
        {"many bones faded in from a punch under the guard", only("wide", 8.5f), only("cross", 7.5f), 3, 6},
        {"a kick without reach", only("front_kick", 8.0f)},
    };
    const anim::Clips c = leftover_clips();
    // This pose and the two maps are declared outside the loops on purpose: what an earlier case
    // leaves in them is what the test is about.
    anim::Pose kept;
    anim::BoneMap scales;
    anim::ShiftMap shifts;
    // The second round lets the first case follow the last one, and gives each case containers
    // that all the others have already used.
    for (int round = 0; round < 2; ++round)
        for (const Case& k : cases) {
            SCOPED_TRACE(k.rule);
            // The track is new each time, so only the kept pose can carry anything over from the
            // case before.
            anim::Track t;
            t.cur = k.cur;
            t.prev = k.prev;
            t.since = k.since;
            t.blend = k.blend;
            t.pant = k.pant;
            // Away from tick 0, where the breath is at its middle, so the case with breathing
            // includes the swing of it.
            t.tick = 7;
            anim::pose_of(c, t, kept);
            const anim::Pose fresh = anim::pose_of(c, t);
            EXPECT_TRUE(same_bits(kept, fresh));

            anim::Pose sel;
            // The form that writes into a given pose must agree with the one that returns a new
            // pose, here for a selection without fade or breathing.
            anim::sample_sel(c, k.cur, sel);
            EXPECT_TRUE(same_bits(sel, anim::sample_sel(c, k.cur)));

            // The measures into kept maps give the same entries as into new ones.
            kept.limb_scales_with(1.4f, scales);
            // Also pins the default: limb_scales() without an argument must mean the 1.4 given
            // above, as shoulder_shifts() must mean 2.0. Changing either default needs a change
            // here.
            EXPECT_EQ(scales, fresh.limb_scales());
            kept.shoulder_shifts_with(2.0f, shifts);
            EXPECT_EQ(shifts, fresh.shoulder_shifts());
        }
}

TEST(Blend, InPlaceGivesWhatANewPoseGets) {
    const anim::Clips c = leftover_clips();
    const anim::Pose poses[] = {anim::sample(c, "wide", 2.0f), anim::sample(c, "cross", 7.0f),
                                anim::sample(c, "idle", 0.0f), anim::sample(c, "nothing", 0.0f)};
    // Each pose is blended with each, itself included, at both ends, at a plain weight and at 0.5,
    // where the turn changes over.
    for (const anim::Pose& a : poses)
        for (const anim::Pose& b : poses)
            for (float x : {0.0f, 0.3f, 0.5f, 1.0f}) {
                SCOPED_TRACE(x);
                // The old blend, written out: the bones and entries of both, mixed.
                anim::Pose want;
                // The results are compared bit by bit, so the form of this sum matters: u * (1 -
                // x) + v * x can round differently.
                auto mix = [x](float u, float v) { return u + (v - u) * x; };
                for (const auto& [bone, v] : b.angles)
                    want.angles[bone] = a.angles.contains(bone) ? mix(a.angles.at(bone), v) : v;
                // Mixing a value with itself is not idle work: it turns -0 into 0, a difference
                // that same_bits sees.
                for (const auto& [bone, u] : a.angles)
                    if (!b.angles.contains(bone)) want.angles[bone] = mix(u, u);
                // A bone in both maps is worked out twice with the same result. One in a single
                // map still needs the visit, as it moves toward the neutral value the other pose
                // stands for.
                for (const anim::BoneMap* m : {&a.squish, &b.squish})
                    for (const auto& [bone, v] : *m) {
                        const float s = mix(a.squish_of(bone), b.squish_of(bone));
                        if (std::fabs(s - 1.0f) > 0.001f) want.squish[bone] = s;
                    }
                for (const anim::BoneMap* m : {&a.reach, &b.reach})
                    for (const auto& [bone, v] : *m) {
                        const float r = mix(a.reach_of(bone), b.reach_of(bone));
                        if (r > 0.0001f) want.reach[bone] = r;
                    }
                want.hip_dy = mix(a.hip_dy, b.hip_dy);
                want.turn = x < 0.5f ? a.turn : b.turn;

                // The second pose goes in and the result comes out in its place, so a copy is
                // used: the original is needed again for the check of the returning form.
                anim::Pose in_place = b;
                anim::blend_into(a, in_place, x);
                EXPECT_TRUE(same_bits(in_place, want));
                EXPECT_TRUE(same_bits(anim::blend(a, b, x), want));
            }
}

TEST(LimbScales, HoldEverySquishedOrStretchedBoneWhoseFactorIsNot1) {
    const anim::Clips c = leftover_clips();
    // Starts with an entry that belongs to no pose and is then reused for all of them, so a map
    // that is not cleared first fails at once.
    anim::BoneMap kept = {{"stale", 3.0f}};
    // Squish, reach and a blend with both, then plain idle, so that the two sources of a limb's
    // factor are tested apart and together.
    for (const anim::Pose& p : {anim::sample(c, "wide", 2.0f), anim::sample(c, "cross", 7.0f),
                                anim::blend(anim::sample(c, "flurry", 6.0f), anim::sample(c, "wide", 4.0f), 0.5f),
                                anim::sample(c, "idle", 0.0f)}) {
        anim::BoneMap want;
        // A bone may be considered twice, once for its squish and once for a reach; the same
        // factor is then simply written again. Factors within 0.0001 of 1 are left out.
        auto consider = [&](std::string_view bone) {
            const float v = p.limb_scale(bone);
            if (std::fabs(v - 1.0f) > 0.0001f) want.insert_or_assign(bone, v);
        };
        for (const auto& [bone, s] : p.squish) consider(bone);
        // Reach is stored for the upper arm but stretches the lower one too, so each entry stands
        // for two bones. Any entry but the back upper arm is taken as the front arm.
        for (const auto& [bone, r] : p.reach) {
            const bool back = bone == "arm_u_b";
            consider(back ? "arm_u_b" : "arm_u_f");
            consider(back ? "arm_l_b" : "arm_l_f");
        }
        EXPECT_EQ(p.limb_scales(), want);
        p.limb_scales_with(1.4f, kept);
        EXPECT_EQ(kept, want);
    }
}

TEST(Pant, BreathesOnceEvery18TicksScaledByTheLevel) {
    anim::Pose rest;
    rest.angles = {{"torso", 0.0f}, {"arm_u_f", 10.0f}};
    anim::Pose p = rest;
    // Tick 7 is away from the middle of the breath, so the pose stays unchanged because of the
    // level and not because of the moment.
    anim::pant(p, 7, 0);
    EXPECT_EQ(p, rest);  // level 0: unchanged

    // At tick 0 the breath is at its middle: d = 0.
    p = rest;
    anim::pant(p, 0, 12);
    EXPECT_FLOAT_EQ(p.angles.at("torso"), -5.0f);
    EXPECT_FLOAT_EQ(p.angles.at("head"), 2.5f * std::sin(0.7f) + 3.0f);  // created at 0
    EXPECT_EQ(p.angles.at("arm_u_f"), 10.0f);
    EXPECT_FALSE(p.angles.contains("arm_u_b"));  // not created
    EXPECT_FLOAT_EQ(p.hip_dy, -0.5f);

    p = rest;
    // Half of the full level 12 gives half the lean, -2.5 instead of -5.
    anim::pant(p, 0, 6);
    EXPECT_FLOAT_EQ(p.angles.at("torso"), -2.5f);

    // At level 12 the torso leans between -7.5 and -2.5 degrees and the hips sink by up to 1 pixel,
    // repeating every 18 ticks; the arm swings against the breath.
    for (std::uint32_t tick = 0; tick < 18; ++tick) {
        SCOPED_TRACE(tick);
        anim::Pose q = rest;
        anim::pant(q, tick, 12);
        // One full sine in 18 ticks, with tick 4 near the top at about 0.98. The front arm then
        // stands at about 8.03, and it swings by at most 2 degrees about its own 10.
        const float d = std::sin(static_cast<float>(tick) * 6.2831855f / 18.0f);
        EXPECT_GE(q.angles.at("torso"), -7.5f);
        EXPECT_LE(q.angles.at("torso"), -2.5f);
        EXPECT_GE(q.hip_dy, -1.0f);
        EXPECT_LE(q.hip_dy, 0.0f);
        EXPECT_FLOAT_EQ(q.angles.at("arm_u_f"), 10.0f - 2.0f * d);
        anim::Pose later = rest;
        // Compared within a tolerance: the sine is taken of an angle larger by a full turn, which
        // a float does not give back bit for bit.
        anim::pant(later, tick + 18, 12);
        EXPECT_NEAR(later.angles.at("torso"), q.angles.at("torso"), 1e-4f);
    }
}

}  // namespace
