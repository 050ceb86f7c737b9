// The fixed scenes of the developer outputs: every set-up gives the same world each time, and the
// set-ups that hand out items, books and coins do what their pictures rely on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/dev/scenes.hpp"
#include "sim/catalog/combos.hpp"

namespace {

using items::ItemKind;
using world::World;

TEST(Scenes, EverySetUpGivesTheSameWorldTwice) {
    const std::pair<float, float> pts[5] = {{60, 11}, {70, 11}, {80, 11}, {90, 11}, {100, 11}};
    // The set-ups that take arguments are wrapped in lambdas so that all fit one type. The loot
    // one refers to pts, which lives as long as this list.
    const std::vector<std::pair<std::string, std::function<World()>>> setups = {
        {"lone", scenes::lone_world},
        {"pickup", scenes::pickup_demo},
        {"potion", scenes::potion_demo},
        {"weapon", [] { return scenes::weapon_demo(ItemKind::Spear, static_cast<std::uint8_t>(ItemKind::Knife)); }},
        {"potions", scenes::potions_demo},
        {"roster", scenes::roster_world},
        {"stance", [] { return scenes::stance_world(static_cast<std::uint8_t>(ItemKind::Bat)); }},
        {"defeat", scenes::primed_defeat},
        {"recovery", scenes::recovery_demo},
        {"knockdown", scenes::knockdown_demo},
        {"coin burst", scenes::coin_burst_demo},
        {"turnaround", scenes::turnaround_demo},
        {"bottle crack", scenes::bottle_crack_demo},
        {"stage one ko", scenes::stage_one_ko_demo},
        {"bottle broken", scenes::bottle_broken_demo},
        {"showcase", [] { return scenes::showcase(3, 10); }},
        {"loot", [&] { return scenes::loot_demo(40.0f, pts, static_cast<std::uint8_t>(ItemKind::Pistol)); }},
    };
    for (const auto& [name, make] : setups) {
        SCOPED_TRACE(name);
        const World a = make();
        const World b = make();
        EXPECT_EQ(a.fingerprint(), b.fingerprint());
        // The separate comparisons show which part of the world differs when the fingerprints do.
        EXPECT_EQ(a.fighters, b.fighters);
        EXPECT_EQ(a.items, b.items);
        EXPECT_EQ(a.coins, b.coins);
        EXPECT_EQ(a.tick, b.tick);
    }
}

TEST(Scenes, WeaponDemoHandsOutStartingUses) {
    struct Case {
        ItemKind player;
        std::uint8_t enemy;
        std::uint8_t player_uses;
        std::optional<std::uint8_t> enemy_uses;  // none: empty-handed
    };
    const Case cases[] = {
        {ItemKind::Stone, scenes::NO_ITEM, 5, std::nullopt},  // 3 + 3, capped at 5
        {ItemKind::Pistol, static_cast<std::uint8_t>(ItemKind::Rifle), 12, 16},
        {ItemKind::LaserRifle, static_cast<std::uint8_t>(ItemKind::Banana), 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.player));
        const World w = scenes::weapon_demo(c.player, c.enemy);
        // Asserted, because the lines below read through the optional.
        ASSERT_TRUE(w.fighters[0].held.has_value());
        EXPECT_EQ(w.fighters[0].held->kind, c.player);
        EXPECT_EQ(w.fighters[0].held->uses, c.player_uses);
        EXPECT_EQ(w.fighters[1].held.has_value(), c.enemy_uses.has_value());
        // An empty-handed enemy has no uses to read; the line above has already checked that he
        // holds nothing.
        if (c.enemy_uses) {
            EXPECT_EQ(w.fighters[1].held->uses, *c.enemy_uses);
        }
        // The scene has run 30 ticks when it is handed out, and the uses must still be the
        // starting ones.
        EXPECT_EQ(w.tick, 30u);
    }
}

TEST(Scenes, StanceWorldWithoutAnItemStillSteps) {
    const World w = scenes::stance_world(scenes::NO_ITEM);
    EXPECT_FALSE(w.fighters[0].held.has_value());
    EXPECT_EQ(w.tick, 30u);
    ASSERT_EQ(w.forced.size(), w.fighters.size());
    // An empty slot never equals an input, so this also proves that every fighter is given one. In
    // the roster scene below, slot 1 is empty.
    for (const auto& slot : w.forced) EXPECT_EQ(slot, scenes::idle_input());
}

TEST(Scenes, ShowcaseBooks) {
    const std::size_t all = combos::catalog().size();
    // With a second argument of 0 the enemy has just the basic book.
    EXPECT_EQ(scenes::showcase(3, 0).fighters[1].mind.book, combos::ComboBook::basic());
    // A number past the end of the catalogue must be accepted and give both fighters everything.
    const World full = scenes::showcase(3, all + 50);
    for (const auto& f : full.fighters) {
        for (std::size_t i = 0; i < all; ++i) {
            // A fresh copy for each combo, so one that is not fully known can't hide or cause a
            // failure at the next. If raising it to 8 changes nothing, it was there already.
            combos::ComboBook one = f.mind.book;
            one.set(i, 8);
            EXPECT_EQ(one, f.mind.book) << "combo " << i << " already fully known";
        }
    }
}

TEST(Scenes, LootDemoAndTheRoster) {
    const std::pair<float, float> pts[6] = {{50, 11}, {60, 11}, {70, 30}, {80, 11}, {90, 11}, {100, 11}};
    const World empty = scenes::loot_demo(30.0f, pts, scenes::NO_ITEM);
    EXPECT_FALSE(empty.fighters[0].held.has_value());
    // One coin for each point given, each worth 1, as the loop below checks.
    EXPECT_EQ(empty.coins.size(), 6u);
    // The fight is already won and the enemy gone, so the scene shows only the player and the
    // coins.
    EXPECT_EQ(empty.phase, world::FightPhase::Won);
    EXPECT_FLOAT_EQ(empty.fighters[0].x, 30.0f);
    for (const auto& c : empty.coins) {
        // The coins lie still from the start instead of falling first.
        EXPECT_TRUE(c.resting);
        EXPECT_EQ(c.age, 100);
        EXPECT_EQ(c.value, 1u);
    }
    EXPECT_FALSE(empty.fighters[1].present);

    const World roster = scenes::roster_world();
    // Asserted, as fighter 3 is read next.
    ASSERT_EQ(roster.fighters.size(), 7u);
    EXPECT_EQ(roster.fighters[3].atlas, "enemy2_male");
    EXPECT_EQ(roster.fighters[3].platform, 3);
    EXPECT_FLOAT_EQ(roster.fighters[3].y, 54.0f);
    EXPECT_EQ(roster.forced.size(), 7u);
    EXPECT_FALSE(roster.forced[1].has_value());
    // The formula is written out so that a change to the seeds shows up here. The product is
    // larger than 64 bits and wraps, which is well defined for unsigned numbers.
    EXPECT_EQ(scenes::roster_seed(0), (21ull * 0xD1B54A32D192ED03ull) ^ 0x9E3779B97F4A7C15ull);
}

}  // namespace
