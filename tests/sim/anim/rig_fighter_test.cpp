// A fighter's limb segments in the arena: floor offset, hip lift, mirroring, torso and mouth points.
#include <gtest/gtest.h>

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
    const std::vector<Segment> right = rig::place(zero, standing_at(100, 11, 1));
    const std::vector<Segment> left = rig::place(zero, standing_at(100, 11, -1));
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

    const Vec2 torso = rig::torso_in(right, standing_at(100, 11, 1));
    EXPECT_FLOAT_EQ(torso.x, 100.0f);
    EXPECT_FLOAT_EQ(torso.y, 31.05f);
    const Vec2 mouth = rig::mouth_in(right, standing_at(100, 11, 1));
    EXPECT_FLOAT_EQ(mouth.x, 101.5f);
    EXPECT_FLOAT_EQ(mouth.y, 37.5f);
    const Vec2 mouth_left = rig::mouth_in(left, standing_at(100, 11, -1));
    EXPECT_FLOAT_EQ(mouth_left.x, 98.5f);
    EXPECT_FLOAT_EQ(mouth_left.y, 37.5f);
}

TEST(FighterSegments, HipLiftRaisesAndTurnMirrorsTheBody) {
    anim::Pose lifted;
    lifted.hip_dy = 3.0f;
    const std::vector<Segment> up = rig::place(lifted, standing_at(100, 11, 1));
    EXPECT_FLOAT_EQ(find(up, "torso").start.y, 28.0f);
    EXPECT_FLOAT_EQ(lowest(up, "leg_"), 14.0f);

    // A turned pose is shown the other way round; the mouth still leans toward the facing.
    anim::Pose turned;
    turned.turn = true;
    const Fighter f = standing_at(100, 11, 1);
    const std::vector<Segment> back = rig::place(turned, f);
    EXPECT_FLOAT_EQ(find(back, "leg_l_b").end.x, 98.0f);
    EXPECT_FLOAT_EQ(rig::mouth_in(back, f).x, 101.5f);
    const std::vector<Segment> twice = rig::place(turned, standing_at(100, 11, -1));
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
    const float standing_hips = find(rig::place(idle, stand), "torso").start.y;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Fighter f = standing_at(50, 40, 1);
        f.state = c.state;
        f.on_ground = c.on_ground;
        f.knockdown = c.knockdown;
        f.present = c.present;
        const std::vector<Segment> s = rig::place(sitting, f);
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
    const std::vector<Segment> s = rig::place(broken, standing_at(100, 11, 1));
    EXPECT_TRUE(std::isnan(find(s, "leg_l_b").end.y));
    EXPECT_FLOAT_EQ(find(s, "torso").start.y, 25.0f);  // leg_l_f still ends 14 below the hips
}

TEST(FighterSegments, AFightersOwnPoseStandsOnItsFeet) {
    // A fresh fighter shows "idle": its legs end on its y raised by the pose's hip lift.
    Fighter f = standing_at(60, 11, -1);
    anim::track(f);
    const anim::Pose pose = anim::pose_of(rig::rig().clips, f.track);
    const std::vector<Segment> s = rig::segments(f);
    EXPECT_EQ(s, rig::place(pose, f));
    EXPECT_NEAR(lowest(s, "leg_"), 11.0f + pose.hip_dy, 1e-4f);

    const Vec2 torso = rig::torso(f);
    const Vec2 mouth = rig::mouth(f);
    EXPECT_EQ(torso, rig::torso_in(s, f));
    EXPECT_EQ(mouth, rig::mouth_in(s, f));
    EXPECT_GT(mouth.y, torso.y);
}

TEST(FighterPoints, FallBackAboveTheFeetWithoutTorsoOrHead) {
    const Fighter f = standing_at(30, 11, 1);
    const std::vector<Segment> none;
    EXPECT_EQ(rig::torso_in(none, f), (Vec2{30, 27}));
    EXPECT_EQ(rig::mouth_in(none, f), (Vec2{30, 37}));
}

}  // namespace
