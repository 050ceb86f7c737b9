// The byte classes of a notation text: code, text, comment, exactly where the notation reader has them.
#include "sim/base/nota_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "sim/base/nota.hpp"

using nota_scan::Class;

namespace {

// One letter per class: c code, t text, l "//" comment, b block comment.
std::string letters(const std::vector<Class>& classes) {
    std::string out;
    for (Class c : classes) out += "ctlb"[static_cast<int>(c)];
    return out;
}

// The texts and characters of a value, in the order they stand in the source.
void collect(const nota::Value& v, std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>& out) {
    if (v.kind == nota::Kind::Str || v.kind == nota::Kind::Char) out.emplace_back(v.pos.line, v.pos.col, v.text);
    for (const nota::Value& item : v.items) collect(item, out);
}

struct Case {
    const char* why;
    std::string text;
    std::string classes;  // one letter per byte, then one for the end
};

const Case CASES[] = {
    {"plain code", "(a: 1)", "cccccc" "c"},
    {"a text with its quotes", R"(["x"])", "cttt" "c" "c"},
    {"a comment marker inside a text is text", R"(["a//b", "/*"])", "c" "tttttt" "cc" "tttt" "c" "c"},
    {"a quote inside a line comment is comment", "[1, // \"x\n2]", "cccc" "lllll" "ccc" "c"},
    {"a quote inside a block comment starts no text", "[/* \" */ 1]", "c" "bbbbbbb" "ccc" "c"},
    {"block comments nest", "[/* a /* b */ c */ 1]", "c" "bbbbbbbbbbbbbbbbb" "ccc" "c"},
    {"an escaped quote stays in the text", R"(["a\"b", 'x'])", "c" "tttttt" "cc" "ttt" "c" "c"},
    {"an escaped backslash ends before the quote", R"(["a\\", 1])", "c" "ttttt" "cccc" "c"},
    {"a character may be a double quote", R"(['"', "/*"])", "c" "ttt" "cc" "tttt" "c" "c"},
    {"a character may be an escaped apostrophe", R"(['\'', 1])", "c" "tttt" "cccc" "c"},
    {"an apostrophe inside a text opens nothing", R"(["it's", 1])", "c" "tttttt" "cccc" "c"},
    {"a line comment ends before its line feed, a CR is in it", "[1, // c\r\n2]", "cccc" "lllll" "ccc" "c"},
    {"a block comment keeps its CRLF", "[/*\r\n*/ 1]", "c" "bbbbbb" "ccc" "c"},
    {"a text runs over a CRLF", "[\"a\r\nb\"]", "c" "tttttt" "c" "c"},
    {"star slash outside a comment is code", "[2 ]", "cccc" "c"},
    {"an open text runs to the end", R"(["ab)", "c" "ttt" "t"},
    {"an open block comment runs to the end", "[/* a /* b */", "c" "bbbbbbbbbbbb" "b"},
    {"a line comment at the end closes there", "1 // x", "cc" "llll" "c"},
    {"a slash and a star apart are code", "[1 /\n* 2]", "ccccccccc" "c"},
};

}  // namespace

TEST(NotaScan, EveryByteHasTheClassTheReaderGivesIt) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(letters(nota_scan::classify(c.text)), c.classes);
    }
}

// On every text the reader takes: blanking the comment bytes reads the same value, and the text runs,
// each read alone, are the value's texts and characters in order.
TEST(NotaScan, AgreesWithTheReader) {
    for (const Case& c : CASES) {
        const auto read = nota::parse(c.text);
        if (!read) continue;  // the open ones
        SCOPED_TRACE(c.why);
        const std::vector<Class> classes = nota_scan::classify(c.text);

        std::string blanked = c.text;
        for (std::size_t i = 0; i < blanked.size(); ++i)
            if (nota_scan::is_comment(classes[i]) && blanked[i] != '\n') blanked[i] = ' ';
        const auto again = nota::parse(blanked);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(nota::compact(*again), nota::compact(*read));

        std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> in_value;
        collect(*read, in_value);
        std::sort(in_value.begin(), in_value.end());
        std::vector<std::string> expected, runs;
        for (const auto& t : in_value) expected.push_back(std::get<2>(t));
        for (std::size_t i = 0; i < c.text.size();) {
            if (classes[i] != Class::Text) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < c.text.size() && classes[end] == Class::Text) ++end;
            // Two literals side by side (never in a text the reader takes) would read as one run.
            const auto literal = nota::parse(c.text.substr(i, end - i));
            ASSERT_TRUE(literal) << literal.error();
            runs.push_back(literal->text);
            i = end;
        }
        EXPECT_EQ(runs, expected);
    }
}
