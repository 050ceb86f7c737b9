// fighter actions: what an input makes of a fighter: attacks and their edges, links and the cancel
// window, blocks, dodges, the lunge, hop-back and vanish steps, and the end of an attack; also which
// moves a fighter may use and the knock-down rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/anim/rig.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/world/fighter.hpp"
#include "sim/world/stage.hpp"

namespace {

using fighter::Fighter;
using fighter::Input;
using moves::MoveId;
using S = fighter::FighterState;

constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

Fighter make(float x = 80.0f) {
    fighter::Mind m;
    m.book = combos::ComboBook::full();
    // The fixed seed makes two fighters from make() roll alike, which the cooldown test relies on.
    return Fighter::fresh(0, x, PLAIN, m, 777);
}

Input attack(MoveId m) {
    Input in;
    in.attack = m;
    return in;
}

Input block() {
    Input in;
    in.block = 1;
    return in;
}

Input dodge(std::int8_t dir = 0) {
    Input in;
    in.dodge = 1;
    in.dir = dir;
    return in;
}

class Actions : public ::testing::Test {
protected:
    stage::Stage st = stage::Stage::standard();

    // One whole tick: tick_body acts on the input, then advance counts the frame on. Tests that
    // call try_act alone leave that counting out, so they can set a frame and look at a single
    // decision.
    void tick(Fighter& f, const Input& in, float target_x = 100.0f) {
        fighter::tick_body(f, in, target_x, st);
        fighter::advance(f);
    }
};

// The first two moves of the first catalog combo that an empty hand can open on the ground.
std::pair<MoveId, MoveId> bare_link() {
    for (const combos::ComboDef& c : combos::catalog()) {
        if (c.moves.size() < 2) continue;
        const MoveId a = c.moves[0], b = c.moves[1];
        auto plain = [](MoveId m) {
            const moves::MoveDef d = moves::base_move_def(m);
            return !d.air_only && d.hop_back == 0.0f && !d.vanish && items::allows(std::nullopt, m);
        };
        if (plain(a) && plain(b)) return {a, b};
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a usable pair still
    // has to be returned.
    ADD_FAILURE() << "no bare-handed ground combo in the catalog";
    return {MoveId::Jab, MoveId::Cross};
}

TEST_F(Actions, HoldingAttackStartsOneAttackUntilReleased) {
    Fighter f = make();
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 40; ++i) {
        tick(f, attack(MoveId::Jab));
        if (f.state == S::Attack && (ids.empty() || ids.back() != f.attack_id)) ids.push_back(f.attack_id);
    }
    // A fresh fighter has attack_id 1 and each attack begun adds 1, so the single attack of the 40
    // held ticks is 2 and the one after the release is 3. The neutral tick between them is what
    // makes the press count anew.
    EXPECT_EQ(ids, std::vector<std::uint32_t>{2});
    EXPECT_NE(f.state, S::Attack);
    tick(f, Input::neutral());
    tick(f, attack(MoveId::Jab));
    EXPECT_EQ(f.state, S::Attack);
    EXPECT_EQ(f.attack_id, 3u);
    EXPECT_EQ(f.chain_len, 1);
}

TEST_F(Actions, AnAttackRunsItsFramesThenRollsTheCooldown) {
    Fighter f = make();
    const moves::MoveDef d = rig::move_def(MoveId::Jab);
    const int total = d.startup + d.active + d.recovery;
    fighter::begin_attack(f, MoveId::Jab, false);
    EXPECT_FLOAT_EQ(f.stamina, 100.0f - d.stamina_cost);
    EXPECT_EQ(f.regen_delay, 60);
    int n = 0;
    while (f.state == S::Attack && n < 100) {
        fighter::advance(f);
        ++n;
    }
    EXPECT_EQ(n, total);
    EXPECT_EQ(f.state, S::Idle);
    EXPECT_TRUE(f.missed);
    EXPECT_GE(f.cooldown, 10);
    EXPECT_LE(f.cooldown, 14);
    // The same roll from the same generator: the end of an attack is reproducible.
    Fighter g = make();
    fighter::begin_attack(g, MoveId::Jab, false);
    // Exactly as many steps as the loop above needed, so both generators have rolled the same
    // number of times when cooldown and reckless are compared.
    for (int i = 0; i < total; ++i) fighter::advance(g);
    EXPECT_EQ(g.cooldown, f.cooldown);
    EXPECT_EQ(g.reckless, f.reckless);
}

TEST_F(Actions, LinksNeedAHitAndTheCancelWindow) {
    const auto [first, second] = bare_link();
    const moves::MoveDef d = rig::move_def(first);
    // Frames count from 0, so startup + active is the first recovery frame; a link is open from
    // here and not one frame sooner.
    const int s = d.startup + d.active;
    struct Case {
        std::string name;
        int frame;
        std::uint8_t result;  // state_flag: 0 whiffed, 1 hit
        bool linked;
    };
    const Case cases[] = {
        {"after a whiff", s, 0, false},
        {"one frame before recovery", s - 1, 1, false},
        {"at the first recovery frame", s, 1, true},
        {"blocked is not a hit", s, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter f = make();
        fighter::begin_attack(f, first, false);
        f.frame = static_cast<std::uint8_t>(c.frame);
        f.state_flag = c.result;
        // Marks the lunge as done, so try_act does not add the first move's own step and only the
        // link is at stake.
        f.lunged = true;
        const std::uint32_t id = f.attack_id;
        const float stamina = f.stamina;
        fighter::try_act(f, attack(second), 100.0f);
        if (c.linked) {
            EXPECT_EQ(static_cast<MoveId>(f.state_arg), second);
            EXPECT_EQ(f.attack_id, id + 1);
            EXPECT_EQ(f.chain_len, 2);
            EXPECT_EQ(f.frame, 0);
            EXPECT_FLOAT_EQ(f.stamina, stamina - moves::base_move_def(second).stamina_cost * 0.5f);
        } else {
            EXPECT_EQ(static_cast<MoveId>(f.state_arg), first);
            EXPECT_EQ(f.attack_id, id);
            EXPECT_EQ(f.chain_len, 1);
        }
    }
}

TEST_F(Actions, AHopBackLinksWithoutHavingHit) {
    // A catalog combo that goes on after a hop-back.
    for (const combos::ComboDef& c : combos::catalog()) {
        // k is the place of the hop-back: it starts at 1, as an opener comes before it, and k + 1
        // has to exist as the move that goes on. The combo is then replayed up to k through
        // begin_attack, so the chain matches the catalog when try_act is asked for the next link.
        for (std::size_t k = 1; k + 1 < c.moves.size() && k < 7; ++k) {
            if (c.moves[k] != MoveId::HopBack) continue;
            Fighter f = make();
            fighter::begin_attack(f, c.moves[0], false);
            for (std::size_t i = 1; i <= k; ++i) fighter::begin_attack(f, c.moves[i], true);
            const moves::MoveDef d = rig::move_def(MoveId::HopBack);
            f.frame = static_cast<std::uint8_t>(d.startup + d.active);
            f.lunged = true;
            // A flag of 0 refuses the link after a strike, as in the whiff case above; after a
            // hop-back it has to be let through.
            ASSERT_EQ(f.state_flag, 0);
            fighter::try_act(f, attack(c.moves[k + 1]), 100.0f);
            EXPECT_EQ(static_cast<MoveId>(f.state_arg), c.moves[k + 1]) << c.name;
            return;
        }
    }
    GTEST_SKIP() << "no combo goes on after a hop-back";
}

TEST_F(Actions, TheChainStopsGrowingAtTwelve) {
    Fighter f = make();
    fighter::begin_attack(f, MoveId::Jab, false);
    for (int i = 0; i < 14; ++i) fighter::begin_attack(f, i % 2 ? MoveId::Jab : MoveId::Cross, true);
    EXPECT_EQ(f.chain_len, 12);
    EXPECT_EQ(f.attack_id, 1u + 15u);
    // The opener is a Jab and the links alternate from Cross, so place 11 takes the link of i =
    // 10, a Cross. The last link, i = 13, is a Jab: finding Cross shows that links past the
    // twelfth place are dropped and do not overwrite the end. The ids still count all 15 attacks.
    EXPECT_EQ(f.chain[11], MoveId::Cross);
    fighter::begin_attack(f, MoveId::Heavy, false);
    EXPECT_EQ(f.chain_len, 1);
    EXPECT_EQ(f.chain[0], MoveId::Heavy);
}

TEST_F(Actions, AnExhaustedFighterCannotActButKeepsItsBlock) {
    struct Case {
        std::string name;
        Input in;
        S before;
        S after;
    };
    const Case cases[] = {
        {"no attack", attack(MoveId::Jab), S::Idle, S::Idle},
        {"no dodge", dodge(1), S::Idle, S::Idle},
        {"no new block", block(), S::Idle, S::Idle},
        {"a held block stays", block(), S::Block, S::Block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter f = make();
        f.stamina = 0.0f;
        f.exhausted = true;
        f.state = c.before;
        fighter::try_act(f, c.in, 100.0f);
        EXPECT_EQ(f.state, c.after);
        EXPECT_EQ(f.stamina, 0.0f);
    }
}

TEST_F(Actions, BlockingCostsOnceAndBlockingOutOfRecoveryCutsTheAttack) {
    Fighter f = make();
    tick(f, block());
    EXPECT_EQ(f.state, S::Block);
    EXPECT_FLOAT_EQ(f.stamina, 80.0f);
    tick(f, block());
    EXPECT_FLOAT_EQ(f.stamina, 80.0f);
    tick(f, Input::neutral());
    EXPECT_EQ(f.state, S::Idle);

    const moves::MoveDef d = rig::move_def(MoveId::Jab);
    // The last active frame and the first recovery frame. On the first of them the block is
    // refused; on the second it cuts the attack, which then counts as missed since it struck
    // nobody. The target at 10 lies to the left of 80, so the new guard turns to -1.
    for (int frame : {d.startup + d.active - 1, d.startup + d.active}) {
        SCOPED_TRACE(frame);
        Fighter g = make();
        fighter::begin_attack(g, MoveId::Jab, false);
        g.frame = static_cast<std::uint8_t>(frame);
        g.lunged = true;
        fighter::try_act(g, block(), 10.0f);
        const bool cut = frame >= d.startup + d.active;
        EXPECT_EQ(g.state, cut ? S::Block : S::Attack);
        EXPECT_EQ(g.missed, cut);
        if (cut) {
            EXPECT_EQ(g.facing, -1);
        }
    }
}

TEST_F(Actions, DodgesMoveAwayAndOnlyOncePerAirtime) {
    Fighter f = make();
    fighter::try_act(f, dodge(0), 100.0f);
    EXPECT_EQ(f.state, S::Dodge);
    // The target at 100 is on the right, so away from it is -3.15; the dodge costs 32 of the 100
    // stamina.
    EXPECT_FLOAT_EQ(f.vx, -3.15f);
    EXPECT_FLOAT_EQ(f.stamina, 68.0f);
    Fighter g = make();
    fighter::try_act(g, dodge(1), 100.0f);
    EXPECT_FLOAT_EQ(g.vx, 3.15f);

    Fighter a = make();
    a.on_ground = false;
    a.platform = fighter::NO_PLATFORM;
    a.state = S::Air;
    a.y = 40.0f;
    fighter::try_act(a, dodge(0), 60.0f);
    EXPECT_EQ(a.state, S::Dodge);
    EXPECT_TRUE(a.air_dodged);
    EXPECT_FLOAT_EQ(a.vx, 3.15f);
    a.state = S::Air;
    // State and held press are put back so that the second dodge is stopped by air_dodged and not
    // by them.
    a.dodge_held = false;
    fighter::try_act(a, dodge(0), 60.0f);
    EXPECT_EQ(a.state, S::Air);
    // A dodge lasts 20 ticks.
    Fighter t = make();
    fighter::try_act(t, dodge(1), 100.0f);
    int n = 0;
    while (t.state == S::Dodge && n < 50) {
        fighter::advance(t);
        ++n;
    }
    EXPECT_EQ(n, 20);
}

TEST_F(Actions, LungeHopBackAndVanishStepsOfAnAttack) {
    struct Case {
        std::string name;
        MoveId move;
        float x, target;
        float want_x, want_vx;
    };
    const moves::MoveDef jab = rig::move_def(MoveId::Jab);
    // At 140 the gap is 60 and the move's own lunge is the limit. At 93 the gap of 13 is 1 over
    // the 12 kept free: a speed of 0.28 / 0.72 = 0.389, shrunk by 0.72 before each step, covers
    // 0.28 + 0.2016 + ... = 1 and no more. A vanish ends 12 short on the side it came from, 130 -
    // 12 = 118 or 80 + 12 = 92; gaps of 8 and 101 are outside its range.
    const Case cases[] = {
        {"lunge capped by the move", MoveId::Jab, 80.0f, 140.0f, 80.0f, jab.lunge},
        {"lunge shortened to the gap", MoveId::Jab, 80.0f, 93.0f, 80.0f, std::min(jab.lunge, 1.0f * 0.28f / 0.72f)},
        {"no lunge inside 12", MoveId::Jab, 80.0f, 90.0f, 80.0f, 0.0f},
        {"hop back", MoveId::HopBack, 80.0f, 120.0f, 80.0f, -4.0f},
        {"vanish from 8 stays", MoveId::Vanish, 80.0f, 88.0f, 80.0f, 0.0f},
        {"vanish from 50 lands 12 short", MoveId::Vanish, 80.0f, 130.0f, 118.0f, 0.0f},
        {"vanish from the right", MoveId::Vanish, 130.0f, 80.0f, 92.0f, 0.0f},
        {"vanish from 101 stays", MoveId::Vanish, 20.0f, 121.0f, 20.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter f = make(c.x);
        f.facing = c.target > c.x ? 1 : -1;
        fighter::begin_attack(f, c.move, false);
        const moves::MoveDef d = rig::move_def(c.move);
        const int until = d.vanish ? 6 : d.startup;
        f.frame = static_cast<std::uint8_t>(until);
        if (d.vanish) f.lunged = true;
        fighter::try_act(f, Input::neutral(), c.target);
        EXPECT_FLOAT_EQ(f.x, c.want_x);
        EXPECT_FLOAT_EQ(f.vx, c.want_vx);
        // once per attack
        const float vx = f.vx, x = f.x;
        fighter::try_act(f, Input::neutral(), c.target);
        EXPECT_EQ(f.vx, vx);
        EXPECT_EQ(f.x, x);
    }
}

TEST_F(Actions, JumpsAreEdgeTriggeredAndAttacksMustFitTheAir) {
    Fighter f = make();
    Input j;
    j.jump = 2;
    j.jump_power = 70;
    fighter::try_act(f, j, 100.0f);
    EXPECT_EQ(f.state, S::JumpSquat);
    EXPECT_EQ(f.state_arg, 2);
    EXPECT_EQ(f.state_flag, 70);
    Fighter g = make();
    g.jump_held = true;
    fighter::try_act(g, j, 100.0f);
    EXPECT_EQ(g.state, S::Idle);
    // An air move needs the air; a ground move the ground.
    Fighter h = make();
    fighter::try_act(h, attack(MoveId::AirKick), 100.0f);
    EXPECT_EQ(h.state, S::Idle);
    h.on_ground = false;
    h.state = S::Air;
    // The same fighter presses three times without a release in between, so a refused attack must
    // not use up the press for the one that fits.
    fighter::try_act(h, attack(MoveId::Jab), 100.0f);
    EXPECT_EQ(h.state, S::Air);
    fighter::try_act(h, attack(MoveId::AirKick), 100.0f);
    EXPECT_EQ(h.state, S::Attack);
}

TEST_F(Actions, WalkingFacesTheWayOutOfGuardAndTheTargetInGuard) {
    Fighter f = make();
    f.state = S::Walk;
    Input in;
    in.dir = -1;
    fighter::try_act(f, in, 100.0f);
    EXPECT_EQ(f.facing, -1);
    f.track.guard_up = true;
    // With the guard up, a walk to the left keeps facing the target at 100, so the fighter backs
    // away with its front to it.
    fighter::try_act(f, in, 100.0f);
    EXPECT_EQ(f.facing, 1);
}

TEST_F(Actions, CanUseFollowsTheBookAndTheHand) {
    struct Case {
        std::string name;
        std::optional<items::Held> held;
        bool full_book;
        MoveId move;
        bool want;
    };
    const items::Held sword{items::ItemKind::IronSword, 0, 0, 0, false};
    const items::Held pistol{items::ItemKind::Pistol, 5, 0, 0, false};
    const items::Held empty_pistol{items::ItemKind::Pistol, 0, 0, 0, false};
    const MoveId sword_opener = items::combos(items::ItemKind::IronSword).front().front();
    // The sword opener works with the basic book, and without the sword not even the full book
    // gives it, so the hand decides on weapon moves. A pistol needs rounds as well, the second
    // field of Held, here 5 or 0. The last case is a number that stands for no move and has to be
    // refused.
    const Case cases[] = {
        {"a basic move", std::nullopt, false, MoveId::Jab, true},
        {"a ki move the basic book lacks", std::nullopt, false, MoveId::KiBlast, false},
        {"a ki move the full book knows", std::nullopt, true, MoveId::KiBlast, true},
        {"a sword move without a sword", std::nullopt, true, sword_opener, false},
        {"a sword opener with a sword", sword, false, sword_opener, true},
        {"a pistol shot with rounds", pistol, false, MoveId::PistolShot, true},
        {"a pistol shot without rounds", empty_pistol, false, MoveId::PistolShot, false},
        {"no move", std::nullopt, true, static_cast<MoveId>(80), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter f = Fighter::fresh(0, 80.0f, PLAIN, {}, 1);
        if (c.full_book) f.mind.book = combos::ComboBook::full();
        f.held = c.held;
        EXPECT_EQ(f.can_use(c.move), c.want);
    }
}

TEST(Knockdown, ChanceGrowsWithSpeedShareAndPower) {
    struct Case {
        float v, q, p, want;
    };
    // The chance is 0 below speed 4.5, starts there at 0.15 and climbs to 0.3 at 8.5. Share and
    // power add 2.5 x q x p, and the whole stops at 0.75. For 6.5, 0.04 and 2: 0.15 + 0.15 x 2 / 4
    // = 0.225, plus 0.2, gives 0.425. For 8.5, 0.5 and 1 the sum would be 1.55 and is cut to 0.75.
    const Case cases[] = {
        {4.4f, 1.0f, 3.0f, 0.0f},  {4.5f, 0.0f, 1.0f, 0.15f}, {8.5f, 0.0f, 1.0f, 0.3f},
        {20.0f, 0.0f, 1.0f, 0.3f}, {6.5f, 0.04f, 2.0f, 0.425f}, {8.5f, 0.5f, 1.0f, 0.75f},
        {5.0f, -1.0f, 0.0f, 0.16875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " " + std::to_string(c.q) + " " + std::to_string(c.p));
        EXPECT_FLOAT_EQ(fighter::knockdown_chance(c.v, c.q, c.p), c.want);
    }
    Fighter slow = Fighter::fresh(1, 80.0f, PLAIN, {}, 9);
    slow.vx = 1.0f;
    const std::uint64_t before = slow.rng;
    EXPECT_EQ(fighter::knockdown_roll(slow, 1.0f, 1.0f), 0);
    EXPECT_EQ(slow.rng, before);  // no chance, no draw
    int downs = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Fighter f = Fighter::fresh(1, 80.0f, PLAIN, {}, seed);
        f.vx = 6.0f;
        f.vy = 8.0f;  // speed 10: chance 0.3 + 0.25 = 0.55
        const std::uint8_t t = fighter::knockdown_roll(f, 0.1f, 1.0f);
        if (t != 0) {
            ++downs;
            EXPECT_GE(t, 30);
            EXPECT_LE(t, 90);
        }
    }
    EXPECT_GT(downs, 80);
    // 200 rolls at 0.55 give about 110 knock-downs with a standard deviation of about 7, so 80 and
    // 140 lie more than four deviations away.
    EXPECT_LT(downs, 140);
}

}  // namespace
