// The language catalogs: reading, installing once, the fallbacks of a lookup, and the shipped catalogs
// against the key list: every key present, every text fitting its place, every character drawable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/assets/text_keys.hpp"
#include "sim/base/utf8.hpp"
#include "tests/support/capitals.hpp"
#include "tests/support/files.hpp"
#include "tests/support/latin_words.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using profile::Lang;

// The catalogs are read from the source tree named by the build's TAVVIK_SOURCE_DIR, so an edited
// text is tested without copying it anywhere first.
const fs::path SHIPPED = fs::path(TAVVIK_SOURCE_DIR) / "assets" / "i18n";

// Makes the language of an index without a range check, so callers keep i below LANG_COUNT. Index
// 0 is English, the catalog that lookups fall back to.
Lang lang_at(std::size_t i) { return static_cast<Lang>(i); }
// Returns an owned string, because callers append ".nota" to it and search for it in a set of
// strings.
std::string code_at(std::size_t i) { return std::string(profile::code(lang_at(i))); }

// The code points of a well-formed UTF-8 text.
std::vector<char32_t> chars_of(std::string_view s) {
    // An empty text gives an empty list. The loop has no step of its own: i moves on by the length
    // of each sequence, from 1 byte for "A" to 2 for "ü" and 3 for "ス".
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8::sequence_length(s, i);
        // A length of 0 marks bytes that form no character. Returning here keeps the loop from
        // standing still forever on them, and the caller gets the characters read so far.
        if (n == 0) return out;
        out.push_back(utf8::decode(s, i, n));
        i += n;
    }
    return out;
}

// A catalog file of the given entries.
std::string catalog_text(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Keys and texts go in unescaped, so an entry must hold no quote or backslash. Each entry ends
    // in a comma, the last one too, which the reader has to accept. Twin keys are written twice,
    // since the entries are a list and not a map.
    std::string out = "{\n";
    for (const auto& [k, v] : entries) out += "    \"" + k + "\": \"" + v + "\",\n";
    return out + "}\n";
}

// A folder with a catalog for each language, all holding `entries`, but none for the codes in `skip`.
void write_catalogs(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& entries,
                    const std::set<std::string>& skip = {}) {
    // A skipped code gets no file at all, rather than an empty one, so a load of the folder meets
    // a path that does not exist.
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i)
        if (!skip.contains(code_at(i))) dir.write(code_at(i) + ".nota", catalog_text(entries));
}

// Reads the shipped catalogs on the first call and keeps them for the rest of the process, so
// references into them stay valid. If reading fails, the failure is reported once, in whichever
// test asked first, and every later caller gets the empty catalogs.
const i18n::Catalogs& shipped() {
    static const i18n::Catalogs catalogs = [] {
        auto r = i18n::read_all(SHIPPED);
        if (!r) ADD_FAILURE() << r.error();
        return r ? *r : i18n::Catalogs{};
    }();
    return catalogs;
}

// ---------------------------------------------------------------------------------------------------
// Reading and installing. The failing load runs first, while this process has nothing installed.

TEST(I18nLoad, AMissingCatalogFailsWithItsPathAndInstallsNothing) {
    // Installing lasts for the whole process, so this test must run before
    // TheFirstSuccessfulLoadStaysInstalled. In another order this check fails before anything else
    // is tried.
    ASSERT_EQ(i18n::installed(), nullptr);
    TempDir dir;
    // Every language but Polish has a good catalog, so the load can fail only for the one missing
    // file, and the check at the end shows that the others are not installed without it.
    write_catalogs(dir, {{"quit", "Quit"}}, {"pl"});
    auto r = i18n::load(dir.path());
    ASSERT_FALSE(r);
    const std::string path = test_support::utf8(dir.path() / "pl.nota");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the error begins with the path and ": ".
    EXPECT_EQ(r.error().rfind(path + ": ", 0), 0u) << r.error();
    // The 2 stands for the colon and the blank. An error made of the path alone, with no reason
    // after it, would have exactly that length and fail here.
    EXPECT_GT(r.error().size(), path.size() + 2) << "the system's text follows the path";
    EXPECT_EQ(i18n::installed(), nullptr);
}

