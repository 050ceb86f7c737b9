// The comment-keeping rewrite of the combo file: on the shipped file and on small fixtures, every line
// that is not an entry stays byte for byte, and each edit changes only the lines it must.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/content/combos.hpp"
#include "tests/support/files.hpp"

using editor::combos::Item;
using editor::combos::patch_text;
using editor::combos::render_combo;
using enum moves::MoveId;
using Unlock = ::combos::Unlock;

namespace {

// The tests below look up combos of the real file by name, such as "Body Shot" and "Leg Breaker".
// Renaming or removing one of those in the assets makes these tests fail.
std::string shipped_text() {
    return test_support::read_all(std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets/combos/combos.nota");
}

// Splits at line feeds only, so a carriage return stays part of its line. A final line feed gives
// an empty last element: "a\nb\n" becomes "a", "b" and "". Empty text gives one empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) return out;
        start = nl + 1;
    }
}

// The inverse of lines_of: line feeds go between the lines and not after the last, so splitting
// and joining gives back the same bytes.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// Builds a row as the editor would hold it. Without a key it counts as new, and patch_text has no
// old line to tie it to. The three numbers after the unlock are the enemy tier, enemy stage and
// power, which the one-line form does not write.
Item row(std::string name, std::vector<moves::MoveId> m, Unlock unlock = Unlock::buy(),
         std::optional<std::string> key = std::nullopt) {
    return Item{std::move(name), std::move(m), unlock, 0, 0, 1.0f, std::move(key)};
}

// The rows of a file as the editor opens it: finished order, keyed by name.
std::vector<Item> rows_of(const std::string& text) {
    auto parsed = ::combos::parse(text);
    EXPECT_TRUE(parsed.has_value()) << parsed.error();
    std::vector<Item> rows;
    // EXPECT has already recorded the failure. A function that returns a value can't use ASSERT,
    // so the empty list keeps a failed parse from being read.
    if (!parsed) return rows;
    // The name goes in twice: once as the editable name and once as the key. The key keeps the
    // name from the file, which is how a renamed row still finds its old line.
    for (const auto& d : *parsed) rows.push_back({d.name, d.moves, d.unlock, d.enemy_tier, d.enemy_stage, d.power, d.name});
    return rows;
}

void sort_rows(std::vector<Item>& rows) {
    // Combos that share a place keep their relative order, because the sort is stable. An unstable
    // sort could make untouched rows seem moved.
    std::stable_sort(rows.begin(), rows.end(), [](const Item& a, const Item& b) {
        return ::combos::place_order(a.moves, b.moves) < 0;
    });
}

std::size_t row_named(const std::vector<Item>& rows, const std::string& name) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return i;
    ADD_FAILURE() << "no row " << name;
    return 0;
}

// Finds the first line that holds the needle, comments included. Callers put the quotes around a
// name so that a longer name containing it does not match.
std::size_t line_with(const std::vector<std::string>& lines, const std::string& needle) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos) return i;
    ADD_FAILURE() << "no line with " << needle;
    return 0;
}

// The patched text must read back as exactly the rows.
void expect_reads_back(const std::string& text, const std::vector<Item>& rows) {
    auto parsed = ::combos::parse(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    // The sizes must agree before the loop below uses one index for both lists. A failed ASSERT
    // leaves just this helper, and the test that called it goes on.
    ASSERT_EQ(parsed->size(), rows.size());
    // Rows are compared by position, so this also checks the order. It suits rows in finished
    // order, because the parser returns them that way.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(editor::combos::same_combo(rows[i], (*parsed)[i])) << i;
}

}  // namespace

