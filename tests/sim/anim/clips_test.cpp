// The built-in clips as authored: the list of clips, full keys, move lengths, loops that close, feet
// on the floor, strikes that reach out in their active frames, and the shapes the named clips promise.
// Every test walks a table of clips or moves rather than one clip at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "embedded.hpp"
#include "sim/anim/anim.hpp"
#include "sim/anim/clip_check.hpp"
#include "sim/tables/moves.hpp"
#include "sim/anim/rig.hpp"

namespace {

using moves::MoveId;
using rig::Segment;

const anim::Clips& clips() { return rig::rig().clips; }

// The bones every key lists, in the order keys write them.
constexpr std::array<std::string_view, 11> KEY_BONES = {"torso",   "head",    "arm_u_f", "arm_l_f",
                                                       "arm_u_b", "arm_l_b", "leg_u_f", "leg_l_f",
                                                       "leg_u_b", "leg_l_b", "hand_f"};

// Clips played while the fighter is off the ground, or lying: their legs do not stand on the floor.
bool off_the_floor(std::string_view clip) {
    static const std::set<std::string_view> names = {"jump", "double_jump", "fall",   "air_kick",
                                                     "hit_launch", "tumble", "dead", "getup"};
    return names.contains(clip);
}

// Clips that may lift the body off the floor for a while: leaps and the clips played in the air.
bool may_lift(std::string_view clip) {
    static const std::set<std::string_view> names = {
        "run",       "jump",        "double_jump", "fall",      "air_kick", "jump_knee",       "tornado",  "rising_upper",
        "dive_kick", "dash_kick",   "hop_back",  "tumble",   "saber_jump_spin", "hit_launch"};
    return names.contains(clip);
}

bool is_move_clip(std::string_view clip) {
    return std::ranges::any_of(moves::ALL, [&](MoveId m) { return moves::clip(m) == clip; });
}

const Segment* find(const std::vector<Segment>& segs, std::string_view bone) {
    for (const Segment& s : segs)
        if (s.bone == bone) return &s;
    return nullptr;
}

// A pose laid out as the fighter stands on the ground: its lowest leg point on the floor, lifted by
// `hip_dy`. Heights are above the floor; x is forward of the fighter, mirrored while turned.
struct Laid {
    std::vector<Segment> segs;
    float floor = 0;  // rig y of the lowest leg point
    float lift = 0;
    float facing = 1;

