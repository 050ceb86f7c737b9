// combat: melee contact and its effects by the victim's state and the damage factors, the repeat rule
// (one victim for a plain attack, every victim for a cleaving one), both fighters striking in the same
// tick, the knock-down, and the strikes of projectiles and thrown things.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "sim/catalog/combos.hpp"
#include "sim/world/combat.hpp"
#include "sim/world/fighter.hpp"

namespace {

using combat::Outcome;
using fighter::Fighter;
using moves::MoveId;
using S = fighter::FighterState;

constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};

// Owns the four counters and lends them out through view(), so what combat adds through the view
// is read back here afterwards. The tally has to outlive the calls that use its view. The index is
// a side: a hit is counted under the striker's side, a block or a dodge under the victim's.
struct Tally {
    std::array<std::uint32_t, 2> hits{}, blocks{}, dodges{}, combo_hits{};
    combat::Counters view() { return {hits, blocks, dodges, combo_hits}; }
};

Fighter make(std::uint8_t side, float x, std::uint64_t seed = 5) {
    fighter::Mind m;
    m.book = combos::ComboBook::full();
    return Fighter::fresh(side, x, PLAIN, m, seed);
}

// An attacker at x 50 facing right, in the first active frame of the move.
Fighter attacking(MoveId m, std::uint8_t side = 0, float x = 50.0f) {
    Fighter a = make(side, x);
    a.facing = 1;
    a.state = S::Attack;
    // While the state is Attack, state_arg carries the move; in Hit the same field carries the
    // stun length, so the state has to be known before the field is read.
    a.state_arg = static_cast<std::uint8_t>(m);
    a.frame = moves::base_move_def(m).startup;
    a.attack_id = 7;
    a.chain[0] = m;
    a.chain_len = 1;
    return a;
}

enum class Stance { Standing, BlockingFront, BlockingBack, Dodging, Airborne, Down };

Fighter victim_in(Stance s, float x = 60.0f) {
    Fighter v = make(1, x, 9);
    v.facing = -1;
    switch (s) {
        case Stance::Standing: break;
        case Stance::BlockingFront: v.state = S::Block; break;
        case Stance::BlockingBack:
            v.state = S::Block;
            v.facing = 1;
            break;
        case Stance::Dodging:
            v.state = S::Dodge;
            v.frame = 5;
            break;
        case Stance::Airborne:
            v.on_ground = false;
            v.platform = fighter::NO_PLATFORM;
            v.y = 14.0f;
            v.state = S::Air;
            break;
        case Stance::Down: v.state = S::Down; break;
    }
    return v;
}

TEST(Combat, FrontKickAgainstEachDefenderState) {
    // Front kick: damage 8, knock-back (0.6, 1.4), hit stun 17, block stun 11, hit-stop 4, hit class 1.
    struct Case {
        const char* name;
        Stance stance;
        Outcome outcome;
        float hp;
        S state;
        float vx;
        std::uint8_t stun;  // state_arg of `Hit`, frame of `Block`
        std::uint8_t flag;  // attacker's state_flag
        std::uint32_t hits, blocks, dodges;
    };
    // A hit costs the full 8 (100 to 92) and gives 18 ticks of stun: the move's 17 plus 1 at
    // knock-back scale 1. A front block lets 14 % through, 0.14 x 8 = 1.12, leaving 98.88, and
    // pushes at 1.5. The attacker's flag ends as 1 for a hit, 2 for a block and 3 for an evasion.
    // A block with the back turned gives the same row as standing.
    const Case cases[] = {
        {"standing", Stance::Standing, Outcome::Hit, 92.0f, S::Hit, 0.6f, 18, 1, 1, 0, 0},
        {"airborne", Stance::Airborne, Outcome::Hit, 92.0f, S::Hit, 0.6f, 18, 1, 1, 0, 0},
        {"blocking, facing it", Stance::BlockingFront, Outcome::Block, 100.0f - 0.14f * 8.0f, S::Block, 1.5f, 11, 2, 0, 1,
         0},
        {"blocking, back turned", Stance::BlockingBack, Outcome::Hit, 92.0f, S::Hit, 0.6f, 18, 1, 1, 0, 0},
        {"dodging", Stance::Dodging, Outcome::Evade, 100.0f, S::Dodge, 0.0f, 5, 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter a = attacking(MoveId::FrontKick);
        Fighter v = victim_in(c.stance);
        Tally t;
        // contact() reports the outcome without using up the victim: the resolve call below still
        // has to land the same swing. The mask names the victim by its slot, bit 1 here.
        const auto k = combat::contact(a, v, 1 << 1);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->outcome, c.outcome);
        combat::resolve_attackers_at(a, 0, v, 1, t.view(), 1.0f, true, true);
        EXPECT_FLOAT_EQ(v.hp, c.hp);
        EXPECT_EQ(v.state, c.state);
        EXPECT_FLOAT_EQ(v.vx, c.vx);
        EXPECT_EQ(c.state == S::Hit ? v.state_arg : v.frame, c.stun);
        EXPECT_EQ(a.state_flag, c.flag);
        EXPECT_EQ(t.hits[0], c.hits);
        EXPECT_EQ(t.blocks[1], c.blocks);
        EXPECT_EQ(t.dodges[1], c.dodges);
        const std::uint8_t stop = c.outcome == Outcome::Evade ? 0 : 4;
        EXPECT_EQ(a.hit_stop, stop);
        EXPECT_EQ(v.hit_stop, stop);
        if (c.state == S::Hit) {
            EXPECT_FLOAT_EQ(v.vy, 1.4f);
            EXPECT_FALSE(v.on_ground);
            EXPECT_EQ(v.track.hit, 1);
            EXPECT_EQ(v.flash.kind, 1);
        }
    }
}