TEST(ComboOneLineForm, NamesMovesAndUnlockAsTheFileWritesThem) {
    EXPECT_EQ(render_combo(row("One-Two", {Jab, Cross})), R"((name: "One-Two", moves: [Jab, Cross], unlock: Buy))");
    EXPECT_EQ(render_combo(row("A \"q\"", {Knee}, Unlock::at_stage(12))), R"((name: "A "q"", moves: [Knee], unlock: Stage(12)))");
    // The form itself checks nothing: an empty name, no moves and stage 0 are written as they
    // stand.
    EXPECT_EQ(render_combo(row("", {}, Unlock::at_stage(0))), R"((name: "", moves: [], unlock: Stage(0)))");
    // The first entry of the shipped file is in this form.
    EXPECT_NE(shipped_text().find("        " + render_combo(row("One-Two", {Jab, Cross})) + ",\n"),
              std::string::npos);
}

TEST(ComboRewriteShipped, UnchangedRowsGiveTheSameBytesWithOrWithoutTheFinalLineFeed) {
    const std::string text = shipped_text();
    ASSERT_TRUE(text.ends_with("\n"));
    auto rows = rows_of(text);
    // Guards against a file that parses to next to nothing, for which unchanged bytes would prove
    // little.
    ASSERT_GT(rows.size(), 40u);
    EXPECT_EQ(patch_text(text, rows).value(), text);
    // Cutting the last byte is right because the text was just shown to end in a line feed. The
    // patch must not add one that was not there.
    const std::string bare = text.substr(0, text.size() - 1);
    EXPECT_EQ(patch_text(bare, rows).value(), bare);
}

