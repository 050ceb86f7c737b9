// Moves in nota texts: bare member names, read case-sensitively and written back the same.
#include "sim/tables/moves.hpp"
#include "sim/base/nota.hpp"

#include <gtest/gtest.h>

#include <vector>

using moves::MoveId;

// The value goes from member() straight into read(), so no text is parsed here; the compact form
// is only compared with the name.
TEST(MovesInNota, EveryMemberNameReadsAsItsMoveAndIsWrittenBackTheSame) {
    for (MoveId m : moves::ALL) {
        SCOPED_TRACE(std::string(moves::name(m)));
        const nota::Value written = nota::member(m);
        // The kind matters as much as the spelling: a quoted text with the same letters is refused
        // on reading, as the "Cross" case further down shows.
        EXPECT_EQ(written.kind, nota::Kind::Ident);
        EXPECT_EQ(nota::compact(written), moves::name(m));
        const auto read = nota::read<MoveId>(written);
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_EQ(*read, m);
    }
}

TEST(MovesInNota, AComboListReadsItsMovesInOrder) {
    const auto v = nota::parse("[Jab, Heavy, KiBeam, ZweiHalfThrust]");
    ASSERT_TRUE(v.has_value()) << v.error();
    const auto list = nota::read<std::vector<MoveId>>(*v);
    ASSERT_TRUE(list.has_value()) << list.error();
    EXPECT_EQ(*list, (std::vector<MoveId>{MoveId::Jab, MoveId::Heavy, MoveId::KiBeam, MoveId::ZweiHalfThrust}));
}

TEST(MovesInNota, ANameThatIsNoMemberIsRefusedListingTheMembers) {
    struct Case {
        const char* text;
        const char* why;
    };
    // Each of these texts is well-formed nota, so parse() must succeed and the refusal has to come
    // from read(), which alone knows the member type.
    const Case cases[] = {
        {"[Jab, jab]", "member names are case-sensitive"},
        {"[Overhand]", "a label is not a name"},
        {"[heavy]", "a clip name is not a name"},
        {"[Jab, \"Cross\"]", "a text is not a member"},
        {"[0]", "a number is not a member"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto v = nota::parse(c.text);
        ASSERT_TRUE(v.has_value()) << v.error();
        const auto list = nota::read<std::vector<MoveId>>(*v);
        ASSERT_FALSE(list.has_value());
        EXPECT_NE(list.error().find("enum MoveId"), std::string::npos) << list.error();
    }
    const auto v = nota::parse("[Jab, jab]");
    ASSERT_TRUE(v.has_value()) << v.error();
    const auto refused = nota::read<std::vector<MoveId>>(*v);
    ASSERT_FALSE(refused.has_value());
    const std::string& error = refused.error();
    EXPECT_NE(error.find("jab"), std::string::npos) << error;
    // The place is line and column, both counted from 1: in "[Jab, jab]" the bracket is column 1
    // and the lower-case j column 7.
    EXPECT_NE(error.find("1:7"), std::string::npos) << error;
    // The expected members are all 80, in value order.
    const auto jab = error.find("Jab");
    const auto cross = error.find("Cross");
    const auto last = error.find("ZweiHalfThrust");
    ASSERT_NE(jab, std::string::npos) << error;
    ASSERT_NE(last, std::string::npos) << error;
    // A missing "Cross" needs no assertion of its own: npos is the largest size_t, so it would
    // pass this line but fail the next one, where last is known to be found.
    EXPECT_LT(jab, cross);
    EXPECT_LT(cross, last);
}
