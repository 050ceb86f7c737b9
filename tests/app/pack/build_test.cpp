// The package build: which files a package spec gathers from the work folder, in which order, with which bytes;
// the refusals in their order; the lying sink read from any character file.
#include "app/pack/build.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/pack/check.hpp"
#include "tests/support/files.hpp"
#include "tests/support/workshop.hpp"

namespace fs = std::filesystem;
using namespace editor::pack;
using test_support::put;

namespace {

const std::set<std::string>& builtin() {
    static const std::set<std::string> names = builtin_combo_names();
    return names;
}

std::string text_of(const PackFile& f) { return std::string(f.bytes.begin(), f.bytes.end()); }

std::vector<std::string> paths(const Package& p) {
    std::vector<std::string> out;
    for (const PackFile& f : p.files) out.push_back(f.path);
    return out;
}

const PackFile* find(const Package& p, std::string_view path) {
    for (const PackFile& f : p.files)
        if (f.path == path) return &f;
    return nullptr;
}

std::vector<std::string> issues(const Report& r) {
    std::vector<std::string> out;
    for (const Issue& i : r.issues) out.push_back(i.path + ": " + i.message + (i.error ? "" : " (warning)"));
    return out;
}

const std::string COMBOS_TEXT =
    "// the user's combos\n"
    "(\n    combos: [\n"
    "        (id: \"one\", name: \"First\", moves: [Jab, Cross], unlock: Buy),\n"
    "        (id: \"two\", name: \"Second\", moves: [Jab, Heavy, Cross], unlock: Buy),\n"
    "        (id: \"one\", name: \"Shadow\", moves: [Cross, Jab], unlock: Buy),\n"
    "    ],\n)\n";

const std::string NAMES_TEXT =
    "{\n"
    "    \"brawler\": {\"en\": \"Brawler\", \"nl\": \"Vechter\"},\n"
    "    \"ghost\": {\"en\": \"Ghost\"},\n"
    "    \"kicker\": {\"de\": \"Treter\"},\n"
    "}\n";

// A work folder with two enemy types, two environments, three combos (two sharing an id) and names.
struct Work {
    test_support::TempDir dir;
    Work() {
        test_support::add_enemy(dir.path(), "brawler", "enemy7", 2, 1);
        test_support::add_enemy(dir.path(), "kicker", "enemy3", 0, 3);
        test_support::add_env(dir.path(), "beach", 3, 2);
        test_support::add_env(dir.path(), "cave", 5, 7);
        put(dir.path(), "combos/combos.nota", COMBOS_TEXT);
        put(dir.path(), "i18n/names.nota", NAMES_TEXT);
    }
    const fs::path& path() const { return dir.path(); }
};

PackageSpec spec_of(std::vector<std::string> enemies, std::vector<std::string> tiles, std::vector<std::string> combos) {
    PackageSpec s;
    s.title = "My pack";
    s.enemies = std::move(enemies);
    s.tiles = std::move(tiles);
    s.combos = std::move(combos);
    return s;
}

// ---------------------------------------------------------------------------------------------------
// What a package holds

TEST(Build, AllKindsOfContentInPathOrderWithTheirExactBytes) {
    Work work;
    PackageSpec spec = spec_of({"kicker", "brawler"}, {"cave"}, {"two", "one"});
    spec.icon = IconSrc::head("kicker", true);
    spec.workshop_id = 99;
    auto p = build(work.path(), spec, "fight-pack_2", test_support::shipped_folder(), builtin());
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(paths(*p), (std::vector<std::string>{
                             "characters/brawler_female/atlas.png", "characters/brawler_female/character.nota",
                             "characters/brawler_male/atlas.png",   "characters/brawler_male/character.nota",
                             "characters/kicker_female/atlas.png",  "characters/kicker_female/character.nota",
                             "characters/kicker_male/atlas.png",    "characters/kicker_male/character.nota",
                             "combos/combos.nota",                  "enemies/brawler.nota",
                             "enemies/kicker.nota",                 "i18n/names.nota",
                             "icon.png",                            "mod.nota",
                             "tiles/cave/env.nota",                 "tiles/cave/ground.png",
                             "tiles/cave/platform.png"}));
    EXPECT_EQ(p->id, "fight-pack_2");
    EXPECT_EQ(p->title, "My pack");
    EXPECT_EQ(p->format, 1u);
    EXPECT_EQ(p->workshop_id, std::optional<std::uint64_t>(99));
    EXPECT_TRUE(p->report.passes()) << testing::PrintToString(issues(p->report));
    EXPECT_EQ(p->report.files, 17u);

    // Copied files are the work folder's bytes; the others are made anew in their written forms.
    for (const char* rel : {"enemies/kicker.nota", "characters/brawler_male/atlas.png", "tiles/cave/ground.png",
                            "tiles/cave/platform.png", "tiles/cave/env.nota"})
        EXPECT_EQ(text_of(*find(*p, rel)), test_support::read_all(work.path() / rel)) << rel;
    EXPECT_EQ(text_of(*find(*p, "mod.nota")),
              "(\r\n    format: 1,\r\n    title: \"My pack\",\r\n    workshop_id: Some(99),\r\n)");
    EXPECT_EQ(text_of(*find(*p, "characters/brawler_male/character.nota")), "(\n    lying_sink: 2,\n)\n");
    EXPECT_EQ(text_of(*find(*p, "characters/kicker_female/character.nota")), "(\n    lying_sink: 3,\n)\n");
    // The combos in the package spec's order, each the first of its id; names of the chosen types only.
    EXPECT_EQ(text_of(*find(*p, "combos/combos.nota")),
              write_combos({{ModCombo{"two", "Second", {moves::MoveId::Jab, moves::MoveId::Heavy, moves::MoveId::Cross},
                                      combos::Unlock::buy()},
                             ModCombo{"one", "First", {moves::MoveId::Jab, moves::MoveId::Cross}, combos::Unlock::buy()}}}));
    EXPECT_EQ(text_of(*find(*p, "i18n/names.nota")),
              write_names({{"brawler", {{"en", "Brawler"}, {"nl", "Vechter"}}}, {"kicker", {{"de", "Treter"}}}}));
    // The icon is the female head of the type named by the icon, not the first ticked one.
    EXPECT_EQ(find(*p, "icon.png")->bytes, *make_icon(work.path(), spec, test_support::shipped_folder()));
}

TEST(Build, SmallSpecsGiveOnlyTheirFiles) {
    Work work;
    struct Case {
        std::string name;
        PackageSpec spec;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"one environment", spec_of({}, {"beach"}, {}),
         {"icon.png", "mod.nota", "tiles/beach/env.nota", "tiles/beach/ground.png", "tiles/beach/platform.png"}},
        {"one combo", spec_of({}, {}, {"one"}), {"combos/combos.nota", "icon.png", "mod.nota"}},
        {"one skin", spec_of({"brawler"}, {}, {}),
         {"characters/brawler_female/atlas.png", "characters/brawler_female/character.nota",
          "characters/brawler_male/atlas.png", "characters/brawler_male/character.nota", "enemies/brawler.nota",
          "i18n/names.nota", "icon.png", "mod.nota"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = build(work.path(), c.spec, "p", test_support::shipped_folder(), builtin());
        ASSERT_TRUE(p) << p.error();
        EXPECT_EQ(paths(*p), c.paths);
        EXPECT_TRUE(p->report.passes()) << testing::PrintToString(issues(p->report));
    }
    // A type with no entry in the names file: no names file at all.
    put(work.path(), "i18n/names.nota", "{\"ghost\": {\"en\": \"Ghost\"}}");
    auto p = build(work.path(), spec_of({"brawler"}, {}, {}), "p", test_support::shipped_folder(), builtin());
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(find(*p, "i18n/names.nota"), nullptr);
    EXPECT_EQ(p->files.size(), 7u);
    // A names file that does not parse refuses the build, naming it: the package would lose its names.
    put(work.path(), "i18n/names.nota", "{\"brawler\": ");
    p = build(work.path(), spec_of({"brawler"}, {}, {}), "p", test_support::shipped_folder(), builtin());
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.error().starts_with("i18n/names.nota: ")) << p.error();
    // Without a chosen enemy type the names are not read.
    p = build(work.path(), spec_of({}, {"beach"}, {}), "p", test_support::shipped_folder(), builtin());
    EXPECT_TRUE(p) << p.error();
}

TEST(Build, AManifestWithoutWorkshopIdHasThreeFieldLines) {
    Work work;
    auto p = build(work.path(), spec_of({}, {"beach"}, {}), "p", test_support::shipped_folder(), builtin());
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(text_of(*find(*p, "mod.nota")), "(\r\n    format: 1,\r\n    title: \"My pack\",\r\n    workshop_id: None,\r\n)");
}

TEST(Build, RepeatedEntriesGoInTwiceAndTheCheckSaysSo) {
    Work work;
    auto p = build(work.path(), spec_of({"brawler", "brawler"}, {}, {"one", "one"}), "p", test_support::shipped_folder(),
                   builtin());
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->files.size(), 14u);  // 2 x 5 files of the type, combos, names, icon, manifest
    EXPECT_EQ(p->files[0].path, p->files[1].path);
    EXPECT_FALSE(p->report.passes());
    const std::string all = testing::PrintToString(issues(p->report));
    EXPECT_NE(all.find("duplicate"), std::string::npos) << all;
    EXPECT_NE(all.find("'one'"), std::string::npos) << all;
}

