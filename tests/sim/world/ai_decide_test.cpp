// ai decisions: the order of concerns of one tick's decision, the defence's rolls, grenade danger, the
// fresh press of every jump, and two fighters fighting each other on the AI alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/catalog/combos.hpp"
#include "sim/world/ai.hpp"
#include "sim/world/ai_decide.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/stage.hpp"
#include "sim/world/world_state.hpp"

namespace {

using fighter::Fighter;
using fighter::Input;
using moves::MoveId;
using S = fighter::FighterState;

constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

using Sight = world::Sight;
using Coin = world::CoinSpot;

world::PerceptionSample sample_of(const Fighter& f) {
    world::PerceptionSample s;
    s.attack_id = f.state == S::Attack ? f.attack_id : 0;
    s.x = f.x;
    s.y = f.y;
    s.frame = f.frame;
    s.facing = f.facing;
    s.move = f.state == S::Attack ? static_cast<MoveId>(f.state_arg) : combos::NO_MOVE;
    s.state = f.state;
    s.platform = f.platform;
    s.on_ground = f.on_ground;
    return s;
}

class Decide : public ::testing::Test {
protected:
    stage::Stage st = stage::Stage::standard();

    Fighter make(std::uint8_t side, float x, std::uint64_t seed = 7) const {
        fighter::Mind m;
        m.book = combos::ComboBook::full();
        return Fighter::fresh(side, x, PLAIN, m, seed);
    }
    Sight sight_of(const Fighter& foe) const {
        Sight s;
        s.stage = &st;
        s.delayed = sample_of(foe);
        s.glimpse = s.delayed;
        return s;
    }
};

TEST_F(Decide, StaggeredFightersWalkToTheMiddle) {
    for (float x : {20.0f, 87.0f, 88.0f, 160.0f}) {
        for (float foe_x : {10.0f, 100.0f, 170.0f}) {
            Fighter f = make(1, x);
            f.state = S::Hit;
            const Fighter foe = make(0, foe_x);
            const Input in = ai::decide_in(f, foe, sight_of(foe));
            EXPECT_EQ(in.dir, x < 87.5f ? 1 : -1) << x << " " << foe_x;
            EXPECT_FALSE(in.attacks());
        }
    }
}

TEST_F(Decide, LitGrenadesNearbyAreDangerOnlyWhenTheyCannotBePickedUpInTime) {
    struct Case {
        std::uint16_t fuse;
        bool pickable;
        bool held;
        bool flees;
    };
    const Case cases[] = {
        {70, true, false, false}, {40, true, false, true}, {70, false, false, true}, {70, true, true, true},
        {0, true, false, false},  // not lit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fuse) + (c.pickable ? " pickable" : "") + (c.held ? " held" : ""));
        Fighter f = make(1, 80.0f);
        if (c.held) {
            f.held = items::Held{items::ItemKind::Stone, 3, 0, 0, false};
        }
        const Fighter foe = make(0, 150.0f);
        Sight s = sight_of(foe);
        s.item_spots.push_back({90.0f, 11.0f, c.fuse, items::ItemKind::Grenade, c.pickable});
        const Input in = ai::decide_in(f, foe, s);
        if (c.flees) {
            EXPECT_EQ(in.dir, -1);
            EXPECT_EQ(in.run, 1);
        } else {
            EXPECT_FALSE(in.dir == -1 && in.run == 1);
        }
    }
    // Cornered against the left wall with the grenade to the right: run right, jumping.
    Fighter f = make(1, 10.0f);
    const Fighter foe = make(0, 150.0f);
    Sight s = sight_of(foe);
    s.item_spots.push_back({20.0f, 11.0f, 20, items::ItemKind::Grenade, false});
    const Input in = ai::decide_in(f, foe, s);
    EXPECT_EQ(in.dir, 1);
    EXPECT_EQ(in.jump, 1);
}

// A weapon on the ground is worth the way only to a hand that could take it: an empty one, or one whose
// melee weapon it betters; a gun or a pile in hand has no damage per second to beat.
TEST_F(Decide, AWeaponIsFetchedOnlyWhenItBettersTheHandThatWouldTakeIt) {
    using K = items::ItemKind;
    struct Case {
        const char* name;
        std::optional<items::Held> held;
        K lying;
        bool fetches;
    };
    const Case cases[] = {
        {"empty hand, a bat", std::nullopt, K::Bat, true},
        {"a stick in hand, a brightsaber", items::Held{K::Stick, 0, 0, 0, false}, K::Brightsaber, true},
        {"a bat in hand, another bat", items::Held{K::Bat, 0, 0, 0, false}, K::Bat, false},
        {"bananas in hand, a bat", items::Held{K::Banana, 2, 0, 0, false}, K::Bat, false},
        {"a pistol in hand, a brightsaber", items::Held{K::Pistol, 12, 0, 0, false}, K::Brightsaber, false},
        {"a boomerang in hand, a bat", items::Held{K::Boomerang, 1, 0, 0, false}, K::Bat, false},
        {"bananas in hand, more bananas", items::Held{K::Banana, 2, 0, 0, false}, K::Banana, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter f = make(1, 80.0f);
        f.held = c.held;
        const Fighter foe = make(0, 20.0f);
        Sight s = sight_of(foe);
        s.item_spots.push_back({100.0f, 11.0f, 0, c.lying, true});
        const std::optional<Input> in = ai::fetch(f, foe, s);
        EXPECT_EQ(in.has_value(), c.fetches);
        if (in && c.fetches) { EXPECT_EQ(in->dir, 1); }
    }
}

TEST_F(Decide, DefenceIgnoresOnePercentWithoutErrorsAndIsNeverReckless) {
    Fighter f = make(0, 80.0f);  // the player's side never drops its guard on purpose
    f.mind.error_chance = 0.0f;
    f.mind.dodge_bias = 0.0f;
    Fighter foe = make(0, 70.0f, 9);
    fighter::begin_attack(foe, MoveId::Jab, false);
    Sight s = sight_of(foe);
    int ignored = 0;
    int blocked = 0;
    for (std::uint32_t id = 1; id <= 4000; ++id) {
        s.glimpse.attack_id = id;
        s.glimpse.frame = 0;
        const auto in = ai::defence(f, s);
        EXPECT_FALSE(f.reckless);
        if (f.ignoring) {
            ++ignored;
            EXPECT_FALSE(in);
        } else if (in && in->blocks()) {
            ++blocked;
        }
    }
    EXPECT_GT(ignored, 15);
    EXPECT_LT(ignored, 80);
    EXPECT_EQ(ignored + blocked, 4000);
    // Out of reach, behind the attacker or past its active frames: nothing to defend.
    s.glimpse.attack_id = 99999;
    for (const auto& change : {+0, 1, 2}) {
        Sight t = s;
        Fighter g = make(1, 80.0f, 3);
        g.mind.error_chance = 0.0f;
        g.ignoring = false;
        if (change == 0) t.glimpse.x = 10.0f;            // far away
        if (change == 1) t.glimpse.facing = -1;          // faces the other way; 10 behind
        if (change == 2) t.glimpse.frame = 200;          // long over
        const auto in = ai::defence(g, t);
        EXPECT_TRUE(!in || g.ignoring) << change;
    }
}

TEST_F(Decide, EveryJumpIsAFreshPress) {
    // Fallen below the stage, the fighter keeps asking for its air jump.
    Fighter f = make(1, 100.0f);
    f.on_ground = false;
    f.platform = stage::NO_PLATFORM;
    f.state = S::Air;
    f.y = 2.0f;
    f.vy = -1.0f;
    const Fighter foe = make(0, 40.0f);
    const Sight s = sight_of(foe);
    for (int t = 0; t < 6; ++t) {
        const Input in = ai::decide_in(f, foe, s);
        EXPECT_EQ(in.jump, t % 2 == 0 ? 1 : 3) << t;
        EXPECT_EQ(in.dir, -1);
        f.jump_held = in.jumps();
    }
}

TEST_F(Decide, TheLullSendsThePlayerForLoot) {
    Fighter f = make(0, 40.0f);
    Sight s = sight_of(f);
    s.lull = true;
    s.coin_spots = {{120.0f, 11.0f, 5}, {70.0f, 11.0f, 40}, {150.0f, 11.0f, 40}};
    Input in = ai::decide_in(f, f, s);
    EXPECT_EQ(in.dir, 1);  // the young coin is left; the nearer ripe one is the goal
    ASSERT_TRUE(f.coin_goal);
    EXPECT_EQ(f.coin_goal->x, 70.0f);
    // A weapon on the ground comes first.
    s.item_spots.push_back({10.0f, 11.0f, 0, items::ItemKind::IronSword, true});
    in = ai::decide_in(f, f, s);
    EXPECT_EQ(in.dir, -1);
    // Nothing left: stand and forget the goal.
    s.item_spots.clear();
    s.coin_spots.clear();
    in = ai::decide_in(f, f, s);
    EXPECT_EQ(in, Input::neutral());
    EXPECT_FALSE(f.coin_goal);
}

// Two fighters on the AI alone, each seeing the other with its delay.
struct Duel {
    stage::Stage st = stage::Stage::standard();
    Fighter a;
    Fighter b;
    std::vector<world::PerceptionSample> seen_a, seen_b;
    std::uint32_t clock = 0;

    Duel(std::uint64_t seed) {
        fighter::Mind m;
        m.book = combos::ComboBook::full();
        a = Fighter::fresh(0, 40.0f, PLAIN, m, seed);
        b = Fighter::fresh(1, 140.0f, PLAIN, m, seed * 31 + 1);
    }
    Sight sight(const Fighter& me, const std::vector<world::PerceptionSample>& seen) const {
        Sight s;
        s.stage = &st;
        const std::size_t d = me.perceived_delay();
        s.delayed = seen.size() > d ? seen[seen.size() - 1 - d] : seen.front();
        const std::size_t g = ai::guard_delay(me.reaction_jitter > 0 ? me.perceived_delay() : d);
        s.glimpse = seen.size() > g ? seen[seen.size() - 1 - g] : seen.front();
        s.clock = clock;
        return s;
    }
    void tick() {
        seen_a.push_back(sample_of(a));
        seen_b.push_back(sample_of(b));
        const Fighter ca = a;
        const Fighter cb = b;
        const Input ia = ai::decide_in(a, cb, sight(a, seen_b));
        const Input ib = ai::decide_in(b, ca, sight(b, seen_a));
        fighter::tick_body(a, ia, b.x, st);
        fighter::tick_body(b, ib, a.x, st);
        // Bodies standing on each other are pushed apart, as the world does.
        if (a.on_ground && b.on_ground && a.platform == b.platform && std::fabs(a.x - b.x) < 8.0f) {
            const float push = a.x <= b.x ? -0.5f : 0.5f;
            a.x += push;
            b.x -= push;
        }
        fighter::advance(a);
        fighter::advance(b);
        ++clock;
    }
};

TEST_F(Decide, TwoDuelsFromTheSameSeedDecideAlikeAndBothAttack) {
    Duel one(42);
    Duel two(42);
    int attacks_a = 0;
    int attacks_b = 0;
    std::uint32_t last_a = one.a.attack_id;
    std::uint32_t last_b = one.b.attack_id;
    for (int t = 0; t < 3000; ++t) {
        one.tick();
        two.tick();
        ASSERT_EQ(one.a, two.a) << t;
        ASSERT_EQ(one.b, two.b) << t;
        if (one.a.attack_id != last_a) ++attacks_a;
        if (one.b.attack_id != last_b) ++attacks_b;
        last_a = one.a.attack_id;
        last_b = one.b.attack_id;
    }
    // Without hits nobody wins; both keep attacking.
    EXPECT_GT(attacks_a, 10);
    EXPECT_GT(attacks_b, 10);
}

}  // namespace
