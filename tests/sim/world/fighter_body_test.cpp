// fighter body: a fresh fighter, take-off, gravity and landing, platforms and walls, regeneration,
// trickles and the state clock, driven tick by tick as the world drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/base/rng.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/stage.hpp"

namespace {

using fighter::Fighter;
using fighter::FighterState;
using fighter::Input;
using S = FighterState;

constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

// The tests share one standard stage, build fighters with make() and set fields by hand where a
// situation would take many ticks to reach. Fields that describe one fact must be set together: a
// fighter placed in the air needs on_ground, platform, y and state to agree.
class Body : public ::testing::Test {
protected:
    stage::Stage st = stage::Stage::standard();

    Fighter make(float x = 80.0f, std::uint8_t side = 0) { return Fighter::fresh(side, x, PLAIN, {}, 12345); }

    // One tick as the world runs it: the body, then the second half.
    void tick(Fighter& f, const Input& in, float target_x = 1000.0f) {
        // The default target at x 1000 lies past the right wall, where fighters stop at 169, so a
        // fighter turning toward its target faces right.
        fighter::tick_body(f, in, target_x, st);
        // advance() runs the state clock and the trickles after the body has moved, so checks made
        // after tick() already include this tick's count.
        fighter::advance(f);
    }
    void ticks(Fighter& f, const Input& in, int n, float target_x = 1000.0f) {
        for (int i = 0; i < n; ++i) tick(f, in, target_x);
    }
};

Input walk(std::int8_t dir, bool run = false) {
    Input in;
    in.dir = dir;
    in.run = run ? 1 : 0;
    return in;
}

Input jump(std::uint8_t kind, std::uint8_t power = 0) {
    Input in;
    in.jump = kind;
    in.jump_power = power;
    return in;
}

TEST_F(Body, FreshFighterStandsStillOnTheGround) {
    for (std::uint8_t side : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(side));
        Fighter f = make(100.0f, side);
        EXPECT_EQ(f.facing, side == 0 ? 1 : -1);
        EXPECT_EQ(f.y, 11.0f);
        EXPECT_TRUE(f.on_ground);
        EXPECT_EQ(f.platform, 0);
        EXPECT_EQ(f.drop_platform, fighter::NO_PLATFORM);
        EXPECT_EQ(f.hp, 100.0f);
        EXPECT_EQ(f.attack_serial, 1u);
        EXPECT_EQ(f.swing_id, fighter::NO_ATTACK);
        EXPECT_EQ(f.victim_frames[7], 255);
        EXPECT_EQ(f.refuge, fighter::NO_PLATFORM);
        EXPECT_EQ(f.refuge_budget, 240);
        // The target is behind the fighter: side 0 stands at 100 facing right with the target at
        // 0. Calling tick_body() without advance() shows that the turn comes from the body step.
        for (int i = 0; i < 30; ++i) fighter::tick_body(f, Input::neutral(), side == 0 ? 0.0f : 200.0f, st);
        EXPECT_EQ(f.state, S::Idle);
        EXPECT_EQ(f.x, 100.0f);
        EXPECT_EQ(f.y, 11.0f);
        EXPECT_EQ(f.facing, side == 0 ? -1 : 1);  // turned toward the target
    }
}

TEST_F(Body, FreshDrawsItsStyleFromTheSeed) {
    const std::uint64_t seed = 0xD1B54A32D192ED03ULL;
    // fresh() steps the generator three times and uses each state: s1 picks the temper, s2 the
    // intent ticks, and s3 gives the jitter and stays as the fighter's own generator state. Adding
    // or reordering a draw would change these values.
    const std::uint64_t s1 = rng::step(seed), s2 = rng::step(s1), s3 = rng::step(s2);
    const Fighter f = Fighter::fresh(0, 40.0f, PLAIN, {}, seed);
    EXPECT_EQ(f.rng, s3);
    EXPECT_EQ(f.intent_ticks, (s2 & 3) + 1);
    EXPECT_EQ(f.temper, rng::output(s1) % 5);
    const float u = rng::unit(rng::output(s3));
    EXPECT_EQ(f.reaction_jitter, u < 0.33f ? -1 : (u < 0.66f ? 0 : 1));
    EXPECT_EQ(f, Fighter::fresh(0, 40.0f, PLAIN, {}, seed));
    EXPECT_NE(f.rng, Fighter::fresh(0, 40.0f, PLAIN, {}, seed + 1).rng);
}

