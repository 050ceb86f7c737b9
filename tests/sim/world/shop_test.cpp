// The user's actions on a world: prices and buying of goods, upgrades and combo steps, the menu order of
// the goods, outfits, prestige and weapon experience.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/catalog/combos.hpp"
#include "sim/profile/economy.hpp"
#include "sim/profile/mastery.hpp"
#include "sim/world/world_state.hpp"

namespace {

using items::Held;
using items::ItemKind;
using profile::Profile;
using world::World;
using money::u128;

constexpr std::size_t HEAL = 25, ENERGY = 26, STRENGTH = 27, SPEED = 28;
constexpr std::size_t STICK = 0, GRENADE = 11, IRON_SWORD = 1, SABER3 = 19;

Profile plain_profile() {
    Profile p;
    p.ground_seed = 42;
    return p;
}

// A running world whose player holds nothing and whose purse and best stage are given.
World shop_world(u128 coins, std::uint32_t best = 1) {
    World w = World::create(5, plain_profile());
    w.profile.coins = coins;
    w.profile.best_stage = best;
    w.fighters[0].held.reset();
    w.profile.held.reset();
    return w;
}

TEST(ShopPrices, GrowWithTheBestStageUpToItsCap) {
    struct Case {
        std::uint32_t best;
        std::size_t good;
        u128 price;
    };
    const Case cases[] = {
        {1, STICK, 15},     {1, HEAL, 13},      {1, ENERGY, 10},    {1, SABER3, 6000},
        {0, STICK, 15},     // best stage 0 counts as 1
        {2, STICK, 17},     // 15 * 1.13 = 16.95
        {2, HEAL, 15},      // 14.69
        {2, SABER3, 6780},  // 6779.99997 with the single-precision growth
        {3, STICK, 19},     // 19.15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.best) + " good " + std::to_string(c.good));
        World w = shop_world(0, c.best);
        EXPECT_EQ(w.good_price(c.good), std::optional<u128>{c.price});
    }
    // the exponent stops at 600: best stages 601 and 700 cost the same, 600 costs 1.13 times less
    for (std::size_t g : {STICK, HEAL, SABER3}) {
        SCOPED_TRACE(g);
        const u128 at600 = *shop_world(0, 600).good_price(g);
        const u128 at601 = *shop_world(0, 601).good_price(g);
        EXPECT_EQ(at601, *shop_world(0, 700).good_price(g));
        EXPECT_GT(at601, at600);
        EXPECT_NEAR(money::to_double(at601) / money::to_double(at600), 1.13, 1e-6);
    }
    EXPECT_FALSE(shop_world(0).good_price(29));
}

TEST(ShopPrices, PotionsHaveNoPriceWhileFifteenAreStocked) {
    World w = shop_world(1000000);
    w.profile.potions = 5;
    w.profile.energy_potions = 4;
    w.profile.strength_potions = 3;
    w.profile.speed_potions = 2;
    EXPECT_TRUE(w.good_price(HEAL));
    w.profile.speed_potions = 3;  // 15 in all
    for (std::size_t g : {HEAL, ENERGY, STRENGTH, SPEED}) {
        SCOPED_TRACE(g);
        EXPECT_FALSE(w.good_price(g));
        EXPECT_FALSE(w.can_afford_good(g));
        EXPECT_FALSE(w.try_buy_good(g));
    }
    EXPECT_EQ(w.profile.coins.v, 1000000u);
    // the four potion places go behind every affordable good
    const std::vector<std::uint8_t> order = w.items_order();
    ASSERT_EQ(order.size(), 29u);
    const std::vector<std::uint8_t> tail(order.end() - 4, order.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST(ShopPrices, ItemsOrderPutsAffordablePlacesFirst) {
    // 15 coins at best stage 1 buy: healing 13 (place 0), energy 10 (1), bottle 12 (4), stick 15 (5),
    // stone 8 (22), banana 12 (23)
    World w = shop_world(15);
    std::vector<std::uint8_t> want = {0, 1, 4, 5, 22, 23};
    for (std::uint8_t p = 0; p < 29; ++p) {
        if (std::find(want.begin(), want.end(), p) == want.end()) want.push_back(p);
    }
    EXPECT_EQ(w.items_order(), want);
    // at best stage 2 the stick costs 17 and drops behind; healing costs 15 and stays
    const std::vector<std::uint8_t> later = shop_world(15, 2).items_order();
    EXPECT_EQ(std::vector<std::uint8_t>(later.begin(), later.begin() + 6),
              (std::vector<std::uint8_t>{0, 1, 4, 22, 23, 2}));
    // the place order maps back onto every good once
    std::vector<bool> seen(29, false);
    for (std::uint8_t g : world::SHOP_ORDER) seen.at(g) = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 29);
}

TEST(ShopBuy, GoodsGoToTheHandOrTheStockAndRefusalsChangeNothing) {
    World w = shop_world(1000);
    // a potion is stocked
    EXPECT_TRUE(w.try_buy_good(STRENGTH));
    EXPECT_EQ(w.profile.strength_potions, 1);
    EXPECT_EQ(w.profile.coins.v, 1000u - 35u);
    // a grenade pile at its cap takes the coins and stays at 3
    w.give(0, Held{ItemKind::Grenade, 3, 0, 0, false});
    const u128 before = w.profile.coins.v;
    EXPECT_TRUE(w.try_buy_good(GRENADE));
    EXPECT_EQ(w.profile.coins.v, before - 45u);
    EXPECT_EQ(w.fighters[0].held->uses, 3);
    EXPECT_TRUE(w.items.empty());
    // a sword bought while holding a rifle drops the rifle into the arena; the profile follows the hand
    w.give(0, Held{ItemKind::Rifle, 7, 0, 0, false});
    w.items.clear();
    EXPECT_TRUE(w.try_buy_good(IRON_SWORD));
    EXPECT_EQ(w.fighters[0].held, (Held{ItemKind::IronSword, 0, 0, 0, false}));
    EXPECT_EQ(w.profile.held, w.fighters[0].held);
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].kind, ItemKind::Rifle);
    EXPECT_EQ(w.items[0].uses, 7);
    // a bought throwable starts with its uses
    w.profile.coins = 1000;
    EXPECT_TRUE(w.try_buy_good(4));
    EXPECT_EQ(w.fighters[0].held, (Held{ItemKind::Stone, 3, 0, 0, false}));
    // too few coins: nothing changes
    w.profile.coins = 5;
    const World kept = w;
    EXPECT_FALSE(w.try_buy_good(STICK));
    EXPECT_FALSE(w.try_buy_good(HEAL));
    EXPECT_EQ(w.profile, kept.profile);
    EXPECT_EQ(w.fighters[0].held, kept.fighters[0].held);
}