// Each edit of the shipped file, and the lines it must change: the expected text is the old one with
// exactly those lines edited.
TEST(ComboRewriteShipped, EachEditChangesOnlyItsOwnLines) {
    const std::string text = shipped_text();
    const std::vector<std::string> old_lines = lines_of(text);
    struct Case {
        const char* rule;
        // False when the edit leaves the rows out of finished order. The parser would sort them
        // again on reading, so they could not match by position.
        bool in_place_order;
        // Both steps are plain function pointers, so the lambdas capture nothing. The edit runs
        // first, and expect then gets the edited rows to render the new lines from.
        void (*edit)(std::vector<Item>& rows);
        // The old lines turned into the expected ones, given the edited rows.
        void (*expect)(std::vector<std::string>& lines, const std::vector<Item>& rows);
    };
    const Case cases[] = {
        {"deleting a combo removes exactly its line; the comment above it stays", true,
         [](std::vector<Item>& rows) { rows.erase(rows.begin() + static_cast<long>(row_named(rows, "Tricky style"))); },
         [](std::vector<std::string>& lines, const std::vector<Item>&) {
             lines.erase(lines.begin() + static_cast<long>(line_with(lines, "\"Tricky style\"")));
         }},
        {"renaming rewrites its line in place with the new name", true,
         [](std::vector<Item>& rows) { rows[row_named(rows, "Body Shot")].name = "Gut Punch"; },
         [](std::vector<std::string>& lines, const std::vector<Item>& rows) {
             // The old line is found by the old name and the new text comes from the row under its
             // new name, so the position in the file stays the same.
             lines[line_with(lines, "\"Body Shot\"")] = "        " + render_combo(rows[row_named(rows, "Gut Punch")]) + ",";
         }},
        {"a new unlock rewrites only its line", true,
         [](std::vector<Item>& rows) { rows[row_named(rows, "Leg Breaker")].unlock = Unlock::at_stage(4); },
         [](std::vector<std::string>& lines, const std::vector<Item>&) {
             lines[line_with(lines, "\"Leg Breaker\"")] =
                 R"(        (name: "Leg Breaker", moves: [LowKick, Cross], unlock: Stage(4)),)";
         }},
        {"stronger moves that keep the place rewrite only the line", true,
         [](std::vector<Item>& rows) { rows.back().moves.front() = Cross; },
         [](std::vector<std::string>& lines, const std::vector<Item>& rows) {
             // The edit changed the moves and not the name, so the name still finds the old line.
             lines[line_with(lines, "\"" + rows.back().name + "\"")] = "        " + render_combo(rows.back()) + ",";
         }},
        {"moves that change the place: the old line goes, a fresh one stands before the next anchored combo", true,
         [](std::vector<Item>& rows) {
             // Five moves give the combo a later place, and sorting puts it there. Its key still
             // names the old line, but that line can't be kept without breaking the order of the
             // others.
             rows[row_named(rows, "One-Two")].moves = {Jab, Cross, Knee, Elbow, Roundhouse};
             sort_rows(rows);
         },
         [](std::vector<std::string>& lines, const std::vector<Item>& rows) {
             // The old line goes first, so that the position looked up for the next combo already
             // counts in the shortened list.
             lines.erase(lines.begin() + static_cast<long>(line_with(lines, "\"One-Two\"")));
             const std::size_t r = row_named(rows, "One-Two");
             // The fresh line is placed by the row after it, so this row must not have become the
             // last.
             ASSERT_LT(r + 1, rows.size());
             const std::size_t next = line_with(lines, "\"" + rows[r + 1].name + "\"");
             lines.insert(lines.begin() + static_cast<long>(next), "        " + render_combo(rows[r]) + ",");
         }},
        {"a new weak combo stands before the first entry", true,
         [](std::vector<Item>& rows) {
             rows.insert(rows.begin(), row("Poke", {Jab, Jab}));
             sort_rows(rows);
             // Confirms that the sort left the new combo in front. Otherwise the expected text
             // would describe another case.
             ASSERT_EQ(rows.front().name, "Poke");
         },
         [](std::vector<std::string>& lines, const std::vector<Item>& rows) {
             // The new line goes directly above the entry of "One-Two", below whatever comments
             // stand above that entry.
             lines.insert(lines.begin() + static_cast<long>(line_with(lines, "\"One-Two\"")),
                          "        " + render_combo(rows.front()) + ",");
         }},
        {"a new strongest combo stands after the last entry, before the list closes", true,
         [](std::vector<Item>& rows) {
             rows.push_back(row("Big End", {Special, Tornado, MachPunch, Tornado, MachPunch, Tornado, MachPunch, Tornado}));
             sort_rows(rows);
             ASSERT_EQ(rows.back().name, "Big End");
         },
         [](std::vector<std::string>& lines, const std::vector<Item>& rows) {
             // The row before the last is the old strongest combo. One line past its entry is
             // still inside the list.
             lines.insert(lines.begin() + static_cast<long>(line_with(lines, "\"" + rows[rows.size() - 2].name + "\"")) + 1,
                          "        " + render_combo(rows.back()) + ",");
         }},
        {"two combos swapped: one stays, the other is written next to it", false,
         [](std::vector<Item>& rows) { std::swap(rows[3], rows[4]); },
         [](std::vector<std::string>& lines, const std::vector<Item>& rows) {
             // The LCS keeps the first of the old pair in place and writes the other anew before it.
             const std::size_t moved = line_with(lines, "\"" + rows[4].name + "\"");
             const std::string line = lines[moved];
             lines.erase(lines.begin() + static_cast<long>(moved));
             lines.insert(lines.begin() + static_cast<long>(line_with(lines, "\"" + rows[3].name + "\"")) + 1, line);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each case starts from freshly parsed rows and the untouched lines, so no edit leaks into
        // the next one.
        std::vector<Item> rows = rows_of(text);
        c.edit(rows);
        std::vector<std::string> want = old_lines;
        // Must come after the edit, since the expected lines are looked up and rendered from the
        // edited rows.
        c.expect(want, rows);
        auto got = patch_text(text, rows);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(*got, joined(want));
        if (c.in_place_order) expect_reads_back(*got, rows);
    }
}

namespace {

// A hand-written file: odd indentation, a trailing comment, a carriage return, a comment line.
const std::string FIXTURE =
    "// head\n"
    "(combos: [\n"
    "    (name: \"One-Two\", moves: [Jab, Cross], unlock: Buy), // opener\n"
    "  // about the next\n"
    "      (name: \"Body Shot\", moves: [Jab, BodyHook], unlock: Buy),\r\n"
    "    (name: \"Thai Clinch\", moves: [Knee, Elbow], unlock: Buy) ,  \n"
    "])";

// The cases pick rows by position: 0 is "One-Two", 1 is "Body Shot" and 2 is "Thai Clinch". File
// order and finished order agree here, so parsing does not shuffle them.
std::vector<Item> fixture_rows() {
    auto rows = rows_of(FIXTURE);
    EXPECT_EQ(rows.size(), 3u);
    return rows;
}

}  // namespace

TEST(ComboRewriteFixture, KeptLinesStayByteForByteAndRewrittenLinesKeepIndentAndComment) {
    struct Case {
        const char* rule;
        void (*edit)(std::vector<Item>& rows);
        std::string want;
    };
    // A line without a closing comment whose row is unchanged is copied as it is, so the blank
    // before the comma and the trailing blanks of "Thai Clinch" survive. A rewritten line gets the
    // standard form, with its own indentation in front and its own comment behind.
    const Case cases[] = {
        {"unchanged rows give the same text; a commented line is rewritten into the same bytes",
         [](std::vector<Item>&) {},
         "// head\n(combos: [\n"
         "    (name: \"One-Two\", moves: [Jab, Cross], unlock: Buy), // opener\n"
         "  // about the next\n"
         "      (name: \"Body Shot\", moves: [Jab, BodyHook], unlock: Buy),\r\n"
         "    (name: \"Thai Clinch\", moves: [Knee, Elbow], unlock: Buy) ,  \n"
         "])"},
        {"a changed line keeps its indentation and its comment; a carriage return survives only in the comment",
         [](std::vector<Item>& rows) {
             rows[0].unlock = Unlock::at_stage(2);
             // The line of "Body Shot" ends in a carriage return and has no comment. Writing it
             // anew keeps the six blanks in front and drops the carriage return.
             rows[1].name = "Gut";
         },
         "// head\n(combos: [\n"
         "    (name: \"One-Two\", moves: [Jab, Cross], unlock: Stage(2)), // opener\n"
         "  // about the next\n"
         "      (name: \"Gut\", moves: [Jab, BodyHook], unlock: Buy),\n"
         "    (name: \"Thai Clinch\", moves: [Knee, Elbow], unlock: Buy) ,  \n"
         "])"},
        {"a new last combo follows the last anchored line, indented like it",
         [](std::vector<Item>& rows) { rows.push_back(row("Last", {Heavy, Heavy, Heavy})); },
         "// head\n(combos: [\n"
         "    (name: \"One-Two\", moves: [Jab, Cross], unlock: Buy), // opener\n"
         "  // about the next\n"
         "      (name: \"Body Shot\", moves: [Jab, BodyHook], unlock: Buy),\r\n"
         "    (name: \"Thai Clinch\", moves: [Knee, Elbow], unlock: Buy) ,  \n"
         "    (name: \"Last\", moves: [Heavy, Heavy, Heavy], unlock: Buy),\n"
         "])"},
        {"no key matches: every row is written with 8 blanks where the first entry stood",
         [](std::vector<Item>& rows) {
             // Without keys no row is tied to an old line. The three old entries go, the closing
             // comment "// opener" with them, and the new lines stand together above the comment
             // line that used to follow the first entry.
             for (auto& r : rows) r.key.reset();
         },
         "// head\n(combos: [\n"
         "        (name: \"One-Two\", moves: [Jab, Cross], unlock: Buy),\n"
         "        (name: \"Body Shot\", moves: [Jab, BodyHook], unlock: Buy),\n"
         "        (name: \"Thai Clinch\", moves: [Knee, Elbow], unlock: Buy),\n"
         "  // about the next\n"
         "])"},
        {"a deleted first combo: its comment goes with it, the comment line stays",
         [](std::vector<Item>& rows) { rows.erase(rows.begin()); },
         "// head\n(combos: [\n"
         "  // about the next\n"
         "      (name: \"Body Shot\", moves: [Jab, BodyHook], unlock: Buy),\r\n"
         "    (name: \"Thai Clinch\", moves: [Knee, Elbow], unlock: Buy) ,  \n"
         "])"},
        {"a copy (no key) stands before the next anchored row, indented like the last anchored line",
         [](std::vector<Item>& rows) {
             // The copy gets the four blanks of "Thai Clinch", the last anchored line, and not the
             // six of "Body Shot" directly above it.
             rows.insert(rows.begin() + 2, row("Copy", {Jab, BodyHook, Jab}));
         },
         "// head\n(combos: [\n"
         "    (name: \"One-Two\", moves: [Jab, Cross], unlock: Buy), // opener\n"
         "  // about the next\n"
         "      (name: \"Body Shot\", moves: [Jab, BodyHook], unlock: Buy),\r\n"
         "    (name: \"Copy\", moves: [Jab, BodyHook, Jab], unlock: Buy),\n"
         "    (name: \"Thai Clinch\", moves: [Knee, Elbow], unlock: Buy) ,  \n"
         "])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<Item> rows = fixture_rows();
        c.edit(rows);
        auto got = patch_text(FIXTURE, rows);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(*got, c.want);
    }
}

// A "//" inside a name is no comment: a commented line whose name holds one is rewritten into the same
// bytes save after save, and a renamed line keeps only its own comment.
TEST(ComboRewriteFixture, SlashesInsideANameAreNoComment) {
    const std::string text = "(combos: [\n"
                             "    (name: \"A//B\", moves: [Jab, Cross], unlock: Buy), // keep \"this\"\n"
                             "    (name: \"C\", moves: [Jab, BodyHook], unlock: Buy),\n"
                             "])";
    std::vector<Item> rows = rows_of(text);
    ASSERT_EQ(rows.size(), 2u);
    std::string now = text;
    // Feeds each result into the next save. If the slashes in "A//B" were taken for a comment, the
    // rest of the entry would be added behind the line again with every save.
    for (int save = 0; save < 3; ++save) {
        auto got = patch_text(now, rows);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(*got, text) << "save " << save;
        now = *got;
    }
    // The key is still "C", so the row finds its old line. That line has no comment, and the
    // slashes in the new name must not create one.
    rows[1].name = "D//E";
    auto renamed = patch_text(text, rows);
    ASSERT_TRUE(renamed.has_value()) << renamed.error();
    EXPECT_EQ(lines_of(*renamed)[2], "    (name: \"D//E\", moves: [Jab, BodyHook], unlock: Buy),");
    // The rows are read again here, so their keys are the new names. A save without edits must
    // then change nothing.
    auto again = patch_text(*renamed, rows_of(*renamed));
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, *renamed);
}

TEST(ComboRewriteFixture, ATextWithoutEntryLinesIsRefused) {
    // The row has a key that occurs in some of the texts, so the refusal comes from finding no
    // entry line and not from a missing key.
    const std::vector<Item> rows = {row("One-Two", {Jab, Cross}, Unlock::buy(), "One-Two")};
    // The texts are: nothing at all, an empty list, an entry that does not begin with its name, an
    // entry spread over several lines, and a name whose quote never closes. The rewrite works line
    // by line and needs a whole entry, name first, on one line.
    for (const char* text : {"", "// nothing\n(combos: [])\n",
                             "(combos: [(moves: [Jab, Cross], name: \"One-Two\", unlock: Buy)])",
                             "(combos: [\n    (\n        name: \"One-Two\",\n        moves: [Jab, Cross],\n        unlock: Buy,\n    ),\n])",
                             "    (name: \"unclosed, moves: [Jab]"}) {
        SCOPED_TRACE(text);
        auto got = patch_text(text, rows);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), "geen combo's gevonden in combos.nota");
    }
}