TEST_F(Body, TakeOffSpeedsByKindAndPower) {
    struct Case {
        std::uint8_t kind, power;
        float vy;
    };
    // Kind 2 takes its power as a percentage of 5.55, held between 40 and 100: 70 gives 3.885, 20
    // is raised to 40 and gives 2.22, and 150 is cut to 100.
    const Case cases[] = {
        {0, 0, 3.15f}, {1, 0, 5.55f}, {2, 20, 2.22f}, {2, 40, 2.22f}, {2, 70, 3.885f}, {2, 100, 5.55f}, {2, 150, 5.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.power));
        Fighter f = make();
        fighter::take_off(f, c.kind, c.power);
        EXPECT_FLOAT_EQ(f.vy, c.vy);
        EXPECT_EQ(f.state, S::Air);
        EXPECT_FALSE(f.on_ground);
        EXPECT_EQ(f.platform, fighter::NO_PLATFORM);
        EXPECT_EQ(f.left_platform, 0);
    }
}

TEST_F(Body, AJumpCrouchesThreeTicksThenRisesAndLands) {
    Fighter f = make(56.0f);  // between platforms 1 and 3: nothing above
    std::vector<S> states;
    tick(f, jump(1));
    states.push_back(f.state);
    for (int i = 0; i < 3; ++i) {
        tick(f, Input::neutral());
        states.push_back(f.state);
    }
    EXPECT_EQ(states, (std::vector<S>{S::JumpSquat, S::JumpSquat, S::JumpSquat, S::Air}));
    // The take-off tick sets the speed without moving the body: y is still 11 and vy still the
    // full 5.55, with no gravity taken off yet.
    EXPECT_EQ(f.y, 11.0f);
    EXPECT_FLOAT_EQ(f.vy, 5.55f);
    int airborne = 0;
    while (!f.on_ground && airborne < 200) {
        tick(f, Input::neutral());
        ++airborne;
    }
    EXPECT_GT(airborne, 30);
    EXPECT_EQ(f.state, S::Land);
    EXPECT_EQ(f.y, 11.0f);
    EXPECT_EQ(f.state_arg, 6);  // fell faster than 3.4 per tick
    ticks(f, Input::neutral(), 6);
    EXPECT_EQ(f.state, S::Idle);
}

TEST_F(Body, DoubleJumpOncePerAirtimeAndAWalkOffRestoresIt) {
    Fighter f = make();
    tick(f, jump(1));
    ticks(f, Input::neutral(), 5);
    ASSERT_EQ(f.state, S::Air);
    tick(f, jump(1));
    EXPECT_FLOAT_EQ(f.vy, 4.35f - 0.26f);  // the double jump, then this tick's gravity
    EXPECT_EQ(f.air_jumps, 0);
    EXPECT_EQ(f.track.air, 0);
    tick(f, Input::neutral());
    const float vy = f.vy;
    tick(f, jump(1));
    EXPECT_FLOAT_EQ(f.vy, vy - 0.26f);  // refused: only gravity acts
    // On platform 1, walking off its right end gives the double jump back.
    Fighter g = make(50.0f);
    // Standing on platform 1 takes both y 36 and platform 1; on_ground is already true from
    // make(). The air jump is spent beforehand so that its return can be seen.
    g.y = 36.0f;
    g.platform = 1;
    g.air_jumps = 0;
    for (int i = 0; i < 40 && g.on_ground; ++i) tick(g, walk(1));
    EXPECT_FALSE(g.on_ground);
    EXPECT_EQ(g.left_platform, 1);
    EXPECT_EQ(g.air_jumps, 1);
    EXPECT_EQ(g.state, S::Air);
}

