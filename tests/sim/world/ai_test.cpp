// ai: the choice of attacks and combo links, the lean of a choice, and the reach estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/anim/rig.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/tables/items.hpp"
#include "sim/world/ai.hpp"
#include "sim/world/fighter.hpp"

namespace {

using fighter::Fighter;
using moves::MoveId;
using S = fighter::FighterState;

// Shared by the fighters that make builds, so a difference in the chosen move comes from distance,
// stamina, book, held item or seed and not from stats.
constexpr fighter::Stats PLAIN = {100.0f, 100.0f, 1.0f, 1.0f, 1.0f};
constexpr MoveId NO_MOVE = combos::NO_MOVE;

// The seed sets up the fighter's own rng, from which the choices draw, so two calls with equal
// arguments give fighters that decide alike. The default seed is fixed to keep the tests
// repeatable.
Fighter make(float x, std::uint64_t seed = 3, combos::ComboBook book = combos::ComboBook::full()) {
    fighter::Mind m;
    m.book = book;
    return Fighter::fresh(0, x, PLAIN, m, seed);
}

// The fields not set here keep their defaults. Tests that do not care about the count take 5 uses.
items::Held holding(items::ItemKind k, std::uint8_t uses = 5) {
    items::Held h;
    h.kind = k;
    h.uses = uses;
    return h;
}

TEST(AttackChoice, NothingWhenExhaustedOrOutOfReach) {
    const Fighter foe = make(92.0f);
    Fighter f = make(80.0f);
    // With the foe 12 away a move is on offer. This is the control for the next two checks:
    // without it their NO_MOVE could come from distance instead of the exhausted flag.
    EXPECT_NE(ai::pick_attack(f, foe, false, 0, 0), NO_MOVE);
    f.exhausted = true;
    EXPECT_EQ(ai::pick_attack(f, foe, false, 0, 0), NO_MOVE);
    EXPECT_EQ(ai::pick_attack(f, foe, false, 1, 0), NO_MOVE);
    // Far beyond every unarmed reach.
    Fighter g = make(10.0f);
    // The foe is 160 away and this fighter is not exhausted, so distance alone rules the moves
    // out.
    EXPECT_EQ(ai::pick_attack(g, make(170.0f), false, 0, 0), NO_MOVE);
}

TEST(AttackChoice, RecklessFightersPickMovesTheyCannotPayFor) {
    const Fighter foe = make(92.0f);
    Fighter careful = make(80.0f);
    careful.stamina = 2.0f;
    EXPECT_EQ(ai::pick_attack(careful, foe, false, 0, 0), NO_MOVE);
    // The copy differs from the careful fighter only in its flag, so the flag alone explains why
    // the same 2 stamina now yields a move.
    Fighter reckless = careful;
    reckless.reckless = true;
    const MoveId m = ai::pick_attack(reckless, foe, false, 0, 0);
    ASSERT_NE(m, NO_MOVE);
    EXPECT_GT(rig::move_def(m).stamina_cost + 4.0f, reckless.stamina);
    // A foe that is spent lowers the margin kept back: 4.5 stamina buys a cheap move again.
    Fighter spent_foe = foe;
    spent_foe.exhausted = true;
    Fighter low = make(80.0f, 3, combos::ComboBook::basic());
    // One above the cost of a jab lies between the two margins. Against a fresh foe a jab needs
    // its cost plus 4, so nothing is picked; against an exhausted foe the 1 left over is enough.
    low.stamina = rig::move_def(MoveId::Jab).stamina_cost + 1.0f;
    EXPECT_EQ(ai::pick_attack(low, foe, false, 0, 0), NO_MOVE);
    EXPECT_NE(ai::pick_attack(low, spent_foe, false, 0, 0), NO_MOVE);
}

TEST(AttackChoice, OnlyTheAirKickInTheAir) {
    struct Case {
        float dx, dy;
        MoveId want;
    };
    // The rows close in on the limits from both sides. Sideways the reach ends between 24.385277
    // and 24.5. The height limits are exclusive: a foe 5.9 above is kicked and one 6 above is not,
    // while below the limit is 24. The last row puts the foe on the left, where the kick is chosen
    // too.
    const Case cases[] = {
        {10.0f, 0.0f, MoveId::AirKick},   {24.385277f, 0.0f, MoveId::AirKick}, {24.5f, 0.0f, NO_MOVE},
        {10.0f, 5.9f, MoveId::AirKick},   {10.0f, 6.0f, NO_MOVE},              {10.0f, -23.9f, MoveId::AirKick},
        {10.0f, -24.0f, NO_MOVE},         {-10.0f, -5.0f, MoveId::AirKick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        Fighter f = make(80.0f);
        // The flag and the state are set together so that they agree, as the fighter is put in the
        // air by hand and not by a jump.
        f.on_ground = false;
        f.state = S::Air;
        f.y = 40.0f;
        Fighter foe = make(80.0f + c.dx);
        foe.y = 40.0f + c.dy;
        // pick_attack takes the fighter by reference and a draw advances its rng, so the value
        // before the call must be kept for the comparison.
        const std::uint64_t rng = f.rng;
        EXPECT_EQ(ai::pick_attack(f, foe, true, 2, 0), c.want);
        EXPECT_EQ(f.rng, rng);  // no draw in the air
    }
    // On the ground the air kick is never a candidate, whatever the seed.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Fighter f = make(80.0f, seed);
        // At 6 apart the foe is well inside the reach of about 24 found above, so distance cannot
        // be what keeps the air kick out. Several seeds are needed because a pick on the ground is
        // drawn.
        EXPECT_NE(ai::pick_attack(f, make(86.0f), false, 0, 0), MoveId::AirKick);
    }
}

TEST(AttackChoice, ThrowsAndShotsFollowTheHeldItem) {
    struct Case {
        items::ItemKind kind;
        float dx;
        MoveId want;
    };
    // A gun or a pile of stones at a distance only they reach; a grenade never from too close.
    const Case cases[] = {
        {items::ItemKind::Pistol, 60.0f, MoveId::PistolShot},
        {items::ItemKind::Stone, 60.0f, MoveId::StoneThrow},
        {items::ItemKind::Grenade, 30.0f, MoveId::StoneThrow},  // weighs 0 but stays the only candidate
        {items::ItemKind::Banana, 69.0f, MoveId::StoneThrow},    // past its best range, still in reach
        {items::ItemKind::Stone, 75.0f, NO_MOVE},                // beyond the throw's reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(items::name(c.kind)));
        // The foe stands at 40 + dx, so dx is the distance itself. The banana at 69 is past the 64
        // that ranged_reach gives it and is still thrown; the stone at 75 is past its 70 and is
        // refused.
        Fighter f = make(40.0f, 11, combos::ComboBook::basic());
        f.held = holding(c.kind);
        EXPECT_EQ(ai::pick_attack(f, make(40.0f + c.dx), false, 0, 0), c.want);
    }
    // Next to the foe a grenade is not thrown while a punch is at hand.
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Fighter f = make(40.0f, seed, combos::ComboBook::basic());
        f.held = holding(items::ItemKind::Grenade);
        // At 10 apart punches are candidates too, and beside them a weight of 0 leaves the throw
        // no share of the draw. In the grenade row above the same weight did not matter, as
        // nothing else could be picked.
        EXPECT_NE(ai::pick_attack(f, make(50.0f), false, 0, 0), MoveId::StoneThrow) << seed;
    }
}

