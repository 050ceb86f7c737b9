// world step: determinism over a long scripted run (with a golden fingerprint shared by every build),
// the coin flights, the rain's due drops, the fight clock, the return from below, knock-outs and the
// outcome, the defeat and the restart, the practice fight's end, and the cleared wave.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

#include "sim/anim/rig.hpp"
#include "sim/base/fmath.hpp"
#include "sim/world/world_state.hpp"

namespace {

using fighter::Fighter;
using fighter::Input;
using moves::MoveId;
using S = fighter::FighterState;
using world::FightPhase;
using world::StepEvents;
using world::World;

profile::Profile plain_profile() {
    profile::Profile p;
    p.ground_seed = 42;
    return p;
}

// A scripted player: walks at its target, jabs and kicks, jumps, dodges and guards on a fixed rhythm.
Input scripted(const World& w, std::uint64_t t) {
    Input in;
    const Fighter& p = w.fighters[0];
    float aim = 87.5f;
    if (w.target != 0 && w.target < w.fighters.size()) aim = w.fighters[w.target].x;
    in.dir = static_cast<std::int8_t>(aim > p.x + 14.0f ? 1 : (aim < p.x - 14.0f ? -1 : 0));
    in.run = (t / 200) % 2;
    static constexpr MoveId rotation[] = {MoveId::Jab, MoveId::Cross, MoveId::FrontKick, MoveId::Roundhouse,
                                          MoveId::Heavy, MoveId::Sweep};
    if (t % 9 == 0) in.attack = rotation[(t / 9) % 6];
    if (t % 131 == 0) in.jump = static_cast<std::uint8_t>((t / 131) % 3);
    if (t % 97 == 50) in.dodge = 1;
    if (t % 173 > 160) in.block = 1;
    if (t % 311 == 0) in.drop = 1;
    return in;
}

struct Run {
    World world;
    std::vector<StepEvents> events;
};

// The scripted run; the enemies stand idle until the AI decides for them.
void step_scripted(World& w, std::uint64_t t) {
    w.forced[0] = scripted(w, t);
    if (t % 600 == 0 && w.fighters.size() > 1) {
        Input e;  // now and then an enemy strikes back
        e.attack = MoveId::FrontKick;
        w.forced[1] = e;
    } else if (w.forced.size() > 1) {
        w.forced[1].reset();
    }
}

TEST(WorldStep, ScriptedRunsAreDeterministicAndMatchTheGoldenFingerprint) {
    World a = World::create(0x5EED, plain_profile());
    World b = World::create(0x5EED, plain_profile());
    World s = World::sparring_world(77);
    World s2 = World::sparring_world(77);
    std::uint64_t hits = 0;
    for (std::uint64_t t = 0; t < 5000; ++t) {
        step_scripted(a, t);
        step_scripted(b, t);
        step_scripted(s, t);
        step_scripted(s2, t);
        const StepEvents ea = a.step();
        const StepEvents eb = b.step();
        ASSERT_EQ(ea, eb) << "tick " << t;
        ASSERT_EQ(a.fingerprint(), b.fingerprint()) << "tick " << t;
        ASSERT_EQ(s.step(), s2.step()) << "tick " << t;
        ASSERT_EQ(s.fingerprint(), s2.fingerprint()) << "tick " << t;
        hits += ea.hits;
    }
    EXPECT_GT(hits, 5u);  // the run does fight
    // The golden values: the same in the native and the Windows build. After a deliberate change of
    // the rules, print the new values with TAVVIK_PRINT_GOLDEN=1 (run this test binary with it set).
    const std::uint64_t got_run = a.fingerprint();
    const std::uint64_t got_sparring = s.fingerprint();
    if (std::getenv("TAVVIK_PRINT_GOLDEN") != nullptr)
        std::printf("golden run 0x%016" PRIX64 " sparring 0x%016" PRIX64 "\n", got_run, got_sparring);
    EXPECT_EQ(got_run, 0xC66A44B98F23B759ULL);
    EXPECT_EQ(got_sparring, 0xBDCD14E0AF0F3D57ULL);
}

TEST(WorldStep, WorldsSteppedOnThreadsThatEndAreThoseSteppedHere) {
    // The step keeps its working lists per thread. Worlds stepped on short-lived threads (a tool's
    // workers) come out as here, and each thread ends cleanly: what a thread keeps, the Windows runtime
    // has not always destroyed safely as the thread ends.
    const auto run = [](std::uint64_t seed) {
        World w = World::create(seed, plain_profile());
        for (std::uint64_t t = 0; t < 900; ++t) {
            if (t % 3 == 0) step_scripted(w, t);  // now the script, now the player's own AI
            else w.forced[0].reset();
            w.step();
        }
        return w.fingerprint();
    };
    constexpr std::uint64_t SEEDS[] = {0x5EED, 7, 0xC0FFEE, 123456789};
    std::vector<std::uint64_t> here;
    for (const std::uint64_t seed : SEEDS) here.push_back(run(seed));
    for (int round = 0; round < 3; ++round) {
        std::vector<std::uint64_t> there(std::size(SEEDS));
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < std::size(SEEDS); ++i)
            threads.emplace_back([&there, &run, i, seed = SEEDS[i]] { there[i] = run(seed); });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(there, here) << "round " << round;
    }
}

