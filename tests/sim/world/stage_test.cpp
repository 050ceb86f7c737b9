// stage: the standard layout's ways between platforms, support and landing, the shortest way, and the
// ground set of a stage.
#include "sim/world/stage.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using stage::EdgeKind;
using stage::JumpEdge;
using stage::NO_PLATFORM;
using stage::Stage;

// Edges are compared index by index, so their order is pinned along with their content: they are
// grouped by the platform they leave, from 0 up to 3.
TEST(Stage, StandardEdgesComeOutInBuildOrder) {
    // Each drop lies half a unit beside the jump that leads up to the same platform, such as 30.5
    // against 30.0 for platform 1, and has direction 0.
    const std::vector<JumpEdge> want = {
        {EdgeKind::Jump, 1, 30.0f, 0, 1},     {EdgeKind::Jump, 1, 144.0f, 0, 2},
        {EdgeKind::Jump, 1, 87.0f, 0, 3},     {EdgeKind::Drop, 0, 30.5f, 1, 0},
        {EdgeKind::Jump, 1, 48.0f, 1, 3},     {EdgeKind::Drop, 0, 144.5f, 2, 0},
        {EdgeKind::Jump, -1, 126.0f, 2, 3},   {EdgeKind::Drop, 0, 87.5f, 3, 0},
        {EdgeKind::WalkOff, -1, 60.0f, 3, 1}, {EdgeKind::WalkOff, 1, 115.0f, 3, 2},
    };
    const Stage s = Stage::standard();
    // A length mismatch must end the test here, because the loop indexes both lists by the length
    // of `want`.
    ASSERT_EQ(s.edges.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(s.edges[i].kind), static_cast<int>(want[i].kind));
        EXPECT_EQ(s.edges[i].dir, want[i].dir);
        EXPECT_EQ(s.edges[i].x, want[i].x);
        EXPECT_EQ(s.edges[i].from, want[i].from);
        EXPECT_EQ(s.edges[i].to, want[i].to);
    }
    EXPECT_TRUE(s.platforms_on);
    EXPECT_EQ(s.kill_left, -18.0f);
    EXPECT_EQ(s.kill_right, 193.0f);
    EXPECT_EQ(s.kill_bottom, -28.0f);
    // Ids equal positions in `platforms`, so the `from` and `to` of an edge can serve as indexes.
    for (std::uint8_t i = 0; i < 4; ++i) EXPECT_EQ(s.platforms[i].id, i);
}

TEST(Stage, BelowFindsTheHighestSupportingPlatform) {
    struct Case {
        float x, y;
        bool on;
        std::uint8_t want;
    };
    // Platform 1 still supports at y 35.0 but not at 34.9, and at x 53.0 but not at 53.5. Platform
    // 0 is the fallback, returned even for y -50 and for points over a raised platform while
    // platforms are off.
    const Case cases[] = {
        {100.0f, 11.0f, true, 0},  {30.0f, 36.0f, true, 1},   {30.0f, 35.0f, true, 1},
        {30.0f, 34.9f, true, 0},   {87.0f, 60.0f, true, 3},   {87.0f, 40.0f, true, 0},
        {53.0f, 36.0f, true, 1},   {53.5f, 36.0f, true, 0},   {150.0f, 100.0f, true, 2},
        {30.0f, 36.0f, false, 0},  {87.0f, 60.0f, false, 0},  {150.0f, 36.0f, false, 0},
        {-5.0f, 11.0f, true, 0},   {100.0f, -50.0f, true, 0},
    };
    Stage s = Stage::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.on ? " on" : " off"));
        s.platforms_on = c.on;
        EXPECT_EQ(s.below(c.x, c.y), c.want);
    }
}

