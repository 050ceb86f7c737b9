// The clip checks: the built-in clips pass all of them, and a copy broken in one way per check fails
// that check, naming the clip.
#include "sim/anim/clip_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sim/anim/rig.hpp"

namespace {

const anim::Clips& builtin() { return rig::rig().clips; }

void set_bone(anim::Key& key, std::string_view bone, float value) {
    for (anim::BoneValue& b : key.bones)
        if (b.bone == bone) b.value = value;
}

anim::Key& key_at(anim::Clips& clips, const std::string& clip, float frame) {
    for (anim::Key& k : clips.clips.at(clip).keys)
        if (k.frame == frame) return k;
    ADD_FAILURE() << clip << " has no key at " << frame;
    return clips.clips.at(clip).keys.front();
}

std::string listed(const std::vector<clip_check::Fault>& faults) {
    std::string out;
    for (const clip_check::Fault& f : faults) out += f.clip + ": " + f.check + ": " + f.what + "\n";
    return out;
}

TEST(ClipCheck, EveryBuiltInClipPassesEveryCheck) {
    const std::vector<clip_check::Fault> faults = clip_check::check_all(builtin());
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST(ClipCheck, ABrokenCopyFailsTheCheckItBreaksNamingTheClip) {
    struct Case {
        const char* what;
        std::string clip;
        const char* check;
        std::function<void(anim::Clips&)> ruin;
    };
    const std::vector<Case> cases = {
        {"an elbow bent backwards", "cross", "bend",
         [](anim::Clips& c) { set_bone(key_at(c, "cross", 3), "arm_l_f", -40.0f); }},
        {"a knee bent forwards", "front_kick", "bend",
         [](anim::Clips& c) { set_bone(key_at(c, "front_kick", 4), "leg_l_b", 50.0f); }},
        {"a spear pointed straight down into the floor", "spear_jab", "floor",
         [](anim::Clips& c) {
             for (anim::Key& k : c.clips.at("spear_jab").keys) {
                 float arm = 0;
                 for (const anim::BoneValue& b : k.bones)
                     if (b.bone == "torso" || b.bone == "arm_u_f" || b.bone == "arm_l_f") arm += b.value;
                 set_bone(k, "hand_f", -arm);
             }
         }},
        {"a roll through the air kept at the floor, its head going through the ground", "tumble", "body",
         [](anim::Clips& c) {
             for (anim::Key& k : c.clips.at("tumble").keys) k.hip_dy = 0.0f;
         }},
        {"a somersault kept at the floor", "double_jump", "body",
         [](anim::Clips& c) {
             for (anim::Key& k : c.clips.at("double_jump").keys) k.hip_dy = 0.0f;
         }},
        {"a fist that stops short of the box", "cross", "hitbox",
         [](anim::Clips& c) {
             for (float f : {6.0f, 9.0f}) set_bone(key_at(c, "cross", f), "arm_u_f", 10.0f);
         }},
        {"a body that flips round for one key", "jab", "step",
         [](anim::Clips& c) { key_at(c, "jab", 10).turn = true; }},
        {"a pose keyed on every frame for fourteen frames", "sweep", "keys",
         [](anim::Clips& c) {
             std::vector<anim::Key>& keys = c.clips.at("sweep").keys;
             const anim::Key first = keys.front();
             for (int f = 1; f < 14; ++f) {
                 anim::Key copy = first;
                 copy.frame = static_cast<float>(f);
                 keys.push_back(copy);
             }
             std::ranges::stable_sort(keys, {}, &anim::Key::frame);
         }},
        {"an elbow whose forearm folds back across the face", "elbow", "face",
         [](anim::Clips& c) {
             for (float f : {5.0f, 8.0f}) {
                 anim::Key& k = key_at(c, "elbow", f);
                 set_bone(k, "torso", -30.0f);
                 set_bone(k, "head", 64.0f);
                 set_bone(k, "arm_u_f", 148.0f);
                 set_bone(k, "arm_l_f", 165.0f);
             }
         }},
        {"a spin that never shows the body turned round", "nun_spin", "spin",
         [](anim::Clips& c) {
             for (anim::Key& k : c.clips.at("nun_spin").keys) k.turn = false;
         }},
        {"a whirl whose weapon keeps one slant while the body turns", "axe_whirl", "spin",
         [](anim::Clips& c) {
             for (anim::Key& k : c.clips.at("axe_whirl").keys) {
                 float arm = 0;
                 for (const anim::BoneValue& b : k.bones)
                     if (b.bone == "torso" || b.bone == "arm_u_f" || b.bone == "arm_l_f") arm += b.value;
                 set_bone(k, "hand_f", 150.0f - arm);
             }
         }},
        {"a move that plays another move's keys", "knee", "apart",
         [](anim::Clips& c) {
             anim::Clip& knee = c.clips.at("knee");
             knee.keys = c.clips.at("front_kick").keys;
             knee.length = c.clips.at("front_kick").length;
         }},
    };
    // Faults the built-in set has (none, when the test above passes) are not the broken copy's.
    const std::vector<clip_check::Fault> before = clip_check::check_all(builtin());
    auto known = [&](const clip_check::Fault& f) {
        return std::ranges::any_of(before, [&](const clip_check::Fault& b) {
            return b.clip == f.clip && b.check == f.check && b.what == f.what;
        });
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        anim::Clips broken = builtin();
        k.ruin(broken);
        const std::vector<clip_check::Fault> faults = clip_check::check_all(broken);
        bool named = false;
        for (const clip_check::Fault& f : faults) {
            if (known(f)) continue;
            EXPECT_TRUE(f.clip == k.clip || f.check == "apart") << listed(faults);
            named = named || (f.clip == k.clip && f.check == k.check);
        }
        EXPECT_TRUE(named) << listed(faults);
    }
}

TEST(ClipCheck, ClipsApartIsAMeanOfAnglesOverEqualFractions) {
    const anim::Clips& c = builtin();
    const anim::Clip& jab = *c.get("jab");
    EXPECT_EQ(clip_check::mean_apart(c, jab, jab), 0.0f);
    // The same keys stretched over twice the length are the same clip at the same fractions.
    anim::Clips copy = c;
    anim::Clip slow = jab;
    slow.name = "slow";
    slow.length *= 2;
    for (anim::Key& k : slow.keys) k.frame *= 2;
    copy.clips.emplace("slow", slow);
    EXPECT_NEAR(clip_check::mean_apart(copy, jab, *copy.get("slow")), 0.0f, 1e-4f);
    // Turned round all the time counts as half a turn of every bone.
    anim::Clip turned = jab;
    turned.name = "turned";
    for (anim::Key& k : turned.keys) k.turn = true;
    copy.clips.emplace("turned", turned);
    EXPECT_NEAR(clip_check::mean_apart(copy, jab, *copy.get("turned")), 180.0f, 1e-3f);
}

TEST(ClipCheck, PlacingAFrameStandsTheFighterAndMirrorsItWhenTurned) {
    anim::Clips c = builtin();
    const clip_check::Placed plain = clip_check::place(c, *c.get("jab"), 12.0f);
    float lowest = 1e9f;
    for (const rig::Segment& s : plain.segs)
        if (s.bone.starts_with("leg_")) lowest = std::min({lowest, s.start.y, s.end.y});
    EXPECT_NEAR(lowest, 0.0f, 1e-4f);  // the lowest leg point on the floor
    key_at(c, "jab", 10).turn = true;
    const clip_check::Placed turned = clip_check::place(c, *c.get("jab"), 12.0f);
    ASSERT_EQ(turned.segs.size(), plain.segs.size());
    for (std::size_t i = 0; i < plain.segs.size(); ++i) {
        EXPECT_FLOAT_EQ(turned.segs[i].end.x, -plain.segs[i].end.x);
        EXPECT_FLOAT_EQ(turned.segs[i].end.y, plain.segs[i].end.y);
    }
    // A weapon clip carries its tip and butt along the hand's world angle, a bare-hand clip none.
    EXPECT_FALSE(plain.tip);
    const clip_check::Placed sword = clip_check::place(c, *c.get("guard_sword"), 0.0f);
    ASSERT_TRUE(sword.tip && sword.butt);
    EXPECT_NEAR(std::hypot(sword.tip->x - sword.grip.x, sword.tip->y - sword.grip.y), 14.0f, 1e-3f);
}

}  // namespace
