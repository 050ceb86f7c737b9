// Ranged work of the step: charged specials, gun volleys and their uses, throws released from piles and
// hands, bats sending flying items back, thrown items and boomerangs striking, and thrown bottles wearing
// down to a broken bottle and shattering.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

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

TEST(ThrowRelease, PilesAndHandsReleaseWhatTheMoveThrows) {
    struct Case {
        const char* name;
        MoveId move;
        Held held;
        // Empty means that the throw must leave the hand empty, not merely holding an item with no
        // uses.
        std::optional<Held> left_in_hand;
        float x, vx, vy;  // of the thrown item
        std::uint16_t fuse;
        bool thrower, peel, lingering, boomerang;
        std::optional<float> damage;
    };
    // A pile loses one use per throw and stays in hand until the last one goes. For grenades the
    // fuse moves to the thrown one: 25 stays 25 in the air while the two left in hand go to 0, and
    // an unlit one starts at 60.
    const Case cases[] = {
        {"the last stone", MoveId::StoneThrow, {ItemKind::Stone, 1, 0, 0, false}, std::nullopt,
         49.5f, 4.0f, 1.4f, 0, true, false, false, false, std::nullopt},
        {"a stone off a pile", MoveId::StoneThrow, {ItemKind::Stone, 3, 0, 0, false},
         Held{ItemKind::Stone, 2, 0, 0, false}, 49.5f, 4.0f, 1.4f, 0, true, false, false, false, std::nullopt},
        {"a banana", MoveId::StoneThrow, {ItemKind::Banana, 2, 0, 0, false}, Held{ItemKind::Banana, 1, 0, 0, false},
         49.5f, 1.5f, 1.0f, 0, false, true, false, false, std::nullopt},
        {"an unlit grenade is lit by the throw", MoveId::StoneThrow, {ItemKind::Grenade, 1, 0, 0, false},
         std::nullopt, 49.5f, 2.0f, 2.4f, 60, false, false, true, false, std::nullopt},
        {"a lit pile keeps its fuse on the thrown one, the rest go out", MoveId::StoneThrow,
         {ItemKind::Grenade, 3, 25, 0, false}, Held{ItemKind::Grenade, 2, 0, 0, false}, 49.5f, 2.0f, 2.4f, 25,
         false, false, true, false, std::nullopt},
        {"a boomerang", MoveId::StoneThrow, {ItemKind::Boomerang, 1, 0, 0, false}, std::nullopt, 49.5f, 4.0f, 0.0f,
         0, false, false, false, true, std::nullopt},
        {"a spear", MoveId::SpearThrow, {ItemKind::Spear, 0, 0, 0, false}, std::nullopt, 73.0f, 5.0f, 0.8f, 0,
         true, false, false, false, 9.9f},
        {"a bottle", MoveId::SpearThrow, {ItemKind::Bottle, 0, 0, 2, true}, std::nullopt, 49.5f, 5.0f, 0.8f, 0,
         true, false, false, false, 5.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = duel::duel_world();
        Fighter& f = w.fighters[0];
        // The attack has to stand on its release frame, since a single call below must already
        // produce the item.
        duel::attack(f, c.move);
        f.held = c.held;
        StepEvents ev;
        w.release_throws(ev, false);
        EXPECT_EQ(ev.throws, 1);
        EXPECT_EQ(f.shots_fired, 1);
        EXPECT_EQ(f.held, c.left_in_hand);
        ASSERT_EQ(w.items.size(), 1u);
        const GroundItem& it = w.items[0];
        EXPECT_EQ(it.kind, c.held.kind);
        EXPECT_EQ(it.owner, 0u);
        EXPECT_FLOAT_EQ(it.x, c.x);
        EXPECT_FLOAT_EQ(it.y, 35.0f);
        EXPECT_FLOAT_EQ(it.vx, c.vx);
        EXPECT_FLOAT_EQ(it.vy, c.vy);
        EXPECT_EQ(it.fuse, c.fuse);
        // A banana, a grenade and a boomerang carry no thrower; a boomerang keeps its own flight
        // record instead. The serial is compared only where a thrower is expected.
        EXPECT_EQ(it.thrower.has_value(), c.thrower);
        if (c.thrower) { EXPECT_EQ(it.throw_serial, 9); }
        EXPECT_EQ(it.peel, c.peel);
        EXPECT_EQ(it.lingering, c.lingering);
        EXPECT_EQ(it.boomerang.has_value(), c.boomerang);
        if (c.boomerang) { EXPECT_EQ(*it.boomerang, (world::BoomerangFlight{0, 9, 0, 1, 0, 0})); }
        // Only the spear and the bottle take a damage value with them. The assert guards the
        // dereference on the next line.
        ASSERT_EQ(it.damage.has_value(), c.damage.has_value());
        if (c.damage) { EXPECT_FLOAT_EQ(*it.damage, *c.damage); }
        // Only one unit flies, however large the pile was: the stone from a pile of 3 has 1 use,
        // not 3.
        if (c.move == MoveId::StoneThrow) { EXPECT_EQ(it.uses, 1); }
        // The wear of a bottle travels with it, so throwing a broken one with 2 left does not make
        // it whole again.
        if (c.held.kind == ItemKind::Bottle) {
            EXPECT_TRUE(it.bottle_broken);
            EXPECT_EQ(it.bottle_left, 2);
        }
        EXPECT_FALSE(it.resting || it.batted || it.spent);

        // Once per attack, and only on the release frame.
        w.release_throws(ev, false);
        // The pile cases still have something in hand here, so an empty hand is not what holds
        // back the second release.
        EXPECT_EQ(w.items.size(), 1u);
    }
}

TEST(ThrowRelease, ASpearUnderStrengthCarriesTwiceTheThrowersDamage) {
    World w = duel::duel_world();
    Fighter& f = w.fighters[0];
    duel::attack(f, MoveId::SpearThrow);
    f.held = Held{ItemKind::Spear, 0, 0, 0, false};
    f.stats.attack = 1.2f;
    f.strength_ticks = 100;
    StepEvents ev;
    w.release_throws(ev, false);
    ASSERT_EQ(w.items.size(), 1u);
    // The spear's 9.9 is multiplied by the attack stat of 1.2 and then doubled while strength
    // runs: 9.9 * 1.2 * 2 = 23.76.
    EXPECT_FLOAT_EQ(*w.items[0].damage, 23.76f);

    World early = duel::duel_world();
    // One frame before the end of startup is too early, so the spear must still be in hand and no
    // item may appear.
    duel::attack(early.fighters[0], MoveId::SpearThrow, moves::base_move_def(MoveId::SpearThrow).startup - 1);
    early.fighters[0].held = Held{ItemKind::Spear, 0, 0, 0, false};
    early.release_throws(ev, false);
    EXPECT_TRUE(early.items.empty());
}

TEST(ShotRelease, AGunVolleyUsesOneShotAndCountsOnceAndKiShotsCountAsLaunches) {
    struct Case {
        const char* name;
        MoveId move;
        std::optional<Held> held;
        std::uint8_t gun_shots, laser_shots, launches;
        std::uint8_t uses_after;
    };
    // Uses and `gun_shots` go by volley, not by projectile: the rifle fires three shots yet drops
    // from 16 to 15 and counts 1. A laser counts as a gun shot and as a laser shot, while the two
    // energy moves spend no uses.
    const Case cases[] = {
        {"pistol", MoveId::PistolShot, Held{ItemKind::Pistol, 12, 0, 0, false}, 1, 0, 0, 11},
        {"rifle: three shots, one volley", MoveId::RifleBlast, Held{ItemKind::Rifle, 16, 0, 0, false}, 1, 0, 0, 15},
        {"laser", MoveId::LaserBolt, Held{ItemKind::LaserRifle, 1, 0, 0, false}, 1, 1, 0, 0},
        {"ki blast", MoveId::KiBlast, std::nullopt, 0, 0, 1, 0},
        {"magic wave", MoveId::MagicWave, Held{ItemKind::MagicSword, 0, 0, 0, false}, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = duel::duel_world();
        duel::attack(w.fighters[0], c.move);
        w.fighters[0].held = c.held;
        w.target = 1;
        StepEvents ev;
        w.release_shots(ev, false);
        EXPECT_EQ(ev.gun_shots, c.gun_shots);
        EXPECT_EQ(ev.laser_shots, c.laser_shots);
        EXPECT_EQ(ev.energy_launches, c.launches);
        EXPECT_FALSE(w.shots.empty());
        // The laser case ends at 0 uses with the weapon still held, since `held` is read here;
        // spending the last shot does not empty the hand. The ki blast has no weapon, so its
        // `uses_after` is not looked at.
        if (c.held) { EXPECT_EQ(w.fighters[0].held->uses, c.uses_after); }

        // The speed pass fires only for the sped-up.
        World slow = duel::duel_world();
        duel::attack(slow.fighters[0], c.move);
        slow.fighters[0].held = c.held;
        // Same attack and weapon, but with the flag for the speed pass set. A fighter without
        // extra speed must not fire in it, or it would shoot twice in a tick.
        slow.release_shots(ev, true);
        EXPECT_TRUE(slow.shots.empty());
    }
}

TEST(ChargedSpecials, CountedByMoveAndFrame) {
    World w = duel::duel_world();
    // At frame 1 the fist does not count yet, so the 1 comes from the burst at frame 9. Moving the
    // fist to frame 2 brings the count to 2.
    duel::attack(w.fighters[0], MoveId::ChargeFist, 1);
    duel::attack(w.fighters[1], MoveId::AuraBurst, 9);
    EXPECT_EQ(w.charged_specials(), 1);
    w.fighters[0].frame = 2;
    EXPECT_EQ(w.charged_specials(), 2);
    // This replaces the burst, and frame 3 alone does not count for this move. Only the `vanished`
    // flag set below brings the total back to 2.
    duel::attack(w.fighters[1], MoveId::Vanish, 3);
    EXPECT_EQ(w.charged_specials(), 1);
    w.fighters[1].vanished = true;
    EXPECT_EQ(w.charged_specials(), 2);
}

// A thrown item in flight at x 78 (inside the enemy at 80) from the player's throw.
GroundItem flying(ItemKind k, std::optional<float> damage = std::nullopt) {
    GroundItem it;
    it.kind = k;
    it.uses = 1;
    it.owner = 0;
    // The thrower marks the item as still able to strike. Tests of items that fly without one,
    // such as the lingering grenade, reset it.
    it.thrower = 0;
    it.throw_serial = 9;
    it.damage = damage;
    it.x = 78.0f;
    it.y = 25.0f;
    it.vx = 4.0f;
    it.vy = 0.5f;
    return it;
}

TEST(ThrownHits, HitsAndBlocksStopAThrownItemADodgeLetsItPass) {
    enum class Stance { Standing, BlockingFront, Dodging };
    struct Case {
        const char* name;
        ItemKind kind;
        std::optional<float> damage;
        Stance stance;
        std::uint8_t throw_hits;
        bool stopped;
        std::uint32_t blocks;
    };
    // A hit and a block both end the flight, but only the hit raises `throw_hits`; the block
    // raises the defender's own counter instead. A dodge changes neither.
    const Case cases[] = {
        {"a stone hits", ItemKind::Stone, std::nullopt, Stance::Standing, 1, true, 0},
        {"a stone blocked in front bounces back, no throw hit", ItemKind::Stone, std::nullopt, Stance::BlockingFront,
         0, true, 1},
        {"a stone passes a dodge", ItemKind::Stone, std::nullopt, Stance::Dodging, 0, false, 0},
        {"a spear hits", ItemKind::Spear, 9.9f, Stance::Standing, 1, true, 0},
        {"a spear is blocked", ItemKind::Spear, 9.9f, Stance::BlockingFront, 0, true, 1},
        {"a spear passes a dodge", ItemKind::Spear, 9.9f, Stance::Dodging, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = duel::duel_world();
        Fighter& e = w.fighters[1];
        if (c.stance == Stance::BlockingFront) e.state = S::Block;
        if (c.stance == Stance::Dodging) {
            e.state = S::Dodge;
            e.frame = 6;
        }
        w.items.push_back(flying(c.kind, c.damage));
        StepEvents ev;
        // The returned list notes struck bottles for `break_thrown_bottles`, so stones and spears
        // leave it empty even when they hit.
        EXPECT_TRUE(w.hit_thrown_items(1.0f, ev).empty());
        EXPECT_EQ(ev.throw_hits, c.throw_hits);
        EXPECT_EQ(w.blocks[1], c.blocks);
        const GroundItem& it = w.items[0];
        // A stopped item loses its thrower and its damage, and its speed turns from 4 to -1 with a
        // small hop of 1. Without a thrower it falls as a harmless item rather than striking
        // again.
        EXPECT_EQ(it.thrower.has_value(), !c.stopped);
        if (c.stopped) {
            EXPECT_FALSE(it.damage);
            EXPECT_FLOAT_EQ(it.vx, -1.0f);
            EXPECT_FLOAT_EQ(it.vy, 1.0f);
            // This holds for blocked throws too: a block still lets some damage through.
            EXPECT_LT(e.hp, 100.0f);
        } else {
            EXPECT_FLOAT_EQ(it.vx, 4.0f);
            EXPECT_EQ(e.hp, 100.0f);
        }
    }
}

TEST(ThrownHits, AThrownItemPassesADodgerToTheFoeBehindAndABottleHitIsNoted) {
    World w = duel::duel_world();
    w.fighters[1].state = S::Dodge;
    w.fighters[1].frame = 2;
    // The item at 78 reaches both the dodger at 80 and this foe at 82, so the hit shows that a
    // dodge passes the item on within the same call.
    const std::size_t behind = duel::add_enemy(w, 82.0f);
    w.items.push_back(flying(ItemKind::Bottle, 5.4f));
    StepEvents ev;
    // The 0 is the position of the bottle in `items`, not the index of the fighter it struck.
    EXPECT_EQ(w.hit_thrown_items(2.0f, ev), std::vector<std::size_t>{0});
    EXPECT_EQ(w.fighters[1].hp, 100.0f);
    EXPECT_FLOAT_EQ(w.fighters[behind].hp, 100.0f - 10.8f);  // the fight clock's factor doubles it
    EXPECT_EQ(ev.throw_hits, 1);
}

TEST(Bats, ABatSendsAThrownItemBackOnceAndItCanThenHitTheThrowersSide) {
    World w = duel::duel_world();
    Fighter& batter = w.fighters[0];
    batter.state = S::Block;
    batter.held = Held{ItemKind::Bat, 0, 0, 0, false};
    GroundItem spear = flying(ItemKind::Spear, 9.9f);
    spear.owner = 1;
    spear.thrower = 1;
    // The spear is just in front of the batter and flying at it, which a return needs besides the
    // block and the bat.
    spear.x = 42.0f;
    spear.vx = -5.0f;
    w.items.push_back(spear);

    w.bat_items();
    const GroundItem& it = w.items[0];
    EXPECT_TRUE(it.batted);
    // Owner and thrower both pass to the batter, so the spear now strikes the other side, and the
    // serial of -1 cuts its tie to the attack that threw it.
    EXPECT_EQ(it.owner, 0u);
    EXPECT_EQ(it.thrower, 0u);
    EXPECT_EQ(it.throw_serial, -1);
    // Back toward the thrower 38 away at 5 a tick: 8 ticks, rising to meet its chest.
    EXPECT_FLOAT_EQ(it.vx, 5.0f);
    // 38 / 5 = 7.6 rounds up to 8 ticks. The two heights cancel out, which leaves 0.13 * 8 * 9 / 8
    // = 1.17.
    EXPECT_FLOAT_EQ(it.vy, (14.0f - 14.0f + 0.13f * 8.0f * 9.0f) / 8.0f);
    EXPECT_EQ(batter.state, S::Block);
    EXPECT_EQ(batter.frame, 4);
    EXPECT_EQ(batter.hit_stop, 3);
    EXPECT_EQ(batter.flash.kind, 2);
    EXPECT_EQ(w.blocks[0], 1u);

    // Not a second time.
    w.items[0].vx = -5.0f;
    w.bat_items();
    EXPECT_FLOAT_EQ(w.items[0].vx, -5.0f);
    EXPECT_EQ(w.blocks[0], 1u);

    // Now the player's own: it strikes the enemy that threw it.
    w.items[0].x = 78.0f;
    w.items[0].vx = 5.0f;
    StepEvents ev;
    w.hit_thrown_items(1.0f, ev);
    EXPECT_EQ(ev.throw_hits, 1);
    EXPECT_LT(w.fighters[1].hp, 100.0f);
}

TEST(Bats, ALingeringGrenadeIsSentBackOnceAndStopsLingeringAndNoBatNoReturn) {
    struct Case {
        const char* name;
        bool bat, facing_it;
        bool batted;
    };
    const Case cases[] = {
        {"bat in front", true, true, true},
        {"bat facing away", true, false, false},
        {"a block without a bat", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = duel::duel_world();
        Fighter& p = w.fighters[0];
        p.state = S::Block;
        if (c.bat) p.held = Held{ItemKind::Bat, 0, 0, 0, false};
        if (!c.facing_it) p.facing = -1;
        GroundItem g = flying(ItemKind::Grenade);
        // A grenade flies without a thrower, so here it is `lingering` that lets the bat take it.
        // The return clears that mark, and so `batted` and `lingering` are expected to be
        // opposites in every case.
        g.thrower.reset();
        g.owner = 1;
        g.lingering = true;
        g.fuse = 40;
        g.x = 42.0f;
        g.vx = -2.0f;
        w.items.push_back(g);
        w.bat_items();
        EXPECT_EQ(w.items[0].batted, c.batted);
        EXPECT_EQ(w.items[0].lingering, !c.batted);
        EXPECT_EQ(w.items[0].owner, c.batted ? 0u : 1u);
        // Without a return the grenade keeps flying left at -2, so the sign of its speed tells
        // whether it was sent back.
        EXPECT_EQ(w.items[0].vx > 0.0f, c.batted);
    }
}

TEST(Boomerangs, StrikeEachFoeOncePerLegOutAndAgainOnTheWayBack) {
    World w = duel::duel_world();
    const std::size_t second = duel::add_enemy(w, 84.0f);
    GroundItem b;
    b.kind = ItemKind::Boomerang;
    b.uses = 1;
    b.owner = 0;
    b.boomerang = world::BoomerangFlight{0, 9, 10, 1, 0, 0};
    b.x = 82.0f;
    b.y = 25.0f;
    b.vx = 3.0f;
    w.items.push_back(b);

    auto strike = [&] {
        StepEvents ev;
        w.strike_boomerangs(1.0f, ev);
        // Struck foes are put back to idle, so that a later count of 0 comes from the masks and
        // not from a foe still reeling.
        for (Fighter& f : w.fighters) f.state = S::Idle;
        return ev.boomerang_hits;
    };
    EXPECT_EQ(strike(), 2);
    // One bit per fighter index: the enemies 1 and 2 give 0b110, and bit 0 of the owner stays
    // clear.
    EXPECT_EQ(w.items[0].boomerang->out_mask, 0b110u);
    const float hp = w.fighters[second].hp;
    EXPECT_FLOAT_EQ(hp, 100.0f - 6.0f);
    EXPECT_EQ(strike(), 0);
    EXPECT_EQ(w.fighters[second].hp, hp);

    // Only the direction changes here. The way back has a mask of its own, so foes already struck
    // on the way out can be struck once more.
    w.items[0].vx = -3.0f;  // on the way back
    EXPECT_EQ(strike(), 2);
    EXPECT_EQ(w.items[0].boomerang->back_mask, 0b110u);
    EXPECT_EQ(strike(), 0);
}

TEST(ThrownBottles, AWholeBottleBreaksOnItsThirdToFifthHitThenShattersAfterFiveToTen) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        World w = duel::duel_world();
        // The multiplier spreads the small seeds over all 64 bits. Seeds start at 1 because 0
        // would give a zero state.
        w.rng = seed * 0x9E3779B97F4A7C15ULL;
        GroundItem bottle = flying(ItemKind::Bottle);
        w.items.push_back(bottle);
        int hits = 0;
        // The limit of 20 turns a bottle that does not break into a failed check instead of an
        // endless loop.
        while (!w.items[0].bottle_broken && hits < 20) {
            w.break_thrown_bottles({0});
            ++hits;
        }
        EXPECT_GE(hits, 3);
        EXPECT_LE(hits, 5);
        // Breaking throws 4 shards and shattering 7 more, hence 11 at the end. `bottles_broken`
        // counts both stages, so one bottle brings it to 2.
        EXPECT_EQ(w.shards.size(), 4u);
        EXPECT_EQ(w.bottles_broken, 1);
        // A freshly broken bottle has no count of hits left yet. The 0 does not mean that the next
        // hit shatters it, since at least five more are needed.
        EXPECT_EQ(w.items[0].bottle_left, 0);
        hits = 0;
        // Shattering removes the item itself, so the loop watches the list and not a flag.
        while (!w.items.empty() && hits < 20) {
            w.break_thrown_bottles({0});
            ++hits;
        }
        EXPECT_GE(hits, 5);
        EXPECT_LE(hits, 10);
        EXPECT_EQ(w.shards.size(), 11u);
        EXPECT_EQ(w.bottles_broken, 2);
    }
}

TEST(ThrownBottles, TheLastNotedIsTakenFirstSoThatShatteredOnesDoNotMoveTheOthers) {
    World w = duel::duel_world();
    GroundItem last = flying(ItemKind::Bottle);
    last.bottle_broken = true;
    last.bottle_left = 1;
    w.items = {last, last, flying(ItemKind::Stone)};
    w.items[1].x = 90.0f;
    // If 0 were taken first, the second bottle would slide into its place and index 1 would then
    // mean the stone. Each bottle has one hit left, so both shatter, with 7 shards each.
    w.break_thrown_bottles({0, 1});
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].kind, ItemKind::Stone);
    EXPECT_EQ(w.shards.size(), 14u);
    EXPECT_EQ(w.bottles_broken, 2);
}

}  // namespace
