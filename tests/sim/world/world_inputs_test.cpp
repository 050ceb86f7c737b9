// world inputs: the player's choice of target, forced inputs, the withdrawn fighter's walk off, the
// perception ring with the foe seen late, the potions an enemy wants, and pushing bodies apart.
#include <gtest/gtest.h>

#include <vector>

#include "sim/world/world_state.hpp"

namespace {

using fighter::Fighter;
using fighter::Input;
using moves::MoveId;
using S = fighter::FighterState;
using world::FightPhase;
using world::World;

constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

// The defaults let a case give just the position of an ordinary idle enemy. The first enemy in a
// list becomes fighter 1, as the player holds index 0.
struct Foe {
    float x;
    S state = S::Idle;
    bool reentering = false;
};

// The player at x 80 and the given enemies, with the current target.
World arena_with(const std::vector<Foe>& foes, std::uint64_t target) {
    World w = World::sparring_world(4);
    w.sparring = false;
    w.fighters.resize(1);
    // The fighter list was just cut by hand, so the data kept per fighter is brought in line
    // before `push_fighter` adds enemies.
    w.sync_slots();
    w.fighters[0].x = 80.0f;
    for (const Foe& f : foes) {
        Fighter e = Fighter::fresh(1, f.x, PLAIN, {}, 3);
        e.state = f.state;
        e.reentering = f.reentering;
        w.push_fighter(e);
    }
    w.target = target;
    return w;
}

TEST(WorldInputs, ThePlayerChoosesItsTarget) {
    struct Case {
        const char* name;
        std::vector<Foe> foes;
        std::uint64_t current;
        std::uint64_t chosen;
    };
    // Distances are from the player at 80. With enemies at 100 and 94 the gap is 20 - 14 = 6 and
    // the target stays; at 110 and 93 it is 30 - 13 = 17, over 16, and the target changes. A
    // current value of 0 is the player itself and counts as no target.
    const Case cases[] = {
        {"no valid target: the nearest", {{110}, {95}, {50}}, 0, 2},
        {"equal keys: the lowest index", {{100}, {60}}, 0, 1},
        {"an attacker 35 away beats an idle one 20 away", {{100}, {115, S::Attack}}, 1, 2},
        {"a valid target stays while no one is 16 nearer", {{100}, {94}}, 1, 1},
        {"... and gives way to one more than 16 nearer", {{110}, {93}}, 1, 2},
        {"a downed target gives way", {{100, S::Down}, {110}}, 1, 2},
        {"a reentering target gives way", {{100, S::Idle, true}, {110}}, 1, 2},
        {"all down: the target stays", {{100, S::Down}, {95, S::Down}}, 1, 1},
        {"all down: one far nearer still wins", {{130, S::Down}, {85, S::Down}}, 1, 2},
        {"a target out of range is none", {{100}}, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = arena_with(c.foes, c.current);
        // The target is chosen as a side effect of collecting the inputs, which come back one per
        // fighter.
        const std::vector<Input> in = w.collect_inputs();
        EXPECT_EQ(in.size(), w.fighters.size());
        EXPECT_EQ(w.target, c.chosen);
    }
    World alone = arena_with({}, 3);
    alone.collect_inputs();
    // With no enemy left, even a stale target of 3 goes back to 0.
    EXPECT_EQ(alone.target, 0u);
}

TEST(WorldInputs, ForcedInputsDriveEveryFighterStillInTheFight) {
    Input kick;
    kick.attack = MoveId::FrontKick;
    struct Case {
        const char* name;
        S state;
        bool withdrawn;
        bool forced_used;
    };
    // A downed fighter still takes the forced input, while fallen, dead and withdrawn ones do not.
    const Case cases[] = {
        {"idle", S::Idle, false, true},
        {"down", S::Down, false, true},
        {"fallen", S::Fallen, false, false},
        {"dead", S::Dead, false, false},
        {"withdrawn", S::Idle, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = arena_with({{120}}, 1);
        w.fighters[1].state = c.state;
        w.fighters[1].withdrawn = c.withdrawn;
        w.forced[1] = kick;
        EXPECT_EQ(w.collect_inputs()[1] == kick, c.forced_used);
    }
}

TEST(WorldInputs, AWithdrawnFighterDropsWalksToTheNearerSideThenSinks) {
    // 87.5 is halfway between -18 and 193, the kill lines of the standard layout, and is expected
    // to go right; 40 goes left.
    World w = arena_with({{87.5f}, {40.0f}}, 1);
    for (std::size_t i = 1; i <= 2; ++i) w.fighters[i].withdrawn = true;
    // on a raised platform: drop through it
    w.fighters[2].platform = 1;
    w.fighters[2].y = w.arena.platforms[1].top;
    std::vector<Input> in = w.collect_inputs();
    EXPECT_EQ(in[1].dir, 1);
    EXPECT_EQ(in[2].drop, 1);
    EXPECT_EQ(in[2].dir, 0);
    EXPECT_EQ(w.fighters[1].exit_ticks, 1);
    // Only ticks on the ground count towards the exit, so the fighter on the platform has not
    // started while the other is at 1.
    EXPECT_EQ(w.fighters[2].exit_ticks, 0);

    w.fighters[2].platform = 0;
    // Ticks 2 to 47. Together with the first call that makes 47 ticks on the ground, one short of
    // the sinking checked below.
    for (int t = 2; t < 48; ++t) {
        in = w.collect_inputs();
        ASSERT_EQ(in[1].dir, 1) << t;
        ASSERT_EQ(in[2].dir, -1) << t;
    }
    EXPECT_FALSE(w.fighters[1].sinking);
    in = w.collect_inputs();  // the 48th tick on the ground
    const Fighter& f = w.fighters[1];
    // Sinking takes the fighter off its platform and into the air with a small downward speed, so
    // that the ground no longer holds it. From this tick on it gets neutral input instead of a
    // walking direction.
    EXPECT_TRUE(f.sinking);
    EXPECT_FALSE(f.on_ground);
    EXPECT_EQ(f.platform, fighter::NO_PLATFORM);
    EXPECT_FLOAT_EQ(f.y, 10.5f);
    EXPECT_FLOAT_EQ(f.vy, -0.35f);
    EXPECT_EQ(f.state, S::Air);
    EXPECT_EQ(in[1], Input::neutral());
    EXPECT_EQ(w.collect_inputs()[1], Input::neutral());
}

TEST(WorldInputs, TheFoeIsSeenSomeTicksLate) {
    struct Case {
        const char* name;
        std::uint8_t delay;
        std::int8_t jitter;
        int recorded;       // samples of the foe recorded, the foe's x being the tick number
        float delayed_x, glimpse_x;
    };
    // After 40 samples the newest x is 39. Delay and jitter add up to 9 ticks, giving 30, and a
    // delay of 30 is cut to 20, giving 19. The glimpse lags fit a third of the delay in whole
    // numbers, but at least 1: 9 gives 3, 2 gives 1 and 20 gives 6. With too few samples the
    // oldest one is used.
    const Case cases[] = {
        {"delay 8, jitter +1", 8, 1, 40, 39.0f - 9.0f, 39.0f - 3.0f},
        {"delay 2", 2, 0, 40, 37.0f, 38.0f},
        {"delay 30 is held to 20", 30, 0, 40, 19.0f, 33.0f},
        {"first tick of a new foe", 8, 0, 1, 0.0f, 0.0f},
        {"fewer samples than the delay", 8, 0, 5, 0.0f, 2.0f},
        {"past the ring's wrap", 8, 0, 100, 91.0f, 97.0f},
        {"nothing recorded", 8, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = arena_with({{120}}, 1);
        Fighter& e = w.fighters[1];
        e.mind.reaction_delay = c.delay;
        e.reaction_jitter = c.jitter;
        for (int t = 0; t < c.recorded; ++t) {
            // Since x equals the tick number, the x that comes back tells exactly which sample was
            // read.
            w.fighters[0].x = static_cast<float>(t);
            w.record_perception();
        }
        const world::Sight s = w.sight_for(1, 0);
        EXPECT_FLOAT_EQ(s.delayed.x, c.delayed_x);
        EXPECT_FLOAT_EQ(s.glimpse.x, c.glimpse_x);
        EXPECT_EQ(s.standing, 1u);
        // The sight points at the world's own stage rather than a copy, so it must not outlive the
        // world.
        EXPECT_EQ(s.stage, &w.arena);
    }
}

TEST(WorldInputs, ASampleShowsWhatOthersCanSee) {
    World w = arena_with({{120}}, 1);
    Fighter& e = w.fighters[1];
    e.state = S::Attack;
    e.state_arg = static_cast<std::uint8_t>(MoveId::Cross);
    e.attack_id = 12;
    e.frame = 5;
    w.fighters[0].state = S::Down;
    w.fighters[0].frame = 7;
    w.record_perception();
    const world::PerceptionSample& p = w.seen[0].newest();
    EXPECT_EQ(p.state, S::JumpSquat);  // `Down` and `JumpSquat` trade places
    EXPECT_EQ(p.frame, 7);
    // One past the last move stands for no move, and the attack id is 0 along with it.
    EXPECT_EQ(p.move, static_cast<MoveId>(moves::MOVE_COUNT));
    EXPECT_EQ(p.attack_id, 0u);
    const world::PerceptionSample& q = w.seen[1].newest();
    EXPECT_EQ(q.move, MoveId::Cross);
    EXPECT_EQ(q.attack_id, 12u);
    EXPECT_EQ(q.frame, 5);
    EXPECT_FLOAT_EQ(q.x, 120.0f);
    e.state = S::Walk;
    w.record_perception();
    // The fighter's own frame was left at 5, yet the sample shows 0: while walking the frame is
    // hidden, unlike in an attack or when down.
    EXPECT_EQ(w.seen[1].newest().frame, 0);
    EXPECT_EQ(w.seen[1].count, 2u);
}

TEST(WorldInputs, AnEnemyWantsRestingPotionsItCanUse) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint16_t age;
        bool resting;
        bool wanted;
    };
    // The enemy is hurt, tired and has no potion running, except a strength potion.
    const Case cases[] = {
        {"healing", 0, 300, true, true},
        {"energy", 1, 400, true, true},
        {"strength, already running", 2, 400, true, false},
        {"speed", 3, 400, true, true},
        {"too young", 0, 299, true, false},
        {"still bouncing", 0, 400, false, false},
        {"money", 4, 400, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = arena_with({{120}}, 1);
        Fighter& e = w.fighters[1];
        // Low health and stamina make healing and energy useful, so a refusal in the table comes
        // from age, rest or kind. The running strength is there for the one case that must be
        // refused for it.
        e.hp = 50.0f;
        e.stamina = 10.0f;
        e.strength_ticks = 100;
        world::GroundCoin coin;
        coin.kind = c.kind;
        coin.age = c.age;
        coin.resting = c.resting;
        coin.x = 33.0f;
        w.coins.push_back(coin);
        EXPECT_EQ(w.wanted_potions(1).size(), c.wanted ? 1u : 0u);
        EXPECT_TRUE(w.wanted_potions(0).empty());  // the player never
        // The same potion and the same need, but once the wave is cleared the enemy no longer
        // wants anything.
        w.phase = FightPhase::Cleared;
        EXPECT_TRUE(w.wanted_potions(1).empty());
    }
}

TEST(WorldInputs, BodiesTooCloseArePushedApart) {
    struct Case {
        const char* name;
        float xa, xb;
        std::uint8_t pa, pb;
        bool b_on_ground;
        float va, vb;
    };
    // The push is 0.09 for each unit short of 14: 10 apart gives 4 * 0.09 = 0.36, 5 apart gives
    // 0.81, and 14 apart gives nothing. On one spot or nearly so it is a fixed 0.45, and with
    // equal x the order in the list decides the sides. Both must be on the ground with equal
    // platform numbers, which two fighters with no platform also have.
    const Case cases[] = {
        {"on one spot: the later one to the right", 50.0f, 50.0f, 0, 0, true, -0.45f, 0.45f},
        {"nearly one spot, the later one left", 50.0f, 49.97f, 0, 0, true, 0.45f, -0.45f},
        {"10 apart", 50.0f, 60.0f, 0, 0, true, -0.36f, 0.36f},
        {"10 apart, the other way", 60.0f, 50.0f, 0, 0, true, 0.36f, -0.36f},
        {"14 apart", 50.0f, 64.0f, 0, 0, true, 0.0f, 0.0f},
        {"different platforms", 50.0f, 55.0f, 0, 1, true, 0.0f, 0.0f},
        {"both on no platform", 50.0f, 55.0f, 4, 4, true, -0.81f, 0.81f},
        {"one in the air", 50.0f, 55.0f, 0, 0, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Fighter> fs = {Fighter::fresh(0, c.xa, PLAIN, {}, 1), Fighter::fresh(1, c.xb, PLAIN, {}, 2)};
        fs[0].platform = c.pa;
        fs[1].platform = c.pb;
        fs[1].on_ground = c.b_on_ground;
        World::separate_all(fs);
        EXPECT_NEAR(fs[0].vx, c.va, 1e-6f);
        EXPECT_NEAR(fs[1].vx, c.vb, 1e-6f);
        EXPECT_FLOAT_EQ(fs[0].x, c.xa);  // only speeds change
    }
    // A fighter in several pairs collects every push.
    std::vector<Fighter> three = {Fighter::fresh(0, 50.0f, PLAIN, {}, 1), Fighter::fresh(1, 40.0f, PLAIN, {}, 2),
                                  Fighter::fresh(1, 60.0f, PLAIN, {}, 3)};
    World::separate_all(three);
    // The one at 50 is pushed by 0.36 from the left and by 0.36 from the right, which cancels out.
    // The outer two are 20 apart and do not push each other.
    EXPECT_NEAR(three[0].vx, 0.0f, 1e-6f);
    EXPECT_NEAR(three[1].vx, -0.36f, 1e-6f);
    EXPECT_NEAR(three[2].vx, 0.36f, 1e-6f);
}

TEST(WorldInputs, BetweenWavesThePlayerStillDecidesAndEnemiesAlwaysFaceThePlayer) {
    World w = arena_with({{120}}, 1);
    // The enemy stays in the list but is not present, so it neither serves as a target nor counts
    // as standing.
    w.fighters[1].present = false;
    w.phase = FightPhase::Cleared;
    w.collect_inputs();
    EXPECT_EQ(w.target, 0u);
    // With target 0 the player's sight is taken of itself, which must work between waves, when
    // `lull` is set.
    const world::Sight s = w.sight_for(0, 0);
    EXPECT_TRUE(s.lull);
    EXPECT_EQ(s.standing, 0u);
}

}  // namespace