TEST(ShopBuy, UpgradesPayTheirCostAndRefreshThePlayer) {
    World w = shop_world(1000);
    const float hp_before = w.fighters[0].stats.max_hp;
    EXPECT_TRUE(w.try_buy(0));
    EXPECT_EQ(w.profile.upgrades.hp, 1u);
    EXPECT_EQ(w.profile.coins.v, 1000u - 8u);  // round(7.5) away from zero
    EXPECT_FLOAT_EQ(w.fighters[0].stats.max_hp, hp_before + 8.0f);
    EXPECT_TRUE(w.try_buy(4));
    EXPECT_EQ(w.profile.upgrades.speed, 1u);
    // refused: no such upgrade, the level cap, too few coins
    const Profile kept = w.profile;
    EXPECT_FALSE(w.try_buy(5));
    w.profile.upgrades.attack = 200;
    EXPECT_FALSE(w.try_buy(2));
    w.profile.upgrades.attack = 0;
    w.profile.coins = 1;
    EXPECT_FALSE(w.try_buy(1));
    w.profile.coins = kept.coins;
    EXPECT_EQ(w.profile, kept);
}

TEST(ShopBuy, ComboStepsThenMasteryStepsAreBoughtByName) {
    const auto cat = combos::catalog();
    // the first combo that can be bought from a fresh profile
    World w = shop_world(money::U128_MAX / 2, 1);
    std::size_t n = cat.size();
    for (std::size_t i = 0; i < cat.size(); ++i) {
        if (economy::combo_state(w.profile, i).kind == economy::ComboState::Kind::NextStep) {
            n = i;
            break;
        }
    }
    ASSERT_LT(n, cat.size());
    const std::string& name = cat[n].name;
    const std::uint8_t length = static_cast<std::uint8_t>(cat[n].moves.size());
    std::uint32_t buys = 0;
    while (economy::combo_steps(w.profile, n) < length) {
        const u128 price = economy::combo_state(w.profile, n).price;
        const u128 before = w.profile.coins.v;
        ASSERT_TRUE(w.try_buy_combo(n));
        EXPECT_EQ(w.profile.coins.v, before - price);
        ++buys;
    }
    EXPECT_EQ(w.profile.combos[name], buys);
    EXPECT_EQ(w.profile.combo_buys, buys);
    EXPECT_EQ(w.fighters[0].mind.book, economy::book(w.profile));
    // then mastery, one step at a time, until nothing is left
    std::uint8_t mastered = 0;
    while (economy::combo_state(w.profile, n).kind == economy::ComboState::Kind::NextMastery) {
        ASSERT_TRUE(w.try_buy_combo(n));
        EXPECT_EQ(w.profile.mastery[name], ++mastered);
    }
    EXPECT_EQ(mastered, length);
    EXPECT_EQ(w.profile.combo_buys, buys);
    const Profile kept = w.profile;
    EXPECT_FALSE(w.try_buy_combo(n));        // all mastered
    EXPECT_FALSE(w.try_buy_combo(cat.size()));  // no such combo
    EXPECT_EQ(w.profile, kept);
    // too few coins
    World poor = shop_world(0);
    EXPECT_FALSE(poor.try_buy_combo(n));
    EXPECT_TRUE(poor.profile.combos.empty());
}