TEST(Build, BrokenContentStillGivesAPackageWhoseReportJudgesIt) {
    Work work;
    // An atlas of the wrong size and a lying sink out of range: the check's business, not the build's.
    test_support::put_copy(work.path(), "characters/brawler_male/atlas.png",
                           test_support::shipped_folder() / "tiles" / "ground.png");
    put(work.path(), "characters/brawler_female/character.nota", "lying_sink: -2,\n");
    auto p = build(work.path(), spec_of({"brawler"}, {}, {}), "p", test_support::shipped_folder(), builtin());
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(text_of(*find(*p, "characters/brawler_female/character.nota")), "(\n    lying_sink: -2,\n)\n");
    EXPECT_FALSE(p->report.passes());
    EXPECT_GE(p->report.issues.size(), 2u) << testing::PrintToString(issues(p->report));
}

// ---------------------------------------------------------------------------------------------------
// Refusals

TEST(Build, TheSpecIsJudgedInOrderBeforeAnyFileIsRead) {
    const std::string e8000 = [] {
        std::string s;
        for (int i = 0; i < 4000; ++i) s += "\xC3\xA9" "a";  // 8000 characters, 12000 bytes
        return s;
    }();
    struct Case {
        std::string name, id, title, description;
        bool ticked;
        std::string error;  // empty: gets past the package spec (and fails on the missing work folder's files)
    };
    const Case cases[] = {
        {"a bad id before a bad title", "Bad Id", "", "", false, "bad package id 'Bad Id'"},
        {"an empty id", "", "T", "", true, "bad package id ''"},
        {"an id of 33 bytes", std::string(33, 'a'), "T", "", true, "bad package id '" + std::string(33, 'a') + "'"},
        {"an empty title before nothing ticked", "p", "", "", false, "title must be 1..=48 characters, no control chars"},
        {"a title with a control character", "p", "a\tb", "", true, "title must be 1..=48 characters, no control chars"},
        {"a title of 49 characters", "p", std::string(49, 'x'), "", true, "title must be 1..=48 characters, no control chars"},
        {"8001 characters", "p", "T", e8000 + "z", true, "description too long"},
        {"nothing ticked", "p", "T", "", false, "select at least one skin, environment or combo"},
        {"8000 characters pass", "p", "T", e8000, true, ""},
    };
    test_support::TempDir empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageSpec s = spec_of({}, c.ticked ? std::vector<std::string>{"nowhere"} : std::vector<std::string>{}, {});
        s.title = c.title;
        s.description = c.description;
        auto p = build(empty.path(), s, c.id, test_support::shipped_folder(), builtin());
        ASSERT_FALSE(p);
        if (c.error.empty())
            EXPECT_EQ(p.error().substr(0, 26), "tiles/nowhere/ground.png: ");
        else
            EXPECT_EQ(p.error(), c.error);
    }
}

