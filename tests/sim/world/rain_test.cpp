// Waves, ground sets and the loot rain: where enemies spawn, how big waves are split, the rain's
// amounts, plan and landing, and the bounds that hold every list of the world at very high stages.
#include "sim/world/rain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/profile/economy.hpp"
#include "sim/world/world_state.hpp"

namespace {

using rain::RainDrop;
using rain::RainKind;
using world::StepEvents;
using world::World;
using money::u128;

profile::Profile plain_profile() {
    profile::Profile p;
    p.ground_seed = 42;
    return p;
}

// The amount is 20 coins per stage, with stage 0 paid as stage 1, raised by the bonus in percent
// and rounded to the nearest coin: stage 3 with bonus 50 gives 60 * 1.5 = 90.
TEST(RainAmounts, ByStageAndBonus) {
    struct Case {
        std::uint32_t stage, bonus;
        u128 amount;
        std::uint32_t potions;
    };
    // The potion count is the stage rounded down to an even number, but at least 2: 5 gives 4, 7
    // gives 6, and 1 gives 2. In the last case the product before the division is about 20 * 2^64,
    // which is why the sum is done in u128.
    const Case cases[] = {
        {0, 0, 20, 2},  {1, 0, 20, 2},   {2, 0, 40, 2},     {3, 50, 90, 2},    {4, 0, 80, 4},
        {5, 0, 100, 4}, {6, 0, 120, 6},  {7, 33, 186, 6},   // 140 * 1.33 = 186.2
        {1, 1, 20, 2},  // 20.2 rounds down
        {5001, 0, 100020, 5000},
        {0xFFFFFFFFu, 0xFFFFFFFFu, (u128{0xFFFFFFFFu} * 20 * (100 + u128{0xFFFFFFFFu}) + 50) / 100, 0xFFFFFFFEu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " bonus " + std::to_string(c.bonus));
        EXPECT_EQ(rain::rain_amount(c.stage, c.bonus), c.amount);
        EXPECT_EQ(rain::potion_count(c.stage), c.potions);
    }
    // coin_total is the amount before the bonus: 7 * 20 = 140, without the 33 percent that made it
    // 186 above.
    EXPECT_EQ(rain::coin_total(0), 20u);
    EXPECT_EQ(rain::coin_total(7), 140u);
}

TEST(RainPlan, EveryDropLandsInsideItsRangesInDueOrder) {
    for (std::uint64_t seed : {0ULL, 1ULL, 0xBEEFULL, 0xFFFFFFFFFFFFFFFFULL}) {
        for (std::uint32_t stage : {1u, 2u, 9u, 40u, 250u, 5000u, 0xFFFFFFFFu}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " stage " + std::to_string(stage));
            // Ties the bonus to the seed so that the sweep covers several without another loop:
            // the four seeds give 0, 1, 279 and 15.
            const std::uint32_t bonus = static_cast<std::uint32_t>(seed % 300);
            const std::vector<RainDrop> drops = rain::plan(seed, stage, bonus);
            EXPECT_EQ(drops, rain::plan(seed, stage, bonus));  // the same every time
            ASSERT_LE(drops.size(), rain::DROP_CAP);
            u128 coins = 0;
            std::size_t potions = 0, weapons = 0;
            for (std::size_t i = 0; i < drops.size(); ++i) {
                const RainDrop& d = drops[i];
                EXPECT_GE(d.x, 8.0f);
                EXPECT_LE(d.x, 167.0f);
                EXPECT_GE(d.y, 98.0f);
                EXPECT_LE(d.y, 124.0f);
                EXPECT_GE(d.vx, -0.3f);
                EXPECT_LE(d.vx, 0.3f);
                // Dues end at 149, so a rain is over once its clock reaches 150. The last test in
                // this file relies on that when it starts a new rain every 150 ticks.
                EXPECT_LT(d.due, 150);
                if (i > 0) {
                    EXPECT_LE(drops[i - 1].due, d.due);
                }
                switch (d.kind) {
                    case RainKind::Coin: coins += d.value; break;
                    case RainKind::Potion:
                        ++potions;
                        EXPECT_LT(d.item, 4);
                        EXPECT_EQ(d.spin, 0);
                        break;
                    case RainKind::Weapon: ++weapons; break;
                }
            }
            // At most, not equal: coins that the planned pieces cannot hold are left out here, and
            // start_rain adds them to drop_carry.
            EXPECT_LE(coins, rain::rain_amount(stage, bonus));
            EXPECT_GT(coins, 0u);
            EXPECT_EQ(potions, rain::planned_potions(stage));
            // planned_potions is the stage's potion count cut off at POTION_CAP, so high stages
            // plan fewer than potion_count names.
            EXPECT_EQ(potions, std::min<std::size_t>(rain::potion_count(stage), rain::POTION_CAP));
            EXPECT_LE(weapons, 3u);
            // With an empty armory for the stage there is no weapon to pick from, so none may
            // fall.
            if (campaign::armory(std::max(stage, 1u)).empty()) {
                EXPECT_EQ(weapons, 0u);
            }
        }
    }
}

