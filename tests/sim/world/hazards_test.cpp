// Grenades exploding in a hand and on the ground (who is hurt, who dodges, nobody outside a fight),
// kicks of lit grenades, banana peels tripping walkers, held bottles wearing to broken and shattered, and
// the glass and blasts left for the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "sim/world/world_state.hpp"
#include "tests/support/duel.hpp"

namespace {

using fighter::Fighter;
using items::Held;
using items::ItemKind;
using moves::MoveId;
using world::GroundItem;
using world::StepEvents;
using world::World;
using S = fighter::FighterState;

TEST(Grenades, APileExplodesInTheHandHurtingTheHolderAndLosesOneGrenade) {
    World w = duel::duel_world();
    w.fighters[1].x = 120.0f;  // out of reach
    Fighter& p = w.fighters[0];
    // A pile of 3 with a fuse of 2: the first call burns it to 1, the second sets one grenade off
    // and leaves a pile of 2 with no fuse lit.
    p.held = Held{ItemKind::Grenade, 3, 2, 0, false};
    StepEvents ev;
    w.explode_grenades(ev);
    EXPECT_EQ(ev.blasts, 0);
    EXPECT_EQ(p.held->fuse, 1);
    w.explode_grenades(ev);
    EXPECT_EQ(ev.blasts, 1);
    EXPECT_EQ(p.held, (Held{ItemKind::Grenade, 2, 0, 0, false}));
    ASSERT_EQ(w.blasts.size(), 1u);
    EXPECT_EQ(w.blasts[0].x, 46.0f);
    EXPECT_EQ(w.blasts[0].y, 29.0f);
    // The call that makes a blast also ages it, so it is 1 and not 0 when first seen.
    EXPECT_EQ(w.blasts[0].age, 1);
    EXPECT_FLOAT_EQ(p.hp, 100.0f - 32.0f);
    EXPECT_EQ(p.state, S::Hit);
    EXPECT_EQ(p.state_arg, 28);
    EXPECT_FALSE(p.on_ground);
    EXPECT_GE(p.knockdown, 30);
    EXPECT_GE(p.hit_stop, 4);
    EXPECT_FLOAT_EQ(p.vx, -4.0f);  // away from the blast ahead of it
    EXPECT_FLOAT_EQ(p.vy, 5.2f);
    EXPECT_EQ(p.flash.kind, 1);
    // hits is counted for the grenade's owner, even when the one hurt is the owner itself.
    EXPECT_EQ(w.hits[0], 1u);
    EXPECT_EQ(w.fighters[1].hp, 100.0f);

    // A single grenade leaves the hand empty.
    World one = duel::duel_world();
    one.fighters[0].held = Held{ItemKind::Grenade, 1, 1, 0, false};
    one.explode_grenades(ev);
    EXPECT_FALSE(one.fighters[0].held);
}

TEST(Grenades, AGroundBlastHurtsEveryoneNearUnlessDodgingDownOrOutsideAFight) {
    struct Case {
        const char* name;
        float enemy_x;
        S enemy_state;
        world::FightPhase phase;
        bool player_hurt, enemy_hurt;
        std::uint32_t enemy_dodges;
    };
    // The grenade lies at (60, 11); the player stands at 40 (23.9 away), the enemy where the case says.
    const Case cases[] = {
        {"both near", 80.0f, S::Idle, world::FightPhase::Fighting, true, true, 0},
        {"the enemy just out of reach", 95.0f, S::Idle, world::FightPhase::Fighting, true, false, 0},
        {"a dodging enemy", 80.0f, S::Dodge, world::FightPhase::Fighting, true, false, 1},
        {"a downed enemy", 80.0f, S::Down, world::FightPhase::Fighting, true, false, 0},
        {"between fights it only shows", 80.0f, S::Idle, world::FightPhase::Cleared, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = duel::duel_world();
        w.phase = c.phase;
        Fighter& e = w.fighters[1];
        e.x = c.enemy_x;
        e.state = c.enemy_state;
        e.frame = 4;
        e.stats.attack = 1.5f;  // the thrower's attack scales the blast
        GroundItem g;
        g.kind = ItemKind::Grenade;
        g.uses = 1;
        g.fuse = 1;
        // The enemy owns the grenade, so its attack of 1.5 scales the plain 32 damage to 48, and
        // it can be hurt by its own blast.
        g.owner = 1;
        g.x = 60.0f;
        g.y = 11.0f;
        g.resting = true;
        w.items.push_back(g);
        StepEvents ev;
        w.explode_grenades(ev);
        // Between fights the grenade still goes off and leaves its blast for the picture; just the
        // damage and the hit counts are left out.
        EXPECT_TRUE(w.items.empty());
        EXPECT_EQ(ev.blasts, 1);
        EXPECT_EQ(w.blasts.size(), 1u);
        EXPECT_EQ(w.fighters[0].hp < 100.0f, c.player_hurt);
        if (c.player_hurt) { EXPECT_FLOAT_EQ(w.fighters[0].hp, 100.0f - 48.0f); }
        EXPECT_EQ(e.hp < 100.0f, c.enemy_hurt);
        EXPECT_EQ(w.dodges[1], c.enemy_dodges);
        EXPECT_EQ(w.hits[1], (c.player_hurt ? 1u : 0u) + (c.enemy_hurt ? 1u : 0u));
    }
}

TEST(Grenades, ASinkingGrenadeKeepsItsFuseAndBlastsFadeAfterTwentyOneTicks) {
    World w = duel::duel_world();
    GroundItem g;
    g.kind = ItemKind::Grenade;
    g.fuse = 1;
    // A grenade that has begun to sink is on its way out, so its fuse stops at 1 instead of going
    // off.
    g.sink = 3;
    w.items.push_back(g);
    w.blasts.push_back({10.0f, 10.0f, 20});
    StepEvents ev;
    w.explode_grenades(ev);
    EXPECT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].fuse, 1);
    EXPECT_EQ(w.blasts[0].age, 21);
    w.explode_grenades(ev);
    EXPECT_TRUE(w.blasts.empty());
}