// Each case is written as de.nota into a fresh folder and read alone with read_catalog, so no
// other catalog and no earlier case can cause the error. The error has to begin with the path, as
// it does for a missing file.
TEST(I18nLoad, ACatalogThatIsNotOneMapOfTextsFailsNamingItsFile) {
    struct Case {
        const char* what;
        std::string text;
    };
    // In the UTF-8 case, \xC3 opens a sequence of two bytes, but \x28 is a plain "(" and cannot
    // continue it. The empty file is an error as well: a catalog without texts still needs its
    // braces.
    const std::vector<Case> cases = {
        {"a second map after the first", "{\"a\": \"A\"}\n{\"b\": \"B\"}\n"},
        {"a value that is no text", "{\"a\": 1}"},
        {"a key that is no text", "{a: \"A\"}"},
        {"a list instead of a map", "[\"a\", \"A\"]"},
        {"an unclosed map", "{\"a\": \"A\",\n"},
        {"bytes that are not UTF-8", "{\"a\": \"\xC3\x28\"}"},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("de.nota", c.text);
        auto r = i18n::read_catalog(dir.path() / "de.nota");
        ASSERT_FALSE(r);
        const std::string path = test_support::utf8(dir.path() / "de.nota");
        EXPECT_EQ(r.error().rfind(path + ": ", 0), 0u) << r.error();
    }
}

TEST(I18nLoad, ACatalogReadsAsItsMapWithCommentsAroundAndTheLaterOfTwinKeys) {
    TempDir dir;
    // One file holds everything the reader must put up with: line comments before and after an
    // entry, a block comment at the end, a trailing comma, an empty text, and the key "a" twice.
    // "second" must win, and "b" must stay in the map with its empty text.
    dir.write("en.nota", "// texts\n{\n    \"a\": \"first\", // note\n    \"b\": \"\",\n    \"a\": \"second\",\n}\n/* end */\n");
    auto r = i18n::read_catalog(dir.path() / "en.nota");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (i18n::Catalog{{"a", "second"}, {"b", ""}}));
}

TEST(I18nLoad, TheFirstSuccessfulLoadStaysInstalled) {
    TempDir first;
    // All languages hold the same entry, so the Russian lookups below find their own text and no
    // fallback is involved.
    write_catalogs(first, {{"quit", "first"}});
    ASSERT_TRUE(i18n::load(first.path()));
    const i18n::Catalogs* installed = i18n::installed();
    ASSERT_NE(installed, nullptr);
    // This view is taken before the second load and compared again after it, to show that a text
    // handed out early is not moved or replaced.
    const std::string_view text = i18n::t(Lang::Ru, "quit");
    EXPECT_EQ(text, "first");

    TempDir second;
    write_catalogs(second, {{"quit", "second"}});
    // A later load still reports success although its texts are not taken over. Callers therefore
    // cannot tell from the result whose catalogs are in use.
    EXPECT_TRUE(i18n::load(second.path()));
    EXPECT_EQ(i18n::installed(), installed);
    EXPECT_EQ(i18n::t(Lang::Ru, "quit"), "first");
    // This compares addresses, not characters. Equal text at another address would mean that the
    // catalog was rebuilt or the text copied, and views held by callers would no longer be tied to
    // the installed one.
    EXPECT_EQ(text.data(), i18n::t(Lang::Ru, "quit").data()) << "a text stays where it was handed out";
}

// ---------------------------------------------------------------------------------------------------
// Lookup

