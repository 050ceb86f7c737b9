// A fighter's limb segments in the arena: floor offset, hip lift, mirroring, torso and mouth points.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/world/fighter.hpp"
#include "sim/anim/rig.hpp"

namespace {

using fighter::Fighter;
using fighter::FighterState;
using rig::Segment;
using rig::Vec2;

Fighter standing_at(float x, float y, std::int8_t facing) {
    Fighter f;
    f.x = x;
    f.y = y;
    f.facing = facing;
    f.on_ground = true;
    return f;
}

const Segment& find(const std::vector<Segment>& segments, std::string_view bone) {
    for (const Segment& s : segments)
        if (s.bone == bone) return s;
    ADD_FAILURE() << "no segment " << bone;
    static const Segment none;
    return none;
}

// The lowest y (world frame) among the points of the segments whose bone begins with `prefix`.
float lowest(const std::vector<Segment>& segments, std::string_view prefix = "") {
    float low = std::numeric_limits<float>::infinity();
    for (const Segment& s : segments)
        if (s.bone.starts_with(prefix)) low = std::fmin(low, std::fmin(s.start.y, s.end.y));
    return low;
}

TEST(FighterSegments, TheAllZeroPoseStandsOnTheFloorLine) {
    // Rig frame of the all-zero pose, placed at (100, 11) facing right: the legs reach 14 below the
    // hips, so the hips stand at 25 and every rig point (x, y) becomes (100 + x, 25 - y).
    struct Case {
        std::string_view bone;
        Vec2 start;
        Vec2 end;
    };
    const Case want[] = {
        {"torso", {100, 25}, {100, 36}},   {"head", {100, 34}, {100, 44}},
        {"arm_u_b", {98, 33}, {98, 29}},   {"arm_l_b", {98, 29}, {98, 23}},
        {"leg_u_b", {102, 25}, {102, 20}}, {"leg_l_b", {102, 20}, {102, 11}},
        {"leg_u_f", {99, 25}, {99, 20}},   {"leg_l_f", {99, 20}, {99, 11}},
        {"arm_u_f", {98, 33}, {98, 29}},   {"arm_l_f", {98, 29}, {98, 23}},
    };
    const anim::Pose zero;
    const std::vector<Segment> right = fighter::place(zero, standing_at(100, 11, 1));
    const std::vector<Segment> left = fighter::place(zero, standing_at(100, 11, -1));
    ASSERT_EQ(right.size(), std::size(want));
    ASSERT_EQ(left.size(), std::size(want));
    for (std::size_t i = 0; i < right.size(); ++i) {
        const Case& c = want[i];
        SCOPED_TRACE(c.bone);
        EXPECT_EQ(right[i].bone, c.bone);
        EXPECT_FLOAT_EQ(right[i].start.x, c.start.x);
        EXPECT_FLOAT_EQ(right[i].start.y, c.start.y);
        EXPECT_FLOAT_EQ(right[i].end.x, c.end.x);
        EXPECT_FLOAT_EQ(right[i].end.y, c.end.y);
        // Facing left mirrors about x = 100.
        EXPECT_EQ(left[i].bone, c.bone);
        EXPECT_FLOAT_EQ(left[i].start.x, 200.0f - c.start.x);
        EXPECT_FLOAT_EQ(left[i].start.y, c.start.y);
        EXPECT_FLOAT_EQ(left[i].end.x, 200.0f - c.end.x);
        EXPECT_FLOAT_EQ(left[i].end.y, c.end.y);
    }
    EXPECT_FLOAT_EQ(find(left, "leg_l_b").end.x, 98.0f);

    const Vec2 torso = fighter::torso_in(right, standing_at(100, 11, 1));
    EXPECT_FLOAT_EQ(torso.x, 100.0f);
    EXPECT_FLOAT_EQ(torso.y, 31.05f);
    const Vec2 mouth = fighter::mouth_in(right, standing_at(100, 11, 1));
    EXPECT_FLOAT_EQ(mouth.x, 101.5f);
    EXPECT_FLOAT_EQ(mouth.y, 37.5f);
    const Vec2 mouth_left = fighter::mouth_in(left, standing_at(100, 11, -1));
    EXPECT_FLOAT_EQ(mouth_left.x, 98.5f);
    EXPECT_FLOAT_EQ(mouth_left.y, 37.5f);
}

TEST(FighterSegments, HipLiftRaisesAndTurnMirrorsTheBody) {
    anim::Pose lifted;
    lifted.hip_dy = 3.0f;
    const std::vector<Segment> up = fighter::place(lifted, standing_at(100, 11, 1));
    EXPECT_FLOAT_EQ(find(up, "torso").start.y, 28.0f);
    EXPECT_FLOAT_EQ(lowest(up, "leg_"), 14.0f);

    // A turned pose is shown the other way round; the mouth still leans toward the facing.
    anim::Pose turned;
    turned.turn = true;
    const Fighter f = standing_at(100, 11, 1);
    const std::vector<Segment> back = fighter::place(turned, f);
    EXPECT_FLOAT_EQ(find(back, "leg_l_b").end.x, 98.0f);
    EXPECT_FLOAT_EQ(fighter::mouth_in(back, f).x, 101.5f);
    const std::vector<Segment> twice = fighter::place(turned, standing_at(100, 11, -1));
    EXPECT_FLOAT_EQ(find(twice, "leg_l_b").end.x, 102.0f);
}

TEST(FighterSegments, TheFloorIsChosenByStateGroundAndTumble) {
    // Legs swung forward level with the hips, arms hanging: the forearms reach lowest (rig y 2).
    anim::Pose sitting;
    sitting.angles = {{"leg_u_b", 90.0f}, {"leg_u_f", 90.0f}};
    struct Case {
        const char* rule;
        FighterState state;
        bool on_ground;
        std::uint8_t knockdown;
        bool present;
        float arm_low;  // world y of the forearms' ends, the fighter's y being 40
    };
    const Case cases[] = {
        {"standing: the legs reach the floor", FighterState::Idle, true, 0, true, 38.0f},
        {"down: the whole body rests on the floor", FighterState::Down, true, 0, true, 40.0f},
        {"fallen, even in the air", FighterState::Fallen, false, 0, false, 40.0f},
        {"defeated", FighterState::Dead, false, 0, true, 40.0f},
        {"tumbling in the air: the whole body", FighterState::Hit, false, 30, true, 40.0f},
        {"a fighter not in the fight does not tumble", FighterState::Hit, false, 30, false, -1.0f},
        {"in the air: the standing legs", FighterState::Air, false, 0, true, -1.0f},
    };
    // In the air the body hangs as high above y as a standing fighter in the idle pose at its start.
    anim::Pose idle = anim::sample(rig::rig().clips, "idle", 0.0f);
    idle.squish.clear();
    idle.hip_dy = 0.0f;
    Fighter stand = standing_at(50, 40, 1);
    const float standing_hips = find(fighter::place(idle, stand), "torso").start.y;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Fighter f = standing_at(50, 40, 1);
        f.state = c.state;
        f.on_ground = c.on_ground;
        f.knockdown = c.knockdown;
        f.present = c.present;
        const std::vector<Segment> s = fighter::place(sitting, f);
        if (c.arm_low >= 0.0f) {
            EXPECT_NEAR(find(s, "arm_l_f").end.y, c.arm_low, 1e-4f);
        } else {
            EXPECT_NEAR(find(s, "torso").start.y, standing_hips, 1e-4f);
        }
    }
}

