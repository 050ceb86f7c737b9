// `--editor-shot`: the folder copy, the private temporary folders, the choice of the script by the
// folder's name, and the combos and workshop scripts run end to end through the game executable. The
// default script with its GIF is checked in shot_giflib_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dev/outfile.hpp"
#include "app/dev/shot.hpp"
#include "app/platform/tempdir.hpp"
#include "tests/app/dev/dev_files.hpp"
#include "tests/app/dev/shot_runs.hpp"
#include "tests/support/files.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/project_copy.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::names_in;
using test_support::read_all;
using test_support::write_plain;

// ---------------------------------------------------------------------------------------------------
// The folder copy and the temporary folders

TEST(CopyDir, CopiesFilesAndFoldersButNoBackupsAndNoLinks) {
    TempDir t;
    const fs::path src = t.path() / "src", dst = t.path() / "dst", outside = t.path() / "outside";
    fs::create_directories(src / "a" / "b");
    fs::create_directories(dst);
    write_plain(src / "top.txt", "top");
    write_plain(src / "a" / "b" / "deep.txt", "deep");
    fs::create_directories(src / ".editor-backups" / "1");
    write_plain(src / ".editor-backups" / "1" / "old.png", "old");
    fs::create_directories(src / "a" / ".editor-backups");
    write_plain(src / "a" / ".editor-backups" / "nested.txt", "nested");
    fs::create_directories(src / "empty");
    // A file in the target is replaced; one the source lacks stays.
    write_plain(dst / "top.txt", "stale and longer");
    write_plain(dst / "extra.txt", "extra");
#ifndef _WIN32
    fs::create_directories(outside);
    write_plain(outside / "secret.txt", "secret");
    fs::create_directory_symlink(outside, src / "a" / "to_outside");
    fs::create_symlink(outside / "secret.txt", src / "file_link");
#endif

    const Result<void> copied = editor::shot::copy_dir(src, dst);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(dev_files::names(dev_files::tree(dst)),
              (std::vector<std::string>{"a/b/deep.txt", "extra.txt", "top.txt"}));
    EXPECT_EQ(read_all(dst / "top.txt"), "top");
    EXPECT_TRUE(fs::is_directory(dst / "empty"));
    EXPECT_EQ(names_in(dst / "a"), std::vector<std::string>{"b"});
#ifndef _WIN32
    EXPECT_FALSE(fs::exists(fs::symlink_status(dst / "file_link")));
    EXPECT_EQ(names_in(outside), std::vector<std::string>{"secret.txt"});
#endif
}

TEST(CopyDir, ATargetInsideTheSourceIsNotCopiedIntoItself) {
    TempDir t;
    const fs::path src = t.path() / "assets";
    const fs::path dst = src / "tmp" / "scratch";
    fs::create_directories(src / "a");
    write_plain(src / "a" / "one.txt", "one");
    fs::create_directories(dst);
    const Result<void> copied = editor::shot::copy_dir(src, dst);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(dev_files::names(dev_files::tree(dst)), std::vector<std::string>{"a/one.txt"});
    EXPECT_TRUE(fs::is_directory(dst / "tmp"));
    EXPECT_FALSE(fs::exists(dst / "tmp" / "scratch"));
}

TEST(CopyDir, AMissingSourceIsTheSystemsMessage) {
    TempDir t;
    const Result<void> r = editor::shot::copy_dir(t.path() / "missing", t.path() / "dst");
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    EXPECT_EQ(r.error().find("missing"), std::string::npos) << "the system's text alone: " << r.error();
}