TEST(Build, GatheringStopsAtTheFirstMissingOrBadPiece) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> spoil;
        PackageSpec spec;
        std::string error;  // a trailing ": " means the system's text follows; a leading '~': somewhere in it
    };
    const Case cases[] = {
        {"the female atlas", [](const fs::path& w) { fs::remove(w / "characters/brawler_female/atlas.png"); },
         spec_of({"brawler"}, {}, {}), "characters/brawler_female/atlas.png: "},
        {"a character file", [](const fs::path& w) { fs::remove(w / "characters/kicker_male/character.nota"); },
         spec_of({"kicker"}, {"beach"}, {}), "characters/kicker_male/character.nota: "},
        {"the enemy file", [](const fs::path& w) { fs::remove(w / "enemies/kicker.nota"); },
         spec_of({"brawler", "kicker"}, {}, {}), "enemies/kicker.nota: "},
        {"an environment file", [](const fs::path& w) { fs::remove(w / "tiles/cave/env.nota"); },
         spec_of({}, {"beach", "cave"}, {}), "tiles/cave/env.nota: "},
        {"an enemy id that is not local", nullptr, spec_of({"brawler", "../x"}, {}, {}), "bad enemy id '../x'"},
        {"an environment id that is not local", nullptr, spec_of({}, {"Cave"}, {}), "bad environment id 'Cave'"},
        {"an enemy id comes before the environments", nullptr, spec_of({"a-b"}, {"C"}, {}), "bad enemy id 'a-b'"},
        {"a combo by its name only", nullptr, spec_of({}, {}, {"one", "Second"}), "combo 'Second' not in the work folder"},
        {"a broken combos file", [](const fs::path& w) { put(w, "combos/combos.nota", "(combos: [(id: 1)])"); },
         spec_of({}, {}, {"one"}), "combos/combos.nota: "},
        {"no combos file", [](const fs::path& w) { fs::remove(w / "combos/combos.nota"); },
         spec_of({}, {}, {"one"}), "combo 'one' not in the work folder"},
        {"the head of a type not in the work folder", nullptr,
         [] {
             PackageSpec s = spec_of({}, {"beach"}, {});
             s.icon = IconSrc::head("ghost", false);
             return s;
         }(),
         "~ghost_male"},
        {"an icon id that leaves the work folder", nullptr,
         [] {
             PackageSpec s = spec_of({}, {"beach"}, {});
             s.icon = IconSrc::env("..");
             return s;
         }(),
         "bad icon id '..'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work work;
        if (c.spoil) c.spoil(work.path());
        auto p = build(work.path(), c.spec, "p", test_support::shipped_folder(), builtin());
        ASSERT_FALSE(p);
        if (c.error.starts_with("~")) {
            EXPECT_NE(p.error().find(c.error.substr(1)), std::string::npos) << p.error();
        } else if (c.error.ends_with(": ")) {
            EXPECT_EQ(p.error().substr(0, c.error.size()), c.error);
            EXPECT_GT(p.error().size(), c.error.size());
        } else {
            EXPECT_EQ(p.error(), c.error);
        }
    }
}