TEST(FighterSegments, ANaNPointNeverBecomesTheFloor) {
    anim::Pose broken;
    broken.angles = {{"leg_l_b", std::numeric_limits<float>::quiet_NaN()}};
    const std::vector<Segment> s = fighter::place(broken, standing_at(100, 11, 1));
    EXPECT_TRUE(std::isnan(find(s, "leg_l_b").end.y));
    EXPECT_FLOAT_EQ(find(s, "torso").start.y, 25.0f);  // leg_l_f still ends 14 below the hips
}

TEST(FighterSegments, AFightersOwnPoseStandsOnItsFeet) {
    // A fresh fighter shows "idle": its legs end on its y raised by the pose's hip lift.
    Fighter f = standing_at(60, 11, -1);
    fighter::track(f);
    const anim::Pose pose = anim::pose_of(rig::rig().clips, f.track);
    const std::vector<Segment> s = fighter::segments(f);
    EXPECT_EQ(s, fighter::place(pose, f));
    EXPECT_NEAR(lowest(s, "leg_"), 11.0f + pose.hip_dy, 1e-4f);

    const Vec2 torso = fighter::torso(f);
    const Vec2 mouth = fighter::mouth(f);
    EXPECT_EQ(torso, fighter::torso_in(s, f));
    EXPECT_EQ(mouth, fighter::mouth_in(s, f));
    EXPECT_GT(mouth.y, torso.y);
}

TEST(FighterPoints, FallBackAboveTheFeetWithoutTorsoOrHead) {
    const Fighter f = standing_at(30, 11, 1);
    const std::vector<Segment> none;
    EXPECT_EQ(fighter::torso_in(none, f), (Vec2{30, 27}));
    EXPECT_EQ(fighter::mouth_in(none, f), (Vec2{30, 37}));
}