TEST(Combat, NoContactWithADownedOrReenteringVictimOrOutOfReach) {
    Fighter a = attacking(MoveId::FrontKick);
    EXPECT_FALSE(combat::contact(a, victim_in(Stance::Down), 2));
    Fighter back = victim_in(Stance::Standing);
    back.reentering = true;
    EXPECT_FALSE(combat::contact(a, back, 2));
    EXPECT_FALSE(combat::contact(a, victim_in(Stance::Standing, 80.0f), 2));
    Fighter early = a;
    early.frame = moves::base_move_def(MoveId::FrontKick).startup - 1;
    EXPECT_FALSE(combat::contact(early, victim_in(Stance::Standing), 2));
    Fighter hop = attacking(MoveId::HopBack);
    hop.frame = 0;
    // A hop-back strikes nobody: its first 20 frames are tried with the victim 2 units away, so
    // neither distance nor timing can be the reason for the refusal.
    for (std::uint8_t f = 0; f < 20; ++f) {
        hop.frame = f;
        EXPECT_FALSE(combat::contact(hop, victim_in(Stance::Standing, 52.0f), 2));
    }
}

TEST(Combat, DamageFactorsMultiply) {
    // Cross-check of every factor of the damage against a plain front kick (8 damage).
    struct Case {
        const char* name;
        float scale;
        bool strength;
        std::optional<items::ItemKind> held;
        MoveId move;
        std::uint8_t chain_len;
        float damage;
    };
    // Scale and potion multiply: 8 x 1.5 x 2 = 24, not a sum of bonuses. The slash row with a
    // third link comes to 6 x 1.15 x 1.16 = 8.004, and the bottle, at 0.6, makes a slash weaker:
    // 3.6.
    const Case cases[] = {
        {"plain", 1.0f, false, std::nullopt, MoveId::FrontKick, 1, 8.0f},
        {"long fight", 2.0f, false, std::nullopt, MoveId::FrontKick, 1, 16.0f},
        {"strength potion", 1.0f, true, std::nullopt, MoveId::FrontKick, 1, 16.0f},
        {"both", 1.5f, true, std::nullopt, MoveId::FrontKick, 1, 24.0f},
        // sword slash: damage 6; iron sword 1.15; the third link of a chain adds 2 x 8 %
        {"iron sword", 1.0f, false, items::ItemKind::IronSword, MoveId::SwordSlash, 1, 6.0f * 1.15f},
        {"iron sword, third link", 1.0f, false, items::ItemKind::IronSword, MoveId::SwordSlash, 3, 6.0f * 1.15f * 1.16f},
        {"brightsaber", 1.0f, false, items::ItemKind::Brightsaber, MoveId::SwordSlash, 1, 12.0f},
        {"bottle", 1.0f, false, items::ItemKind::Bottle, MoveId::SwordSlash, 1, 6.0f * 0.6f},
        {"a held sword does not change a kick", 1.0f, false, items::ItemKind::IronSword, MoveId::FrontKick, 1, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter a = attacking(c.move);
        if (c.held) a.held = items::Held{*c.held, 0, 0, 0, false};
        a.chain_len = c.chain_len;
        for (std::uint8_t i = 0; i < c.chain_len; ++i) a.chain[i] = c.move;
        a.strength_ticks = c.strength ? 100 : 0;
        a.mind.book = combos::ComboBook::basic();  // no mastered links
        Fighter v = victim_in(Stance::Standing);
        v.stats.max_hp = 1000.0f;
        v.hp = 1000.0f;
        Tally t;
        // The contact is written by hand, so reach and frames play no part and the effect of the
        // blow is measured by itself.
        combat::apply(a, v, {7, c.move, Outcome::Hit}, t.view(), c.scale, 1);
        EXPECT_NEAR(1000.0f - v.hp, c.damage, 1e-3f);
    }
}

TEST(Combat, KnockBackGrowsAsHealthEmpties) {
    // Roundhouse: knock-back (4.2, 3); the scale is attack x (1 + 1.15 x the missing share) / weight.
    struct Case {
        float hp, attack, weight, vx, vy;
        std::uint8_t stun;
    };
    // With half the health gone the scale is 1 + 1.15 x 0.5 = 1.575, so vx is 6.615. Attack 2
    // would give 8.4, which the limit cuts to 7.5, while vy goes on to 6. In these rows the stun
    // is 20 plus the whole part of the scale: 1 more for 1.575, 2 more for 2.15, nothing for 0.5.
    const Case cases[] = {
        {100.0f, 1.0f, 1.0f, 4.2f, 3.0f, 21},
        {50.0f, 1.0f, 1.0f, 4.2f * 1.575f, 3.0f * 1.575f, 21},
        {100.0f, 2.0f, 1.0f, 7.5f, 6.0f, 22},        // vx at its limit
        {100.0f, 1.0f, 2.0f, 2.1f, 1.5f, 20},        // k 0.5: no extra stun
        {0.0001f, 1.0f, 1.0f, 7.5f, 3.0f * 2.15f, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        Fighter a = attacking(MoveId::Roundhouse);
        a.stats.attack = c.attack;
        Fighter v = victim_in(Stance::Standing);
        v.stats.weight = c.weight;
        v.stats.max_hp = 1e6f;  // the health share c.hp %, with a damage share too small to matter
        v.hp = c.hp * 1e4f;
        Tally t;
        combat::apply(a, v, {7, MoveId::Roundhouse, Outcome::Hit}, t.view(), 1.0f, 1);
        EXPECT_NEAR(v.vx, c.vx, 1e-4f);
        // A knock-down may raise vy, as the next test shows, so the plain lift is compared only
        // when the roll came out as no knock-down.
        if (v.knockdown == 0) { EXPECT_NEAR(v.vy, c.vy, 1e-4f); }
        EXPECT_EQ(v.state_arg, c.stun);
    }
}

TEST(Combat, KnockDownsRaiseTheFlightAndLastThirtyToNinetyTicks) {
    int downs = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Fighter a = attacking(MoveId::Roundhouse);
        a.stats.attack = 2.0f;
        Fighter v = make(1, 60.0f, seed);
        // Low health and attack 2 make a hard blow: the scale is at least 2 x (1 + 1.15 x 0.7) =
        // 3.61, which puts vx at its limit of 7.5, far over the speed of 4.5 that a knock-down
        // needs.
        v.hp = 30.0f;
        Tally t;
        combat::apply(a, v, {7, MoveId::Roundhouse, Outcome::Hit}, t.view(), 1.0f, 1);
        if (v.knockdown == 0) continue;
        ++downs;
        EXPECT_GE(v.knockdown, 30);
        EXPECT_LE(v.knockdown, 90);
        EXPECT_GE(v.vy, 2.6f);
    }
    // The chance is at most 0.75 and well above 0 for so hard a blow.
    EXPECT_GT(downs, 60);
    // At the top chance of 0.75, 200 rolls give about 150 knock-downs, so both bounds leave wide
    // room; they catch a roll that is stuck, not a small shift in the chance.
    EXPECT_LT(downs, 190);

    // A soft blow (knock-back speed below 4.5) never knocks down.
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        Fighter a = attacking(MoveId::Jab);
        Fighter v = make(1, 60.0f, seed);
        v.hp = 1.0f;
        Tally t;
        combat::apply(a, v, {7, MoveId::Jab, Outcome::Hit}, t.view(), 1.0f, 1);
        EXPECT_EQ(v.knockdown, 0);
    }
}