TEST_F(Body, WallsStopWalkersAndTheCeilingStopsJumpers) {
    struct Case {
        std::string name;
        float x;
        std::int8_t dir;
        bool run;
        float wall;
    };
    const Case cases[] = {
        {"walk into the left wall", 8.0f, -1, false, 6.0f},
        {"run into the left wall", 12.0f, -1, true, 6.0f},
        {"walk into the right wall", 166.0f, 1, false, 169.0f},
        {"run into the right wall", 160.0f, 1, true, 169.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter f = make(c.x);
        ticks(f, walk(c.dir, c.run), 20, c.x + 100.0f * c.dir);
        EXPECT_EQ(f.x, c.wall);
        EXPECT_EQ(f.state, S::Idle);
        EXPECT_EQ(f.vx, 0.0f);
    }
    Fighter f = make();
    f.on_ground = false;
    f.platform = fighter::NO_PLATFORM;
    f.state = S::Air;
    f.y = 61.0f;
    // One tick at speed 5 would carry the fighter from 61 to about 66, past the ceiling at 62, so
    // y is cut to 62 and the upward speed is lost.
    f.vy = 5.0f;
    tick(f, Input::neutral());
    EXPECT_EQ(f.y, 62.0f);
    EXPECT_LE(f.vy, 0.0f);
}

TEST_F(Body, WalkAndRunSpeedsRampUpToTheirCaps) {
    struct Case {
        bool run, exhausted;
        float top;
    };
    const Case cases[] = {{false, false, 0.805f}, {true, false, 1.435f}, {true, true, 0.805f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.run) + std::to_string(c.exhausted));
        Fighter f = make();
        f.exhausted = c.exhausted;
        if (c.exhausted) f.stamina = 0.0f;
        tick(f, walk(1, c.run));
        // The first tick reaches an eighth of the cap, about 0.101 for a walk with its cap of
        // 0.805. An exhausted runner gets the walking cap and the Walk state.
        EXPECT_FLOAT_EQ(f.vx, c.top * 0.125f);
        EXPECT_EQ(f.state, c.run && !c.exhausted ? S::Run : S::Walk);
        ticks(f, walk(1, c.run), 10);
        EXPECT_FLOAT_EQ(f.vx, c.top);
        tick(f, Input::neutral());
        EXPECT_FLOAT_EQ(f.vx, c.top * 0.5f);
        EXPECT_EQ(f.state, S::Idle);
    }
}

TEST_F(Body, DroppingThroughARaisedPlatformButNotTheGround) {
    Fighter f = make(30.0f);
    f.y = 36.0f;
    f.platform = 1;
    Input drop;
    drop.drop = 1;
    tick(f, drop);
    EXPECT_FALSE(f.on_ground);
    // drop_platform names the platform being fallen through, which would otherwise be right
    // underfoot and could catch the fighter again; it is cleared by the time the ground is
    // reached.
    EXPECT_EQ(f.drop_platform, 1);
    EXPECT_EQ(f.left_platform, 1);
    EXPECT_LT(f.y, 35.0f);
    ticks(f, Input::neutral(), 60);
    EXPECT_TRUE(f.on_ground);
    EXPECT_EQ(f.platform, 0);
    EXPECT_EQ(f.drop_platform, fighter::NO_PLATFORM);

    Fighter g = make();
    tick(g, drop);
    EXPECT_TRUE(g.on_ground);
    EXPECT_EQ(g.y, 11.0f);
}

TEST_F(Body, AKnockDownInTheAirWaitsForTheLandingThenLiesDown) {
    Fighter f = make();
    f.on_ground = false;
    f.platform = fighter::NO_PLATFORM;
    f.y = 30.0f;
    f.vy = 3.0f;
    f.state = S::Hit;
    // A stun of 5 ticks would end well before the fall does; the pending knockdown keeps the
    // fighter in Hit until it lands.
    f.state_arg = 5;
    f.knockdown = 40;
    int t = 0;
    while (!f.on_ground && t < 200) {
        tick(f, Input::neutral());
        ++t;
        if (!f.on_ground) {
            ASSERT_EQ(f.state, S::Hit) << "tick " << t;
        }
    }
    ASSERT_LT(t, 200);
    EXPECT_EQ(f.state, S::Down);
    EXPECT_EQ(f.state_arg, 40);
    EXPECT_EQ(f.knockdown, 0);
    int down = 1;  // the landing tick's advance already counted one
    while (f.state == S::Down && down < 200) {
        tick(f, walk(1));
        ++down;
    }
    // Down lasts its argument plus 32 more ticks, 72 here, and holding a walk input throughout
    // does not shorten it.
    EXPECT_EQ(down, 40 + 32);
    EXPECT_EQ(f.state, S::Idle);
}

