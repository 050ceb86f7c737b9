// Drinking: which stocked potion the player's fighter drinks and from which icon it flies, the flight to
// the mouth and its effect (or its return to the stock), the heal glow, and enemies drinking what they
// carry.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "sim/world/world_state.hpp"
#include "tests/support/duel.hpp"

namespace {

using fighter::Fighter;
using world::StepEvents;
using world::World;

// The array index is the potion kind used by potion_flight and carried_potion: 0 healing, 1
// energy, 2 strength, 3 speed. Keep this order the same in stocked().
void stock(World& w, std::array<std::uint8_t, 4> counts) {
    w.profile.potions = counts[0];
    w.profile.energy_potions = counts[1];
    w.profile.strength_potions = counts[2];
    w.profile.speed_potions = counts[3];
}

// Reads the stock back in the order stock() takes it, so a drink's kind can index the result
// directly.
std::array<std::uint8_t, 4> stocked(const World& w) {
    return {w.profile.potions, w.profile.energy_potions, w.profile.strength_potions, w.profile.speed_potions};
}

// Each case builds a fresh world and makes a single drink_potions call, which may start a drink
// but cannot finish one. wanted_drink is asked first, because starting the drink takes a potion
// from the stock it looks at.
TEST(DrinkChoice, TheFirstWantedKindInStockIsDrunkFromTheLastIconOfItsKind) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> stock;
        float hp, stamina;     // the player's, of 100
        float enemy_dx;        // the enemy's distance in x
        float enemy_hp;
        world::FightPhase phase;
        std::optional<std::uint8_t> kind;
        // The x of the icon the potion leaves. Icons stand 5 apart and a kind with no stock takes
        // no room: with {2, 1, 0, 0} the energy icon is third, at 14, while the last of two
        // healing icons is second, at 9, and so is the last of two strength icons when nothing
        // else is held.
        float from_x;
    };
    // The pairs of cases pin the limits: the strength rule holds at 49.9 and no longer at 50, and
    // the last case has both low health and low stamina with stock for each, so only the phase can
    // hold the drink back.
    const Case cases[] = {
        {"only energy wanted", {2, 1, 0, 0}, 100.0f, 40.0f, 80.0f, 100.0f, world::FightPhase::Fighting, 1, 14.0f},
        {"healing before strength", {2, 0, 1, 0}, 30.0f, 100.0f, 20.0f, 100.0f, world::FightPhase::Fighting, 0, 9.0f},
        {"strength against a foe as strong, 49.9 away", {0, 0, 2, 0}, 100.0f, 100.0f, 49.9f, 100.0f,
         world::FightPhase::Fighting, 2, 9.0f},
        {"at 50 away the foe is not near", {0, 0, 2, 0}, 100.0f, 100.0f, 50.0f, 100.0f, world::FightPhase::Fighting,
         std::nullopt, 0.0f},
        {"a weaker lone foe gives no reason for strength", {0, 0, 2, 0}, 100.0f, 100.0f, 20.0f, 50.0f,
         world::FightPhase::Fighting, std::nullopt, 0.0f},
        {"healing wanted but none stocked, and energy is not wanted with full stamina", {0, 3, 0, 0}, 30.0f, 100.0f, 80.0f, 100.0f,
         world::FightPhase::Fighting, std::nullopt, 0.0f},
        {"nothing between fights", {2, 1, 0, 0}, 30.0f, 40.0f, 80.0f, 100.0f, world::FightPhase::Cleared,
         std::nullopt, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = duel::duel_world();
        w.phase = c.phase;
        stock(w, c.stock);
        Fighter& p = w.fighters[0];
        p.hp = c.hp;
        p.stamina = c.stamina;
        w.fighters[1].x = p.x + c.enemy_dx;
        w.fighters[1].hp = c.enemy_hp;
        EXPECT_EQ(w.wanted_drink(), c.kind);
        StepEvents ev;
        w.drink_potions(ev);
        // With nothing wanted, the call must leave the stock untouched; the start position has no
        // meaning then, so the checks below are skipped.
        if (!c.kind) {
            EXPECT_EQ(w.potion_flight, fighter::NO_POTION);
            EXPECT_EQ(stocked(w), c.stock);
            continue;
        }
        // The potion leaves the stock when the flight starts, not when it reaches the mouth. The
        // starting call does not move it either: the tick is still 0 and the position is still the
        // icon's.
        EXPECT_EQ(w.potion_flight, *c.kind);
        EXPECT_EQ(w.drink_from, (std::array<float, 2>{c.from_x, 6.0f}));
        EXPECT_EQ(w.drink_at, w.drink_from);
        EXPECT_EQ(w.drink_tick, 0);
        EXPECT_EQ(stocked(w)[*c.kind], c.stock[*c.kind] - 1);
    }
}

