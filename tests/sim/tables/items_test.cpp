// Item kinds and held items: prices, damage, reach, combo look-ups, permission and the held hitbox.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "sim/tables/items.hpp"

namespace {

using items::Held;
using items::ItemKind;
using moves::MoveId;
using enum MoveId;

// The two zeros are the fuse and bottle_left, which the tests using this helper leave unset. Uses
// default to 0, so a gun or a stone must be given some before it counts as loaded.
Held holding(ItemKind k, std::uint8_t uses = 0, bool broken = false) { return Held{k, uses, 0, 0, broken}; }

// A combo is a view of moves stored elsewhere; the copy lets it be compared with a vector.
std::vector<MoveId> moves_of(items::Combo c) { return std::vector<MoveId>(c.begin(), c.end()); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Kinds, goods and prices

TEST(ItemKinds, ClassesAndComboCountsFollowTheTable) {
    // By kind value: the number of combo lists (0 for throwables and guns).
    constexpr std::array<std::size_t, items::ITEM_KIND_COUNT> counts = {6, 6, 7, 8, 0, 0, 0, 0, 6, 6, 0, 0, 0,
                                                                       9, 10, 7, 6, 6, 7, 10, 6, 6, 7, 6, 5};
    for (std::size_t i = 0; i < items::ITEM_KIND_COUNT; ++i) {
        const auto k = static_cast<ItemKind>(i);
        SCOPED_TRACE(std::string(items::name(k)));
        // A kind is a melee weapon exactly when it has combo lists, so giving lists to a gun or a
        // throwable would break the next check.
        EXPECT_EQ(items::combos(k).size(), counts[i]);
        EXPECT_EQ(items::is_melee(k), counts[i] > 0);
        // The three answers add up as 0 or 1, so a sum of 1 means that a kind belongs to exactly
        // one class.
        EXPECT_EQ(items::is_melee(k) + items::is_throwable(k) + items::is_gun(k), 1);
    }
    // Equal addresses show that the crowbar shares the bat's lists, so a change to the bat's moves
    // changes the crowbar's too.
    EXPECT_EQ(items::combos(ItemKind::Crowbar).data(), items::combos(ItemKind::Bat).data());
    // The kinds are numbered 0 to 24, so 25 is the first value past the tables. The look-ups must
    // answer no, or give an empty list, instead of reading beyond the end.
    const auto beyond = static_cast<ItemKind>(25);
    EXPECT_FALSE(items::is_melee(beyond) || items::is_throwable(beyond) || items::is_gun(beyond));
    EXPECT_TRUE(items::combos(beyond).empty());
}

TEST(Goods, BasePricesOfItemsAndPotions) {
    struct Case {
        std::uint8_t good;
        std::uint32_t price;
    };
    // Goods share one numbering: 0 to 24 are the item kinds, 25 to 28 the potions. 29 is neither
    // and costs 0.
    const Case cases[] = {{0, 15}, {3, 900}, {19, 6000}, {24, 12}, {25, 13}, {26, 10}, {27, 35}, {28, 30}, {29, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.good));
        EXPECT_EQ(items::base_price(items::Good{c.good}), c.price);
    }
    EXPECT_EQ(items::good(items::PotionKind::Heal).number, 25);
    EXPECT_EQ(items::good(items::PotionKind::Speed).number, 28);
    EXPECT_EQ(items::potion_of(items::Good{27}), items::PotionKind::Strength);
    // A good is an item or a potion but not both, so one of the two look-ups comes back empty for
    // 27, and both must for 29.
    EXPECT_EQ(items::item_of(items::Good{27}), std::nullopt);
    EXPECT_EQ(items::item_of(items::good(ItemKind::Bottle)), ItemKind::Bottle);
    EXPECT_EQ(items::potion_of(items::Good{29}), std::nullopt);
}

TEST(Goods, ItemPriceGrowsWithTheBestStageUpTo601) {
    // Growth starts after stage 1, so stages 0 and 1 both give the base price. Each later stage
    // multiplies it by 1.13: 15 × 1.13 = 16.95 at stage 2, 100 × 1.13 × 1.13 = 127.69 at stage 3.
    EXPECT_EQ(items::item_price(15, 0), 15u);
    EXPECT_EQ(items::item_price(15, 1), 15u);
    EXPECT_EQ(items::item_price(15, 2), 17u);  // round(16.95)
    EXPECT_EQ(items::item_price(100, 3), 128u);  // round(127.69)
    // Stage 601 still adds a step and 602 does not, which puts the limit exactly there. The
    // largest stage number must stop at the same price and not overflow.
    EXPECT_GT(items::item_price(15, 601), items::item_price(15, 600));
    EXPECT_EQ(items::item_price(15, 602), items::item_price(15, 601));
    EXPECT_EQ(items::item_price(15, 0xFFFFFFFFu), items::item_price(15, 601));
    // 600 steps of 1.13 multiply by about 2^106. With a base near 2^32 that makes about 2^138, too
    // much for 128 bits, while a base of 15 stays near 2^110 and fits.
    EXPECT_EQ(items::item_price(0xFFFFFFFFu, 601), money::U128_MAX) << "past 2^128 the price saturates";
}

// ---------------------------------------------------------------------------------------------------
// Damage

TEST(Damage, ThrownDamageUsesTheSinglePrecisionBase) {
    EXPECT_FLOAT_EQ(items::thrown_damage_base(ItemKind::IronSword), 10.35f);
    // Compared exactly, not nearly: the base has to be the product of two floats. Computing it in
    // double or storing a rounded 10.35 could change the last bit.
    EXPECT_EQ(items::thrown_damage_base(ItemKind::IronSword), 9.0f * 1.15f);
    EXPECT_FLOAT_EQ(items::thrown_damage_base(ItemKind::Bottle), 5.4f);
    EXPECT_EQ(items::thrown_damage_base(ItemKind::Pistol), 9.0f);
    EXPECT_EQ(items::thrown_damage_base(ItemKind::Spear), 9.0f * 1.1f);
    // In single precision 9 × 1.1 rounds to 9.900001, which is not the float nearest to 9.9.
    // Replacing the product with the tidy constant would fail here.
    EXPECT_NE(items::thrown_damage_base(ItemKind::Spear), 9.9f);
    EXPECT_EQ(items::spear_throw_damage(1.0f, 1.0f), 9.900001f);
    // The order of the factors is part of the result, because each product is rounded: first 1.3
    // times the base, then times 2.
    EXPECT_EQ(items::thrown_weapon_damage(ItemKind::IronSword, 1.3f, 2.0f), 1.3f * (9.0f * 1.15f) * 2.0f);
}

TEST(Damage, MovePartsAndAverageDamagePerSecond) {
    // The thrust stands at index 1 of the stick's slash and thrust list, and that index is the
    // second argument. The damage is 8 × 0.8 × 1.08 = 6.912 over 27 frames.
    const items::DpsPart thrust = items::move_dps_part(ItemKind::Stick, 1, SwordThrust);
    EXPECT_FLOAT_EQ(thrust.damage, 8.0f * 0.8f * 1.08f);
    EXPECT_EQ(thrust.frames, 27.0f);
    const items::DpsPart spin = items::move_dps_part(ItemKind::Brightsaber, 0, SwordSpin);  // two hits
    // The damage is the sum of both hits, 24 for the whole move, set against its 32 frames.
    EXPECT_FLOAT_EQ(spin.damage, 24.0f);
    EXPECT_EQ(spin.frames, 32.0f);

    EXPECT_NEAR(items::average_dps(ItemKind::Stick), 12.944829, 1e-4);
    // Guns and throwables have no combo lists, so there is nothing to average. The answer must be
    // a plain 0 and not the result of dividing zero by zero.
    for (ItemKind k : {ItemKind::Pistol, ItemKind::Rifle, ItemKind::Stone, ItemKind::Grenade})
        EXPECT_EQ(items::average_dps(k), 0.0f);
}

TEST(Damage, AnUpgradeIsAMeleeWeaponAFifteenthStronger) {
    // The candidate comes first and the item it would replace second, and swapping them turns the
    // answer round.
    EXPECT_TRUE(items::is_upgrade_over(ItemKind::Brightsaber, ItemKind::Stick));
    EXPECT_FALSE(items::is_upgrade_over(ItemKind::Stick, ItemKind::Brightsaber));
    // A weapon is no upgrade over its own kind, so equal strength is not enough.
    EXPECT_FALSE(items::is_upgrade_over(ItemKind::Stick, ItemKind::Stick));
    EXPECT_FALSE(items::is_upgrade_over(ItemKind::Stick, ItemKind::Pistol)) << "a gun is never compared";
    EXPECT_FALSE(items::is_upgrade_over(ItemKind::Pistol, ItemKind::Stone));
}

// ---------------------------------------------------------------------------------------------------
// Reach and the held hitbox

TEST(Reach, InFrontAndBehindByKindAndMove) {
    struct Case {
        ItemKind kind;
        MoveId move;
        float front;
        float back;
    };
    // Reach depends on the move as well as the kind. The long stick reaches 29 in front with a
    // swing or lunge, but its jab trades that for 17 in front and 14 behind. Guns and throwables
    // add nothing, and kind 200, outside the table, must give 0 on both sides.
    const Case cases[] = {
        {ItemKind::LongStick, PoleSwing, 29, 0},     {ItemKind::LongStick, PoleLunge, 29, 0},
        {ItemKind::LongStick, PoleJab, 17, 14},      {ItemKind::Zweihander, ZweiHalfJab, 22, 0},
        {ItemKind::Zweihander, ZweiHalfThrust, 22, 0}, {ItemKind::Zweihander, ZweiSlash, 26, 0},
        {ItemKind::BrightsaberPlus3, TwinSlash, 17, 14}, {ItemKind::Knife, KnifeJab, 8, 0},
        {ItemKind::Stick, SwordSlash, 10, 0},        {ItemKind::Bottle, SwordSlash, 6, 0},
        {ItemKind::Pistol, PistolShot, 0, 0},        {ItemKind::Boomerang, StoneThrow, 0, 0},
        {static_cast<ItemKind>(200), SwordSlash, 0, 0},
    };
    for (const Case& c : cases) {
        // The kind is printed as a number because one case holds a value that is no named kind.
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << moves::name(c.move));
        EXPECT_EQ(items::reach_for(c.kind, c.move), c.front);
        EXPECT_EQ(items::back_reach_for(c.kind, c.move), c.back);
    }
}