TEST(WorldStep, ACoinFlightArcsToThePlayerAndBanksOnItsThirtySixthStep) {
    World w = World::sparring_world(1);
    w.fighters.resize(1);
    w.sync_slots();
    w.fighters[0].x = 40.0f;
    w.phase = FightPhase::Won;  // nothing else moves the coins
    w.phase_ticks = 0;
    w.flights.push_back({500, 10.0f, 20.0f, 10.0f, 20.0f, 0, 0, 0, 0});
    const money::u128 before = w.profile.coins.v;
    for (int i = 1; i <= 35; ++i) {
        const StepEvents ev = w.step();
        ASSERT_EQ(w.flights.size(), 1u) << i;
        EXPECT_EQ(ev.coins_banked, 0);
        const Fighter& p = w.fighters[0];
        const float t = static_cast<float>(i) / 36.0f;
        EXPECT_NEAR(w.flights[0].x, 10.0f + (p.x - 10.0f) * t, 1e-4f);
        EXPECT_NEAR(w.flights[0].y, 20.0f + (p.y + 16.0f - 20.0f) * t + 26.0f * fmath::sin(std::numbers::pi_v<float> * t),
                    1e-4f);
        if (i == 18) { EXPECT_NEAR(w.flights[0].y, 20.0f + (p.y + 16.0f - 20.0f) * 0.5f + 26.0f, 1e-4f); }
    }
    const StepEvents ev = w.step();
    EXPECT_TRUE(w.flights.empty());
    EXPECT_EQ(ev.coins_banked, 1);
    EXPECT_EQ(w.profile.coins.v, before + 500);
    EXPECT_EQ(w.coins_collected, 500u);
}

TEST(WorldStep, ARainDropDueNowLandsOnTheNextStep) {
    World w = World::create(3, plain_profile());
    w.phase = FightPhase::Cleared;
    w.rain.push_back({rain::RainKind::Coin, 0, 40, 50.0f, 95.0f, 0.3f, 1, 9});
    w.rain.push_back({rain::RainKind::Weapon, static_cast<std::uint8_t>(items::ItemKind::Stone), 0, 60.0f, 95.0f, 0.0f, 1, 0});
    w.rain.push_back({rain::RainKind::Potion, 2, 0, 70.0f, 95.0f, -0.2f, 5, 0});
    w.step();
    EXPECT_EQ(w.rain_ticks, 1);
    EXPECT_EQ(w.rain.size(), 3u);
    EXPECT_TRUE(w.coins.empty());
    w.step();
    EXPECT_EQ(w.rain.size(), 1u);
    ASSERT_EQ(w.coins.size(), 1u);
    const world::GroundCoin& c = w.coins[0];
    EXPECT_EQ(c.value, 40u);
    EXPECT_EQ(c.kind, 4);
    EXPECT_EQ(c.from_rain, 1);
    EXPECT_EQ(c.rain_spin, 9);
    EXPECT_FLOAT_EQ(c.vy, -0.5f - 0.26f);  // it falls at -0.5, then the coin physics of the same step
    EXPECT_EQ(w.coins_dropped, 40u);
    EXPECT_EQ(w.coins_rained, 40u);
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].kind, items::ItemKind::Stone);
    EXPECT_EQ(w.items[0].uses, 3);
    EXPECT_FALSE(w.items[0].owner.has_value());
}

