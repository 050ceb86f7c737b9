// Coins and potions on the ground: a knock-out's burst, bouncing to rest, the player's fighter walking
// over them, enemies drinking lying potions, the mouse sweep, and when to drink a speed potion.
#include <gtest/gtest.h>

#include <string>

#include "sim/profile/economy.hpp"
#include "sim/world/world_state.hpp"

namespace {

using fighter::FighterState;
using world::GroundCoin;
using world::StepEvents;
using world::World;
using money::u128;

// The player alone at (40, 11) in a running stage-1 world, nothing on the ground.
World lone_world(std::uint64_t seed = 3) {
    profile::Profile p;
    // Fixed, so that worlds made here differ only by the seed passed in.
    p.ground_seed = 42;
    World w = World::create(seed, p);
    // Drops everyone after the player, who is always at index 0. The slots are synced right after,
    // since the list was changed directly and not through push_fighter.
    w.fighters.resize(1);
    w.sync_slots();
    w.coins.clear();
    return w;
}

// An enemy standing at x, added to the world; returns its index.
std::size_t add_enemy(World& w, float x) {
    // The seed is fixed at 9 and the mind is left at its defaults, so enemies added here differ
    // only in where they stand until a test changes them.
    fighter::Fighter e = fighter::Fighter::fresh(1, x, {100.0f, 100.0f, 1.0f, 1.0f, 1.0f}, {}, 9);
    w.push_fighter(e);
    // New fighters go to the end, so indices returned earlier stay valid when more are added.
    return w.fighters.size() - 1;
}

// Kind 4 is a coin; 0 to 3 are healing, energy, strength and speed potions. The piece already
// rests, so step_coins leaves it where it is put, and a potion keeps the value 0.
GroundCoin lying(float x, float y, std::uint8_t kind, std::uint16_t age, u128 value = 0) {
    GroundCoin c;
    c.x = x;
    c.y = y;
    c.kind = kind;
    c.age = age;
    c.value = value;
    c.resting = true;
    return c;
}

TEST(CoinSweep, TakesCoinsOldEnoughInsideItsWindowAndNeverPotions) {
    struct Case {
        const char* name;
        std::uint16_t age;  // before the sweep
        std::uint8_t kind;
        bool resting;
        float cx, cy;  // cursor; the coin lies at (50, 20)
        bool swept;
    };
    // The window is centred 1.5 below the cursor and reaches 5 each way, edges included. A cursor
    // at height 26.5 centres it on 25, just 5 above the coin at 20; at 26.6 it misses. With the
    // cursor at 14 the centre is 12.5, which is 7.5 too low. Age counts from 17, and a coin need
    // not rest to be taken.
    const Case cases[] = {
        {"young", 16, 4, true, 50.0f, 21.5f, false},
        {"old enough", 17, 4, true, 50.0f, 21.5f, true},
        {"in the air", 40, 4, false, 50.0f, 21.5f, true},
        {"a potion", 400, 2, true, 50.0f, 21.5f, false},
        {"right edge", 40, 4, true, 55.0f, 21.5f, true},
        {"past the right edge", 40, 4, true, 55.1f, 21.5f, false},
        {"left edge", 40, 4, true, 45.0f, 21.5f, true},
        {"top edge", 40, 4, true, 50.0f, 26.5f, true},
        {"above the top edge", 40, 4, true, 50.0f, 26.6f, false},
        {"bottom edge", 40, 4, true, 50.0f, 16.5f, true},
        {"below the bottom edge", 40, 4, true, 50.0f, 16.4f, false},
        {"on the coin but the window sits 1.5 lower", 40, 4, true, 50.0f, 14.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = lone_world();
        GroundCoin coin = lying(50.0f, 20.0f, c.kind, c.age, c.kind == 4 ? 77 : 0);
        coin.resting = c.resting;
        // Values unlike the defaults, so the checks below can tell that the flight really took
        // them over from the coin.
        coin.spin = 200;
        coin.from_rain = 1;
        coin.rain_spin = 9;
        w.coins.push_back(coin);
        // The result is the number of coins taken. A swept coin leaves the ground list and appears
        // as a flight in the same call.
        EXPECT_EQ(w.sweep_coins(c.cx, c.cy), c.swept ? 1u : 0u);
        EXPECT_EQ(w.coins.size(), c.swept ? 0u : 1u);
        ASSERT_EQ(w.flights.size(), c.swept ? 1u : 0u);
        if (c.swept) {
            const world::CoinFlight& f = w.flights[0];
            EXPECT_EQ(f.value, 77u);
            // A flight keeps its starting point apart from its current position; both begin at the
            // coin's place and its age starts again from 0.
            EXPECT_EQ(f.from_x, 50.0f);
            EXPECT_EQ(f.from_y, 20.0f);
            EXPECT_EQ(f.x, 50.0f);
            EXPECT_EQ(f.y, 20.0f);
            EXPECT_EQ(f.age, 0);
            EXPECT_EQ(f.spin, 200);
            EXPECT_EQ(f.from_rain, 1);
            EXPECT_EQ(f.rain_spin, 9);
        }
    }
}

TEST(CoinSweep, NeedsThePlayersFighterInTheFightAndKeepsOrder) {
    World w = lone_world();
    // Values 10 to 13 go with x 50, 53, 56 and 59, so a value tells which coin ended up where.
    for (int k = 0; k < 4; ++k) w.coins.push_back(lying(50.0f + static_cast<float>(k) * 3.0f, 20.0f, 4, 30, 10 + k));
    w.coins.push_back(lying(120.0f, 20.0f, 4, 30, 99));
    w.fighters[0].withdrawn = true;
    // A withdrawn player sweeps nothing, and neither does an absent one below. The coins must stay
    // down, or the last sweep could not find three.
    EXPECT_EQ(w.sweep_coins(52.0f, 21.5f), 0u);
    w.fighters[0].withdrawn = false;
    w.fighters[0].present = false;
    EXPECT_EQ(w.sweep_coins(52.0f, 21.5f), 0u);
    w.fighters[0].present = true;
    EXPECT_EQ(w.sweep_coins(52.0f, 21.5f), 3u);  // x 50, 53 and 56; 59 is out of reach
    ASSERT_EQ(w.flights.size(), 3u);
    // Flights are added in the order of the ground list, and the two coins left behind close up
    // without changing places.
    EXPECT_EQ(w.flights[0].value, 10u);
    EXPECT_EQ(w.flights[2].value, 12u);
    ASSERT_EQ(w.coins.size(), 2u);
    EXPECT_EQ(w.coins[0].value, 13u);
    EXPECT_EQ(w.coins[1].value, 99u);
}

TEST(CoinWalk, ThePlayerBanksCoinsAndStocksOrDrinksPotions) {
    World w = lone_world();
    // The stock checks compare with this copy, so they hold whatever a new profile starts with.
    const profile::Profile before = w.profile;
    w.coins.push_back(lying(44.0f, 11.0f, 4, 15, 5));  // too young: it turns 16 this tick and stays
    w.coins.push_back(lying(47.9f, 11.0f, 4, 16, 7));  // turns 17: taken
    w.coins.push_back(lying(48.0f, 11.0f, 4, 30, 1000));  // 8 away: out of reach
    w.coins.push_back(lying(36.0f, 11.0f, 1, 40));         // an energy potion
    StepEvents ev;
    // Pieces age before the pick-up test, which is why a coin placed at age 16 can be taken in
    // this very tick. The reach is under 8: from x 40 the coin at 47.9 is taken and the one at 48
    // is not.
    w.step_coins(ev);
    // Counts the pieces taken, not their worth: the coin of 7 and the energy potion.
    EXPECT_EQ(ev.coins_banked, 2);
    EXPECT_EQ(w.profile.coins.v, before.coins.v + 7);
    EXPECT_EQ(w.coins_collected, 7u);
    EXPECT_EQ(w.profile.energy_potions, before.energy_potions + 1);
    ASSERT_EQ(w.coins.size(), 2u);
    EXPECT_EQ(w.coins[0].value, 5u);
    EXPECT_EQ(w.coins[1].value, 1000u);

    // with 15 potions stocked a potion walked over is drunk at once
    w.coins.clear();
    w.profile.potions = 15;
    // Cleared so that the stock is exactly 15. The strength potion below is drunk although only
    // healing potions are stocked, so the limit is on the potions together and not on each kind.
    w.profile.energy_potions = 0;
    w.fighters[0].hp = 10.0f;
    w.coins.push_back(lying(40.0f, 11.0f, 0, 40));
    w.coins.push_back(lying(40.0f, 11.0f, 2, 40));
    // A new event record, so the flags checked below cannot come from the first step.
    StepEvents drunk;
    w.step_coins(drunk);
    EXPECT_EQ(w.profile.potions, 15);
    EXPECT_EQ(w.profile.strength_potions, 0);
    EXPECT_EQ(drunk.heal_potion, 1);
    EXPECT_EQ(drunk.strength_potion, 1);
    EXPECT_EQ(w.heal_glow, 30);
    // Only step_coins has run, so the timers still show their full starting values. The heal is
    // worth 55% of max hp, which would be 55 hp for a fighter with 100.
    EXPECT_EQ(w.fighters[0].heal.ticks, 300);
    EXPECT_FLOAT_EQ(w.fighters[0].heal.amount, 0.55f * w.fighters[0].stats.max_hp);
    EXPECT_EQ(w.fighters[0].strength_ticks, 600);
    EXPECT_TRUE(w.coins.empty());
}

TEST(CoinWalk, EnemiesDrinkUsefulPotionsThatHaveLainAWhile) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint16_t age;
        float hp;  // of 100
        bool effect_running;
        world::FightPhase phase;
        bool drunk;
    };
    using P = world::FightPhase;
    // The age goes up by one before it is tested against 300, so 298 becomes 299 and is refused
    // while 299 becomes 300 and is drunk. A potion must also be of use: healing needs missing hp,
    // and an effect that already runs is not renewed.
    const Case cases[] = {
        {"healing when hurt", 0, 300, 60.0f, false, P::Fighting, true},
        {"healing at full hp", 0, 300, 100.0f, false, P::Fighting, false},
        {"healing while healing", 0, 300, 60.0f, true, P::Fighting, false},
        {"too fresh", 2, 298, 60.0f, false, P::Fighting, false},  // 299 after this tick's ageing
        {"strength", 2, 299, 100.0f, false, P::Fighting, true},
        {"strength while strong", 2, 300, 100.0f, true, P::Fighting, false},
        {"speed", 3, 500, 100.0f, false, P::Fighting, true},
        {"not while the wave is cleared", 3, 500, 100.0f, false, P::Cleared, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = lone_world();
        w.fighters[0].x = 150.0f;  // the player keeps away
        const std::size_t e = add_enemy(w, 80.0f);
        w.fighters[e].hp = c.hp;
        // Both effects are set at once; each row tests only the one that its own potion would
        // start.
        if (c.effect_running) {
            w.fighters[e].heal.ticks = 5;
            w.fighters[e].strength_ticks = 5;
        }
        w.phase = c.phase;
        // Four away from the enemy and 66 from the player, so only the enemy can reach it.
        w.coins.push_back(lying(84.0f, 11.0f, c.kind, c.age));
        StepEvents ev;
        w.step_coins(ev);
        EXPECT_EQ(w.coins.empty(), c.drunk);
        EXPECT_EQ(ev.enemy_potions, c.drunk ? 1 : 0);
        // Enemy drinks are counted apart from the player's events.
        EXPECT_EQ(ev.heal_potion + ev.strength_potion + ev.speed_potion, 0);  // never the player's flags
    }
}

// Several enemies and potions in one tick: each enemy in turn drinks what it wants within reach (one
// potion of a kind, as the effect then runs), and what nobody drinks stays in its order.
TEST(CoinWalk, EnemiesDrinkInTurnAndTheRestKeepTheirOrder) {
    World w = lone_world();
    w.fighters[0].x = 150.0f;  // the player keeps away
    const std::size_t a = add_enemy(w, 40.0f);
    const std::size_t b = add_enemy(w, 100.0f);
    w.fighters[a].hp = 50.0f;
    w.fighters[b].hp = 50.0f;
    // With the enemies at 40 and 100, the potions at 42, 41 and 101 are drunk. The healing at 38
    // and the one at 98 are in reach, but come after another healing in the list and so find the
    // effect already running.
    w.coins = {
        lying(42.0f, 11.0f, 0, 400),          // a: healing
        lying(44.0f, 11.0f, 4, 400, 7),       // a coin: stays
        lying(38.0f, 11.0f, 0, 400),          // a second healing for a: its heal already runs
        lying(41.0f, 11.0f, 2, 400),          // a: strength
        lying(60.0f, 11.0f, 3, 400),          // out of everybody's reach
        lying(101.0f, 11.0f, 0, 400),         // b: healing
        lying(99.0f, 11.0f, 3, 100),          // b: speed, too fresh
        lying(98.0f, 11.0f, 0, 400),          // b: already healing
    };
    StepEvents ev;
    w.step_coins(ev);
    EXPECT_EQ(ev.enemy_potions, 3);
    EXPECT_GT(w.fighters[a].heal.ticks, 0);
    EXPECT_GT(w.fighters[a].strength_ticks, 0);
    EXPECT_GT(w.fighters[b].heal.ticks, 0);
    ASSERT_EQ(w.coins.size(), 5u);
    // No two pieces share an x, so the positions alone show which five are left and that their
    // order held.
    const float xs[] = {44.0f, 38.0f, 60.0f, 99.0f, 98.0f};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(w.coins[k].x, xs[k]) << k;
}

TEST(CoinPhysics, CoinsBounceOffWallsAndComeToRestOnTheGround) {
    World w = lone_world();
    w.fighters[0].present = false;  // nobody picks up
    GroundCoin c;
    // One unit from the left limit and moving at it with speed 2, so the coin meets the wall
    // almost at once.
    c.x = 4.0f;
    c.y = 30.0f;  // under the raised platform
    c.vx = -2.0f;
    c.vy = 1.0f;
    w.coins.push_back(c);
    StepEvents ev;
    bool bounced = false;
    // Ends when the coin rests; the 400 ticks only keep a coin that never settles from looping
    // forever.
    for (int t = 0; t < 400 && !w.coins[0].resting; ++t) {
        w.step_coins(ev);
        // The coin starts with a negative vx, so a positive one at any tick means that the wall
        // turned it round.
        bounced = bounced || w.coins[0].vx > 0.0f;
        EXPECT_GE(w.coins[0].x, 3.0f);
    }
    EXPECT_TRUE(bounced);
    ASSERT_TRUE(w.coins[0].resting);
    EXPECT_EQ(w.coins[0].y, 11.0f);
    EXPECT_EQ(w.coins[0].vx, 0.0f);
    const GroundCoin rest = w.coins[0];
    w.step_coins(ev);
    EXPECT_EQ(w.coins[0].x, rest.x);
    // A resting coin stays put but goes on ageing, which it must, as pick-up, sweeping and enemy
    // drinking all wait for an age.
    EXPECT_EQ(w.coins[0].age, rest.age + 1);
}

TEST(CoinBurst, PiecesKeepTheDropAndCarryAndAPotionComesByRank) {
    const std::vector<rig::Segment> body = {{"torso", {40.0f, 20.0f}, {40.0f, 34.0f}}};
    // at stage 1 without prestige a drop is 8..12 coins; the pieces and the carry add up to it
    World w = lone_world(11);
    u128 spawned = 0;
    for (int k = 0; k < 50; ++k) {
        // What earlier bursts could not lay out is owed to the next one. With 2 owed and a drop of
        // 9 there are 11 to place; if 8 of them are laid, 3 are carried on. Hence the bounds below
        // compare laid plus new carry with the old carry plus 8 to 12.
        const u128 carry = w.drop_carry;
        const std::size_t before = w.coins.size();
        const u128 v = w.spawn_coins(body);
        u128 sum = 0;
        for (std::size_t i = before; i < w.coins.size(); ++i) {
            // A burst may add a potion, which has no part in the coin sum.
            if (w.coins[i].kind != 4) continue;
            sum += w.coins[i].value;
            EXPECT_EQ(w.coins[i].age, 0);
            EXPECT_FALSE(w.coins[i].resting);
            // Pieces are thrown upwards and start in motion, at age 0, so they cannot be collected
            // in the tick they appear.
            EXPECT_GT(w.coins[i].vy, 2.0f);
        }
        EXPECT_EQ(v, sum);
        EXPECT_GE(v + w.drop_carry, carry + 8);
        EXPECT_LE(v + w.drop_carry, carry + 12);
        spawned += v;
        // Emptied between bursts so that the list cannot fill up and hold pieces back; the carry
        // is kept.
        w.coins.clear();
    }
    EXPECT_EQ(w.coins_dropped, spawned);

    // the potion chance: certain from rank 4 on, about one in ten at rank 0
    std::size_t potions0 = 0, potions4 = 0;
    // Each round has its own world and seed. One in ten of 2000 is 200 with a standard deviation
    // near 13, so the bounds of 140 and 260 lie over four deviations away.
    for (int k = 0; k < 2000; ++k) {
        World a = lone_world(static_cast<std::uint64_t>(k) + 100);
        a.spawn_coins_with(body, 0);
        potions0 += std::count_if(a.coins.begin(), a.coins.end(), [](const GroundCoin& c) { return c.kind < 4; });
        // Rank 4 needs fewer rounds, since a certain potion must give exactly 200 and leaves no
        // spread to allow for.
        if (k < 200) {
            World b = lone_world(static_cast<std::uint64_t>(k) + 100);
            b.spawn_coins_with(body, 4);
            potions4 += std::count_if(b.coins.begin(), b.coins.end(), [](const GroundCoin& c) { return c.kind < 4; });
        }
    }
    EXPECT_EQ(potions4, 200u);
    EXPECT_GT(potions0, 140u);
    EXPECT_LT(potions0, 260u);
}

TEST(CoinBurst, PrestigeRaisesTheDropAndAFullListOwesTheRest) {
    const std::vector<rig::Segment> body = {{"torso", {40.0f, 20.0f}, {40.0f, 34.0f}}};
    World plain = lone_world(5);
    // The same seed as the plain world, so both draw the same base drop and differ only by the
    // bonus.
    World rich = lone_world(5);
    rich.profile.prestige_bonus = 100;  // doubles the drop
    // Laid coins and carry are added because a drop may be split between them; only the sum shows
    // its full size.
    const u128 a = plain.spawn_coins(body) + plain.drop_carry;
    const u128 b = rich.spawn_coins(body) + rich.drop_carry;
    EXPECT_EQ(b, 2 * a);

    World full = lone_world(5);
    // Filled to the cap, so the burst cannot add a single piece.
    full.coins.assign(world::GROUND_COIN_CAP, lying(100.0f, 11.0f, 4, 1, 1));
    const u128 laid = full.spawn_coins_with(body, 9);  // a potion too: it finds no room
    EXPECT_EQ(laid, 0u);
    EXPECT_EQ(full.coins.size(), world::GROUND_COIN_CAP);
    // The seed is that of the plain world, so the drop is the same size as there and the whole of
    // it moves to the carry.
    EXPECT_EQ(full.drop_carry, a);  // nothing is lost: all of it is owed
    EXPECT_EQ(full.coins_dropped, 0u);
}

TEST(CoinSpeedCrowd, DrinkSpeedWhenOutnumberedOrOverstocked) {
    struct Case {
        const char* name;
        std::uint8_t speed_potions;
        std::uint8_t other_potions;
        bool potion_on_ground;
        int enemies;
        float enemy_hp;
        bool want;
    };
    // Three foes are enough at any hp. Two count when their hp together reaches the player's 100:
    // 40 + 40 falls short, 50 + 50 does not. One foe is never enough here, even at 100. Several
    // rows want true with no speed potion in stock, so the answer speaks for the situation and not
    // for having one to drink.
    const Case cases[] = {
        {"three speed potions", 3, 0, false, 0, 100.0f, true},
        {"alone", 1, 0, false, 0, 100.0f, false},
        {"one foe", 1, 0, false, 1, 100.0f, false},
        {"three foes", 0, 0, false, 3, 10.0f, true},
        {"two weak foes", 0, 0, false, 2, 40.0f, false},
        {"two foes as strong as the player", 0, 0, false, 2, 50.0f, true},
        {"a potion lies while 15 are stocked", 0, 15, true, 0, 100.0f, true},
        {"15 stocked and no potion lies", 0, 15, false, 0, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = lone_world();
        // Adding enemies can move the fighter list and leave this reference dangling, so p must
        // not be used after the loop below.
        fighter::Fighter& p = w.fighters[0];
        // Set by hand so that the player's side of the comparison does not depend on the profile.
        p.stats = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};
        w.profile.speed_potions = c.speed_potions;
        w.profile.potions = c.other_potions;
        // Far from the player at x 40: it is enough that a potion lies somewhere, within reach or
        // not.
        if (c.potion_on_ground) w.coins.push_back(lying(150.0f, 11.0f, 0, 1));
        for (int k = 0; k < c.enemies; ++k) w.fighters[add_enemy(w, 100.0f)].hp = c.enemy_hp;
        EXPECT_EQ(w.speed_crowd(), c.want);
    }
}

}  // namespace