    explicit Laid(const anim::Pose& p)
        : segs(rig::local(p.angles, p.squish)), lift(p.hip_dy), facing(p.turn ? -1.0f : 1.0f) {
        for (const Segment& s : segs)
            if (s.bone.starts_with("leg_")) floor = std::max({floor, s.start.y, s.end.y});
    }
    float height(pose::Vec2 p) const { return floor - p.y + lift; }
    float ahead(pose::Vec2 p) const { return facing * p.x; }
    pose::Vec2 end(std::string_view bone) const { return find(segs, bone)->end; }
};

Laid laid(std::string_view clip, float t) { return Laid(anim::sample_plain(clips(), clip, t)); }

// Times from `from` to `to` (both included) in quarter frames.
std::vector<float> times(float from, float to) {
    std::vector<float> out;
    for (float t = from; t < to; t += 0.25f) out.push_back(t);
    out.push_back(to);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// The list of clips and the shape of their keys

TEST(Clips, TheBuiltInTextListsTheClipsInOrderWithTheirLengthsAndLoops) {
    struct Case {
        std::string_view name;
        float length;
        bool looped;
    };
    const Case cases[] = {
        {"idle", 64, true}, {"guard", 24, true}, {"walk", 24, true}, {"walk_guard", 24, true}, {"run", 16, true},
        {"jumpsquat", 3, false}, {"jump", 14, false}, {"double_jump", 14, false}, {"fall", 16, false},
        {"land", 6, false}, {"jab", 16, false}, {"cross", 22, false}, {"overhand", 30, false},
        {"uppercut", 35, false}, {"front_kick", 25, false}, {"knee", 21, false}, {"sweep", 30, false},
        {"roundhouse", 34, false}, {"air_kick", 23, false}, {"back_fist", 19, false}, {"elbow", 21, false},
        {"body_hook", 23, false}, {"low_kick", 25, false}, {"axe_kick", 35, false}, {"spin_kick", 36, false},
        {"jump_knee", 27, false}, {"flurry", 32, false}, {"rush_punch", 32, false}, {"tornado", 35, false},
        {"rising_upper", 37, false}, {"dive_kick", 34, false}, {"dash_kick", 34, false},
        {"mach_punch", 35, false}, {"ki_blast", 31, false}, {"ki_volley", 38, false}, {"ki_beam", 56, false},
        {"charge_fist", 42, false}, {"vanish", 32, false}, {"aura_burst", 33, false}, {"ki_bomb", 45, false},
        {"block", 8, false}, {"dodge_back", 20, false}, {"dodge_fwd", 20, false}, {"hit_high", 18, false},
        {"hit_body", 18, false}, {"hit_low", 22, false}, {"hit_launch", 24, false}, {"dead", 8, true},
        {"tumble", 18, false}, {"getup", 32, false}, {"guard_sword", 24, true}, {"walk_guard_sword", 24, true},
        {"guard_saber", 24, true}, {"walk_guard_saber", 24, true}, {"guard_pistol", 24, true},
        {"walk_guard_pistol", 24, true}, {"guard_rifle", 24, true}, {"walk_guard_rifle", 24, true},
        {"guard_throw", 24, true}, {"walk_guard_throw", 24, true}, {"guard_knife", 24, true},
        {"walk_guard_knife", 24, true}, {"guard_chucks", 24, true}, {"walk_guard_chucks", 24, true},
        {"sword_slash", 24, false}, {"sword_backhand", 23, false}, {"sword_rise", 28, false},
        {"sword_chop", 29, false}, {"sword_thrust", 27, false}, {"sword_sweep", 25, false},
        {"sword_spin", 32, false}, {"saber_whirl", 33, false}, {"saber_double_spin", 43, false},
        {"saber_jump_spin", 39, false}, {"magic_wave", 27, false}, {"knife_jab", 15, false},
        {"knife_slash", 16, false}, {"knife_hook", 16, false}, {"knife_stab", 19, false}, {"nun_whip", 13, false},
        {"nun_spin", 15, false}, {"nun_sweep", 15, false}, {"nun_smash", 14, false}, {"stone_throw", 24, false},
        {"pistol_shot", 22, false}, {"rifle_blast", 30, false}, {"laser_bolt", 26, false}, {"hop_back", 21, false},
        {"nose_whip", 33, false}, {"guard_axe", 24, true}, {"walk_guard_axe", 24, true}, {"guard_pole", 24, true},
        {"walk_guard_pole", 24, true}, {"guard_twin", 24, true}, {"walk_guard_twin", 24, true},
        {"guard_spear", 24, true}, {"walk_guard_spear", 24, true}, {"pole_jab", 18, false},
        {"pole_butt", 20, false}, {"pole_swing", 30, false}, {"pole_lunge", 30, false}, {"axe_swing", 26, false},
        {"axe_hook", 26, false}, {"axe_cleave", 32, false}, {"axe_whirl", 36, false}, {"twin_slash", 19, false},
        {"twin_reverse", 20, false}, {"twin_cyclone", 36, false}, {"twin_twirl", 28, false},
        {"spear_jab", 17, false}, {"spear_stab", 20, false}, {"spear_thrust", 24, false},
        {"spear_lunge", 28, false}, {"spear_throw", 25, false}, {"halberd_swing", 32, false},
        {"zwei_slash", 38, false}, {"zwei_backhand", 36, false}, {"zwei_cleave", 50, false},
        {"zwei_spin", 52, false}, {"zwei_half_jab", 17, false}, {"zwei_half_stab", 20, false},
        {"zwei_half_thrust", 26, false},
    };
    static_assert(std::size(cases) == 122);

    // The clips' names in the order the text writes them.
    std::vector<std::string> order;
    const std::string_view text = embedded::clips_nota();
    for (std::size_t at = text.find("name: \""); at != std::string_view::npos; at = text.find("name: \"", at)) {
        at += 7;
        order.emplace_back(text.substr(at, text.find('"', at) - at));
    }
    ASSERT_EQ(order.size(), std::size(cases));
    EXPECT_EQ(clips().clips.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(order[i], c.name);
        const anim::Clip* clip = clips().get(c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->length, c.length);
        EXPECT_EQ(clip->looped, c.looped);
    }
    EXPECT_TRUE(text.starts_with(
        "// Tavvik clips. Written by hand-tuned keys (world angles converted to local).\n"));
}

TEST(Clips, EveryKeyIsAFullPoseAndEveryClipStartsAtFrameZero) {
    for (const auto& [name, clip] : clips().clips) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(clip.keys.empty());
        EXPECT_EQ(clip.keys.front().frame, 0.0f);
        for (std::size_t i = 0; i < clip.keys.size(); ++i) {
            const anim::Key& key = clip.keys[i];
            SCOPED_TRACE(key.frame);
            if (i > 0) {
                EXPECT_LT(clip.keys[i - 1].frame, key.frame) << "two keys on one frame";
            }
            ASSERT_EQ(key.bones.size(), KEY_BONES.size());
            for (std::size_t b = 0; b < KEY_BONES.size(); ++b) {
                EXPECT_EQ(key.bones[b].bone, KEY_BONES[b]);
                EXPECT_TRUE(std::isfinite(key.bones[b].value));
            }
            for (const anim::BoneValue& s : key.squish) {
                EXPECT_GE(s.value, 0.9f) << s.bone;
                EXPECT_LE(s.value, 1.1f) << s.bone;
            }
            if (key.turn) {
                EXPECT_TRUE(clip_check::spins(name)) << "a turned key outside the spinning moves";
            }
            EXPECT_GE(key.hip_dy, 0.0f) << "sinks the body into the floor";
            if (key.hip_dy > 0) {
                EXPECT_TRUE(may_lift(name)) << "lifts a body that stands on the floor";
            }
        }
    }
}

TEST(Clips, IdleAndJabKeepTheirGivenKeys) {
    struct Case {
        std::string_view clip;
        float frame;
        std::array<float, 11> angles;
        anim::Ease ease;
        std::vector<anim::BoneValue> squish;
    };
    using E = anim::Ease;
    const Case cases[] = {
        {"idle", 0, {-2, 2, -12, 10, 10, 14, -7, -5, 12, -8, 75}, E::InOut, {}},
        {"idle", 32, {-4, 2, -7, 11, 15, 15, -3, -11, 16, -14, 75}, E::InOut, {}},
        {"jab", 0, {-10, 4, 46, 102, 65, 73, 0, -24, 40, -30, -40}, E::In, {}},
        {"jab", 2, {-6, 2, 46, 110, 54, 92, -4, -24, 36, -30, -40}, E::In, {{"arm_u_b", 0.9f}}},
        {"jab", 4, {-18, 4, 52, 126, 106, 4, 0, -12, 50, -22, -40}, E::Hold, {{"arm_l_b", 1.1f}}},
        {"jab", 6, {-18, 4, 52, 126, 106, 6, 0, -12, 50, -22, -40}, E::Out, {}},
        {"jab", 10, {-14, 4, 52, 118, 80, 84, 4, -24, 44, -30, -40}, E::InOut, {}},
        {"jab", 16, {-10, 4, 46, 102, 65, 73, 0, -24, 40, -30, -40}, E::InOut, {}},
    };
    for (std::string_view name : {"idle", "jab"}) {
        const auto n = std::ranges::count_if(cases, [&](const Case& c) { return c.clip == name; });
        EXPECT_EQ(clips().get(name)->keys.size(), static_cast<std::size_t>(n)) << name;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.frame));
        const anim::Clip* clip = clips().get(c.clip);
        const auto key = std::ranges::find_if(clip->keys, [&](const anim::Key& k) { return k.frame == c.frame; });
        ASSERT_NE(key, clip->keys.end());
        for (std::size_t b = 0; b < KEY_BONES.size(); ++b) EXPECT_EQ(key->bones[b].value, c.angles[b]) << KEY_BONES[b];
        EXPECT_EQ(key->ease, c.ease);
        EXPECT_EQ(key->squish, c.squish);
        EXPECT_EQ(key->hip_dy, 0.0f);
        EXPECT_FALSE(key->turn);
    }
}