TEST(TempFolders, EachIsNewAndPrivate) {
    TempDir t;
    test_support::EnvGuard env;
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env.set(name, test_support::utf8(t.path()));
    const Result<fs::path> a = tempdir::make_private("tavvik-editor-shot-1-");
    const Result<fs::path> b = tempdir::make_private("tavvik-editor-shot-1-");
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(b) << b.error();
    EXPECT_NE(*a, *b);
    for (const fs::path& p : {*a, *b}) {
        EXPECT_TRUE(fs::is_directory(p));
        EXPECT_TRUE(fs::is_empty(p));
        EXPECT_EQ(fs::canonical(p.parent_path()), fs::canonical(t.path()));
        const std::string name = test_support::utf8(p.filename());
        EXPECT_EQ(name.rfind("tavvik-editor-shot-1-", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("tavvik-editor-shot-1-").size() + 6) << name;
#ifndef _WIN32
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    }
}

// ---------------------------------------------------------------------------------------------------
// The driver on an editor without a window

// The driver's input reaches the editor as the window's would: a colour typed into the picker's code
// field, a drag of one point as one stroke of one pixel, a drag of no points as nothing.
TEST(Driver, FieldsAndDragsReachTheEditor) {
    test_support::ShippedCopy copy;
    Result<editor::Editor> ed = editor::Editor::open(copy.root(), copy.root(), std::string_view("enemy7"), false, 0);
    ASSERT_TRUE(ed) << ed.error();
    editor::shot::Driver d{std::move(*ed)};
    d.frames(2);
    d.set_field(30, 346, "#3050C0");  // the picker's code field
    EXPECT_EQ(d.ed.chars.picker.colour, 0xFFC05030u) << std::hex << d.ed.chars.picker.colour;

    const auto& v = d.ed.chars.pixel_view;
    const editor::shot::Pt at{4 + v.pan.x + 15 * v.zoom + v.zoom / 2, 36 + v.pan.y + 8 * v.zoom + v.zoom / 2};
    const std::uint64_t version = d.ed.chars.doc().version;
    const std::size_t undo = d.ed.chars.doc().undo.size();
    d.drag({});
    EXPECT_EQ(d.ed.chars.doc().version, version);
    d.drag(std::vector<editor::shot::Pt>{at});
    EXPECT_EQ(d.ed.chars.doc().undo.size(), undo + 1) << "one stroke";
    const art::Image& img = d.ed.chars.doc().image;
    const std::size_t px = (8 * static_cast<std::size_t>(img.width) + 15) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(img.pixels.begin() + static_cast<std::ptrdiff_t>(px),
                                        img.pixels.begin() + static_cast<std::ptrdiff_t>(px) + 4),
              (std::vector<std::uint8_t>{0x30, 0x50, 0xC0, 0xFF}));
    EXPECT_FALSE(d.ed.ui.input.down[0]) << "the button is up again";
}

// A GIF whose writes fail, its last frames and trailer included, fails when it is finished: the run does
// not report a broken file as written.
TEST(GifRec, AFailedWriteOfTheEndIsAFailure) {
    TempDir dir;
    test_support::FullAt disk(dir.path() / "a.gif");
    const outfile::UseDisk use(disk);
    Result<editor::shot::GifRec> rec = editor::shot::GifRec::create(dir.path() / "a.gif");
    ASSERT_TRUE(rec) << rec.error();
    const std::vector<std::uint8_t> canvas(720 * 420 * 4, 0x80);
    Result<void> pushed = rec->push(canvas);
    Result<void> closed = rec->close();
    EXPECT_FALSE(pushed && closed);
    const std::string text = !pushed ? pushed.error() : closed.error();
    EXPECT_EQ(text, test_support::FullAt::no_space());
}

// ---------------------------------------------------------------------------------------------------
// The runner's choice and its failures, through the executable