TEST(RainPlan, CoinSpinsStepBy98AndEqualDuesKeepTheirOrder) {
    for (std::uint32_t stage : {3u, 30u, 700u}) {
        SCOPED_TRACE(stage);
        const std::vector<RainDrop> drops = rain::plan(77, stage, 0);
        // the coins' spins are the spin generator's first byte and then steps of 98, one per coin
        rng::Rng spins{rng::keyed(stage, 77, 0x5241494E424F5721ULL)};
        // The generator is keyed by stage and seed exactly as the plan's must be; the cast keeps
        // the low byte of its first output.
        std::uint8_t spin = static_cast<std::uint8_t>(spins.next());
        std::vector<std::uint8_t> want, got;
        for (const RainDrop& d : drops) {
            if (d.kind != RainKind::Coin) continue;
            got.push_back(d.spin);
            want.push_back(spin);
            // Wraps at 256, so a spin of 200 is followed by 298 - 256 = 42.
            spin = static_cast<std::uint8_t>(spin + 98);
        }
        ASSERT_GE(got.size(), 2u);
        // The drops come in due order, not in the order the spins were handed out, so both lists
        // are sorted and compared as sets with repeats.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // with equal due ticks, coins come before potions, potions before weapons
        for (std::size_t i = 1; i < drops.size(); ++i) {
            if (drops[i].due == drops[i - 1].due) {
                EXPECT_LE(drops[i - 1].kind, drops[i].kind);
            }
        }
    }
}

// Two parts: the bookkeeping of start_rain on a real plan, then land_rain on a list made by hand,
// where each due tick is known.
TEST(RainStart, OwesWhatThePiecesCannotHoldAndLandsDropsAfterTheirDueTick) {
    World w = World::at_stage(5, plain_profile(), 37);
    // Set before start_rain, which reads it: stage 37 pays 740, and 25 percent more makes 925.
    w.profile.prestige_bonus = 25;
    w.drop_carry = 3;
    const u128 total = w.start_rain();
    EXPECT_EQ(total, rain::rain_amount(37, 25));
    u128 sum = 0;
    for (const RainDrop& d : w.rain) sum += d.value;
    // The debt grows on top of the 3 already owed; start_rain must add to drop_carry, not replace
    // it.
    EXPECT_EQ(w.drop_carry, 3 + total - sum);
    EXPECT_EQ(w.rain_ticks, 0);
    ASSERT_FALSE(w.rain.empty());

    // a drop whose due tick equals the rain clock waits one more step
    w.coins.clear();
    w.items.clear();
    // Cuts the plan down to one entry, which the next line overwrites, so the list holds just the
    // three drops written here. They are in due order, as a plan's are.
    w.rain.resize(1);
    w.rain[0] = RainDrop{RainKind::Coin, 0, 500, 20.0f, 100.0f, 0.1f, 4, 33};
    w.rain.push_back(RainDrop{RainKind::Potion, 2, 0, 30.0f, 110.0f, -0.2f, 5, 0});
    w.rain.push_back(RainDrop{RainKind::Weapon, static_cast<std::uint8_t>(items::ItemKind::Rifle), 0, 40.0f, 120.0f,
                              0.0f, 5, 0});
    // land_rain first moves the clock on and then lands the drops whose due tick is below it. From
    // 3, the three calls run at clocks 4, 5 and 6.
    w.rain_ticks = 3;
    w.land_rain();  // clock 4: the coin (due 4) waits
    EXPECT_EQ(w.rain.size(), 3u);
    const u128 dropped = w.coins_dropped;
    w.land_rain();  // clock 5: the coin lands; due 5 waits
    ASSERT_EQ(w.coins.size(), 1u);
    EXPECT_EQ(w.coins[0].value, 500u);
    EXPECT_EQ(w.coins[0].vy, -0.5f);
    EXPECT_EQ(w.coins[0].from_rain, 1);
    EXPECT_EQ(w.coins[0].rain_spin, 33);
    // The coins count as dropped when the piece lands: this one call adds its 500.
    EXPECT_EQ(w.coins_dropped, dropped + 500);
    EXPECT_EQ(w.coins_rained, 500u);
    // At clock 6 both drops due at 5 land in the same call, the potion among the coins and the
    // rifle among the items.
    w.land_rain();
    EXPECT_TRUE(w.rain.empty());
    ASSERT_EQ(w.coins.size(), 2u);
    EXPECT_EQ(w.coins[1].kind, 2);
    // The rain mark belongs to coin pieces; a potion lands without it.
    EXPECT_EQ(w.coins[1].from_rain, 0);
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].kind, items::ItemKind::Rifle);
    EXPECT_EQ(w.items[0].uses, 16);
    EXPECT_FALSE(w.items[0].owner);
    EXPECT_EQ(w.rain_ticks, 6);
}