// The first call only launches the potion. The 35 calls of the loop carry it, and the call after
// the loop is the 36th flight tick, which ends the drink.
TEST(DrinkFlight, ThePotionFliesToTheMouthAndTakesEffectOnItsThirtySixthTick) {
    World w = duel::duel_world();
    stock(w, {1, 0, 0, 0});
    w.fighters[0].hp = 20.0f;
    StepEvents ev;
    w.drink_potions(ev);
    ASSERT_EQ(w.potion_flight, 0);
    const std::array<float, 2> from = w.drink_from;
    for (int t = 1; t < 36; ++t) {
        // Fresh events on each tick, so a heal flag raised too early would show at the tick that
        // raised it.
        StepEvents tick;
        w.drink_potions(tick);
        EXPECT_EQ(w.potion_flight, 0);
        EXPECT_EQ(tick.heal_potion, 0);
        if (t == 18) { EXPECT_GT(w.drink_at[1], from[1] + 20.0f); }  // it arcs high midway
    }
    const rig::Vec2 mouth = fighter::mouth(w.fighters[0]);
    // In x the flight is linear: after 35 of 36 ticks it has covered 35/36 of the way to the
    // mouth. Only the height follows an arc.
    EXPECT_NEAR(w.drink_at[0], from[0] + (mouth.x - from[0]) * (35.0f / 36.0f), 1e-4f);
    StepEvents last;
    w.drink_potions(last);
    EXPECT_EQ(w.potion_flight, fighter::NO_POTION);
    EXPECT_EQ(last.heal_potion, 1);
    // The landing call sets the healing up but uses none of it, so all 300 ticks are still there.
    EXPECT_EQ(w.fighters[0].heal.ticks, 300);
    EXPECT_FLOAT_EQ(w.fighters[0].heal.amount, 55.0f);
    EXPECT_EQ(w.heal_glow, 30);

    // The glow holds at 15 while the healing runs and fades once it is done.
    w.heal_glow = 0;
    w.drink_potions(ev);
    EXPECT_EQ(w.heal_glow, 15);
    // Clearing the heal stands in for its running out; from then on each call takes one off the
    // glow, here 15 to 14.
    w.fighters[0].heal = {};
    w.drink_potions(ev);
    EXPECT_EQ(w.heal_glow, 14);
}

TEST(DrinkFlight, TheNextWantedDrinkStartsInTheTickThePreviousOneEnds) {
    World w = duel::duel_world();
    stock(w, {0, 1, 0, 0});
    w.fighters[0].stamina = 30.0f;
    // Puts a strength potion one tick short of its end without flying it. The next call must first
    // finish this drink and then choose again, and with stamina at 30 the choice is the one energy
    // potion.
    w.potion_flight = 2;
    w.drink_tick = 35;
    StepEvents ev;
    w.drink_potions(ev);
    EXPECT_EQ(ev.strength_potion, 1);
    EXPECT_EQ(w.fighters[0].strength_ticks, 600);
    EXPECT_EQ(w.potion_flight, 1);
    EXPECT_EQ(w.drink_tick, 0);
    EXPECT_EQ(w.profile.energy_potions, 0);
}

// The strength potion is already out of the stock while it flies, so the ending has to put it back
// or lose it.
TEST(DrinkFlight, ADrinkEndingWhileThePlayerIsOutGoesBackToTheStockUnlessItIsFull) {
    for (std::uint8_t held : {0, 15}) {
        SCOPED_TRACE(held);
        World w = duel::duel_world();
        stock(w, {0, held, 0, 0});
        w.potion_flight = 2;
        w.drink_tick = 35;
        w.fighters[0].present = false;
        StepEvents ev;
        w.drink_potions(ev);
        EXPECT_EQ(w.potion_flight, fighter::NO_POTION);
        EXPECT_EQ(ev.strength_potion, 0);
        EXPECT_EQ(w.fighters[0].strength_ticks, 0);
        // The limit counts all kinds together. With no energy potions held, strength goes from 0
        // to 1; with 15 energy potions the stock is full, so the strength potion is lost although
        // none of its own kind is held.
        EXPECT_EQ(w.profile.strength_potions, held == 0 ? 1 : 0);
    }
}

// An enemy's potion has no flight: one call empties carried_potion and applies the effect.
TEST(EnemyDrinks, AnEnemyDrinksWhatItCarriesWhenItsRuleHolds) {
    struct Case {
        const char* name;
        std::uint8_t potion;
        float enemy_hp, dx;
        bool sparring;
        bool drinks;
    };
    // Strength and speed are tried with the player near, while healing works even at 90 away,
    // since it goes by the enemy's own health. The last case repeats the first with sparring on,
    // so only that flag can stop it.
    const Case cases[] = {
        {"strength against a player as strong, near", 2, 100.0f, 30.0f, false, true},
        {"strength, the player far", 2, 100.0f, 60.0f, false, false},
        {"speed when near", 3, 100.0f, 30.0f, false, true},
        {"healing when low", 0, 30.0f, 90.0f, false, true},
        {"healing while well", 0, 80.0f, 30.0f, false, false},
        {"never in practice", 2, 100.0f, 30.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = duel::duel_world();
        w.sparring = c.sparring;
        Fighter& e = w.fighters[1];
        e.carried_potion = c.potion;
        e.hp = c.enemy_hp;
        e.x = w.fighters[0].x + c.dx;
        StepEvents ev;
        w.drink_potions(ev);
        // Compares two truth values, so the cases that must not drink also prove that the enemy
        // still carries its potion.
        EXPECT_EQ(e.carried_potion == fighter::NO_POTION, c.drinks);
        EXPECT_EQ(ev.enemy_potions, c.drinks ? 1 : 0);
        if (c.drinks && c.potion == 2) { EXPECT_EQ(e.strength_ticks, 600); }
        if (c.drinks && c.potion == 3) { EXPECT_EQ(e.speed_ticks, 600); }
        if (c.drinks && c.potion == 0) { EXPECT_EQ(e.heal.ticks, 300); }
        EXPECT_EQ(ev.strength_potion + ev.speed_potion + ev.heal_potion, 0);  // the player's flags stay off
    }
}

}  // namespace