TEST(Clips, EveryMoveHasAClipAsLongAsTheMoveWhoseLastKeyEndsIt) {
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(moves::name(m));
        const moves::MoveDef d = moves::base_move_def(m);
        const anim::Clip* clip = clips().get(moves::clip(m));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->length, d.startup + d.active + d.recovery);
        EXPECT_FALSE(clip->looped);
        EXPECT_EQ(clip->keys.back().frame, clip->length);
    }
}

// The largest difference of any angle, squish, lift or turn between two poses.
float pose_gap(const anim::Pose& a, const anim::Pose& b) {
    float gap = std::abs(a.hip_dy - b.hip_dy) + (a.turn != b.turn ? 1000.0f : 0.0f);
    for (std::string_view bone : KEY_BONES) {
        gap = std::max(gap, std::abs(a.angle(bone) - b.angle(bone)));
        gap = std::max(gap, 100.0f * std::abs(a.squish_of(bone) - b.squish_of(bone)));
    }
    return gap;
}

TEST(Clips, LoopsEndWhereTheyStartAndMovesEndInThePoseTheyStartFrom) {
    for (const auto& [name, clip] : clips().clips) {
        SCOPED_TRACE(name);
        const anim::Pose start = anim::sample_plain(clips(), name, 0.0f);
        if (clip.looped) {
            EXPECT_LT(pose_gap(anim::sample_plain(clips(), name, clip.length - 0.001f), start), 0.5f);
            EXPECT_LT(clip.keys.back().frame, clip.length);
        } else if (is_move_clip(name)) {
            EXPECT_LT(pose_gap(anim::sample_plain(clips(), name, clip.length), start), 0.01f);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Standing on the floor

TEST(Clips, StandingClipsKeepTheirLowestBootOnTheFloor) {
    for (const auto& [name, clip] : clips().clips) {
        if (off_the_floor(name)) continue;
        SCOPED_TRACE(name);
        for (float t : times(0, clip.length)) {
            SCOPED_TRACE(t);
            const anim::Pose p = anim::sample_plain(clips(), name, t);
            if (!may_lift(name) || t == 0 || t == clip.length) {
                EXPECT_EQ(p.hip_dy, 0.0f);
            }
            if (p.hip_dy > 0) continue;  // in the air for a moment
            const Laid l(p);
            const float boots = std::max(l.end("leg_l_f").y, l.end("leg_l_b").y);
            EXPECT_NEAR(boots, l.floor, 0.5f) << "stands on something else than a boot";
        }
    }
}

TEST(Clips, WalkingAndRunningTakeTheLegsInTurn) {
    for (std::string_view name : {"walk", "run", "walk_guard", "walk_guard_sword", "walk_guard_saber",
                                  "walk_guard_pistol", "walk_guard_rifle", "walk_guard_throw", "walk_guard_knife",
                                  "walk_guard_chucks", "walk_guard_axe", "walk_guard_pole", "walk_guard_twin",
                                  "walk_guard_spear"}) {
        SCOPED_TRACE(name);
        const float length = clips().get(name)->length;
        float lead_ahead = -100, rear_ahead = -100;
        bool lead_down = false, rear_down = false;
        for (float t : times(0, length)) {
            const Laid l = laid(name, t);
            const pose::Vec2 rear = l.end("leg_l_f");
            const pose::Vec2 lead = l.end("leg_l_b");
            lead_ahead = std::max(lead_ahead, lead.x - rear.x);
            rear_ahead = std::max(rear_ahead, rear.x - lead.x);
            lead_down = lead_down || l.height(lead) < 0.3f;
            rear_down = rear_down || l.height(rear) < 0.3f;
        }
        EXPECT_GT(lead_ahead, 4.0f);
        EXPECT_GT(rear_ahead, 4.0f);
        EXPECT_TRUE(lead_down);
        EXPECT_TRUE(rear_down);
    }
}

// ---------------------------------------------------------------------------------------------------
// Strikes

// Strikes that go up rather than out: they reach highest in their active frames.
bool strikes_upward(MoveId m) { return m == MoveId::Special || m == MoveId::RisingUpper || m == MoveId::AuraBurst; }

TEST(Clips, EveryStrikeReachesFurthestInItsActiveFrames) {
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(moves::name(m));
        const moves::MoveDef d = moves::base_move_def(m);
        const std::string_view clip = moves::clip(m);
        const float s = d.startup;
        const float e = static_cast<float>(d.startup + d.active);
        const float length = clips().get(clip)->length;
        auto reach = [&](float t) {
            const Laid l = laid(clip, t);
            const pose::Vec2 end = l.end(d.strike_bone);
            return strikes_upward(m) ? l.height(end) : l.ahead(end);
        };
        float active = -100, anywhere = -100;
        for (float t : times(0, length)) {
            anywhere = std::max(anywhere, reach(t));
            if (t >= s && t <= e) active = std::max(active, reach(t));
        }
        EXPECT_GE(active, reach(0) + 1.0f) << "does not reach out from the stance";
        EXPECT_GE(active, anywhere - 0.25f) << "reaches further outside its active frames";
    }
}

TEST(Clips, RisingStrikesRiseAndLowStrikesStayLow) {
    struct Case {
        MoveId move;
        bool rises;  // else stays low
    };
    const Case cases[] = {
        {MoveId::Special, true},      {MoveId::RisingUpper, true}, {MoveId::SwordRise, true},
        {MoveId::AxeHook, true},      {MoveId::ZweiBackhand, true}, {MoveId::PoleButt, true},
        {MoveId::SaberJumpSpin, true}, {MoveId::Sweep, false},      {MoveId::LowKick, false},
        {MoveId::DiveKick, false},    {MoveId::SwordSweep, false}, {MoveId::NunSweep, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(moves::name(c.move));
        const moves::MoveDef d = moves::base_move_def(c.move);
        const std::string_view clip = moves::clip(c.move);
        auto height = [&](float t) {
            const Laid l = laid(clip, t);
            return l.height(l.end(d.strike_bone));
        };
        float top = -100;
        for (float t : times(d.startup, static_cast<float>(d.startup + d.active))) top = std::max(top, height(t));
        if (c.rises) {
            EXPECT_GE(top, height(0) + 3.0f);
        } else {
            EXPECT_LT(top, 12.0f) << "above the hips";
        }
    }
}

TEST(Clips, FlurryArmsTakeTurnsAndMachFistsKeepTheLeadArmOut) {
    auto straight = [](float a) { return std::abs(std::remainder(a, 360.0f)) <= 20.0f; };
    for (MoveId m : {MoveId::Flurry, MoveId::MachPunch}) {
        SCOPED_TRACE(moves::name(m));
        const moves::MoveDef d = moves::base_move_def(m);
        const float s = d.startup;
        const float e = static_cast<float>(d.startup + d.active);
        std::vector<const anim::Key*> active;
        for (const anim::Key& k : clips().get(moves::clip(m))->keys)
            if (k.frame >= s && k.frame <= e) active.push_back(&k);
        ASSERT_GE(active.size(), 6u);
        for (std::size_t i = 0; i < active.size(); ++i) {
            const anim::Key& k = *active[i];
            SCOPED_TRACE(k.frame);
            const float lead = anim::key_angle(k.bones, "arm_l_b", clips().rest);
            const float rear = anim::key_angle(k.bones, "arm_l_f", clips().rest);
            if (m == MoveId::Flurry) {
                if (i > 0) {
                    EXPECT_FLOAT_EQ(k.frame - active[i - 1]->frame, 1.5f);
                }
                EXPECT_EQ(straight(lead), i % 2 == 0);
                EXPECT_EQ(straight(rear), i % 2 == 1);
            } else {
                EXPECT_TRUE(straight(lead));
                EXPECT_EQ(straight(rear), i % 2 == 0);
            }
        }
    }
}

TEST(Clips, FistMovesReachForwardByPlausibleAmounts) {
    std::set<std::pair<float, float>> distinct;
    for (const rig::PunchExtent& row : rig::punch_extent_table()) {
        SCOPED_TRACE(moves::name(row.move));
        EXPECT_GE(row.x, 2.5f);
        EXPECT_LE(row.x, 7.0f);
        EXPECT_LE(row.y, 6.0f);
        distinct.insert({row.x, row.y});
    }
    // Straight punches reach furthest; the uppercuts gain height.
    for (MoveId m : {MoveId::Jab, MoveId::Cross, MoveId::RushPunch, MoveId::ChargeFist})
        EXPECT_GE(rig::punch_extent(m).x, 5.5f) << moves::name(m);
    for (MoveId m : {MoveId::Special, MoveId::RisingUpper}) EXPECT_GE(rig::punch_extent(m).y, 2.0f) << moves::name(m);
    EXPECT_GE(distinct.size(), 7u) << "punches that differ should reach differently";
}

// ---------------------------------------------------------------------------------------------------
// Reactions and stances

TEST(Clips, HitsRecoilByTheirClass) {
    const Laid guard = laid("guard", 0);
    const float standing = guard.floor;
    struct Case {
        std::string_view clip;
        bool (*recoils)(const anim::Pose&, const Laid&, float standing);
        const char* how;
    };
    const Case cases[] = {
        {"hit_high", [](const anim::Pose& p, const Laid&, float) { return p.angle("torso") + p.angle("head") >= 25; },
         "the head snaps back"},
        {"hit_body",
         [](const anim::Pose& p, const Laid& l, float h) {
             const auto pulled_in = [&](std::string_view upper, std::string_view fore) {
                 const pose::Vec2 shoulder = find(l.segs, upper)->start;
                 const pose::Vec2 fist = l.end(fore);
                 return l.height(fist) <= l.height(shoulder) - 2 && l.ahead(fist) <= l.ahead(shoulder) + 4;
             };
             return p.angle("torso") <= -30 && p.angle("torso") + p.angle("head") <= -40 && l.floor >= h - 1 &&
                    pulled_in("arm_u_f", "arm_l_f") && pulled_in("arm_u_b", "arm_l_b");
         },
         "the body folds forward at the waist over legs that hold, the head down and both fists pulled in low"},
        {"hit_low", [](const anim::Pose&, const Laid& l, float h) { return l.floor <= h - 2; },
         "the legs give way"},
        {"hit_launch", [](const anim::Pose& p, const Laid&, float) { return p.angle("torso") >= 30; },
         "the body is thrown back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        bool seen = false;
        for (float t : times(0, 8)) {
            const anim::Pose p = anim::sample_plain(clips(), c.clip, t);
            seen = seen || c.recoils(p, Laid(p), standing);
        }
        EXPECT_TRUE(seen) << c.how;
    }
}

TEST(Clips, GetupRisesFromLyingToStanding) {
    const float length = clips().get("getup")->length;
    EXPECT_EQ(pose_gap(anim::sample_plain(clips(), "getup", 0), anim::sample_plain(clips(), "dead", 0)), 0.0f);
    EXPECT_GE(std::abs(anim::sample_plain(clips(), "getup", 0).angle("torso")), 70.0f);
    const anim::Pose end = anim::sample_plain(clips(), "getup", length);
    EXPECT_LE(std::abs(end.angle("torso")), 15.0f);
    EXPECT_EQ(pose_gap(end, anim::sample_plain(clips(), "idle", 0)), 0.0f) << "ends in the idle stance";
}

TEST(Clips, GuardsHoldEachWeaponTheWayItIsHeld) {
    struct Case {
        std::string_view suffix;
        float min_angle, max_angle;  // world angle of the held item: 90 forward, 180 up
        float min_hand_height;       // of the weapon hand above the floor
    };
    const Case cases[] = {
        {"_sword", 120, 160, 15},  {"_saber", 150, 180, 15}, {"_pistol", 80, 100, 19}, {"_rifle", 80, 100, 18},
        {"_throw", 0, 360, 24},    {"_knife", 85, 120, 15},  {"_chucks", 40, 80, 16}, {"_axe", 130, 170, 15},
        {"_pole", 90, 120, 15},    {"_twin", 85, 115, 15},   {"_spear", 85, 105, 15},
    };
    for (const Case& c : cases) {
        for (const std::string& name : {"guard" + std::string(c.suffix), "walk_guard" + std::string(c.suffix)}) {
            SCOPED_TRACE(name);
            for (float t : times(0, 23)) {
                const anim::Pose p = anim::sample_plain(clips(), name, t);
                const float item = p.angle("torso") + p.angle("arm_u_f") + p.angle("arm_l_f") + p.angle("hand_f");
                EXPECT_GE(item, c.min_angle) << t;
                EXPECT_LE(item, c.max_angle) << t;
                const Laid l(p);
                EXPECT_GE(l.height(l.end("arm_l_f")), c.min_hand_height) << t;
            }
        }
    }
}

}  // namespace