// The comment that closes an entry line is found as the notation reader reads the line: a quote inside a
// block comment starts no text, block comments nest and may run on into the next lines, and an entry
// commented out inside a block comment stays a comment. A rewritten line keeps its closing comment, the
// file reads back as the rows, and the next save gives the same bytes.
TEST(ComboRewriteFixture, TheClosingCommentIsFoundPastBlockCommentsAndTexts) {
    struct Case {
        const char* rule;
        std::string text;
        // Renaming forces the line to be written anew, which tests that its closing comment is
        // carried over. Removing tests what remains of that comment once its entry is gone.
        bool remove_first;  // else the first combo is renamed "Opener"
        std::string want;
    };
    // This entry has no comment and is not edited, so it must come back unchanged in every case.
    // That shows whether a misread comment on the first entry spills over into the next.
    const std::string second = "    (name: \"Body Shot\", moves: [Jab, BodyHook], unlock: Buy),\n";
    const std::string renamed = "    (name: \"Opener\", moves: [Jab, Cross], unlock: Buy),";
    // Puts one file together: the first entry without its line feed, then optional text such as
    // the rest of a block comment, then the untouched second entry.
    const auto file = [&](const std::string& first, const std::string& between = "") {
        return "(combos: [\n" + first + "\n" + between + second + "])";
    };
    const std::string first = "    (name: \"One-Two\", moves: [Jab, Cross], unlock: Buy),";
    // A comment inside the entry is lost when the line is rewritten, while one behind the comma is
    // kept. When a removed combo's block comment runs on, its opening must stay: without it the
    // next line would be read as notation and the file would no longer parse. A comment that ends
    // on the line can go with the entry.
    const Case cases[] = {
        {"a quote inside a block comment before a line comment", file(first + " /* \" */ // note"), false,
         file(renamed + " /* \" */ // note")},
        {"a quote inside a line comment", file(first + " // note with a \"quote"), false,
         file(renamed + " // note with a \"quote")},
        {"two block comments", file(first + " /* a */ /* b */"), false, file(renamed + " /* a */ /* b */")},
        {"nested block comments holding a quote", file(first + " /* nested /* \" */ still */ // note"), false,
         file(renamed + " /* nested /* \" */ still */ // note")},
        {"a block comment that runs on into the next line", file(first + " /* \" ", "       runs on \" */\n"), false,
         file(renamed + " /* \" ", "       runs on \" */\n")},
        {"a block comment inside the entry is not its closing comment",
         file("    (name: \"One-Two\", /* inner */ moves: [Jab, Cross], unlock: Buy), // note"), false,
         file(renamed + " // note")},
        {"slashes and a block comment's start inside a name",
         file("    (name: \"A/*B//C\", moves: [Jab, Cross], unlock: Buy), // kept"), false, file(renamed + " // kept")},
        {"an entry commented out inside a block comment stays as it is",
         file(first, "    /*\n    (name: \"Old\", moves: [Jab, Jab], unlock: Buy),\n    */\n"), false,
         file(renamed, "    /*\n    (name: \"Old\", moves: [Jab, Jab], unlock: Buy),\n    */\n")},
        {"a removed combo leaves a block comment that runs on, on a line of its own",
         file(first + " /* \" ", "       runs on \" */\n"), true,
         "(combos: [\n    /* \" \n       runs on \" */\n" + second + "])"},
        {"a removed combo takes its line comment with it", file(first + " /* \" */ // note"), true,
         "(combos: [\n" + second + "])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<Item> rows = rows_of(c.text);
        // Protects the erase and the index 0 below from an empty list after a failed parse.
        ASSERT_FALSE(rows.empty());
        if (c.remove_first)
            rows.erase(rows.begin());
        else
            rows[0].name = "Opener";
        auto got = patch_text(c.text, rows);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(*got, c.want);
        // Equal bytes alone would not show that the expected text is valid. Reading it back proves
        // that each comment is still closed and that no commented-out entry came to life.
        expect_reads_back(*got, rows);
        // Saves once more with freshly read rows, whose keys now hold the new name. The result
        // must be stable, or a comment would grow or shrink with each save.
        auto again = patch_text(*got, rows_of(*got));
        ASSERT_TRUE(again.has_value()) << again.error();
        EXPECT_EQ(*again, *got);
    }
}