TEST(ShopOutfits, WearAndTakeOffUnlockedOutfitsOnly) {
    World w = shop_world(0);
    const std::vector<outfits::Outfit> all = w.outfits();
    ASSERT_GE(all.size(), 2u);
    const outfits::Outfit& a = all[0];
    const outfits::Outfit& b = all[1];
    EXPECT_FALSE(w.try_outfit(a.id));  // not unlocked
    w.profile.outfits.insert("no_such_enemy");
    EXPECT_FALSE(w.try_outfit("no_such_enemy"));  // unlocked but not in the catalog
    EXPECT_EQ(w.outfit_progress(a), (std::pair<std::uint32_t, std::uint32_t>{0, 10}));
    w.profile.outfit_streak[a.enemy] = 4;
    EXPECT_EQ(w.outfit_progress(a), (std::pair<std::uint32_t, std::uint32_t>{4, 10}));
    w.profile.outfit_streak[a.enemy] = 31;
    EXPECT_EQ(w.outfit_progress(a), (std::pair<std::uint32_t, std::uint32_t>{10, 10}));

    w.profile.outfits.insert(a.id);
    w.profile.outfits.insert(b.id);
    EXPECT_FALSE(w.outfit_progress(a));
    EXPECT_FALSE(w.worn_outfit());
    EXPECT_TRUE(w.try_outfit(a.id));
    EXPECT_EQ(w.worn_outfit(), a);
    EXPECT_TRUE(w.try_outfit(b.id));  // another one replaces it
    EXPECT_EQ(w.worn_outfit(), b);
    EXPECT_TRUE(w.try_outfit(b.id));  // the same one again takes it off
    EXPECT_FALSE(w.profile.outfit);
    w.profile.outfit = "gone";
    EXPECT_FALSE(w.worn_outfit());
}

