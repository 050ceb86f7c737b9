// Text drawing with the built-in and the 8x8 glyphs, the width rule, and the glyph file.
#include "app/assets/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/base/utf8.hpp"
#include "app/assets/damage.hpp"
#include "tests/support/files.hpp"

namespace {

constexpr std::uint32_t WHITE = 0xFFFFFFFF;

// A transparent RGBA buffer and its drawn pixels as rows of '#' (any alpha) and '.'.
struct Canvas {
    std::uint32_t w, h;
    std::vector<std::uint8_t> px;

    Canvas(std::uint32_t width, std::uint32_t height) : w(width), h(height), px(4 * width * height, 0) {}

    std::vector<std::string> picture() const {
        std::vector<std::string> rows(h, std::string(w, '.'));
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                if (px[4 * (y * w + x) + 3] != 0) rows[y][x] = '#';
        return rows;
    }
};

std::vector<std::string> drawn(const font::Glyphs* table, std::uint32_t w, std::uint32_t h, std::int32_t x,
                               std::int32_t y, const std::string& text, std::uint32_t colour = WHITE) {
    Canvas c(w, h);
    font::draw_with(table, c.px, w, h, x, y, text, colour);
    return c.picture();
}

std::string record(std::uint32_t code, const font::Rows8& rows) {
    std::string r;
    for (int i = 0; i < 4; ++i) r += static_cast<char>(code >> (8 * i) & 0xFF);
    for (std::uint8_t b : rows) r += static_cast<char>(b);
    return r;
}

std::string count(std::uint32_t n) {
    std::string r;
    for (int i = 0; i < 4; ++i) r += static_cast<char>(n >> (8 * i) & 0xFF);
    return r;
}

Result<font::Glyphs> parse(const std::string& bytes) {
    return font::parse_unifont({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// The glyph file the game ships, as the source tree holds it.
Result<font::Glyphs> shipped_glyphs() {
    return font::read_unifont(std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets/fonts/unifont-8x8.bin");
}

// Each pair of characters differs in four pixels or more in the shipped glyph file.
void expect_shipped_glyphs_apart(std::span<const std::pair<char32_t, char32_t>> pairs) {
    const auto table = shipped_glyphs();
    ASSERT_TRUE(table.has_value()) << table.error();
    for (const auto& [a, b] : pairs) {
        int apart = 0;
        for (std::size_t r = 0; r < 8; ++r)
            apart += std::popcount(static_cast<unsigned>(table->at(a)[r] ^ table->at(b)[r]));
        EXPECT_GE(apart, 4) << std::hex << std::uint32_t(a) << " against " << std::uint32_t(b);
    }
}

// ---- Pairs of one script that read alike (the rule of scripts/font/unifont_subset.py, with its list) ----

// Fewer pixels apart than this, two glyphs of one script read alike at game size.
constexpr int ALIKE_PIXELS = 3;

using Cell = std::array<std::uint8_t, 8>;

std::u32string decoded(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8::sequence_length(text, i);
        if (n == 0) return {};  // the catalog tests refuse such a file
        out += utf8::decode(text, i, n);
        i += n;
    }
    return out;
}

// The capital a letter is drawn as (the glyphs draw lower case as capitals), for the letters the catalogs
// can hold: ASCII, Latin-1, Latin Extended-A and the Russian letters.
char32_t capital(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return U'I';
    if (c == 0x17F) return U'S';
    const bool even_upper = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (even_upper && c % 2 == 1) return c - 1;
    if (odd_upper && c % 2 == 0) return c - 1;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

// The sets of letters read together, each filled from the catalogs that use it: Latin with Cyrillic from
// every catalog, kana with the Japanese catalogs' kanji, the Korean catalogs' Hangul, the Chinese
// catalogs' ideographs.
std::map<std::string, std::set<char32_t>> alike_sets(const std::filesystem::path& root) {
    std::map<std::string, std::set<char32_t>> sets;
    for (const auto& folder : {root / "assets/i18n", root / "assets/i18n/editor"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".nota") continue;
            const std::string lang = entry.path().stem().string();
            for (char32_t c : decoded(test_support::read_all(entry.path()))) {
                const bool latin = (c < 0x80 && ((c | 0x20) >= U'a' && (c | 0x20) <= U'z')) || c == 0xAA ||
                                   c == 0xB5 || c == 0xBA || (c >= 0xC0 && c < 0x250 && c != 0xD7 && c != 0xF7);
                const bool cyrillic = c >= 0x400 && c <= 0x4FF && !(c >= 0x482 && c <= 0x489);
                const bool kana = (c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x309F) ||
                                  (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF);
                const bool ideograph = c >= 0x4E00 && c <= 0x9FFF;
                if (latin || cyrillic) sets["Latin and Cyrillic"].insert(capital(c));
                else if (kana || (ideograph && lang == "ja")) sets["kana and kanji"].insert(c);
                else if (ideograph && lang == "zh") sets["Chinese"].insert(c);
                else if (c >= 0xAC00 && c <= 0xD7A3) sets["Hangul"].insert(c);
            }
        }
    }
    return sets;
}

// A character's 8x8 cell as drawn: a narrow one from the built-in rows (one row down, columns 0-4), any
// other from the table.
Cell cell_of(const font::Glyphs& table, char32_t c) {
    Cell cell{};
    if (font::is_narrow(c)) {
        const auto rows = font::glyph(c);
        for (std::size_t r = 0; r < 7; ++r) cell[r + 1] = static_cast<std::uint8_t>(rows[r] << 3);
    } else {
        const auto& rows = table.at(c);
        std::copy(rows.begin(), rows.end(), cell.begin());
    }
    return cell;
}

// The pixels two cells differ in, the fewest over a shift of one column either way: letters in columns
// 0-4 of a narrow cell and 1-5 of a wide one stand alike in a line, while rows share the bottom row.
int pixels_apart(const Cell& a, const Cell& b) {
    int best = 64;
    for (int shift : {-1, 0, 1}) {
        int d = 0;
        for (std::size_t r = 0; r < 8; ++r) {
            const unsigned moved = shift < 0 ? (b[r] << 1) & 0xFFu : shift > 0 ? b[r] >> 1 : b[r];
            const unsigned lost = shift < 0 ? b[r] & 0x80u : shift > 0 ? b[r] & 0x01u : 0u;  // ink off the edge
            d += std::popcount(static_cast<unsigned>(a[r] ^ moved)) + std::popcount(lost);
        }
        best = std::min(best, d);
    }
    return best;
}

// The pairs of scripts/font/alike_pairs.txt: lines "A B reason", a character given as itself or as U+XXXX.
std::set<std::pair<char32_t, char32_t>> listed_alike(const std::filesystem::path& path, std::vector<std::string>& faults) {
    std::set<std::pair<char32_t, char32_t>> pairs;
    std::istringstream lines(test_support::read_all(path));
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string a, b, reason;
        words >> a >> b >> reason;
        const auto character = [](const std::string& w) -> char32_t {
            if (w.size() > 2 && w.starts_with("U+")) return static_cast<char32_t>(std::stoul(w.substr(2), nullptr, 16));
            const std::u32string d = decoded(w);
            return d.size() == 1 ? d[0] : 0;
        };
        const char32_t x = character(a), y = character(b);
        if (x == 0 || y == 0 || reason.empty()) {
            faults.push_back("alike_pairs.txt line " + std::to_string(n) + ": wants two characters and a reason");
            continue;
        }
        pairs.insert(std::minmax(x, y));
    }
    return pairs;
}

std::string shown(char32_t c) {
    std::string s;
    utf8::append(s, c);
    return s;
}

// A question mark in the 8x8 style, for the tables of these tests.
constexpr font::Rows8 QUESTION = {0x3C, 0x42, 0x02, 0x0C, 0x10, 0x00, 0x10, 0x00};

TEST(FontDraw, TheDigitOneSetsExactlyTheRowsOfItsGlyphOneRowBelowTheCellTop) {
    // Rows 04 0C 04 04 04 04 0E, drawn from (2, 1): columns 2..6, rows 2..8.
    const std::vector<std::string> want = {
        "..........",  //
        "..........",  //
        "....#.....",  //
        "...##.....",  //
        "....#.....",  //
        "....#.....",  //
        "....#.....",  //
        "....#.....",  //
        "...###....",  //
        "..........",
    };
    EXPECT_EQ(drawn(nullptr, 10, 10, 2, 1, "1"), want);
}

TEST(FontDraw, LowerCaseDrawsAsCapitals) {
    EXPECT_EQ(drawn(nullptr, 16, 9, 0, 0, "Ab"), drawn(nullptr, 16, 9, 0, 0, "AB"));
    EXPECT_EQ(drawn(nullptr, 160, 9, 0, 0, "the quick brown fox jumps over a lazy dog"),
              drawn(nullptr, 160, 9, 0, 0, "THE QUICK BROWN FOX JUMPS OVER A LAZY DOG"));
    for (std::uint32_t c = 'a'; c <= 'z'; ++c) EXPECT_EQ(font::glyph(c), font::glyph(c - 32)) << char(c);
}

TEST(FontGlyph, CodesThatAreNotNarrowCharactersGetTheBox) {
    const font::Rows7 box = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};
    for (std::uint32_t c : {0u, 31u, 33u, 63u, 64u, 91u, 95u, 96u, 123u, 126u, 0xC9u, 0x4E00u, 0x110000u})
        EXPECT_EQ(font::glyph(c), box) << c;
    EXPECT_EQ(font::glyph('%'), (font::Rows7{0x19, 0x19, 0x02, 0x04, 0x08, 0x13, 0x13}));
    EXPECT_EQ(font::glyph(' '), font::Rows7{});
}

TEST(FontWidth, NarrowCharactersAdvanceSixAndEveryOtherEight) {
    struct Case {
        const char* text;
        std::int32_t width;
    };
    const Case cases[] = {
        {"", 0},
        {"Ab", 12},
        {"AB", 12},
        {" %'+-./09Zz", 66},
        {"?", 8},
        {"1?", 14},
        {"!:()_\t\n", 56},
        {"\xC3\xA9t\xC3\xA9", 22},         // "été": two wide accented letters and a narrow t
        {"\xE6\x97\xA5\xE6\x9C\xAC", 16},  // two ideographs
        {"\xF0\x9F\x98\x80", 8},           // one character outside the basic plane
        {"\xFF" "A\xC3", 22},              // ill-formed bytes are one wide character each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(font::width(c.text), c.width);
    }
}

TEST(FontDraw, WideCharactersDrawTheirTableRowsOrTheCellOutline) {
    const font::Glyphs table = {{U'?', QUESTION}};
    // "1?": the one in rows 1..7 of columns 0..4, the question mark from column 6 in rows 0..7.
    const std::vector<std::string> with_glyph = {
        "........####..",  //
        "..#....#....#.",  //
        ".##.........#.",  //
        "..#.......##..",  //
        "..#......#....",  //
        "..#...........",  //
        "..#......#....",  //
        ".###..........",
    };
    EXPECT_EQ(drawn(&table, 14, 8, 0, 0, "1?"), with_glyph);

    // U+4E00 is not in the table: its 8x8 cell outline, 28 pixels, and the pen moves on by 8.
    const std::vector<std::string> outline = {
        "########.....",  //
        "#......#..#..",  //
        "#......#.##..",  //
        "#......#..#..",  //
        "#......#..#..",  //
        "#......#..#..",  //
        "#......#..#..",  //
        "########.###.",
    };
    EXPECT_EQ(drawn(&table, 13, 8, 0, 0, "\xE4\xB8\x80" "1"), outline);
    // Without any table the question mark is an outline too.
    EXPECT_EQ(drawn(nullptr, 8, 8, 0, 0, "?"), drawn(&table, 8, 8, 0, 0, "\xE4\xB8\x80"));
    // A newline is a wide character like any other.
    EXPECT_EQ(drawn(&table, 8, 8, 0, 0, "\n"), drawn(&table, 8, 8, 0, 0, "\xE4\xB8\x80"));
}

TEST(FontDraw, PixelsOutsideTheBufferAreSkipped) {
    // At x = -3 only the foot of the "1" reaches column 0; the outline from column 3 loses its right side.
    const std::vector<std::string> want = {
        "...#######",  //
        "...#......",  //
        "...#......",  //
        "...#......",  //
        "...#......",  //
        "...#......",  //
        "...#......",  //
        "#..#######",
    };
    EXPECT_EQ(drawn(nullptr, 10, 8, -3, 0, "1?"), want);

    const std::vector<std::string> empty(6, std::string(6, '.'));
    for (std::int32_t y : {6, 100, -8, -1000})
        EXPECT_EQ(drawn(nullptr, 6, 6, 0, y, "1?"), empty) << y;
    EXPECT_EQ(drawn(nullptr, 6, 6, 6, 0, "1?"), empty);
    EXPECT_EQ(drawn(nullptr, 6, 6, -14, 0, "1?"), empty);
    EXPECT_EQ(drawn(nullptr, 6, 6, 0, 0, ""), empty);
    // Far-off pens do not wrap round into the buffer.
    EXPECT_EQ(drawn(nullptr, 6, 6, INT32_MAX - 3, 0, "????"), empty);
    EXPECT_EQ(drawn(nullptr, 6, 6, INT32_MIN, INT32_MIN, "????"), empty);
}

// A canvas as wide or high as the 32-bit sizes go: the cells at its far end are told to a watch without
// their edges leaving the 32-bit range (they lie beyond every tile), and nothing is drawn past the buffer.
TEST(FontDraw, CellsAtTheFarEndOfTheWidestCanvasesMarkNoTileAndDrawNothing) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::int32_t x, y;
        const char* text;
    };
    const Case cases[] = {
        {"the last cell of a row", UINT32_MAX, 8, INT32_MAX - 3, 0, "?"},
        {"a pen gone past the 32-bit range", UINT32_MAX, 8, INT32_MAX - 3, 0, "????"},
        {"the last cell of a column", 8, UINT32_MAX, 0, INT32_MAX - 3, "?"},
        {"both at once", UINT32_MAX, UINT32_MAX, INT32_MAX - 1, INT32_MAX - 1, "1?1?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> px(4 * 8 * 8, 0);
        damage::Watch watch;
        {
            const damage::Watching on(watch, px);
            font::draw_with(nullptr, px, c.width, c.height, c.x, c.y, c.text, WHITE);
        }
        EXPECT_TRUE(watch.tiles.empty());
        EXPECT_EQ(px, std::vector<std::uint8_t>(px.size(), 0));
    }
}

TEST(FontDraw, BlendsByTheOverRuleAndAlphaZeroDrawsNothing) {
    struct Case {
        const char* rule;
        std::vector<std::uint8_t> before;
        std::uint32_t colour;
        std::vector<std::uint8_t> after;
    };
    const Case cases[] = {
        {"alpha zero leaves the pixel", {10, 20, 30, 40}, 0x00FFFFFF, {10, 20, 30, 40}},
        {"an opaque colour replaces the pixel", {10, 20, 30, 40}, 0xFF332211, {0x11, 0x22, 0x33, 255}},
        {"over a transparent pixel the colour is stored as it is", {9, 9, 9, 0}, 0x80402010, {0x10, 0x20, 0x40, 0x80}},
        // k = 127 * 255; A' = 128 + 127 = 255; R = (200*128 + 127*100) / 255 = 150.
        {"half over opaque", {100, 0, 255, 255}, 0x800000C8, {150, 0, 127, 255}},
        // k = 155 * 50 = 7750; A' = 100 + 30 = 130; G = (0 + 7750*200/255) / 130 = 46.
        {"translucent over translucent", {0, 200, 0, 50}, 0x64000000, {0, 46, 0, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<std::uint8_t> px = c.before;
        font::draw_with(nullptr, px, 1, 1, -3, -7, "1", c.colour);  // the foot's right end lands on (0, 0)
        EXPECT_EQ(px, c.after);
    }
    // Alpha zero draws nothing but still moves the pen: nothing is drawn for the first text either way.
    EXPECT_EQ(drawn(nullptr, 20, 8, 0, 0, "1?", 0x00FFFFFF), std::vector<std::string>(8, std::string(20, '.')));
}

// ---------------------------------------------------------------------------------------------------
// The glyph file

TEST(GlyphFile, ReadsRecordsByTheirRulesAndRefusesShortOrTruncatedFiles) {
    const font::Rows8 a = {1, 2, 3, 4, 5, 6, 7, 8};
    const font::Rows8 b = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    struct Case {
        const char* rule;
        std::string bytes;
        font::Glyphs table;   // expected, when it reads
        std::string message;  // expected, when it fails
    };
    const Case cases[] = {
        {"an empty file is too short", "", {}, "unifont glyph file is too short"},
        {"three bytes are too short", std::string("\0\0\0", 3), {}, "unifont glyph file is too short"},
        {"a count of zero is a valid empty table", count(0), {}, ""},
        {"a count of zero ignores what follows", count(0) + "junk", {}, ""},
        {"one record", count(1) + record(0x3F, a), {{U'?', a}}, ""},
        {"bytes after the last record are ignored", count(1) + record(0x3F, a) + "tail", {{U'?', a}}, ""},
        {"a count of two with one record", count(2) + record(0x3F, a), {}, "unifont glyph file is truncated"},
        {"a record cut short", count(2) + record(0x3F, a) + record(0x40, b).substr(0, 11), {},
         "unifont glyph file is truncated"},
        {"a count beyond any file is not trusted", count(0xFFFFFFFF) + record(0x3F, a), {},
         "unifont glyph file is truncated"},
        {"surrogates and code points beyond U+10FFFF are skipped",
         count(6) + record(0xD800, a) + record(0xDFFF, a) + record(0x110000, a) + record(0xFFFFFFFF, a) +
             record(0xD7FF, a) + record(0x10FFFF, b),
         {{U'\uD7FF', a}, {U'\U0010FFFF', b}}, ""},
        {"a later record of the same code point wins",
         count(3) + record(0x4E00, a) + record(0x3F, a) + record(0x4E00, b), {{U'\u4E00', b}, {U'?', a}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto got = parse(c.bytes);
        if (c.message.empty()) {
            ASSERT_TRUE(got.has_value()) << got.error();
            EXPECT_EQ(*got, c.table);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), c.message);
        }
    }
}

TEST(GlyphFile, AFileThatCannotBeReadIsNamedInTheMessage) {
    test_support::TempDir dir;
    const auto missing = dir.path() / "fonts" / "unifont-8x8.bin";
    const auto got = font::read_unifont(missing);
    ASSERT_FALSE(got.has_value());
    const std::string shown = test_support::utf8(missing) + ": ";
    EXPECT_EQ(got.error().substr(0, shown.size()), shown);
    EXPECT_GT(got.error().size(), shown.size());
}

TEST(ShippedGlyphFile, HasGlyphsForEveryCoveredScriptAndAccentedLettersAsCapitals) {
    const auto table = shipped_glyphs();
    ASSERT_TRUE(table.has_value()) << table.error();
    struct Range {
        const char* name;
        char32_t first, last;
    };
    // Every code point of these runs has a glyph.
    const Range ranges[] = {
        {"Latin-1 letters", U'\u00C0', U'\u00D6'},
        {"Latin-1 letters", U'\u00D8', U'\u00F6'},  {"Latin-1 letters", U'\u00F8', U'\u00FF'},
        {"Latin Extended-A", U'\u0100', U'\u017F'}, {"Greek capitals", U'\u0391', U'\u03A1'},
        {"Greek", U'\u03A3', U'\u03C9'},           {"Cyrillic", U'\u0400', U'\u045F'},
        {"punctuation", U'\u2013', U'\u2014'},     {"punctuation", U'\u2018', U'\u201E'},
        {"CJK punctuation", U'\u3001', U'\u3003'}, {"CJK brackets", U'\u3008', U'\u3011'},
        {"hiragana", U'\u3041', U'\u3096'},        {"katakana", U'\u30A1', U'\u30FE'},
        {"Hangul syllables", U'\uAC00', U'\uD7A3'}, {"CJK ideographs", U'\u4E00', U'\u9FA5'},
        {"full-width forms", U'\uFF01', U'\uFF5E'},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        int missing = 0;
        for (char32_t c = r.first; c <= r.last; ++c)
            if (!table->contains(c) && ++missing <= 3) ADD_FAILURE() << "no glyph for U+" << std::hex << std::uint32_t(c);
    }
    for (char32_t c : std::u32string_view(U"\u00AB\u00BB\u00D7\u00B7\u00A1\u00BF\u2026\u20AC\u3000"))
        EXPECT_TRUE(table->contains(c)) << std::hex << std::uint32_t(c);

    // Printable ASCII: a glyph for every character the built-in font lacks, none for those it has (they
    // would never be looked up).
    for (char32_t c = 0x21; c < 0x7F; ++c) EXPECT_EQ(table->contains(c), !font::is_narrow(c)) << char(c);
    // Accented, Greek and Cyrillic lower-case letters are drawn as their capitals, as the built-in letters
    // are.
    const std::pair<char32_t, char32_t> cases[] = {
        {U'\u00E9', U'\u00C9'}, {U'\u00E4', U'\u00C4'}, {U'\u00F6', U'\u00D6'}, {U'\u00FC', U'\u00DC'},
        {U'\u00E7', U'\u00C7'}, {U'\u00F1', U'\u00D1'}, {U'\u00E8', U'\u00C8'}, {U'\u00FF', U'\u0178'},
        {U'\u0105', U'\u0104'}, {U'\u0119', U'\u0118'}, {U'\u0142', U'\u0141'}, {U'\u017C', U'\u017B'},
        {U'\u017A', U'\u0179'}, {U'\u015B', U'\u015A'}, {U'\u0107', U'\u0106'}, {U'\u0144', U'\u0143'},
        {U'\u0153', U'\u0152'}, {U'\u00E6', U'\u00C6'}, {U'\u00F8', U'\u00D8'}, {U'\u0436', U'\u0416'},
        {U'\u044F', U'\u042F'}, {U'\u0451', U'\u0401'}, {U'\u03C9', U'\u03A9'}, {U'\u03C2', U'\u03A3'},
    };
    for (const auto& [lower, upper] : cases) EXPECT_EQ(table->at(lower), table->at(upper)) << std::hex << std::uint32_t(lower);
    // Letters that differ only in their mark keep apart, and none is empty.
    for (const auto& [a, b] : {std::pair{U'\u00C9', U'\u00C8'}, {U'\u017B', U'\u0179'}, {U'\u00D6', U'\u00D3'},
                               {U'\u0141', U'L'}, {U'\u0118', U'\u00C9'}})
        EXPECT_NE(table->at(a), table->contains(b) ? table->at(b) : font::Rows8{}) << std::hex << std::uint32_t(a);
    for (char32_t c : std::u32string_view(U"\u00C9\u0118\u017B\u0416\uAC00\u4E00"))
        EXPECT_NE(table->at(c), font::Rows8{}) << std::hex << std::uint32_t(c);
}

TEST(ShippedGlyphFile, LettersWithAMarkBelowKeepTheTopOfTheCapitalsAndReachTheirBottomRow) {
    // Raised a row to make room for its ogonek or cedilla, Ą jumps above its neighbours' tops in BĘDĄ and
    // reads as Ā; the letter stands in rows 1-6 from the built-in capitals' top row, its mark in row 7.
    const auto table = shipped_glyphs();
    ASSERT_TRUE(table.has_value()) << table.error();
    for (char32_t c : std::u32string_view(U"\u0104\u0118\u012E\u0172\u00C7\u015E\u0162\u0122\u0136\u013B\u0145\u0156")) {
        SCOPED_TRACE(shown(c));
        ASSERT_TRUE(table->contains(c));
        const font::Rows8& rows = table->at(c);
        const auto inked = [&](int r) { return rows[std::size_t(r)] != 0; };
        int top = 0, bottom = 7;
        while (top < 8 && !inked(top)) ++top;
        while (bottom >= 0 && !inked(bottom)) --bottom;
        EXPECT_EQ(top, 1);
        EXPECT_EQ(bottom, 7);
    }
}

TEST(ShippedGlyphFile, VoicedKanaDifferFromTheirPartnersByAMarkOfSeveralPixels) {
    // A pixel or two apart, ガ reads as カ and バット as ハット at game size.
    const std::pair<char32_t, char32_t> pairs[] = {
        {U'ガ', U'カ'}, {U'グ', U'ク'}, {U'ザ', U'サ'}, {U'ぎ', U'き'}, {U'ば', U'は'}, {U'ぱ', U'は'},
        {U'ば', U'ぱ'}, {U'バ', U'ハ'}, {U'パ', U'ハ'}, {U'バ', U'パ'}, {U'ボ', U'ポ'}, {U'ゲ', U'ケ'},
    };
    expect_shipped_glyphs_apart(pairs);
}

TEST(ShippedGlyphFile, HangulSyllablesDifferFromTheirAspiratedAndTensePartnersInSeveralPixels) {
    // Two or three pixels apart, 콤보 reads as 곰보 and 스태미나 as 스대미나 at game size. Each syllable of the
    // catalogs' words against the syllable with the plain, aspirated or tense form of one consonant, in every
    // layout: no final (캐, 타, 코), a final (탄, 콤), a final consonant (닥, 끝) and a vowel in two parts (뒤).
    const std::pair<char32_t, char32_t> pairs[] = {
        {U'콤', U'곰'}, {U'콤', U'꼼'}, {U'캐', U'개'}, {U'캐', U'깨'}, {U'켜', U'겨'}, {U'코', U'고'},
        {U'클', U'글'}, {U'킨', U'긴'}, {U'까', U'가'}, {U'끝', U'긑'}, {U'끝', U'끋'}, {U'닥', U'닼'},
        {U'닥', U'닦'}, {U'태', U'대'}, {U'태', U'때'}, {U'타', U'다'}, {U'타', U'따'}, {U'다', U'따'},
        {U'티', U'디'}, {U'템', U'뎀'}, {U'탄', U'단'}, {U'틀', U'들'}, {U'뜨', U'드'}, {U'뜨', U'트'},
        {U'돌', U'똘'}, {U'뒤', U'튀'}, {U'빨', U'발'}, {U'빨', U'팔'}, {U'백', U'팩'}, {U'불', U'뿔'},
        {U'바', U'빠'}, {U'찌', U'지'}, {U'치', U'지'}, {U'체', U'제'}, {U'채', U'재'}, {U'창', U'장'},
        {U'쌍', U'상'},
    };
    expect_shipped_glyphs_apart(pairs);
}

TEST(ShippedGlyphFile, HangulLettersKeepTheStrokesThatTellThemApart) {
    // At game size ㅋ over a final with its middle bar right under the top one reads as a thick-cornered ㄱ
    // (콤보 as 곰보, 클릭 as 굴릭), and so does ㅋ with ㅕ's ticks beside its bars (켜 as 겨); ㄸ as two ㄷ run
    // together reads as a box (띠 as 미), and ㄹ in a final cluster as a step beside ㄱ as a blot (닭); a final
    // drawn over ㅡ's bar hides half of itself (읎).
    const auto table = shipped_glyphs();
    ASSERT_TRUE(table.has_value()) << table.error();
    enum class Kind { KieukMiddleBarApart, BarsClearOfTicks, InitialAsTwoLetters, RieulOfTheClusterInBars, FinalUnderEu };
    struct Case {
        char32_t syllable;
        Kind kind;
    };
    const Case cases[] = {
        {U'콤', Kind::KieukMiddleBarApart},    {U'콘', Kind::KieukMiddleBarApart}, {U'클', Kind::KieukMiddleBarApart},
        {U'콩', Kind::KieukMiddleBarApart},    {U'띠', Kind::InitialAsTwoLetters}, {U'닭', Kind::RieulOfTheClusterInBars},
        {U'읽', Kind::RieulOfTheClusterInBars}, {U'읎', Kind::FinalUnderEu},        {U'켜', Kind::BarsClearOfTicks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.syllable));
        const Cell cell = cell_of(*table, c.syllable);
        const auto ink = [&](int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8 && (cell[y] >> (7 - x) & 1); };
        switch (c.kind) {
        case Kind::KieukMiddleBarApart: {
            // two pixels left of the stroke that ends the top bar, with ground above and below them
            int end = 7;
            while (end > 0 && !ink(end, 0)) --end;
            bool apart = false;
            for (int y = 2; y < 6; ++y)
                apart = apart || (ink(end - 2, y) && ink(end - 1, y) && ink(end, y) && !ink(end - 2, y - 1) &&
                                  !ink(end - 1, y - 1) && !ink(end - 2, y + 1) && !ink(end - 1, y + 1));
            EXPECT_TRUE(apart);
            break;
        }
        case Kind::BarsClearOfTicks:
            // the initial's bars in columns 0-2, with ground beside them up to the vowel's bar
            for (int y = 0; y < 8; ++y)
                if (ink(0, y) && ink(1, y) && ink(2, y)) {
                    EXPECT_FALSE(ink(3, y) || ink(4, y) || ink(5, y)) << "row " << y;
                }
            break;
        case Kind::InitialAsTwoLetters: {
            // three pieces side by side, a column of ground between each: two letters and the vowel
            int runs = 0;
            bool before = false;
            for (int x = 0; x < 8; ++x) {
                bool column = false;
                for (int y = 0; y < 8; ++y) column = column || ink(x, y);
                runs += column && !before;
                before = column;
            }
            EXPECT_GE(runs, 3);
            break;
        }
        case Kind::RieulOfTheClusterInBars: {
            // ㄹ in columns 0-2 of the bottom half: three rows of it two pixels wide or more
            int bars = 0;
            for (int y = 4; y < 8; ++y) bars += ink(0, y) + ink(1, y) + ink(2, y) >= 2;
            EXPECT_GE(bars, 3);
            break;
        }
        case Kind::FinalUnderEu: {
            // the rows down to ㅡ's bar as in the syllable with a final of one letter under it (을)
            const Cell plain = cell_of(*table, c.syllable - (c.syllable - 0xAC00) % 28 + 8);
            for (int y = 0; y < 5; ++y) EXPECT_EQ(cell[y], plain[y]) << "row " << y;
            break;
        }
        }
    }
}

TEST(ShippedGlyphFile, LettersOfOneScriptInTheCatalogsStandApartUnlessListedWithAReason) {
    // One pixel apart, 가 reads as 기 and 콤보 as 몸보 at game size; the glyph script refuses such a pair of
    // the catalogs unless its list names it with a reason (Т and T are meant alike), and so does this test,
    // over the committed file: a glyph or a catalog changed by hand cannot bring such a pair back. A listed
    // pair that is no longer alike must leave the list.
    const std::filesystem::path root(TAVVIK_SOURCE_DIR);
    const auto table = font::read_unifont(root / "assets/fonts/unifont-8x8.bin");
    ASSERT_TRUE(table.has_value()) << table.error();
    std::vector<std::string> faults;
    const auto listed = listed_alike(root / "scripts/font/alike_pairs.txt", faults);
    std::set<std::pair<char32_t, char32_t>> found;
    const auto sets = alike_sets(root);
    for (const char* name : {"Latin and Cyrillic", "kana and kanji", "Hangul", "Chinese"})
        EXPECT_TRUE(sets.contains(name) && sets.at(name).size() > 20) << name;
    for (const auto& [name, chars] : sets) {
        std::vector<std::pair<char32_t, Cell>> cells;
        for (char32_t c : chars) {
            if (!font::is_narrow(c) && !table->contains(c)) {
                faults.push_back(name + ": no glyph for " + shown(c));
                continue;
            }
            cells.emplace_back(c, cell_of(*table, c));
        }
        for (std::size_t i = 0; i < cells.size(); ++i)
            for (std::size_t j = i + 1; j < cells.size(); ++j) {
                const int d = pixels_apart(cells[i].second, cells[j].second);
                if (d >= ALIKE_PIXELS) continue;
                const auto pair = std::minmax(cells[i].first, cells[j].first);
                found.insert(pair);
                if (!listed.contains(pair))
                    faults.push_back(name + ": " + shown(pair.first) + " and " + shown(pair.second) + " differ in " +
                                     std::to_string(d) + " pixels");
            }
    }
    // The list also names catalog ideographs that read like a common character of their language that no
    // catalog uses (大 and 犬); the glyph script measures those against the national set that its Python
    // codecs read, which this test has no table of, and the script's run over the committed file
    // (app_assets_glyph_file_made_by_its_script) holds them. Only pairs of one set's catalog letters are
    // held here.
    const auto of_one_set = [&](const std::pair<char32_t, char32_t>& pair) {
        for (const auto& [name, chars] : sets)
            if (chars.contains(pair.first) && chars.contains(pair.second)) return true;
        return false;
    };
    for (const auto& pair : listed)
        if (of_one_set(pair) && !found.contains(pair))
            faults.push_back("listed, but no longer alike: " + shown(pair.first) + " " + shown(pair.second));
    for (const auto& f : faults) ADD_FAILURE() << f;
}

TEST(GlyphPairs, PixelsApartForgiveAColumnOfShiftButNotARow) {
    struct Case {
        const char* rule;
        Cell a, b;
        int want;
    };
    const Cell bar = {0, 0, 0, 0xF8, 0, 0, 0, 0};  // a bar in columns 0-4 of row 3
    const Case cases[] = {
        {"the same cell", bar, bar, 0},
        {"a column to the right", bar, {0, 0, 0, 0x7C, 0, 0, 0, 0}, 0},
        {"a column to the left", {0, 0, 0, 0x7C, 0, 0, 0, 0}, bar, 0},
        {"two columns over", bar, {0, 0, 0, 0x3E, 0, 0, 0, 0}, 2},
        {"a row down", bar, {0, 0, 0, 0, 0xF8, 0, 0, 0}, 10},
        {"a tick of two pixels", bar, {0, 0, 0, 0xF8, 0x30, 0, 0, 0}, 2},
        {"no pixel is lost off the right edge", {0, 0, 0, 0x01, 0, 0, 0, 0}, {0, 0, 0, 0x03, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(pixels_apart(c.a, c.b), c.want);
    }
}

// The only test that installs a table: installation is once per process.
TEST(GlyphFile, TheFirstSuccessfulLoadInstallsItsTableForGood) {
    test_support::TempDir dir;
    const font::Rows8 a = {1, 2, 3, 4, 5, 6, 7, 8};
    const font::Rows8 b = {8, 7, 6, 5, 4, 3, 2, 1};
    dir.write("truncated.bin", count(2) + record(0x3F, a));
    dir.write("first.bin", count(1) + record(0x3F, QUESTION));
    dir.write("second.bin", count(2) + record(0x3F, b) + record(0x21, a));

    const auto draw = [](const std::string& text) {
        Canvas c(8, 8);
        font::draw(c.px, 8, 8, 0, 0, text, WHITE);
        return c.picture();
    };
    const std::vector<std::string> outline = drawn(nullptr, 8, 8, 0, 0, "?");

    ASSERT_EQ(font::wide(), nullptr);
    EXPECT_EQ(draw("?"), outline);

    const auto failed = font::load_unifont(dir.path() / "truncated.bin");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "unifont glyph file is truncated");
    EXPECT_EQ(font::wide(), nullptr);
    EXPECT_EQ(draw("?"), outline);

    ASSERT_TRUE(font::load_unifont(dir.path() / "first.bin").has_value());
    const font::Glyphs* first = font::wide();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, (font::Glyphs{{U'?', QUESTION}}));
    const font::Glyphs only_question = {{U'?', QUESTION}};
    EXPECT_EQ(draw("?"), drawn(&only_question, 8, 8, 0, 0, "?"));

    EXPECT_TRUE(font::load_unifont(dir.path() / "second.bin").has_value());
    EXPECT_EQ(font::wide(), first);
    EXPECT_EQ(*font::wide(), only_question);
    EXPECT_EQ(draw("!"), outline);
}

}  // namespace
