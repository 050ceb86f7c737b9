// The editor's shipped text catalogs against the key list: every key in every language and no other, the
// same placeholders as English, every character drawable, and every text fitting each place it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/toolkit/panel.hpp"
#include "app/toolkit/text_keys.hpp"
#include "sim/base/utf8.hpp"
#include "tests/support/capitals.hpp"
#include "tests/support/latin_words.hpp"

namespace {

namespace fs = std::filesystem;
namespace tk = editor::text_keys;

const fs::path SHIPPED = fs::path(TAVVIK_SOURCE_DIR) / "assets" / "i18n" / "editor";

std::string code_at(std::size_t i) { return std::string(profile::code(static_cast<profile::Lang>(i))); }

// The code points of a UTF-8 text; an ill-formed byte gives U+FFFD.
std::vector<char32_t> chars_of(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8::sequence_length(s, i);
        out.push_back(n == 0 ? U'\uFFFD' : utf8::decode(s, i, n));
        i += std::max<std::size_t>(n, 1);
    }
    return out;
}

using editor::ui::text_width;

using editor::wrap;

// The placeholders of a text ("{name}"), in order.
std::vector<std::string> placeholders(std::string_view s) {
    std::vector<std::string> out;
    for (std::size_t open = s.find('{'); open != std::string_view::npos; open = s.find('{', open + 1)) {
        const std::size_t close = s.find('}', open);
        if (close == std::string_view::npos) break;
        out.emplace_back(s.substr(open, close - open + 1));
    }
    return out;
}

const i18n::Catalogs& shipped() {
    static const i18n::Catalogs catalogs = [] {
        i18n::Catalogs out;
        for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
            auto r = i18n::read_catalog(SHIPPED / (code_at(i) + ".nota"));
            if (r) {
                out[i] = std::move(*r);
            } else {
                ADD_FAILURE() << r.error();
            }
        }
        return out;
    }();
    return catalogs;
}