TEST(AttackChoice, SameSeedSameChoices) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Fighter a = make(80.0f, seed);
        Fighter b = make(80.0f, seed);
        const Fighter foe = make(95.0f);
        // Five picks in a row with changing arguments, because each pick starts from the rng state
        // that the one before it left behind.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ai::pick_attack(a, foe, i % 2 == 0, i % 3, 1), ai::pick_attack(b, foe, i % 2 == 0, i % 3, 1));
        // Equal moves could hide an extra draw on one side; equal rng states rule that out.
        EXPECT_EQ(a.rng, b.rng);
    }
}

TEST(Lean, FactorsPullTowardPowerOrSpeedWithinAQuarter) {
    struct Case {
        std::string name;
        std::vector<ai::Feel> values;
        ai::Lean lean;
        std::vector<float> want;
    };
    // The wanted factors follow 1 + 0.25 * (ratio - 1). Lean 1 takes the first value over the
    // mean: 1 and 3 have mean 2, ratios 0.5 and 1.5, hence 0.875 and 1.125. Lean 2 takes the mean
    // over the second value: 10 and 30 have mean 20, ratios 2 and 0.667, hence 1.25 and 0.9167. A
    // mean of zero gives no ratio, so the factors stay at 1.
    const std::vector<Case> cases = {
        {"lean 0", {{1, 10}, {9, 20}}, 0, {1.0f, 1.0f}},
        {"power", {{1, 10}, {3, 10}}, 1, {0.875f, 1.125f}},
        {"power clamped", {{0, 10}, {10, 10}}, 1, {0.75f, 1.25f}},
        {"speed", {{5, 10}, {5, 30}}, 2, {1.25f, 0.9166667f}},
        {"no power at all", {{0, 10}, {0, 10}}, 1, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case wants -1, so an entry that lean_factors leaves unwritten fails the comparison.
        std::vector<float> out(c.values.size(), -1.0f);
        ai::lean_factors(c.values, c.values.size(), c.lean, out);
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.want[i]) << i;
    }
}