TEST(Kicks, AKickSendsALitGrenadeAwayOnlyOnceItHasLainFourTicks) {
    for (std::uint16_t age : {3, 4}) {
        SCOPED_TRACE(age);
        World w = duel::duel_world();
        duel::attack(w.fighters[0], MoveId::FrontKick);
        GroundItem g;
        g.kind = ItemKind::Grenade;
        g.fuse = 50;
        g.x = 53.0f;
        g.y = 11.0f;
        g.resting = true;
        g.ground_age = age;
        g.rest_age = age;
        // The unlit copy lies in the same spot, so its fuse is the one thing that spares it.
        GroundItem cold = g;
        cold.fuse = 0;
        w.items = {g, cold};
        w.kick_grenades();
        const bool kicked = age >= 4;
        EXPECT_EQ(!w.items[0].resting, kicked);
        EXPECT_EQ(w.items[0].vx, kicked ? 3.4f : 0.0f);
        EXPECT_EQ(w.items[0].vy, kicked ? 2.6f : 0.0f);
        // A kick starts the ground age again from 0, while a refused one leaves it at 3.
        EXPECT_EQ(w.items[0].ground_age, kicked ? 0 : age);
        EXPECT_TRUE(w.items[1].resting);  // an unlit grenade is left alone
    }
}