// Spawn positions vary, so the test repeats the spawn 60 times for each player position and checks
// each enemy against the rooms left on both sides.
TEST(Waves, EnemiesSpawnClearOfThePlayer) {
    struct Case {
        float player_x;
        float left_hi;   // left room: 10 .. left_hi (none when below 10)
        float right_lo;  // right room: right_lo .. 165
    };
    // Enemies keep 24 away from the player: at 87.5 the rooms end at 63.5 and begin at 111.5. At
    // 20 the left room would end at -4, below 10, so there is none; at 150 the right one would
    // begin at 174, past 165, so only 165 itself would pass.
    const Case cases[] = {{87.5f, 63.5f, 111.5f}, {40.0f, 16.0f, 64.0f}, {20.0f, 0.0f, 44.0f}, {150.0f, 126.0f, 165.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        World w = World::create(21, plain_profile());
        const campaign::PlannedEnemy one = w.plan.waves.at(0).at(0);
        const std::uint64_t serial = w.spawn_serial;
        for (int round = 0; round < 60; ++round) {
            // The plan and the wave index are set again each round, so each spawn starts from the
            // same wave of three. The new enemies replace the old ones, which keeps the fighter
            // count at 4.
            w.plan.waves = {{one, one, one}};
            w.wave = 0;
            w.fighters[0].x = c.player_x;
            w.spawn_wave();
            ASSERT_EQ(w.fighters.size(), 4u);
            for (std::size_t i = 1; i < w.fighters.size(); ++i) {
                const float x = w.fighters[i].x;
                const bool left = x >= 10.0f && x <= c.left_hi;
                const bool right = x >= c.right_lo && x <= 165.0f;
                EXPECT_TRUE(left || right) << x;
            }
        }
        // The serial rises by one for each enemy: 60 rounds of three make 180.
        EXPECT_EQ(w.spawn_serial, serial + 180u);
    }
}

TEST(Waves, AWaveOfFiveSpawnsThreeAndLeavesTwoForTheNext) {
    World w = World::at_stage(4, plain_profile(), 3);
    const campaign::PlannedEnemy one = w.plan.waves.at(0).at(0);
    campaign::PlannedEnemy other = one;
    other.id = "other";
    // The two enemies beyond the limit of three have their own id, so the checks can tell where
    // they went.
    w.plan.waves = {{one, one, one, other, other}, {one}};
    w.wave = 0;
    // Starts out of the fight, so the Fighting phase checked below has to come from spawn_wave.
    w.phase = world::FightPhase::Cleared;
    w.spawn_wave();
    EXPECT_EQ(w.fighters.size(), 4u);
    // forced and seen hold one entry per fighter, the player included, and have to grow along with
    // the list.
    EXPECT_EQ(w.forced.size(), 4u);
    EXPECT_EQ(w.seen.size(), 4u);
    // The two left over become a wave of their own right after the split one, and the single-enemy
    // wave moves from index 1 to 2. The sizes go from 5, 1 to 3, 2, 1.
    ASSERT_EQ(w.plan.waves.size(), 3u);
    EXPECT_EQ(w.plan.waves[0].size(), 3u);
    ASSERT_EQ(w.plan.waves[1].size(), 2u);
    EXPECT_EQ(w.plan.waves[1][0].id, "other");
    EXPECT_EQ(w.plan.waves[2].size(), 1u);
    EXPECT_EQ(w.phase, world::FightPhase::Fighting);
    EXPECT_EQ(w.target, 1u);
    w.wave = 1;
    w.spawn_wave();
    ASSERT_EQ(w.fighters.size(), 3u);
    EXPECT_EQ(w.fighters[1].enemy_id, "other");
    // a sparring world never spawns waves
    World s = World::sparring_world(2);
    // Gives the sparring world a wave it could spawn, so the unchanged count of 2 is not due to an
    // empty plan.
    s.plan.waves = {{one}};
    s.spawn_wave();
    EXPECT_EQ(s.fighters.size(), 2u);
}

TEST(GroundSets, LyingFightersLandAtOnceAndTheSameSetKeepsThePlatforms) {
    World w = World::create(1, plain_profile());
    // Any tick but 0 will do: a world that has not ticked takes the other path, checked at the end
    // of this test.
    w.tick = 10;
    fighter::Fighter& p = w.fighters[0];
    // Lying on platform 1, at height 36. The change must move the fighter to the ground at 11
    // within the call and not leave it to fall.
    p.y = 36.0f;
    p.platform = 1;
    p.state = fighter::FighterState::Down;
    world::GroundCoin c;
    c.x = 30.0f;
    c.y = 36.0f;
    c.resting = true;
    w.coins.push_back(c);
    c.x = 100.0f;
    c.y = 11.0f;
    w.coins.push_back(c);  // on the ground: keeps resting
    w.change_ground_set(5);
    EXPECT_EQ(p.y, 11.0f);
    EXPECT_TRUE(p.on_ground);
    EXPECT_EQ(p.platform, 0);
    // This coin lay at 36 on a raised platform, so it has to fall again; the one at 11 lies on the
    // ground, which stays.
    EXPECT_FALSE(w.coins[0].resting);
    EXPECT_TRUE(w.coins[1].resting);
    // a world that has not ticked switches at once, without a fade
    World fresh = World::create(1, plain_profile());
    fresh.change_ground_set(5);
    EXPECT_EQ(fresh.ground_set, fresh.prev_ground_set);
    EXPECT_EQ(fresh.fade, 0);
    EXPECT_TRUE(fresh.arena.platforms_on);
}

// Every list of the world against its bound.
void expect_bounded(const World& w) {
    // A failed ASSERT leaves only this helper, so the caller's loop goes on to its next step.
    ASSERT_LE(w.coins.size(), world::GROUND_COIN_CAP);
    ASSERT_LE(w.items.size(), world::GROUND_ITEM_CAP);
    ASSERT_LE(w.flights.size(), world::FLIGHT_CAP);
    ASSERT_LE(w.rain.size(), rain::DROP_CAP);
    ASSERT_LE(w.shards.size(), world::SHARD_CAP);
    ASSERT_LE(w.blasts.size(), world::BLAST_CAP);
}

// The world's own step: the rain lands, coins and items run their passes, the phases move on.
TEST(Bounds, AStage5000WorldStaysBoundedOverTenThousandSteps) {
    World w = World::at_stage(0xBEEF, plain_profile(), 5000);
    w.start_rain();
    expect_bounded(w);
    std::size_t most_coins = 0;
    for (int t = 0; t < 10000; ++t) {
        w.step();
        expect_bounded(w);
        // Keeps the peak, because the coins may well be gone again by the last step.
        most_coins = std::max(most_coins, w.coins.size());
    }
    EXPECT_GT(most_coins, 0u);  // the rain did land
}

// The rain, coin and item passes driven hard: a rain of stage 5000 every 150 ticks, a knock-out's
// coins and a dropped weapon every tick, a player who walks over only some of it and sweeps only
// some of it (no step banks the flights here).
TEST(Bounds, TheRainCoinAndItemPassesHoldTheirBoundsAtStage5000) {
    World w = World::at_stage(0xBEEF, plain_profile(), 5000);
    // One upright segment stands in for a fighter's pose, so the knock-out coins come from a known
    // place, away from the player at 170.
    const std::vector<rig::Segment> body = {{"torso", {120.0f, 20.0f}, {120.0f, 34.0f}}};
    w.fighters.resize(2);
    // Must follow the direct resize, which changes the fighter list alone and not the lists kept
    // beside it.
    w.sync_slots();
    w.fighters[0].x = 170.0f;
    w.phase = world::FightPhase::Cleared;
    u128 owed = 0;
    for (int t = 0; t < 10000; ++t) {
        // The passes are called one by one without step(), so the clock is moved by hand.
        w.tick += 1;
        if (t % 150 == 0) {
            w.start_rain();
            // The new rain has exactly one plan's length. The last due is 149 at most and lands at
            // clock 150, in the round just before the next start, so nothing of the old rain may
            // be left over.
            ASSERT_EQ(w.rain.size(), rain::plan(w.seed, 5000, 0).size());
        }
        w.land_rain();
        w.spawn_coins_with(body, static_cast<std::size_t>(t % 6));
        // Arms the enemy anew on each tick, so drop_held has a sword to throw every time.
        w.fighters[1].held = items::Held{items::ItemKind::IronSword, 0, 0, 0, false};
        w.drop_held(1);
        StepEvents ev;
        w.step_coins(ev);
        w.step_items(ev);
        // Sweeps every seventh tick only, at x 0, 7, 14 and on to 168, then from 0 again, so coins
        // pile up faster than they are taken and the cap comes into play.
        if (t % 7 == 0) w.sweep_coins(static_cast<float>(t % 175), 12.5f);
        expect_bounded(w);
        owed = w.drop_carry;
    }
    EXPECT_EQ(w.coins.size(), world::GROUND_COIN_CAP);  // the cap was reached, not just approached
    EXPECT_GT(w.flights.size(), 0u);
    EXPECT_GT(owed, 0u);
    // Each rain adds to the debt, so over 67 rains it must stay within MAX_DROP.
    EXPECT_LE(owed, economy::MAX_DROP);
}

}  // namespace