TEST(BladeChoice, DrawModCountWithoutLeanAndWeightedWithIt) {
    const std::span<const items::Combo> lists = items::combos(items::ItemKind::IronSword);
    ASSERT_GE(lists.size(), 3u);
    // Without a lean the draw wraps around the count: 7 mod 3 is 1.
    EXPECT_EQ(ai::blade_choice(lists, 3, 7, 0), 1u);
    // A single option takes the whole range, so even the highest draw with a lean gives index 0.
    EXPECT_EQ(ai::blade_choice(lists, 1, 250, 1), 0u);
    // With a lean every draw picks some option, the lowest draw the first and the highest the last, and
    // the draws are shared out by the factors.
    for (ai::Lean lean : {ai::Lean{1}, ai::Lean{2}}) {
        SCOPED_TRACE(int(lean));
        const std::size_t n = lists.size();
        std::vector<ai::Feel> feel;
        for (std::size_t i = 0; i < n; ++i) {
            float p = 0.0f;
            // A move whose hits are 0 still counts its damage once; otherwise it would add nothing
            // to the power of its list.
            for (MoveId m : lists[i]) p += float(std::max<int>(rig::move_def(m).hits, 1)) * rig::move_def(m).damage;
            feel.push_back(ai::Feel::of(lists[i], p));
        }
        std::vector<float> factor(n);
        ai::lean_factors(feel, n, lean, factor);
        float sum = 0.0f;
        for (float x : factor) sum += x;
        std::vector<int> count(n, 0);
        // Draws run from 0 to 250, which makes 251 of them, so the counts add up to 251.
        for (int d = 0; d <= 250; ++d) ++count[ai::blade_choice(lists, n, static_cast<std::uint8_t>(d), lean)];
        EXPECT_EQ(ai::blade_choice(lists, n, 0, lean), 0u);
        EXPECT_EQ(ai::blade_choice(lists, n, 250, lean), n - 1);
        // Each option should get its factor's part of the 251 draws. Three equal factors would
        // give 83.67 each, which whole draws cannot match, hence the tolerance of 1.5.
        for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(count[i], 251.0f * factor[i] / sum, 1.5f) << i;
    }
}