TEST(Peels, AWalkerOverARestingPeelTripsAndTheStillStandAndTheDistantPass) {
    struct Case {
        const char* name;
        S state;
        float vx, dx;
        bool on_ground;
        bool trips;
    };
    // Walking trips by state alone, even with vx 0; an idle fighter has to slide faster than 0.4,
    // and 0.5 is enough. Across, 3.5 is near enough and 4.5 is not.
    const Case cases[] = {
        {"walking over it", S::Walk, 0.0f, 2.0f, true, true},
        {"sliding over it", S::Idle, 0.5f, -3.5f, true, true},
        {"standing still on it", S::Idle, 0.4f, 0.0f, true, false},
        {"walking past it", S::Walk, 0.0f, 4.5f, true, false},
        {"jumping over it", S::Air, 2.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = duel::duel_world();
        Fighter& p = w.fighters[0];
        p.state = c.state;
        p.vx = c.vx;
        p.on_ground = c.on_ground;
        GroundItem peel;
        peel.kind = ItemKind::Banana;
        peel.peel = true;
        peel.resting = true;
        peel.owner = 1;
        peel.x = p.x - c.dx;
        peel.y = 11.0f;
        w.items.push_back(peel);
        StepEvents ev;
        w.trip_on_peels(ev);
        EXPECT_EQ(w.items.empty(), c.trips);
        EXPECT_EQ(ev.peel_slips, c.trips ? 1 : 0);
        EXPECT_EQ(p.state == S::Hit, c.trips);
        if (c.trips) {
            EXPECT_FLOAT_EQ(p.hp, 96.0f);
            EXPECT_GE(p.knockdown, 30);
            EXPECT_GT(p.vy, 0.0f);
            EXPECT_GT(p.vx, 0.0f);  // along its slide, or its facing
            EXPECT_EQ(w.hits[1], 1u);
        }
    }
}

TEST(HeldBottles, AWholeBottleBreaksIntoFourShardsThenTheBrokenOneShattersIntoSeven) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        World w = duel::duel_world();
        w.rng = seed * 0xD1B54A32D192ED03ULL;
        Fighter& p = w.fighters[0];
        // bottle_left starts at 0, yet the first strike does not break the bottle: 0 stands for a
        // count still to be drawn, and the seeds vary the draw.
        p.held = Held{ItemKind::Bottle, 0, 0, 0, false};
        auto strike = [&] {
            // wear_bottles() clears the flag as it handles the strike, so it must be raised again
            // before each call.
            p.bottle_struck = true;
            const std::uint8_t broke = w.wear_bottles();
            EXPECT_FALSE(p.bottle_struck);
            return broke;
        };
        // Starts at 1 to count the strike that breaks the bottle as well, so 3 to 5 is the total
        // number of strikes.
        int hits = 1;
        while (strike() == 0) ++hits;
        EXPECT_GE(hits, 3);
        EXPECT_LE(hits, 5);
        ASSERT_TRUE(p.held);
        EXPECT_TRUE(p.held->bottle_broken);
        // Back at 0, the broken bottle gets a new count of its own, this time 5 to 10 strikes.
        EXPECT_EQ(p.held->bottle_left, 0);
        ASSERT_EQ(w.shards.size(), 4u);
        EXPECT_EQ(w.shards[0].x, 50.0f);  // from ahead of the hand
        EXPECT_EQ(w.shards[0].y, 31.0f);
        hits = 1;
        while (strike() == 0) ++hits;
        EXPECT_GE(hits, 5);
        EXPECT_LE(hits, 10);
        EXPECT_FALSE(p.held);
        // wear_bottles() does not age the glass, so the first 4 shards are still there beside the
        // 7 new ones.
        EXPECT_EQ(w.shards.size(), 11u);
    }
    // A bottle that did not strike is not worn.
    World w = duel::duel_world();
    w.fighters[0].held = Held{ItemKind::Bottle, 0, 0, 1, false};
    EXPECT_EQ(w.wear_bottles(), 0);
    EXPECT_EQ(w.fighters[0].held->bottle_left, 1);
}

TEST(Shards, GlassFliesUpAndOutwardThenFallsAndIsGone) {
    World w = duel::duel_world();
    w.spawn_shards(50.0f, 30.0f, 7);
    ASSERT_EQ(w.shards.size(), 7u);
    for (std::size_t j = 0; j < 7; ++j) {
        EXPECT_EQ(w.shards[j].variant, j % 3);
        EXPECT_GT(w.shards[j].vy, 0.6f);
        // Odd shards have their sideways speed turned round and cut to 0.6 of it, and all get a
        // lift of 0.6. Undoing both gives back the drawn speed, between 0.9 and 1.8; the 1e-5
        // allows for rounding.
        const float speed = std::hypot(w.shards[j].vx / (j % 2 == 0 ? 1.0f : -0.6f), w.shards[j].vy - 0.6f);
        EXPECT_GE(speed, 0.9f - 1e-5f);
        EXPECT_LE(speed, 1.8f + 1e-5f);
    }
    StepEvents ev;
    // explode_grenades() also moves and ages the glass, so it has work to do even when no grenade
    // is about.
    for (int t = 0; t < 22; ++t) w.explode_grenades(ev);
    EXPECT_TRUE(w.shards.empty());
}

}  // namespace