TEST(I18nLookup, FallsBackToEnglishThenToTheMarker) {
    // Only English (0) and German (2) are filled. "blank" has a text in English and an empty one
    // in German, so a lookup that took empty for missing would give "not used" and show itself.
    i18n::Catalogs c;
    c[0] = {{"back", "Back"}, {"quit", "Quit"}, {"blank", "not used"}};
    c[2] = {{"quit", "Beenden"}, {"blank", ""}, {"only_de", "Nur hier"}};
    struct Case {
        Lang lang;
        std::string_view key;
        std::string_view want;
    };
    const Case cases[] = {
        {Lang::De, "quit", "Beenden"},      // its own text
        {Lang::De, "back", "Back"},         // missing in German: English
        {Lang::De, "blank", ""},            // an empty text is a text: no fallback
        {Lang::De, "nowhere", "[?]"},       // in neither: the marker, never the key
        {Lang::En, "only_de", "[?]"},       // English does not look elsewhere
        {Lang::Pl, "only_de", "[?]"},       // nor does any other language
        {Lang::Pl, "quit", "Quit"},         // an empty catalog falls back for every key
        {static_cast<Lang>(10), "quit", "Quit"},  // a language byte out of range counts as none
    };
    // The language goes into the trace as a number, because the out-of-range case has no code to
    // print.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(k.lang)) + " " + std::string(k.key));
        EXPECT_EQ(i18n::lookup(c, k.lang, k.key), k.want);
    }
}

// ---------------------------------------------------------------------------------------------------
// Measuring

TEST(TextKeys, InkWidthCountsSixPerNarrowAndEightPerWideCharacterLessOne) {
    struct Case {
        std::string_view text;
        int want;
    };
    // The last character brings no gap after it, hence the one less: "Ab 1" is 4 * 6 - 1 = 23 and
    // "ステージ" is 4 * 8 - 1 = 31. Widths mix within a text: "Zurück" has five narrow letters and a
    // wide "ü", 5 * 6 + 8 - 1 = 37. By its 13, "a?" counts the question mark as wide.
    const Case cases[] = {{"", 0}, {"A", 5}, {"Ab 1", 23}, {"ü", 7}, {"Zurück", 37}, {"ステージ", 31}, {"a?", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(text_keys::ink_width(c.text), c.want);
    }
}

TEST(TextKeys, WrapBreaksAtBlanksThenBetweenCharactersKeepingClosingMarks) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string_view text;
        int limit;
        Lines want;
    };
    // With a limit of 30, five narrow characters fit (5 * 6 - 1 = 29) and three wide ones (3 * 8 -
    // 1 = 23), while a fourth wide one makes 31. "あいう。" is 31 wide and still one line, because a
    // closing mark may pass the limit rather than start a line. "A BCDEFGH" must not become "A
    // BCD" and "EFGH": the long word is cut only after it has a line to itself.
    const std::vector<Case> cases = {
        {"fits on one line", "AB CD", 30, {"AB CD"}},
        {"a word that does not fit starts the next line", "AB CD EF", 30, {"AB CD", "EF"}},  // "AB CD EF" is 47
        {"a word wider than a line breaks between characters", "ABCDEFG", 30, {"ABCDE", "FG"}},
        {"a long word after a short one starts a line of its own", "A BCDEFGH", 30, {"A", "BCDEF", "GH"}},
        {"text without blanks", "あいうえお", 30, {"あいう", "えお"}},
        {"a full stop stays at the end of its line", "あいう。え", 30, {"あいう。", "え"}},
        {"a percent sign too", "ABCDE%", 30, {"ABCDE%"}},
        {"blanks in a row make empty words", "A  B", 30, {"A  B"}},
        {"the empty text has no line", "", 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text_keys::wrap(c.text, c.limit), c.want);
    }
}

// ---------------------------------------------------------------------------------------------------
// The shipped catalogs

