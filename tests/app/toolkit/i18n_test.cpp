// The editor's texts: catalogs read from small fixture folders with per-key English fallback, placeholder
// filling, the thread's current set, the language of locale names, and the shell's texts by mode.
#include "app/toolkit/i18n.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/process.hpp"
#include "tests/support/files.hpp"

namespace {

namespace i18n = editor::i18n;
using test_support::TempDir;

// An asset folder with editor catalogs of the given codes and texts.
struct Fixture {
    TempDir dir{"tavvik_edtext_"};
    // Writes the file where the loader looks for it, so it must run before the load that should
    // see it. Creating folders that already exist is no error, which lets one fixture hold several
    // catalogs.
    void catalog(const std::string& code, const std::string& text) const {
        std::filesystem::create_directories(dir.path() / "i18n" / "editor");
        test_support::write_plain(dir.path() / "i18n" / "editor" / (code + ".nota"), text);
    }
};

TEST(EditorText, LooksUpTheLanguageThenEnglishThenTheKeyItself) {
    Fixture f;
    // "empty" has a text in English so that a wrong fallback from the empty Dutch text would show
    // as "x".
    f.catalog("en", R"({"tab_chars": "Characters", "btn_save": "Save", "only_en": "English only", "empty": "x"})");
    // The comment line and the trailing commas are part of the test: the reader must accept both,
    // or Dutch would fall back to English as a whole.
    f.catalog("nl", "// Dutch\n{\n  \"tab_chars\": \"Karakters\",\n  \"empty\": \"\",\n}\n");
    f.catalog("de", R"({"tab_chars": "Figuren" "btn_save": "Speichern"})");  // a comma missing: unreadable
    f.catalog("fr", "\xFF\xFE not UTF-8");
    f.catalog("ja", R"(["a list", "not a map"])");
    struct Case {
        const char* rule;
        std::uint8_t lang;
        const char* key;
        const char* text;
    };
    // The numbers are positions in the language list: 0 English, 1 Dutch, 2 German, 3 French, 4
    // Japanese. Fallback for a missing key works per key, but a file that fails to read loses all
    // its texts, even those that stand before the error.
    const Case cases[] = {
        {"the language's own text", 1, "tab_chars", "Karakters"},
        {"a key that only English has falls back per key", 1, "only_en", "English only"},
        {"a key present with an empty text gives the empty text", 1, "empty", ""},
        {"a key nobody has is its own text", 1, "tab_unknown", "tab_unknown"},
        {"English itself", 0, "btn_save", "Save"},
        {"an unreadable file means English", 2, "tab_chars", "Characters"},
        {"a file that is not UTF-8 means English", 3, "btn_save", "Save"},
        {"a file that is not a map means English", 4, "tab_chars", "Characters"},
        {"a missing file means English", 9, "tab_chars", "Characters"},
        {"an index past the languages means English", 12, "tab_chars", "Characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const i18n::EditorText t = i18n::EditorText::load(f.dir.path(), c.lang);
        EXPECT_EQ(t.t(c.key), c.text);
        // The set keeps the index that was asked for, even where all its texts come from English.
        EXPECT_EQ(t.lang(), c.lang);
    }
    // load_map answers for one language's own file without falling back, so a broken file and an
    // absent one both give no value although English is there.
    EXPECT_TRUE(i18n::load_map(f.dir.path(), 1).has_value());
    EXPECT_FALSE(i18n::load_map(f.dir.path(), 2).has_value());
    EXPECT_FALSE(i18n::load_map(f.dir.path(), 9).has_value());
}

TEST(EditorText, WithoutAnyCatalogEveryTextIsItsKey) {
    TempDir empty("tavvik_edtext_");
    const i18n::EditorText t = i18n::EditorText::load(empty.path(), 1);
    EXPECT_EQ(t.t("tab_chars"), "tab_chars");
    // The key itself becomes the text, and it has no {e}, so the value passed in does not appear.
    EXPECT_EQ(t.fmt("status_error", {{"e", "no terrain"}}), "status_error");
}

TEST(EditorText, PlaceholdersAreFilledPairByPairInOrder) {
    struct Case {
        const char* rule;
        const char* text;
        std::vector<i18n::Pair> pairs;
        const char* result;
    };
    // Each pair is replaced throughout the text before the next has its turn. "{a}" turns into
    // "<{r}>" and then "<x>"; in the reverse order "{r}" turns into "{a}" after a's turn has
    // passed, so it stays. Text just inserted is not searched again for the same pair, so "{n}{n}"
    // does not grow further.
    const Case cases[] = {
        {"one placeholder", "Error: {e}", {{"e", "no terrain"}}, "Error: no terrain"},
        {"the same placeholder twice", "{n} of {n}", {{"n", "3"}}, "3 of 3"},
        {"placeholders in the text's order or not", "+{a} -{r}", {{"r", "2"}, {"a", "5"}}, "+5 -2"},
        {"a placeholder without a pair stays", "{n} files in {path}", {{"n", "4"}}, "4 files in {path}"},
        {"a pair whose placeholder is absent changes nothing", "plain", {{"n", "4"}}, "plain"},
        {"a later pair works on an earlier value", "{a}", {{"a", "<{r}>"}, {"r", "x"}}, "<x>"},
        {"an earlier pair does not see a later value", "{r}", {{"a", "1"}, {"r", "{a}"}}, "{a}"},
        {"only the exact brace form counts", "{ n } {N} {n", {{"n", "1"}}, "{ n } {N} {n"},
        {"a value may hold braces and the name", "{n}", {{"n", "{n}{n}"}}, "{n}{n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(i18n::fill(c.text, c.pairs), c.result);
    }
    Fixture f;
    f.catalog("en", R"({"status_error": "Could not open: {e}", "n_lines": "+{a} / -{r}"})");
    // Language 6 has no file in this fixture, so filling is tested on texts that came through the
    // English fallback.
    const i18n::EditorText t = i18n::EditorText::load(f.dir.path(), 6);
    EXPECT_EQ(t.fmt("status_error", {{"e", "no terrain"}}), "Could not open: no terrain");
    EXPECT_EQ(t.fmt("n_lines", {{"a", "3"}, {"r", "1"}}), "+3 / -1");
}

TEST(EditorText, TheThreadsCurrentSetAndTheEnglishSetOfOtherThreads) {
    Fixture f;
    f.catalog("en", R"({"btn_undo": "Undo", "status_error": "Failed: {e}"})");
    f.catalog("nl", R"({"btn_undo": "Ongedaan maken"})");
    // A thread that never had a set installed asks the process-wide English set.
    std::string elsewhere_before, elsewhere_after;
    // The text is copied inside the thread, since tr gives only a view, and join ends the thread
    // before the captured string is read.
    std::thread([&] { elsewhere_before = std::string(i18n::tr("key_nobody_has")); }).join();
    EXPECT_EQ(elsewhere_before, "key_nobody_has");

    i18n::install(i18n::EditorText::load(f.dir.path(), 1));
    EXPECT_EQ(i18n::tr("btn_undo"), "Ongedaan maken");
    EXPECT_EQ(i18n::trf("status_error", {{"e", "no terrain"}}), "Failed: no terrain") << "English per key";
    // Held as a view on purpose, not as a copy: the last check reads it after the set it came from
    // has been replaced.
    const std::string_view kept = i18n::tr("btn_undo");
    std::thread([&] { elsewhere_after = std::string(i18n::tr("btn_undo")); }).join();
    // The exact text is left open because the process-wide set does not come from this fixture;
    // all that counts is that the Dutch text stays within its thread.
    EXPECT_NE(elsewhere_after, "Ongedaan maken") << "another thread does not see this thread's set";

    // A second install replaces the thread's set; texts handed out before stay valid.
    i18n::install(i18n::EditorText::load(f.dir.path(), 0));
    EXPECT_EQ(i18n::tr("btn_undo"), "Undo");
    EXPECT_EQ(kept, "Ongedaan maken");
}

TEST(SystemLang, TheFirstLocaleNameThatNamesALanguage) {
    struct Case {
        std::vector<std::string> names;
        std::uint8_t lang;
    };
    // Only the language part before "-" or "_" decides, in either case of letters, so "PL-pl"
    // gives 7. A name without a known language passes to the next: "pt-BR", "de-DE" gives 2. The
    // result 0 means English as well as no match.
    const Case cases[] = {
        {{"nl-NL", "de-DE"}, 1},      {{"pt-BR", "de-DE"}, 2},    {{"pt-BR", "sv-SE"}, 0},
        {{"zh-Hans-CN"}, 5},          {{"es-419"}, 9},            {{"ko-KR"}, 6},
        {{"", "fr_FR.UTF-8"}, 3},     {{"C", "POSIX", "ru_RU"}, 8}, {{"ja_JP.eucJP@euro"}, 4},
        {{"PL-pl"}, 7},               {{"eng", "e"}, 0},          {{}, 0},
    };
    for (const Case& c : cases) {
        // front() on an empty list is undefined, so the case without names needs its own label.
        SCOPED_TRACE(c.names.empty() ? "(none)" : c.names.front());
        EXPECT_EQ(i18n::lang_of_locales(c.names), c.lang);
    }
}

#ifndef _WIN32
TEST(SystemLang, OnLinuxFromLcAllThenLcMessagesThenLang) {
    struct Case {
        const char *lc_all, *lc_messages, *lang;
        std::uint8_t result;
    };
    // A variable that is set does not win by itself: "C" and "pt_BR" name none of the languages,
    // so the search goes on to "es_ES" and gives 9. Unset and empty variables are passed over in
    // the same way.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", 2},
        {nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", 8},
        {"fr_FR", "ru_RU.UTF-8", "de_DE.UTF-8", 3},
        {"C", "pt_BR", "es_ES", 9},
        {"", "", "", 0},
        {nullptr, nullptr, nullptr, 0},
    };
    // Null must unset the variable, not just leave it alone, or a value from the previous case or
    // from the shell that started the tests would decide the result.
    auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        // Building a std::string from a null pointer is undefined, hence the "-" for an unset
        // variable.
        SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_messages ? c.lc_messages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        put("LC_ALL", c.lc_all);
        put("LC_MESSAGES", c.lc_messages);
        put("LANG", c.lang);
        EXPECT_EQ(i18n::system_lang(), c.result);
    }
}
#endif

#ifdef _WIN32
TEST(SystemLang, OnWindowsFromTheInterfaceLanguageThenTheUserLocale) {
    const std::vector<std::string> names = process::locale_names();
    ASSERT_FALSE(names.empty()) << "the system names at least one locale";
    EXPECT_LE(names.size(), 2u);
    for (const std::string& n : names) EXPECT_GE(n.size(), 2u) << n;
    // The machine's language is not known here, so the result is compared with the same names
    // passed through lang_of_locales rather than with a fixed index.
    EXPECT_EQ(i18n::system_lang(), i18n::lang_of_locales(names));
}
#endif

TEST(ShellTexts, WorkshopModeReadsTheCatalogDeveloperModeShowsFixedDutch) {
    Fixture f;
    f.catalog("en", R"({"tab_chars": "Characters", "btn_save": "Save", "status_created": "Created {id}"})");
    const i18n::EditorText t = i18n::EditorText::load(f.dir.path(), 0);
    struct Case {
        i18n::Shell place;
        const char* workshop;
        const char* developer;
    };
    // "tab_combos" and "modal_unsaved_body" are absent from the small catalog, so workshop mode
    // shows their keys. SaveTitle and SaveButton share one workshop text but have two developer
    // texts. Created comes back unfilled, with {id} in one mode and {} in the other.
    const Case cases[] = {
        {i18n::Shell::TabChars, "Characters", "Karakters"},
        {i18n::Shell::TabCombos, "tab_combos", "Combo's"},
        {i18n::Shell::SaveTitle, "Save", "Opslaan: deze bestanden worden geschreven"},
        {i18n::Shell::SaveButton, "Save", "Opslaan"},
        {i18n::Shell::Created, "Created {id}", "Nieuw: {} (nog niet opgeslagen)"},
        {i18n::Shell::ModalUnsavedBody, "modal_unsaved_body", "Er zijn wijzigingen die nog niet zijn opgeslagen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.developer);
        EXPECT_EQ(i18n::shell_text(t, c.place, true), c.workshop);
        EXPECT_EQ(i18n::shell_text(t, c.place, false), c.developer);
    }
}

}  // namespace