TEST(WorldStep, TheDamageFactorGrowsAfterFifteenMinutesOfClock) {
    struct Case {
        std::uint32_t clock;
        float factor;
    };
    const Case cases[] = {{0, 1.0f}, {900, 1.0f}, {901, 1.0f + 1.0f / 420.0f}, {1110, 1.5f}, {1320, 2.0f}, {1740, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        EXPECT_FLOAT_EQ(World::damage_factor(c.clock), c.factor);
    }
    // The clock runs while fighting.
    World w = World::create(3, plain_profile());
    for (int i = 0; i < 10; ++i) w.step();
    EXPECT_EQ(w.fight_ticks, 10u);
}

TEST(WorldStep, AFighterOutOfTheArenaIsThrownBackInFromBelow) {
    struct Case {
        const char* name;
        float x, y, vy;
        bool on_ground;
    };
    const Case cases[] = {
        {"past the right edge", 180.0f, 11.0f, 0.0f, true},
        {"past the left edge", -4.0f, 11.0f, 0.0f, true},
        {"below the ground", 90.0f, 4.0f, -2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = World::create(3, plain_profile());
        Fighter& e = w.fighters[1];
        e.x = c.x;
        e.y = c.y;
        e.vy = c.vy;
        e.on_ground = c.on_ground;
        e.platform = c.on_ground ? 0 : fighter::NO_PLATFORM;
        e.state = S::Attack;
        e.state_arg = static_cast<std::uint8_t>(MoveId::Jab);
        e.chain_len = 2;
        const StepEvents ev = w.step();
        EXPECT_FLOAT_EQ(e.x, 87.5f);
        EXPECT_FLOAT_EQ(e.y, -21.0f);
        EXPECT_FLOAT_EQ(e.vy, 5.6f);
        EXPECT_TRUE(e.reentering);
        EXPECT_TRUE(e.air_dodged);
        EXPECT_EQ(e.air_jumps, 0);
        EXPECT_EQ(e.chain_len, 0);
        EXPECT_EQ(e.state, S::Air);
        EXPECT_TRUE(e.missed);
        EXPECT_EQ(ev.misses, 1);
        EXPECT_TRUE(e.present);
        // It rises back in without input and lands.
        for (int i = 0; i < 60 && e.reentering; ++i) w.step();
        EXPECT_FALSE(e.reentering);
        EXPECT_TRUE(e.on_ground);
    }
}

TEST(WorldStep, KnockOutsPayTheWinsAndTheStreakUnlocksAnOutfit) {
    World w = World::at_stage(11, plain_profile(), 4);
    while (w.fighters.size() < 3) w.push_fighter(w.fighters[1]);
    const std::string id = w.fighters[1].enemy_id;
    w.profile.outfit_streak[id] = 9;
    w.profile.outfits.clear();
    w.fighters[1].hp = 0.0f;
    // Thrown back in from below, and falling past the kill line before it rose.
    Fighter& e = w.fighters[2];
    e.reentering = true;
    e.on_ground = false;
    e.platform = fighter::NO_PLATFORM;
    e.y = -40.0f;
    const std::uint32_t wins = w.profile.wins;
    const StepEvents ev = w.step();
    EXPECT_EQ(ev.outcome, 1);
    EXPECT_EQ(w.profile.wins, wins + 2);
    EXPECT_FALSE(w.fighters[1].present);
    EXPECT_EQ(w.fighters[1].state, S::Fallen);
    EXPECT_FALSE(w.fighters[2].present);
    EXPECT_GE(w.profile.outfit_streak[id], 10u);
    EXPECT_EQ(ev.outfit_unlocked, 1);
    EXPECT_EQ(w.profile.outfits.count(id), 1u);
}

// Where a coin of this tick's knock-out started: one fall of the coin list is undone.
rig::Vec2 start_of(const world::GroundCoin& c) { return {c.x - c.vx / 0.985f, c.y - c.vy}; }

// A knocked-out fighter pays out from its limbs as they lie once it is marked out (down, so the whole
// body rests on its feet' line), also when it was caught in the air; in a run and in a practice fight.
TEST(WorldStep, AKnockOutPaysFromTheLimbsOfTheFallenFighter) {
    struct Case {
        const char* name;
        bool sparring;
    };
    const Case cases[] = {{"an enemy in a run", false}, {"the practice partner", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = c.sparring ? World::sparring_world(3) : World::at_stage(11, plain_profile(), 4);
        ASSERT_GE(w.fighters.size(), 2u);
        w.coins.clear();
        Fighter& e = w.fighters[1];
        e.hp = 0.0f;
        e.x = 87.5f;
        e.y = 60.0f;
        e.vx = 0.0f;
        e.vy = 0.0f;
        e.on_ground = false;
        e.platform = fighter::NO_PLATFORM;
        e.state = S::Air;
        e.knockdown = 0;
        if (!c.sparring) e.carried_potion = 2;
        for (auto& f : w.forced) f = Input::neutral();
        w.step();
        ASSERT_EQ(w.fighters[1].state, S::Fallen);
        ASSERT_FALSE(w.fighters[1].present);

        const std::vector<rig::Segment> limbs = fighter::segments(w.fighters[1]);
        std::vector<world::GroundCoin> coins;
        for (const world::GroundCoin& g : w.coins)
            if (g.kind == 4) coins.push_back(g);
        ASSERT_FALSE(coins.empty());
        const std::vector<rig::Vec2> spots = rig::spread(limbs, coins.size());
        for (std::size_t k = 0; k < coins.size(); ++k) {
            const rig::Vec2 at = start_of(coins[k]);
            EXPECT_NEAR(at.x, spots[k].x, 1e-3) << "coin " << k;
            EXPECT_NEAR(at.y, spots[k].y, 1e-3) << "coin " << k;
        }
        if (!c.sparring) {  // the carried potion comes last, at the first point of one spread
            ASSERT_EQ(w.coins.back().kind, 2);
            const rig::Vec2 at = start_of(w.coins.back());
            const rig::Vec2 spot = rig::spread(limbs, 1).at(0);
            EXPECT_NEAR(at.x, spot.x, 1e-3);
            EXPECT_NEAR(at.y, spot.y, 1e-3);
        }
    }
}

TEST(WorldStep, ADefeatWithdrawsTheEnemiesAndRestartsAtStageOne) {
    World w = World::at_stage(5, plain_profile(), 3);
    w.profile.outfit_streak["x"] = 4;
    const std::uint32_t losses = w.profile.losses;
    w.fighters[0].hp = 0.0f;
    StepEvents ev = w.step();
    EXPECT_EQ(ev.outcome, 0);
    EXPECT_EQ(w.phase, FightPhase::Defeated);
    EXPECT_EQ(w.profile.losses, losses + 1);
    EXPECT_TRUE(w.profile.outfit_streak.empty());
    EXPECT_EQ(w.fighters[0].state, S::Dead);
    for (std::size_t i = 1; i < w.fighters.size(); ++i) EXPECT_TRUE(w.fighters[i].withdrawn);

    for (int i = 1; i < 600; ++i) {
        w.step();
        ASSERT_EQ(w.phase, FightPhase::Defeated) << i;
    }
    w.step();
    EXPECT_EQ(w.phase, FightPhase::Restarting);
    ASSERT_EQ(w.fighters.size(), 1u);
    EXPECT_EQ(w.forced.size(), 1u);
    EXPECT_EQ(w.seen.size(), 1u);
    EXPECT_EQ(w.stage, 1u);
    EXPECT_EQ(w.target, 0u);
    EXPECT_EQ(w.fighters[0].state, S::Down);
    EXPECT_TRUE(w.fighters[0].present);
    EXPECT_FLOAT_EQ(w.fighters[0].hp, w.fighters[0].stats.max_hp);

    // With no coins left the first wave of stage 1 follows after 92 ticks.
    for (int i = 1; i <= 91; ++i) {
        w.step();
        ASSERT_EQ(w.phase, FightPhase::Restarting) << i;
    }
    w.step();
    EXPECT_EQ(w.phase, FightPhase::Fighting);
    EXPECT_EQ(w.stage, 1u);
    EXPECT_GE(w.fighters.size(), 2u);
}

TEST(WorldStep, APracticeFightEndsAndStartsAgain) {
    struct Case {
        const char* name;
        bool player_down, partner_down;
        FightPhase phase;
        std::uint8_t outcome;
        int wins, losses;
        int wait;  // further steps in the phase before the fight starts again
    };
    // A won fight waits while coins lie about (at most 1000 ticks); a lost one 90 ticks.
    const Case cases[] = {
        {"partner down", false, true, FightPhase::Won, 1, 1, 0, 999},
        {"player down", true, false, FightPhase::Lost, 0, 0, 1, 89},
        {"both down", true, true, FightPhase::Lost, 2, 0, 0, 89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = World::sparring_world(8);
        if (c.player_down) w.fighters[0].hp = 0.0f;
        if (c.partner_down) w.fighters[1].hp = 0.0f;
        w.coins.push_back(world::GroundCoin{});
        const StepEvents ev = w.step();
        EXPECT_EQ(w.phase, c.phase);
        EXPECT_EQ(ev.outcome, c.outcome);
        EXPECT_EQ(w.profile.wins, static_cast<std::uint32_t>(c.wins));
        EXPECT_EQ(w.profile.losses, static_cast<std::uint32_t>(c.losses));
        // A lost fight stands still but for its timer; then both fighters are back.
        const float x = w.fighters[0].x;
        Input walk;
        walk.dir = 1;
        if (c.phase == FightPhase::Lost) w.forced[0] = walk;
        for (int i = 1; i <= c.wait; ++i) {
            w.step();
            ASSERT_EQ(w.phase, c.phase) << i;
        }
        if (c.phase == FightPhase::Lost) { EXPECT_FLOAT_EQ(w.fighters[0].x, x); }
        w.forced[0].reset();
        w.step();
        EXPECT_EQ(w.phase, FightPhase::Fighting);
        EXPECT_FLOAT_EQ(w.fighters[0].x, 40.0f);
        EXPECT_FLOAT_EQ(w.fighters[1].x, 135.0f);
        EXPECT_TRUE(w.fighters[0].present && w.fighters[1].present);
        EXPECT_FLOAT_EQ(w.fighters[1].hp, w.fighters[1].stats.max_hp);
    }
}

TEST(WorldStep, AClearedWaveLeadsToTheNextAfterThreeSeconds) {
    World w = World::at_stage(21, plain_profile(), 6);
    ASSERT_GE(w.plan.waves.size(), 2u);
    for (std::size_t i = 1; i < w.fighters.size(); ++i) w.fighters[i].hp = 0.0f;
    w.step();
    EXPECT_EQ(w.phase, FightPhase::Cleared);
    EXPECT_EQ(w.phase_ticks, 1);  // the timer runs in the tick of the change
    for (int i = 1; i < 179; ++i) {
        w.step();
        ASSERT_EQ(w.phase, FightPhase::Cleared) << i;
    }
    w.step();
    EXPECT_EQ(w.phase, FightPhase::Fighting);
    EXPECT_EQ(w.wave, 1u);
    EXPECT_EQ(w.fight_ticks, 0u);
}

}  // namespace

namespace {

TEST(WorldStep, PracticeFightsRunToTheirEnd) {
    // Left to the AI, a practice fight ends with one side down: 0 the player won, 1 the partner did.
    for (const std::uint64_t seed : {1ull, 7ull, 42ull}) {
        SCOPED_TRACE(seed);
        world::World w = world::World::sparring_world(seed);
        const std::uint8_t outcome = w.fight_until_end(20000);
        EXPECT_LE(outcome, 1);
        EXPECT_TRUE(w.phase == world::FightPhase::Won || w.phase == world::FightPhase::Lost);
        world::World again = world::World::sparring_world(seed);
        EXPECT_EQ(again.fight_until_end(20000), outcome);
        EXPECT_EQ(again.fingerprint(), w.fingerprint());
    }
}

}  // namespace