// With an asset folder that cannot be read, each script fails right after making its folder, whose
// name shows which script the output folder's name chose.
TEST(EditorShotRun, TheFoldersLastNameChoosesTheScript) {
    TempDir t;
    shot_runs::Sandbox box(t.path());
    box.env().set("TAVVIK_ASSETS", test_support::utf8(t.path() / "no-assets"));
    struct Case {
        const char* last;
        const char* folder;  // the temporary folder the chosen script makes
    };
    const Case cases[] = {
        {"combos", "tavvik-editor-combos-"}, {"Combos", "tavvik-editor-shot-"}, {"combos2", "tavvik-editor-shot-"},
        {"shot", "tavvik-editor-shot-"},     {"workshop", "tavvik-editor-workshop-"},
        // A trailing separator (as a shell's completion leaves it) or "." names no other folder.
        {"combos/", "tavvik-editor-combos-"}, {"workshop/./", "tavvik-editor-workshop-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        fs::remove_all(box.tmp());
        fs::create_directories(box.tmp());
        const fs::path out = t.path() / "out" / c.last;
        const test_support::Run r = box.run(out);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(test_support::without_cr(r.err).rfind("editor: ", 0), 0u) << r.err;
        EXPECT_TRUE(fs::is_directory(out));
        EXPECT_TRUE(shot_runs::pngs_in(out).empty());
        const std::vector<fs::path> made = box.temp_folders("tavvik-editor-");
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(test_support::utf8(made[0].filename()).rfind(c.folder, 0), 0u) << test_support::utf8(made[0]);
    }
}

TEST(EditorShotRun, AnOutputFolderThatCannotBeMadeWritesNothing) {
    TempDir t;
    shot_runs::Sandbox box(t.path());
    write_plain(t.path() / "file", "x");
    const test_support::Run r = box.run(t.path() / "file" / "combos");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(test_support::without_cr(r.err).rfind("editor: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(box.temp_folders("tavvik-editor-").empty());
    EXPECT_EQ(read_all(t.path() / "file"), "x");
}

// ---------------------------------------------------------------------------------------------------
// Whole scripts, through the executable

TEST(EditorShotRun, CombosScript) {
#ifdef _WIN32
    GTEST_SKIP() << "the combos script runs natively only";
#endif
    TempDir t;
    shot_runs::Sandbox box(t.path());
    const auto before = dev_files::tree(shot_runs::shipped());
    const fs::path out = t.path() / "shots" / "combos";
    const test_support::Run r = box.run(out);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> names = {
        "01-combo-tab.png",       "02-tricky-style-preview.png",   "03-nieuw-afstand-preview.png",
        "04-bewerkt-plek-volgt.png", "05-hamekameha-op-de-ladder.png", "06-opslaan-bevestigen.png",
        "07-opgeslagen.png",
    };
    EXPECT_EQ(shot_runs::pngs_in(out), names);
    for (const std::string& n : names) shot_runs::expect_shot(out / n);

    const std::vector<fs::path> scratch = box.temp_folders("tavvik-editor-combos-");
    ASSERT_EQ(scratch.size(), 1u);
    std::vector<std::string> lines = {"scratch assets: " + test_support::utf8(scratch[0])};
    for (const std::string& p : shot_runs::expected_paths(out, names)) lines.push_back(p);
    lines.push_back("written to scratch assets only: " + test_support::utf8(scratch[0]));
    EXPECT_EQ(dev_files::lines_of(r.out), lines);
    // The save went into the scratch copy: its combos file now holds the new combo.
    EXPECT_NE(read_all(scratch[0] / "combos" / "combos.nota").find("Ki Test"), std::string::npos);
    EXPECT_TRUE(dev_files::tree(shot_runs::shipped()) == before) << "the shipped assets changed";
}

// The workshop script in one language: its files and printed lines; gives the "does not fit" lines.
std::vector<std::string> workshop_run(const fs::path& root, const std::string& lang_env, const std::string& code) {
    shot_runs::Sandbox box(root);
    box.env().set("LANG", lang_env);
    const fs::path out = root / "shots" / "workshop";
    const test_support::Run r = box.run(out);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> names = {
        "editor-" + code + "-1-karakters.png", "editor-" + code + "-2-gegevens.png",
        "editor-" + code + "-3-plek.png",      "editor-" + code + "-4-terrein.png",
        "editor-" + code + "-5-combos.png",    "editor-" + code + "-6-pakketten.png",
        "editor-" + code + "-7-opgeslagen.png",
    };
    EXPECT_EQ(shot_runs::pngs_in(out), names);
    const std::vector<fs::path> work = box.temp_folders("tavvik-editor-workshop-");
    EXPECT_EQ(work.size(), 1u);
    if (work.size() != 1) return {};

    std::vector<std::string> lines = dev_files::lines_of(r.out);
    std::vector<std::string> expected = {"language " + code + ", work folder " + test_support::utf8(work[0])};
    for (const std::string& p : shot_runs::expected_paths(out, names)) expected.push_back(p);
    std::vector<std::string> misfits;
    EXPECT_GE(lines.size(), expected.size() + 1);
    if (lines.size() < expected.size() + 1) return {};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    for (std::size_t i = expected.size(); i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("does not fit: ", 0), 0u) << lines[i];
        misfits.push_back(lines[i]);
    }
    EXPECT_EQ(lines.back().rfind("status: ", 0), 0u) << lines.back();
    // What the script made lies in the work folder: the combos file it saved.
    EXPECT_NE(read_all(work[0] / "combos" / "combos.nota").find("Outlaw Rush"), std::string::npos);
    for (const std::string& n : names) shot_runs::expect_shot(out / n);
    return misfits;
}

TEST(EditorShotRun, WorkshopScript) {
    TempDir t;
    const auto before = dev_files::tree(shot_runs::shipped());
    const std::vector<std::string> misfits = workshop_run(t.path(), "C", "en");
    EXPECT_TRUE(misfits.empty()) << misfits.front();
    EXPECT_TRUE(dev_files::tree(shot_runs::shipped()) == before) << "the shipped assets changed";
}

// The script works in a scratch workshop of its own: a user's workshop (where the data folder points)
// is neither shown on the Packages tab nor read into the work, nor written.
TEST(EditorShotRun, TheWorkshopScriptNeitherShowsNorTouchesTheUsersWorkshop) {
    TempDir plain, with_user;
    const fs::path user = with_user.path() / "data" / "tavvik" / "workshop";
    for (const char* folder : {"packages", "creations/enemies", "creations/combos"}) fs::create_directories(user / folder);
    write_plain(user / "packages" / "users_own_pack.nota", "(title: \"Mine\")\n");
    write_plain(user / "packages" / "another_pack.nota", "not a package spec");
    write_plain(user / "creations" / "enemies" / "usersfoe.nota", "(id: \"usersfoe\", tier: 3)\n");
    write_plain(user / "creations" / "combos" / "combos.nota", "broken");
    const auto before = dev_files::tree(with_user.path() / "data");
    ASSERT_EQ(before.size(), 4u);

    workshop_run(plain.path(), "C", "en");
    workshop_run(with_user.path(), "C", "en");
    EXPECT_TRUE(dev_files::tree(with_user.path() / "data") == before) << "the user's folders changed";
    for (const char* name : {"editor-en-6-pakketten.png", "editor-en-7-opgeslagen.png"}) {
        SCOPED_TRACE(name);
        const Result<art::Image> a = art::read_rgba(plain.path() / "shots" / "workshop" / name);
        const Result<art::Image> b = art::read_rgba(with_user.path() / "shots" / "workshop" / name);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->pixels == b->pixels) << "the user's packages show";
    }
}

// Every language's texts fit their room (the language comes from LANG natively only).
TEST(EditorShotRun, WorkshopScriptInEveryLanguageFits) {
#ifdef _WIN32
    GTEST_SKIP() << "the language follows LANG natively only";
#endif
    struct Case {
        const char* lang;
        const char* code;
    };
    const Case cases[] = {{"en_GB.UTF-8", "en"}, {"nl_NL.UTF-8", "nl"}, {"de_DE.UTF-8", "de"},
                          {"fr_FR.UTF-8", "fr"}, {"ja_JP.UTF-8", "ja"}, {"zh_CN.UTF-8", "zh"},
                          {"ko_KR.UTF-8", "ko"}, {"pl_PL.UTF-8", "pl"}, {"ru_RU.UTF-8", "ru"},
                          {"es_ES.UTF-8", "es"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TempDir t;
        const std::vector<std::string> misfits = workshop_run(t.path(), c.lang, c.code);
        for (const std::string& m : misfits) ADD_FAILURE() << m;
    }
}

}  // namespace