TEST(Combat, BothFightersStrikingInOneTickBothLand) {
    Fighter a = attacking(MoveId::FrontKick, 0, 50.0f);
    Fighter b = attacking(MoveId::FrontKick, 1, 66.0f);
    b.facing = -1;
    b.attack_id = 3;
    Tally t;
    combat::resolve_attackers_at(a, 0, b, 1, t.view(), 1.0f, true, true);
    // b was hit first, yet its own contact had been taken before and lands too.
    EXPECT_EQ(a.state, S::Hit);
    EXPECT_EQ(b.state, S::Hit);
    EXPECT_EQ(t.hits[0], 1u);
    EXPECT_EQ(t.hits[1], 1u);
    EXPECT_FLOAT_EQ(a.vx, -0.6f);
    EXPECT_FLOAT_EQ(b.vx, 0.6f);
    // Only a's attack when b's flag is off.
    Fighter a2 = attacking(MoveId::FrontKick, 0, 50.0f);
    Fighter b2 = b;
    b2.state = S::Attack;
    b2.state_flag = 0;
    b2.frame = moves::base_move_def(MoveId::FrontKick).startup;
    // The two flags at the end let the first and the second fighter strike; with the second one
    // off, a2 is left in its attack.
    combat::resolve_attackers_at(a2, 0, b2, 1, t.view(), 1.0f, true, false);
    EXPECT_EQ(a2.state, S::Attack);
    EXPECT_EQ(b2.state, S::Hit);
}

