// Stage plans: wave sizes, items of a stage, the seeded plan and its heft.
#include "sim/catalog/campaign.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using campaign::EnemyCatalog;
using campaign::EnemyDef;
using campaign::StagePlan;
using items::ItemKind;

namespace {

// Sizes are asserted before anything is indexed by them. A failed assertion returns from this
// helper only, so the calling test goes on; being void is what allows ASSERT macros here. Stats
// and mind are compared exactly, as equal seeds must give equal values.
void expect_same_plan(const StagePlan& a, const StagePlan& b) {
    ASSERT_EQ(a.stage, b.stage);
    ASSERT_EQ(a.waves.size(), b.waves.size());
    for (std::size_t w = 0; w < a.waves.size(); ++w) {
        ASSERT_EQ(a.waves[w].size(), b.waves[w].size());
        for (std::size_t i = 0; i < a.waves[w].size(); ++i) {
            const campaign::PlannedEnemy& x = a.waves[w][i];
            const campaign::PlannedEnemy& y = b.waves[w][i];
            EXPECT_EQ(x.id, y.id);
            EXPECT_EQ(x.atlas, y.atlas);
            EXPECT_EQ(x.female, y.female);
            EXPECT_EQ(x.tier, y.tier);
            EXPECT_EQ(x.stats, y.stats);
            EXPECT_EQ(x.mind, y.mind);
            EXPECT_EQ(x.item, y.item);
        }
    }
}

// Gives the plan's waves in the form split_waves returns, so the two can be compared directly.
std::vector<std::uint32_t> sizes_of(const StagePlan& p) {
    std::vector<std::uint32_t> out;
    for (const auto& w : p.waves) out.push_back(static_cast<std::uint32_t>(w.size()));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Waves

TEST(StagePlan, WaveSplitsFollowTheSeed) {
    struct Case {
        std::uint64_t seed;
        std::uint32_t stage;
        std::vector<std::uint32_t> sizes;
    };
    // The sizes add up to the stage's total: 3 + 3 + 2 + 2 = 10 at stage 9, and 12 at stage 30.
    // Being exact, they also pin the order of the random draws, so a change to how the seed is
    // used breaks these rows.
    const Case cases[] = {
        {0, 1, {1, 1}},
        {0, 2, {2, 1}},
        {12345, 9, {3, 3, 2, 2}},
        {7, 30, {1, 3, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(campaign::split_waves(c.seed, c.stage, campaign::total_enemies(c.stage)), c.sizes);
    }
    // With no enemies to place there is no wave at all, not one empty wave.
    EXPECT_TRUE(campaign::split_waves(5, 4, 0).empty());
}

TEST(StagePlan, TheFirstWaveOfStageOneHasOneEnemyAndSplitsAddUp) {
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        EXPECT_EQ(campaign::wave_size(seed, 1, 0), 1u) << seed;
        // Stage 0 is treated as stage 1 here too, so the single-enemy opening holds for both.
        EXPECT_EQ(campaign::wave_size(seed, 0, 0), 1u) << seed;
        for (std::uint32_t stage : {1u, 5u, 17u}) {
            // The three stages have totals of 2, 6 and 12, the last of them at the limit. Each
            // split is checked on its own terms, so the test holds for whatever the seed draws.
            const auto sizes = campaign::split_waves(seed, stage, campaign::total_enemies(stage));
            std::uint32_t sum = 0;
            for (std::uint32_t n : sizes) {
                EXPECT_GE(n, 1u);
                EXPECT_LE(n, 3u);
                sum += n;
            }
            EXPECT_EQ(sum, campaign::total_enemies(stage));
        }
    }
}

TEST(StagePlan, EnemyCountsWeightsAndCaps) {
    struct Case {
        std::uint32_t stage, total;
        std::array<std::uint32_t, 3> weights;
    };
    // The total is the stage plus one, up to 12. The last row is the largest 32-bit stage, where
    // adding one first would wrap to 0, and 12 is still expected. The first weight falls as the
    // third rises while the middle one stays at 6, so the three add up to 18 throughout.
    const Case cases[] = {
        {0, 1, {9, 6, 3}},  {1, 2, {9, 6, 3}},   {2, 3, {8, 6, 4}},           {7, 8, {3, 6, 9}},
        {10, 11, {3, 6, 9}}, {11, 12, {3, 6, 9}}, {4294967295u, 12, {3, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(campaign::total_enemies(c.stage), c.total);
        EXPECT_EQ(campaign::wave_weights(c.stage), c.weights);
    }
    EXPECT_EQ(campaign::wave_cap(0), 1u);
    EXPECT_EQ(campaign::wave_cap(1), 2u);
    EXPECT_EQ(campaign::wave_cap(2), 3u);
    EXPECT_EQ(campaign::wave_cap(50), 3u);
    // The cap climbs 1, 2, 3 and then holds, but the largest argument is pinned at 1, so a change
    // to the arithmetic at that end shows up here.
    EXPECT_EQ(campaign::wave_cap(4294967295u), 1u);
}

// ---------------------------------------------------------------------------------------------------
// Items

TEST(StagePlan, ItemBudgetGrowsByThirtyFivePercentFromStageFourUntilStageSixtyThree) {
    EXPECT_EQ(campaign::armed_budget(0), 20.0f);
    EXPECT_EQ(campaign::armed_budget(3), 20.0f);
    EXPECT_FLOAT_EQ(campaign::armed_budget(4), 27.0f);
    // Three steps of growth past stage 3: 20 x 1.35 x 1.35 x 1.35 = 49.2075.
    EXPECT_FLOAT_EQ(campaign::armed_budget(6), 49.2075f);
    EXPECT_LT(campaign::armed_budget(62), campaign::armed_budget(63));
    // Growth stops at stage 63, so the budget stays finite however large the stage is.
    EXPECT_EQ(campaign::armed_budget(63), campaign::armed_budget(64));
    EXPECT_EQ(campaign::armed_budget(63), campaign::armed_budget(4294967295u));
}

TEST(StagePlan, ArmoryHoldsTheCheapestKindsAndThoseInThePriceBand) {
    using enum ItemKind;
    struct Case {
        std::uint32_t stage;
        std::vector<ItemKind> kinds;
    };
    // The kinds present at every stage listed below, whatever the budget.
    const std::vector<ItemKind> first = {Stone, Banana, Bottle, Stick};
    // Pistol appears from stage 6 on and also stays when the price band has moved past the dearest
    // kinds.
    const std::vector<ItemKind> tail = {Stone, Banana, Bottle, Stick, Pistol};
    // The band moves up with the budget: LongStick and Bat are in at stages 4 and 6 and gone by
    // 10. BrightsaberPlus3 is still there at 27 and drops out at 28. The order of the kinds is
    // compared as well, which matters to a draw by position.
    const Case cases[] = {
        {0, first},
        {1, first},
        {3, first},
        {4, {Stone, Banana, Bottle, Stick, LongStick, Bat}},
        {6, {Stone, Banana, Bottle, Stick, LongStick, Bat, Knife, Pistol, Crowbar, Grenade}},
        {10, {Stone, Banana, Bottle, Stick, Pistol, Crowbar, Grenade, Nunchucks, IronSword, Spear, Boomerang, Rifle,
              Halberd, WarAxe}},
        {20, {Stone, Banana, Bottle, Stick, Pistol, Brightsaber, BrightsaberPlus, BrightsaberPlus2}},
        {25, {Stone, Banana, Bottle, Stick, Pistol, BrightsaberPlus3}},
        {27, {Stone, Banana, Bottle, Stick, Pistol, BrightsaberPlus3}},
        {28, tail},
        {100, tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(campaign::armory(c.stage), c.kinds);
    }
}

TEST(StagePlan, ArmedEnemiesAreRareReproducibleAndDrawFromTheArmory) {
    int armed = 0;
    for (std::uint32_t k = 0; k < 2000; ++k) {
        // No enemy is armed at stages 1 and 2, although the armory for stage 1 is not empty.
        EXPECT_EQ(campaign::armed_with(99, 1, k), std::nullopt);
        EXPECT_EQ(campaign::armed_with(99, 2, k), std::nullopt);
        const auto item = campaign::armed_with(99, 10, k);
        // The same seed, stage and number give the same item again, so the draw depends on no
        // earlier call.
        EXPECT_EQ(item, campaign::armed_with(99, 10, k));
        if (!item) continue;
        ++armed;
        const auto kinds = campaign::armory(10);
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), *item), kinds.end());
    }
    // One in ten on average.
    EXPECT_GT(armed, 120);
    EXPECT_LT(armed, 280);
}

// ---------------------------------------------------------------------------------------------------
// Plans

TEST(StagePlan, APlanIsReproducibleFromItsSeed) {
    const EnemyCatalog cat = EnemyCatalog::builtin();
    for (std::uint32_t stage : {1u, 3u, 9u, 23u, 40u}) {
        SCOPED_TRACE(stage);
        const StagePlan a = campaign::generate_stage(42, stage, cat, {});
        const StagePlan b = campaign::generate_stage(42, stage, cat, {});
        expect_same_plan(a, b);
        // The plan takes its wave sizes from split_waves with the same seed and total, so the
        // sizes can be known without building the plan.
        EXPECT_EQ(sizes_of(a), campaign::split_waves(42, stage, campaign::total_enemies(stage)));
        EXPECT_EQ(a.enemy_count(), campaign::total_enemies(stage));
        EXPECT_EQ(a.heft(), b.heft());
    }
}

TEST(StagePlan, EveryEnemyIsItsTypeGrownForTheStage) {
    const EnemyCatalog cat = EnemyCatalog::builtin();
    // Counts enemies through the whole plan and does not start again with each wave. armed_with is
    // given this running number, so restarting it would compare against the wrong draws.
    std::uint32_t k = 0;
    const StagePlan plan = campaign::generate_stage(2024, 23, cat, {});
    for (const auto& wave : plan.waves) {
        for (const campaign::PlannedEnemy& e : wave) {
            SCOPED_TRACE(e.id);
            const EnemyDef* type = cat.get(e.id);
            // Asserted because the type is read through this pointer in the lines that follow.
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(e.tier, type->tier);
            EXPECT_EQ(e.atlas, e.female ? type->atlas_female : type->atlas_male);
            const campaign::Scaled grown = type->scaled(23);
            EXPECT_EQ(e.stats, grown.stats);
            EXPECT_EQ(e.mind, grown.mind);
            EXPECT_EQ(e.item, campaign::armed_with(2024, 23, k));
            ++k;
        }
    }
}

TEST(StagePlan, StageZeroPlansAsStageOneWithNoItemsBelowStageThree) {
    const EnemyCatalog cat = EnemyCatalog::builtin();
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        const StagePlan zero = campaign::generate_stage(seed, 0, cat, {});
        // The plan stores the stage it was made for, 1, not the 0 that was asked for.
        EXPECT_EQ(zero.stage, 1u);
        expect_same_plan(zero, campaign::generate_stage(seed, 1, cat, {}));
        EXPECT_EQ(zero.waves.front().size(), 1u);
        // Only enemy1 is open at stage 1, as enemy2 opens at stage 3, so no higher tier can
        // appear.
        EXPECT_EQ(zero.max_tier(), 1u);
        for (std::uint32_t stage : {1u, 2u})
            for (const auto& wave : campaign::generate_stage(seed, stage, cat, {}).waves)
                for (const auto& e : wave) EXPECT_EQ(e.item, std::nullopt);
    }
}

TEST(StagePlan, OlderTypesComeBackUnlessLeftOut) {
    const EnemyCatalog cat = EnemyCatalog::builtin();
    // These are the eight types outside the latest four at stage 30, where all twelve are open.
    // Leaving them out must leave tiers 9 to 12.
    const std::set<std::string> owned = {"enemy1", "enemy2", "enemy3", "enemy4",
                                         "enemy5", "enemy6", "enemy7", "enemy8"};
    // Gathered over all 40 seeds, because a single seed may happen to draw no older type, or give
    // the same plan with and without them.
    bool older_seen = false;
    bool differs = false;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        const StagePlan all = campaign::generate_stage(seed, 30, cat, {});
        const StagePlan current = campaign::generate_stage(seed, 30, cat, owned);
        for (const auto& wave : all.waves)
            for (const auto& e : wave) older_seen = older_seen || e.tier <= 8;
        for (const auto& wave : current.waves)
            for (const auto& e : wave) EXPECT_GE(e.tier, 9u) << e.id;
        differs = differs || sizes_of(all) != sizes_of(current) || all.heft() != current.heft();
    }
    EXPECT_TRUE(older_seen);
    EXPECT_TRUE(differs);
}

TEST(StagePlan, AnEmptyCatalogGivesNoWaves) {
    const StagePlan plan = campaign::generate_stage(1, 12, EnemyCatalog{}, {});
    EXPECT_TRUE(plan.waves.empty());
    // The stage is kept although total_enemies would ask for 12 enemies there: with no types to
    // draw from, the plan is empty and its sums are 0.
    EXPECT_EQ(plan.stage, 12u);
    EXPECT_EQ(plan.enemy_count(), 0u);
    EXPECT_EQ(plan.max_wave(), 0u);
    EXPECT_EQ(plan.max_tier(), 0u);
    EXPECT_EQ(plan.heft(), 0.0f);
}

TEST(StagePlan, HeftCountsEnemiesWavesStatsMindAndTier) {
    // One first-tier enemy at stage 1: 20 + 8 for the count and the wave, then its values:
    // h = 28 + 100 + 50 = 178; a = 40 + 178 + (20 - 8) * 3 + (1 - 0.13) * 20 = 271.4;
    // b = 3.8 + 2.8 = 6.6; h = 12 + 278 = 290 (plus 3 per combo the stage's first tier knows: none).
    StagePlan plan;
    plan.stage = 1;
    // The id, the atlas and the item are not set, so the expected heft comes from the tier, stats
    // and mind alone, together with the plan's counts and stage.
    campaign::PlannedEnemy e;
    const EnemyDef def = EnemyDef::from_tier("t", 1);
    const campaign::Scaled grown = def.scaled(1);
    e.tier = 1;
    e.stats = grown.stats;
    e.mind = grown.mind;
    plan.waves = {{e}};
    EXPECT_FLOAT_EQ(plan.heft(), 290.0f);
    // At stage 5 a first-tier enemy knows "One-Two", "Body Shot" and "Leg Breaker" to two steps: 3 x 3 more.
    plan.stage = 5;
    EXPECT_FLOAT_EQ(plan.heft(), 299.0f);
    // Back to stage 1, so that the three-enemy sum below is free of the 9 extra per enemy that
    // stage 5 brings.
    plan.stage = 1;

    // Each such enemy adds 262 to what came before it: 3 x 20 + 2 x 8 + 3 x 262.
    plan.waves.push_back({e, e});
    EXPECT_EQ(plan.enemy_count(), 3u);
    EXPECT_EQ(plan.max_wave(), 2u);
    // In numbers, 60 + 16 + 786 = 862.
    EXPECT_FLOAT_EQ(plan.heft(), 862.0f);
}