// A fighter in the cancel window of a move that hit.
Fighter linking(MoveId m, std::uint64_t seed = 3) {
    Fighter f = make(80.0f, seed);
    fighter::begin_attack(f, m, false);
    // A flag of 1 marks a hit. The cases in the next test use 0 for a miss and 2 for a block, and
    // neither of these links.
    f.state_flag = 1;
    const moves::MoveDef d = rig::move_def(m);
    // The first frame after the active ones: a startup of 4 and 3 active frames would give frame
    // 7. Any frame before it may still lie outside the window, as frame 0 does in the next test.
    f.frame = static_cast<std::uint8_t>(d.startup + d.active);
    return f;
}

TEST(Combo, FollowsTheBookOrTheBestFollowUp) {
    const combos::ComboDef& first = combos::catalog().front();
    const MoveId opener = first.moves[0];
    const Fighter foe = make(90.0f);
    // Already rolled for this attack, no combo picked: the book's best follow-up.
    Fighter f = linking(opener);
    // Matching ids tell ai::combo that this attack has had its roll. Without this line it would
    // roll now and could overwrite combo_stop and combo_pick, which are set by hand below.
    f.combo_attack = f.attack_id;
    f.combo_stop = false;
    f.combo_pick.reset();
    const auto in = ai::combo(f, foe, 0);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->attack, f.mind.book.best_followup(f.chain_moves()));
    EXPECT_EQ(in->dir, f.facing);
    // With a picked combo its own next step.
    f.combo_pick = 0;
    // Index 0 is the first combo of the catalog, the one the opener was taken from. Only the
    // opener has been made, so its second move comes next.
    EXPECT_EQ(ai::combo(f, foe, 0)->attack, first.moves[1]);
    // Stopped, not hit, outside the window, exhausted or short of stamina: no link.
    struct Case {
        std::string name;
        // A plain function pointer is enough because the lambdas capture nothing; each changes one
        // thing on the fighter it is given.
        void (*spoil)(Fighter&);
    };
    const Case cases[] = {
        {"stopped", [](Fighter& g) { g.combo_stop = true; }},
        {"missed", [](Fighter& g) { g.state_flag = 0; }},
        {"blocked", [](Fighter& g) { g.state_flag = 2; }},
        {"early", [](Fighter& g) { g.frame = 0; }},
        {"exhausted", [](Fighter& g) { g.exhausted = true; }},
        {"no stamina", [](Fighter& g) { g.stamina = 1.0f; }},
        {"not attacking", [](Fighter& g) { g.state = S::Idle; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fighter that has just linked, so the one change made to the
        // copy is the cause of the refusal.
        Fighter g = f;
        c.spoil(g);
        EXPECT_FALSE(ai::combo(g, foe, 0));
    }
}

TEST(Combo, RollsOncePerAttackAndPicksAReachableCombo) {
    const MoveId opener = combos::catalog().front().moves[0];
    const Fighter foe = make(90.0f);
    // Counts the seeds whose roll ends the chain. At 22 in 100, 200 seeds give about 44 with a
    // standard deviation near 6, so the bounds of 20 and 70 leave some four deviations on either
    // side.
    int stops = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Fighter f = linking(opener, seed);
        const auto first = ai::combo(f, foe, 1);
        EXPECT_EQ(f.combo_attack, f.attack_id);
        if (f.combo_stop) {
            ++stops;
            EXPECT_FALSE(first);
            continue;
        }
        ASSERT_TRUE(f.combo_pick);
        // The picked combo must fit the moves already made and have one left to follow them, or
        // the link would have nothing to play.
        EXPECT_NE(f.mind.book.next(*f.combo_pick, f.chain_moves()), NO_MOVE);
        // The next tick of the same attack draws nothing new.
        const std::uint64_t rng = f.rng;
        EXPECT_EQ(ai::combo(f, foe, 1), first);
        EXPECT_EQ(f.rng, rng);
    }
    EXPECT_GT(stops, 20);   // about 22 in 100
    EXPECT_LT(stops, 70);
}