TEST(EditorTextRules, WrapBreaksAtBlanksThenBetweenCharacters) {
    EXPECT_EQ(wrap("abc def", 30), (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(wrap("abcdefgh", 17), (std::vector<std::string>{"abc", "def", "gh"}));
    EXPECT_EQ(wrap("", 30), std::vector<std::string>{});
    EXPECT_EQ(placeholders("{a} of {b}"), (std::vector<std::string>{"{a}", "{b}"}));
}

TEST(EditorTextKeys, EveryPlaceHasRoomAndASampleForEachPlaceholder) {
    for (const tk::Place& p : tk::PLACES) {
        EXPECT_GT(p.room, 0) << p.key;
        EXPECT_GE(p.lines, 1) << p.key;
        const auto english = shipped()[0].find(p.key);
        if (english == shipped()[0].end()) continue;  // reported by the key test
        const std::string measured = tk::sample(p, english->second);
        EXPECT_EQ(measured.find('{'), std::string::npos) << p.key << " at " << p.where << ": " << measured;
    }
}

TEST(EditorCatalogs, EveryCatalogHoldsExactlyTheKeysOfTheKeyList) {
    const std::vector<std::string_view> keys = tk::all_keys();
    const std::set<std::string_view> listed(keys.begin(), keys.end());
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
        const i18n::Catalog& cat = shipped()[i];
        for (std::string_view k : keys) {
            const auto it = cat.find(k);
            EXPECT_TRUE(it != cat.end() && !it->second.empty()) << code_at(i) << " lacks a text of " << k;
        }
        for (const auto& entry : cat)
            EXPECT_TRUE(listed.contains(entry.first)) << code_at(i) << " " << entry.first << " is asked for by nobody";
    }
}

TEST(EditorCatalogs, EveryTextHasTheEnglishPlaceholdersInTheSameOrder) {
    for (const auto& [key, english] : shipped()[0]) {
        const std::vector<std::string> want = placeholders(english);
        for (std::size_t i = 1; i < profile::LANG_COUNT; ++i) {
            const auto it = shipped()[i].find(key);
            if (it == shipped()[i].end()) continue;  // reported by the key test
            EXPECT_EQ(placeholders(it->second), want) << code_at(i) << " " << key << ": " << it->second;
        }
    }
}

TEST(EditorCatalogs, ThingsTheGameAlsoNamesReadAsInTheGame) {
    // The editor's stat rows, body switch and stage column name what the player sees in the in-window
    // menu: a user who tunes "Stamina" in the editor looks for the same word in the game's shop.
    const auto game = i18n::read_all(fs::path(TAVVIK_SOURCE_DIR) / "assets" / "i18n");
    ASSERT_TRUE(game.has_value()) << game.error();
    struct Case {
        std::string_view editor_key;
        std::string_view game_key;
    };
    const Case cases[] = {
        {"stat_hp", "hp"},         {"stat_stamina", "stamina"}, {"stat_attack", "attack"},
        {"stat_speed", "move"},    {"label_male", "male"},      {"label_female", "female"},
        {"stage_label", "stage"},  {"tab_combos", "combos"},    {"label_combos", "combos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.editor_key) + " and the game's " + std::string(c.game_key));
        for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
            const auto ours = shipped()[i].find(c.editor_key);
            const auto theirs = (*game)[i].find(c.game_key);
            ASSERT_NE(ours, shipped()[i].end()) << code_at(i);
            ASSERT_NE(theirs, (*game)[i].end()) << code_at(i);
            EXPECT_EQ(ours->second, theirs->second) << code_at(i);
        }
    }
}

TEST(EditorCatalogs, TextsLeftInEnglishAreWordsTheLanguageShares) {
    // A text that reads exactly as its English one is a leftover unless the language says it so too; the
    // list names those texts and holds none that no text reads as any more. In the catalogs written in
    // other scripts, Latin letters spell only the id, the control key and the keys' letters.
    struct Case {
        profile::Lang lang;
        std::set<std::string> shared;
    };
    using profile::Lang;
    const Case cases[] = {
        {Lang::Nl, {"ID", "{n} bytes", "Platform"}},
        {Lang::De, {"ID", "Combos", "Combos: {n}", "Pause", "Aggression", "Name"}},
        {Lang::Fr, {"ID", "Combos", "Pause", "Terrain", "Terrains", "Total"}},
        {Lang::Ja, {"ID"}},
        {Lang::Zh, {"ID"}},
        {Lang::Ko, {"ID"}},
        {Lang::Pl, {"ID"}},
        {Lang::Ru, {"ID"}},
        {Lang::Es, {"ID", "Combos", "Combos: {n}", "{n} bytes", "Total"}},
    };
    const std::set<std::string> kept_in_every_script = {"ID", "Ctrl"};  // and single letters: keys
    for (const Case& c : cases) {
        const std::size_t i = static_cast<std::size_t>(c.lang);
        SCOPED_TRACE(code_at(i));
        const bool latin = c.lang != Lang::Ja && c.lang != Lang::Zh && c.lang != Lang::Ko && c.lang != Lang::Ru;
        std::set<std::string> used;
        for (const auto& [k, v] : shipped()[i]) {
            const auto en = shipped()[0].find(k);
            if (en != shipped()[0].end() && en->second == v) {
                used.insert(v);
                EXPECT_TRUE(c.shared.contains(v)) << k << " is left in English: \"" << v << "\"";
            }
            if (latin) continue;
            for (const std::string& word : test_support::latin_words(v))
                EXPECT_TRUE(word.size() < 2 || kept_in_every_script.contains(word))
                    << k << " holds the Latin word \"" << word << "\": \"" << v << "\"";
        }
        for (const std::string& w : c.shared) EXPECT_TRUE(used.contains(w)) << "listed, but no text reads so: " << w;
    }
}

TEST(EditorCatalogs, EveryCharacterIsPrintableAsciiOrInTheGlyphFile) {
    auto glyphs = font::read_unifont(fs::path(TAVVIK_SOURCE_DIR) / "assets" / "fonts" / "unifont-8x8.bin");
    ASSERT_TRUE(glyphs) << glyphs.error();
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
        std::set<char32_t> missing;
        for (const auto& entry : shipped()[i]) {
            EXPECT_TRUE(utf8::valid(entry.second)) << code_at(i) << " " << entry.first << " is not UTF-8";
            for (char32_t c : chars_of(entry.second))
                if (!(c >= 32 && c <= 126) && !glyphs->contains(c)) missing.insert(c);
        }
        std::string list;
        for (char32_t c : missing) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " U+%04X ", static_cast<unsigned>(c));
            utf8::append(list, c);
            list += hex;
        }
        EXPECT_TRUE(missing.empty()) << code_at(i) << " without a glyph: " << list;
    }
}

TEST(EditorCatalogs, NoLetterWhoseCapitalIsTwoLetters) {
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i)
        for (const auto& [key, text] : shipped()[i])
            for (char32_t c : chars_of(text))
                EXPECT_FALSE(test_support::capital_is_two_letters(c))
                    << code_at(i) << " " << key << ": \"" << text << "\"";
}

TEST(EditorCatalogs, EveryTextFitsEachOfItsPlaces) {
    for (const tk::Place& p : tk::PLACES) {
        for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) {
            const auto it = shipped()[i].find(p.key);
            if (it == shipped()[i].end()) continue;  // reported by the key test
            const std::string text = tk::sample(p, it->second);
            const std::vector<std::string> lines = wrap(text, p.room);
            // A place that cuts its text with the cut mark takes a longer one (the longest id, say) cut.
            const bool fits = p.cut || (p.lines > 1 ? static_cast<int>(lines.size()) <= p.lines : text_width(text) <= p.room);
            const std::string size = p.lines > 1 ? std::to_string(lines.size()) + " lines of " : "";
            EXPECT_TRUE(fits) << code_at(i) << " " << p.key << " (" << p.where << "): \"" << text << "\" is "
                              << text_width(text) << " px; room " << size << p.room << " px";
        }
    }
}

}  // namespace
