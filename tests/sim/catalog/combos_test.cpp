/*
 * Checks the combo rules from text to play: parsing and its error messages, measuring and ordering
 * chains, deriving enemy tier, enemy stage and power from a combo's place, and the books that
 * record how many steps of each place are known. Expected values come partly from numbers pinned
 * to the built-in catalog of 102 combos, so editing that catalog means updating counts, places and
 * power values in several tests. Small catalogs made by the text helpers are run through the
 * parser and, where a test needs one in use, installed for the length of a callback. A book stores
 * steps by place, so its answers depend on the catalog in use when it is asked.
 */
#include "sim/anim/rig.hpp"
#include "sim/catalog/combos.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include "tests/support/latch.hpp"
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "embedded.hpp"

namespace {

using combos::ComboBook;
using combos::ComboDef;
using combos::NO_MOVE;
using moves::MoveId;
using enum moves::MoveId;

// The gap expected when a chain leaves no move to measure. Subtracting 4 or 3 from a float this
// large rounds back to the same value, so the exact comparisons below hold either way.
constexpr float FLOAT_MAX = std::numeric_limits<float>::max();

// A combo text holding the given entries.
std::string text_of(const std::vector<std::string>& entries) {
    // Each entry, the last one too, is followed by a comma, so these tests also rely on the parser
    // taking a trailing comma before the closing bracket.
    std::string out = "(combos: [\n";
    for (const auto& e : entries) out += "    " + e + ",\n";
    return out + "])\n";
}

// Name, moves and unlock are pasted in unescaped. An empty moves string gives "moves: []", and a
// name holding a backslash and a t reaches the reader as an escape, which it turns into a real
// tab.
std::string entry(const std::string& name, const std::string& moves, const std::string& unlock = "Buy") {
    return "(name: \"" + name + "\", moves: [" + moves + "], unlock: " + unlock + ")";
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failed
// parse the caller gets an empty list, so callers that index into the result should assert its
// size first. The error is read only when the check fails.
std::vector<ComboDef> parsed(const std::string& text) {
    auto r = combos::parse(text);
    EXPECT_TRUE(r.has_value()) << r.error();
    return r.value_or(std::vector<ComboDef>{});
}

// The names of the entries of a combo text, in the order the text gives them.
std::vector<std::string> names_in_text(std::string_view text) {
    std::vector<std::string> names;
    // Matches only entries whose first field is the name, directly after the parenthesis. This
    // plain search owes nothing to the parser, which is what makes it a useful second opinion on
    // the order.
    const std::string_view key = "(name: \"";
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        const std::size_t start = at + key.size();
        // The name ends at the next quote, so an escaped quote inside a name would cut it short.
        // The string constructor from a string_view is explicit, which is why this is emplace_back
        // and not push_back.
        names.emplace_back(text.substr(start, text.find('"', start) - start));
    }
    return names;
}

// Reads the reach from the move data, so expectations built on it follow when a move is retuned,
// unlike the tests that pin gaps as numbers.
float reach_of(MoveId m) { return moves::reach(rig::move_def(m)); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The built-in catalog

// First in this file on purpose: the threads below race for the very first build of the catalog.
TEST(CatalogInUse, TheBuiltInCatalogIsBuiltOnceWhenThreadsAskAtOnce) {
    constexpr int THREADS = 8;
    // The count equals the number of worker threads; the main thread does not arrive. Holding them
    // all here makes their calls to catalog() overlap as closely as possible.
    test_support::Latch start(THREADS);
    // Sized before any thread starts, so each thread writes its own element and no lock is needed.
    // Growing the vector from the threads would be a data race.
    std::vector<const ComboDef*> seen(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // The index is captured by value because the loop changes it while earlier threads still
        // run. The rest is captured by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = combos::catalog().data();
        });
    }
    // Joining makes the writes to seen visible here. The main thread also asks for the catalog
    // only after this point; asking earlier would build it before the race and leave the threads
    // nothing to compete for.
    for (auto& t : threads) t.join();
    for (const ComboDef* p : seen) EXPECT_EQ(p, combos::CATALOG.get().data());
    EXPECT_EQ(combos::catalog().size(), 102u);
}

TEST(BuiltInText, HoldsTheHeaderAndOneLinePerEntry) {
    const std::string_view text = embedded::combos_nota();
    // Comment lines count as well, so adding or deleting one in the text changes this number just
    // as a new combo does.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 125);
    // The patterns spell out bare \n and exact indentation, so a text saved with \r\n line ends
    // fails here even though its combos are unchanged.
    EXPECT_TRUE(text.ends_with("    ],\n)\n"));
    EXPECT_TRUE(text.starts_with("// Tavvik combo strings."));
    EXPECT_NE(text.find("\n// moves:  2 to 8 moves (MoveId names, see sim/moves.hpp).\n"), std::string_view::npos);
    EXPECT_NE(text.find("\n(\n    combos: [\n        (name: \"One-Two\", moves: [Jab, Cross], unlock: Buy),\n"),
              std::string_view::npos);
    // A comment between entries must survive embedding: the text is compared as written, not as
    // parsed.
    EXPECT_NE(text.find("        // Two big overhands, a hop back, then the nose whip.\n"
                        "        (name: \"Tricky style\", moves: [Heavy, Heavy, HopBack, NoseWhip], unlock: Buy),\n"),
              std::string_view::npos);
}

TEST(BuiltInText, ParsesInto102CombosInTheOrderOfTheText) {
    const auto list = parsed(std::string(embedded::combos_nota()));
    const auto names = names_in_text(embedded::combos_nota());
    // These stop the test on a mismatch, because the loop indexes names by positions of list and
    // the checks after it read fixed places up to 96.
    ASSERT_EQ(list.size(), 102u);
    ASSERT_EQ(names.size(), 102u);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].name, names[i]) << "place " << i;
    EXPECT_EQ(list[2].unlock, combos::Unlock::at_stage(3));
    EXPECT_EQ(list[96].unlock, combos::Unlock::at_stage(50));
    EXPECT_EQ(list[0].moves, (std::vector<MoveId>{Jab, Cross}));
    EXPECT_EQ(list[29].moves, (std::vector<MoveId>{Heavy, Heavy, HopBack, NoseWhip}));

    // The catalog in use is that same list.
    const auto cat = combos::catalog();
    // The three-iterator std::equal below does not look at the second length, so the sizes have to
    // agree before it runs.
    ASSERT_EQ(cat.size(), list.size());
    EXPECT_TRUE(std::equal(cat.begin(), cat.end(), list.begin()));
}