TEST(Stage, LandingCatchesBodiesComingDown) {
    struct Case {
        std::string name;
        float prev_y, x, new_y, vy;
        std::uint8_t skip;
        bool on;
        std::uint8_t want;
    };
    // A catch depends on where the body was, where it is now and its speed. Over platform 1 a
    // previous y of 36.0 is high enough and 35.98 is too low; a speed of 0 still counts as coming
    // down and 0.5 does not. The fall from 40 to 5 passes platform 1 and the ground in one tick,
    // and the higher one wins.
    const Case cases[] = {
        {"falling through the top of 1", 36.005f, 30.0f, 35.0f, -1.0f, NO_PLATFORM, true, 1},
        {"skipping 1 falls on", 36.005f, 30.0f, 35.0f, -1.0f, 1, true, NO_PLATFORM},
        {"rising never lands", 36.005f, 30.0f, 35.0f, 0.5f, NO_PLATFORM, true, NO_PLATFORM},
        {"grazing just above the top", 36.0f, 30.0f, 36.009f, 0.0f, NO_PLATFORM, true, 1},
        {"starting just below the top", 35.98f, 30.0f, 35.0f, -1.0f, NO_PLATFORM, true, NO_PLATFORM},
        {"beside the platform", 36.5f, 54.0f, 35.0f, -1.0f, NO_PLATFORM, true, NO_PLATFORM},
        {"platforms off", 36.005f, 30.0f, 35.0f, -1.0f, NO_PLATFORM, false, NO_PLATFORM},
        {"ground with platforms off", 12.0f, 30.0f, 10.0f, -2.0f, NO_PLATFORM, false, 0},
        {"through 1 down to the ground", 40.0f, 30.0f, 5.0f, -8.0f, NO_PLATFORM, true, 1},
        {"through 3 while skipping it", 55.0f, 87.0f, 53.0f, -2.0f, 3, true, NO_PLATFORM},
    };
    Stage s = Stage::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.platforms_on = c.on;
        EXPECT_EQ(s.landing(c.prev_y, c.x, c.new_y, c.vy, c.skip), c.want);
    }
}

TEST(Stage, NextEdgeIsTheFirstStepOfAShortestWay) {
    const Stage s = Stage::standard();
    struct Case {
        std::uint8_t from, to;
        std::optional<JumpEdge> want;
    };
    // No edge joins 1 and 2 directly. From 1, the ways over 0 and over 3 both take two steps, and
    // the expected answer is the drop to 0, which comes before the jump to 3 in the edge list.
    // Equal or unknown ends give no edge.
    const Case cases[] = {
        {0, 3, JumpEdge{EdgeKind::Jump, 1, 87.0f, 0, 3}},
        {1, 2, JumpEdge{EdgeKind::Drop, 0, 30.5f, 1, 0}},
        {2, 1, JumpEdge{EdgeKind::Drop, 0, 144.5f, 2, 0}},
        {3, 1, JumpEdge{EdgeKind::WalkOff, -1, 60.0f, 3, 1}},
        {3, 3, std::nullopt},
        {0, 9, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        EXPECT_EQ(stage::next_edge(s.edges, c.from, c.to), c.want);
    }
    // Without the drops the raised platforms 1 and 2 are cut off from each other.
    std::vector<JumpEdge> no_drops;
    // Walk-offs go too, leaving only jumps. From 1 the one jump left leads to 3, and nothing
    // leaves 3, so the search must end empty-handed.
    for (const JumpEdge& e : s.edges)
        if (e.kind != EdgeKind::Drop && e.kind != EdgeKind::WalkOff) no_drops.push_back(e);
    EXPECT_EQ(stage::next_edge(no_drops, 1, 2), std::nullopt);
}

TEST(Stage, GroundSetFollowsTheStageAndThenTheSeed) {
    for (std::uint64_t seed : {0ULL, 1ULL, 0xBEEFULL, 0xFFFFFFFFFFFFFFFFULL}) {
        SCOPED_TRACE(seed);
        // Up to stage 36 the seed has no say. The pinned values agree with (stage - 1) / 4 in
        // whole numbers: 4 gives 0, 5 gives 1 and 36 gives 8, while stage 0 also gives 0.
        EXPECT_EQ(stage::ground_set_for(seed, 0), 0);
        EXPECT_EQ(stage::ground_set_for(seed, 1), 0);
        EXPECT_EQ(stage::ground_set_for(seed, 4), 0);
        EXPECT_EQ(stage::ground_set_for(seed, 5), 1);
        EXPECT_EQ(stage::ground_set_for(seed, 36), 8);
        EXPECT_NE(stage::ground_set_for(seed, 37), 8);
        // From 37 on the stages go in blocks of four, 37 to 40, then 41 to 44. The first and last
        // stage of a block must share a set, and neighbouring blocks must differ; the first pass
        // compares 37 with 33, which still belongs to the fixed part.
        for (std::uint32_t st = 37; st < 400; st += 4) {
            const std::uint8_t a = stage::ground_set_for(seed, st);
            EXPECT_LE(a, 8);
            EXPECT_NE(a, stage::ground_set_for(seed, st - 4)) << st;
            EXPECT_EQ(a, stage::ground_set_for(seed, st + 3)) << st;
        }
    }
}

}  // namespace