TEST(Combo, WeaponCombosFollowTheBladePick) {
    Fighter f = make(80.0f);
    f.held = holding(items::ItemKind::IronSword);
    const std::span<const items::Combo> lists = items::combos(items::ItemKind::IronSword);
    const MoveId opener = lists[0][0];
    fighter::begin_attack(f, opener, false);
    f.state_flag = 1;
    // The window is timed by the definition with the sword applied, as the held item can change a
    // move's frames. The plain definition could put the fighter outside the window.
    const moves::MoveDef d = items::with_held(rig::move_def(opener), items::ItemKind::IronSword);
    f.frame = static_cast<std::uint8_t>(d.startup + d.active);
    f.combo_attack = f.attack_id;
    f.combo_stop = false;
    // Keeps the lists that start with this opener and go on after it, in their original order,
    // because the index worked out from blade_pick depends on that order.
    std::vector<items::Combo> options;
    for (const items::Combo& c : lists)
        if (c.size() > 1 && c[0] == opener) options.push_back(c);
    // Also guards the modulo below against a division by zero.
    ASSERT_FALSE(options.empty());
    // Twenty picks go past the number of options to show the wrap: with 3 options, pick 4 would
    // take option 1.
    for (std::uint8_t pick = 0; pick < 20; ++pick) {
        f.blade_pick = pick;
        const auto in = ai::combo(f, make(90.0f), 0);
        ASSERT_TRUE(in);
        EXPECT_EQ(in->attack, options[pick % options.size()][1]) << int(pick);
    }
}