TEST(I18nShipped, EveryCatalogHoldsExactlyTheKeysOfTheKeyList) {
    const std::vector<std::string_view> keys = text_keys::all_keys();
    // The item keys must number the same as the item kinds, so a kind added without a key is
    // caught here, before the catalogs are compared with an incomplete list.
    ASSERT_EQ(text_keys::item_keys().size(), items::ITEM_KIND_COUNT);
    ASSERT_FALSE(text_keys::outfit_keys().empty());
    const std::set<std::string_view> listed(keys.begin(), keys.end());
    // A set drops duplicates, so a smaller size means that the key list names some key twice.
    ASSERT_EQ(listed.size(), keys.size());
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
        SCOPED_TRACE(code_at(i));
        const i18n::Catalog& cat = shipped()[i];
        // The keys are compared both ways: first every listed key must be in the catalog, then
        // every key in the catalog must be listed. Together these make the two sets equal.
        for (std::string_view k : keys) EXPECT_TRUE(cat.contains(k)) << "missing " << k;
        for (const auto& [k, v] : cat) {
            EXPECT_TRUE(shipped()[0].contains(k)) << k << " is not in English";
            EXPECT_TRUE(listed.contains(k)) << k << " is asked for by nobody";
            // Only English must have no empty text. Another language may leave one empty, and the
            // lookup then shows it empty instead of falling back.
            EXPECT_FALSE(v.empty() && i == 0) << "English text of " << k << " is empty";
        }
    }
}

TEST(I18nShipped, EveryTextFitsItsPlace) {
    for (const text_keys::Place& p : text_keys::all_places()) {
        for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
            const Lang lang = lang_at(i);
            // The message is built only for a place that does not fit. It lists each text with its
            // width and its number of lines, and since ADD_FAILURE does not end the test, one run
            // reports all misfits in all languages.
            if (text_keys::fits(p, shipped(), lang)) continue;
            std::string texts;
            for (const std::string& t : text_keys::place_texts(p, shipped(), lang))
                texts += "\n  \"" + t + "\": " + std::to_string(text_keys::ink_width(t)) + " px, " +
                         std::to_string(text_keys::wrap(t, text_keys::room(p, lang)).size()) + " lines";
            ADD_FAILURE() << code_at(i) << " " << p.where << " has room for " << text_keys::room(p, lang)
                          << " px in " << p.lines << " line(s):" << texts;
        }
    }
}

TEST(I18nShipped, WrappedLinesNeverBeginWithAMarkThatBelongsToThePreviousWord) {
    // The wrapper breaks at plain blanks only: a blank before "%", ":", ";", "?", "!" or "»" (French
    // sets one there) must be a no-break space, or a number can end one line and its "%" begin the next.
    for (const text_keys::Place& p : text_keys::all_places()) {
        // A place of one line has no second line that a mark could begin, so only places with more
        // lines are wrapped.
        if (p.lines <= 1) continue;
        for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
            const Lang lang = lang_at(i);
            for (const std::string& t : text_keys::place_texts(p, shipped(), lang)) {
                const std::vector<std::string> lines = text_keys::wrap(t, text_keys::room(p, lang));
                // Starts at 1, because the first line follows no other and may begin with any
                // character.
                for (std::size_t l = 1; l < lines.size(); ++l) {
                    SCOPED_TRACE(std::string(code_at(i)) + " " + std::string(p.where) + ": \"" + t + "\"");
                    // An empty line has no first character. It is given a blank, which is not
                    // among the marks, so it passes.
                    const char first = lines[l].empty() ? ' ' : lines[l][0];
                    // The search looks at a single byte, which is enough for the ASCII marks. "»"
                    // takes two bytes in UTF-8 and needs a comparison of its own.
                    EXPECT_FALSE(std::string_view("%:;?!").find(first) != std::string_view::npos ||
                                 lines[l].starts_with("»"))
                        << "line " << l << " begins \"" << lines[l] << "\"";
                }
            }
        }
    }
}