TEST(HeldHitbox, OnlyTheWidthChangesAndOnlyForTheKindsOwnMoves) {
    struct Case {
        const char* what;
        std::optional<ItemKind> kind;
        MoveId move;
        float width;
    };
    // A short weapon narrows the move's own box. For the bottle 9 comes off, then an amount that
    // depends on the move goes back on: the slash is 14 - 9 + 4.5 = 9.5, the low cut 20 - 9 = 11
    // with nothing added. The stick's slash goes from 14 to 9, but its sweep keeps 20, because
    // that move is in none of the stick's lists.
    const Case cases[] = {
        {"a whole bottle's slash", ItemKind::Bottle, SwordSlash, 14.0f - 9.0f + 4.5f},
        {"a bottle's rising cut", ItemKind::Bottle, SwordRise, 17.0f - 9.0f + 3.5f},
        {"a bottle's spin", ItemKind::Bottle, SwordSpin, 13.0f - 9.0f + 3.0f},
        {"a bottle's low cut", ItemKind::Bottle, SwordSweep, 20.0f - 9.0f},
        {"a stick's slash", ItemKind::Stick, SwordSlash, 9.0f},
        {"a crowbar's spin", ItemKind::Crowbar, SwordSpin, 13.0f - 3.0f},
        {"a move outside the stick's lists", ItemKind::Stick, SwordSweep, 20.0f},
        {"a knife keeps its width", ItemKind::Knife, KnifeJab, 12.0f},
        {"a blade keeps its width", ItemKind::IronSword, SwordSlash, 14.0f},
        {"a gun changes nothing", ItemKind::Pistol, PistolShot, 3.0f},
        {"a throwable changes nothing", ItemKind::Stone, StoneThrow, 3.0f},
        {"empty hands change nothing", std::nullopt, SwordSlash, 14.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unchanged definition is kept beside the adjusted one, so the checks below can show
        // that position, height and damage are the same in both.
        const moves::MoveDef base = moves::base_move_def(c.move);
        const moves::MoveDef d = items::with_held(base, c.kind);
        EXPECT_FLOAT_EQ(d.hitbox.w, c.width);
        EXPECT_EQ(d.hitbox.x, base.hitbox.x);
        EXPECT_EQ(d.hitbox.y, base.hitbox.y);
        EXPECT_EQ(d.hitbox.h, base.hitbox.h);
        EXPECT_EQ(d.damage, base.damage);
    }
}

// ---------------------------------------------------------------------------------------------------
// Combo look-ups

TEST(ComboLookups, LinksFollowTheKindsLists) {
    const std::array<MoveId, 1> slash = {SwordSlash};
    const std::array<MoveId, 1> rise = {SwordRise};
    const std::array<MoveId, 2> slash_thrust = {SwordSlash, SwordThrust};
    // A link holds when some list of the kind begins with the whole chain and has the next move
    // right after it. The stick has a list that opens with slash then rise, but none that opens
    // with rise then slash.
    EXPECT_TRUE(items::sword_links(ItemKind::Stick, slash, SwordRise));
    EXPECT_FALSE(items::sword_links(ItemKind::Stick, rise, SwordSlash));
    EXPECT_TRUE(items::sword_links(ItemKind::Stick, rise, SwordChop));
    EXPECT_TRUE(items::sword_links(ItemKind::Stick, rise, SwordThrust));
    // An empty chain asks for an opening move. The chop follows a rise but opens no list, while
    // the backhand does open one.
    EXPECT_FALSE(items::sword_links(ItemKind::Stick, {}, SwordChop));
    EXPECT_TRUE(items::sword_links(ItemKind::Stick, {}, SwordBackhand));
    EXPECT_FALSE(items::sword_links(ItemKind::Stick, slash_thrust, SwordSlash)) << "no list goes past its end";
    // A gun has no lists, so not even its own shot counts as a link.
    EXPECT_FALSE(items::sword_links(ItemKind::Pistol, {}, PistolShot));

    // opens_with looks at the first move of each list, has_cut at all of them. The magic sword's
    // wave comes later in a list, so the first says no and the second yes.
    EXPECT_TRUE(items::opens_with(ItemKind::MagicSword, SwordSweep));
    EXPECT_FALSE(items::opens_with(ItemKind::MagicSword, MagicWave));
    EXPECT_TRUE(items::has_cut(ItemKind::MagicSword, MagicWave));
    EXPECT_FALSE(items::has_cut(ItemKind::Brightsaber, MagicWave));
    EXPECT_EQ(moves_of(items::sword_combo(ItemKind::Stick)), (std::vector<MoveId>{SwordSlash, SwordThrust}));
    EXPECT_TRUE(items::sword_combo(ItemKind::Rifle).empty());
}

TEST(ComboLookups, ListsAfterAChainAreViewsOfTheConstantLists) {
    const std::array<MoveId, 1> rise = {SwordRise};
    // Two of the stick's lists begin with the rise, those at index 1 and 3, and they come back in
    // table order.
    const auto after = items::sword_combos_after(ItemKind::Stick, rise);
    ASSERT_EQ(after.size(), 2u);
    // Comparing addresses proves that the results point into the constant lists and are no copies.
    // They therefore stay valid after the returned vector is gone.
    EXPECT_EQ(after[0].data(), items::combos(ItemKind::Stick)[1].data());
    EXPECT_EQ(after[1].data(), items::combos(ItemKind::Stick)[3].data());
    // Every list begins with the empty chain, so all six come back.
    EXPECT_EQ(items::sword_combos_after(ItemKind::Stick, {}).size(), 6u);
    const std::array<MoveId, 2> whole = {SwordSlash, SwordThrust};
    EXPECT_TRUE(items::sword_combos_after(ItemKind::Stick, whole).empty()) << "a list must be longer than the chain";
    EXPECT_TRUE(items::sword_combos_after(ItemKind::Grenade, {}).empty());
}

TEST(ComboLookups, ABrokenBottleFightsWithItsOwnFiveLists) {
    const Held broken = holding(ItemKind::Bottle, 0, true);
    const Held whole = holding(ItemKind::Bottle);
    // The broken flag swaps in a separate table. The look-ups that take a held item see this flag;
    // those that take just a kind cannot, and answer for a whole bottle.
    EXPECT_EQ(items::combos(broken).data(), items::broken_bottle_combos().data());
    EXPECT_EQ(items::combos(whole).data(), items::combos(ItemKind::Bottle).data());
    EXPECT_EQ(items::combos(holding(ItemKind::Stick, 0, true)).data(), items::combos(ItemKind::Stick).data())
        << "the broken flag means nothing on another kind";
    EXPECT_TRUE(items::combos(holding(ItemKind::Pistol, 5)).empty());

    const std::array<MoveId, 1> jab = {KnifeJab};
    // Two of the broken bottle's lists go on after a jab, and one of them goes on with the stab.
    EXPECT_EQ(items::held_combos_after(broken, jab).size(), 2u);
    EXPECT_TRUE(items::held_sword_links(broken, jab, KnifeStab));
    // The whole bottle has sword moves and the broken one knife moves, so a jab cannot open a
    // chain for the first, nor a rising cut appear in any list of the second.
    EXPECT_FALSE(items::held_sword_links(whole, {}, KnifeJab));
    EXPECT_TRUE(items::opens_with(broken, KnifeStab));
    EXPECT_FALSE(items::has_cut(broken, SwordRise));
    EXPECT_TRUE(items::has_cut(whole, SwordRise));
}

// ---------------------------------------------------------------------------------------------------
// Permission

TEST(Allows, WhatAHeldItemPermits) {
    struct Case {
        const char* what;
        std::optional<Held> held;
        MoveId move;
        bool allowed;
    };
    // An empty optional stands for bare hands, which is not the same as holding an item with no
    // uses left.
    const std::optional<Held> none;
    // Shots need the matching gun with at least one use, and the gun hand cannot punch even when
    // the gun is empty. Stones and grenades are thrown with StoneThrow, and a stone needs a use
    // left. SpearThrow covers the spear and the bottle, whole or broken, and ignores uses. A melee
    // weapon allows the moves in its own lists, so the stick has no sweep. Some bare-hand moves,
    // such as the knee and the elbow, stay open to an armed fighter, while ki, the hop back and
    // others need empty hands.
    const Case cases[] = {
        {"bare hands: punches", none, Cross, true},
        {"bare hands: ki", none, KiBlast, true},
        {"bare hands: hop back", none, HopBack, true},
        {"bare hands: no weapon move", none, SwordSlash, false},
        {"bare hands: nothing to throw", none, StoneThrow, false},
        {"bare hands: nothing to shoot", none, PistolShot, false},
        {"bare hands: no spear to throw", none, SpearThrow, false},
        {"broken bottle: knife jab", holding(ItemKind::Bottle, 0, true), KnifeJab, true},
        {"broken bottle: knife stab", holding(ItemKind::Bottle, 0, true), KnifeStab, true},
        {"broken bottle: no knife slash", holding(ItemKind::Bottle, 0, true), KnifeSlash, false},
        {"broken bottle: no sword move", holding(ItemKind::Bottle, 0, true), SwordRise, false},
        {"broken bottle: thrown", holding(ItemKind::Bottle, 0, true), SpearThrow, true},
        {"whole bottle: sword move", holding(ItemKind::Bottle), SwordRise, true},
        {"whole bottle: no knife move", holding(ItemKind::Bottle), KnifeJab, false},
        {"whole bottle: thrown", holding(ItemKind::Bottle), SpearThrow, true},
        {"empty pistol: no shot", holding(ItemKind::Pistol, 0), PistolShot, false},
        {"empty pistol: not with the gun hand", holding(ItemKind::Pistol, 0), Cross, false},
        {"empty pistol: jab", holding(ItemKind::Pistol, 0), Jab, true},
        {"loaded pistol: shot", holding(ItemKind::Pistol, 3), PistolShot, true},
        {"loaded pistol: not the rifle's shot", holding(ItemKind::Pistol, 3), RifleBlast, false},
        {"loaded rifle", holding(ItemKind::Rifle, 1), RifleBlast, true},
        {"loaded laser rifle", holding(ItemKind::LaserRifle, 1), LaserBolt, true},
        {"stones: throw", holding(ItemKind::Stone, 1), StoneThrow, true},
        {"no stones left", holding(ItemKind::Stone, 0), StoneThrow, false},
        {"grenade: throw", holding(ItemKind::Grenade, 1), StoneThrow, true},
        {"stone: no weapon move", holding(ItemKind::Stone, 1), SwordSlash, false},
        {"spear: thrown with no uses", holding(ItemKind::Spear, 0), SpearThrow, true},
        {"spear: its own moves", holding(ItemKind::Spear), SpearLunge, true},
        {"stick: not thrown", holding(ItemKind::Stick), SpearThrow, false},
        {"stick: no stone throw", holding(ItemKind::Stick), StoneThrow, false},
        {"stick: its own moves", holding(ItemKind::Stick), SwordSlash, true},
        {"stick: not another weapon's moves", holding(ItemKind::Stick), SwordSweep, false},
        {"magic sword: wave", holding(ItemKind::MagicSword), MagicWave, true},
        {"brightsaber: no wave", holding(ItemKind::Brightsaber), MagicWave, false},
        {"armed: no ki blast", holding(ItemKind::Stick), KiBlast, false},
        {"armed: no ki bomb", holding(ItemKind::Stick), KiBomb, false},
        {"armed: no charged fist", holding(ItemKind::Stick), ChargeFist, false},
        {"armed: no hop back", holding(ItemKind::Stick), HopBack, false},
        {"armed: no nose whip", holding(ItemKind::Stick), NoseWhip, false},
        {"armed: no body hook", holding(ItemKind::Stick), BodyHook, false},
        {"armed: no rush punch", holding(ItemKind::Stick), RushPunch, false},
        {"armed: no rising dragon", holding(ItemKind::Stick), RisingUpper, false},
        {"armed: knee", holding(ItemKind::Stick), Knee, true},
        {"armed: heavy", holding(ItemKind::Stick), Heavy, true},
        {"armed: uppercut", holding(ItemKind::Stick), Special, true},
        {"armed: elbow", holding(ItemKind::Stick), Elbow, true},
        {"armed: flurry", holding(ItemKind::Stick), Flurry, true},
        {"armed: mach fists", holding(ItemKind::Stick), MachPunch, true},
        {"armed: roundhouse", holding(ItemKind::Stick), Roundhouse, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer depends on the held item and the move alone; whether the move may follow the
        // last one is left to the combo look-ups.
        EXPECT_EQ(items::allows(c.held, c.move), c.allowed);
    }
}

// ---------------------------------------------------------------------------------------------------
// Notation

TEST(ItemNotation, OlderNamesAreReadAsCurrentKinds) {
    struct Case {
        const char* text;
        ItemKind kind;
    };
    // Older names still have to load, so data written with them keeps its meaning. The last two
    // rows are current names and must read as themselves.
    const Case cases[] = {
        {"Lightsaber", ItemKind::Brightsaber},   {"LightsaberPlus", ItemKind::BrightsaberPlus},
        {"LightsaberPlus2", ItemKind::BrightsaberPlus2}, {"Shotgun", ItemKind::Rifle},
        {"Carbine", ItemKind::LaserRifle},       {"BrightsaberPlus3", ItemKind::BrightsaberPlus3},
        {"Bottle", ItemKind::Bottle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reading takes two steps, text to value and value to kind, and each can fail. Both are
        // asserted before the result is dereferenced, and the error text is shown on failure.
        const auto v = nota::parse(c.text);
        ASSERT_TRUE(v) << v.error();
        const auto k = nota::read<ItemKind>(*v);
        ASSERT_TRUE(k) << k.error();
        EXPECT_EQ(*k, c.kind);
    }
    // Writing uses the current name only, so an item read as Lightsaber is written back as
    // Brightsaber.
    EXPECT_EQ(nota::member(ItemKind::Brightsaber).text, "Brightsaber");
    EXPECT_EQ(nota::member(ItemKind::Rifle).text, "Rifle");
}

TEST(ItemNotation, AnUnknownNameFailsListingOldAndNewNames) {
    // Names match by exact case, so the lower-case word is a well-formed value but no kind. The
    // parse succeeds and the failure comes from the read.
    const auto k = nota::read<ItemKind>(nota::parse("stick").value());
    ASSERT_FALSE(k);
    const std::string& e = k.error();
    EXPECT_NE(e.find("stick"), std::string::npos) << e;
    EXPECT_NE(e.find("enum ItemKind"), std::string::npos) << e;
    // The positions show the order of the list in the message: an older name stands after its
    // current one and before the kinds that follow.
    const std::size_t bright = e.find("Brightsaber"), light = e.find("Lightsaber"), stone = e.find("Stone");
    // A missing word gives npos, the largest value, which would pass the first comparison, so its
    // presence is asserted before the order is checked.
    ASSERT_NE(light, std::string::npos) << e;
    EXPECT_LT(bright, light);
    EXPECT_LT(light, stone);
}

TEST(ItemNotation, AHeldItemIsARecordOfFiveFields) {
    // Every field gets a value other than its zero or false, so a field that is dropped or swapped
    // shows in the text or after the round trip. The bottle fields are written for a grenade too:
    // the record does not depend on the kind.
    const Held h{ItemKind::Grenade, 1, 400, 3, true};
    EXPECT_EQ(nota::compact(items::to_value(h)),
              "(kind: Grenade, uses: 1, fuse: 400, bottle_left: 3, bottle_broken: true)");
    // Reading the value back must give an equal item, so writer and reader have to agree on the
    // names of all five fields.
    const auto back = nota::read<Held>(items::to_value(h));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, h);
}
