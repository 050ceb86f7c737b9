// The fighter's stats and body as other modules see them, and what a fighter may use.
#include <gtest/gtest.h>

#include <bitset>
#include <optional>
#include <vector>

#include "sim/world/fighter.hpp"

using fighter::BodyKind;
using fighter::Stats;

TEST(Stats, DebugTextNamesEveryFieldInOrderWithShortestFloats) {
    struct Case {
        Stats stats;
        const char* text;
    };
    const Case cases[] = {
        {{100.0f, 150.0f, 1.0f, 1.0f, 1.0f}, "Stats { max_hp: 100.0, max_stamina: 150.0, attack: 1.0, speed: 1.0, weight: 1.0 }"},
        {{57.5f, 0.52f, 1.1f, 1.045f, 9.0f * 1.1f},
         "Stats { max_hp: 57.5, max_stamina: 0.52, attack: 1.1, speed: 1.045, weight: 9.900001 }"},
        {{0.0f, -2.25f, 1234567.0f, 0.1f, 16777216.0f},
         "Stats { max_hp: 0.0, max_stamina: -2.25, attack: 1234567.0, speed: 0.1, weight: 16777216.0 }"},
        // Very small and very large values take the exponent form.
        {{1e-5f, 2.5e16f, 1e-4f, 9.999999e15f, -3e20f},
         "Stats { max_hp: 1e-5, max_stamina: 2.5e16, attack: 0.0001, speed: 9999999000000000.0, weight: -3e20 }"},
    };
    for (const Case& c : cases) EXPECT_EQ(fighter::debug_text(c.stats), c.text);
}

TEST(BodyKind, IsReadAndWrittenByItsMemberName) {
    EXPECT_EQ(nota::member(BodyKind::Male).text, "Male");
    EXPECT_EQ(nota::member(BodyKind::Female).text, "Female");
    EXPECT_EQ(nota::read<BodyKind>(nota::parse("Female").value()).value(), BodyKind::Female);
    const auto bad = nota::read<BodyKind>(nota::parse("male").value());
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("enum BodyKind"), std::string::npos) << bad.error();
}

// What a fighter may use comes from a table by hand (kind, uses left, broken bottle): for every hand
// and book, each move must be allowed exactly as the item and book rules say, one by one and all at once.
TEST(CanUse, EveryHandAndBookAgreesWithTheItemAndBookRules) {
    using moves::MoveId;
    const combos::ComboBook books[] = {combos::ComboBook::basic(), combos::ComboBook::full(),
                                       combos::enemy_book(2, 30, 3)};
    std::vector<std::optional<items::Held>> hands = {std::nullopt};
    for (std::size_t k = 0; k < items::ITEM_KIND_COUNT; ++k)
        for (std::uint8_t uses : {0, 2})
            for (bool broken : {false, true})
                hands.push_back(items::Held{static_cast<items::ItemKind>(k), uses, 0, 1, broken});
    for (const auto& book : books) {
        for (const auto& held : hands) {
            SCOPED_TRACE(held ? static_cast<int>(held->kind) * 4 + held->uses + (held->bottle_broken ? 100 : 0) : -1);
            fighter::Fighter f = fighter::Fighter::fresh(0, 50.0f, {100.0f, 100.0f, 1.0f, 1.0f, 1.0f}, {}, 1);
            f.mind.book = book;
            f.held = held;
            const std::bitset<moves::MOVE_COUNT> all = f.usable_moves();
            for (std::size_t i = 0; i < moves::MOVE_COUNT; ++i) {
                const auto m = static_cast<MoveId>(i);
                const bool item_move = moves::is_weapon(m) || moves::is_throw(m) || moves::is_gun(m);
                bool want = items::allows(held, m);
                if (want && !item_move) want = book.knows_move(m);
                if (want && moves::is_weapon(m)) want = held && items::is_melee(held->kind) && items::opens_with(*held, m);
                ASSERT_EQ(f.can_use(m), want) << moves::name(m);
                ASSERT_EQ(all.test(i), want) << moves::name(m);
            }
        }
    }
}