TEST(ShopPrestige, BelowItsStageNothingChanges) {
    World w = World::at_stage(9, plain_profile(), 4);
    w.profile.coins = 12345;
    w.position.corner = profile::Corner::TopLeft;
    const std::uint64_t print = w.fingerprint();
    const Profile kept = w.profile;
    EXPECT_FALSE(w.prestige());
    EXPECT_EQ(w.profile, kept);
    EXPECT_EQ(w.fingerprint(), print);
    EXPECT_EQ(w.stage, 4u);
}

TEST(ShopPrestige, RebuildsTheWorldAndKeepsThePlacement) {
    World w = World::at_stage(9, plain_profile(), 12);
    w.profile.coins = 12345;
    w.profile.upgrades.hp = 7;
    w.profile.potions = 3;
    w.profile.weapon_xp[ItemKind::Stick] = 99;
    w.profile.outfits.insert("thug");
    w.give(0, Held{ItemKind::IronSword, 0, 0, 0, false});
    w.coins.push_back(world::GroundCoin{});
    w.tick = 500;
    device::Position placed;
    placed.monitor = "DISPLAY2";
    placed.corner = profile::Corner::TopLeft;
    placed.margin = 30;
    placed.always_on_top = false;
    placed.custom = true;
    placed.custom_spot = device::CustomSpot{};
    w.position = placed;
    Profile want = w.profile;
    ASSERT_TRUE(economy::prestige(want));

    ASSERT_TRUE(w.prestige());
    EXPECT_EQ(w.position, placed);
    EXPECT_EQ(w.profile, want);
    EXPECT_EQ(w.profile.prestiges, 1u);
    EXPECT_GT(w.profile.prestige_bonus, 0u);
    EXPECT_EQ(w.profile.coins.v, 0u);
    EXPECT_EQ(w.profile.best_stage, 1u);
    EXPECT_GE(w.profile.stage_record, 12u);
    EXPECT_EQ(w.profile.upgrades.hp, 0u);
    EXPECT_EQ(w.profile.potions, 0);
    EXPECT_TRUE(w.profile.weapon_xp.empty());
    EXPECT_FALSE(w.profile.held);
    EXPECT_TRUE(w.profile.outfits.contains("thug"));
    // the world is the one a new world from the same seed and profile is
    World fresh = World::create(9, want);
    fresh.position = placed;
    EXPECT_EQ(w.fingerprint(), fresh.fingerprint());
    EXPECT_EQ(w.stage, 1u);
    EXPECT_EQ(w.tick, 0u);
    EXPECT_TRUE(w.coins.empty());
    EXPECT_FALSE(w.fighters[0].held);
}

TEST(ShopWeaponXp, OnlyAHeldComboWeaponGainsAndTheDotsFollow) {
    World w = shop_world(0);
    w.gain_weapon_xp(100);  // empty hand
    EXPECT_TRUE(w.profile.weapon_xp.empty());
    w.give(0, Held{ItemKind::Pistol, 12, 0, 0, false});
    w.gain_weapon_xp(100);  // a gun
    EXPECT_TRUE(w.profile.weapon_xp.empty());
    w.give(0, Held{ItemKind::Stick, 0, 0, 0, false});
    w.gain_weapon_xp(0);
    EXPECT_TRUE(w.profile.weapon_xp.empty());
    w.gain_weapon_xp(100000);
    w.gain_weapon_xp(23);
    EXPECT_EQ(w.profile.weapon_xp[ItemKind::Stick], 100023u);
    ASSERT_TRUE(w.fighters[0].weapon_mastery);
    EXPECT_EQ(w.fighters[0].weapon_mastery->dots, mastery::by_combo(ItemKind::Stick, 100023));
    w.gain_weapon_xp(money::U128_MAX);  // saturates
    EXPECT_EQ(w.profile.weapon_xp[ItemKind::Stick], money::U128_MAX);
}

}  // namespace