TEST(BuiltInText, IsAlreadyInCatalogOrderAndWarnsOfNothing) {
    const auto cat = combos::catalog();
    std::vector<ComboDef> list(cat.begin(), cat.end());
    // With an even number of entries a reversal moves every one of them, so finish has to do the
    // whole ordering itself rather than keep a list that was already sorted.
    std::reverse(list.begin(), list.end());
    combos::finish(list);
    EXPECT_TRUE(std::equal(cat.begin(), cat.end(), list.begin(), list.end()));
    // Strictly less between neighbours means no two built-in combos tie. The order is therefore
    // unique, and the result of finish cannot depend on the order of its input.
    for (std::size_t i = 1; i < cat.size(); ++i)
        EXPECT_EQ(combos::place_order(cat[i - 1].moves, cat[i].moves), std::strong_ordering::less) << "place " << i;
    EXPECT_TRUE(combos::strength_warnings(cat).empty());
}

TEST(DerivedValues, FollowFromThePlaceInTheBuiltInCatalog) {
    struct Case {
        std::size_t place;
        const char* name;
        std::uint32_t tier;
        std::uint32_t stage;
        float power;
        float tolerance;  // 0: within one ulp
    };
    // Body Shot shows how power is derived. One-Two deals 11.5, so the target is 11.5 * 1.03 =
    // 11.845; the first move keeps its 4.5 and the follow-up of 7 must supply 7.345, giving a
    // power of about 1.049. NAN marks rows whose power is not checked.
    const Case cases[] = {
        {0, "One-Two", 1, 2, 1.0f, 0},
        {1, "Body Shot", 1, 3, (11.5f * 1.03f - 4.5f) / 7.0f, 0},
        {2, "Back Fist Rush", 2, 3, NAN, 0},
        {5, "Double Jab", 2, 5, NAN, 0},
        {8, "Sweep Axe", 3, 6, NAN, 0},
        {72, "Ki Barrage", 3, 38, 4.93f, 0.005f},
        {92, "Hamekameha", 3, 48, 6.74f, 0.005f},
        {101, "Supreme", 3, 53, NAN, 0},
    };
    const auto cat = combos::catalog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ComboDef& d = cat[c.place];
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.enemy_tier, c.tier);
        EXPECT_EQ(d.enemy_stage, c.stage);
        // NAN is unequal to everything, itself included, so a comparison with == could not find
        // these rows.
        if (std::isnan(c.power)) continue;
        if (c.tolerance == 0) EXPECT_FLOAT_EQ(d.power, c.power);
        else EXPECT_NEAR(d.power, c.power, c.tolerance);
    }
}

TEST(DerivedValues, EveryComboHitsAtLeastThreePercentHarderThanTheOneBefore) {
    const auto cat = combos::catalog();
    // The first place has no combo before it to outdo, so nothing is scaled.
    EXPECT_EQ(cat[0].power, 1.0f);
    for (std::size_t i = 1; i < cat.size(); ++i) {
        SCOPED_TRACE(cat[i].name);
        // Takes the damage of the previous combo after scaling, not its raw damage. Raises
        // therefore carry forward along the catalog, and changing one early combo can shift the
        // power of many later ones.
        const float before = cat[i - 1].total_damage() * 1.03f;
        const float after = cat[i].total_damage();
        // The small allowance covers float rounding in the scaled sum; without it, a combo raised
        // exactly to the target could miss it by a last digit.
        EXPECT_GE(after, before * (1.0f - 1e-6f));
        // A combo that already does more keeps power 1; the others scale their follow-up moves up.
        const auto [first, rest] = combos::split_raw_damage(cat[i].moves);
        if (first + rest >= before) EXPECT_EQ(cat[i].power, 1.0f);
        else EXPECT_GT(cat[i].power, 1.0f);
        // Tiers stay within 1 to 3, whatever the place or length of the combo.
        EXPECT_GE(cat[i].enemy_tier, 1u);
        EXPECT_LE(cat[i].enemy_tier, 3u);
    }
}

// ---------------------------------------------------------------------------------------------------
// Measures and order

TEST(Strength, RangedOnlyChainsCountUpToDoubleByTheirReachGap) {
    const std::vector<MoveId> barrage{KiBlast, KiBlast, KiVolley};
    // Worked values: the gaps of 98 and, further down, 84.5 both give the full factor of 2, so
    // 32.4 becomes 64.8 and 41 becomes 82. The larger gap earns nothing extra.
    EXPECT_FLOAT_EQ(combos::raw_damage(barrage), 32.4f);
    EXPECT_TRUE(combos::is_ranged_string(barrage));
    EXPECT_FLOAT_EQ(combos::reach_gap(barrage, 3), 98.0f);
    EXPECT_FLOAT_EQ(combos::strength(barrage), 64.8f);

    const std::vector<MoveId> hame{KiBlast, KiBeam, KiVolley};
    EXPECT_FLOAT_EQ(combos::raw_damage(hame), 41.0f);
    EXPECT_FLOAT_EQ(combos::reach_gap(hame, 3), 84.5f);
    EXPECT_FLOAT_EQ(combos::strength(hame), 82.0f);

    // One move that is not a ki shot makes the chain a melee chain: its strength is its raw damage.
    const std::vector<MoveId> mixed{KiBlast, KiBlast, Jab};
    EXPECT_FALSE(combos::is_ranged_string(mixed));
    EXPECT_EQ(combos::strength(mixed), combos::raw_damage(mixed));
    // Ki moves without a shot do not count as ranged.
    EXPECT_FALSE(combos::is_ranged_string(std::vector<MoveId>{KiBlast, Vanish}));
    // An empty chain has to be ruled out on its own account, since a test that all its moves are
    // shots would hold for a chain with no moves.
    EXPECT_FALSE(combos::is_ranged_string({}));
}