TEST_F(Body, StaminaWaitsSixtyTicksAfterSpendingUnlessCalm) {
    struct Case {
        std::string name;
        bool calm, exhausted;
        int wait;
        float per_tick;
    };
    const Case cases[] = {
        {"plain", false, false, 60, 0.25f},
        {"calm", true, false, 0, 0.5f},
        {"exhausted", false, true, 60, 0.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter f = make();
        f.stamina = 50.0f;
        f.exhausted = c.exhausted;
        fighter::spend(f, 10.0f);
        EXPECT_EQ(f.regen_delay, 60);
        for (int i = 0; i < c.wait; ++i) fighter::regen(f, c.calm, false);
        // 50 - 10 leaves 40. The plain fighter gains nothing for 60 calls and 0.25 on the 61st;
        // calm skips the wait and doubles the rate, while exhaustion keeps the wait and gives one
        // and a half times the plain rate.
        EXPECT_EQ(f.stamina, 40.0f);
        fighter::regen(f, c.calm, false);
        EXPECT_FLOAT_EQ(f.stamina, 40.0f + c.per_tick);
    }
    Fighter f = make();
    f.stamina = 99.9f;
    f.exhausted = true;
    fighter::regen(f, false, true);
    EXPECT_EQ(f.stamina, 100.0f);
    EXPECT_FALSE(f.exhausted);
    fighter::spend(f, 150.0f);
    EXPECT_EQ(f.stamina, 0.0f);
    EXPECT_TRUE(f.exhausted);
}

TEST_F(Body, TricklesSpreadTheirAmountAndASecondOneResetsTheTime) {
    fighter::Trickle t;
    // take() pays out amount / ticks: 30 over 3 pays 10 and leaves 20. Adding 10 makes 30, and the
    // new 4 ticks replace the 2 that were left, so the rest pays 7.5 a tick.
    t.add(30.0f, 3);
    EXPECT_FLOAT_EQ(t.take(), 10.0f);
    t.add(10.0f, 4);  // 30 left, over 4 ticks from now
    EXPECT_EQ(t.ticks, 4);
    float sum = 0.0f;
    while (t.ticks > 0) sum += t.take();
    EXPECT_FLOAT_EQ(sum, 30.0f);
    EXPECT_EQ(t.amount, 0.0f);
    t.add(5.0f, 0);
    EXPECT_EQ(t.ticks, 1);

    Fighter f = make();
    f.hp = 50.0f;
    // hp_last must follow the hand-set hp, or the step from 100 to 50 would count as being hurt.
    f.hp_last = 50.0f;
    f.heal.add(20.0f, 10);
    // 20 over 10 ticks is 2 hp a tick; ten ticks are too few for passive healing to add anything.
    for (int i = 0; i < 10; ++i) fighter::advance(f);
    EXPECT_FLOAT_EQ(f.hp, 70.0f);
    f.present = false;
    f.heal.add(20.0f, 10);
    fighter::advance(f);
    EXPECT_EQ(f.heal, fighter::Trickle{});
}

TEST_F(Body, PassiveHealingStartsAfterASecondUnhurt) {
    Fighter f = make();
    f.hp = 50.0f;
    f.hp_last = 50.0f;
    // Healing starts on the 60th unhurt tick: 59 leave hp at exactly 50, and the next adds about
    // 0.0167.
    for (int i = 0; i < 59; ++i) fighter::advance(f);
    EXPECT_EQ(f.hp, 50.0f);
    fighter::advance(f);
    EXPECT_FLOAT_EQ(f.hp, 50.0f + 100.0f * 0.01f / 60.0f);
    f.hp = 40.0f;  // hurt: the count starts again
    fighter::advance(f);
    EXPECT_EQ(f.unhurt_ticks, 0);
    EXPECT_EQ(f.hp, 40.0f);
}

TEST_F(Body, HitStopFreezesTheBodyAndTheClock) {
    Fighter f = make();
    f.state = S::Hit;
    f.state_arg = 10;
    // The count drops by one a tick and reaches 0 on the third; the speed set below would move the
    // body at once without it.
    f.hit_stop = 3;
    f.vx = 2.0f;
    for (int i = 0; i < 2; ++i) tick(f, walk(1));
    EXPECT_EQ(f.frame, 0);
    tick(f, walk(1));  // the last tick of hit-stop: the body stays, the clock runs again
    EXPECT_EQ(f.x, 80.0f);
    EXPECT_EQ(f.frame, 1);
    EXPECT_EQ(f.hit_stop, 0);
    tick(f, walk(1));
    EXPECT_NE(f.x, 80.0f);
    EXPECT_EQ(f.frame, 2);
}

}  // namespace
