/*
 * Checks the pure pose arithmetic against values worked out by hand: which two keys surround a
 * time, how a squish factor shortens or lengthens an offset, and where a joint lands once its
 * parent has turned. Most tests walk a table whose `rule` text is put into the failure trace, so a
 * failing row names the rule it breaks. Results are compared exactly where the arithmetic allows
 * it and with a tolerance where angles or small differences round.
 */
#include "sim/anim/pose.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyBlend, FindsTheKeysAroundATimeAndTheBlendBetweenThem) {
    struct Case {
        const char* rule;
        std::vector<float> frames;
        float t;
        float length;
        bool looped;
        pose::Blend want;
    };
    // In the wrapping rows the span runs from the key at 32 to the key at 0 of the next cycle, 64
    // - 32 = 32 frames; time 48 lies 16 into it, hence 0.5.
    const Case cases[] = {
        {"no keys give (0, 0, 0)", {}, 5, 10, false, {0, 0, 0}},
        {"a looped clip wraps from its last key to its first", {0, 32}, 48, 64, true, {1, 0, 0.5f}},
        {"a looped time is taken modulo the length", {0, 32}, 48 + 64, 64, true, {1, 0, 0.5f}},
        {"a looped clip of length 0 stays at time 0", {0, 32}, 48, 0, true, {0, 1, 0}},
        {"a time below 0 samples frame 0", {0, 4, 8}, -3, 8, false, {0, 1, 0}},
        {"past the end a clip stays on its last key", {0, 4, 16}, 40, 16, false, {2, 2, 0}},
        {"a single key is current at any time", {0}, 7, 10, true, {0, 0, 0}},
        {"between two keys the factor is linear in time", {0, 4, 8}, 5, 8, false, {1, 2, 0.25f}},
        {"of keys on one frame the last is current", {0, 2, 2}, 2, 8, false, {2, 2, 0}},
        {"before the first key of a loop the wrapped factor is clamped", {8, 40}, 4, 64, true, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const pose::Blend b = pose::key_blend(c.frames, c.t, c.length, c.looped);
        EXPECT_EQ(b.i, c.want.i);
        EXPECT_EQ(b.j, c.want.j);
        EXPECT_FLOAT_EQ(b.factor, c.want.factor);
    }
}

TEST(KeyBlend, KeysOnOneFrameBlendOverAThousandthOfAFrame) {
    // The keys lie 0.0005 apart, less than the smallest span of 0.001, so the factor is 0.0003 /
    // 0.001 = 0.3 instead of 0.6.
    const std::vector<float> frames = {0, 2, 2.0005f};
    const pose::Blend b = pose::key_blend(frames, 2.0003f, 8, false);
    EXPECT_EQ(b.i, 1u);
    EXPECT_EQ(b.j, 2u);
    EXPECT_NEAR(b.factor, 0.3f, 0.01f);  // 0.0003 of a span counted as 0.001, not 0.0005
}

TEST(Squish, FactorsAreClampedForGeometryOnly) {
    EXPECT_EQ(pose::clamp_squish(2.0f), 1.25f);
    EXPECT_EQ(pose::clamp_squish(0.1f), 0.4f);
    EXPECT_EQ(pose::clamp_squish(0.9f), 0.9f);

    struct Case {
        const char* rule;
        pose::IPoint pivot, attach;
        float k;
        pose::Vec2 clamped, drawn;
    };
    // `clamped` limits the factor to 0.4..1.25 and `drawn` takes it as given: -6 at factor 2
    // becomes -7.5 or -12. Only the main axis is scaled.
    const Case cases[] = {
        {"the main axis is y when |dy| > |dx|", {5, 10}, {5, 2}, 0.5f, {0, -4}, {0, -4}},
        {"a tie squishes y", {0, 0}, {3, -3}, 0.5f, {3, -1.5f}, {3, -1.5f}},
        {"the main axis is x when |dy| < |dx|", {0, 0}, {-6, 1}, 2.0f, {-7.5f, 1}, {-12, 1}},
        {"no offset stays none", {4, 4}, {4, 4}, 0.5f, {0, 0}, {0, 0}},
        {"a small factor is clamped to 0.4", {0, 0}, {0, 10}, 0.1f, {0, 4}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(pose::squish_delta(c.pivot, c.attach, c.k), c.clamped);
        EXPECT_EQ(pose::squish_delta_drawn(c.pivot, c.attach, c.k), c.drawn);
    }
}

TEST(Squish, ExtremePixelCoordinatesDoNotOverflow) {
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int literal.
    const pose::IPoint low{-2147483647 - 1, 0};
    const pose::IPoint high{2147483647, 0};
    // The difference exceeds the int range, so it has to be taken in a wider type.
    EXPECT_EQ(pose::squish_delta(low, high, 1.0f), (pose::Vec2{4294967295.0f, 0}));
    EXPECT_EQ(pose::squish_delta(high, low, 1.0f), (pose::Vec2{-4294967295.0f, 0}));
}

TEST(ChildJoint, TurnsTheSquishedOffsetWithTheParent) {
    // A parent at (1, 2) turned 90 degrees: its offset (0, 4) (squished to 0.5: (0, 2)) points along +x.
    const pose::Vec2 j = pose::child_joint(1, 2, 90, {0, 0}, {0, 4}, 0.5f);
    // The sine and cosine of 90 degrees are not exact in floating point, so this needs a
    // tolerance; the unturned case below compares exactly.
    EXPECT_NEAR(j.x, 3.0f, 1e-6f);
    EXPECT_NEAR(j.y, 2.0f, 1e-6f);
    const pose::Vec2 straight = pose::child_joint(1, 2, 0, {5, 5}, {7, 5}, 1.0f);
    EXPECT_EQ(straight, (pose::Vec2{3, 2}));
}

TEST(PieceScales, OnlyASplitLimbStretchesItsTip) {
    // 0.9 * 1.4 is 1.26, above the squish limit of 1.25: the clamp applies to the squish before
    // the stretch multiplies it.
    EXPECT_EQ(pose::piece_scales(true, true, 0.9f, 1.4f), (pose::PieceScales{0.9f * 1.4f, 1.4f}));
    EXPECT_EQ(pose::piece_scales(true, false, 2.0f, 1.4f), (pose::PieceScales{1.25f, 1.0f}));
    EXPECT_EQ(pose::piece_scales(false, true, 0.9f, 1.4f), (pose::PieceScales{0.9f, 1.0f}));
}

TEST(TipStart, TheTipCoversTheLastPixelsUpToTheEdge) {
    // The edge is 9 - 2 = 7 pixels from the pivot, and the last three offsets are 5, 6 and 7. A
    // tip of 0 still starts at 7, as a tip of one pixel would.
    EXPECT_EQ(pose::tip_start({2, 3}, 9, {1, 0}, 3), 5);
    EXPECT_EQ(pose::tip_start({2, 3}, 9, {1, 0}, 0), 7);
    EXPECT_EQ(pose::tip_start({2, 3}, 0, {0, -1}, 2), 2);  // going up from row 3 to row 0
    EXPECT_EQ(pose::tip_start({2, 3}, 0, {-1, 0}, 1), 2);
}

TEST(StrikeBone, IsTheBoneOfTheMoveData) {
    EXPECT_EQ(pose::strike_bone(moves::MoveId::Jab), "arm_l_b");
    EXPECT_EQ(pose::strike_bone(moves::MoveId::HopBack), "torso");
    EXPECT_EQ(pose::strike_bone(moves::MoveId::Roundhouse), "leg_l_f");
}

}  // namespace