TEST(Combat, ACleavingSwingHitsEveryoneInItsBoxAPunchOnlyTheFirst) {
    struct Case {
        const char* name;
        std::optional<items::ItemKind> held;
        MoveId move;
        bool second_hit;
    };
    const Case cases[] = {
        {"brightsaber slash", items::ItemKind::Brightsaber, MoveId::SwordSlash, true},
        {"iron sword slash", items::ItemKind::IronSword, MoveId::SwordSlash, false},
        {"front kick", std::nullopt, MoveId::FrontKick, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The victims stand 11 and 13 units away. The front kick lands at 16 in the test above, so
        // when it spares the second victim, that is the one-victim rule and not distance.
        std::vector<Fighter> fs = {attacking(c.move), victim_in(Stance::Standing, 61.0f),
                                   victim_in(Stance::Standing, 63.0f)};
        if (c.held) fs[0].held = items::Held{*c.held, 0, 0, 0, false};
        Tally t;
        combat::resolve_attackers_at(fs[0], 0, fs[1], 1, t.view(), 1.0f, true, true);
        combat::resolve_attackers_at(fs[0], 0, fs[2], 2, t.view(), 1.0f, true, true);
        EXPECT_EQ(fs[1].state, S::Hit);
        EXPECT_EQ(fs[2].state == S::Hit, c.second_hit);
        EXPECT_EQ(t.hits[0], c.second_hit ? 2u : 1u);
        EXPECT_EQ(fs[0].victim_attack, 7u);
        // Bit i stands for the fighter in slot i: 0b110 is slots 1 and 2, 0b010 is slot 1 alone.
        // Slot 0 is the attacker itself.
        EXPECT_EQ(fs[0].hit_mask, c.second_hit ? 0b110 : 0b010);
        // The same victim is not struck again by the same swing on a later frame.
        fs[1].state = S::Idle;
        fs[0].frame += 1;
        fs[0].hit_stop = 0;
        combat::resolve_attackers_at(fs[0], 0, fs[1], 1, t.view(), 1.0f, true, true);
        EXPECT_EQ(fs[1].state, S::Idle);
    }
}

TEST(Combat, AnEvasionCountsOncePerAttack) {
    Fighter a = attacking(MoveId::FrontKick);
    Fighter v = victim_in(Stance::Dodging);
    Tally t;
    for (int f = 0; f < 3; ++f) {
        combat::resolve_attackers_at(a, 0, v, 1, t.view(), 1.0f, true, true);
        // The frame grows after the first two passes only, so the calls see startup, startup + 1
        // and startup + 2. The victim's dodge moves on beside it, from frame 5 to 6 and 7.
        a.frame = static_cast<std::uint8_t>(a.frame + (f < 2 ? 1 : 0));
        v.frame += 1;
    }
    EXPECT_EQ(t.dodges[1], 1u);
    EXPECT_EQ(a.state_flag, 3);
}

TEST(Combat, BlockedAttacksLinkOnlyAfterAHit) {
    // A block leaves the flag at 2 (no links); a later block of an attack that had hit keeps it at 1.
    Fighter a = attacking(MoveId::FrontKick);
    Fighter v = victim_in(Stance::BlockingFront);
    Tally t;
    combat::apply(a, v, {7, MoveId::FrontKick, Outcome::Block}, t.view(), 1.0f, 1);
    EXPECT_EQ(a.state_flag, 2);
    a.state_flag = 1;
    // apply() does not filter repeats itself: the same attack id is applied twice and both blocks
    // are counted. The flag must not go from 1 to 2 here, since links need the 1 of a hit.
    combat::apply(a, v, {7, MoveId::FrontKick, Outcome::Block}, t.view(), 1.0f, 1);
    EXPECT_EQ(a.state_flag, 1);
    EXPECT_EQ(t.blocks[1], 2u);
}

TEST(Combat, StrikesOfThrownThingsAndShots) {
    // Speed 2, damage 9.9 and stun 20 come back unchanged in the checks below. The lift of 2 does
    // not: this strike knocks down, and a knock-down raises the flight to at least 2.6.
    const combat::Strike spear{2.0f, 2.0f, 9.9f, 20, 1, true, true};
    struct Case {
        const char* name;
        Stance stance;
        float hit_x;
        bool withdrawn;
        Outcome outcome;
        float hp;
        std::uint8_t stop;
    };
    // The victim is at 60 facing left, so a strike at 56 is in front and one at 64 is behind. The
    // direction is -1 in both block rows, so it is the point of impact that decides whether the
    // block holds. A block that holds lets 0.14 x 9.9 = 1.386 through.
    const Case cases[] = {
        {"standing", Stance::Standing, 64.0f, false, Outcome::Hit, 100.0f - 9.9f, 4},
        {"blocking, from the front", Stance::BlockingFront, 56.0f, false, Outcome::Block, 100.0f - 0.14f * 9.9f, 3},
        {"blocking, from behind", Stance::BlockingFront, 64.0f, false, Outcome::Hit, 100.0f - 9.9f, 4},
        {"dodging", Stance::Dodging, 64.0f, false, Outcome::Evade, 100.0f, 0},
        {"down", Stance::Down, 64.0f, false, Outcome::None, 100.0f, 0},
        {"withdrawn", Stance::Standing, 64.0f, true, Outcome::None, 100.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter v = victim_in(c.stance);
        v.withdrawn = c.withdrawn;
        Tally t;
        EXPECT_EQ(combat::strike(0, v, spear, -1, c.hit_x, t.view()), c.outcome);
        EXPECT_FLOAT_EQ(v.hp, c.hp);
        EXPECT_EQ(v.hit_stop, c.stop);
        EXPECT_EQ(t.hits[0], c.outcome == Outcome::Hit ? 1u : 0u);
        EXPECT_EQ(t.dodges[1], c.outcome == Outcome::Evade ? 1u : 0u);
        if (c.outcome == Outcome::Hit) {
            EXPECT_FLOAT_EQ(v.vx, -2.0f);
            EXPECT_FLOAT_EQ(v.vy, 2.6f);
            EXPECT_EQ(v.knockdown, 30);
            EXPECT_EQ(v.state_arg, 20);
        }
        if (c.outcome == Outcome::Block) { EXPECT_EQ(v.frame, 10); }
    }
}

}  // namespace