TEST(I18nShipped, TextsThatStandSideBySideReadApart) {
    // Texts that the same page shows as different choices, or a button that leaves a page beside that
    // page's title: the player tells them apart only by their words.
    struct Case {
        const char* why;
        std::vector<std::string_view> keys;
    };
    const Case cases[] = {
        {"the back button of the sound, language and window pages beside the menu's title",
         {"back", "menu", "sound", "lang", "position"}},
        {"the switch's two states", {"on", "off"}},
        {"the four corners", {"corner_br", "corner_bl", "corner_tr", "corner_tl"}},
        {"the fighter's two bodies", {"female", "male"}},
        {"the four potions of the items page",
         {"item_potion", "item_potion_energy", "item_potion_strength", "item_potion_speed"}},
        {"the five stats of the stats tab", {"hp", "stamina", "attack", "reaction", "move"}},
        {"the shop's two tabs", {"stats", "combos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
            SCOPED_TRACE(code_at(i));
            std::set<std::string> seen;
            for (std::string_view k : c.keys) {
                const auto it = shipped()[i].find(k);
                // Ends the test when a key is missing, since the next line reads through the
                // iterator.
                ASSERT_NE(it, shipped()[i].end()) << k;
                // The insert fails when an earlier key of the group has the same text. Texts are
                // compared byte for byte, so two that differ only in a capital letter count as
                // different.
                EXPECT_TRUE(seen.insert(it->second).second)
                    << k << " reads \"" << it->second << "\" as another of them does";
            }
        }
    }
}

TEST(I18nShipped, TextsLeftInEnglishAreWordsTheLanguageShares) {
    // A text that reads exactly as its English one is a leftover unless the language says it so too; the
    // list names those words and holds none that no text uses any more. In the catalogs written in other
    // scripts, Latin letters spell only what every language keeps as it is.
    struct Case {
        Lang lang;
        std::set<std::string> shared;
    };
    // English has no entry, as it would match itself everywhere. A new language needs its own
    // entry here, or its leftovers go unnoticed.
    const Case cases[] = {
        {Lang::Nl, {"Menu", "Zoom", "FPS", "Auto", "MAX", "Disco"}},
        {Lang::De, {"Shop", "Pause", "FPS", "Auto", "Combos", "MAX", "Blondie", "Disco", "Alien"}},
        {Lang::Fr, {"Menu", "Zoom", "Pause", "Auto", "Combos", "MAX", "Grenade", "Boomerang", "Disco", "Mime"}},
        {Lang::Ja, {"FPS", "MAX"}},
        {Lang::Zh, {"FPS"}},
        {Lang::Ko, {"FPS", "MAX"}},
        {Lang::Pl, {"Menu", "FPS", "Auto", "MAX", "Disco"}},
        {Lang::Ru, {"FPS", "MAX"}},
        {Lang::Es, {"FPS", "Auto", "Combos", "MAX", "Rifle", "Disco"}},
    };
    // This list is for words inside longer texts, apart from the lists above for whole texts. In
    // Chinese "MAX" may stand within a text, but a whole text reading "MAX" as in English would
    // fail, because only "FPS" is listed there.
    const std::set<std::string> kept_in_every_script = {"FPS", "MAX"};
    const i18n::Catalog& english = shipped()[0];
    for (const Case& c : cases) {
        const std::size_t i = static_cast<std::size_t>(c.lang);
        SCOPED_TRACE(code_at(i));
        const bool latin = c.lang != Lang::Ja && c.lang != Lang::Zh && c.lang != Lang::Ko && c.lang != Lang::Ru;
        std::set<std::string> used;
        for (const auto& [k, v] : shipped()[i]) {
            const auto en = english.find(k);
            if (en != english.end() && en->second == v) {
                used.insert(v);
                // The check runs in both directions: here a text equal to its English one must be
                // listed, and after the loop every listed word must have been met, so the lists
                // cannot grow stale.
                EXPECT_TRUE(c.shared.contains(v)) << k << " is left in English: \"" << v << "\"";
            }
            if (latin) continue;
            for (const std::string& word : test_support::latin_words(v))
                EXPECT_TRUE(kept_in_every_script.contains(word))
                    << k << " holds the Latin word \"" << word << "\": \"" << v << "\"";
        }
        for (const std::string& w : c.shared) EXPECT_TRUE(used.contains(w)) << "listed, but no text reads so: " << w;
    }
}

TEST(I18nShipped, CatalogsAreLaidOutForTheLinePatcher) {
    // One entry per line, the outfits' names in one block right before "outfit_tier", and the closing
    // brace alone on the last line: the editor inserts new outfit names by these lines.
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
        SCOPED_TRACE(code_at(i));
        // Reads the raw file instead of the parsed catalog, which keeps neither lines nor order.
        const std::string text = test_support::read_all(SHIPPED / i18n::file_name(lang_at(i)));
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.back(), "}");
        // Splitting into lines gives the same result with or without a newline after the closing
        // brace, so the newline is checked on the raw text.
        EXPECT_EQ(text.back(), '\n');
        std::vector<std::string> entry_keys;
        for (const std::string& line : lines) {
            if (line.rfind("    \"", 0) != 0) continue;
            EXPECT_EQ(line.back(), ',') << line;
            // The key starts at 5, after four blanks and a quote, and runs to the next quote. In `
            // "quit": "Quit",` that quote is at 9, so 4 characters are taken: quit.
            entry_keys.push_back(line.substr(5, line.find('"', 5) - 5));
        }
        // A key written twice gives two lines but one entry in the map, and two entries on one
        // line give one line but two in the map. Either makes the counts differ.
        EXPECT_EQ(entry_keys.size(), shipped()[i].size()) << "one entry per line, each key once";
        ASSERT_FALSE(entry_keys.empty());
        EXPECT_EQ(entry_keys.back(), "outfit_tier");
        const auto& outfits = text_keys::outfit_keys();
        // The block below steps back by the outfits plus one entry, so there must be more entries
        // than outfits or the range would start before the list.
        ASSERT_GT(entry_keys.size(), outfits.size());
        // Cuts out the entries right before the last one. With 20 entries and 3 outfits these are
        // numbers 16 to 18, counted from 0, and they must match the outfit list in order too.
        const std::vector<std::string> block(entry_keys.end() - 1 - outfits.size(), entry_keys.end() - 1);
        EXPECT_EQ(block, outfits);
    }
}