TEST(Reach, SpacingRangedAndKiReach) {
    Fighter bare = make(80.0f, 3, combos::ComboBook::basic());
    const auto sp = ai::melee_spacing(bare);
    ASSERT_TRUE(sp);
    EXPECT_GE(sp->reach, 12.0f);
    // The three distances are fixed parts of the reach: a reach of 20 gives 10, 14 and 16.
    EXPECT_FLOAT_EQ(sp->near, 0.5f * sp->reach);
    EXPECT_FLOAT_EQ(sp->mid, 0.7f * sp->reach);
    EXPECT_FLOAT_EQ(sp->far, 0.8f * sp->reach);
    Fighter gun = bare;
    gun.held = holding(items::ItemKind::Pistol);
    // With a gun in hand there is no melee spacing at all, so callers must test the result before
    // reading it.
    EXPECT_FALSE(ai::melee_spacing(gun));
    Fighter zwei = bare;
    zwei.held = holding(items::ItemKind::Zweihander);
    ASSERT_TRUE(ai::melee_spacing(zwei));
    EXPECT_GT(ai::melee_spacing(zwei)->reach, sp->reach);

    struct Case {
        std::optional<items::ItemKind> kind;
        MoveId m;
        float want;
    };
    // An empty kind means bare hands. The pistol's value is worked out from its move definition
    // and cut at 70, so it follows a change to that definition.
    const Case cases[] = {
        {items::ItemKind::Banana, MoveId::StoneThrow, 64.0f},
        {items::ItemKind::Boomerang, MoveId::StoneThrow, 60.0f},
        {items::ItemKind::Stone, MoveId::StoneThrow, 70.0f},
        {std::nullopt, MoveId::Vanish, 70.0f},
        {items::ItemKind::Pistol, MoveId::PistolShot, std::min(moves::reach(rig::move_def(MoveId::PistolShot)), 70.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(moves::name(c.m)));
        Fighter f = bare;
        if (c.kind) f.held = holding(*c.kind);
        EXPECT_FLOAT_EQ(ai::ranged_reach(f, c.m), c.want);
    }

    EXPECT_FALSE(ai::ranged_ki_reach(bare).known);
    std::vector<combos::ComboDef> list(2);
    list[0].name = "Mixed";
    list[0].moves = {MoveId::Jab, MoveId::KiBlast};
    list[1].name = "Ki Pair";
    list[1].moves = {MoveId::KiBlast, MoveId::KiVolley};
    // The book refers to combos by their index in the catalog, so its entries are set while the
    // two-entry list stands in for it.
    combos::with_catalog(list, [&] {
        Fighter f = bare;
        f.mind.book.set(0, 2);
        // Entry 0 is known to both its moves, but it opens with a jab, so it gives no ranged ki
        // reach.
        EXPECT_FALSE(ai::ranged_ki_reach(f).known);
        f.mind.book.set(1, 1);
        EXPECT_FALSE(ai::ranged_ki_reach(f).known);
        f.mind.book.set(1, 2);
        // Entry 1 did not count at 1 and does at 2, when both its ki moves are covered. The reach
        // is the combo's gap over these two moves, cut at 80.
        EXPECT_EQ(ai::ranged_ki_reach(f), (ai::KiReach{true, std::min(combos::reach_gap(list[1].moves, 2), 80.0f)}));
        return 0;
    });
}

// The reach estimates read tables made once (by hand, and the built-in catalog's ki combos): the reach
// fold must agree with the move-by-move rule for every hand and book, the ki reach with a substitute
// copy of the catalog.
TEST(Reach, TablesAgreeWithTheMoveByMoveRules) {
    const combos::ComboBook books[] = {combos::ComboBook::basic(), combos::ComboBook::full(),
                                       combos::enemy_book(3, 80, 4)};
    const std::vector<combos::ComboDef> copy(combos::catalog().begin(), combos::catalog().end());
    for (const combos::ComboBook& book : books) {
        // The loop runs one step past the last item kind; that extra step leaves the hands empty.
        for (std::size_t k = 0; k <= items::ITEM_KIND_COUNT; ++k) {
            SCOPED_TRACE(k);
            Fighter f = make(80.0f, 3, book);
            if (k < items::ITEM_KIND_COUNT) f.held = holding(static_cast<items::ItemKind>(k));
            float fold = 0.0f;
            for (MoveId m : ai::MOVE_LIST) {
                // Each move is cut at 46 before the comparison, so the fold cannot exceed 46. The
                // spear throw and moves the fighter cannot use are left out, and with nothing
                // usable the result stays 0.
                const float r = std::min(ai::move_reach(f, m), 46.0f);
                if (r > fold && m != MoveId::SpearThrow && f.can_use(m)) fold = r;
            }
            // Exact equality is right here, since both sides select one capped reach and do not
            // add up floats.
            EXPECT_EQ(ai::reach_fold(f), fold);
            const ai::KiReach ki = ai::ranged_ki_reach(f);
            combos::with_catalog(copy, [&] { EXPECT_EQ(ai::ranged_ki_reach(f), ki); });
        }
    }
}

TEST(Reach, SpearThrowIsLethal) {
    Fighter f = make(80.0f);
    f.held = holding(items::ItemKind::Spear);
    const float d = 9.0f * items::info(items::ItemKind::Spear).damage_factor;
    Fighter foe = make(130.0f);
    // The throw must beat the foe's hp by a margin. At 1% of max hp below the damage it counts as
    // lethal; adding 0.5 leaves too little room, and the answer turns to no.
    foe.hp = d - 0.01f * foe.stats.max_hp;
    EXPECT_TRUE(ai::spear_throw_is_lethal(f, foe));
    foe.hp += 0.5f;
    EXPECT_FALSE(ai::spear_throw_is_lethal(f, foe));
    // Strength raises the throw's damage enough to win the margin back at the same hp.
    f.strength_ticks = 28;
    EXPECT_TRUE(ai::spear_throw_is_lethal(f, foe));
    // Healing foes are never finished by a throw, whatever their hp.
    foe.hp = 0.1f;
    // Strength is still running and the hp is far below the damage, so the healing alone turns the
    // answer to no.
    foe.heal.add(10.0f, 30);
    EXPECT_FALSE(ai::spear_throw_is_lethal(f, foe));
}

}  // namespace