#ifndef _WIN32
// A named pipe where the build reads a file of the work folder is refused, never opened: opening one
// waits for a writer that never comes.
TEST(Build, APipeInTheWorkFolderIsRefusedInsteadOfBlocking) {
    struct Case {
        const char* rel;
        PackageSpec spec;
    };
    const Case cases[] = {
        {"tiles/cave/env.nota", spec_of({}, {"cave"}, {})},
        {"tiles/cave/ground.png", spec_of({}, {"cave"}, {})},
        {"enemies/kicker.nota", spec_of({"kicker"}, {}, {})},
        {"characters/kicker_female/character.nota", spec_of({"kicker"}, {}, {})},
        {"combos/combos.nota", spec_of({}, {"beach"}, {"one"})},
        {"i18n/names.nota", spec_of({"kicker"}, {}, {})},
        {"characters/brawler_male/atlas.png", [] {
             PackageSpec s = spec_of({}, {"beach"}, {});
             s.icon = IconSrc::head("brawler", false);
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        Work work;
        fs::remove(work.path() / c.rel);
        ASSERT_EQ(mkfifo((work.path() / c.rel).c_str(), 0600), 0);
        auto p = build(work.path(), c.spec, "p", test_support::shipped_folder(), builtin());
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error().substr(p.error().rfind(c.rel)), std::string(c.rel) + ": not a regular file") << p.error();
    }
}
#endif

// ---------------------------------------------------------------------------------------------------
// Lying sink

TEST(LyingSink, TheReducedFileFirstThenTheFirstLineThatNamesIt) {
    struct Case {
        std::string text;
        std::int32_t sink;
    };
    const Case cases[] = {
        {"(\n    lying_sink: 4,\n)\n", 4},
        {"CharacterFile(lying_sink: -1)", -1},
        {"(\n    id: \"a\",\n    layout: \"x\",\n    lying_sink: 3,\n)\n", 3},  // full form: the scan
        {"(\r\n    id: \"a\",\r\n    lying_sink: 2,\r\n)\r\n", 2},
        {"    lying_sink: -2\n", -2},
        {"lying_sink: +7,,,\n", 7},
        {"lying_sink: 3 ,\n", 0},             // the blank stays once the comma is gone
        {"lying_sink_extra: 5,\nlying_sink: 1,\n", 5},  // a longer name decides too
        {"lying_sink 5\nlying_sink: 1\n", 0},           // the first such line decides, even without ':'
        {"lying_sink: 6: 7\n", 6},
        {"lying_sink:\t 9\t\n", 9},
        {"lying_sink:\t 9 \t,\n", 0},
        {"lying_sink: 2147483647\n", 2147483647},
        {"lying_sink: -2147483648\n", -2147483647 - 1},
        {"lying_sink: 2147483648\n", 0},
        {"lying_sink: 99999999999999999999\n", 0},
        {"lying_sink: 0x3\n", 0},
        {"lying_sink: -\n", 0},
        {"lying_sink: \n", 0},
        {"  // lying_sink: 3\n", 0},
        {"(\n    id: \"a\",\n)\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lying_sink_of(c.text), c.sink);
    }
}

}  // namespace
