// The number and column formats of the developer tables: the same text on every build, "-" where a
// ratio has no value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/dev/textfmt.hpp"

namespace {

TEST(TextFormat, NumbersAndColumns) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {textfmt::zeros(7, 3), "007"},          {textfmt::zeros(1234, 2), "1234"},
        {textfmt::signed_num(0), "+0"},         {textfmt::signed_num(12), "+12"},
        {textfmt::signed_num(-3), "-3"},        {textfmt::right("ab", 5), "   ab"},
        {textfmt::right("abcdef", 3), "abcdef"}, {textfmt::left("ab", 4), "ab  "},
        {textfmt::fixed(0.125, 2), "0.12"},     {textfmt::fixed(0.375, 2), "0.38"},  // printf: the binary value, half to even
        {textfmt::fixed(2.675, 2), "2.67"},     {textfmt::fixed(-0.004, 2), "-0.00"},
        {textfmt::fixed(1.0, 0), "1"},          {textfmt::fixed(1e20, 1), "100000000000000000000.0"},
        {textfmt::ratio(1, 4, 2), "0.25"},      {textfmt::ratio(1, 0, 2), "-"},
        {textfmt::ratio(0, 0, 2), "-"},         {textfmt::fixed(std::nan(""), 2), "-"},
        {textfmt::fixed(std::numeric_limits<double>::infinity(), 2), "-"},
        {textfmt::unum(18446744073709551615ull), "18446744073709551615"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
