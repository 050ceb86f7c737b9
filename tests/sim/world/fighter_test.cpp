// The fighter's stats and body as other modules see them.
#include <gtest/gtest.h>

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