// The best-known such letter is the German "ß", which turns into "SS" and so makes a text longer
// when it is set in capitals.
TEST(I18nShipped, NoLetterWhoseCapitalIsTwoLetters) {
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i)
        for (const auto& [key, text] : shipped()[i])
            for (char32_t c : chars_of(text))
                EXPECT_FALSE(test_support::capital_is_two_letters(c))
                    << code_at(i) << " " << key << ": \"" << text << "\"";
}

TEST(I18nShipped, EveryCharacterIsNarrowOrInTheGlyphFile) {
    const fs::path glyph_file = fs::path(TAVVIK_SOURCE_DIR) / "assets" / "fonts" / "unifont-8x8.bin";
    // The glyph file may be absent from a checkout, in which case the test is skipped and does not
    // fail.
    if (!fs::exists(glyph_file)) GTEST_SKIP() << "no glyph file at " << glyph_file << " yet";
    auto glyphs = font::read_unifont(glyph_file);
    ASSERT_TRUE(glyphs) << glyphs.error();
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
        SCOPED_TRACE(code_at(i));
        // Collects instead of failing at each character, so a missing one that occurs in many
        // texts is named once per language.
        std::set<char32_t> missing;
        for (const auto& [k, v] : shipped()[i])
            for (char32_t c : chars_of(v))
                if (!font::is_narrow(c) && !glyphs->contains(c)) missing.insert(c);
        std::string list;
        for (char32_t c : missing) utf8::append(list, c), list += ' ';
        EXPECT_TRUE(missing.empty()) << "not in the glyph file: " << list;
    }
}

}  // namespace