TEST(RigFighter, TorsoAndMouthOfTheKeptPoseArePointsOfTheFightersPlacedSegments) {
    // The two points placed alone, from the kept pose, against the same points on the whole list of
    // placed segments: every clip at many times, fading, breathing, every state that chooses the floor,
    // both facings, on the ground and in the air.
    const anim::Clips& clips = rig::rig().clips;
    const FighterState states[] = {FighterState::Idle, FighterState::Fallen, FighterState::Down, FighterState::Dead,
                                   FighterState::Attack};
    std::size_t n = 0;
    for (const auto& [name, clip] : clips.clips)
        for (int k = 0; k < 24; ++k, ++n) {
            Fighter f = standing_at(30.0f + static_cast<float>(n % 90), 11.0f + static_cast<float>(n % 7) * 9.5f,
                                    n % 2 == 0 ? 1 : -1);
            f.track.cur.clip = name;
            f.track.cur.time = static_cast<float>(k) * 1.75f;
            if (k % 3 == 0) {
                f.track.prev = anim::Sel{};
                f.track.prev->time = static_cast<float>(k);
                f.track.since = static_cast<std::uint8_t>(k % 5);
                f.track.blend = 6;
            }
            f.track.pant = static_cast<std::uint8_t>(k % 13);
            f.track.tick = static_cast<std::uint32_t>(n * 7);
            f.state = states[n % 5];
            f.on_ground = n % 3 != 0;
            f.knockdown = static_cast<std::uint8_t>(n % 4 == 0 ? 10 : 0);
            SCOPED_TRACE(testing::Message() << name << " at " << f.track.cur.time);
            const std::vector<Segment> placed = fighter::segments(f);
            const Vec2 torso = fighter::torso_in(placed, f), mouth = fighter::mouth_in(placed, f);
            const Vec2 t = fighter::torso(f), m = fighter::mouth(f);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(t), std::bit_cast<std::uint64_t>(torso));
            ASSERT_EQ(std::bit_cast<std::uint64_t>(m), std::bit_cast<std::uint64_t>(mouth));
        }
    EXPECT_GT(n, 100u);
}


TEST(RigFighter, KeptPoseLimbsAreThoseOfTheSampledPose) {
    // The limbs the world's rules read (worked out by bone index) against the pose sampled by bone name
    // and placed: every clip at many times, with overlays, fades from other clips, breathing, both
    // facings, every state that chooses the floor. Bit for bit.
    const anim::Clips& clips = rig::rig().clips;
    std::vector<std::string_view> names;
    for (const auto& [name, clip] : clips.clips) names.push_back(name);
    names.push_back("no such clip");
    const FighterState states[] = {FighterState::Idle, FighterState::Fallen, FighterState::Down, FighterState::Dead,
                                   FighterState::Attack};
    auto bits = [](const Vec2& v) { return std::bit_cast<std::uint64_t>(v); };
    std::size_t n = 0;
    for (std::size_t c = 0; c < names.size(); ++c)
        for (int k = 0; k < 20; ++k, ++n) {
            Fighter f = standing_at(20.0f + static_cast<float>(n % 70), 9.0f + static_cast<float>(n % 5) * 7.5f,
                                    n % 2 == 0 ? 1 : -1);
            f.track.cur.clip = names[c];
            f.track.cur.time = static_cast<float>(k) * 1.3f - 2.0f;
            if (k % 4 == 1) {
                f.track.cur.overlay = names[(c + 3 + k) % names.size()];
                f.track.cur.overlay_time = static_cast<float>(k) * 0.7f;
                f.track.cur.weight = static_cast<float>(k % 6) * 0.25f;
            }
            if (k % 3 == 0) {
                f.track.prev = anim::Sel{};
                f.track.prev->clip = names[(c + 1 + k) % names.size()];
                f.track.prev->time = static_cast<float>(k) * 2.1f;
                if (k % 2 == 0) {
                    f.track.prev->overlay = names[(c + 7) % names.size()];
                    f.track.prev->weight = 0.6f;
                }
                f.track.since = static_cast<std::uint8_t>(k % 7);
                f.track.blend = static_cast<std::uint8_t>(2 + k % 5);
            }
            f.track.pant = static_cast<std::uint8_t>(k % 13);
            f.track.tick = static_cast<std::uint32_t>(n * 5 + 3);
            f.state = states[n % 5];
            f.on_ground = n % 3 != 0;
            f.knockdown = static_cast<std::uint8_t>(n % 4 == 0 ? 10 : 0);
            SCOPED_TRACE(testing::Message() << names[c] << " at " << f.track.cur.time);
            const std::vector<Segment> kept = fighter::segments(f);
            const std::vector<Segment> sampled = fighter::place(anim::pose_of(clips, f.track), f);
            ASSERT_EQ(kept.size(), sampled.size());
            for (std::size_t i = 0; i < kept.size(); ++i) {
                ASSERT_EQ(kept[i].bone, sampled[i].bone);
                ASSERT_EQ(bits(kept[i].start), bits(sampled[i].start)) << kept[i].bone;
                ASSERT_EQ(bits(kept[i].end), bits(sampled[i].end)) << kept[i].bone;
            }
        }
    EXPECT_GT(n, 100u);
}

}  // namespace