TEST(Strength, RawDamageOfNothingIsNegativeZeroAndSortsBelowZero) {
    const float none = combos::raw_damage({});
    // Negative zero compares equal to 0, so this check cannot tell the two apart and the sign bit
    // is tested as well.
    EXPECT_EQ(none, 0.0f);
    EXPECT_TRUE(std::signbit(none));
    EXPECT_EQ(combos::split_raw_damage({}), (std::pair<float, float>{0.0f, 0.0f}));
    // The split gives the first move alone and the sum of the others: 12.8 for Flurry, then 4.5 +
    // 7 = 11.5 for Jab and Cross. Power scales only the second part.
    const auto [first, rest] = combos::split_raw_damage(std::vector<MoveId>{Flurry, Jab, Cross});
    EXPECT_FLOAT_EQ(first, 12.8f);
    EXPECT_FLOAT_EQ(rest, 11.5f);
    // The empty chain (-0) is equal to itself and comes before any move.
    EXPECT_EQ(combos::place_order({}, {}), std::strong_ordering::equal);
    EXPECT_EQ(combos::place_order({}, std::vector<MoveId>{HopBack}), std::strong_ordering::less);
}

TEST(ReachGap, SkipsHopBacksAndTakesThreeMoreOffAfterOne) {
    struct Case {
        const char* rule;
        std::vector<MoveId> chain;
        std::uint8_t n;
        float gap;
    };
    const float knee = reach_of(Knee);
    const float sweep = reach_of(Sweep);
    // The two fixed amounts are separate: 4 comes off for any measured move, and 3 more once a hop
    // back lies within the first n moves, whether it stands before or after the measured one. For
    // HopBack, Knee with n = 2 that is the reach of Knee minus 7.
    const Case cases[] = {
        {"the smallest reach of the first n moves, minus 4", {Roundhouse, Knee, Sweep}, 3,
         std::min({reach_of(Roundhouse), knee, sweep}) - 4.0f},
        {"moves after the first n do not count", {Sweep, Knee}, 1, sweep - 4.0f},
        {"n = 0 looks at the first move", {Sweep, Knee}, 0, sweep - 4.0f},
        {"a hop back is left out and costs 3 more", {HopBack, Knee}, 2, knee - 4.0f - 3.0f},
        {"n beyond the length takes all moves", {Knee, HopBack}, 200, knee - 4.0f - 3.0f},
        {"a hop back after the first n moves costs nothing", {Knee, HopBack}, 1, knee - 4.0f},
        {"n = 0 never takes the 3 off", {Knee, HopBack}, 0, knee - 4.0f},
        {"an empty chain has no gap", {}, 3, FLOAT_MAX},
        {"only hop backs leave no gap", {HopBack, HopBack}, 2, FLOAT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Compared exactly, so the expected values must round the way reach_gap does; the table
        // takes off 4 and then 3 in that order.
        EXPECT_EQ(combos::reach_gap(c.chain, c.n), c.gap);
    }
    // The method on a combo must agree with the free function applied to its moves: 4 + 3 = 7 off
    // the reach of Knee.
    ComboDef def;
    def.moves = {HopBack, Knee};
    EXPECT_EQ(def.max_gap(2), knee - 7.0f);
}

TEST(PlaceOrder, StrengthThenLengthThenMoveIds) {
    const auto cat = combos::catalog();
    // The optional is dereferenced unchecked, so a name passed in must exist in the catalog in
    // use. The written return type keeps this a reference into the catalog; plain deduction would
    // copy the entry.
    const auto find = [&](std::string_view name) -> const ComboDef& { return cat[*combos::index_of(name)]; };
    // Equal strength (11.5) and length: Cross (1) is below BodyHook (11).
    EXPECT_EQ(find("One-Two").strength(), find("Body Shot").strength());
    EXPECT_EQ(combos::place_order(find("One-Two").moves, find("Body Shot").moves), std::strong_ordering::less);
    // The same pair the other way round must give the opposite answer, as sorting needs a
    // consistent order.
    EXPECT_EQ(combos::place_order(find("Body Shot").moves, find("One-Two").moves), std::strong_ordering::greater);
    // Equal strength: fewer moves first.
    EXPECT_EQ(find("Super Nova").strength(), find("Spirit Beam").strength());
    // Pins the lengths, so that with equal strength the check below really rests on the length
    // rule.
    EXPECT_EQ(find("Super Nova").moves.size(), 7u);
    EXPECT_EQ(find("Spirit Beam").moves.size(), 8u);
    EXPECT_EQ(combos::place_order(find("Super Nova").moves, find("Spirit Beam").moves), std::strong_ordering::less);
    // A chain is equal to itself.
    EXPECT_EQ(combos::place_order(find("Supreme").moves, find("Supreme").moves), std::strong_ordering::equal);
}

TEST(DerivedValues, EnemyTierAndStageOfAPlace) {
    struct Case {
        std::size_t place, len;
        std::uint32_t tier, stage;
    };
    // The stages here fit 2 + (place + 1) / 2 in whole numbers: place 16 gives 2 + 8 = 10, place
    // 101 gives 2 + 51 = 53. Length leaves the stage alone but can raise the tier: place 1 is tier
    // 2 with three moves and tier 3 with four. Tier does not simply climb with place, as place 2
    // is tier 2 and place 3 is tier 1.
    const Case cases[] = {
        {0, 2, 1, 2}, {2, 2, 2, 3}, {3, 2, 1, 4},  {7, 2, 2, 6},  {17, 2, 3, 11},
        {5, 3, 2, 5}, {1, 4, 3, 3}, {1, 3, 2, 3},  {16, 2, 3, 10}, {101, 8, 3, 53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "place " << c.place << ", " << c.len << " moves");
        EXPECT_EQ(combos::derived_enemy(c.place, c.len), (combos::EnemyKnows{c.tier, c.stage}));
    }
}

TEST(Finish, OrdersStablyAndFillsTheDerivedValues) {
    std::vector<ComboDef> none;
    // An empty list is valid input and must pass through, although there is no first entry to
    // start from.
    combos::finish(none);
    EXPECT_TRUE(none.empty());

    // The zero tier and stage are there to be overwritten, so the checks below cannot pass on
    // values that were already in the entry.
    std::vector<ComboDef> one{ComboDef{"Solo", {Jab, Cross, Heavy, Knee}, {}, 0, 0, 1.0f}};
    combos::finish(one);
    EXPECT_EQ(one[0].enemy_tier, 3u);  // four moves
    EXPECT_EQ(one[0].enemy_stage, 2u);
    EXPECT_EQ(one[0].power, 1.0f);

    // Entries that compare equal keep their input order.
    std::vector<ComboDef> list{
        ComboDef{"Strong", {Roundhouse, Roundhouse}, {}, 0, 0, 1.0f},
        ComboDef{"Twin A", {Jab, Cross}, {}, 0, 0, 1.0f},
        ComboDef{"Twin B", {Jab, Cross}, {}, 0, 0, 1.0f},
    };
    // The twins tie on strength, length and move ids, which leaves only a stable sort to keep A
    // before B. parse refuses two entries with the same moves, so a list built by hand is needed
    // to reach this case.
    combos::finish(list);
    EXPECT_EQ(list[0].name, "Twin A");
    EXPECT_EQ(list[1].name, "Twin B");
    EXPECT_EQ(list[2].name, "Strong");
    // Derived after sorting: Twin B started third with index 2 but now stands at place 1, and 2 +
    // (1 + 1) / 2 = 3.
    EXPECT_EQ(list[1].enemy_stage, 3u);
    // Twin B deals the same as Twin A: its follow-up (Cross) is raised to reach 1.03 times Twin A.
    EXPECT_FLOAT_EQ(list[1].total_damage(), 11.5f * 1.03f);
}

TEST(StrengthWarnings, NameEveryPlaceWhereAWeakerComboFollows) {
    const auto cat = combos::catalog();
    // Copies of the strongest and the weakest built-in combo, put the wrong way round. The message
    // prints strengths to one decimal and gives the place of the weaker, later entry.
    const std::vector<ComboDef> out_of_order{cat[*combos::index_of("Supreme")], cat[0]};
    EXPECT_EQ(combos::strength_warnings(out_of_order),
              std::vector<std::string>{"Supreme (106.3) is stronger than One-Two (11.5) after it (place 1)"});
    // A warning needs two neighbours, so a list of one entry or none yields nothing.
    EXPECT_TRUE(combos::strength_warnings(cat.first(1)).empty());
    EXPECT_TRUE(combos::strength_warnings({}).empty());
}

// ---------------------------------------------------------------------------------------------------
// Parsing and its messages

TEST(Parse, TheFileRecordMayBeNamedAndSkipsUnknownFields) {
    EXPECT_TRUE(parsed("(combos: [])").empty());
    EXPECT_TRUE(parsed("ComboFile(combos: [])").empty());
    // Unknown fields are skipped at the level of the whole record, even ones called enemy_tier and
    // enemy_stage. Inside an entry those same names are refused.
    EXPECT_TRUE(parsed("// a comment\n(version: 3, combos: [], enemy_tier: 2, enemy_stage: [1, 2]) // end\n").empty());
    const auto list = parsed(text_of({"RawCombo" + entry("Zero", "Knee, Jab", "Stage(0)")}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].unlock, combos::Unlock::at_stage(0));
    // The enemy stage comes from place 0 and is 2, regardless of the unlock stage of 0 given in
    // the text.
    EXPECT_EQ(list[0].enemy_stage, 2u);
}

TEST(Parse, AcceptsTheLimitsOfEachCheck) {
    // Each entry sits just inside a rule: 15 characters and 8 moves, an empty name, names that
    // differ only in case, the same moves in another order, a repeated move, and the largest
    // 32-bit stage. Space and ~ are the two ends of printable ASCII.
    const auto list = parsed(text_of({
        entry("Fifteen letters", "Jab, Cross, Heavy, Knee, Sweep, Elbow, BodyHook, LowKick"),  // 8 moves
        entry("", "Jab, Knee"),                                                                  // empty name
        entry("one-two", "Jab, Cross"),
        entry("One-Two", "Cross, Jab"),  // same moves in another order, a name differing in case
        entry("~ !", "Knee, Knee", "Stage(4294967295)"),
    }));
    EXPECT_EQ(list.size(), 5u);
}

TEST(Parse, EachCheckFailsWithItsExactMessage) {
    std::vector<std::string> many;
    // One entry over the limit, and each entry has too few moves. The message about the count must
    // win, which shows that it is checked before the entries are looked at.
    for (int i = 0; i < 129; ++i) many.push_back(entry("C" + std::to_string(i), "Jab"));  // each also bad
    // Breaks the length rule and the ground rule at once. Paired with an overlong name it shows
    // which of three failures is reported.
    const std::string nine = "Jab, Jab, Jab, Jab, Jab, Jab, Jab, Jab, AirKick";
    struct Case {
        const char* rule;
        std::string text;
        std::string message;
    };
    // Later rows fix the order of checks within an entry: number of moves, ground, name, duplicate
    // name, same moves. The last row shows that entries are finished one at a time: the third
    // breaks the earliest rule, yet the duplicate name in the second is reported.
    const Case cases[] = {
        {"more than 128 entries, before any entry is checked", text_of(many), "129 combos, at most 128"},
        {"one move", text_of({entry("One-Two", "Jab")}), "One-Two: 2 to 8 moves"},
        {"nine moves", text_of({entry("Long", "Jab, Jab, Jab, Jab, Jab, Jab, Jab, Jab, Jab")}), "Long: 2 to 8 moves"},
        {"no moves", text_of({entry("Empty", "")}), "Empty: 2 to 8 moves"},
        {"an air-only move", text_of({entry("One-Two", "Jab, AirKick")}), "One-Two: combos stay on the ground"},
        {"16 letters", text_of({entry("Sixteen letters!", "Jab, Cross")}),
         "Sixteen letters!: names are plain ASCII, at most 15 letters"},
        {"an accented letter", text_of({entry("Caf\u00e9", "Jab, Cross")}),
         "Caf\u00e9: names are plain ASCII, at most 15 letters"},
        {"a tab", text_of({entry("Tab\\there", "Jab, Cross")}),
         "Tab\there: names are plain ASCII, at most 15 letters"},
        {"a name given before", text_of({entry("One-Two", "Jab, Cross"), entry("One-Two", "Jab, Knee")}),
         "One-Two: duplicate name"},
        {"moves given before", text_of({entry("One-Two", "Jab, Cross"), entry("Again", "Jab, Cross")}),
         "Again: same moves as another combo"},
        {"several failures report the first check", text_of({entry("A very long name here", nine)}),
         "A very long name here: 2 to 8 moves"},
        {"the ground before the name", text_of({entry("A very long name here", "Jab, AirKick")}),
         "A very long name here: combos stay on the ground"},
        {"the name before duplicates", text_of({entry("Sixteen letters!", "Jab, Cross"),
                                                entry("Sixteen letters!", "Jab, Cross")}),
         "Sixteen letters!: names are plain ASCII, at most 15 letters"},
        {"the duplicate name before the same moves",
         text_of({entry("One-Two", "Jab, Cross"), entry("One-Two", "Jab, Cross")}), "One-Two: duplicate name"},
        {"entries are checked in file order",
         text_of({entry("First", "Jab, Cross"), entry("First", "Knee, Cross"), entry("Third", "Jab")}),
         "First: duplicate name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = combos::parse(c.text);
        // There is an error to read only if parsing failed, so a surprise success ends the test
        // here, and the remaining rows do not run.
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(Parse, HandSetEnemyValuesAreRefusedWithAHint) {
    // Ends with the opening parenthesis, so whatever follows it up to the closing one is the
    // reader's own message.
    const std::string prefix =
        "enemy_tier and enemy_stage are computed from the combo's place and are not set by hand; remove them (";
    struct Case {
        const char* field;
        std::string text;
    };
    const Case cases[] = {
        {"enemy_tier", "(combos: [(name: \"A\", moves: [Jab, Cross], unlock: Buy, enemy_tier: 1)])"},
        {"enemy_stage", "(combos: [(enemy_stage: 4, name: \"A\", moves: [Jab, Cross], unlock: Buy)])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const auto r = combos::parse(c.text);
        ASSERT_FALSE(r.has_value());
        const std::string& m = r.error();
        ASSERT_TRUE(m.starts_with(prefix)) << m;
        ASSERT_TRUE(m.ends_with(")")) << m;
        // The reader's own text stands inside the parentheses: it places and names the field.
        const std::string inner = m.substr(prefix.size(), m.size() - prefix.size() - 1);
        EXPECT_TRUE(inner.starts_with("1:")) << inner;
        EXPECT_NE(inner.find(c.field), std::string::npos) << inner;
    }
}

TEST(Parse, ReaderErrorsNameTheFieldOrValueAndItsPlace) {
    struct Case {
        const char* rule;
        std::string text;
        // Only fragments are compared, which leaves the reader free to change its wording as long
        // as the place and the named parts stay.
        std::vector<std::string> fragments;  // all must appear in the message
    };
    // Each text is a single line, so a reported place begins with \"1:\". The nesting row puts its
    // brackets in an unknown field of the record, which shows that the depth limit holds even for
    // values that would be skipped.
    const Case cases[] = {
        {"an unknown entry field lists the three fields",
         "(combos: [(name: \"A\", moves: [Jab, Cross], unlock: Buy, version: 1)])",
         {"1:", "version", "name", "moves", "unlock"}},
        {"a missing field, the first in the order name, moves, unlock", "(combos: [(unlock: Buy)])",
         {"1:", "name"}},
        {"a missing unlock", "(combos: [(name: \"A\", moves: [Jab, Cross])])", {"1:", "unlock"}},
        {"a missing list", "(version: 1)", {"1:", "combos"}},
        {"a field given twice", "(combos: [(name: \"A\", name: \"B\", moves: [Jab, Cross], unlock: Buy)])",
         {"1:", "name"}},
        {"another root name", "Combos(combos: [])", {"1:", "Combos"}},
        {"another entry name", "(combos: [Combo(name: \"A\", moves: [Jab, Cross], unlock: Buy)])",
         {"1:", "Combo"}},
        {"another unlock member", "(combos: [(name: \"A\", moves: [Jab, Cross], unlock: Free)])",
         {"1:", "Free", "Buy", "Stage"}},
        {"a move in lower case", "(combos: [(name: \"A\", moves: [jab, Cross], unlock: Buy)])",
         {"1:", "jab", "MoveId"}},
        {"a negative stage", "(combos: [(name: \"A\", moves: [Jab, Cross], unlock: Stage(-1))])", {"1:"}},
        {"a stage without its number", "(combos: [(name: \"A\", moves: [Jab, Cross], unlock: Stage)])",
         {"1:", "Stage"}},
        {"text after the record", "(combos: []) x", {"1:"}},
        {"nesting deeper than 128", "(combos: [], x: " + std::string(130, '[') + std::string(130, ']') + ")",
         {"1:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = combos::parse(c.text);
        ASSERT_FALSE(r.has_value());
        for (const auto& f : c.fragments) EXPECT_NE(r.error().find(f), std::string::npos) << r.error();
    }
}

// ---------------------------------------------------------------------------------------------------
// The catalog in use

TEST(CatalogInUse, ASubstituteNestsAndIsRestoredAndStaysOnItsThread) {
    const auto builtin = combos::CATALOG.get();
    // The substitute is used in place, as the pointer checks below show, so these lists have to
    // outlive the calls that install them.
    const auto outer = parsed(text_of({entry("Outer A", "Jab, Knee"), entry("Outer B", "Knee, Knee")}));
    const auto inner = parsed(text_of({entry("Inner", "Elbow, Knee")}));

    // The first latch delays the other thread until the substitute is installed, and the second
    // keeps the main thread inside with_catalog until the other has looked. Without the second,
    // the substitute might already be gone and the test would prove nothing.
    test_support::Latch installed(2);
    test_support::Latch checked(2);
    std::span<const ComboDef> other_thread_saw;
    std::thread other([&] {
        installed.arrive_and_wait();  // the main thread has its substitute now
        other_thread_saw = combos::catalog();
        checked.arrive_and_wait();
    });

    const int result = combos::with_catalog(outer, [&] {
        EXPECT_EQ(combos::catalog().data(), outer.data());
        EXPECT_EQ(combos::index_of("Outer B"), 1u);
        EXPECT_EQ(combos::index_of("One-Two"), std::nullopt);
        installed.arrive_and_wait();
        checked.arrive_and_wait();
        combos::with_catalog(inner, [&] {
            EXPECT_EQ(combos::catalog().data(), inner.data());
            EXPECT_EQ(combos::index_of("Inner"), 0u);
        });
        // Leaving the inner call must bring back the outer substitute, not the built-in catalog.
        EXPECT_EQ(combos::catalog().data(), outer.data());
        return 7;
    });
    // other_thread_saw is written without a lock, so it may be read only after this join.
    other.join();
    EXPECT_EQ(result, 7);
    EXPECT_EQ(other_thread_saw.data(), builtin.data());
    EXPECT_EQ(other_thread_saw.size(), 102u);
    EXPECT_EQ(combos::catalog().data(), builtin.data());

    // An empty substitute is a catalog too.
    combos::with_catalog({}, [] { EXPECT_TRUE(combos::catalog().empty()); });
}

TEST(CatalogInUse, TheSubstituteIsRemovedWhenTheActionLeavesEarly) {
    const auto sub = parsed(text_of({entry("Sub", "Jab, Knee")}));
    const auto run = [&](bool leave_early) {
        return combos::with_catalog(sub, [&]() -> int {
            if (leave_early) return 1;
            return 2;
        });
    };
    // The substitute holds a single entry, so finding 102 right after the call shows that it has
    // been removed.
    EXPECT_EQ(run(true), 1);
    EXPECT_EQ(combos::catalog().size(), 102u);
    // Nothing after the action runs when it throws, so the old catalog has to be put back during
    // stack unwinding.
    EXPECT_THROW(combos::with_catalog(sub, [] { throw std::runtime_error("unwind"); }), std::runtime_error);
    EXPECT_EQ(combos::catalog().data(), combos::CATALOG.get().data());
}

TEST(CatalogInUse, IndexOfComparesNamesByteForByte) {
    EXPECT_EQ(combos::index_of("One-Two"), 0u);
    EXPECT_EQ(combos::index_of("Supreme"), 101u);
    EXPECT_EQ(combos::index_of("Tricky style"), 29u);
    // A difference in case alone is a different name. This matches the parser, which accepts names
    // that differ only in case as two combos.
    EXPECT_EQ(combos::index_of("one-two"), std::nullopt);
    EXPECT_EQ(combos::index_of("Tricky Style"), std::nullopt);
    EXPECT_EQ(combos::index_of(""), std::nullopt);
}

TEST(CatalogInUse, TheStopMessageQuotesTheParseError) {
    // Quotes, backslashes and the line break in the parse error come out escaped, so the whole
    // message stays on one line.
    EXPECT_EQ(combos::catalog_stop_message("3:1: bad \"x\"\\y\n"),
              "assets/combos/combos.nota: \"3:1: bad \\\"x\\\"\\\\y\\n\"");
}

// ---------------------------------------------------------------------------------------------------
// Combo books

TEST(ComboBook, TheBasicBookKnowsOnlyTheBasicMoves) {
    const ComboBook book = ComboBook::basic();
    EXPECT_EQ(book, ComboBook{});
    EXPECT_EQ(book.total_steps(), 0u);
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(moves::name(m));
        // These eight moves are known without any combo. Knowing a move is separate from knowing
        // steps, so even Jab opens nothing and has no follow-up in this book.
        const bool basic = m == Jab || m == Cross || m == Heavy || m == AirKick || m == FrontKick || m == Knee ||
                           m == Sweep || m == Roundhouse;
        EXPECT_EQ(book.knows_move(m), basic);
        EXPECT_FALSE(book.opens(m));
        EXPECT_EQ(book.best_followup(std::vector<MoveId>{m}), NO_MOVE);
        EXPECT_EQ(book.next(0, std::vector<MoveId>{m}), NO_MOVE);
    }
    EXPECT_FALSE(book.knows_move(NO_MOVE));
}

TEST(ComboBook, TheFullBookKnowsEveryStep) {
    const ComboBook book = ComboBook::full();
    // The sum of the lengths of the built-in combos, so lengthening or shortening any of them
    // changes it.
    EXPECT_EQ(book.total_steps(), 553u);
    EXPECT_EQ(book.known_moves.count(), 32u);
    EXPECT_FALSE(book.knows_move(SwordSlash));
    EXPECT_TRUE(book.knows_move(KiBomb));
    EXPECT_TRUE(book.opens(Jab));
    // AirKick is a known basic move, but it can open no combo because the parser keeps air-only
    // moves out of them.
    EXPECT_FALSE(book.opens(AirKick));
    // Knowing every step brings no mastery; the two are recorded separately.
    EXPECT_EQ(book.mastered, ComboBook{}.mastered);
    // Every move of every combo is known.
    for (const ComboDef& c : combos::catalog())
        for (MoveId m : c.moves) EXPECT_TRUE(book.knows_move(m)) << c.name;
}

TEST(ComboBook, NextGivesTheKnownStepAfterTheChain) {
    const ComboBook book = ComboBook::full();
    struct Case {
        const char* rule;
        std::size_t place;
        std::vector<MoveId> chain;
        MoveId next;
    };
    // In a known combo the answer is the move at the index equal to the chain's length, provided
    // the chain matches its start. With 7 moves of place 101 matched, that is the eighth move,
    // KiBeam.
    const Case cases[] = {
        {"the step after the chain", 0, {Jab}, Cross},
        {"a chain as long as the known steps has no next", 0, {Jab, Cross}, NO_MOVE},
        {"an empty chain has no next", 0, {}, NO_MOVE},
        {"a chain that is not the combo's start", 0, {Cross}, NO_MOVE},
        {"deep inside a long combo", 101, {Jab, Vanish, Flurry, MachPunch, Tornado, ChargeFist, Vanish}, KiBeam},
        {"a place past the catalog", 102, {Jab}, NO_MOVE},
        {"a place past every book", 500, {Jab}, NO_MOVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(book.next(c.place, c.chain), c.next);
    }

    ComboBook partial;
    // The combo is Jab, Jab, Cross. With 2 steps known, Jab leads to the second Jab, but Cross is
    // the third step and stays out of reach.
    partial.set(5, 2);  // "Double Jab" to 2 of its 3 steps
    EXPECT_EQ(partial.next(5, std::vector<MoveId>{Jab}), Jab);
    EXPECT_EQ(partial.next(5, std::vector<MoveId>{Jab, Jab}), NO_MOVE);
    partial.set(0, 1);  // one known step links nothing
    EXPECT_EQ(partial.next(0, std::vector<MoveId>{Jab}), NO_MOVE);
}

TEST(ComboBook, BestFollowupComesFromTheComboKnownFurthest) {
    const ComboBook full = ComboBook::full();
    // "Last Flash" (place 67) is the first 8-step combo that starts with Jab.
    EXPECT_EQ(full.best_followup(std::vector<MoveId>{Jab}), Elbow);
    // "Light Speed" (7 steps).
    EXPECT_EQ(full.best_followup(std::vector<MoveId>{Jab, Cross}), BodyHook);
    EXPECT_EQ(full.best_followup({}), NO_MOVE);
    EXPECT_EQ(full.best_followup(std::vector<MoveId>{AirKick}), NO_MOVE);

    // Among equally known combos the earliest place wins.
    ComboBook book;
    // Place 1 is set before place 0 on purpose, to show that the place decides a tie and not the
    // order of learning.
    book.set(1, 2);  // Body Shot: Jab, BodyHook
    book.set(0, 2);  // One-Two: Jab, Cross
    EXPECT_EQ(book.best_followup(std::vector<MoveId>{Jab}), Cross);
    // Three known steps beat two, so the answer moves from Cross to Jab although this combo stands
    // at a later place.
    book.set(5, 3);  // Double Jab: Jab, Jab, Cross
    EXPECT_EQ(book.best_followup(std::vector<MoveId>{Jab}), Jab);
}

TEST(ComboBook, CancelsOnlyIntoAKnownNextStep) {
    const ComboBook full = ComboBook::full();
    // Any known next step will do, not just the best one: best_followup answers Elbow for this
    // same chain.
    EXPECT_TRUE(full.can_cancel(std::vector<MoveId>{Jab}, Cross));
    EXPECT_TRUE(full.can_cancel(std::vector<MoveId>{Jab}, BodyHook));
    EXPECT_FALSE(full.can_cancel(std::vector<MoveId>{Jab}, SwordSlash));
    EXPECT_FALSE(full.can_cancel({}, Jab));
    // 7 moves of "Supreme" may still cancel into its last; a chain of 8 never cancels.
    const std::vector<MoveId> supreme{Jab, Vanish, Flurry, MachPunch, Tornado, ChargeFist, Vanish, KiBeam};
    EXPECT_TRUE(full.can_cancel(std::span(supreme).first(7), KiBeam));
    EXPECT_FALSE(full.can_cancel(supreme, Jab));
    // "No move" is never a link, though most places have no next move.
    EXPECT_FALSE(full.can_cancel(std::vector<MoveId>{Jab}, NO_MOVE));
    EXPECT_FALSE(ComboBook::basic().can_cancel(std::vector<MoveId>{Jab}, Cross));
}

TEST(ComboBook, SetClampsAndNeverForgetsMoves) {
    ComboBook book;
    // The combo has 2 moves, so 5 is cut down to 2.
    book.set(0, 5);
    EXPECT_EQ(book.steps[0], 2);
    book.set(0, 0);
    EXPECT_EQ(book.steps[0], 0);
    EXPECT_TRUE(book.knows_move(Jab));
    EXPECT_TRUE(book.knows_move(Cross));

    const ComboBook before = book;
    // Places outside the catalog are ignored without an error. The comparison with the earlier
    // copy shows that steps, known moves and mastery are all untouched.
    book.set(200, 3);
    book.set(102, 3);
    book.set_mastered(200, 3);
    EXPECT_EQ(book, before);

    // Moves are learnt up to the number of steps set, so one step teaches Elbow and leaves Special
    // unknown.
    book.set(14, 1);  // "Elbow Launcher": only its first move is learnt
    EXPECT_TRUE(book.knows_move(Elbow));
    EXPECT_FALSE(book.knows_move(Special));

    book.set(0, 2);
    // Mastery cannot exceed the steps known: 9 becomes 2, and at a place with no steps it stays 0.
    book.set_mastered(0, 9);
    EXPECT_EQ(book.mastered[0], 2);
    book.set_mastered(3, 2);  // no steps yet, so no mastery
    EXPECT_EQ(book.mastered[3], 0);
}

// The built-in catalog answers `opens` from a table of its places by first move; a substitute list is
// searched place by place. The same list must give the same answers either way, and `openers` the same
// answers for every move at once.
TEST(ComboBook, OpensTheSameFromTheBuiltInTableAsFromTheList) {
    ComboBook some = ComboBook::basic();
    some.set(0, 2);
    some.set(5, 1);
    some.set(40, 3);
    const ComboBook books[] = {ComboBook::basic(), ComboBook::full(), some, combos::enemy_book(3, 60, 4)};
    // A separate copy with the same content. Installing it makes the book work from a substitute
    // list while the right answers stay the same.
    const std::vector<ComboDef> copy(combos::catalog().begin(), combos::catalog().end());
    for (const ComboBook& book : books) {
        std::vector<bool> built_in;
        for (std::size_t m = 0; m <= moves::MOVE_COUNT; ++m) built_in.push_back(book.opens(static_cast<MoveId>(m)));
        const std::bitset<256> openers = book.openers();
        // Covers the whole bitset. The range test comes first, so built_in is not read past its
        // end, and bits above MOVE_COUNT must be clear.
        for (std::size_t m = 0; m < 256; ++m)
            EXPECT_EQ(openers.test(m), m <= moves::MOVE_COUNT && built_in[m]) << m;
        combos::with_catalog(copy, [&] {
            for (std::size_t m = 0; m <= moves::MOVE_COUNT; ++m)
                EXPECT_EQ(book.opens(static_cast<MoveId>(m)), built_in[m]) << m;
            EXPECT_EQ(book.openers(), openers);
        });
        // A book opens something exactly when it knows at least one step; a single step is enough
        // to open, though not to link.
        EXPECT_EQ(std::count(built_in.begin(), built_in.end(), true) > 0, book.total_steps() > 0);
    }
}

TEST(ComboBook, MasteredLinkPrefersTheHintedPlaceWhenItQualifies) {
    ComboBook book;
    book.set(0, 2);
    // Mastery of 1 against 2 known steps: a chain of one move counts as mastered, a chain of two
    // does not.
    book.set_mastered(0, 1);
    struct Case {
        const char* rule;
        std::optional<std::size_t> place;
        std::vector<MoveId> chain;
        bool mastered;
    };
    // A hint qualifies when its known steps begin with the chain. Place 5 has no known steps in
    // this book, so that hint is dropped and the search finds the mastered step at place 0.
    const Case cases[] = {
        {"the mastered first step", std::nullopt, {Jab}, true},
        {"the unmastered second step", std::nullopt, {Jab, Cross}, false},
        {"the hinted place decides alone", 0, {Jab, Cross}, false},
        {"a hint that does not qualify searches every place", 5, {Jab}, true},
        {"a hint outside the catalog searches every place", 300, {Jab}, true},
        {"an empty chain", 0, {}, false},
        {"a chain no combo starts with", std::nullopt, {Cross}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(book.mastered_link(c.place, c.chain), c.mastered);
    }

    // A qualifying hint that is not mastered answers false even when another place is mastered.
    book.set(1, 2);  // "Body Shot": Jab, BodyHook, nothing mastered
    EXPECT_FALSE(book.mastered_link(1, std::vector<MoveId>{Jab}));
    EXPECT_TRUE(book.mastered_link(std::nullopt, std::vector<MoveId>{Jab}));
}

TEST(EnemyBooks, EnemiesKnowMoreStepsFromStage19) {
    struct Case {
        std::uint32_t stage;
        std::uint8_t combo_len;
        std::uint8_t steps;
    };
    // From the rows, the extra steps are 0 up to stage 18, 1 at 19 and 2 at 25. Growth stops at 8
    // but never shortens a longer base: 2 grows to 8, while 12 stays 12. The rows with the largest
    // stage guard against wrapping, including a base of 255.
    const Case cases[] = {
        {18, 2, 2}, {19, 2, 3},  {24, 2, 3}, {25, 2, 4}, {60, 2, 8},
        {60, 12, 12}, {1, 0, 0}, {0xFFFFFFFF, 2, 8}, {0xFFFFFFFF, 255, 255}, {19, 8, 8},
    };
    for (const auto& c : cases) {
        // Converted to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << ", combo_len " << int(c.combo_len));
        EXPECT_EQ(combos::enemy_combo_len(c.stage, c.combo_len), c.steps);
    }
}

TEST(EnemyBooks, KnowTheCombosTheirTierAndStageReach) {
    struct Case {
        std::uint32_t tier, stage;
        std::uint8_t combo_len;
        std::vector<std::size_t> places;
    };
    // A combo is known when both the tier and the stage of the enemy reach its own. At tier 1,
    // stage 5, place 2 is missing because it is tier 2. At tier 2, stage 5, the list ends at place
    // 6, since place 7 needs stage 6.
    const Case cases[] = {
        {1, 2, 2, {0}},
        {1, 5, 2, {0, 1, 3}},
        {2, 5, 2, {0, 1, 2, 3, 4, 5, 6}},
        {3, 10, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {0, 60, 2, {}},
    };
    const auto cat = combos::catalog();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tier " << c.tier << ", stage " << c.stage);
        const ComboBook book = combos::enemy_book(c.tier, c.stage, c.combo_len);
        const std::uint8_t n = combos::enemy_combo_len(c.stage, c.combo_len);
        for (std::size_t i = 0; i < combos::MAX_COMBOS; ++i) {
            const bool known = std::find(c.places.begin(), c.places.end(), i) != c.places.end();
            // The catalog is read only for places listed as known, so the loop can run over every
            // slot of the book, including those past the last combo.
            EXPECT_EQ(book.steps[i], known ? std::min<std::size_t>(n, cat[i].moves.size()) : 0u) << "place " << i;
            EXPECT_EQ(book.mastered[i], 0);
        }
    }
    // Tier 3 at stage 53 knows every step of the whole catalog.
    EXPECT_EQ(combos::enemy_book(3, 53, 8), ComboBook::full());
}

TEST(ComboBook, AnswersFollowTheCatalogInUse) {
    const auto sub = parsed(text_of({entry("Sub", "Elbow, Knee, Sweep")}));
    // The book is made inside the callback because full() and set() also go by the catalog in use.
    // Place 0 now means Sub, so a book filled under another catalog would have its steps read
    // against the wrong combos.
    combos::with_catalog(sub, [] {
        ComboBook book = ComboBook::full();
        EXPECT_EQ(book.total_steps(), 3u);
        EXPECT_EQ(book.next(0, std::vector<MoveId>{Elbow}), Knee);
        EXPECT_TRUE(book.opens(Elbow));
        EXPECT_FALSE(book.opens(Jab));
        book.set(1, 2);  // no place 1 in this catalog
        EXPECT_EQ(book.steps[1], 0);
    });
}
